/*
 * Turns formula text into a tree of nodes and drives that tree as one enumerator. Load parses the
 * text and builds the tree, creating a function once its arguments are built; Setup clones the
 * given sources into readers and connects functions to their arguments; Start and Stop walk the
 * same tree. The root's interface is kept in one of three members, and small output objects that
 * share the calculation's reference count forward to it. A failure in building or connecting
 * clears the tree, so a new Load must come before the next Setup.
 */
#include "platform/zef/engine/Calculation.h"

#include <algorithm>
#include <cmath>

#include "foundation/ComEntry.h"
#include "platform/zef/CallLog.h"
#include "platform/zef/HostString.h"
#include "platform/zef/engine/HostFunctions.h"

namespace ZefStandIn::Engine {

namespace {

template <class T>
void ReleaseAndClear(T*& pointer) {
  // Takes the pointer by reference so that the member itself becomes null, and a second call on it
  // does nothing.
  if (pointer) pointer->Release();
  pointer = nullptr;
}

std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

std::string Narrow(const std::wstring& text) {
  std::string out;
  // One character out for each one in: printable ASCII stays, the rest becomes '?'.
  for (wchar_t c : text) out += (c >= 0x20 && c < 0x7F) ? static_cast<char>(c) : '?';
  return out;
}

std::string Hex(HRESULT result) {
  char text[16];
  // Ten characters and the terminator fit the 16 bytes: E_INVALIDARG prints as 0x80070057.
  snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(result));
  return text;
}

// The kind word of an output kind.
ULONG KindWordOf(ULONG outputKind) {
  // Any output kind but values counts as events, both for the source check in Build and for the
  // flags of Load.
  return outputKind == ZEF::kOutputValues ? ZEF::kKindSampleChannel : ZEF::kKindEventChannel;
}

}  // namespace

// The root's outputs, answered by the calculation: each forwards to the root's interface.
#define ZEF_TEAROFF_UNKNOWN                                                                              \
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {                           \
    return owner_.QueryInterface(iid, out);                                                              \
  }                                                                                                       \
  ULONG STDMETHODCALLTYPE AddRef() override { return owner_.AddRef(); }                                  \
  ULONG STDMETHODCALLTYPE Release() override { return owner_.Release(); }

// Forwards event enumeration to the root. The root's interface is looked up at each call and not
// kept here, so a pointer handed out earlier works again after a new Setup and answers
// E_UNEXPECTED while the root has no event output. AddRef and Release count the calculation, which
// the destructor of Calculation relies on when it deletes this object.
class Calculation::EventOutput : public ZEF::IEnumEventEx {
 public:
  explicit EventOutput(Calculation& owner) : owner_(owner) {}
  virtual ~EventOutput() = default;
  ZEF_TEAROFF_UNKNOWN
  ZEF::IEnumEventEx* Root() const { return owner_.rootEvents_; }
  HRESULT STDMETHODCALLTYPE Next(ULONG bufferBytes, LONG limit, void* buffer, ULONG* count, LONG* position) override {
    return Root() ? Root()->Next(bufferBytes, limit, buffer, count, position) : E_UNEXPECTED;
  }
  HRESULT STDMETHODCALLTYPE Seek(LONG backward, LONG position, LONG rangeStart, LONG rangeEnd) override {
    return Root() ? Root()->Seek(backward, position, rangeStart, rangeEnd) : E_UNEXPECTED;
  }
  HRESULT STDMETHODCALLTYPE GetPosition(LONG* position) override {
    return Root() ? Root()->GetPosition(position) : E_UNEXPECTED;
  }
  HRESULT STDMETHODCALLTYPE Skip(LONG count, LONG* skipped) override {
    return Root() ? Root()->Skip(count, skipped) : E_UNEXPECTED;
  }
  // Hands out the root's own clone, so binding another root later does not redirect it.
  HRESULT STDMETHODCALLTYPE Clone(ZEF::IEnumEventEx** out) override {
    return Root() ? Root()->Clone(out) : E_UNEXPECTED;
  }
  HRESULT STDMETHODCALLTYPE GetRecordSize(ULONG* bytes) override {
    return Root() ? Root()->GetRecordSize(bytes) : E_UNEXPECTED;
  }
  HRESULT STDMETHODCALLTYPE GetEventTypeId(ULONG* id) override {
    return Root() ? Root()->GetEventTypeId(id) : E_UNEXPECTED;
  }
  HRESULT STDMETHODCALLTYPE GetIndex(ULONG* index) override { return Root() ? Root()->GetIndex(index) : E_UNEXPECTED; }
  HRESULT STDMETHODCALLTYPE GetTimebase(ZEF::Timebase* timebase) override {
    return Root() ? Root()->GetTimebase(timebase) : E_UNEXPECTED;
  }

 private:
  Calculation& owner_;
};

// The same forwarding for a root that gives event objects. BindOutputs asks for these only when
// the root refuses IEnumEventEx, so this output and EventOutput are not live together.
class Calculation::ObjectOutput : public ZEF::IEnumEventObjectEx {
 public:
  explicit ObjectOutput(Calculation& owner) : owner_(owner) {}
  virtual ~ObjectOutput() = default;
  ZEF_TEAROFF_UNKNOWN
  ZEF::IEnumEventObjectEx* Root() const { return owner_.rootObjects_; }
  // The records and their event objects pass through unchanged.
  HRESULT STDMETHODCALLTYPE Next(ULONG maxCount, LONG endPosition, ZEF::EventObjectRecord* records, ULONG* count,
                                 LONG* nextPosition) override {
    return Root() ? Root()->Next(maxCount, endPosition, records, count, nextPosition) : E_UNEXPECTED;
  }
  HRESULT STDMETHODCALLTYPE Seek(LONG direction, LONG position, LONG rangeStart, LONG rangeEnd) override {
    return Root() ? Root()->Seek(direction, position, rangeStart, rangeEnd) : E_UNEXPECTED;
  }
  HRESULT STDMETHODCALLTYPE GetPosition(LONG* position) override {
    return Root() ? Root()->GetPosition(position) : E_UNEXPECTED;
  }
  HRESULT STDMETHODCALLTYPE Skip(LONG count, LONG* skipped) override {
    return Root() ? Root()->Skip(count, skipped) : E_UNEXPECTED;
  }
  HRESULT STDMETHODCALLTYPE Clone(ZEF::IEnumEventObjectEx** out) override {
    return Root() ? Root()->Clone(out) : E_UNEXPECTED;
  }
  HRESULT STDMETHODCALLTYPE GetIndex(ULONG* index) override { return Root() ? Root()->GetIndex(index) : E_UNEXPECTED; }
  HRESULT STDMETHODCALLTYPE GetTimebase(ZEF::Timebase* timebase) override {
    return Root() ? Root()->GetTimebase(timebase) : E_UNEXPECTED;
  }

 private:
  Calculation& owner_;
};

// The same forwarding for a root of sample values: a function, or the cloned reader when the
// formula is a lone channel. That reader exists only from Setup to Stop, and so does its output.
class Calculation::ValueOutput : public ZEF::IEnumFloatEx {
 public:
  explicit ValueOutput(Calculation& owner) : owner_(owner) {}
  virtual ~ValueOutput() = default;
  ZEF_TEAROFF_UNKNOWN
  ZEF::IEnumFloatEx* Root() const { return owner_.rootValues_; }
  HRESULT STDMETHODCALLTYPE Skip(LONG count, LONG* skipped) override {
    return Root() ? Root()->Skip(count, skipped) : E_UNEXPECTED;
  }
  HRESULT STDMETHODCALLTYPE Reset() override { return Root() ? Root()->Reset() : E_UNEXPECTED; }
  HRESULT STDMETHODCALLTYPE GetPosition(LONG* position) override {
    return Root() ? Root()->GetPosition(position) : E_UNEXPECTED;
  }
  HRESULT STDMETHODCALLTYPE MoreAvailable(VARIANT_BOOL* more) override {
    return Root() ? Root()->MoreAvailable(more) : E_UNEXPECTED;
  }
  HRESULT STDMETHODCALLTYPE GetTimebase(ZEF::Timebase* timebase) override {
    return Root() ? Root()->GetTimebase(timebase) : E_UNEXPECTED;
  }
  HRESULT STDMETHODCALLTYPE Next(ULONG count, float* values, ULONG* written) override {
    return Root() ? Root()->Next(count, values, written) : E_UNEXPECTED;
  }
  HRESULT STDMETHODCALLTYPE Clone(ZEF::IEnumFloatEx** out) override { return Root() ? Root()->Clone(out) : E_UNEXPECTED; }

 private:
  Calculation& owner_;
};

#undef ZEF_TEAROFF_UNKNOWN

// The context holds its own reference, so the data object stays alive for a function that keeps
// the context.
CalcHostContext::CalcHostContext(IUnknown* dataObject) : dataObject_(dataObject) {
  if (dataObject_) dataObject_->AddRef();
}

CalcHostContext::~CalcHostContext() { ReleaseAndClear(dataObject_); }

// The caller owns the reference it gets. Without a data object, out is set to null and the result
// is E_NOINTERFACE.
HRESULT STDMETHODCALLTYPE CalcHostContext::GetDataObject(IUnknown** out) {
  if (!out) return E_POINTER;
  *out = dataObject_;
  if (!dataObject_) return E_NOINTERFACE;
  dataObject_->AddRef();
  return S_OK;
}

// Frees the subtree, arguments first. Node has no destructor and copying one copies bare pointers,
// so a node must be released before it is overwritten or destroyed. host is only nulled, since its
// reference is the one held by calculation.
void Calculation::Node::Release() {
  for (Node& argument : arguments) argument.Release();
  arguments.clear();
  ReleaseAndClear(reader);
  ReleaseAndClear(calculation);
  host = nullptr;
}

Calculation::Calculation(IUnknown* context, std::vector<IUnknown*> classObjects, CallLog* log, ULONG classId)
    : dataObject_(nullptr),
      context_(nullptr),
      classObjects_(std::move(classObjects)),
      log_(log),
      classId_(classId),
      eventOutput_(new EventOutput(*this)),
      objectOutput_(new ObjectOutput(*this)),
      valueOutput_(new ValueOutput(*this)) {
  // The context is the data object, or an object that gives it.
  if (context) {
    // The pointer is stored as IUnknown but remains an IHostDataObject, which the cast back in
    // Setup relies on. The reference from QueryInterface is kept, so no AddRef follows.
    ZEF::IHostDataObject* data = nullptr;
    if (SUCCEEDED(context->QueryInterface(IID_IHostDataObject, reinterpret_cast<void**>(&data))) && data)
      dataObject_ = data;
  }
  context_ = new CalcHostContext(dataObject_);
  context_->AddRef();
  for (IUnknown* object : classObjects_) object->AddRef();
}

// Clear comes first so that the functions are stopped and released while the context and class
// objects they were made with are still held.
Calculation::~Calculation() {
  Clear();
  context_->Release();
  ReleaseAndClear(dataObject_);
  for (IUnknown* object : classObjects_) object->Release();
  delete eventOutput_;
  delete objectOutput_;
  delete valueOutput_;
}

// An enumerator is offered only while the root has the matching interface; otherwise the request
// goes on to the base class. The casts matter, because the caller uses the void pointer as exactly
// the interface it asked for.
HRESULT STDMETHODCALLTYPE Calculation::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (IsEqualIID(iid, IID_IEnumEventEx) && rootEvents_)
    *out = static_cast<ZEF::IEnumEventEx*>(eventOutput_);
  else if (IsEqualIID(iid, IID_IEnumEventObjectEx) && rootObjects_)
    *out = static_cast<ZEF::IEnumEventObjectEx*>(objectOutput_);
  else if (IsEqualIID(iid, IID_IEnumFloatEx) && rootValues_)
    *out = static_cast<ZEF::IEnumFloatEx*>(valueOutput_);
  else
    return HostObject<ZEF::ICalcEnum>::QueryInterface(iid, out);
  AddRef();
  return S_OK;
}

// Drops the tree but keeps formula_, so Save still gives the refused text. The stored reason is
// logged again if Setup is called before a new Load.
HRESULT Calculation::Fail(HRESULT result, const std::wstring& error) {
  Clear();
  error_ = error;
  if (log_) log_->Add(L"engine.error", error);
  return result;
}

void Calculation::ReleaseOutputs() {
  ReleaseAndClear(rootEvents_);
  ReleaseAndClear(rootObjects_);
  ReleaseAndClear(rootValues_);
}

void Calculation::Clear() {
  // Runs while setUp_ still has its old value, because StopNode calls Stop on the functions only
  // when it is set. Resetting the flag first would release running functions without stopping
  // them.
  StopNode(root_);
  root_.Release();
  root_ = Node();
  channels_.clear();
  ReleaseOutputs();
  ReleaseAndClear(rootUnit_);
  loaded_ = setUp_ = false;
}

// The root's output interface, by its output kind.
void Calculation::BindOutputs() {
  // At most one of the three members is set afterwards, and none when the root is a channel
  // without a reader, as between Load and Setup.
  ReleaseOutputs();
  IUnknown* root = root_.calculation ? static_cast<IUnknown*>(root_.calculation) : root_.reader;
  if (!root) return;
  if (root_.outputKind == ZEF::kOutputValues) {
    root->QueryInterface(IID_IEnumFloatEx, reinterpret_cast<void**>(&rootValues_));
    return;
  }
  if (FAILED(root->QueryInterface(IID_IEnumEventEx, reinterpret_cast<void**>(&rootEvents_))) || !rootEvents_)
    root->QueryInterface(IID_IEnumEventObjectEx, reinterpret_cast<void**>(&rootObjects_));
}

// The data object itself when it answers ICalcHostContext (so a function reaches its
// interfaces directly), else a context that gives the data object, or none.
IUnknown* Calculation::HostContext() const {
  if (dataObject_) {
    ZEF::ICalcHostContext* own = nullptr;
    if (SUCCEEDED(dataObject_->QueryInterface(IID_ICalcHostContext, reinterpret_cast<void**>(&own))) && own) {
      // The probe's reference is given back at once: the caller gets a borrowed pointer, kept
      // alive by dataObject_.
      own->Release();
      return dataObject_;
    }
  }
  return static_cast<ZEF::ICalcHostContext*>(context_);
}

// numbers holds only the arguments after the sources, already checked by Build for count and
// bounds. host is set only for the host's own functions, as a second, uncounted pointer to the
// result. Throws FormulaError when a module's function cannot be made, after releasing what was
// created.
ZEF::ICalcEnum* Calculation::CreateFunction(const FunctionEntry& function, int nameIndex,
                                            const std::vector<double>& numbers, HostFunction*& host) {
  host = nullptr;
  switch (function.host) {
    case HostFunctionKind::SmoothSec: {
      auto* f = new SmoothSecFunction(numbers[0]);
      f->AddRef();
      host = f;
      return f;
    }
    case HostFunctionKind::PeakCyc: {
      // The second number is optional, and one of at most 1e-10 counts as absent: {5} and {5, 0}
      // both give 0.0, {5, 2} gives 2.0.
      double period = numbers.size() > 1 && numbers[1] > 1e-10 ? numbers[1] : 0.0;
      auto* f = new PeakCycFunction(numbers[0], period);
      f->AddRef();
      host = f;
      return f;
    }
    case HostFunctionKind::EventInterp: {
      auto* f = new EventInterpFunction;
      f->AddRef();
      host = f;
      return f;
    }
    case HostFunctionKind::None: break;
  }
  ZEF::ICalcEnum* created = nullptr;
  HRESULT result = function.classObject->CreateInstance(HostContext(), &created);
  if (FAILED(result) || !created) {
    if (created) created->Release();
    throw FormulaError("'" + Narrow(function.mainName) + "' could not be created (" + Hex(result) + ")", 0);
  }
  // A module's function takes its numbers as one text through Load; the reference keeps the string
  // alive during the call.
  HostString* text = new HostString(ParameterText(function.firstKind, nameIndex, numbers));
  text->AddRef();
  ULONG flags = 0;
  result = created->Load(text, &flags);
  text->Release();
  if (FAILED(result)) {
    created->Release();
    throw FormulaError("'" + Narrow(function.mainName) + "' refused its parameters (" + Hex(result) + ")", 0);
  }
  return created;
}

// Fills node from the parsed text recursively, so a function is created only after its arguments
// have been accepted. On a throw the nodes built so far stay under root_, where the Fail in Load
// releases them.
void Calculation::Build(const FormulaNode& text, Node& node) {
  node.kind = text.kind;
  // The argument loop below consumes parameters and empty slots itself, so a number that arrives
  // here is the whole formula or stands where a source is needed.
  if (text.kind == FormulaNode::Kind::Number)
    throw FormulaError("a number stands where a channel or a function is needed at position " +
                           std::to_string(text.offset),
                       text.offset);
  if (text.kind == FormulaNode::Kind::Channel) {
    auto found = std::find(channels_.begin(), channels_.end(), text.channel);
    // The slot is taken before push_back, which may invalidate found. Channels 3, 1, 3 get the
    // slots 0, 1, 0 and channels_ ends as {3, 1}.
    node.channelSlot = static_cast<size_t>(found - channels_.begin());
    if (found == channels_.end()) channels_.push_back(text.channel);
    node.outputKind = ZEF::kOutputValues;
    return;
  }
  int nameIndex = -1;
  const FunctionEntry* function = registry_->Find(text.name, nameIndex);
  std::string name = Narrow(text.name);
  if (!function)
    throw FormulaError("unknown function '" + name + "' at position " + std::to_string(text.offset), text.offset);
  ULONG given = static_cast<ULONG>(text.arguments.size());
  if (given < function->minArguments || given > function->maxArguments)
    throw FormulaError("'" + name + "' takes " + std::to_string(function->minArguments) +
                           (function->maxArguments != function->minArguments
                                ? " to " + std::to_string(function->maxArguments)
                                : std::string()) +
                           " arguments, " + std::to_string(given) + " given, at position " +
                           std::to_string(text.offset),
                       text.offset);
  std::vector<double> numbers;
  // Sized once, so references into it hold during the recursion. A slot that no argument fills
  // keeps the kind Number and becomes a null source in SetupNode.
  node.arguments.resize(function->sourceCount);
  for (ULONG i = 0; i < given; ++i) {
    const FormulaNode& argument = text.arguments[i];
    std::string which = "argument " + std::to_string(i + 1) + " of '" + name + "'";
    if (i < function->sourceCount) {
      Node& source = node.arguments[i];
      // A literal 0 in a module function's source slot: no source.
      if (argument.kind == FormulaNode::Kind::Number && argument.number == 0 &&
          function->host == HostFunctionKind::None) {
        source.kind = FormulaNode::Kind::Number;
        continue;
      }
      Build(argument, source);
      ULONG kind = KindWordOf(source.outputKind);
      // A module's function judges the kind through its parameters object, a host function through
      // the mask in its entry.
      bool accepted = function->host == HostFunctionKind::None
                          ? function->parameters->AcceptsSourceKind(i, kind) == S_OK
                          : (function->sourceKinds[i] & kind) != 0;
      if (!accepted)
        throw FormulaError(which + " is " + (kind == ZEF::kKindSampleChannel ? "a channel of values" : "events") +
                               ", which it does not take",
                           argument.offset);
      continue;
    }
    if (argument.kind != FormulaNode::Kind::Number)
      throw FormulaError(which + " must be a number", argument.offset);
    // Bounds are indexed by the place among all arguments, numbers by the place after the sources:
    // with one source, the second argument is checked against bounds[1] and becomes numbers[0].
    // Both limits are themselves allowed.
    const FunctionEntry::Bounds& bounds = function->bounds[i];
    if (argument.number < bounds.lower || argument.number > bounds.upper)
      throw FormulaError(which + " is out of range: " + Narrow(NumberText(argument.number)) + " not in [" +
                             Narrow(NumberText(bounds.lower)) + ", " + Narrow(NumberText(bounds.upper)) + "]",
                         argument.offset);
    numbers.push_back(argument.number);
  }
  node.function = function;
  // With its one reference: the node's.
  node.calculation = CreateFunction(*function, nameIndex, numbers, node.host);
  node.function = nullptr;  // the registry lives only while the text is built
  ULONG kind = ZEF::kOutputValues;
  // If the function does not tell its kind, the node keeps the default, values.
  if (SUCCEEDED(node.calculation->GetOutputKind(&kind))) node.outputKind = kind;
}

HRESULT STDMETHODCALLTYPE Calculation::Load(MVN::IMVNString* text, ULONG* flags) {
  return MVN::GuardedCall([&]() -> HRESULT {
    Clear();
    error_.clear();
    formula_ = TextOf(text);
    try {
      FormulaNode tree = ParseFormula(formula_);
      FunctionRegistry registry(classObjects_);
      registry_ = &registry;
      // registry_ points to a local object, so this guard nulls it on a normal end and on a throw
      // alike.
      struct Forget {
        const FunctionRegistry*& registry;
        ~Forget() { registry = nullptr; }
      } forget{registry_};
      Build(tree, root_);
    } catch (const FormulaError& error) {
      return Fail(E_INVALIDARG, Wide(error.what()));
    }
    loaded_ = true;
    // A function root can offer its output before Setup; a channel root has no reader yet and gets
    // its output there.
    BindOutputs();
    if (flags) *flags = KindWordOf(root_.outputKind);
    if (log_) log_->Add(L"engine.load", formula_);
    return S_OK;
  });
}

// Prepares the arguments before the node itself, because a function is given their readers or
// their set-up functions as sources, along with their units. Throws FormulaError at the first
// failure.
void Calculation::SetupNode(Node& node, LONG record, IUnknown** sources, ZEF::IUnitName** units, double interval,
                            LONG recordLength) {
  if (node.kind == FormulaNode::Kind::Channel) {
    ZEF::IEnumFloatEx* given = nullptr;
    // In range, because Setup has checked that there are at least as many sources as channels.
    IUnknown* source = sources[node.channelSlot];
    if (!source || FAILED(source->QueryInterface(IID_IEnumFloatEx, reinterpret_cast<void**>(&given))) || !given)
      throw FormulaError("source " + std::to_string(node.channelSlot + 1) + " is no channel of values", 0);
    // A set-up again without a stop in between lets the reader of the last one go.
    ReleaseAndClear(node.reader);
    // A clone gives each occurrence its own read position, so one function reading ahead in a
    // channel does not move another that reads the same channel.
    HRESULT result = given->Clone(&node.reader);
    given->Release();
    if (FAILED(result) || !node.reader) {
      node.reader = nullptr;
      throw FormulaError("source " + std::to_string(node.channelSlot + 1) + " cannot be read twice", 0);
    }
    return;
  }
  if (node.kind != FormulaNode::Kind::Call) return;
  size_t count = node.arguments.size();
  std::vector<IUnknown*> childSources(count, nullptr);
  std::vector<ZEF::IUnitName*> childUnits(count, nullptr);
  // Releases, on return and on a throw, only the units that GetDescription gave. A channel's unit
  // is borrowed from the caller of Setup: for the arguments Ch 1 and a call, owned ends as {false,
  // true}.
  struct UnitHolder {
    std::vector<ZEF::IUnitName*>& units;
    std::vector<bool> owned;
    ~UnitHolder() {
      for (size_t i = 0; i < units.size(); ++i)
        if (owned[i] && units[i]) units[i]->Release();
    }
  } holder{childUnits, std::vector<bool>(count, false)};
  for (size_t i = 0; i < count; ++i) {
    Node& argument = node.arguments[i];
    SetupNode(argument, record, sources, units, interval, recordLength);
    if (argument.kind == FormulaNode::Kind::Channel) {
      childSources[i] = argument.reader;
      childUnits[i] = units ? units[argument.channelSlot] : nullptr;
    } else if (argument.kind == FormulaNode::Kind::Call) {
      childSources[i] = argument.calculation;
      double ignored = 0;
      if (SUCCEEDED(argument.calculation->GetDescription(&ignored, &childUnits[i]))) holder.owned[i] = true;
    }
  }
  // Setup has no argument for the record's length, so host functions are told beforehand; -1
  // stands for unknown.
  if (node.host) node.host->SetRecordLength(recordLength);
  HRESULT result = node.calculation->Setup(record, static_cast<ULONG>(count), childSources.data(),
                                           childUnits.data(), interval, 0);
  if (FAILED(result)) throw FormulaError("a function of the formula could not be set up (" + Hex(result) + ")", 0);
}

HRESULT STDMETHODCALLTYPE Calculation::Setup(LONG record, ULONG sourceCount, IUnknown** sources,
                                             ZEF::IUnitName** units, double sampleInterval, ULONG) {
  return MVN::GuardedCall([&]() -> HRESULT {
    if (!loaded_) {
      if (log_) log_->Add(L"engine.error", L"set up without a formula: " + error_);
      return E_FAIL;
    }
    StopNode(root_);
    setUp_ = false;
    // Surplus sources are ignored: with Ch 2 and Ch 5 in the text, one source fails and three
    // pass. A null array is accepted only when no channel is read.
    if (sourceCount < channels_.size() || (!sources && !channels_.empty()))
      return Fail(E_INVALIDARG, L"the formula reads " + std::to_wstring(channels_.size()) + L" channels, " +
                                    std::to_wstring(sourceCount) + L" sources were given");
    // The isfinite test is needed for NaN, which would pass the comparison with 0.
    if (!std::isfinite(sampleInterval) || sampleInterval <= 0)
      return Fail(E_INVALIDARG, L"the sample interval is not a positive number");
    // A record the data object does not have makes no calculation.
    if (auto* data = static_cast<ZEF::IHostDataObject*>(dataObject_)) {
      // With 3 records, 0 to 2 pass. If the count cannot be had, the check is left out.
      LONG records = 0;
      if (SUCCEEDED(data->GetRecordCount(&records)) && (record < 0 || record >= records))
        return Fail(E_INVALIDARG, L"record " + std::to_wstring(record) + L" is not in the recording");
    }
    // Samples in the record, for the functions that fill it to its end.
    LONG recordLength = -1;
    ZEF::IHostChannelData* channelData = nullptr;
    if (dataObject_ &&
        SUCCEEDED(dataObject_->QueryInterface(IID_IHostChannelData, reinterpret_cast<void**>(&channelData))) &&
        channelData) {
      if (FAILED(channelData->GetRecordLength(static_cast<LONG>(ZEF::kWholeRecord), record, &recordLength)))
        recordLength = -1;
      channelData->Release();
    }
    try {
      SetupNode(root_, record, sources, units, sampleInterval, recordLength);
    } catch (const FormulaError& error) {
      return Fail(E_FAIL, Wide(error.what()));
    }
    interval_ = sampleInterval;
    ReleaseAndClear(rootUnit_);
    // A function root gives its unit through its description, already counted; a channel root
    // takes the unit of its source, which is borrowed and needs an AddRef.
    if (root_.calculation) {
      double ignored = 0;
      root_.calculation->GetDescription(&ignored, &rootUnit_);
    } else if (units) {
      rootUnit_ = units[root_.channelSlot];
      if (rootUnit_) rootUnit_->AddRef();
    }
    // Bound again because a channel root now has a new reader in place of the last one.
    BindOutputs();
    setUp_ = true;
    return S_OK;
  });
}

// Channels and empty slots have no calculation and are passed over; a channel root is moved by
// Start itself.
void Calculation::StartNode(Node& node, LONG position) {
  for (Node& argument : node.arguments) StartNode(argument, position);
  if (node.calculation) node.calculation->Start(position);
}

HRESULT STDMETHODCALLTYPE Calculation::Start(LONG position) {
  return MVN::GuardedCall([&]() -> HRESULT {
    if (!setUp_) return E_FAIL;
    position = std::max<LONG>(position, 0);
    StartNode(root_, position);
    if (root_.reader) {
      LONG now = 0, skipped = 0;
      // Skip is relative, so the distance is worked out from the present position: from 20 to 50
      // it is 30.
      root_.reader->GetPosition(&now);
      root_.reader->Skip(position - now, &skipped);
    }
    return S_OK;
  });
}

// Stops a function before its arguments, the reverse of StartNode, so it does not run on over
// stopped sources. Callers must clear setUp_ only afterwards.
void Calculation::StopNode(Node& node) {
  if (node.calculation && setUp_) node.calculation->Stop();
  for (Node& argument : node.arguments) StopNode(argument);
  ReleaseAndClear(node.reader);
}

HRESULT STDMETHODCALLTYPE Calculation::Stop() {
  return MVN::GuardedCall([&] {
    StopNode(root_);
    // A lone channel's output is the reader just released, so it has to go too; a function root
    // stays bound.
    if (!root_.calculation) ReleaseOutputs();
    setUp_ = false;
  });
}

HRESULT STDMETHODCALLTYPE Calculation::GetClassId(ULONG* id) {
  if (!id) return E_POINTER;
  *id = classId_;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE Calculation::Save(MVN::IMVNString** text) {
  return MVN::GuardedCall([&]() -> HRESULT {
    if (!text) return E_POINTER;
    *text = new HostString(formula_);
    (*text)->AddRef();
    return S_OK;
  });
}

// The copy is built anew from the text and shares no node, reader or position with this one. It
// needs its own Setup before Start. The data object and class objects are shared, with further
// references.
HRESULT STDMETHODCALLTYPE Calculation::Clone(ZEF::ICalcEnum** out) {
  return MVN::GuardedCall([&]() -> HRESULT {
    if (!out) return E_POINTER;
    *out = nullptr;
    auto* copy = new Calculation(dataObject_, classObjects_, log_, classId_);
    copy->AddRef();
    if (loaded_) {
      HostString* text = new HostString(formula_);
      text->AddRef();
      copy->Load(text, nullptr);
      text->Release();
    }
    *out = copy;
    return S_OK;
  });
}

HRESULT STDMETHODCALLTYPE Calculation::QueryFlags(ULONG, ULONG, ULONG* flags) {
  if (!flags) return E_POINTER;
  *flags = 0;
  return S_OK;
}

// Succeeds only between Setup and Stop. The unit is counted for the caller, and null when the root
// has none.
HRESULT STDMETHODCALLTYPE Calculation::GetDescription(double* sampleInterval, ZEF::IUnitName** unit) {
  if (!sampleInterval || !unit) return E_POINTER;
  *sampleInterval = interval_;
  *unit = rootUnit_;
  if (rootUnit_) rootUnit_->AddRef();
  return setUp_ ? S_OK : E_FAIL;
}

HRESULT STDMETHODCALLTYPE Calculation::GetCapabilities(ULONG* flags) {
  if (!flags) return E_POINTER;
  *flags = 0;
  return S_OK;
}

// Known from Load on, since Build records the kind in each node.
HRESULT STDMETHODCALLTYPE Calculation::GetOutputKind(ULONG* kind) {
  if (!kind) return E_POINTER;
  *kind = root_.outputKind;
  return loaded_ ? S_OK : E_FAIL;
}

// Fixed for the calculation as a whole; the root's own timebase is reached through the output
// objects.
HRESULT STDMETHODCALLTYPE Calculation::GetTimebase(ZEF::Timebase* timebase) {
  if (!timebase) return E_POINTER;
  *timebase = {1, 1, 0.0};
  return S_OK;
}

}  // namespace ZefStandIn::Engine
