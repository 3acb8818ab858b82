#pragma once
// Checks of COM identity as Wine's conformance tests make them: an object answers each
// interface of its table as its own (the same IUnknown from every one, every interface
// reachable from every other, one reference count), and refuses an interface cleanly (the
// out pointer cleared, the count untouched).
#include <windows.h>

#include <vector>

namespace TestSupport {

// An interface of an object's table, named for the failure messages.
struct InterfaceRow {
  const char* name;
  const IID* iid;
};

// The object's reference count, read as AddRef then Release.
ULONG RefCount(IUnknown* object);
// The object's IUnknown (null when it does not answer it), without a reference kept.
IUnknown* Identity(IUnknown* object);

// Every interface of the table is the object's own, with one identity and one count.
void ExpectOneIdentity(IUnknown* object, const std::vector<InterfaceRow>& interfaces);
// The object refuses iid: E_NOINTERFACE, the out pointer cleared, its count unchanged.
void ExpectRefused(IUnknown* object, const IID& iid);

}  // namespace TestSupport
