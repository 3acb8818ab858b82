/*
 * Checks a COM object's identity and reference count from outside, through IUnknown calls and
 * gtest expectations. The count is read as the return value of a balanced Release, and Identity
 * gives back an uncounted pointer, so the caller must keep the object alive while comparing.
 */
#include "tests/support/ComIdentity.h"

#include <gtest/gtest.h>

namespace TestSupport {

ULONG RefCount(IUnknown* object) {
  // AddRef comes first so the Release cannot reach zero: a count of 1 goes to 2 and comes back as
  // 1.
  object->AddRef();
  return object->Release();
}

IUnknown* Identity(IUnknown* object) {
  IUnknown* identity = nullptr;
  if (FAILED(object->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)))) return nullptr;
  identity->Release();
  return identity;
}

void ExpectOneIdentity(IUnknown* object, const std::vector<InterfaceRow>& interfaces) {
  IUnknown* identity = Identity(object);
  ASSERT_NE(identity, nullptr);
  const ULONG count = RefCount(identity);
  for (const InterfaceRow& row : interfaces) {
    SCOPED_TRACE(row.name);
    IUnknown* part = nullptr;
    ASSERT_EQ(identity->QueryInterface(*row.iid, reinterpret_cast<void**>(&part)), S_OK);
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(RefCount(identity), count + 1);  // the interface counts on the object's count
    EXPECT_EQ(Identity(part), identity);
    // Every other interface of the object is reached from this one, and is the same again.
    for (const InterfaceRow& other : interfaces) {
      SCOPED_TRACE(other.name);
      IUnknown* again = nullptr;
      ASSERT_EQ(part->QueryInterface(*other.iid, reinterpret_cast<void**>(&again)), S_OK);
      EXPECT_EQ(Identity(again), identity);
      IUnknown* direct = nullptr;
      identity->QueryInterface(*other.iid, reinterpret_cast<void**>(&direct));
      // Stricter than the identity check: a fresh pointer made for each query would pass that one
      // and fail here.
      EXPECT_EQ(again, direct);
      direct->Release();
      again->Release();
    }
    EXPECT_EQ(part->Release(), count);
  }
  EXPECT_EQ(RefCount(identity), count);
}

void ExpectRefused(IUnknown* object, const IID& iid) {
  const ULONG count = RefCount(object);
  // Starts non-null so that a refusal which leaves the out pointer untouched fails the check
  // below.
  void* out = reinterpret_cast<void*>(1);
  EXPECT_EQ(object->QueryInterface(iid, &out), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(RefCount(object), count);
}

}  // namespace TestSupport
