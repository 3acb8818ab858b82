// The view base in a view the stand-in host opened: the Copy and Print commands through the
// view wrapper's proxy, the way to the host document's print interface, the size grip.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "platform/owl/DC.h"
#include "platform/zef/CommandState.h"
#include "platform/zef/HostDocumentView.h"
#include "tests/hostbinding/docview/TestViews.h"

namespace {

using TestViews::TestView;

// One host serves all the tests here, so a test's settings would carry over to the next. Each test
// opens its view through Open, which keeps it in opened for the helpers below; they can only be
// called while a view is open.
class ViewBaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    viewClass = TestViews::NewViewClass();
    host().log().Clear();
  }
  // The view is closed while the view class is still held, and the class is released last. The
  // document view, the language and the static print label belong to no single test, so they are
  // put back even when a test stopped early.
  void TearDown() override {
    if (opened) {
      EXPECT_TRUE(host().views().CloseView(*opened));
    }
    opened.reset();
    host().views().SetDocumentView(nullptr);
    host().application().SetLanguage(MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US));
    TestView::printLabel = L"&Print Test View";
    viewClass->Release();
  }
  static ZefStandIn::ZefHost& host() { return TestViews::Host(); }

  // Opens a view whose frame gives documentView (may be null) as its document view.
  TestView* Open(IUnknown* documentView = nullptr) {
    host().views().SetDocumentView(documentView);
    opened = host().views().OpenView(viewClass);
    // Null means either that the host could not open the view or that the window's object is no
    // TestView, so callers assert on it before going on.
    return opened ? dynamic_cast<TestView*>(OWL::GetWindowPtr(opened->Window())) : nullptr;
  }
  // Returns a borrowed pointer: callers neither release it nor keep it beyond the closing of the
  // view.
  ZEF::IZEFCommandHandler* Commands() const {
    ZEF::IZEFCommandHandler* commands = nullptr;
    opened->View()->QueryInterface(IID_IZEFCommandHandler, reinterpret_cast<void**>(&commands));
    commands->Release();  // the wrapper lives while the view is open
    return commands;
  }
  // The command's state after QueryEnable.
  struct State {
    HRESULT result;
    std::wstring text;
    bool enabled;
  };
  // The state is counted, so it is made on the heap and its text is copied into the answer before
  // the release.
  State Query(ULONG command) const {
    auto* state = new ZefStandIn::CommandState;
    state->AddRef();
    HRESULT result = Commands()->QueryEnable(command, state);
    // A command whose enabled state was never set counts as not enabled, whatever the member
    // holds.
    State answer{result, state->text, state->enabledSet && state->enabled};
    state->Release();
    return answer;
  }
  // Offers the message to the view; whether it was handled.
  bool Deliver(ULONG id) const {
    // The message comes from the host's own framework and is offered straight to the view's
    // handler, so no routing decides the answer. The release of the handler and the message
    // follows the call that uses both.
    ZEF::IMessage* message = nullptr;
    ULONG noData = 0;
    host().framework().CreateMessage(id, 0, 0, 0, 0, &noData, &message);
    ZEF::IMessageHandler* handler = nullptr;
    opened->View()->QueryInterface(IID_IMessageHandler, reinterpret_cast<void**>(&handler));
    LONG handled = handler->HandleMessage(message);
    handler->Release();
    message->Release();
    return handled != 0;
  }

  TestViews::TestViewClass* viewClass = nullptr;
  std::unique_ptr<ZefStandIn::OpenedView> opened;
};

TEST_F(ViewBaseTest, CopyIsLabelledAndEnabled) {
  ASSERT_TRUE(Open());
  State copy = Query(ZEF::kCommandCopy);
  EXPECT_EQ(copy.result, S_OK);
  EXPECT_EQ(copy.text, L"&Copy Test View");
  EXPECT_TRUE(copy.enabled);
  // This command is answered with S_OK but not enabled, so the result alone does not tell whether
  // a command is available.
  State extra = Query(ZEF::kCommandViewEnabler);
  EXPECT_EQ(extra.result, S_OK);
  EXPECT_FALSE(extra.enabled);
}

TEST_F(ViewBaseTest, ASpanishHostPrintsWithItsOwnWord) {
  struct Case {
    WORD language;
    const wchar_t* label;
    const wchar_t* shown;
  };
  const Case cases[] = {
      {LANG_SPANISH, L"&Print Test View", L"&Imprimir Test View"},
      {LANG_SPANISH, L"Test &Print", L"Test &Print"},  // only a label that begins with it
      {LANG_ENGLISH, L"&Print Test View", L"&Print Test View"},
  };
  ASSERT_TRUE(Open());
  for (const Case& c : cases) {
    // The view is already open, so the label must be worked out at each query from the language
    // and printLabel of that moment. With Spanish, a leading "&Print" becomes "&Imprimir" and the
    // rest of the label stays.
    host().application().SetLanguage(MAKELANGID(c.language, SUBLANG_DEFAULT));
    TestView::printLabel = c.label;
    EXPECT_EQ(Query(ZEF::kCommandPrint).text, c.shown) << c.label;
  }
}

// Every link on the way to the host document's print interface may be missing: the view
// then cannot print and leaves the print message to others.
TEST_F(ViewBaseTest, PrintingNeedsEveryLinkToThePrintInterface) {
  // The test keeps its own reference to the three objects, because views are opened and closed
  // over them in each round and the request counter is read afterwards.
  auto* printing = new ZefStandIn::HostPrintDocument;
  printing->AddRef();
  auto* withPrinting = new ZefStandIn::HostDocumentView(printing);
  auto* withoutPrinting = new ZefStandIn::HostDocumentView(nullptr);
  withPrinting->AddRef();
  withoutPrinting->AddRef();
  struct Case {
    const char* name;
    IUnknown* documentView;
    bool hostCanPrint;
    bool enabled;
    // Depends on whether the print interface is reached, not on whether it can print: in the third
    // case the command is disabled, yet the message is handled and the request passed on.
    bool handled;
  };
  const Case cases[] = {
      {"no document view", nullptr, true, false, false},
      {"no print interface", static_cast<ZEF::IHostDocumentView*>(withoutPrinting), true, false, false},
      {"printing unavailable", static_cast<ZEF::IHostDocumentView*>(withPrinting), false, false, true},
      {"printing available", static_cast<ZEF::IHostDocumentView*>(withPrinting), true, true, true},
  };
  for (const Case& c : cases) {
    // In the first two cases the host could print, so the missing link alone must disable the
    // command.
    printing->SetCanPrint(c.hostCanPrint);
    TestView* view = Open(c.documentView);
    ASSERT_NE(view, nullptr) << c.name;
    EXPECT_EQ(view->CanPrint(), c.enabled) << c.name;
    State print = Query(ZEF::kCommandPrint);
    EXPECT_EQ(print.result, S_OK) << c.name;
    EXPECT_EQ(print.enabled, c.enabled) << c.name;
    // The counter runs on through the cases, so each one compares it with its value just before
    // the delivery.
    int requests = printing->printRequests;
    EXPECT_EQ(Deliver(ZEF::kMessagePrintDocument), c.handled) << c.name;
    EXPECT_EQ(printing->printRequests - requests, c.handled ? 1 : 0) << c.name;
    EXPECT_TRUE(host().views().CloseView(*opened));
  }
  // The loop closed the last view already; with opened still set, TearDown would close it once
  // more.
  opened.reset();
  withoutPrinting->Release();
  withPrinting->Release();
  printing->Release();
}

// Whether every pixel of the rectangle has the colour.
bool AllPixels(const OWL::TDC& dc, const OWL::TRect& rect, COLORREF color) {
  // Right and bottom lie outside the rectangle. An empty rectangle gives true, so a check says
  // something only when the rectangle has an area.
  for (int y = rect.top; y < rect.bottom; ++y)
    for (int x = rect.left; x < rect.right; ++x)
      if (dc.GetPixel(x, y).GetValue() != color) return false;
  return true;
}

TEST_F(ViewBaseTest, SizeGripCornerUnlessTheFrameIsMaximised) {
  // Laid down before Paint, so a pixel that still has this colour was not painted.
  constexpr COLORREF kBackground = RGB(255, 0, 255);
  TestView* view = Open();
  ASSERT_NE(view, nullptr);
  OWL::TRect grip = view->SizeGripRect();
  OWL::TRect client = view->GetClientRect();
  EXPECT_EQ(grip.BottomRight(), client.BottomRight());
  // The grip is a square whose side is the larger of the two scroll arrow sizes: with 17 and 20 it
  // would be 20 by 20.
  int side = std::max(GetSystemMetrics(SM_CYVSCROLL), GetSystemMetrics(SM_CXHSCROLL));
  EXPECT_EQ(grip.Width(), side);
  EXPECT_EQ(grip.Height(), side);

  HWND frame = opened->Frame().FrameHandle();
  for (bool maximised : {false, true}) {
    ShowWindow(frame, maximised ? SW_MAXIMIZE : SW_RESTORE);
    ASSERT_EQ(view->IsFrameMaximized(), maximised);
    // Changing the frame's state resizes the view, so both rectangles are taken anew.
    grip = view->SizeGripRect();
    client = view->GetClientRect();

    // Painting goes to a bitmap of the client's size, so other windows on the screen cannot affect
    // the pixels. The bitmap is declared before the DC and therefore destroyed after it, as GDI
    // does not delete a bitmap that is still selected.
    OWL::TBitmap bitmap(OWL::TScreenDC(), client.Width(), client.Height());
    OWL::TMemoryDC dc;
    dc.SelectObject(bitmap);
    dc.FillRect(client, OWL::TBrush(kBackground));
    view->Paint(dc, false, client);
    bool flat = AllPixels(dc, grip, GetSysColor(COLOR_3DFACE));
    EXPECT_EQ(flat, maximised) << "the grip is drawn unless maximised";
    // The corner is painted in both states: maximised it is plain face colour, otherwise it also
    // has the grip's lines.
    EXPECT_FALSE(AllPixels(dc, grip, kBackground));
    EXPECT_TRUE(AllPixels(dc, OWL::TRect(0, 0, client.right, grip.top), kBackground)) << "only the corner";

    // With a client area of 300 by 200 and a side of 17, the grip starts at (283, 183); the points
    // are then (298, 198) inside it and (279, 179) outside.
    POINT inGrip = {grip.right - 2, grip.bottom - 2};
    POINT outside = {grip.left - 4, grip.top - 4};
    ClientToScreen(view->GetHandle(), &inGrip);
    ClientToScreen(view->GetHandle(), &outside);
    // WM_NCHITTEST takes screen coordinates, hence the conversion above. HTBOTTOMRIGHT is what
    // lets Windows size a window from that corner.
    EXPECT_EQ(SendMessageW(view->GetHandle(), WM_NCHITTEST, 0, MAKELPARAM(inGrip.x, inGrip.y)),
              maximised ? HTCLIENT : HTBOTTOMRIGHT);
    EXPECT_EQ(SendMessageW(view->GetHandle(), WM_NCHITTEST, 0, MAKELPARAM(outside.x, outside.y)), HTCLIENT);
  }
}

}  // namespace
