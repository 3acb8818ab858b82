#pragma once
// The pane of the preview of detected cycles: it shows the host document's recording and can
// switch to live data while the host samples, with a bar of three buttons (Part of its data
// window) that chooses between the recording ("Kymo View", state 100), live sampling (101) and
// a paused live display (102); 103 applies the current state again. It holds the host's
// sampling source and the live record source that sampling fills, made once from the
// recording source's live-record interface on the first start and kept until the next
// document; going back to the recording restores the right edge it had before.
//
// Its clients: the preview sets the sampling source and starts or stops sampling; the bar
// sets the state and reads the sources. The window services (the bar's factory among them)
// are the data window's.
#include <windows.h>

#include <functional>
#include <memory>

#include "foundation/ComPtr.h"
#include "tracepane/SimpleDataPane.h"

namespace KymoDraw {

class PreviewDataPane : public SimpleDataPane {
 public:
  enum PreviewState : LONG { kShowRecording = 100, kSampling = 101, kPaused = 102, kApplyAgain = 103 };
  // Option bit 0 makes a second bar; nothing in this system sets it.
  enum : ULONG { kSecondBarOption = 0x1 };
  // The answer of a refused start that the host has already told the user about.
  static constexpr HRESULT kSilentRefusal = static_cast<HRESULT>(0xA004820F);

  // recordingSource: the host document object whose recording the pane shows.
  explicit PreviewDataPane(IUnknown* recordingSource);
  ~PreviewDataPane() override;

  // ---- Operations after the data pane's, in slot order.
  virtual void SetPreviewState(LONG state);
  // Kinds 2 (stack), 4 (overlay) and 8 (source only) of the first channel pane's traces.
  virtual void ArrangeTraces(int kind, ULONG flags);
  virtual void NotifyTraceArrangement(bool value);
  virtual std::unique_ptr<PreviewControl> CreatePreviewControl(PreviewDataPane& owner, ULONG style) = 0;
  virtual std::unique_ptr<PreviewControl> CreateSecondPreviewControl(ULONG a, ULONG b) = 0;

  // ---- The preview's operations.
  // The host's sampling object (ISamplingSource), or null; enables the bar when set and, when
  // removed while live data are shown, returns to the recording. Answers S_OK.
  HRESULT SetSamplingSource(IUnknown* source);
  // Resumes sampling into the live source: E_FAIL without a live or a sampling source, S_FALSE
  // when the source already samples, else the host's answer to the start. Shows nothing.
  HRESULT StartSampling();
  // S_FALSE when nothing samples, else the host's answer to the stop.
  HRESULT StopSampling();

  // ---- What the bar and the tests read.
  LONG PreviewStateValue() const { return state_; }
  ZEF::ISamplingSource* SamplingSource() const { return sampling_.get(); }
  ZEF::ITraceRecordSource* RecordingSource() const { return recording_.get(); }
  ZEF::ITraceRecordSource* LiveSource() const { return live_.get(); }
  PreviewControl* ControlBar() const { return bar_.get(); }
  // The bars with the data pane's controls (see DataPane::DestroyControls).
  void DestroyControls();
  LONGLONG SavedRightEdge() const { return savedRightEdge_; }

  // ---- DataPane.
  void AttachWindow(HWND parent, HWND window) override;
  // Stops sampling; the channel panes keep their scale controls.
  void DetachWindow() override;
  // Dropped without a bar; else the right margin leaves room for it.
  void SetDisplayRect(const RECT& rect) override;
  // The live source goes with the old document.
  void SetDocument(ULONG flags, IUnknown* source, const LONGLONG* rightEdge) override;
  // Places the bar right of the strips, level with the zoom control.
  void SetClientSize(SIZE size) override;

 protected:
  // Tells the user that the host refused to start sampling (the host's message box).
  virtual void ReportStartFailure(const wchar_t* text, HRESULT result);
  // The module whose string table the pane's texts come from.
  virtual HINSTANCE TextModule();
  ULONG previewOptions = 0;
  // Called by ArrangeTraces' source-only kind; nothing in this system sets it.
  std::function<void(bool)> traceArrangementHandler;

 private:
  void ShowRecording();
  void Sample();
  // Get ready, start and, when asked, the second step: the last answer, and the text given.
  HRESULT StartSequence(MVN::String& text);
  void StopSource();
  // Moves the live source's data sink from one sampling source to another (either null).
  void MoveLiveSink(ZEF::ISamplingSource* from, ZEF::ISamplingSource* to);
  void ReleaseLiveSource();
  // The side's range of the first channel pane (low, high) in base units; (0, 0) without a
  // scale control.
  std::pair<double, double> SideRange(ULONG side);
  void SetSideRange(ULONG side, double low, double high);

  LONGLONG savedRightEdge_ = 0;
  std::unique_ptr<PreviewControl> bar_;
  std::unique_ptr<PreviewControl> secondBar_;
  MVN::COMPtr<ZEF::ITraceRecordSource> recording_;
  MVN::COMPtr<ZEF::ITraceRecordSource> live_;
  MVN::COMPtr<ZEF::ISamplingSource> sampling_;
  LONG state_ = kShowRecording;
};

}  // namespace KymoDraw
