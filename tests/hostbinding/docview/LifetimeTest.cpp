// How long the module's COM objects live, base by base, against the stand-in host: one count
// per object whichever interface holds it, and one deletion when the last reference goes,
// even when the destructor hands the object to the host once more.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "foundation/ComObject.h"
#include "hostbinding/docview/Printout.h"
#include "hostbinding/docview/ZEFDocument.h"
#include "hostbinding/docview/ZEFDocumentClassBase.h"
#include "platform/owl/Application.h"
#include "tests/hostbinding/docview/TestViews.h"
#include "tests/support/HostFixture.h"

namespace {

int deaths = 0;

// The object under test, made to count its deaths. Its destructor takes a reference to itself
// and gives it back, as the host does when an object tells it that it goes.
template <class Base>
class Dying : public Base {
 public:
  using Base::Base;
  ~Dying() override {
    ++deaths;
    IUnknown* seen = nullptr;
    if (this->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&seen)) == S_OK) seen->Release();
  }
};

class Document : public ZEFDocument {
 public:
  Document() : ZEFDocument(nullptr, nullptr, 0) {}
};

class DocumentClass : public ZEFDocumentClassBase {
 public:
  DocumentClass() : ZEFDocumentClassBase(L"Lifetime", &IID_IUnknown, &ZEF::CATID_DocumentClasses, 0x00050002, 0, 0) {}
  HRESULT STDMETHODCALLTYPE CreateDocument(IUnknown*, IUnknown*, ULONG, ZEF::ICustomDocument** out, ULONG) override {
    *out = nullptr;
    return E_NOTIMPL;
  }

 protected:
  void BindMenu(ZEF::IZEFCommandHandler*, IUnknown*) override {}
};

class Printout : public ZEFPrintout {
 public:
  Printout() : ZEFPrintout(MVN::String(), nullptr) {}
  void PrintPage(ULONG, OWL::TDC&, const OWL::TRect&) override {}
};

// An object of the small templates, as the stand-in's host objects and the functions are.
class TwoInterfaces : public MVN::SimpleUnknownImp2<ZEF::IObserver, ZEF::IZEFCommandHandler> {
 public:
  HRESULT STDMETHODCALLTYPE AttachToSubject(ZEF::ISubject*) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE Notify(IUnknown*, ULONG, LONG, const void*) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE Execute(ULONG) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE QueryEnable(ULONG, ZEF::IZEFCommandState*) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE Invoke(ULONG, ULONG, ULONG, ULONG) override { return S_OK; }
};

struct Case {
  const char* name;
  // A new object with the creator's reference.
  std::function<IUnknown*()> make;
  std::vector<const IID*> interfaces;
};

template <class Object, class Interface>
IUnknown* Made(Object* object) {
  Interface* held = object;
  held->AddRef();
  return held;
}

std::vector<Case> Cases() {
  TestViews::Host();  // the host and its debug subject, which hears views come and go
  return {
      {"template object", [] { return Made<Dying<TwoInterfaces>, ZEF::IObserver>(new Dying<TwoInterfaces>); },
       {&IID_IUnknown, &IID_IObserver, &IID_IZEFCommandHandler}},
      {"document", [] { return Made<Dying<Document>, ZEF::ICustomDocument2>(new Dying<Document>); },
       {&IID_IUnknown, &IID_ICustomDocument2, &IID_IZEFCommandHandler, &IID_IObserver, &IID_IMessageHandler}},
      {"document class",
       [] { return Made<Dying<DocumentClass>, ZEF::ICustomDocClass>(new Dying<DocumentClass>); },
       {&IID_IUnknown, &IID_ICustomDocClass, &IID_IZEFCommandHandler, &IID_IObserver}},
      {"view class",
       [] { return Made<Dying<TestViews::TestViewClass>, ZEF::IDocViewClass>(new Dying<TestViews::TestViewClass>); },
       {&IID_IUnknown, &IID_IZEFClassObject, &IID_IDocViewClass}},
      {"view wrapper",
       [] {
         return Made<Dying<TestViews::TestViewWrapper>, ZEF::IDocView2>(
             new Dying<TestViews::TestViewWrapper>(OWL::GetApplicationObject(), nullptr, nullptr));
       },
       {&IID_IUnknown, &IID_IDocView2, &IID_IClientWindow, &IID_IObjInfo, &IID_IZEFCommandHandler, &IID_IObserver,
        &IID_IMessageHandler}},
      {"printout", [] { return Made<Dying<Printout>, ZEF::IZEFPrintoutEx>(new Dying<Printout>); },
       {&IID_IUnknown, &IID_IZEFPrintout, &IID_IZEFPrintoutEx}},
  };
}

TEST(Lifetime, AnyOneInterfaceKeepsTheWholeObjectAndItsLastReleaseDeletesItOnce) {
  for (const Case& c : Cases()) {
    for (size_t i = 0; i < c.interfaces.size(); ++i) {
      const IID* iid = c.interfaces[i];
      SCOPED_TRACE(testing::Message() << c.name << ", interface " << i);
      deaths = 0;
      IUnknown* object = c.make();
      IUnknown* part = nullptr;
      ASSERT_EQ(object->QueryInterface(*iid, reinterpret_cast<void**>(&part)), S_OK);
      EXPECT_EQ(object->Release(), 1u);
      EXPECT_EQ(deaths, 0);
      // The part still reaches the object's identity, and counts on the one count.
      IUnknown* identity = nullptr;
      ASSERT_EQ(part->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)), S_OK);
      EXPECT_EQ(identity->Release(), 1u);
      EXPECT_EQ(part->AddRef(), 2u);
      EXPECT_EQ(part->Release(), 1u);
      EXPECT_EQ(deaths, 0);
      EXPECT_EQ(part->Release(), 0u);
      EXPECT_EQ(deaths, 1);
    }
  }
}

}  // namespace
