#pragma once
// Vasora::Comments::VSCoordinator: the generated comments of one host document. Child data
// of the document's data object: it tells the host which channel carries the comment
// function's comments and where they are still to be generated, keeps per record the
// ranges already handled, and removes the comments again when the data they belong to
// change or the output channel is given up.
#include <cstdint>
#include <deque>
#include <vector>

#include "foundation/ComObject.h"
#include "foundation/String.h"
#include "hostbinding/framework/ComPtr.h"
#include "platform/zef/include/Zef.h"

namespace Vasora::Comments {

// Positions [first, end) of a record already handled.
struct HandledRange {
  std::int32_t first;
  std::int32_t end;
};

class VSCoordinator : public MVN::SimpleUnknownImp2<ZEF::IKymoDataChildData, ZEF::IDynamicCommentGenerator> {
 public:
  // data: the data object the comments are written to (not counted: it keeps this object).
  explicit VSCoordinator(IUnknown* data);

  static ULONG TypeId();
  // The coordinator attached to the data object of the context, made and attached when there
  // is none; counted (a refused attach leaves the caller a live coordinator). Null without a
  // context or a data object that takes child data.
  static MVN::COMPtr<VSCoordinator> GetOrCreate(IUnknown* context);
  // The comment tag of the generated comments.
  static ULONG CommentTag();

  // The channels of the comment function loaded last; it becomes active.
  void SetChannels(std::int32_t generating, std::int32_t output);
  std::int32_t GeneratingChannel() const { return generating_; }
  std::int32_t OutputChannel() const { return output_; }
  bool Active() const { return active_; }
  // Whether position lies in a handled range of record.
  bool IsHandled(long record, std::int32_t position) const;
  // Merges [first, end) into the handled ranges of record.
  void MarkHandled(long record, std::int32_t first, std::int32_t end);
  const std::vector<HandledRange>* Handled(long record) const;
  // Adds a comment at position of record on the generating channel, when the record is one
  // of the recording's.
  void AddComment(long record, std::int32_t position, const MVN::String& text);

  // IKymoDataChildData
  HRESULT STDMETHODCALLTYPE GetTypeId(ULONG* id) override;
  HRESULT STDMETHODCALLTYPE CreateNew(ULONG, ULONG, ULONG, ULONG, ULONG, IUnknown* data,
                                      ZEF::IKymoDataChildData** out) override;
  HRESULT STDMETHODCALLTYPE InvalidateFrom(ULONG, ULONG, ULONG, ULONG, ULONG, LONG first, LONG end) override;
  HRESULT STDMETHODCALLTYPE RecordsChanged(ULONG, LONG x, LONG y) override;
  HRESULT STDMETHODCALLTYPE ChannelRecordsChanged(ULONG, ULONG flags, LONG channel, ULONG, ULONG, ULONG, ULONG, ULONG,
                                                  ULONG, LONG first, LONG end) override;

  // IDynamicCommentGenerator
  HRESULT STDMETHODCALLTYPE GetOutputChannels(ULONG kind, LONG channel, ZEF::IMVNBitset* channels) override;
  HRESULT STDMETHODCALLTYPE NeedsGeneration(ULONG kind, LONG channel, LONG outputChannel, ULONG, LONG record,
                                            LONG rangeFirst, LONG rangeEnd) override;
  HRESULT STDMETHODCALLTYPE Notify(ULONG flags, LONG channel, ULONG, ULONG) override;

 private:
  // Drops the handled ranges and the generated comments of records [first, end).
  void DropGenerated(long first, long end);
  long RecordCount() const;

  std::int32_t generating_ = -1;
  std::int32_t output_ = -1;
  bool active_ = false;
  std::deque<std::vector<HandledRange>> handled_;  // per record
  IUnknown* data_;  // not counted
};

}  // namespace Vasora::Comments
