/*
 * Implements the COM class objects that each stand for one message id: they report its id, name,
 * category and description, create messages of it through the factory service, and write it as
 * automation text. The fields set at construction feed these methods, and work that may throw runs
 * inside GuardedCall. RegisterMessageClasses hands the class objects on the LinkedClassObject list
 * to the message factory.
 */
#include "hostbinding/messages/MessageClass.h"

#include "foundation/ComEntry.h"
#include "foundation/XMVN.h"
#include "hostbinding/messages/AutomationText.h"
#include "hostbinding/framework/ComPtr.h"

namespace MVN {

namespace {

// Answers of operations 7 and 8.
constexpr USHORT kQuery7Answer = 0xFFFF;
constexpr USHORT kQuery8Answer = 0;
// The data of a message without fields: its byte count, 0.
constexpr ULONG kNoDataFields[] = {0};

// A VARIANT cleared when it goes.
class CopiedVariant {
 public:
  // Throws XMVN when the copy fails, so it has to be built where exceptions are caught, as
  // CreateMessage does inside GuardedCall.
  explicit CopiedVariant(const VARIANT& source) {
    VariantInit(&value);
    HRESULT result = VariantCopy(&value, const_cast<VARIANT*>(&source));
    if (FAILED(result)) throw XMVN(result);
  }
  // Not copyable, because a memberwise copy would make two destructors clear the same string or
  // interface pointer.
  CopiedVariant(const CopiedVariant&) = delete;
  CopiedVariant& operator=(const CopiedVariant&) = delete;
  ~CopiedVariant() { VariantClear(&value); }
  VARIANT value;
};

}  // namespace

MsgIdMessageClassObjectRootImpl::MsgIdMessageClassObjectRootImpl(ULONG messageId, const String& name,
                                                                 const String& category, const String& description,
                                                                 ULONG messageFlags, ULONG secondFlags,
                                                                 const String& automationText)
    : messageId_(messageId),
      name_(name),
      category_(category),
      description_(description),
      messageFlags_(messageFlags),
      secondFlags_(secondFlags),
      automationText_(automationText) {}

MsgIdMessageClassObjectRootImpl::~MsgIdMessageClassObjectRootImpl() = default;

template <int DataFields>
MsgIdMessageClassObjectRoot<DataFields>::MsgIdMessageClassObjectRoot(ULONG messageId, const String& name,
                                                                     const String& category,
                                                                     const String& description, ULONG messageFlags,
                                                                     ULONG secondFlags, const String& automationText)
    : MsgIdMessageClassObjectRootImpl(messageId, name, category, description, messageFlags, secondFlags,
                                      automationText) {}

template <int DataFields>
HRESULT STDMETHODCALLTYPE MsgIdMessageClassObjectRoot<DataFields>::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  // Any other interface id gets E_NOINTERFACE with *out already null.
  if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IMsgIdMessageClassObject)) return E_NOINTERFACE;
  *out = static_cast<ZEF::IMsgIdMessageClassObject*>(this);
  AddRef();
  return S_OK;
}

template <int DataFields>
ULONG STDMETHODCALLTYPE MsgIdMessageClassObjectRoot<DataFields>::AddRef() {
  return static_cast<ULONG>(InterlockedIncrement(&refCount_));
}

template <int DataFields>
ULONG STDMETHODCALLTYPE MsgIdMessageClassObjectRoot<DataFields>::Release() {
  // Reaching zero destroys nothing here. The count is only reported, so the object's lifetime
  // rests with whoever created it, not with its COM references.
  return static_cast<ULONG>(InterlockedDecrement(&refCount_));
}

// The unnamed first argument is ignored here and in the methods below: an object describes one
// message id, whatever the caller passes.
template <int DataFields>
HRESULT STDMETHODCALLTYPE MsgIdMessageClassObjectRoot<DataFields>::GetId(ULONG, ULONG* id) {
  if (!id) return E_POINTER;
  *id = messageId_;
  return S_OK;
}

template <int DataFields>
HRESULT STDMETHODCALLTYPE MsgIdMessageClassObjectRoot<DataFields>::GetName(ULONG, BSTR* name) {
  if (!name) return E_POINTER;
  return name_.Interface()->GetBSTR(name);
}

template <int DataFields>
HRESULT STDMETHODCALLTYPE MsgIdMessageClassObjectRoot<DataFields>::GetCategory(ULONG, BSTR* category) {
  if (!category) return E_POINTER;
  return category_.Interface()->GetBSTR(category);
}

template <int DataFields>
HRESULT STDMETHODCALLTYPE MsgIdMessageClassObjectRoot<DataFields>::GetDescription(ULONG, IMVNString** description) {
  return description_.CopyTo(description);
}

template <int DataFields>
HRESULT STDMETHODCALLTYPE MsgIdMessageClassObjectRoot<DataFields>::GetQuery7(ULONG, USHORT* value) {
  if (!value) return E_POINTER;
  *value = kQuery7Answer;
  return S_OK;
}

template <int DataFields>
HRESULT STDMETHODCALLTYPE MsgIdMessageClassObjectRoot<DataFields>::GetQuery8(ULONG, USHORT* value) {
  if (!value) return E_POINTER;
  *value = kQuery8Answer;
  return S_OK;
}

template <int DataFields>
HRESULT STDMETHODCALLTYPE MsgIdMessageClassObjectRoot<DataFields>::CreateMessage(ULONG, DISPPARAMS* arguments,
                                                                                 ZEF::IMessage** out) {
  return GuardedCall([&]() -> HRESULT {
    if (!out) return E_POINTER;
    *out = nullptr;
    // Accepts no argument or one positional argument, the target. Two arguments, or any named one,
    // are refused.
    if (!arguments || arguments->cNamedArgs != 0 || arguments->cArgs > 1) return DISP_E_BADPARAMCOUNT;
    ULONG target = 0;
    // Kept apart from target, since a target id of 0 and no target at all both leave target at 0;
    // the factory is told which case it is by the 1 or 0 after the target.
    bool hasTarget = arguments->cArgs == 1;
    if (hasTarget) {
      if (!arguments->rgvarg) return DISP_E_BADPARAMCOUNT;
      // The conversion works on a private copy of the caller's argument, cleared at the end of
      // this block even when an exception leaves it.
      CopiedVariant argument(arguments->rgvarg[0]);
      VariantToZEFId(argument.value, &target);
    }
    ZEF::IMessageFactoryService* factory = GetMessageFactoryService();
    if (!factory) return E_FAIL;
    HRESULT made = factory->CreateMessage(messageId_, messageFlags_, target, hasTarget ? 1 : 0, 0, kNoDataFields, out);
    // The pointer decides, not the result code: a null message becomes a failure even if the
    // factory reported success, and a message that was delivered counts as success.
    if (!*out) return FAILED(made) ? made : E_FAIL;
    // The caller holds exactly one reference, whether the factory gave one or none.
    (*out)->AddRef();
    (*out)->AddRef();
    // Relies on Release returning the exact count. If the factory gave one reference, the two
    // AddRefs make 3, the first Release returns 2 and the second leaves 1. If it gave none, they
    // make 2, and the first Release returns 1 and stops there. Adding both before releasing keeps
    // the count from touching zero, which would destroy the message.
    if ((*out)->Release() == 2) (*out)->Release();
    return S_OK;
  });
}

template <int DataFields>
HRESULT STDMETHODCALLTYPE MsgIdMessageClassObjectRoot<DataFields>::WriteMessage(ULONG, ZEF::IMessage* message,
                                                                                ZEF::IAutomationWriter* writer,
                                                                                ULONG flags) {
  return GuardedCall([&]() -> HRESULT {
    if (!writer) return E_FAIL;
    return WriteAutomationCall(message, name_, writer, flags);
  });
}

template <int DataFields>
HRESULT STDMETHODCALLTYPE MsgIdMessageClassObjectRoot<DataFields>::WriteClass(ULONG, ZEF::IAutomationWriter* writer,
                                                                              ULONG flags) {
  return GuardedCall([&]() -> HRESULT {
    if (!writer) return E_FAIL;
    // Automation text given at construction takes precedence; only without it is the call built
    // from the name, with a null message because no instance exists here.
    if (!automationText_.IsEmpty()) return writer->Write(automationText_.Interface(), flags);
    return WriteAutomationCall(nullptr, name_, writer, flags);
  });
}

template <int DataFields>
HRESULT STDMETHODCALLTYPE MsgIdMessageClassObjectRoot<DataFields>::Describe(ULONG, ZEF::ILineSink* sink,
                                                                            ULONG argument) {
  // The lambda returns nothing, so the HRESULT comes from GuardedCall alone.
  return GuardedCall([&] { WriteClassDescription(name_, description_, String(), sink, argument); });
}

// The member templates are defined in this source file, so another field count needs its own
// instantiation here, or its users will not link.
template class MsgIdMessageClassObjectRoot<0>;

}  // namespace MVN

// Registers what is on the list at the time of the call; a class object linked in later is not
// picked up. Without a factory it returns silently, and the caller cannot tell that nothing was
// registered.
void RegisterMessageClasses() {
  ZEF::IMessageFactory* factory = GetMessageFactory();
  if (!factory) return;
  for (auto* entry = MVN::LinkedClassObject::Head(); entry; entry = entry->Next())
    factory->RegisterMessageClass(0, entry->GetClassObject());
}
