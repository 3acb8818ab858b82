#pragma once
// An online-data sink for tests: every operation answers as a sink that lets sampling start
// and keeps nothing; a test overrides the events it looks at.
#include "foundation/ComObject.h"
#include "platform/zef/include/Zef.h"

namespace TestSupport {

class TestOnlineSink : public MVN::SimpleUnknownImp1<ZEF::IOnlineDataSink> {
 public:
  HRESULT STDMETHODCALLTYPE CheckBeforeStart(BSTR*, VARIANT_BOOL* allow) override {
    if (allow) *allow = VARIANT_TRUE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SamplingStarted(ULONG) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE BlockStarted(LONG, ULONG, double, ULONG, ULONG, ULONG, ULONG, ULONG, ULONG, ULONG,
                                         VARIANT_BOOL) override {
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE DataAppended(ULONG) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE BlockEnded(ULONG, ULONG) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE SamplingStopped(ULONG) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE Slot9(ULONG, ULONG) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE Slot10() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Slot11() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetCallback(IUnknown*) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE GetInterval(ULONG* value) override {
    if (value) *value = 100;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Slot14(ULONG, ULONG, ULONG, ULONG* out) override {
    if (out) *out = 100;
    return S_OK;
  }
};

}  // namespace TestSupport
