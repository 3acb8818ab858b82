#pragma once
// The host's sampling as the trace panes drive it: a sampling source (ISamplingSource) that
// plays a recording into its data sinks on a window timer of the user-interface thread, as if
// the samples arrived from the hardware. Each start begins one block; each tick hands every
// sink a fixed share of samples, taken from the played recording record after record and from
// its start again after its end.
//
// Decisions:
// - A sink of the stand-in's own (the live source) receives the samples themselves through
//   ISampledDataTarget before each ITraceDataSink call that announces them; any other sink
//   hears only the ITraceDataSink calls. Sinks are kept without a reference until removed.
// - The sequence per start: BeginBlock, SamplingStarted(0); per tick: Append, DataArrived;
//   at the stop: SamplingStopped(VARIANT_FALSE).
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

  // played: the recording played (kept while the source lives); samplesPerTick 0: as many as
  // a tick lasts at the played recording's first sample interval.
  explicit TimedSamplingSource(HostRecording* played, LONG samplesPerTick = 0);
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
  LONG SamplesPerTick() const { return samplesPerTick_; }
  // The calls made of it, one line each ("ready 0 0x80000000 1", "start", "second step",
  // "stop").
  const std::vector<std::wstring>& Calls() const { return calls_; }

 private:
  HRESULT BeginSampling();
  static void CALLBACK TimerProc(HWND, UINT, UINT_PTR id, DWORD);

  HostPtr<IUnknown> held_;
  HostRecording* played_;
  LONG samplesPerTick_;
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
