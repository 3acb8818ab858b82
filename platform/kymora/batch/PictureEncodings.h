#pragma once
// The view pictures' PNG files, each made on a thread of its own while the batch goes on with
// the next view: the picture (an enhanced metafile) is played onto white in a bitmap of its
// view's size, which GDI+ encodes (PngEncoding.h). The bytes are those the batch's own thread
// would make. Needs GDI+ started; the encodings still running when the holder goes are waited
// for.
#include <windows.h>

#include <exception>
#include <list>
#include <string>
#include <thread>
#include <vector>

namespace Kymora {

class PictureEncodings {
 public:
  PictureEncodings() = default;
  PictureEncodings(const PictureEncodings&) = delete;
  PictureEncodings& operator=(const PictureEncodings&) = delete;
  ~PictureEncodings();

  // Starts encoding the picture of width x height pixels, which it takes over (and deletes);
  // the bytes go to files[slot] (Finish). Where no thread can be started, the calling thread
  // encodes it before it returns.
  void Start(HENHMETAFILE picture, int width, int height, size_t slot);
  // Waits for every encoding and puts the bytes of each into its slot; the first failure is
  // thrown as a std::runtime_error.
  template <class File>
  void Finish(std::vector<File>& files) {
    WaitForAll();
    for (Encoding& encoding : encodings_)
      if (encoding.failure) std::rethrow_exception(encoding.failure);
    for (Encoding& encoding : encodings_) files.at(encoding.slot).bytes = std::move(encoding.bytes);
  }

 private:
  struct Encoding {
    size_t slot = 0;
    std::string bytes;
    std::exception_ptr failure;
    std::thread thread;
  };
  void WaitForAll();

  std::list<Encoding> encodings_;  // each thread writes into its own, which never moves
};

}  // namespace Kymora
