#pragma once
// UnitTestBase: a self-test the module offers the host's unit-test registry. A derived
// fixture fills a numbered list of tests with their names (preparation hook), numeric values
// it publishes by index, and its owner text (owner hook); each run resets the result first,
// so the result always belongs to the last run.
#include <exception>
#include <functional>
#include <vector>

#include "foundation/ComObject.h"
#include "foundation/String.h"
#include "platform/zef/include/Zef.h"

// What a test throws to fail with a message.
class UnitTestException : public std::exception {
 public:
  explicit UnitTestException(const MVN::String& text) : text_(text) {}
  const char* what() const noexcept override { return text_.NarrowText(); }
  const MVN::String& Text() const { return text_; }

 private:
  MVN::String text_;
};

class UnitTestBase : public MVN::SimpleUnknownImp1<ZEF::IUnitTest> {
 public:
  // E_FAIL for a null count; E_INVALIDARG for an index beyond its list and E_POINTER for a
  // null out-parameter elsewhere.
  HRESULT STDMETHODCALLTYPE GetCount(LONG* count) override;
  // Setup hook, test, teardown hook; a test (or hook) that throws fails with the
  // exception's text and ends the run there. S_OK whatever the test did.
  HRESULT STDMETHODCALLTYPE Run(LONG index) override;
  HRESULT STDMETHODCALLTYPE GetName(LONG index, MVN::IMVNString** name) override;
  HRESULT STDMETHODCALLTYPE GetResult(VARIANT_BOOL* passed, MVN::IMVNString** message) override;
  HRESULT STDMETHODCALLTYPE Prepare() override;
  HRESULT STDMETHODCALLTYPE GetOwner(MVN::IMVNString** owner) override;
  HRESULT STDMETHODCALLTYPE GetValue(LONG index, double* value) override;

 protected:
  using TestBody = std::function<void()>;

  // The fixture's hooks: preparation fills the tests, the owner hook sets the owner text.
  virtual void PrepareTests() = 0;
  virtual void FillOwner() = 0;
  virtual void SetUpTest() {}
  virtual void TearDownTest() {}

  void AddTest(const MVN::String& name, TestBody body);
  void AddValue(double value) { values_.push_back(value); }
  void SetOwner(const MVN::String& owner) { owner_ = owner; }

 private:
  std::vector<TestBody> tests_;
  std::vector<MVN::String> names_;
  std::vector<double> values_;
  bool passed_ = true;
  MVN::String message_;
  MVN::String owner_;
};
