#pragma once
// The host's formula calculation: it parses formula text, makes one function enumerator per
// call (the module's through their class objects, with a host context; the host's own
// directly), sets them up children first over the sources it is given, starts them at a
// record-relative position, and hands out its root's output: IEnumEventEx, IEnumEventObjectEx
// or IEnumFloatEx, whichever the root's output kind is.
//
// Decisions:
// - Channel n of the text (Ch n) is bound to the i-th source of Setup, i being the rank of
//   n among the distinct channels of the text in order of first appearance; every
//   occurrence reads its own clone of that source.
// - A literal 0 in a source slot of a module's function is no source (a null entry); the
//   sources array always has the function's source count.
// - A number outside a parameter's bounds, a wrong argument count or kind, an unknown name,
//   text that does not parse, a record the data object does not have and a function whose
//   Setup fails leave the calculation with no
//   output: Load or Setup fails, Error() says why, and the output interfaces are not given.
// - The host functions' optional arguments: PeakCyc's minimum period (0: none), EventInterp's
//   mode (any mode holds).
// - Start's position is record-relative; a negative one is 0. Every function is started
//   there, children first.
#include <string>
#include <vector>

#include "platform/zef/HostObject.h"
#include "platform/zef/engine/FormulaParser.h"
#include "platform/zef/engine/FunctionRegistry.h"
#include "platform/zef/include/Zef.h"

namespace ZefStandIn {
class CallLog;
}

namespace ZefStandIn::Engine {

class HostFunction;

// The host context handed to the module's functions: the data object of the calculation.
class CalcHostContext : public HostObject<ZEF::ICalcHostContext> {
 public:
  explicit CalcHostContext(IUnknown* dataObject);
  ~CalcHostContext() override;
  HRESULT STDMETHODCALLTYPE GetDataObject(IUnknown** out) override;

 private:
  IUnknown* dataObject_;  // counted; null when the calculation has none
};

class Calculation : public HostObject<ZEF::ICalcEnum> {
 public:
  // context: the data object (or an object answering IHostDataObject) the calculation runs
  // over, or null; classObjects: the framework's registered class objects.
  Calculation(IUnknown* context, std::vector<IUnknown*> classObjects, CallLog* log, ULONG classId);
  ~Calculation() override;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;

  HRESULT STDMETHODCALLTYPE GetClassId(ULONG* id) override;
  HRESULT STDMETHODCALLTYPE GetClassObject(IUnknown** classObject) override { return NoObject(classObject); }
  // The formula text; flags receives the kind word of the root's output.
  HRESULT STDMETHODCALLTYPE Load(MVN::IMVNString* text, ULONG* flags) override;
  HRESULT STDMETHODCALLTYPE Save(MVN::IMVNString** text) override;
  HRESULT STDMETHODCALLTYPE Clone(ZEF::ICalcEnum** out) override;
  HRESULT STDMETHODCALLTYPE Setup(LONG record, ULONG sourceCount, IUnknown** sources, ZEF::IUnitName** units,
                                  double sampleInterval, ULONG reserved) override;
  HRESULT STDMETHODCALLTYPE Start(LONG position) override;
  HRESULT STDMETHODCALLTYPE Stop() override;
  HRESULT STDMETHODCALLTYPE QueryFlags(ULONG, ULONG, ULONG* flags) override;
  HRESULT STDMETHODCALLTYPE Slot12() override { return S_FALSE; }
  HRESULT STDMETHODCALLTYPE Slot13() override { return S_FALSE; }
  HRESULT STDMETHODCALLTYPE GetDescription(double* sampleInterval, ZEF::IUnitName** unit) override;
  HRESULT STDMETHODCALLTYPE GetCapabilities(ULONG* flags) override;
  HRESULT STDMETHODCALLTYPE GetOutputKind(ULONG* kind) override;
  HRESULT STDMETHODCALLTYPE GetTimebase(ZEF::Timebase* timebase) override;

  // The formula loaded, and why the last Load or Setup failed (empty when it did not).
  const std::wstring& Formula() const { return formula_; }
  const std::wstring& Error() const { return error_; }
  // The number of distinct channels the formula reads, and their numbers (Ch n) in the order
  // of their sources.
  size_t ChannelCount() const { return channels_.size(); }
  const std::vector<int>& Channels() const { return channels_; }

 private:
  struct Node {
    FormulaNode::Kind kind = FormulaNode::Kind::Number;
    const FunctionEntry* function = nullptr;
    ZEF::ICalcEnum* calculation = nullptr;  // counted; of a call
    HostFunction* host = nullptr;           // the same object, for the host's functions
    ULONG outputKind = ZEF::kOutputValues;
    size_t channelSlot = 0;                 // of a channel: its source of Setup
    ZEF::IEnumFloatEx* reader = nullptr;    // counted; of a channel, between Setup and Stop
    std::vector<Node> arguments;            // the sources (a call's first sourceCount arguments)
    void Release();
  };
  class EventOutput;
  class ObjectOutput;
  class ValueOutput;

  // Throws FormulaError for a text that makes no calculation.
  void Build(const FormulaNode& text, Node& node);
  // A new function of the entry, with one reference for the caller.
  ZEF::ICalcEnum* CreateFunction(const FunctionEntry& function, int nameIndex, const std::vector<double>& numbers,
                                 HostFunction*& host);
  IUnknown* HostContext() const;
  void SetupNode(Node& node, LONG record, IUnknown** sources, ZEF::IUnitName** units, double interval,
                 LONG recordLength);
  void StartNode(Node& node, LONG position);
  void StopNode(Node& node);
  void Clear();
  HRESULT Fail(HRESULT result, const std::wstring& error);
  void BindOutputs();
  void ReleaseOutputs();

  IUnknown* dataObject_;  // counted, may be null
  CalcHostContext* context_;  // counted
  std::vector<IUnknown*> classObjects_;  // counted
  CallLog* log_;
  const FunctionRegistry* registry_ = nullptr;  // while a formula is built
  ULONG classId_;
  std::wstring formula_;
  std::wstring error_;
  bool loaded_ = false;
  bool setUp_ = false;
  Node root_;
  std::vector<int> channels_;  // the distinct channel numbers, in order of first appearance
  double interval_ = 0;
  ZEF::IUnitName* rootUnit_ = nullptr;  // counted
  ZEF::IEnumEventEx* rootEvents_ = nullptr;           // counted
  ZEF::IEnumEventObjectEx* rootObjects_ = nullptr;    // counted
  ZEF::IEnumFloatEx* rootValues_ = nullptr;           // counted
  EventOutput* eventOutput_;
  ObjectOutput* objectOutput_;
  ValueOutput* valueOutput_;
};

}  // namespace ZefStandIn::Engine
