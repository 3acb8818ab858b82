#pragma once
// The host's timer-driven sampling: a sampling source (ISamplingSource) that plays a
// recording into its data sinks on a window timer of the user-interface thread, as if the
// samples arrived from the hardware, a fixed share of samples at each tick (times the speed).
// It plays in one of two ways: looped (the trace panes' preview), each start one block taken
// from the played recording record after record and from its start again after its end; or
// record by record (the host program's Sampling > Start), each played record a block of its
// own, to the last record the recording had when the source was made, where it stops; the
// start after that plays from the first record again. A stop keeps its place: the next start
// goes on from there with a new block.
//
// Decisions:
// - A sink of the stand-in's own (a RecordingFeed, such as the live source) receives the
//   samples themselves through ISampledDataTarget before each ITraceDataSink call that
//   announces them; any other sink hears only the ITraceDataSink calls. Sinks are kept
//   without a reference until removed.
// - The sequence per start: BeginBlock, SamplingStarted(0); per tick: Append, DataArrived;
//   record by record, where a played record ends: EndBlock, then BeginBlock of the next; at
//   the stop: SamplingStopped(VARIANT_FALSE).
// - A channel that stores no samples in a record (a null signal) is played as NaN.
// - Tests choose how a start answers (SetStartAnswer) and drive ticks themselves (Tick).
#include <string>
#include <vector>

#include "platform/zef/HostObject.h"
#include "platform/zef/HostPtr.h"
#include "platform/zef/include/Zef.h"

namespace ZefStandIn {

class HostRecording;

// The samples a sampling source hands a sink of the stand-in (never a module's).
struct ISampledDataTarget : IUnknown {
  // A new block of samples taken every sampleInterval seconds.
  virtual HRESULT STDMETHODCALLTYPE BeginBlock(double sampleInterval) = 0;
  // count samples of each of channels channels, channel after channel.
  virtual HRESULT STDMETHODCALLTYPE Append(ULONG channels, ULONG count, const float* samples) = 0;
  // The block is complete (a played record ended); another may begin.
  virtual HRESULT STDMETHODCALLTYPE EndBlock() = 0;
};

}  // namespace ZefStandIn

MVN_DECLARE_IID(ZefStandIn::ISampledDataTarget, IID_ISampledDataTarget, 0x8d3b51c7, 0x44e2, 0x4a9f, 0x9c, 0x0d, 0x6b,
                0x27, 0xe1, 0x94, 0x3a, 0x58)

namespace ZefStandIn {

class TimedSamplingSource : public HostObject<ZEF::ISamplingSource> {
 public:
  static constexpr UINT kTickMilliseconds = 50;
  static constexpr HRESULT kSilentRefusal = static_cast<HRESULT>(0xA004820F);
  enum class StartAnswer { Start, RefuseWithText, RefuseSilently, SecondStep };
  enum class Playing { Looped, RecordByRecord };

  // played: the recording played (kept while the source lives); samplesPerTick 0: as many as
  // a tick lasts at the played recording's first sample interval.
  explicit TimedSamplingSource(HostRecording* played, LONG samplesPerTick = 0, Playing playing = Playing::Looped);
  ~TimedSamplingSource() override;

  HRESULT STDMETHODCALLTYPE IsSampling(ULONG, VARIANT_BOOL* sampling) override;
  HRESULT STDMETHODCALLTYPE GetReady(ULONG, ULONG flags, ULONG count) override;
  // As SetStartAnswer chose: starts (S_OK), refuses (E_FAIL with the text, or kSilentRefusal),
  // or asks for the second step (S_OK, *secondStep true), which starts.
  HRESULT STDMETHODCALLTYPE Start(ULONG, VARIANT_BOOL* secondStep, BSTR* text) override;
  HRESULT STDMETHODCALLTYPE ContinueStart(ULONG, double, BSTR* text) override;
  HRESULT STDMETHODCALLTYPE Stop(ULONG) override;
  HRESULT STDMETHODCALLTYPE AddDataSink(ULONG, IUnknown* sink) override;
  HRESULT STDMETHODCALLTYPE RemoveDataSink(ULONG, IUnknown* sink) override;

  void SetStartAnswer(StartAnswer answer, std::wstring text = std::wstring()) {
    startAnswer_ = answer;
    refusalText_ = std::move(text);
  }
  // What the timer does at each tick: the next share of samples to every sink.
  void Tick();
  bool Sampling() const { return timer_ != 0; }
  size_t SinkCount() const { return sinks_.size(); }
  LONG SamplesPerTick() const { return samplesPerTick_ * speed_; }
  // Each tick plays speed times its share (speed >= 1).
  void SetSpeed(LONG speed) { speed_ = speed > 1 ? speed : 1; }
  // The calls made of it, one line each ("ready 0 0x80000000 1", "start", "second step",
  // "stop").
  const std::vector<std::wstring>& Calls() const { return calls_; }

 private:
  HRESULT BeginSampling();
  LONG RecordsPlayed() const;
  double IntervalOf(LONG record) const;
  // Copies count samples of a played record from position on into share: channel c at
  // c * stride + at.
  void CopySamples(LONG record, LONG position, LONG count, std::vector<float>& share, LONG stride, LONG at) const;
  // Every sink hears count samples of the share.
  void Deliver(const std::vector<float>& share, LONG count);
  void TickLooped();
  void TickRecordByRecord();
  static void CALLBACK TimerProc(HWND, UINT, UINT_PTR id, DWORD);

  HostPtr<IUnknown> held_;
  HostRecording* played_;
  LONG samplesPerTick_;
  LONG speed_ = 1;
  Playing playing_;
  LONG records_ = 0;   // record by record: the records played
  LONG record_ = 0;    // where the next share starts
  LONG position_ = 0;
  UINT_PTR timer_ = 0;
  bool secondStepPending_ = false;
  StartAnswer startAnswer_ = StartAnswer::Start;
  std::wstring refusalText_;
  std::vector<IUnknown*> sinks_;  // not counted
  std::vector<std::wstring> calls_;
};

}  // namespace ZefStandIn
