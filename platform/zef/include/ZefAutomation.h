#pragma once
// Message classes that modules publish for automation, and the host's automation-text
// objects handed to them.
//
// Decisions:
// - Every IMsgIdMessageClassObject operation from slot 3 on takes a leading 32-bit argument
//   that the module ignores; the host passes 0.
// - Texts a module passes (written text, names, values) are IMVNString; texts that come
//   back (object name, builder text) are BSTRs.
// - The line-sink argument is a 32-bit value the host chooses and gets back unchanged.
#include "platform/zef/include/ZefFramework.h"

namespace ZEF {

// Builds the text of one automation call.
struct IAutomationCallBuilder : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE SetName(IMVNString* name) = 0;                    // 3 (statement builders)
  virtual HRESULT STDMETHODCALLTYPE BeginCall(IMVNString* objectName, IMVNString* messageName) = 0;  // 4
  // 5: type code 0 plain, 1 by reference, 2 string, 3 safearray, 4 rect, 5 bool.
  virtual HRESULT STDMETHODCALLTYPE AddParameter(IMVNString* name, IMVNString* value, LONG typeCode) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetText(BSTR* text) = 0;                          // 6
};

// Builds the statement of one array parameter.
struct IAutomationArrayBuilder : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE SetName(IMVNString* name) = 0;                    // 3
  virtual HRESULT STDMETHODCALLTYPE AddElement(IMVNString* element) = 0;              // 4
  virtual HRESULT STDMETHODCALLTYPE GetText(BSTR* text) = 0;                          // 5
};

struct IAutomationWriter : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Write(IMVNString* text, ULONG flags) = 0;         // 3
  ZEF_RESERVED_SLOTS(4, 20)
  virtual HRESULT STDMETHODCALLTYPE GetCallBuilder(ULONG reserved, IAutomationCallBuilder** out) = 0;        // 20
  virtual HRESULT STDMETHODCALLTYPE GetArrayBuilder(ULONG reserved, IAutomationArrayBuilder** out) = 0;      // 21
  virtual HRESULT STDMETHODCALLTYPE GetStatementBuilder(ULONG reserved, IAutomationCallBuilder** out) = 0;   // 22
  virtual HRESULT STDMETHODCALLTYPE GetObjectName(ULONG reserved, BSTR* name) = 0;                           // 23
};

struct ILineSink : IUnknown {
  ZEF_RESERVED_SLOTS(3, 5)
  virtual HRESULT STDMETHODCALLTYPE WriteLine(IMVNString* line, ULONG argument) = 0;  // 5
};

struct IMsgIdMessageClassObject : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetId(ULONG reserved, ULONG* id) = 0;                            // 3
  virtual HRESULT STDMETHODCALLTYPE GetName(ULONG reserved, BSTR* name) = 0;                         // 4
  virtual HRESULT STDMETHODCALLTYPE GetCategory(ULONG reserved, BSTR* category) = 0;                 // 5
  virtual HRESULT STDMETHODCALLTYPE GetDescription(ULONG reserved, IMVNString** description) = 0;    // 6
  virtual HRESULT STDMETHODCALLTYPE GetQuery7(ULONG reserved, USHORT* value) = 0;                    // 7
  virtual HRESULT STDMETHODCALLTYPE GetQuery8(ULONG reserved, USHORT* value) = 0;                    // 8
  // 9: a message from automation arguments, with exactly one reference.
  virtual HRESULT STDMETHODCALLTYPE CreateMessage(ULONG reserved, DISPPARAMS* arguments, IMessage** out) = 0;
  // 10: the automation text of a message (null: of the class without parameters).
  virtual HRESULT STDMETHODCALLTYPE WriteMessage(ULONG reserved, IMessage* message, IAutomationWriter* writer,
                                                 ULONG flags) = 0;
  virtual HRESULT STDMETHODCALLTYPE WriteClass(ULONG reserved, IAutomationWriter* writer, ULONG flags) = 0;  // 11
  virtual HRESULT STDMETHODCALLTYPE Describe(ULONG reserved, ILineSink* sink, ULONG argument) = 0;          // 12
};

}  // namespace ZEF

MVN_DECLARE_IID(ZEF::IAutomationCallBuilder, IID_IAutomationCallBuilder, 0x99d5b3d5, 0xeac2, 0x4d57, 0x9f, 0x51, 0xb8, 0x8e, 0x1b, 0x9a, 0x3d, 0x65)
MVN_DECLARE_IID(ZEF::IAutomationArrayBuilder, IID_IAutomationArrayBuilder, 0x344c2342, 0x1a3f, 0x44ea, 0x9b, 0xf3, 0x05, 0x42, 0xae, 0x3c, 0xc5, 0x36)
MVN_DECLARE_IID(ZEF::IAutomationWriter, IID_IAutomationWriter, 0x43d96646, 0xd295, 0x45c6, 0xb5, 0x63, 0x73, 0x9a, 0xae, 0x40, 0x63, 0x53)
MVN_DECLARE_IID(ZEF::ILineSink, IID_ILineSink, 0xc55359c2, 0xb697, 0x4594, 0x8b, 0x48, 0xe3, 0xf4, 0x97, 0xb6, 0x96, 0xed)
MVN_DECLARE_IID(ZEF::IMsgIdMessageClassObject, IID_IMsgIdMessageClassObject, 0x29786f37, 0xd2c3, 0x4699, 0x9c, 0xee, 0xcf, 0x1d, 0x7c, 0x1f, 0x92, 0x1b)
