#pragma once
// CalcEnums::SampleCursor: the buffered reader of a sample source (IEnumFloatEx) through
// which formula functions read channels. The source is called once per batch of 32 samples;
// moves inside the buffer only step a pointer. The sample at the cursor's position is the
// one at Current(); a reader that finds the buffer empty after a move calls Refill().
#include "hostbinding/calc/BufferWindow.h"
#include "hostbinding/framework/ComPtr.h"
#include "platform/zef/include/Zef.h"

namespace CalcEnums {

class SampleCursor {
 public:
  static constexpr ULONG kBufferSamples = 32;

  SampleCursor() = default;
  // A copy reads from a clone of the source (source op 9) at the same position, with the
  // same buffered samples; a cursor without source copies as an empty one.
  SampleCursor(const SampleCursor& other);
  SampleCursor& operator=(const SampleCursor& other);
  ~SampleCursor() = default;

  // Takes the IEnumFloatEx of source (releasing the one before); with a source the buffer
  // is emptied and the source's position read.
  void Attach(IUnknown* source);
  // Moves by n samples (backwards for n < 0) and returns how many it moved. Moves out of
  // the buffer skip the source and refill; a source that skips fewer than asked (at the
  // ends of its data) leaves the buffer empty at where the source stands.
  LONG Advance(LONG n) {
    // Inside the buffer (every step but one in 32 of a sample-by-sample scan): a pointer step,
    // inline in the scans of the formula functions.
    if (-Behind() <= n && n < Ahead()) {
      window_.current += n;
      return n;
    }
    return AdvanceOutsideBuffer(n);
  }
  // Positions the cursor at an absolute position with an empty buffer: a calculation
  // source is restarted there, another skipped. E_FAIL without a source.
  HRESULT Seek(LONG position);
  // Reads the next batch at the position; false when none came.
  bool Refill();

  // The cursor's absolute position.
  LONG Position() const { return sourcePosition_ - static_cast<LONG>(window_.end - window_.current); }
  bool HasSample() const { return window_.current != window_.end; }
  float Current() const { return *window_.current; }
  // The buffered samples from the current one on (Ahead() of them), for readers that take a
  // run of samples at once and then Advance past it.
  const float* CurrentRun() const { return window_.current; }
  ULONG Buffered() const { return buffered_; }
  // Samples buffered before and after the current one.
  LONG Behind() const { return static_cast<LONG>(window_.current - window_.first); }
  LONG Ahead() const { return static_cast<LONG>(window_.end - window_.current); }
  HRESULT Result() const { return result_; }
  ZEF::IEnumFloatEx* Source() const { return source_.get(); }

 private:
  void Empty();
  // Advance for a move that leaves the buffer: skips the source and refills.
  LONG AdvanceOutsideBuffer(LONG n);
  // Becomes a copy of other; this cursor has no source yet.
  void CopyFrom(const SampleCursor& other);

  BufferWindow<float> window_;
  MVN::COMPtr<ZEF::IEnumFloatEx> source_;
  ULONG buffered_ = 0;
  LONG sourcePosition_ = 0;  // the absolute position of the sample at end
  HRESULT result_ = S_OK;    // of the last source call
  float buffer_[kBufferSamples] = {};
};

}  // namespace CalcEnums
