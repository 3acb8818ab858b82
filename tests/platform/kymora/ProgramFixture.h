#pragma once
// What the tests of the host program's interactive mode share: the built Vasora.dll loaded
// once for the test program as the host program loads it, a program window over it made on
// the display, pictures of windows as they paint, answers to the dialogs the program shows,
// and a recording with known samples. A test program includes it once.
#include <gtest/gtest.h>

#include <objbase.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/kymora/DocumentSettings.h"
#include "platform/kymora/HostDocumentFile.h"
#include "platform/kymora/HostSession.h"
#include "platform/kymora/interactive/HostDialogIds.h"
#include "platform/kymora/interactive/InteractiveMode.h"
#include "platform/kymora/interactive/ProgramWindow.h"
#include "platform/zef/DocumentHost.h"
#include "platform/zef/HostRecording.h"
#include "platform/zef/HostWindows.h"
#include "tests/hostbinding/ChildProcess.h"
#include "tests/platform/kymora/ModuleSession.h"
#include "tests/platform/kymora/ProgramMenus.h"
#include "tests/platform/kymora/SampleRecording.h"
#include "tests/support/ModalScript.h"
#include "tests/support/TestSupport.h"

namespace InteractiveTests {

using Kymora::ProgramWindow;
using ZefStandIn::HostRecording;

constexpr UINT kTextCapacity = 256;

using ProgramMenus::ClassOf;
using ProgramMenus::ItemWithText;
using ProgramMenus::MenuText;
using ProgramMenus::PopupTitled;
using ProgramMenus::TextOf;

// A picture of a window's client area as it paints it (WM_PRINTCLIENT), whatever covers it
// on the display.
class Picture {
 public:
  // fromScreen: the pixels the screen shows of the client area (its waiting paint done
  // first), for windows that do not print themselves. ground: the colour under what the
  // window paints, for windows that leave parts unpainted (a group box); none by default.
  explicit Picture(HWND window, bool fromScreen = false, COLORREF ground = CLR_INVALID) {
    ::GetClientRect(window, &area_);
    HDC screen = ::GetDC(nullptr);
    dc_ = ::CreateCompatibleDC(screen);
    bitmap_ = ::CreateCompatibleBitmap(screen, area_.right, area_.bottom);
    ::ReleaseDC(nullptr, screen);
    previous_ = ::SelectObject(dc_, bitmap_);
    if (ground != CLR_INVALID) {
      HBRUSH brush = ::CreateSolidBrush(ground);
      ::FillRect(dc_, &area_, brush);
      ::DeleteObject(brush);
    }
    if (fromScreen) {
      ::UpdateWindow(window);
      HDC shown = ::GetDC(window);
      ::BitBlt(dc_, 0, 0, area_.right, area_.bottom, shown, 0, 0, SRCCOPY);
      ::ReleaseDC(window, shown);
    } else {
      ::SendMessageW(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc_), PRF_CLIENT);
    }
  }
  int Width() const { return area_.right; }
  int Height() const { return area_.bottom; }
  ~Picture() {
    ::SelectObject(dc_, previous_);
    ::DeleteObject(bitmap_);
    ::DeleteDC(dc_);
  }
  Picture(const Picture&) = delete;
  Picture& operator=(const Picture&) = delete;

  COLORREF At(int x, int y) const { return ::GetPixel(dc_, x, y); }
  // Whether a pixel of the colour lies within distance of (x, y) in a column.
  bool Near(int x, int y, COLORREF colour, int distance = 1) const {
    for (int dy = -distance; dy <= distance; ++dy)
      if (At(x, y + dy) == colour) return true;
    return false;
  }
  // How many pixels of the colour a column holds between two rows.
  int CountInColumn(int x, int top, int bottom, COLORREF colour) const {
    int count = 0;
    for (int y = top; y < bottom; ++y) count += At(x, y) == colour;
    return count;
  }

 private:
  RECT area_{};
  HDC dc_;
  HBITMAP bitmap_;
  HGDIOBJ previous_;
};

// Answers the dialogs this thread shows while it lives (the test program's guard leaves
// them alone): each is handed to answer with its caption and the texts of its static
// controls, right after WM_INITDIALOG, and recorded as "caption: texts".
class DialogAnswers {
 public:
  using Answer = std::function<void(HWND dialog, const std::wstring& caption, const std::wstring& text)>;
  explicit DialogAnswers(Answer answer) {
    current_ = this;
    answer_ = std::move(answer);
    hook_ = ::SetWindowsHookExW(WH_CALLWNDPROCRET, Hook, nullptr, ::GetCurrentThreadId());
  }
  ~DialogAnswers() {
    ::UnhookWindowsHookEx(hook_);
    current_ = nullptr;
  }
  DialogAnswers(const DialogAnswers&) = delete;
  DialogAnswers& operator=(const DialogAnswers&) = delete;

  const std::vector<std::wstring>& Shown() const { return shown_; }
  // Answers a message box or dialog with a button.
  static void Press(HWND dialog, int button) { ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0); }

 private:
  static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam) {
    const auto* message = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
    if (code == HC_ACTION && message->message == WM_INITDIALOG && current_) {
      HWND dialog = message->hwnd;
      std::wstring text;
      ::EnumChildWindows(
          dialog,
          [](HWND child, LPARAM target) {
            if (ClassOf(child) == L"Static") *reinterpret_cast<std::wstring*>(target) += TextOf(child);
            return TRUE;
          },
          reinterpret_cast<LPARAM>(&text));
      // The file dialogs make child dialogs of their own: only top-level ones are answered.
      if (!(::GetWindowLongW(dialog, GWL_STYLE) & WS_CHILD)) {
        current_->shown_.push_back(TextOf(dialog) + L": " + text);
        current_->answer_(dialog, TextOf(dialog), text);
      }
    }
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
  }

  static inline DialogAnswers* current_ = nullptr;
  TestSupport::AllowDialogs allowed_;
  Answer answer_;
  HHOOK hook_ = nullptr;
  std::vector<std::wstring> shown_;
};

// A recording with known samples: two records of 5 s at 100 Hz, the second starting at 6 s
// (a second's gap), a ramp (the sample index) on "Ramp" and a step from 10 to 20 at 2.5 s on
// "Step", and a comment of the file at 7 s on "Step".
constexpr double kInterval = 0.01;
constexpr LONG kRecordLength = 500;
constexpr double kSecondStart = 6.0;
inline HostRecording* KnownRecording() {
  ZefStandIn::Rec::RecordingData data;
  data.source = "known.csv";
  data.channels = {{"Ramp", "mmHg"}, {"Step", "V"}};
  for (double start : {0.0, kSecondStart}) {
    ZefStandIn::Rec::Record record;
    record.sampleInterval = kInterval;
    record.startTime = start;
    record.samples.resize(2);
    for (LONG i = 0; i < kRecordLength; ++i) {
      record.samples[0].push_back(static_cast<float>(i));
      record.samples[1].push_back(i < kRecordLength / 2 ? 10.0f : 20.0f);
    }
    data.records.push_back(std::move(record));
  }
  data.comments.push_back({1, 1, 100, "Mark"});
  return new HostRecording(std::move(data));
}

// The settings a user gives in the Settings dialog, given to the module's document of the
// program's recording: the pressure channel (from 0) and its type.
inline void GiveAnalysisChannel(ProgramWindow& program, LONG channel, bool arterial) {
  std::vector<Kymora::DocumentStream> streams = program.Recording()->SaveDocuments(false);
  ASSERT_EQ(streams.size(), 1u);
  Kymora::DocumentSettings settings(streams[0].bytes);
  settings.SetChannel(channel);
  settings.SetArterial(arterial);
  streams[0].bytes = settings.Stream();
  ASSERT_TRUE(program.Recording()->LoadDocuments(streams).empty());
}

// The classes of this thread's top-level windows (those that live past a test's end), but the
// system's own helpers.
inline BOOL CALLBACK AddThreadWindow(HWND window, LPARAM classes) {
  std::wstring name = ClassOf(window);
  if (name != L"IME" && name != L"MSCTFIME UI" && name.compare(0, 8, L"OleMainT") != 0 && name != L"CLIPBRDWNDCLASS")
    reinterpret_cast<std::vector<std::wstring>*>(classes)->push_back(name + L" \"" + TextOf(window) + L"\"");
  return TRUE;
}
inline std::vector<std::wstring> ThreadWindows() {
  std::vector<std::wstring> classes;
  ::EnumThreadWindows(::GetCurrentThreadId(), AddThreadWindow, reinterpret_cast<LPARAM>(&classes));
  return classes;
}

inline const ::testing::Environment* const moduleSession = ::testing::AddGlobalTestEnvironment(new ModuleSession);

class InteractiveHost : public ::testing::Test {
 protected:
  void SetUp() override {
    session_ = &ModuleSession::Session();
    session_->host().log().Clear();
    program_ = std::make_unique<ProgramWindow>(*session_, false);
  }
  void TearDown() override {
    program_.reset();
    // Nothing of the program is left: no window of this thread outlives it.
    EXPECT_EQ(ThreadWindows(), std::vector<std::wstring>{}) << "windows left after the program went";
    for (const std::wstring& dialog : TestSupport::TakeStrayDialogs()) ADD_FAILURE() << "dialog: " << Narrow(dialog);
  }

  static std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

  void Pump() {
    for (int i = 0; i < 3; ++i) Kymora::RunWaitingProgramMessages(*program_);
  }
  // A menu item chosen by its text, as the user chooses it: the menu opened (the states
  // asked), then its command.
  void Choose(const std::wstring& text) {
    ASSERT_TRUE(ProgramMenus::Choose(program_->Handle(), text)) << Narrow(text);
    Pump();
  }
  void OpenEveryPopup() { ProgramMenus::OpenEveryPopup(program_->Handle()); }
  // Pressure > Settings answered: `fill` sets the dialog's controls, as the user does, then
  // `button` closes it.
  void AnswerSettings(const std::function<void(HWND)>& fill, int button = IDOK) {
    TestSupport::AllowDialogs modal;
    TestSupport::ModalScript script({[&] {
      HWND dialog = TestSupport::FindDialog(L"Vasora Settings");
      if (!dialog) return false;
      fill(dialog);
      ::PostMessageW(dialog, WM_COMMAND, button, 0);
      return true;
    }});
    Choose(L"&Settings...");
    EXPECT_TRUE(script.Finished());
  }
  // Item state and text after the menus were opened.
  bool Enabled(UINT item) {
    OpenEveryPopup();
    return !(::GetMenuState(program_->Menu(), item, MF_BYCOMMAND) & MF_GRAYED);
  }
  bool Checked(UINT item) {
    OpenEveryPopup();
    return (::GetMenuState(program_->Menu(), item, MF_BYCOMMAND) & MF_CHECKED) != 0;
  }
  std::wstring ItemText(UINT item) {
    OpenEveryPopup();
    wchar_t text[kTextCapacity] = {};
    ::GetMenuStringW(program_->Menu(), item, text, kTextCapacity, MF_BYCOMMAND);
    return text;
  }
  // The frames of the workspace, in the order they were opened.
  std::vector<HWND> Frames() const {
    std::vector<HWND> frames;
    for (HWND child = ::GetWindow(program_->Workspace(), GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
      frames.insert(frames.begin(), child);
    return frames;
  }
  // A view window's frame: its parent's parent (frame > host window > view).
  static HWND FrameOf(HWND view) { return ::GetParent(::GetParent(view)); }
  HWND ViewWindowOfClass(const std::wstring& className) const {
    for (const auto& view : session_->host().DocumentViews())
      if (view.view->IsOpen() && ClassOf(view.view->Window()) == className) return view.view->Window();
    return nullptr;
  }
  // A drag over the trace view with real mouse messages, from one time to another.
  void Drag(double from, double to, bool shift = false) {
    Kymora::TraceView& trace = program_->Recording()->Trace();
    RECT strip = trace.StripRect(0);
    int y = (strip.top + strip.bottom) / 2;
    WPARAM keys = MK_LBUTTON | (shift ? MK_SHIFT : 0);
    ::SendMessageW(trace.Window(), WM_LBUTTONDOWN, keys, MAKELPARAM(trace.XOfTime(from), y));
    ::SendMessageW(trace.Window(), WM_MOUSEMOVE, MK_LBUTTON,
                   MAKELPARAM((trace.XOfTime(from) + trace.XOfTime(to)) / 2, y));
    ::SendMessageW(trace.Window(), WM_LBUTTONUP, 0, MAKELPARAM(trace.XOfTime(to), y));
    Pump();
  }
  double SelectionStart() const {
    auto& chain = program_->Recording()->Chain();
    return program_->Recording()->Trace().TimeOf(chain.View().SelectionStart());
  }
  double SelectionEnd() const {
    auto& chain = program_->Recording()->Chain();
    return program_->Recording()->Trace().TimeOf(chain.View().SelectionEnd());
  }

  Kymora::HostSession* session_ = nullptr;
  std::unique_ptr<ProgramWindow> program_;
};

// The sample's 30 s of synthetic pressure, written as WFDB and opened through the reader.
class InteractiveAnalysis : public InteractiveHost {
 protected:
  void SetUp() override {
    InteractiveHost::SetUp();
    if (HasFatalFailure()) return;
    folder_ = std::filesystem::temp_directory_path() / ("vasora-interactive-" + std::to_string(GetCurrentProcessId()));
    std::filesystem::create_directories(folder_);
    header_ = SampleRecording::Write(folder_, "interactive", 30.0);
    ASSERT_TRUE(program_->OpenRecordingFile(header_.wstring()));
    Pump();
  }
  void TearDown() override {
    InteractiveHost::TearDown();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  // Sampling > Start, a hundred times faster than real time, until the recording has played
  // through (its 30 s in about 0.3 s).
  void SampleToTheEnd() {
    Choose(L"&100 Times Faster");
    Choose(L"&Start");
    for (int waited = 0; waited < 4000 && program_->Playback().Playing(); waited += 25) {
      ::Sleep(25);
      Pump();
    }
    ASSERT_FALSE(program_->Playback().Playing());
  }
  // The comments the module added (the file's own comment, from its header, has no tag).
  size_t Marks() const {
    const auto& comments = program_->Recording()->Chain().Recording().Comments();
    return static_cast<size_t>(
        std::count_if(comments.begin(), comments.end(), [](const auto& comment) { return comment.tag != 0; }));
  }

  std::filesystem::path folder_, header_;
};

}  // namespace InteractiveTests
