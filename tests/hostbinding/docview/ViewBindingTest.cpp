// The view binding against the stand-in host: view class objects, the view wrapper in real
// frame windows of the host's main window, attach, close and detach.
#include <gtest/gtest.h>

#include <memory>

#include "platform/owl/Application.h"
#include "tests/hostbinding/docview/TestViews.h"

namespace {

using TestViews::TestView;
using TestViews::TestViewClass;
using TestViews::TestViewWrapper;

// Holds one reference for the test.
template <class I>
struct Held {
  // Takes over a reference the caller already has and adds none. An object fresh from new
  // therefore needs an AddRef by hand, while the results of NewViewClass and CreateView are passed
  // in as they come.
  explicit Held(I* object) : object(object) {}
  ~Held() {
    if (object) object->Release();
  }
  I* operator->() const { return object; }
  I* object;
};

class ViewBindingTest : public ::testing::Test {
 protected:
  // Events, the log and refuseWindow are shared by the tests, so each starts by resetting them; a
  // refusal left on would keep later views from opening.
  void SetUp() override {
    TestViews::Events().clear();
    log().Clear();
    TestViewWrapper::refuseWindow = false;
  }
  // The locals of the test body are destroyed before this runs, so a count above zero means a view
  // that neither the detach nor the test deleted.
  void TearDown() override { EXPECT_EQ(TestView::live, 0) << "a view window was left behind"; }

  static ZefStandIn::CallLog& log() { return TestViews::Host().log(); }
  static ZefStandIn::ViewManager& views() { return TestViews::Host().views(); }
  // Constructed before SetUp clears the log, so its registration line is gone when the test body
  // starts. It is released with the fixture, after TearDown has counted the views.
  Held<TestViewClass> viewClass{TestViews::NewViewClass()};
};

TEST_F(ViewBindingTest, HostOpensTheViewInARealFrameAndClosesItCleanly) {
  std::unique_ptr<ZefStandIn::OpenedView> opened = views().OpenView(viewClass.object);
  ASSERT_TRUE(opened);
  HWND window = opened->Window();
  HWND hostWindow = opened->Frame().Host().Handle();
  ASSERT_TRUE(IsWindow(window));
  // The windows are nested three deep: the frame holds the host window, and the host window holds
  // the view.
  EXPECT_EQ(GetParent(window), hostWindow);
  EXPECT_EQ(GetParent(hostWindow), opened->Frame().FrameHandle());
  EXPECT_TRUE(IsWindowVisible(window));
  RECT viewArea, hostArea;
  GetClientRect(window, &viewArea);
  GetClientRect(hostWindow, &hostArea);
  // Client rectangles start at (0, 0), so equal right and bottom edges mean that the view fills
  // the host window.
  EXPECT_EQ(viewArea.right, hostArea.right);
  EXPECT_EQ(viewArea.bottom, hostArea.bottom);
  auto* view = dynamic_cast<TestView*>(OWL::GetWindowPtr(window));
  ASSERT_NE(view, nullptr);
  // This flag makes the detach delete the window object, so view must not be used once the view is
  // closed.
  EXPECT_TRUE(view->IsFlagSet(OWL::wfDeleteOnDetach));
  EXPECT_EQ(view->Title(), L"Test View");  // the view class's display name
  EXPECT_EQ(view->ViewInterface(), static_cast<ZEF::IViewFrame*>(&opened->Frame()));  // kept from the frame
  EXPECT_EQ(viewClass->InstanceCount(), 1u);
  // The log is not cleared between opening and closing: one announcement is expected up to here,
  // and the last one after the close must be a different one.
  EXPECT_EQ(log().LinesOf(L"debug.announce"), std::vector<std::wstring>{L"debug.announce 0x80030000 Unamed object"});
  EXPECT_EQ(log().LinesOf(L"frame.view-activated").size(), 1u);
  EXPECT_TRUE(log().LinesOf(L"views.activated").empty());  // the view class is no view manager

  ASSERT_TRUE(views().CloseView(*opened));
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(TestViews::Events(), (std::vector<std::string>{"setup", "cleanup"}));
  EXPECT_EQ(viewClass->InstanceCount(), 0u);
  EXPECT_EQ(log().LinesOf(L"frame.view-closed").size(), 1u);
  // Every reference to the frame and the wrapper is gone.
  EXPECT_EQ(log().LinesOf(L"frame.released").size(), 1u);
  EXPECT_EQ(log().LinesOf(L"debug.announce").back(), L"debug.announce 0x80030003 Unamed object");
}

TEST_F(ViewBindingTest, AttachWithAViewWindowChangesNothing) {
  std::unique_ptr<ZefStandIn::OpenedView> opened = views().OpenView(viewClass.object);
  ASSERT_TRUE(opened);
  // A second frame with a host window of its own, offered to a wrapper that is already attached to
  // the first.
  Held<ZefStandIn::ViewFrame> other(new ZefStandIn::ViewFrame(nullptr, nullptr, log()));
  other->AddRef();
  // Not null and no real window, so the comparison after the call shows whether the failed attach
  // wrote to it.
  HWND window = reinterpret_cast<HWND>(1);
  EXPECT_EQ(opened->Client()->Attach(&other->Host(), nullptr, &window), E_FAIL);
  EXPECT_EQ(window, reinterpret_cast<HWND>(1));
  ZEF::IHostWindow* parent = nullptr;
  // The wrapper must still name the first frame's host window as its parent. GetParent hands out a
  // reference, which is given back below.
  opened->Client()->GetParent(&parent);
  EXPECT_EQ(parent, &opened->Frame().Host());
  if (parent) parent->Release();
  // The refused attach must not have created a second view, neither as an object nor as a child of
  // the other host window.
  EXPECT_EQ(TestView::live, 1);
  EXPECT_EQ(GetWindow(other->Host().Handle(), GW_CHILD), nullptr);
  EXPECT_TRUE(views().CloseView(*opened));
}

TEST_F(ViewBindingTest, AViewClassWithoutAWindowFailsTheAttach) {
  TestViewWrapper::refuseWindow = true;
  // Starts as a success code, so E_FAIL can only come from the failed opening.
  HRESULT result = S_OK;
  EXPECT_FALSE(views().OpenView(viewClass.object, &result));
  EXPECT_EQ(result, E_FAIL);
  EXPECT_EQ(log().LinesOf(L"frame.released").size(), 1u);  // nothing holds the frame
}

TEST_F(ViewBindingTest, DetachDeletesOnlyAViewWindowFlaggedForIt) {
  for (bool flagged : {true, false}) {
    Held<ZefStandIn::ViewFrame> frame(new ZefStandIn::ViewFrame(nullptr, nullptr, log()));
    frame->AddRef();
    ZEF::IDocView2* docView = nullptr;
    // The view is created and attached directly, without the view manager, so that Detach can be
    // called on its own. The view is declared after the frame and so released before it.
    ASSERT_EQ(viewClass->CreateView(0, static_cast<ZEF::IViewFrame*>(frame.object), &docView), S_OK);
    Held<ZEF::IDocView2> view(docView);
    // A borrowed pointer, valid as long as view holds the wrapper.
    TestViewWrapper* wrapper = viewClass->lastWrapper;
    HWND window = nullptr;
    ASSERT_EQ(wrapper->Attach(&frame->Host(), nullptr, &window), S_OK);
    TestView* viewWindow = wrapper->View();
    if (!flagged) viewWindow->ClearFlag(OWL::wfDeleteOnDetach);

    EXPECT_EQ(wrapper->Detach(), S_OK);
    // The wrapper forgets both windows in either round, even when the view window itself lives on.
    EXPECT_EQ(wrapper->ViewWindow(), nullptr);
    EXPECT_EQ(wrapper->HostWindow(), nullptr);
    EXPECT_EQ(TestView::live, flagged ? 0 : 1) << flagged;
    EXPECT_EQ(IsWindow(window) != FALSE, !flagged) << flagged;
    if (!flagged) {
      // Without the flag nobody else deletes the view: its window is destroyed first, then the
      // object. Left out, the count in TearDown would not be zero.
      viewWindow->Destroy();
      delete viewWindow;  // its owner lets it go
    }
  }
}

TEST_F(ViewBindingTest, AHostWindowThatRefusesKeepsTheViewOpen) {
  std::unique_ptr<ZefStandIn::OpenedView> opened = views().OpenView(viewClass.object);
  ASSERT_TRUE(opened);
  opened->Frame().Host().SetCloseAnswer(S_FALSE);
  EXPECT_FALSE(views().CloseView(*opened));
  EXPECT_TRUE(IsWindow(opened->Window()));
  // A refusal has to take back the closing state, or the second attempt below would count as
  // already under way.
  EXPECT_FALSE(viewClass->lastWrapper->IsClosing());
  EXPECT_TRUE(log().LinesOf(L"frame.view-closed").empty());

  opened->Frame().Host().SetCloseAnswer(S_OK);
  EXPECT_EQ(opened->View()->Close(), S_OK);
  EXPECT_FALSE(IsWindow(opened->Window()));
  EXPECT_EQ(opened->View()->Close(), S_OK);  // a second close does nothing
  // One question for the refused attempt and one for the successful close; the repeated Close asks
  // nothing and reports nothing to the frame.
  EXPECT_EQ(log().LinesOf(L"hostwindow.query-close").size(), 2u);
  EXPECT_EQ(log().LinesOf(L"frame.view-closed").size(), 1u);
  // The wrapper was closed directly, past the view manager, which must still accept the closing of
  // a view that is closed already.
  EXPECT_TRUE(views().CloseView(*opened));
}

TEST_F(ViewBindingTest, CanCloseAsksTheWindowThenTheFrame) {
  struct Case {
    bool windowAgrees, frameAgrees;
    VARIANT_BOOL answer;
    HRESULT result;
    // How many times the frame is asked. A window that refuses settles the answer, so the frame is
    // then left alone.
    size_t frameAsked;
  };
  const Case cases[] = {
      {true, true, VARIANT_TRUE, S_OK, 1},
      {true, false, VARIANT_FALSE, S_FALSE, 1},
      {false, true, VARIANT_FALSE, S_FALSE, 0},
  };
  std::unique_ptr<ZefStandIn::OpenedView> opened = views().OpenView(viewClass.object);
  ASSERT_TRUE(opened);
  for (const Case& c : cases) {
    log().Clear();
    viewClass->lastWrapper->View()->mayClose = c.windowAgrees;
    opened->Frame().SetMayClose(c.frameAgrees);
    // Neither VARIANT_TRUE (-1) nor VARIANT_FALSE (0), so CanClose has to write its answer in each
    // case.
    VARIANT_BOOL answer = 7;
    EXPECT_EQ(opened->View()->CanClose(&answer), c.result);
    EXPECT_EQ(answer, c.answer);
    EXPECT_EQ(log().LinesOf(L"frame.query-close").size(), c.frameAsked);
  }
  EXPECT_FALSE(views().CloseView(*opened));  // the window still refuses
  // The last case left the window refusing. It must agree again, or the view would stay open at
  // the end of the test.
  viewClass->lastWrapper->View()->mayClose = true;
  opened->Frame().SetMayClose(true);
  EXPECT_TRUE(views().CloseView(*opened));
}

TEST_F(ViewBindingTest, TheViewReportsItsClassFrameAndIds) {
  std::unique_ptr<ZefStandIn::OpenedView> opened = views().OpenView(viewClass.object);
  ASSERT_TRUE(opened);
  ZEF::IDocView2* view = opened->View();
  view->SetValue1(0x12345678);
  view->SetValue2(0x9A);
  ZEF::ViewIdPair ids = {};
  EXPECT_EQ(view->GetIdPair(&ids), S_OK);
  EXPECT_EQ(ids.classId, TestViewClass::kFrameworkId);
  // The low word of the first value goes into the low half and the second value into the high
  // half: 0x12345678 gives 0x5678, 0x9A gives 0x009A0000, together 0x009A5678.
  EXPECT_EQ(ids.viewValues, 0x009A5678u);
  ZEF::IDocViewClass* reportedClass = nullptr;
  IUnknown* reportedFrame = nullptr;
  view->GetViewClass(&reportedClass);
  view->GetFrame(&reportedFrame);
  EXPECT_EQ(reportedClass, viewClass.object);
  EXPECT_EQ(reportedFrame, static_cast<ZEF::IViewFrame*>(&opened->Frame()));
  reportedClass->Release();
  reportedFrame->Release();
  // One identity for every interface of the wrapper.
  IUnknown* fromView = nullptr;
  IUnknown* fromClient = nullptr;
  // COM tells whether two interfaces belong to one object by comparing their IUnknown pointers, so
  // both queries must give the same address.
  view->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&fromView));
  opened->Client()->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&fromClient));
  EXPECT_EQ(fromView, fromClient);
  fromView->Release();
  fromClient->Release();
  EXPECT_TRUE(views().CloseView(*opened));
}

TEST_F(ViewBindingTest, ClassObjectRegistersAndBindsToTheHost) {
  // A second class object, made after SetUp cleared the log, so that its registration can be seen
  // there.
  Held<TestViewClass> registered(TestViews::NewViewClass());
  EXPECT_NE(registered->Registration(), nullptr);
  EXPECT_EQ(log().LinesOf(L"views.register-class"), std::vector<std::wstring>{L"views.register-class Test View"});
  EXPECT_EQ(views().BindViewClass(viewClass.object), S_OK);
  ASSERT_FALSE(views().ViewClasses().empty());
  EXPECT_EQ(views().ViewClasses().back().get(), static_cast<ZEF::IDocViewClass*>(viewClass.object));
  // The view manager passes itself as the command handler when it binds a class.
  EXPECT_EQ(viewClass->boundHandler, static_cast<ZEF::IZEFCommandHandler*>(&views()));
  views().ReleaseModuleObjects();
}

TEST_F(ViewBindingTest, ClassNamesAndCategory) {
  Held<TestViewClass> typed(TestViews::NewViewClass(L"Test View Type"));
  BSTR name = nullptr;
  viewClass->GetName(&name);
  EXPECT_STREQ(name, L"Test View");  // no type name: the display name
  typed->GetName(&name);             // frees the old text
  EXPECT_STREQ(name, L"Test View Type");
  typed->GetDisplayName(&name);
  EXPECT_STREQ(name, L"Test View");
  // Each getter frees the text it is passed, so just the last one is left to free here.
  SysFreeString(name);

  // A copy at another address: categories are compared by value, not by pointer. Null matches no
  // category and is answered with S_FALSE, not an error.
  GUID equal = ZEF::CATID_ViewClasses;
  EXPECT_EQ(viewClass->IsCategory(&ZEF::CATID_ViewClasses), S_OK);
  EXPECT_EQ(viewClass->IsCategory(&equal), S_OK);
  EXPECT_EQ(viewClass->IsCategory(&ZEF::CATID_DocumentClasses), S_FALSE);
  EXPECT_EQ(viewClass->IsCategory(nullptr), S_FALSE);
}

}  // namespace
