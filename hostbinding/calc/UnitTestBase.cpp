/*
 * Keeps a fixture's tests, names and values and serves them to the host by zero-based index.
 * Prepare calls the hook meant to fill the lists, Run executes one test and stores its outcome in
 * passed_ and message_, and GetResult reads that outcome, so it has to be called before the next
 * Run replaces it.
 */
#include "hostbinding/calc/UnitTestBase.h"

#include "foundation/ComEntry.h"
#include "foundation/XMVN.h"

namespace {

template <class Vector>
bool IsIndexOf(const Vector& vector, LONG index) {
  return index >= 0 && static_cast<size_t>(index) < vector.size();
}

}  // namespace

void UnitTestBase::AddTest(const MVN::String& name, TestBody body) {
  // Room for the name is made first, so names_ need not grow once the test is in. Both lists share
  // one index and must stay equally long.
  names_.reserve(names_.size() + 1);
  tests_.push_back(std::move(body));
  names_.push_back(name);
}

HRESULT STDMETHODCALLTYPE UnitTestBase::GetCount(LONG* count) {
  if (!count) return E_FAIL;
  *count = static_cast<LONG>(tests_.size());
  return S_OK;
}

HRESULT STDMETHODCALLTYPE UnitTestBase::Run(LONG index) {
  return MVN::GuardedCall([&]() -> HRESULT {
    if (!IsIndexOf(tests_, index)) return E_INVALIDARG;
    passed_ = true;
    message_ = MVN::String();
    // A failure anywhere in the run is the run's result, never an exception to the host.
    auto failed = [&](const MVN::String& text) {
      passed_ = false;
      message_ = text;
    };
    try {
      // An exception from the setup or the test skips TearDownTest, so cleanup that must happen
      // cannot rest on that hook alone.
      SetUpTest();
      tests_[index]();
      TearDownTest();
    } catch (const UnitTestException& failure) {
      failed(failure.Text());
    } catch (const XMVN& error) {
      failed(error.Message());
    } catch (const std::exception& error) {
      failed(MVN::String(error.what()));
    } catch (...) {
      failed(L"unknown exception");
    }
    return S_OK;
  });
}

HRESULT STDMETHODCALLTYPE UnitTestBase::GetName(LONG index, MVN::IMVNString** name) {
  if (!name) return E_POINTER;
  *name = nullptr;
  if (!IsIndexOf(names_, index)) return E_INVALIDARG;
  return names_[index].CopyTo(name);
}

HRESULT STDMETHODCALLTYPE UnitTestBase::GetResult(VARIANT_BOOL* passed, MVN::IMVNString** message) {
  if (!passed || !message) return E_POINTER;
  *passed = passed_ ? VARIANT_TRUE : VARIANT_FALSE;
  return message_.CopyTo(message);
}

HRESULT STDMETHODCALLTYPE UnitTestBase::Prepare() {
  return MVN::GuardedCall([&] { PrepareTests(); });
}

HRESULT STDMETHODCALLTYPE UnitTestBase::GetOwner(MVN::IMVNString** owner) {
  if (!owner) return E_POINTER;
  *owner = nullptr;
  return MVN::GuardedCall([&] {
    // The hook runs on every call, so the text given is the one it sets now.
    FillOwner();
    return owner_.CopyTo(owner);
  });
}

HRESULT STDMETHODCALLTYPE UnitTestBase::GetValue(LONG index, double* value) {
  if (!value) return E_POINTER;
  if (!IsIndexOf(values_, index)) return E_INVALIDARG;
  *value = values_[index];
  return S_OK;
}
