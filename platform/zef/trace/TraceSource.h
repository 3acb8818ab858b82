#pragma once
// The record source of a host recording (ITraceRecordSource), one implementation for every
// host object that shows one: TraceSourceOf<Base> adds it to a host object (Base, whose
// interface list names ITraceRecordSource), which supplies the TraceView of what it shows.
// The recording answers it over all of its records; the site a module's document is given
// answers it with its view of the record being played.
//
// Observers (the data panes) are kept without a reference: they unregister before they go.
// The source asks each for its IOnlineDataSink (told while the data grow, in the order they
// registered) and its ICommentsObserver. Positions are those of the record map the caller
// passes (every pane keeps its own scale).
#include <vector>

#include "platform/zef/include/Zef.h"
#include "platform/zef/trace/RecordMap.h"
#include "platform/zef/trace/TraceView.h"

namespace ZefStandIn {

class TraceObservers {
 public:
  static constexpr ULONG kRegister = 0x80000000;
  // flags kRegister adds the observer (once), 0 removes it; E_POINTER for none.
  HRESULT Register(ULONG flags, IUnknown* observer);
  std::vector<ZEF::IOnlineDataSink*> Sinks() const;
  size_t Count() const { return entries_.size(); }

 private:
  struct Entry {
    IUnknown* identity;
    ZEF::IOnlineDataSink* sink;
    ZEF::ICommentsObserver* comments;
  };
  std::vector<Entry> entries_;
};

// The record source's operations over a view.
namespace TraceSourceOperations {
HRESULT FindFirstBlock(const TraceView& view, ZEF::IRecordDataPixMap* map, LONGLONG position, LONG* block,
                       LONGLONG* blockEnd);
HRESULT FindNextBlock(const TraceView& view, ZEF::IRecordDataPixMap* map, LONG* block, LONGLONG* blockEnd);
HRESULT GetRecordingBlock(const TraceView& view, LONG* block);
HRESULT DescribeBlock(const TraceView& view, LONG block, ZEF::BlockDescription* description,
                      ZEF::BlockTimeDescription* time);
HRESULT PositionsToSamples(const TraceView& view, ZEF::IRecordDataPixMap* map, LONGLONG first, LONGLONG last,
                           LONGLONG* firstSample, LONGLONG* lastSample);
}  // namespace TraceSourceOperations

template <class Base>
class TraceSourceOf : public Base, public TraceView {
 public:
  HRESULT STDMETHODCALLTYPE RegisterObserver(ULONG flags, IUnknown* observer) override {
    return observers_.Register(flags, observer);
  }
  HRESULT STDMETHODCALLTYPE GetRecordMap(ZEF::IRecordDataPixMap** out) override {
    return CreateRecordMap(static_cast<ZEF::ITraceRecordSource*>(this), *this, out);
  }
  HRESULT STDMETHODCALLTYPE FindFirstBlock(ZEF::IRecordDataPixMap* map, LONGLONG position, LONG* block,
                                           LONGLONG* blockEnd) override {
    return TraceSourceOperations::FindFirstBlock(*this, map, position, block, blockEnd);
  }
  HRESULT STDMETHODCALLTYPE FindNextBlock(ZEF::IRecordDataPixMap* map, LONG* block, LONGLONG* blockEnd) override {
    return TraceSourceOperations::FindNextBlock(*this, map, block, blockEnd);
  }
  HRESULT STDMETHODCALLTYPE GetRecordingBlock(LONG* block) override {
    return TraceSourceOperations::GetRecordingBlock(*this, block);
  }
  HRESULT STDMETHODCALLTYPE DescribeBlock(LONG block, ZEF::BlockDescription* description,
                                          ZEF::BlockTimeDescription* time) override {
    return TraceSourceOperations::DescribeBlock(*this, block, description, time);
  }
  HRESULT STDMETHODCALLTYPE PositionsToSamples(ZEF::IRecordDataPixMap* map, LONGLONG first, LONGLONG last,
                                               LONGLONG* firstSample, LONGLONG* lastSample) override {
    return TraceSourceOperations::PositionsToSamples(*this, map, first, last, firstSample, lastSample);
  }

  // The online-data sinks of the registered observers, in the order they came.
  std::vector<ZEF::IOnlineDataSink*> ObserverSinks() const { return observers_.Sinks(); }
  size_t ObserverCount() const { return observers_.Count(); }

 private:
  TraceObservers observers_;
};

}  // namespace ZefStandIn
