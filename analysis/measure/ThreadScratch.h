#pragma once
// Scratch objects kept per thread and used again from call to call, made on a thread's first
// use and destroyed when the program ends or the library that holds this code is unloaded.
// A thread_local object with a destructor would do the same, but in a DLL the run time then
// keeps the library loaded until that thread ends (it pins the module that holds the
// destructor): a host that unloads the module on the thread that analysed could never load
// it afresh. Here the thread_local is a plain pointer, and the objects belong to one list.
//
//   thread_local std::vector<double>* samples = nullptr;
//   std::vector<double>& buffer = ThreadScratch(samples);
#include <memory>
#include <mutex>
#include <vector>

namespace Vasora {

template <class T>
T& ThreadScratch(T*& slot) {
  if (slot) return *slot;
  struct Kept {
    std::mutex lock;
    std::vector<std::unique_ptr<T>> objects;
  };
  static Kept kept;
  std::lock_guard<std::mutex> guard(kept.lock);
  kept.objects.push_back(std::make_unique<T>());
  slot = kept.objects.back().get();
  return *slot;
}

}  // namespace Vasora
