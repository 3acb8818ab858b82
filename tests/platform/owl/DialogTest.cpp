// Dialogs from the test program's templates: the language lookup of TDialogRes, and a modal
// dialog whose controls are bound by id, driven by posted input through the layer's own
// modal loop.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/owl/Button.h"
#include "platform/owl/ComboBox.h"
#include "platform/owl/Dialog.h"
#include "platform/owl/Edit.h"
#include "platform/owl/ScrollBar.h"
#include "platform/owl/UpDown.h"
#include "tests/platform/owl/OwlTestResources.h"
#include "tests/platform/owl/OwlTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

// The tests use these five ids both for the language asked for and for the one expected back.
const LANGID english = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);
const LANGID german = MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN);
const LANGID swissGerman = MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN_SWISS);
const LANGID french = MAKELANGID(LANG_FRENCH, SUBLANG_FRENCH);
const LANGID neutral = MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL);

TEST(DialogRes, FindsTheTemplateOfTheLanguageOrTheNearestOne) {
  struct Case {
    int id;
    LANGID asked;
    LANGID found;
  };
  const Case cases[] = {
      {IDD_LANGUAGES, english, english},
      {IDD_LANGUAGES, german, german},
      {IDD_LANGUAGES, swissGerman, german},  // another sublanguage of the same language
      {IDD_LANGUAGES, french, neutral},      // no French: the neutral one
      {IDD_GERMAN_ONLY, french, german},     // neither: the one there is
  };
  HINSTANCE instance = ::GetModuleHandleW(nullptr);
  for (const Case& c : cases) {
    OWL::TDialogRes resource(instance, c.id, c.asked);
    ASSERT_TRUE(resource.IsOK()) << c.id << " " << c.asked;
    EXPECT_EQ(resource.GetLanguage(), c.found) << c.id << " " << c.asked;
    // Larger than the bare header, so the resource holds item data as well as its DLGTEMPLATE.
    EXPECT_GT(resource.GetSize(), sizeof(DLGTEMPLATE));
  }
  EXPECT_FALSE(OWL::TDialogRes(instance, IDD_MISSING, english).IsOK());
}

class DialogTest : public ::testing::Test {
 protected:
  // ASSERT rather than EXPECT: with no frame window the test body does not run at all.
  void SetUp() override { ASSERT_TRUE(frame.Create()); }
  // As a fixture member it outlives the dialogs that the test bodies make as locals and parent to
  // it.
  OwlTest::TestFrame frame;
  TestSupport::AllowDialogs allowDialogs;
};

TEST_F(DialogTest, TemplateComesInTheApplicationsLanguage) {
  OWL::TApplication* application = OWL::GetApplicationObject();
  LANGID before = application->GetLangId();
  // German is set only while the constructor runs. The caption is still German after Create, so
  // the dialog settles its language when constructed, and the application's own setting is back
  // before any check can fail.
  application->SetLangId(german);
  OWL::TDialog dialog(&frame, IDD_LANGUAGES);
  application->SetLangId(before);
  ASSERT_TRUE(dialog.Create());  // modeless
  EXPECT_STREQ(dialog.GetCaption(), L"Deutsch");
  EXPECT_EQ(dialog.GetParentH(), frame.GetHandle());
  dialog.Destroy();
  EXPECT_EQ(dialog.GetHandle(), nullptr);
}

// Counts the idle calls of the modal loop and ends the dialog from the first one, after the
// posted input has been handled.
class IdleProbe : public OWL::TWindow {
 public:
  // Takes the address of the handle, not its value: the probe is made in the dialog's constructor,
  // when no window exists yet, and the handle is filled in SetupWindow.
  IdleProbe(TWindow* parent, HWND* pressReturnOn) : TWindow(parent), pressReturnOn_(pressReturnOn) {}
  bool IdleAction(long idleCount) override {
    // The post-increment lets only call 0 post Return; later idle calls are just counted.
    if (idleCalls++ == 0) ::PostMessageW(*pressReturnOn_, WM_KEYDOWN, VK_RETURN, 0);
    return TWindow::IdleAction(idleCount);
  }
  int idleCalls = 0;

 private:
  HWND* pressReturnOn_;
};

// The input is queued in SetupWindow, the probe adds Return at the first idle call, and CanClose
// copies the state of the controls into the seen fields. The tests check those copies because the
// control windows no longer exist once Execute has returned.
class FormDialog : public OWL::TDialog {
 public:
  explicit FormDialog(TWindow* parent)
      : TDialog(parent, IDD_FORM),
        text(new OWL::TEdit(this, IDC_TEXT, 20)),
        check(new OWL::TCheckBox(this, IDC_CHECK)),
        list(new OWL::TComboBox(this, IDC_LIST)),
        one(new OWL::TRadioButton(this, IDC_ONE)),
        two(new OWL::TRadioButton(this, IDC_TWO)),
        label(new OWL::TStatic(this, IDC_LABEL)),
        number(new OWL::TEdit(this, IDC_NUMBER)),
        spin(new OWL::TUpDown(this, IDC_SPIN)),
        bar(new OWL::TScrollBar(this, IDC_BAR)),
        probe(new IdleProbe(this, &textHandle)) {}

  // The base call comes first, since the lines after it need the controls bound to their windows.
  // Posted input waits in the queue until the modal loop fetches it, so it meets a fully prepared
  // dialog.
  void SetupWindow() override {
    TDialog::SetupWindow();
    // One child without a window turns the flag false, and the later ones cannot turn it back.
    for (TWindow* control : GetChildren()) boundAtSetup = boundAtSetup && control->GetHandle();
    textHandle = text->GetHandle();
    list->AddString(L"alpha");
    list->AddString(L"beta");
    // Index 1 is "beta" whether or not the list sorts its strings.
    list->SetSelIndex(1);
    // Starts on the other radio button, so that the posted click on the second one has a change to
    // make.
    one->Check();
    label->SetText(L"Ready");
    spin->SetRange(0, 10);
    // The range leaves room above 5, so one step up gives 6 instead of stopping at the limit.
    spin->SetPos(5);
    bar->SetRange(0, 20);
    // What the user does.
    for (wchar_t key : std::wstring(L"hi")) ::PostMessageW(*text, WM_CHAR, key, 0);
    ::PostMessageW(*check, BM_CLICK, 0, 0);
    ::PostMessageW(*two, BM_CLICK, 0, 0);
    ::PostMessageW(*number, WM_KEYDOWN, VK_UP, 0);  // the up-down's arrow key
  }

  // Runs when OK is asked for, while the controls still have windows, which makes it the last
  // place to read them.
  bool CanClose() override {
    ++closeRequests;
    // Without an owner the flag keeps its initial true and says nothing.
    if (GetParentO()) ownerEnabledWhileOpen = ::IsWindowEnabled(GetParentO()->GetHandle()) != FALSE;
    seenText = text->GetText();
    seenCheck = check->GetCheck();
    seenTwo = two->GetCheck();
    seenList = list->GetString(list->GetSelIndex());
    seenLabel = label->GetText();
    seenSpin = spin->GetPos();
    // Refuses once only: the flag is set before Escape is posted, so a further request would be
    // granted rather than loop.
    if (!allowClose) {
      allowClose = true;
      ::PostMessageW(textHandle, WM_KEYDOWN, VK_ESCAPE, 0);  // refused: the user cancels
      return false;
    }
    return TDialog::CanClose();
  }

  void CleanupWindow() override {
    cleanedUp = true;
    TDialog::CleanupWindow();
  }

  // Stores the whole text after each change, so typing "hi" gives two entries, "h" and "hi".
  void EnChange() { changes.push_back(text->GetText()); }
  void BnCheck() { ++checkClicks; }
  bool UdnSpin(NMUPDOWN& change) {
    deltas.push_back(change.iDelta);
    return false;  // let it move
  }

  OWL::TEdit* text;
  OWL::TCheckBox* check;
  OWL::TComboBox* list;
  OWL::TRadioButton* one;
  OWL::TRadioButton* two;
  OWL::TStatic* label;
  OWL::TEdit* number;
  OWL::TUpDown* spin;
  OWL::TScrollBar* bar;
  IdleProbe* probe;
  HWND textHandle = nullptr;

  // These two start as true because the code only ever turns them false: a child without a window
  // clears boundAtSetup, and allowClose is cleared by the test that wants a refusal.
  bool allowClose = true;
  bool boundAtSetup = true;
  bool cleanedUp = false;
  // Starts as true so that the modal test passes only if CanClose really ran and found the owner
  // disabled.
  bool ownerEnabledWhileOpen = true;
  int closeRequests = 0;
  std::wstring seenText, seenList, seenLabel;
  UINT seenCheck = 0, seenTwo = 0;
  int seenSpin = 0;
  std::vector<std::wstring> changes;
  int checkClicks = 0;
  std::vector<int> deltas;

  DECLARE_RESPONSE_TABLE(FormDialog);
};

// Notifications are matched by control id; what is not listed here goes on to TDialog.
DEFINE_RESPONSE_TABLE1(FormDialog, OWL::TDialog)
  EV_EN_CHANGE(IDC_TEXT, EnChange),
  EV_BN_CLICKED(IDC_CHECK, BnCheck),
  EV_UDN_DELTAPOS(IDC_SPIN, UdnSpin),
END_RESPONSE_TABLE;

TEST_F(DialogTest, ModalDialogRunsOnPostedInputAndEndsWithOk) {
  FormDialog dialog(&frame);
  // Returns only when the dialog has ended, so everything below reads values recorded while it
  // ran.
  EXPECT_EQ(dialog.Execute(), IDOK);

  EXPECT_TRUE(dialog.boundAtSetup);
  EXPECT_EQ(dialog.changes, (std::vector<std::wstring>{L"h", L"hi"}));
  EXPECT_EQ(dialog.checkClicks, 1);
  EXPECT_EQ(dialog.deltas, std::vector<int>{1});
  EXPECT_GE(dialog.probe->idleCalls, 1);  // the modal loop ran the idle work
  EXPECT_EQ(dialog.closeRequests, 1);     // Return pressed the default button: OK
  EXPECT_FALSE(dialog.ownerEnabledWhileOpen);
  EXPECT_EQ(dialog.seenText, L"hi");
  EXPECT_EQ(dialog.seenCheck, static_cast<UINT>(BST_CHECKED));
  EXPECT_EQ(dialog.seenTwo, static_cast<UINT>(BST_CHECKED));
  EXPECT_EQ(dialog.seenList, L"beta");
  EXPECT_EQ(dialog.seenLabel, L"Ready");
  // Set to 5, then moved by the one delta of 1.
  EXPECT_EQ(dialog.seenSpin, 6);

  // Over: the window is gone, the controls are unbound, the owner works again.
  EXPECT_TRUE(dialog.cleanedUp);
  EXPECT_EQ(dialog.GetHandle(), nullptr);
  EXPECT_EQ(dialog.text->GetHandle(), nullptr);
  // textHandle still has the old handle value, so this shows that the destroyed window no longer
  // leads to an object.
  EXPECT_EQ(OWL::GetWindowPtr(dialog.textHandle), nullptr);
  EXPECT_TRUE(::IsWindowEnabled(frame));
}

TEST_F(DialogTest, RefusedOkKeepsTheDialogUntilCancel) {
  FormDialog dialog(nullptr);  // without an owner
  dialog.allowClose = false;
  // Return from the probe makes CanClose refuse and post Escape, and Escape then ends the dialog
  // with IDCANCEL.
  EXPECT_EQ(dialog.Execute(), IDCANCEL);
  EXPECT_EQ(dialog.closeRequests, 1);  // Escape does not ask
}

TEST_F(DialogTest, MissingTemplateCannotRun) {
  OWL::TDialog dialog(&frame, IDD_MISSING);
  EXPECT_EQ(dialog.Execute(), -1);
  EXPECT_FALSE(dialog.Create());
  // A dialog that never opened must not leave its owner disabled.
  EXPECT_TRUE(::IsWindowEnabled(frame));
}

}  // namespace
