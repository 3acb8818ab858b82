// The host application's message box: a real task-modal box that answers the button the user
// pressed, and the test switch that records the call and answers at once.
#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "hostbinding/framework/ComPtr.h"
#include "platform/zef/CallLog.h"
#include "platform/zef/HostApplication.h"
#include "platform/zef/HostString.h"
#include "tests/support/ModalScript.h"
#include "tests/support/TestSupport.h"

namespace {

using ZefStandIn::HostApplication;

constexpr ULONG kStyle = MB_TASKMODAL | MB_ICONERROR;
constexpr ULONG kMessageCode = 0xA004820F;
// The cast is needed because the literal does not fit a signed HRESULT. The tests only pass this
// value in and expect it back in the record.
constexpr HRESULT kRefused = static_cast<HRESULT>(0x80004005);

class MessageBoxTest : public ::testing::Test {
 protected:
  MessageBoxTest() { application->AddRef(); }
  ~MessageBoxTest() override { application->Release(); }

  // Returns the button, or -1 if the call wrote none; the HRESULT goes to the optional pointer.
  // The two strings are held by smart pointers, so they outlive the call.
  LONG Show(const std::wstring& text, ULONG style = kStyle, HRESULT* answer = nullptr) {
    MVN::COMPtr<ZefStandIn::HostString> body(new ZefStandIn::HostString(text));
    MVN::COMPtr<ZefStandIn::HostString> caption(new ZefStandIn::HostString(L"Kymora"));
    LONG button = -1;
    const HRESULT result = application->ShowMessageBox(nullptr, body.get(), caption.get(), style, kMessageCode,
                                                       &button, 0, 0, kRefused);
    if (answer) *answer = result;
    return button;
  }

  // Declared before the application, whose initializer uses it. The application is released in the
  // destructor body, while the log is still alive.
  ZefStandIn::CallLog log;
  HostApplication* application = new HostApplication(log);
};

TEST_F(MessageBoxTest, ATestAnswerRecordsTheCallAndAnswersAtOnce) {
  // With an answer set no box opens, so this test needs neither a timer nor permission for
  // dialogs.
  application->SetMessageBoxAnswer(IDCANCEL);
  HRESULT result = E_FAIL;
  EXPECT_EQ(Show(L"Cannot start sampling", kStyle, &result), IDCANCEL);
  EXPECT_EQ(result, S_OK);
  ASSERT_EQ(application->MessageBoxes().size(), 1u);
  const HostApplication::MessageBoxCall& call = application->MessageBoxes()[0];
  EXPECT_EQ(call.owner, nullptr);
  EXPECT_EQ(call.text, L"Cannot start sampling");
  EXPECT_EQ(call.caption, L"Kymora");
  EXPECT_EQ(call.style, kStyle);
  EXPECT_EQ(call.messageCode, kMessageCode);
  // This is the value passed in by the caller, not the call's own result, which was S_OK above.
  EXPECT_EQ(call.result, kRefused);
  EXPECT_EQ(log.LinesOf(L"application.messagebox").size(), 1u);
}

// Presses "No" on the box once it shows, remembering its caption.
struct PressNo {
  // Static, because a timer callback gets no pointer to an object through which it could reach its
  // state.
  static inline std::wstring caption;
  static inline bool pressed = false;
  static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
    HWND box = TestSupport::FindDialog();
    // The timer goes on ticking before the box exists and after the press, so both cases must do
    // nothing.
    if (!box || pressed) return;
    wchar_t text[64] = {};
    GetWindowTextW(box, text, 64);
    caption = text;
    pressed = true;
    // Posted, not sent, so the callback returns before the box handles the click and closes. The
    // parameters are those of a real button click.
    PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDNO, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(box, IDNO)));
  }
};

TEST_F(MessageBoxTest, ARealBoxAnswersTheButtonPressed) {
  TestSupport::AllowDialogs dialogsAllowed;
  // Set before the call because Show blocks until the box closes; the box's own message loop
  // delivers the ticks. Without a window, the returned id is the only handle for KillTimer.
  const UINT_PTR timer = SetTimer(nullptr, 0, 20, &PressNo::Tick);
  EXPECT_EQ(Show(L"Start again?", MB_YESNO | MB_ICONQUESTION), IDNO);
  KillTimer(nullptr, timer);
  EXPECT_TRUE(PressNo::pressed);
  EXPECT_EQ(PressNo::caption, L"Kymora");
  // A real box is recorded just like an answered one.
  EXPECT_EQ(application->MessageBoxes().size(), 1u);
}

// The file a module's save dialog would ask for: the answer set for that dialog's title, given
// once, and nothing for another title or while none is set (the dialog then asks).
TEST(SaveFileChoice, TheAnswerGoesOnceToTheDialogOfItsTitle) {
  ZefStandIn::CallLog log;
  MVN::COMPtr<HostApplication> application(new HostApplication(log));
  auto choice = MVN::COMPtr<ZEF::IHostSaveFileChoice>::Query(static_cast<ZEF::IHostApplication*>(application.get()));
  ASSERT_TRUE(choice);
  auto ask = [&](const std::wstring& title, std::wstring& file) {
    MVN::COMPtr<ZefStandIn::HostString> text(new ZefStandIn::HostString(title));
    BSTR chosen = nullptr;
    const HRESULT result = choice->ChooseSaveFile(text.get(), &chosen);
    // A null BSTR is turned into "(none)", so that the table can tell no file from an empty name.
    // SysFreeString accepts null.
    file = chosen ? std::wstring(chosen, SysStringLen(chosen)) : L"(none)";
    SysFreeString(chosen);
    return result;
  };
  const std::wstring title = L"Export Vasora Table View Data";
  const std::wstring path = L"C:\\users\\root\\Temp\\table.csv";
  // Before asking: nothing, an answer set, or an answer set and taken back.
  enum class Before { kNothing, kSet, kSetAndTakenBack };
  struct Step {
    const char* what;
    Before before;
    std::wstring answerTitle, answerFile;
    std::wstring asked;
    HRESULT result;
    std::wstring file;
    bool pendingAfter;  // an answer still waits for its dialog
  };
  // The steps share one application, so their order matters. The second sets an answer for "Open
  // Recording" that a different title leaves alone, the third takes it, and the fourth finds
  // nothing. The fifth shows that an answer without a file gives S_FALSE and stays pending.
  const Step steps[] = {
      {"no answer set", Before::kNothing, {}, {}, title, S_FALSE, L"(none)", false},
      {"an answer for another dialog", Before::kSet, L"Open Recording", path, title, S_FALSE, L"(none)", true},
      {"that answer is kept for its own", Before::kNothing, {}, {}, L"Open Recording", S_OK, path, false},
      {"and given once", Before::kNothing, {}, {}, L"Open Recording", S_FALSE, L"(none)", false},
      {"an answer of no file", Before::kSet, title, {}, title, S_FALSE, L"(none)", true},
      {"an answer taken back", Before::kSetAndTakenBack, title, path, title, S_FALSE, L"(none)", false},
      {"an answer for this dialog", Before::kSet, title, path, title, S_OK, path, false},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    if (step.before != Before::kNothing) application->AnswerSaveFile(step.answerTitle, step.answerFile);
    // A second call with both parts empty withdraws the answer just set.
    if (step.before == Before::kSetAndTakenBack) application->AnswerSaveFile({}, {});
    std::wstring file;
    EXPECT_EQ(ask(step.asked, file), step.result);
    EXPECT_EQ(file, step.file);
    // This is also true when no answer was ever set, as in the first step: it means that none is
    // waiting.
    EXPECT_EQ(application->SaveFileAnswerTaken(), !step.pendingAfter);
  }
  // Each question leaves one log line, answered or not, so seven steps give seven. The null call
  // comes afterwards and cannot affect the count.
  EXPECT_EQ(log.LinesOf(L"application.savefile").size(), std::size(steps));
  EXPECT_EQ(choice->ChooseSaveFile(nullptr, nullptr), E_POINTER);
}

}  // namespace
