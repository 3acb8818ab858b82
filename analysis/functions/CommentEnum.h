#pragma once
// Vasora::Comments::CommentEnum, the formula function "VSComment": passes the events of its
// source through unchanged and adds a generated comment to the recording at each event
// position not commented yet, as the document's comment coordinator keeps track.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "analysis/functions/CommentCoordinator.h"
#include "analysis/functions/FormulaFunction.h"

namespace Vasora::Comments {

// The text of every generated comment, from the module's string table (loaded on first use;
// the module loads it at start-up, before its class objects).
const MVN::String& CommentText();

class CommentEnum : public VSEnums::FormulaFunction<ZEF::IEnumEventEx> {
 public:
  CommentEnum(ZEF::IZEFClassObject* classObject, IUnknown* context);
  CommentEnum(const CommentEnum& other) = default;

  std::int32_t GeneratingChannel() const { return generating_; }
  std::int32_t OutputChannel() const { return output_; }

  // ICalcEnum
  // The text: CalcGenChan and CommentOutChan, 1-based.
  HRESULT STDMETHODCALLTYPE Load(MVN::IMVNString* text, ULONG* flags) override;
  HRESULT STDMETHODCALLTYPE Save(MVN::IMVNString** text) override;
  HRESULT STDMETHODCALLTYPE Clone(ZEF::ICalcEnum** out) override;
  HRESULT STDMETHODCALLTYPE Setup(LONG record, ULONG count, IUnknown** sources, ZEF::IUnitName** units,
                                  double timeStep, ULONG) override;
  HRESULT STDMETHODCALLTYPE Start(LONG position) override;
  HRESULT STDMETHODCALLTYPE Stop() override;
  HRESULT STDMETHODCALLTYPE GetCapabilities(ULONG* flags) override;

  // IEnumEventEx
  HRESULT STDMETHODCALLTYPE Next(ULONG bufferBytes, LONG limit, void* buffer, ULONG* count, LONG* position) override;
  HRESULT STDMETHODCALLTYPE Seek(LONG backward, LONG position, LONG rangeStart, LONG rangeEnd) override;
  HRESULT STDMETHODCALLTYPE GetPosition(LONG* position) override;
  HRESULT STDMETHODCALLTYPE Skip(LONG count, LONG* skipped) override;
  HRESULT STDMETHODCALLTYPE Clone(ZEF::IEnumEventEx** out) override;
  HRESULT STDMETHODCALLTYPE GetRecordSize(ULONG* bytes) override;
  HRESULT STDMETHODCALLTYPE GetEventTypeId(ULONG* id) override;
  HRESULT STDMETHODCALLTYPE GetIndex(ULONG* index) override;

 private:
  // The comment position of an event at sample: the sample in the source's time base, or
  // the sample itself when that base cannot convert it.
  std::int32_t CommentPosition(std::int32_t sample) const;
  // Comments position p once, and records it as handled.
  void Comment(std::int32_t p);
  // Comments the first n held-back positions, each once, and forgets them.
  void CommentHeldBack(std::size_t n);
  void FollowSource();

  MVN::COMPtr<VSCoordinator> comments_;
  MVN::COMPtr<ZEF::IEnumEventEx> source_;
  long record_ = -1;
  std::int32_t generating_ = 0;
  std::int32_t output_ = 0;
  std::int32_t start_ = -1;
  ZEF::Timebase timebase_{1, 1, 0.0};
  // Positions of events that came with a result other than S_OK and S_FALSE, not commented
  // yet.
  std::vector<std::int32_t> deferred_;
};

}  // namespace Vasora::Comments
