#pragma once
// Conventions of every ZEF interface declaration.
//
// - COM-style: structs of pure virtual STDMETHODCALLTYPE operations in slot order, no
//   virtual destructor (under this compiler a destructor takes two slots). Slot numbers
//   count QueryInterface, AddRef and Release as 0, 1 and 2 and stand in a comment.
// - A slot whose role no caller in this system knows is declared with ZEF_RESERVED_SLOT:
//   it keeps the vtable in step and answers E_NOTIMPL unless an implementation overrides it.
// - Texts that a caller passes in are the IMVNString of an MVN::String (tag-9 strings or a
//   foreign implementation read through the interface). Names and texts that come back are
//   BSTRs; an out BSTR may hold an old string that the callee frees first, so the caller
//   always passes an initialised BSTR (null or valid).
//   Two exceptions: IHostChannelInfo's channel title and ITabulonSheet's cell text come back
//   as an IMVNString with one reference (the module takes it with MVN::StringInterfaceOut).
// - Parameter blocks of notifications and messages are arrays of 32-bit words unless a slot
//   carries a pointer; window handles are typed HWND and never stored in words.
// - Records that cross the boundary are declared here with static_asserts of their size and
//   offsets, so both targets check them.
// - Interface identifiers are bound with MVN_DECLARE_IID, so templates find them through
//   __uuidof(I).
#include <windows.h>
#include <oaidl.h>

#include <boost/preprocessor/repetition/repeat_from_to.hpp>

#include "foundation/InterfaceId.h"
#include "foundation/MVNInterfaces.h"

#define ZEF_RESERVED_SLOT(n) \
  virtual HRESULT STDMETHODCALLTYPE ReservedSlot##n() { return E_NOTIMPL; }
// Reserved slots first .. last - 1.
#define ZEF_RESERVED_SLOTS(first, last) BOOST_PP_REPEAT_FROM_TO(first, last, ZEF_RESERVED_SLOT_REPEATED, ~)
#define ZEF_RESERVED_SLOT_REPEATED(z, n, data) ZEF_RESERVED_SLOT(n)

namespace ZEF {
using MVN::IMVNString;
using MVN::IMVNBitset;
}  // namespace ZEF
