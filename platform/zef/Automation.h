#pragma once
// The host's automation-text objects that it hands to message classes: the writer of a
// script being recorded, the builders of one call, one statement and one array, and the
// sink of a class's description lines. The script syntax is the host's:
//   call       Object.Name Param:=value, Text:="text", Ref:=Ref
//   statement  Name = value
//   array      Name = Array(e1, e2)
#include <string>
#include <utility>
#include <vector>

#include "platform/zef/HostObject.h"
#include "platform/zef/include/Zef.h"

namespace ZefStandIn {

class AutomationCallBuilder : public HostObject<ZEF::IAutomationCallBuilder> {
 public:
  HRESULT STDMETHODCALLTYPE SetName(MVN::IMVNString* name) override;
  HRESULT STDMETHODCALLTYPE BeginCall(MVN::IMVNString* objectName, MVN::IMVNString* messageName) override;
  HRESULT STDMETHODCALLTYPE AddParameter(MVN::IMVNString* name, MVN::IMVNString* value, LONG typeCode) override;
  HRESULT STDMETHODCALLTYPE GetText(BSTR* text) override;

 private:
  std::wstring head_;  // "Object.Name" of a call, "Name =" of a statement
  bool statement_ = false;
  std::vector<std::wstring> parameters_;
};

class AutomationArrayBuilder : public HostObject<ZEF::IAutomationArrayBuilder> {
 public:
  HRESULT STDMETHODCALLTYPE SetName(MVN::IMVNString* name) override;
  HRESULT STDMETHODCALLTYPE AddElement(MVN::IMVNString* element) override;
  HRESULT STDMETHODCALLTYPE GetText(BSTR* text) override;

 private:
  std::wstring name_;
  std::vector<std::wstring> elements_;
};

class AutomationWriter : public HostObject<ZEF::IAutomationWriter> {
 public:
  // objectName: the name the script calls the message's receiver by (empty: none).
  explicit AutomationWriter(std::wstring objectName) : objectName_(std::move(objectName)) {}

  HRESULT STDMETHODCALLTYPE Write(MVN::IMVNString* text, ULONG flags) override;
  HRESULT STDMETHODCALLTYPE GetCallBuilder(ULONG, ZEF::IAutomationCallBuilder** out) override;
  HRESULT STDMETHODCALLTYPE GetArrayBuilder(ULONG, ZEF::IAutomationArrayBuilder** out) override;
  HRESULT STDMETHODCALLTYPE GetStatementBuilder(ULONG, ZEF::IAutomationCallBuilder** out) override;
  HRESULT STDMETHODCALLTYPE GetObjectName(ULONG, BSTR* name) override;

  // What was written, with its flags, in order.
  const std::vector<std::pair<std::wstring, ULONG>>& Written() const { return written_; }

 private:
  std::wstring objectName_;
  std::vector<std::pair<std::wstring, ULONG>> written_;
};

class LineSink : public HostObject<ZEF::ILineSink> {
 public:
  HRESULT STDMETHODCALLTYPE WriteLine(MVN::IMVNString* line, ULONG argument) override;
  // The lines with the argument each came with.
  const std::vector<std::pair<std::wstring, ULONG>>& Lines() const { return lines_; }

 private:
  std::vector<std::pair<std::wstring, ULONG>> lines_;
};

}  // namespace ZefStandIn
