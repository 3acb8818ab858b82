/*
 * Builds lines of script text and collects the lines that are written. A call or statement builder
 * is opened with BeginCall or SetName, filled with AddParameter and read with GetText; the array
 * builder works the same way with elements. The writer hands out a new builder on each request and
 * keeps no link to it, so built text is recorded only when the caller passes it to Write.
 */
#include "platform/zef/Automation.h"

#include "foundation/ComEntry.h"
#include "platform/zef/CallLog.h"

namespace ZefStandIn {

namespace {

constexpr LONG kByReference = 1;
constexpr LONG kString = 2;

std::wstring Joined(const std::vector<std::wstring>& parts) {
  std::wstring text;
  for (const std::wstring& part : parts) text += (text.empty() ? L"" : L", ") + part;
  return text;
}

// The one AddRef is the reference the caller receives and must release. A null out is refused
// before anything is allocated.
template <class Builder, class Interface>
HRESULT NewBuilder(Interface** out) {
  if (!out) return E_POINTER;
  auto* builder = new Builder;
  builder->AddRef();
  *out = builder;
  return S_OK;
}

}  // namespace

HRESULT STDMETHODCALLTYPE AutomationCallBuilder::SetName(MVN::IMVNString* name) {
  return MVN::GuardedCall([&] {
    head_ = TextOf(name) + L" =";
    statement_ = true;
  });
}

// Starts afresh: parameters of an earlier call are dropped, so one builder can produce several
// calls in turn.
HRESULT STDMETHODCALLTYPE AutomationCallBuilder::BeginCall(MVN::IMVNString* objectName, MVN::IMVNString* messageName) {
  return MVN::GuardedCall([&] {
    head_ = TextOf(objectName) + L"." + TextOf(messageName);
    statement_ = false;
    parameters_.clear();
  });
}

HRESULT STDMETHODCALLTYPE AutomationCallBuilder::AddParameter(MVN::IMVNString* name, MVN::IMVNString* value,
                                                              LONG typeCode) {
  return MVN::GuardedCall([&] {
    std::wstring text = typeCode == kString ? L"\"" + TextOf(value) + L"\"" : TextOf(value);
    // A statement takes the bare value and ignores the name, so "Speed" with 5 ends as Speed = 5.
    // A call writes Name:=value; with kByReference the name stands on both sides and the value is
    // not used, giving Ref:=Ref.
    if (statement_)
      parameters_.push_back(text);
    else
      parameters_.push_back(TextOf(name) + L":=" + (typeCode == kByReference ? TextOf(name) : text));
  });
}

HRESULT STDMETHODCALLTYPE AutomationCallBuilder::GetText(BSTR* text) {
  return MVN::GuardedCall([&]() -> HRESULT {
    if (!text) return E_POINTER;
    std::wstring parameters = Joined(parameters_);
    // Without parameters the head stands alone, with no trailing space. The builder's state is
    // unchanged, so the text can be read again or extended.
    ReplaceBstr(text, parameters.empty() ? head_ : head_ + L" " + parameters);
    return S_OK;
  });
}

HRESULT STDMETHODCALLTYPE AutomationArrayBuilder::SetName(MVN::IMVNString* name) {
  return MVN::GuardedCall([&] { name_ = TextOf(name); });
}

HRESULT STDMETHODCALLTYPE AutomationArrayBuilder::AddElement(MVN::IMVNString* element) {
  return MVN::GuardedCall([&] { elements_.push_back(TextOf(element)); });
}

HRESULT STDMETHODCALLTYPE AutomationArrayBuilder::GetText(BSTR* text) {
  return MVN::GuardedCall([&]() -> HRESULT {
    if (!text) return E_POINTER;
    ReplaceBstr(text, name_ + L" = Array(" + Joined(elements_) + L")");
    return S_OK;
  });
}

HRESULT STDMETHODCALLTYPE AutomationWriter::Write(MVN::IMVNString* text, ULONG flags) {
  return MVN::GuardedCall([&] { written_.emplace_back(TextOf(text), flags); });
}

HRESULT STDMETHODCALLTYPE AutomationWriter::GetCallBuilder(ULONG, ZEF::IAutomationCallBuilder** out) {
  return MVN::GuardedCall([&] { return NewBuilder<AutomationCallBuilder>(out); });
}

HRESULT STDMETHODCALLTYPE AutomationWriter::GetArrayBuilder(ULONG, ZEF::IAutomationArrayBuilder** out) {
  return MVN::GuardedCall([&] { return NewBuilder<AutomationArrayBuilder>(out); });
}

// Same class as for a call; the caller makes it a statement by opening it with SetName instead of
// BeginCall.
HRESULT STDMETHODCALLTYPE AutomationWriter::GetStatementBuilder(ULONG, ZEF::IAutomationCallBuilder** out) {
  return MVN::GuardedCall([&] { return NewBuilder<AutomationCallBuilder>(out); });
}

HRESULT STDMETHODCALLTYPE AutomationWriter::GetObjectName(ULONG, BSTR* name) {
  return MVN::GuardedCall([&]() -> HRESULT {
    if (!name) return E_POINTER;
    ReplaceBstr(name, objectName_);
    return S_OK;
  });
}

HRESULT STDMETHODCALLTYPE LineSink::WriteLine(MVN::IMVNString* line, ULONG argument) {
  return MVN::GuardedCall([&] { lines_.emplace_back(TextOf(line), argument); });
}

}  // namespace ZefStandIn
