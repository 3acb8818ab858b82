#pragma once
// The first static list: class objects that link themselves in while the static
// initialisers run, and the registrar that hands them to the framework.
//
// Each entry pushes itself onto the head when it is constructed, so the list runs in the
// reverse order of construction. C++ orders construction only within one translation unit:
// the module defines all its listed class objects in one file, in the reverse of the order
// in which they must be registered.
#include <windows.h>

class ZEFClassObject {
 public:
  ZEFClassObject() : next_(head_) { head_ = this; }
  ZEFClassObject(const ZEFClassObject&) = delete;
  ZEFClassObject& operator=(const ZEFClassObject&) = delete;

  // The class object this entry stands for.
  virtual IUnknown* GetClassObject() = 0;

  ZEFClassObject* Next() const { return next_; }
  static ZEFClassObject* Head() { return head_; }

 protected:
  ~ZEFClassObject() = default;

 private:
  ZEFClassObject* next_;
  static inline ZEFClassObject* head_ = nullptr;
};

// Registers every listed class object with the framework (its op 6), head first; the
// results are not looked at. Does nothing when there is no framework.
void RegisterLinkedClassObjects();
