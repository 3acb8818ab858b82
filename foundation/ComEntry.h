#pragma once
// The one exception guard of the module's COM entry points: no exception may cross into the
// caller, which is the host or another module built with another compiler.
#include <windows.h>

#include <new>
#include <type_traits>
#include <utility>

namespace MVN {

// The result code that stands for the exception being handled; call it only inside a catch.
// An exception that carries a success code still reports failure, since the call did fail.
HRESULT CurrentExceptionCode() noexcept;

// Runs body and returns its result code (S_OK for a body without result). An escaping XMVN
// becomes the code it carries, std::bad_alloc E_OUTOFMEMORY, anything else E_FAIL.
template <class Body>
HRESULT GuardedCall(Body&& body) noexcept {
  try {
    if constexpr (std::is_void_v<std::invoke_result_t<Body&>>) {
      body();
      return S_OK;
    } else {
      return body();
    }
  } catch (...) {
    return CurrentExceptionCode();
  }
}

// The same guard for entry points that return a value rather than a result code: any
// escaping exception gives onFailure.
template <class Result, class Body>
Result GuardedValue(Result onFailure, Body&& body) noexcept {
  try {
    return body();
  } catch (...) {
    return onFailure;
  }
}

}  // namespace MVN
