#pragma once
// Message classes: one process-wide object per framework message that the module
// publishes, so that scripts and automation clients can send it by name. Each object tells
// the message's id, name, category and description, creates the message from automation
// arguments, writes the automation text that reproduces a message, and describes itself.
// The objects are statics that link themselves into the list of message classes when they
// are built (in the reverse order of construction, like every static list); the entry point
// hands them to the host's message factory with RegisterMessageClasses.
#include "foundation/String.h"
#include "hostbinding/framework/ClassObjectList.h"
#include "hostbinding/framework/FrameworkIds.h"
#include "platform/zef/include/Zef.h"

namespace MVN {

// The fields of a message class. Its strings never change after construction.
class MsgIdMessageClassObjectRootImpl {
 public:
  MsgIdMessageClassObjectRootImpl(ULONG messageId, const String& name, const String& category,
                                  const String& description, ULONG messageFlags, ULONG secondFlags,
                                  const String& automationText);
  virtual ~MsgIdMessageClassObjectRootImpl();

 protected:
  ULONG messageId_;
  String name_;
  String category_;
  String description_;
  ULONG messageFlags_;  // passed to the factory when a message is created
  ULONG secondFlags_;   // stored only
  String automationText_;
};

// An entry of the list of message classes.
class LinkedClassObject : public LinkedEntry<ZEF::IMsgIdMessageClassObject, LinkedClassObject> {
 protected:
  ~LinkedClassObject() = default;
};

// The message class of a message with DataFields data fields (only messages without data
// fields are published: their data is the single byte-count word 0).
template <int DataFields>
class MsgIdMessageClassObjectRoot : public MsgIdMessageClassObjectRootImpl,
                                    public LinkedClassObject,
                                    public ZEF::IMsgIdMessageClassObject {
  static_assert(DataFields == 0, "published messages carry no data fields");

 public:
  MsgIdMessageClassObjectRoot(ULONG messageId, const String& name, const String& category, const String& description,
                              ULONG messageFlags, ULONG secondFlags, const String& automationText);

  ZEF::IMsgIdMessageClassObject* GetClassObject() override { return this; }

  // A static object: the count only counts, Release never deletes.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  // Every operation from slot 3 on ignores its leading argument.
  HRESULT STDMETHODCALLTYPE GetId(ULONG, ULONG* id) override;
  HRESULT STDMETHODCALLTYPE GetName(ULONG, BSTR* name) override;
  HRESULT STDMETHODCALLTYPE GetCategory(ULONG, BSTR* category) override;
  HRESULT STDMETHODCALLTYPE GetDescription(ULONG, IMVNString** description) override;
  HRESULT STDMETHODCALLTYPE GetQuery7(ULONG, USHORT* value) override;
  HRESULT STDMETHODCALLTYPE GetQuery8(ULONG, USHORT* value) override;
  // DISP_E_BADPARAMCOUNT for named arguments or more than one; one argument names the
  // message's view target. The factory's failure (E_FAIL when it gave no reason) when no
  // message was made.
  HRESULT STDMETHODCALLTYPE CreateMessage(ULONG, DISPPARAMS* arguments, ZEF::IMessage** out) override;
  // E_FAIL without a writer.
  HRESULT STDMETHODCALLTYPE WriteMessage(ULONG, ZEF::IMessage* message, ZEF::IAutomationWriter* writer,
                                         ULONG flags) override;
  HRESULT STDMETHODCALLTYPE WriteClass(ULONG, ZEF::IAutomationWriter* writer, ULONG flags) override;
  HRESULT STDMETHODCALLTYPE Describe(ULONG, ZEF::ILineSink* sink, ULONG argument) override;

 private:
  LONG refCount_ = 0;
};

extern template class MsgIdMessageClassObjectRoot<0>;

// A message without data fields.
struct MsgData0 {
  static constexpr int kFields = 0;
};

// The message class of the message IdClass names (an MsgIdClass<&GUID, number>). Its id is
// fetched while it is built, which asks the host's id registry during static initialisation
// (a registry that cannot be reached gives the bare number).
template <class IdClass, class Data = MsgData0>
class MsgIdMessageClassObject : public MsgIdMessageClassObjectRoot<Data::kFields> {
 public:
  // keep is not kept.
  MsgIdMessageClassObject(const String& name, const String& category, const String& description, ULONG messageFlags,
                          bool keep, ULONG secondFlags, const String& automationText)
      : MsgIdMessageClassObjectRoot<Data::kFields>(IdClass::LoadTimeId(), name, category, description, messageFlags,
                                                   secondFlags, automationText) {
    static_cast<void>(keep);
  }
};

}  // namespace MVN

// Registers every message class of the list with the host's message factory
// (GetMessageFactory), head first; the results are not looked at. Nothing happens without a
// factory.
void RegisterMessageClasses();
