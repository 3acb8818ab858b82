#pragma once
// The framework object, its id registry, its services and the host program's own objects.
//
// Decisions:
// - Every framework interface that a module asks of the CLSID_ZEFFrameWork class object
//   (IZEFFrameWork, IGuidIdMap, ISubjectService, IMessageFactory, IObjectDebugSubject and the
//   message router IMessageRouter) is answered by CoGetClassObject with that IID on the one
//   registered object; the router is fetched like the others, with the same fallback.
// - Services by 32-bit id (IZEFFrameWork::GetService) are the constant ids of ZefIds.h or
//   framework ids (class id << 16 | number) of the host's GUIDs.
// - The id registry's text form of a framework id is the class's GUID in registry format, a
//   colon and the number in decimal: "{01234567-89AB-CDEF-0123-456789ABCDEF}:2". An id whose
//   class the registry does not know is written "0x" and eight hexadecimal digits. TextToId
//   reads both forms.
// - Host operations that run while a module's static initialisers run (inside DllMain, under
//   the loader lock) never wait on a thread and never load a library: the id registry, the
//   framework's registrations and the host application's queries.
#include "platform/zef/include/ZefSlots.h"

namespace MVN {
struct IBinInStream;
struct IBinOutStream;
}  // namespace MVN

namespace ZEF {

struct ISubject;
struct IObserver;
struct IMessage;
struct IMsgIdMessageClassObject;

struct IZEFFrameWork : IUnknown {
  // 3: creates an aggregated framework object of a class id (outer must be given for
  // aggregation; iid must then be IID_IUnknown, which yields the inner IUnknown).
  virtual HRESULT STDMETHODCALLTYPE CreateAggregatedObject(IUnknown* outer, ULONG classId, REFIID iid,
                                                           void** out) = 0;
  ZEF_RESERVED_SLOT(4)
  // 5: a framework service or class object by framework id, with a reference (getters that
  // cache it release that reference at once; the framework keeps the object alive).
  virtual HRESULT STDMETHODCALLTYPE GetService(ULONG id, REFIID iid, void** out) = 0;
  // 6: registers a class object (calculation classes, document and view classes). The
  // framework keeps a reference until the host releases the module's objects.
  virtual HRESULT STDMETHODCALLTYPE RegisterClassObject(IUnknown* classObject) = 0;
};

// The GUID-to-class-id registry.
struct IGuidIdMap : IUnknown {
  // 3: registers the GUID on first sight; the same GUID gives the same non-zero id all run.
  virtual HRESULT STDMETHODCALLTYPE GetClassId(const GUID* guid, USHORT* classId) = 0;
  // 4: the GUID behind a class id (null and E_INVALIDARG for an unknown id).
  virtual HRESULT STDMETHODCALLTYPE GetGuid(USHORT classId, const GUID** guid) = 0;
  ZEF_RESERVED_SLOT(5)
  // 6: the text form of a framework id (first argument ignored, pass 0).
  virtual HRESULT STDMETHODCALLTYPE IdToText(ULONG reserved, ULONG id, BSTR* text) = 0;
  // 7: the framework id of a text form (first argument ignored, pass 0); 0 on failure.
  virtual HRESULT STDMETHODCALLTYPE TextToId(ULONG reserved, IMVNString* text, ULONG* id) = 0;
};

// Observers. A notification's parameter block is an array of 32-bit words; the host
// delivers at least as many words as the handler bound to that notification reads.
struct IObserver : IUnknown {
  // 3: registers the observer's entries with the subject. S_OK (S_FALSE: nothing attached).
  virtual HRESULT STDMETHODCALLTYPE AttachToSubject(ISubject* subject) = 0;
  // 4: a notification; source and value are informative only. Always S_OK.
  virtual HRESULT STDMETHODCALLTYPE Notify(IUnknown* source, ULONG id, LONG value, const void* parameters) = 0;
};

struct ISubject : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Notify(ULONG id, const void* parameters) = 0;     // 3
  virtual HRESULT STDMETHODCALLTYPE Attach(IObserver* observer) = 0;                 // 4: every id
  virtual HRESULT STDMETHODCALLTYPE Detach(IObserver* observer) = 0;                 // 5
  // 6: registers the observer for one id; the cookie pointer may be null.
  virtual HRESULT STDMETHODCALLTYPE RegisterObserver(IObserver* observer, ULONG id, ULONG* cookie) = 0;
};

// The framework's subject service: the registrations of every subject, module or host.
// Delivery is synchronous. The service holds no reference to subjects or observers: each
// asks to be forgotten when it is destroyed (ForgetSubject, ForgetObserver), and a
// forgotten observer is never notified again.
struct ISubjectService : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Attach(ISubject* subject, IObserver* observer) = 0;   // 3
  virtual HRESULT STDMETHODCALLTYPE Detach(ISubject* subject, IObserver* observer) = 0;   // 4
  virtual HRESULT STDMETHODCALLTYPE Notify(ISubject* subject, ULONG id, const void* parameters) = 0;  // 5
  ZEF_RESERVED_SLOTS(6, 8)
  virtual HRESULT STDMETHODCALLTYPE RegisterObserver(ISubject* subject, IObserver* observer, ULONG id,
                                                     ULONG* cookie) = 0;                  // 8
  virtual HRESULT STDMETHODCALLTYPE ForgetSubject(ISubject* subject) = 0;                 // 9
  virtual HRESULT STDMETHODCALLTYPE ForgetObserver(IObserver* observer) = 0;              // 10
};

// Object creation and destruction announcements (kObjectCreated, kObjectDestroyed).
struct IObjInfo : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetName(BSTR* name) = 0;                          // 3
  virtual const char* STDMETHODCALLTYPE GetObjectName() = 0;                          // 4
};

struct IObjectDebugSubject : IUnknown {
  // 3: the object is valid only during the call.
  virtual HRESULT STDMETHODCALLTYPE Announce(ULONG event, IObjInfo* object) = 0;
};

// Commands.
struct IZEFCommandState : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE SetText(IMVNString* text) = 0;                    // 3 (AddRef to keep)
  virtual HRESULT STDMETHODCALLTYPE Enable(VARIANT_BOOL enabled) = 0;                 // 4: -1 or 0
  virtual HRESULT STDMETHODCALLTYPE SetCheck(LONG state, LONG mask) = 0;              // 5: 0 or 1, mask 3
};

struct IZEFCommandHandler : IUnknown {
  // 3: S_OK when a handler ran, S_FALSE when none matched.
  virtual HRESULT STDMETHODCALLTYPE Execute(ULONG id) = 0;
  // 4: S_OK when the module set the state, S_FALSE when the host keeps its own.
  virtual HRESULT STDMETHODCALLTYPE QueryEnable(ULONG id, IZEFCommandState* state) = 0;
  // 5: the handler's result, S_FALSE when none matched.
  virtual HRESULT STDMETHODCALLTYPE Invoke(ULONG id, ULONG kind, ULONG value1, ULONG value2) = 0;
};

// A command or menu entry made by the command factory (opaque to modules).
struct IZEFCommand : IUnknown {};

// Command factory, service kServiceCommandFactory. Arguments not named are 0.
struct ICommandFactory : IUnknown {
  ZEF_RESERVED_SLOTS(3, 7)
  // 7: a menu item (path, kind 2) or a menu group (title, category, kind 0x38, order 10000).
  virtual HRESULT STDMETHODCALLTYPE CreateMenuEntry(ULONG arg1, IMVNString* path, IMVNString* title, ULONG arg4,
                                                    ULONG arg5, ULONG arg6, IMVNString* category, ULONG arg8,
                                                    ULONG arg9, ULONG kind, ULONG arg11, ULONG arg12,
                                                    ULONG order, IZEFCommand** out) = 0;
  // 8: a command with its string id, text (a menu path) and image; kind 10 for a command
  // with a toolbar image, 2 for a plain item. The owner is the module instance whose string
  // table holds the texts.
  virtual HRESULT STDMETHODCALLTYPE CreateCommand(ULONG number, HINSTANCE owner, ULONG stringId, IMVNString* text,
                                                  ULONG imageId, IMVNString* text2, IMVNString* text3, ULONG kind,
                                                  ULONG arg9, ULONG arg10, IZEFCommand** out) = 0;
};

struct ICommandBinding : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE AddCommand(IZEFCommand* command) = 0;             // 3
};

// Command binding, service kServiceCommandBinding: binds the commands of one id class to a
// handler; owner is the host object or class object that asked. The binding keeps the
// handler without a reference (the handler's owner holds the binding and releases it before
// it goes); the host's menu hands a command to the latest binding of the command's class.
struct ICommandBindingService : IUnknown {
  ZEF_RESERVED_SLOTS(3, 7)
  virtual HRESULT STDMETHODCALLTYPE Bind(const GUID* commandClass, IZEFCommandHandler* handler, IUnknown* owner,
                                         ICommandBinding** out) = 0;                     // 7
};

// Messages. A message's sender is an opaque identity that the host only compares: modules
// pass the IUnknown of the sender's owner.
struct IMessage : IUnknown {
  // 3 to 5: the message as a stored object, in the order of IPersistObject. No message of
  // this system is stored: Load and Save answer E_NOTIMPL; the type id is the message id.
  virtual HRESULT STDMETHODCALLTYPE Load(MVN::IBinInStream* stream) = 0;              // 3
  virtual HRESULT STDMETHODCALLTYPE Save(MVN::IBinOutStream* stream) = 0;             // 4
  virtual HRESULT STDMETHODCALLTYPE GetTypeId(ULONG* id) = 0;                         // 5
  virtual HRESULT STDMETHODCALLTYPE GetId(ULONG* id) = 0;                             // 6
  virtual HRESULT STDMETHODCALLTYPE GetFlags(ULONG* flags) = 0;                       // 7
  // 8: how the message is stored: 1 (by its own Load and Save).
  virtual HRESULT STDMETHODCALLTYPE GetPersistKind(ULONG* kind) = 0;
  // 9: the message's parameter block: the data fields after the byte count (see
  // IMessageFactoryService::CreateMessage); valid while the message lives.
  virtual HRESULT STDMETHODCALLTYPE GetParameters(const void** block) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetSender(IUnknown* sender) = 0;                  // 10 (null clears)
  virtual HRESULT STDMETHODCALLTYPE IsSentBy(IUnknown* sender, VARIANT_BOOL* answer) = 0;  // 11
  // 12: a new message of the same id, data and flags, not yet sent, with one reference.
  virtual HRESULT STDMETHODCALLTYPE Clone(IMessage** out) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetFlags(ULONG flags) = 0;                        // 13 (what GetFlags gives)
  // 14: -1 (true) when the flags equal the value, 0 otherwise.
  virtual LONG STDMETHODCALLTYPE TestFlags(ULONG value) = 0;
};

// Answered by messages whose flags have kMessageHasViewTarget.
struct IViewTarget : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetTargetId(ULONG* id) = 0;                       // 3
};

struct ISimpleMessageHandler : IUnknown {
  // 3: nonzero (1) when the message was handled, 0 when it was not.
  virtual LONG STDMETHODCALLTYPE HandleMessage(IMessage* message) = 0;
};

struct IMessageHandler : ISimpleMessageHandler {
  virtual HRESULT STDMETHODCALLTYPE AddListener(IMessageHandler* listener) = 0;       // 4
  // 5: S_FALSE for null, E_FAIL when the listener is not in the list.
  virtual HRESULT STDMETHODCALLTYPE RemoveListener(IMessageHandler* listener) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetSource(IMessageHandler* source) = 0;           // 6
  virtual HRESULT STDMETHODCALLTYPE GetOwner(IUnknown** owner) = 0;                   // 7 (with a reference)
  virtual BOOL STDMETHODCALLTYPE Accept(IMessage* message) = 0;                       // 8
};

// The message router. A target is the IMessageHandler to deliver to; a null target offers
// the message to the host's own handlers (its open documents and views) in turn. Delivery
// is synchronous. S_OK when a handler took the message, S_FALSE when none did. A module's
// document sends its messages with its own message handler as the target: its map sees
// them first, then its listeners, then the host document's handler (which never hands a
// module's message back to the module).
struct IMessageRouter : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Route(IMessage* message, IMessageHandler* target) = 0;  // 3
};

// The registry of message classes (published by modules for automation).
struct IMessageFactory : IUnknown {
  // 3: the first argument is ignored (pass 0); the factory keeps a reference.
  virtual HRESULT STDMETHODCALLTYPE RegisterMessageClass(ULONG reserved, IMsgIdMessageClassObject* messageClass) = 0;
};

// The message-factory service, kServiceMessageFactory.
// A message's data words start with the byte count of the data that follows (a message
// without data fields passes the single word 0; the view command passes {4, view class id}).
struct IMessageFactoryService : IUnknown {
  ZEF_RESERVED_SLOTS(3, 9)
  // 9: a new message with one reference; targetPresent 1 makes targetId its view target.
  virtual HRESULT STDMETHODCALLTYPE CreateMessage(ULONG id, ULONG flags, ULONG targetId, ULONG targetPresent,
                                                  ULONG reserved, const ULONG* data, IMessage** out) = 0;
};

// The host application object (class object CLSID_HostApplication).
// The host's options by path ("mvn\\application\\visible": whether the host application
// is visible to the user).
struct IHostPrintDocument;

struct IHostOptionStore : IUnknown {
  // 3: writes the boolean option's value (0 or 1) into answer; a path the store does not
  // hold leaves answer alone and answers S_FALSE.
  virtual HRESULT STDMETHODCALLTYPE QueryBoolOption(IMVNString* path, BYTE* answer) = 0;
};

struct IHostApplication : IUnknown {
  ZEF_RESERVED_SLOTS(3, 10)
  virtual HRESULT STDMETHODCALLTYPE GetMainWindow(HWND* window) = 0;                  // 10 (null: none)
  ZEF_RESERVED_SLOTS(11, 20)
  // 20: the host's print service (the print interface its documents hand their views), with
  // a reference; null when the host prints nothing.
  virtual HRESULT STDMETHODCALLTYPE GetPrintService(IHostPrintDocument** out) = 0;
  // 21: shows a topic of a help file.
  virtual HRESULT STDMETHODCALLTYPE ShowHelp(IMVNString* topic, IMVNString* helpFile) = 0;
  // 22: shows a message box (owner null: none) with the text, caption and style (MB_ words),
  // and writes the button chosen (IDOK, ...) to *button. The message code and result code
  // say what the box reports (the host may log them); two reserved words (0).
  virtual HRESULT STDMETHODCALLTYPE ShowMessageBox(HWND owner, IMVNString* text, IMVNString* caption, ULONG style,
                                                   ULONG messageCode, LONG* button, ULONG reserved, ULONG reserved2,
                                                   HRESULT result) = 0;
  ZEF_RESERVED_SLOTS(23, 27)
  // 27: the host's option store with a reference. Modules may keep the pointer for the
  // life of the process without a reference of their own: the host keeps the store alive as
  // long as any module is loaded.
  virtual HRESULT STDMETHODCALLTYPE GetOptionStore(IHostOptionStore** out) = 0;
  ZEF_RESERVED_SLOTS(28, 33)
  virtual HRESULT STDMETHODCALLTYPE GetLanguage(LANGID* language) = 0;                // 33
  ZEF_RESERVED_SLOTS(34, 43)
  // 43: S_OK (0) when no pre-release notice is wanted, S_FALSE when a module may show one.
  virtual HRESULT STDMETHODCALLTYPE QueryPreReleaseNotice() = 0;
};

// Optional, on the host application object: a host program that runs without a user (its
// batch mode) names the file itself that a module's save dialog would ask for, so that no
// dialog is made. A host without the interface, or one that declines, leaves it to the dialog.
struct IHostSaveFileChoice : IUnknown {
  // 3: S_OK and the file (a full path, the caller frees it) for the module's save dialog of
  // that title; S_FALSE and null where the host leaves the choice to the dialog.
  virtual HRESULT STDMETHODCALLTYPE ChooseSaveFile(IMVNString* title, BSTR* file) = 0;
};

// The interface handed to a module's DllRegisterClassObjects (may be null).
struct IModuleHost : IUnknown {
  ZEF_RESERVED_SLOTS(3, 32)
  // 32: an interface of the host program's own, with a reference.
  virtual HRESULT STDMETHODCALLTYPE GetHostInterface(IUnknown** out) = 0;
};

// Self tests (class object CLSID_UnitTestRegistry).
struct IUnitTest : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetCount(LONG* count) = 0;                        // 3
  virtual HRESULT STDMETHODCALLTYPE Run(LONG index) = 0;                              // 4
  virtual HRESULT STDMETHODCALLTYPE GetName(LONG index, IMVNString** name) = 0;       // 5
  virtual HRESULT STDMETHODCALLTYPE GetResult(VARIANT_BOOL* passed, IMVNString** message) = 0;  // 6
  virtual HRESULT STDMETHODCALLTYPE Prepare() = 0;                                    // 7
  virtual HRESULT STDMETHODCALLTYPE GetOwner(IMVNString** owner) = 0;                 // 8
  virtual HRESULT STDMETHODCALLTYPE GetValue(LONG index, double* value) = 0;          // 9
};

struct IUnitTestRegistry : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Register(IUnitTest* test) = 0;                    // 3 (keeps a reference)
};

// Units: a unit object, and the units service (GetService with the framework id of
// GUID_HostUnitsClass number 0).
// The two records of a unit's description (IUnitName op 4).
struct UnitKindRecord {
  LONG kind;
  USHORT reserved;
  USHORT derived;  // 0: a plain unit with a prefix (UnitPrefixRecord holds it)
};
struct UnitPrefixRecord {
  LONG prefixIndex;  // the units service's prefix numbers
  LONG reserved;
};
static_assert(sizeof(UnitKindRecord) == 8 && sizeof(UnitPrefixRecord) == 8, "unit records are two words");

struct IUnitName : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetText(BSTR* text) = 0;                          // 3: with prefix
  // 4: the unit's name and symbol texts and its two records.
  virtual HRESULT STDMETHODCALLTYPE GetDescription(BSTR* name, BSTR* symbol, UnitKindRecord* kind,
                                                   UnitPrefixRecord* prefix) = 0;
  ZEF_RESERVED_SLOTS(5, 16)
  // 16: the factor that converts values in this unit to the unit without prefix.
  virtual HRESULT STDMETHODCALLTYPE GetConversionFactor(double* factor) = 0;
};

// Prefix numbers of the units service: 1 none, 2 a, 3 f, 4 p, 5 n, 6 micro, 7 m, 9 k,
// 10 M, 11 G.
struct IUnitsService : IUnknown {
  // 3: the unit object for a unit text without prefix and a prefix number, with one
  // reference; null and S_FALSE when the host has none.
  virtual HRESULT STDMETHODCALLTYPE LookupUnit(IMVNString* unit, LONG prefixIndex, IUnitName** out) = 0;
};

}  // namespace ZEF

MVN_DECLARE_IID(ZEF::IHostOptionStore, IID_IHostOptionStore, 0x5e0b7d43, 0x8f21, 0x4c6e, 0xb1, 0x9a, 0x3d, 0x42, 0xe7, 0x08, 0xc5, 0x6f)
MVN_DECLARE_IID(ZEF::IZEFFrameWork, IID_IZEFFrameWork, 0x36cbc43f, 0x3914, 0x4577, 0xaa, 0x4e, 0x2c, 0xd7, 0xf4, 0x91, 0x17, 0x48)
MVN_DECLARE_IID(ZEF::IGuidIdMap, IID_IGuidIdMap, 0xdb643f72, 0x6c2d, 0x4772, 0x94, 0xdb, 0xd1, 0xcd, 0x11, 0xad, 0x6d, 0x99)
MVN_DECLARE_IID(ZEF::IObserver, IID_IObserver, 0x4278fccb, 0x5a7a, 0x4716, 0x8c, 0x5f, 0xf9, 0x62, 0x6e, 0x4d, 0xd4, 0x03)
MVN_DECLARE_IID(ZEF::ISubject, IID_ISubject, 0x5d7b8f9c, 0x46b3, 0x42cc, 0xa3, 0x81, 0x2d, 0xb4, 0x56, 0x9f, 0x9f, 0x53)
MVN_DECLARE_IID(ZEF::ISubjectService, IID_ISubjectService, 0xef06bcf0, 0x93ce, 0x4835, 0xa2, 0x97, 0x41, 0xdd, 0xc6, 0x7d, 0x49, 0xd0)
MVN_DECLARE_IID(ZEF::IObjInfo, IID_IObjInfo, 0x61d2a4b5, 0xc717, 0x4a27, 0x99, 0x64, 0xd0, 0x72, 0x94, 0x60, 0x8e, 0x4b)
MVN_DECLARE_IID(ZEF::IObjectDebugSubject, IID_IObjectDebugSubject, 0xedb00883, 0xf908, 0x4d99, 0xbf, 0x06, 0xa9, 0x21, 0x50, 0x19, 0x47, 0x18)
MVN_DECLARE_IID(ZEF::IZEFCommandState, IID_IZEFCommandState, 0x59078af6, 0x1544, 0x4236, 0x97, 0xb9, 0xb0, 0xd4, 0x2c, 0xbc, 0x47, 0xd8)
MVN_DECLARE_IID(ZEF::IZEFCommandHandler, IID_IZEFCommandHandler, 0xb60a087a, 0x0708, 0x4e4c, 0xbe, 0xbc, 0xd0, 0xa3, 0xdf, 0xe9, 0x1e, 0x8c)
MVN_DECLARE_IID(ZEF::IZEFCommand, IID_IZEFCommand, 0x20d48de4, 0xc990, 0x49b7, 0x8c, 0x3f, 0xb2, 0xb5, 0xf8, 0x79, 0x87, 0x65)
MVN_DECLARE_IID(ZEF::ICommandFactory, IID_ICommandFactory, 0xe807b5bc, 0x4b48, 0x46d1, 0x91, 0x3d, 0x56, 0xfe, 0xee, 0x34, 0xf4, 0xae)
MVN_DECLARE_IID(ZEF::ICommandBinding, IID_ICommandBinding, 0xa0c4769d, 0x6b18, 0x4588, 0xb0, 0x20, 0xf3, 0x3a, 0xda, 0x2c, 0xf2, 0x9d)
MVN_DECLARE_IID(ZEF::ICommandBindingService, IID_ICommandBindingService, 0x437d7f07, 0x52e9, 0x4798, 0x87, 0xbc, 0x46, 0x2b, 0x94, 0x09, 0xa9, 0x23)
MVN_DECLARE_IID(ZEF::IMessage, IID_IMessage, 0xb777f10c, 0xe50f, 0x458b, 0x84, 0x1c, 0xcb, 0xcf, 0xd7, 0xf2, 0x64, 0x9d)
MVN_DECLARE_IID(ZEF::IViewTarget, IID_IViewTarget, 0x6bde43c7, 0x5fa6, 0x49f7, 0x82, 0x32, 0x12, 0x7d, 0xc0, 0x9f, 0x18, 0xec)
MVN_DECLARE_IID(ZEF::ISimpleMessageHandler, IID_ISimpleMessageHandler, 0x5e330327, 0xf353, 0x42b4, 0xa6, 0x6d, 0x3f, 0xcf, 0x5a, 0xd1, 0xfe, 0xb0)
MVN_DECLARE_IID(ZEF::IMessageHandler, IID_IMessageHandler, 0x1d19348f, 0xa879, 0x43fc, 0x9e, 0x87, 0xdd, 0x14, 0x98, 0x47, 0x69, 0x56)
MVN_DECLARE_IID(ZEF::IMessageRouter, IID_IMessageRouter, 0xc162984d, 0x766c, 0x4322, 0xb3, 0x36, 0xf1, 0x8b, 0x79, 0xad, 0x71, 0xe2)
MVN_DECLARE_IID(ZEF::IMessageFactory, IID_IMessageFactory, 0x2825a9e8, 0x9f54, 0x4e01, 0xb6, 0xea, 0x96, 0xbb, 0x2c, 0xe1, 0x9e, 0x56)
MVN_DECLARE_IID(ZEF::IMessageFactoryService, IID_IMessageFactoryService, 0x4a33302b, 0x484c, 0x4bf7, 0xad, 0x8c, 0x05, 0xc5, 0xd3, 0x40, 0x46, 0xe9)
MVN_DECLARE_IID(ZEF::IHostApplication, IID_IHostApplication, 0xbb04499a, 0x8c8d, 0x4af1, 0x9b, 0x0e, 0xa6, 0x73, 0x06, 0xd7, 0x9b, 0x2f)
MVN_DECLARE_IID(ZEF::IHostSaveFileChoice, IID_IHostSaveFileChoice, 0x9c859b71, 0x0103, 0x4c35, 0xa7, 0xb0, 0x0f, 0x0b, 0x1f, 0xc8, 0xf2, 0x61)
MVN_DECLARE_IID(ZEF::IModuleHost, IID_IModuleHost, 0x97635347, 0x7a0b, 0x480e, 0x94, 0xb7, 0x88, 0xa3, 0xd0, 0x01, 0x0e, 0x8c)
MVN_DECLARE_IID(ZEF::IUnitTest, IID_IUnitTest, 0x8eebdd0a, 0xf2cd, 0x446b, 0xa6, 0xbd, 0x39, 0x0d, 0x7e, 0xba, 0xac, 0x1b)
MVN_DECLARE_IID(ZEF::IUnitTestRegistry, IID_IUnitTestRegistry, 0x4c51af78, 0xa69f, 0x4fa7, 0xab, 0x6b, 0xd2, 0x01, 0x7d, 0xfb, 0x66, 0xa7)
MVN_DECLARE_IID(ZEF::IUnitName, IID_IUnitName, 0x76e4ab3a, 0xfc95, 0x4872, 0x9f, 0x92, 0x07, 0x61, 0xeb, 0x6f, 0xee, 0xf6)
MVN_DECLARE_IID(ZEF::IUnitsService, IID_IUnitsService, 0x1fa2ffbb, 0x39db, 0x4ed5, 0xb8, 0xdb, 0x0c, 0x92, 0x16, 0x5e, 0x37, 0x31)
