#include <gtest/gtest.h>

#include "foundation/ComObject.h"
#include "foundation/InterfaceId.h"
#include "foundation/MessageBox.h"
#include "tests/support/TestSupport.h"

namespace {

struct IFirst : IUnknown {
  virtual int STDMETHODCALLTYPE First() = 0;
};
struct ISecond : IUnknown {
  virtual int STDMETHODCALLTYPE Second() = 0;
};

}  // namespace

MVN_DECLARE_IID(IFirst, IID_IFirst, 0x0e3b1f10, 0x1111, 0x4a4a, 0x80, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01)
MVN_DECLARE_IID(ISecond, IID_ISecond, 0x0e3b1f10, 0x1111, 0x4a4a, 0x80, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02)

namespace {

int liveObjects = 0;

template <int LockModule>
class TwoInterfaces : public MVN::SimpleUnknownImp2<IFirst, ISecond, LockModule> {
 public:
  TwoInterfaces() { ++liveObjects; }
  ~TwoInterfaces() override { --liveObjects; }
  int STDMETHODCALLTYPE First() override { return 1; }
  int STDMETHODCALLTYPE Second() override { return 2; }
};

TEST(SimpleUnknown, AnswersItsInterfacesWithOneIdentity) {
  auto* object = new TwoInterfaces<0>;
  IFirst* first = object;
  EXPECT_EQ(first->AddRef(), 1u);

  IUnknown* unknown = nullptr;
  ASSERT_EQ(first->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown)), S_OK);
  ISecond* second = nullptr;
  ASSERT_EQ(first->QueryInterface(IID_ISecond, reinterpret_cast<void**>(&second)), S_OK);
  IUnknown* unknownFromSecond = nullptr;
  ASSERT_EQ(second->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknownFromSecond)), S_OK);
  EXPECT_EQ(unknown, unknownFromSecond);
  EXPECT_EQ(second->Second(), 2);

  void* none = reinterpret_cast<void*>(1);
  EXPECT_EQ(first->QueryInterface(IID_IStream, &none), E_NOINTERFACE);
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(first->QueryInterface(IID_IFirst, nullptr), E_POINTER);

  EXPECT_EQ(unknownFromSecond->Release(), 3u);
  EXPECT_EQ(second->Release(), 2u);
  EXPECT_EQ(unknown->Release(), 1u);
  EXPECT_EQ(liveObjects, 1);
  EXPECT_EQ(first->Release(), 0u);
  EXPECT_EQ(liveObjects, 0);
}

TEST(SimpleUnknown, LockingObjectsHoldTheModuleWhileTheyLive) {
  LONG before = ATL::comModule.GetLockCount();
  IFirst* locking = new TwoInterfaces<1>;
  locking->AddRef();
  EXPECT_EQ(ATL::comModule.GetLockCount(), before + 1);
  IFirst* plain = new TwoInterfaces<0>;
  plain->AddRef();
  EXPECT_EQ(ATL::comModule.GetLockCount(), before + 1);
  locking->Release();
  plain->Release();
  EXPECT_EQ(ATL::comModule.GetLockCount(), before);
}

TEST(TestHarness, CapturesMessageBoxesAndDismissesStrayDialogs) {
  EXPECT_EQ(MVN::ShowMessageBox(nullptr, L"text", L"caption", MB_YESNO), IDYES);
  auto boxes = TestSupport::TakeMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, L"text");
  EXPECT_EQ(boxes[0].caption, L"caption");

  // A box shown past the seam must not hang the test program.
  MessageBoxW(nullptr, L"stray text", L"Stray", MB_OK);
  auto stray = TestSupport::TakeStrayDialogs();
  ASSERT_EQ(stray.size(), 1u);
  EXPECT_NE(stray[0].find(L"Stray:"), std::wstring::npos);
  EXPECT_NE(stray[0].find(L"stray text"), std::wstring::npos);
}

}  // namespace
