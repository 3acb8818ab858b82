#pragma once
// InterfaceCursor: the buffered reader of a host enumeration of interfaces (IEnumUnknowns),
// 16 at a time. The buffered objects are held, one reference each, until the next batch.
#include "platform/zef/include/Zef.h"

class InterfaceCursor {
 public:
  static constexpr ULONG kBufferObjects = 16;

  InterfaceCursor() = default;
  InterfaceCursor(const InterfaceCursor&) = delete;
  InterfaceCursor& operator=(const InterfaceCursor&) = delete;
  ~InterfaceCursor();

  // Takes the IEnumUnknowns of source (releasing the one before).
  void Attach(IUnknown* source);
  // Lets the buffered objects go, clears the counts and, with a source, fills.
  void Reset();
  // The next min(n, 16) objects; false when none came.
  bool Fill(ULONG n = kBufferObjects);

  bool HasObject() const { return current_ != end_; }
  // The current object (no reference added); valid while HasObject().
  IUnknown* Current() const { return *current_; }
  // Moves to the next object; false when the buffer is used up.
  bool Step() { return current_ != end_ && ++current_ != end_; }
  ULONG Fetched() const { return fetched_; }
  ULONG Total() const { return total_; }
  HRESULT Result() const { return result_; }

 private:
  void ReleaseBuffered();

  IUnknown** current_ = buffer_;
  IUnknown** first_ = buffer_;
  IUnknown** end_ = buffer_;
  ULONG fetched_ = 0;
  ULONG total_ = 0;
  ZEF::IEnumUnknowns* source_ = nullptr;  // counted
  HRESULT result_ = S_OK;
  IUnknown* buffer_[kBufferObjects] = {};  // counted
};
