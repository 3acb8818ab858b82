#pragma once
// Checks that an object answers each interface and that every one of them gives the same
// IUnknown, the object's identity.
#include <gtest/gtest.h>

#include <initializer_list>

#include <windows.h>

inline void ExpectOneIdentity(IUnknown* object, std::initializer_list<const IID*> iids) {
  IUnknown* identity = nullptr;
  ASSERT_EQ(object->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)), S_OK);
  for (const IID* iid : iids) {
    IUnknown* part = nullptr;
    ASSERT_EQ(object->QueryInterface(*iid, reinterpret_cast<void**>(&part)), S_OK);
    IUnknown* again = nullptr;
    part->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&again));
    EXPECT_EQ(again, identity);
    again->Release();
    part->Release();
  }
  identity->Release();
}
