#pragma once
// The vtable slot of a virtual member function, read from the compiler's own member-pointer
// representation (for a virtual function: 1 + its byte offset in the vtable), so that tests
// check the slot numbers of interfaces rather than restate them.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

template <class Member>
long SlotOf(Member member) {
  struct Representation {
    std::ptrdiff_t pointer;
    std::ptrdiff_t adjustment;
  };
  static_assert(sizeof(Member) == sizeof(Representation), "two-word member pointers");
  Representation representation;
  std::memcpy(&representation, &member, sizeof representation);
  EXPECT_EQ(representation.pointer % static_cast<std::ptrdiff_t>(sizeof(void*)), 1) << "not a virtual function";
  return static_cast<long>((representation.pointer - 1) / static_cast<std::ptrdiff_t>(sizeof(void*)));
}

#define EXPECT_SLOT(member, slot) EXPECT_EQ(SlotOf(&member), slot) << #member
