/*
 * Checks the reference counting and interface lookup that COM objects here share, together with
 * the count of objects that keep the module loaded and the capture of message boxes. Small test
 * classes count their constructions and destructions in static variables, so a test can tell a
 * missing delete from a double one. New objects start with a count of 0, and the first AddRef or
 * successful QueryInterface makes the first reference. The delicate moments are construction and
 * destruction, when a host may take and give back references to an object that is not yet complete
 * or already going.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "foundation/ComObject.h"
#include "foundation/ComRefCount.h"
#include "foundation/InterfaceId.h"
#include "foundation/MessageBox.h"
#include "foundation/ModuleLock.h"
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

// Shared by both instantiations of TwoInterfaces and by what derives from them, so each test has
// to release its objects for a later one to find 0 here.
int liveObjects = 0;

// LockModule 1 makes an object count in the module's lock count for as long as it lives; 0 leaves
// that count alone.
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
  // COM identifies an object by its IUnknown pointer, so the query must give the same address
  // whichever interface it starts from.
  EXPECT_EQ(unknown, unknownFromSecond);
  EXPECT_EQ(second->Second(), 2);

  // Starts out non-null to show that a failed query clears the pointer.
  void* none = reinterpret_cast<void*>(1);
  EXPECT_EQ(first->QueryInterface(IID_IStream, &none), E_NOINTERFACE);
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(first->QueryInterface(IID_IFirst, nullptr), E_POINTER);

  // Four references are out: first, unknown, second and unknownFromSecond. All go to one count, so
  // releasing through different interfaces steps it from 3 down to 0.
  EXPECT_EQ(unknownFromSecond->Release(), 3u);
  EXPECT_EQ(second->Release(), 2u);
  EXPECT_EQ(unknown->Release(), 1u);
  EXPECT_EQ(liveObjects, 1);
  EXPECT_EQ(first->Release(), 0u);
  EXPECT_EQ(liveObjects, 0);
}

// An object whose destructor hands itself on, as one that tells the host it goes: the host
// takes a reference through one of its interfaces and gives it back.
class AnnouncingItsEnd : public TwoInterfaces<0> {
 public:
  // The count is already 0 here, so this query and release take it up to 1 and back to 0. If that
  // second 0 started another delete, deaths would pass 1. The interfaces still work at this point
  // because the base class part is destroyed only after this body.
  ~AnnouncingItsEnd() override {
    ++deaths;
    ISecond* seen = nullptr;
    if (QueryInterface(IID_ISecond, reinterpret_cast<void**>(&seen)) == S_OK) seen->Release();
  }
  static inline int deaths = 0;
};

// The interfaces an object can be released through, each a path of the host's.
const IID* const kPaths[] = {&IID_IUnknown, &IID_IFirst, &IID_ISecond};

TEST(SimpleUnknown, DiesOnceThroughWhicheverInterfaceTheLastReferenceGoes) {
  for (const IID* path : kPaths) {
    AnnouncingItsEnd::deaths = 0;
    auto* object = new AnnouncingItsEnd;
    IUnknown* held = nullptr;
    // The query makes the only reference, so the Release below is the last one and goes through
    // the interface under test.
    ASSERT_EQ(object->QueryInterface(*path, reinterpret_cast<void**>(&held)), S_OK);
    EXPECT_EQ(held->Release(), 0u);
    EXPECT_EQ(AnnouncingItsEnd::deaths, 1);
  }
  EXPECT_EQ(liveObjects, 0);
}

TEST(SimpleUnknown, AnyOneInterfaceKeepsTheWholeObjectAlive) {
  for (const IID* path : kPaths) {
    AnnouncingItsEnd::deaths = 0;
    auto* object = new AnnouncingItsEnd;
    IFirst* first = object;
    first->AddRef();  // the creator's
    IUnknown* kept = nullptr;
    ASSERT_EQ(first->QueryInterface(*path, reinterpret_cast<void**>(&kept)), S_OK);
    // Leaves the reference taken through path as the only one; the other interface must still be
    // reachable from it.
    EXPECT_EQ(first->Release(), 1u);
    EXPECT_EQ(AnnouncingItsEnd::deaths, 0);
    ISecond* second = nullptr;
    ASSERT_EQ(kept->QueryInterface(IID_ISecond, reinterpret_cast<void**>(&second)), S_OK);
    EXPECT_EQ(second->Second(), 2);
    second->Release();
    kept->Release();
    EXPECT_EQ(AnnouncingItsEnd::deaths, 1);
  }
}

// An object of several bases that forwards its IUnknown to the one count, and registers with
// a host during construction.
class Registering : public IFirst {
 public:
  // host takes a reference to the object and gives back `returned` of them at once.
  Registering(std::vector<IUnknown*>& host, int returned) {
    // Must come before the first AddRef. Without the hold, a host that returns its reference would
    // take the count from 1 to 0 and delete the object inside its own constructor. The hold itself
    // leaves no reference behind, so afterwards the count holds just what the host kept.
    ComRefCount::Hold hold(references_);
    host.push_back(this);
    AddRef();
    for (int i = 0; i < returned; ++i) host.back()->Release();
    // A host that gave its reference back must not keep the pointer either.
    if (returned) host.pop_back();
  }
  virtual ~Registering() { ++deaths; }
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return references_.AddRef(); }
  // The count needs the object itself, to delete it when the last reference goes.
  ULONG STDMETHODCALLTYPE Release() override { return references_.Release(this); }
  int STDMETHODCALLTYPE First() override { return 1; }
  static inline int deaths = 0;

 private:
  ComRefCount references_;
};

TEST(ComRefCount, AHostThatGivesBackItsReferenceDuringConstructionDeletesNothing) {
  Registering::deaths = 0;
  std::vector<IUnknown*> host;
  auto* object = new Registering(host, 1);
  EXPECT_EQ(Registering::deaths, 0);
  EXPECT_EQ(object->AddRef(), 1u);  // construction leaves the count at 0
  EXPECT_EQ(object->Release(), 0u);
  EXPECT_EQ(Registering::deaths, 1);

  // A host that keeps its reference keeps the object after the creator lets go.
  object = new Registering(host, 0);
  // The host's reference from construction and the creator's new one make 2.
  EXPECT_EQ(object->AddRef(), 2u);
  EXPECT_EQ(object->Release(), 1u);
  EXPECT_EQ(Registering::deaths, 1);
  EXPECT_EQ(host.back()->Release(), 0u);
  EXPECT_EQ(Registering::deaths, 2);
}

// A module lock count of the test's own, installed while it lives.
class InstalledLockCount : public MVN::ModuleLockCount {
 public:
  // Remembers the count that was installed and puts it back on destruction, so nested instances
  // have to end in the reverse order of their creation.
  InstalledLockCount() : previous_(std::exchange(MVN::installedModuleLockCount, this)) {}
  ~InstalledLockCount() { MVN::installedModuleLockCount = previous_; }
  LONG Lock() override { return ++count; }
  LONG Unlock() override { return --count; }
  LONG count = 0;

 private:
  MVN::ModuleLockCount* previous_;
};

TEST(SimpleUnknown, LockingObjectsHoldTheModuleWhileTheyLive) {
  InstalledLockCount locks;
  // Construction alone moves the lock count to 1, and the plain object created next leaves it
  // there. Releasing both ends at 0.
  IFirst* locking = new TwoInterfaces<1>;
  locking->AddRef();
  EXPECT_EQ(locks.count, 1);
  IFirst* plain = new TwoInterfaces<0>;
  plain->AddRef();
  EXPECT_EQ(locks.count, 1);
  locking->Release();
  plain->Release();
  EXPECT_EQ(locks.count, 0);
}

TEST(SimpleUnknown, LockingObjectsLiveWithoutAnInstalledCount) {
  // With no count installed, a locking object must still be created and destroyed. The pointer is
  // put back at the end for the tests that follow.
  MVN::ModuleLockCount* installed = std::exchange(MVN::installedModuleLockCount, nullptr);
  IFirst* locking = new TwoInterfaces<1>;
  locking->AddRef();
  EXPECT_EQ(locking->Release(), 0u);
  MVN::installedModuleLockCount = installed;
}

TEST(TestHarness, CapturesMessageBoxesAndDismissesStrayDialogs) {
  // The captured box is answered with IDYES at once, and its text and caption are kept for the
  // test to collect.
  EXPECT_EQ(MVN::ShowMessageBox(nullptr, L"text", L"caption", MB_YESNO), IDYES);
  auto boxes = TestSupport::TakeMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, L"text");
  EXPECT_EQ(boxes[0].caption, L"caption");

  // A box shown past the seam must not hang the test program.
  MessageBoxW(nullptr, L"stray text", L"Stray", MB_OK);
  auto stray = TestSupport::TakeStrayDialogs();
  ASSERT_EQ(stray.size(), 1u);
  // A stray dialog is recorded as one string that has the caption, a colon and the text of the
  // box.
  EXPECT_NE(stray[0].find(L"Stray:"), std::wstring::npos);
  EXPECT_NE(stray[0].find(L"stray text"), std::wstring::npos);
}

}  // namespace
