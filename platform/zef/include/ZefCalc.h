#pragma once
// The calculation engine: calculation enumerators (the module's formula functions and the
// host's calculations alike), their outputs, the class objects that create them, the
// channel calculation and the host objects around it.
//
// Decisions:
// - Positions are 32-bit sample positions; a SamplePosition is {sample, record}.
// - The host's formula calculation is an ICalcEnum: op 5 (Load) takes its formula text,
//   op 8 sets it up, op 9 starts it, op 10 stops it; its events come through IEnumEventEx.
// - Event records have fixed-width fields only; their size is always taken from
//   GetRecordSize, never assumed.
// - The host's event sources report a record size and can move backwards.
// - The feeder of a channel calculation fills the two values of its op 13 with the top
//   first and the bottom second.
// - A channel calculation over no selection uses the range {0x7FFFFFFF, 0} .. {0, 0}; the
//   host takes it as the whole channel.
// - ICalcEnum::Clone takes only the out pointer: a copy is never aggregated (an aggregated
//   function's Clone gives a plain copy of it). The engine never clones a function; it
//   clones channel readers (IEnumFloatEx::Clone) for each occurrence of a channel.
// - The parameter text a function's Load receives: its numeric arguments in order, written
//   in the classic locale with round-trip precision and separated by blanks; when the
//   function's first kind word (ICalcNumericParamsFuncClass::GetFunctionInfo) has the bit
//   kKindSampleChannel, the text starts with the index of the name the formula used (-1 the
//   main name, 0 its other name). The engine never rebuilds a function from Save's text.
#include <cstddef>

#include "platform/zef/include/ZefDocView.h"

namespace MVN {
struct IBinInStream;
struct IBinOutStream;
}  // namespace MVN

namespace ZEF {

struct SamplePosition {
  LONG sample;  // index within the record
  LONG record;
};
static_assert(sizeof(SamplePosition) == 8, "two 32-bit words");
static_assert(offsetof(SamplePosition, record) == 4, "record after sample");

// No position: {0x7FFFFFFF, 0x7FFFFFFF}; an open end while sampling: {-1, -1}.
constexpr LONG kNoPosition = 0x7FFFFFFF;

// What ICalcEnum::GetTimebase writes: every formula function of the module reports {1, 1, 0}.
struct Timebase {
  LONGLONG a;
  LONGLONG b;
  double offset;
};
static_assert(sizeof(Timebase) == 24, "two 64-bit integers and a double");
static_assert(offsetof(Timebase, b) == 8 && offsetof(Timebase, offset) == 16, "fields in order");

// The host's 8-byte time value, passed between the data object's converters only.
struct HostTime {
  ULONG low;
  ULONG high;
};
static_assert(sizeof(HostTime) == 8, "eight bytes");

struct ICalcEnum : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetClassId(ULONG* id) = 0;                        // 3
  virtual HRESULT STDMETHODCALLTYPE GetClassObject(IUnknown** classObject) = 0;       // 4
  // 5: the parameter (or formula) text; flags receives the function's kind word.
  virtual HRESULT STDMETHODCALLTYPE Load(IMVNString* text, ULONG* flags) = 0;
  virtual HRESULT STDMETHODCALLTYPE Save(IMVNString** text) = 0;                      // 6
  virtual HRESULT STDMETHODCALLTYPE Clone(ICalcEnum** out) = 0;                       // 7
  // 8: the record, the number of sources, the sources, their unit objects, the sample
  // interval in seconds and 0.
  virtual HRESULT STDMETHODCALLTYPE Setup(LONG record, ULONG sourceCount, IUnknown** sources, IUnitName** sourceUnits,
                                          double sampleInterval, ULONG reserved) = 0;
  virtual HRESULT STDMETHODCALLTYPE Start(LONG position) = 0;                         // 9
  virtual HRESULT STDMETHODCALLTYPE Stop() = 0;                                       // 10
  virtual HRESULT STDMETHODCALLTYPE QueryFlags(ULONG a, ULONG b, ULONG* flags) = 0;   // 11
  virtual HRESULT STDMETHODCALLTYPE Slot12() = 0;                                     // 12: S_FALSE
  virtual HRESULT STDMETHODCALLTYPE Slot13() = 0;                                     // 13: S_FALSE
  virtual HRESULT STDMETHODCALLTYPE GetDescription(double* sampleInterval, IUnitName** unit) = 0;  // 14
  virtual HRESULT STDMETHODCALLTYPE GetCapabilities(ULONG* flags) = 0;                // 15: 0x20000000
  virtual HRESULT STDMETHODCALLTYPE GetOutputKind(ULONG* kind) = 0;                   // 16: kOutputEvents or kOutputValues
  virtual HRESULT STDMETHODCALLTYPE GetTimebase(Timebase* timebase) = 0;              // 17
};

// Events as fixed-size records.
struct IEnumEventEx : IUnknown {
  // 3: at most bufferBytes / record size records before limit; position receives the
  // position after the last.
  virtual HRESULT STDMETHODCALLTYPE Next(ULONG bufferBytes, LONG limit, void* buffer, ULONG* count, LONG* position) = 0;
  // 4: positions on the first event of [rangeStart, rangeEnd) from position.
  virtual HRESULT STDMETHODCALLTYPE Seek(LONG backward, LONG position, LONG rangeStart, LONG rangeEnd) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetPosition(LONG* position) = 0;                  // 5
  virtual HRESULT STDMETHODCALLTYPE Skip(LONG count, LONG* skipped) = 0;              // 6
  virtual HRESULT STDMETHODCALLTYPE Clone(IEnumEventEx** out) = 0;                    // 7
  virtual HRESULT STDMETHODCALLTYPE GetRecordSize(ULONG* bytes) = 0;                  // 8
  virtual HRESULT STDMETHODCALLTYPE GetEventTypeId(ULONG* id) = 0;                    // 9
  virtual HRESULT STDMETHODCALLTYPE GetIndex(ULONG* index) = 0;                       // 10
  virtual HRESULT STDMETHODCALLTYPE GetTimebase(Timebase* timebase) = 0;              // 11
};

// An event that is an object (the averaged cycle).
struct IEventObject : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetTypeId(ULONG* id) = 0;                         // 3
  virtual HRESULT STDMETHODCALLTYPE GetValue(ULONG a, ULONG b, double* value) = 0;    // 4
  virtual HRESULT STDMETHODCALLTYPE Clone(IEventObject** out) = 0;                    // 5
};

// One record of an event-object output: the event's position and the object, of which the
// receiver owns one reference. 12 bytes on 32-bit targets, 16 on 64-bit ones (the pointer is
// aligned): take the size from sizeof, never from a constant.
struct EventObjectRecord {
  LONG sample;
  float fraction;
  IEventObject* object;
};
static_assert(offsetof(EventObjectRecord, fraction) == 4, "fraction after the sample");
static_assert(offsetof(EventObjectRecord, object) == 8, "the object after the fraction");
static_assert(sizeof(EventObjectRecord) == (sizeof(void*) == 8 ? 16 : 12), "12 bytes on i686, 16 on x86_64");

// Events as object records.
struct IEnumEventObjectEx : IUnknown {
  // 3: at most maxCount records (EventObjectRecord) before endPosition.
  virtual HRESULT STDMETHODCALLTYPE Next(ULONG maxCount, LONG endPosition, EventObjectRecord* records, ULONG* count,
                                         LONG* nextPosition) = 0;
  virtual HRESULT STDMETHODCALLTYPE Seek(LONG direction, LONG position, LONG rangeStart, LONG rangeEnd) = 0;  // 4
  virtual HRESULT STDMETHODCALLTYPE GetPosition(LONG* position) = 0;                  // 5
  virtual HRESULT STDMETHODCALLTYPE Skip(LONG count, LONG* skipped) = 0;              // 6
  virtual HRESULT STDMETHODCALLTYPE Clone(IEnumEventObjectEx** out) = 0;              // 7
  virtual HRESULT STDMETHODCALLTYPE GetIndex(ULONG* index) = 0;                       // 8
  virtual HRESULT STDMETHODCALLTYPE GetTimebase(Timebase* timebase) = 0;              // 9
};

// Sample values. Skip moves backwards for a negative count.
struct IEnumFloatEx : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Skip(LONG count, LONG* skipped) = 0;              // 3
  virtual HRESULT STDMETHODCALLTYPE Reset() = 0;                                      // 4
  virtual HRESULT STDMETHODCALLTYPE GetPosition(LONG* position) = 0;                  // 5
  virtual HRESULT STDMETHODCALLTYPE MoreAvailable(VARIANT_BOOL* more) = 0;            // 6
  virtual HRESULT STDMETHODCALLTYPE GetTimebase(Timebase* timebase) = 0;              // 7
  virtual HRESULT STDMETHODCALLTYPE Next(ULONG count, float* values, ULONG* written) = 0;  // 8
  virtual HRESULT STDMETHODCALLTYPE Clone(IEnumFloatEx** out) = 0;                    // 9
};

// A function that takes the variables object of the calculation it runs in (the
// averaged-waveform function); interface requests it cannot answer go to that object.
struct IMVNSetCalcVariables : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE SetVariables(ULONG reserved, IUnknown* variables) = 0;  // 3
};

// The host's enumerator of interfaces (of documents, comments, ...).
struct IEnumUnknowns : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Next(ULONG count, IUnknown** items, ULONG* fetched) = 0;  // 3 (count <= 16)
};

struct IGenericClassObject : IZEFClassObject {};

struct ICalcEnumClass2 : IZEFClassObject {
  virtual HRESULT STDMETHODCALLTYPE GetNameString(IMVNString** name) = 0;             // 7
  virtual HRESULT STDMETHODCALLTYPE GetDescription(IMVNString** description) = 0;     // 8
  virtual HRESULT STDMETHODCALLTYPE GetFlags(ULONG* flags) = 0;                       // 9
  // 10: writes 0 to its out argument; E_NOTIMPL.
  virtual HRESULT STDMETHODCALLTYPE Slot10(ULONG a1, ULONG a2, ULONG a3, ULONG a4, ULONG a5, ULONG a6, ULONG a7,
                                           IUnknown** out) = 0;
  virtual HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* host, ICalcEnum** out) = 0;  // 11
  virtual HRESULT STDMETHODCALLTYPE CreateAggregated(IUnknown* outer, IUnknown* host, IUnknown** out) = 0;  // 12
};

struct ICalcNumericParamsFuncClass : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetOtherNameCount(ULONG* count) = 0;              // 3
  virtual HRESULT STDMETHODCALLTYPE GetOtherName(ULONG index, IMVNString** name) = 0;  // 4
  virtual HRESULT STDMETHODCALLTYPE GetFunctionInfo(IMVNString** name, ULONG* id, ULONG* parameterCount,
                                                    ULONG* sourceCount, ULONG* firstKind, ULONG* secondKind) = 0;  // 5
  virtual HRESULT STDMETHODCALLTYPE GetParamInfo(ULONG index, double* upper, double* lower, ULONG* kind,
                                                 IMVNString** name) = 0;                // 6
  virtual HRESULT STDMETHODCALLTYPE AcceptsSourceKind(ULONG index, ULONG kinds) = 0;  // 7
};

// Settings objects of channel calculations, stored with the document.
struct IPersistObject : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Load(MVN::IBinInStream* stream) = 0;              // 3
  virtual HRESULT STDMETHODCALLTYPE Save(MVN::IBinOutStream* stream) = 0;             // 4
  virtual HRESULT STDMETHODCALLTYPE GetTypeId(ULONG* id) = 0;                         // 5
};

struct IPersistClassObject : IGenericClassObject {
  virtual HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** out) = 0;  // 7
  virtual HRESULT STDMETHODCALLTYPE CreateFromStream(ULONG reserved, MVN::IBinInStream* stream,
                                                     IPersistObject** out) = 0;          // 8
};

struct ICalculationClass : IGenericClassObject {
  virtual HRESULT STDMETHODCALLTYPE GetNameString(IMVNString** name) = 0;             // 7
  virtual HRESULT STDMETHODCALLTYPE GetDescription(IMVNString** description) = 0;     // 8
  virtual HRESULT STDMETHODCALLTYPE GetFlags(ULONG* flags) = 0;                       // 9
  // 10: S_OK when the user accepted new settings, S_FALSE when refused or cancelled.
  virtual HRESULT STDMETHODCALLTYPE EditSettings(HWND parent, IHostApplication* application, IUnknown* data,
                                                 IUnknown* selection, LONG outputChannel, ULONG hostValue,
                                                 IPersistObject* current, IPersistObject** out) = 0;
  virtual HRESULT STDMETHODCALLTYPE CreateCalculation(ULONG value1, ULONG value2, IUnknown* context,
                                                      IUnknown** out) = 0;               // 11
};

// The class object of a host calculation class (the formula calculation), by framework id.
struct IHostCalculationClass : IZEFClassObject {
  ZEF_RESERVED_SLOTS(7, 11)
  // 11: a calculation over the context (a data object or a calculation context).
  virtual HRESULT STDMETHODCALLTYPE CreateCalculation(IUnknown* context, ICalcEnum** out) = 0;
};

struct IChannelCalc : IUnknown {
  // 3: output receives the output description made by the host context (IChannelCalcHost op 4).
  virtual HRESULT STDMETHODCALLTYPE Describe(LONG record, ULONG a2, ULONG a3, IUnknown** output, Timebase* timebase,
                                             ULONG hostValue, ULONG* out) = 0;
  virtual HRESULT STDMETHODCALLTYPE Configure(IPersistObject* settings, VARIANT_BOOL createCalculation) = 0;  // 4
  virtual HRESULT STDMETHODCALLTYPE ApplySettings(ULONG reserved, IPersistObject* settings) = 0;   // 5
  virtual HRESULT STDMETHODCALLTYPE GetSettings(IPersistObject** out) = 0;            // 6
  virtual HRESULT STDMETHODCALLTYPE GetFlags(ULONG* flags) = 0;                       // 7
  virtual HRESULT STDMETHODCALLTYPE Slot8(ULONG a1, IUnknown** out) = 0;              // 8: E_NOTIMPL
  virtual HRESULT STDMETHODCALLTYPE GetOutputTitle(ULONG reserved, IMVNString** title) = 0;  // 9
  virtual HRESULT STDMETHODCALLTYPE Slot10(ULONG a1) = 0;                             // 10: S_OK
};

// One source channel of a channel calculation: {channel index, range code, kind word}.
struct CalcSourceInfo {
  LONG channel;
  ULONG rangeCode;  // 0xC0001000: the channel's samples
  ULONG kind;       // kKindSampleChannel or kKindEventChannel
};
static_assert(sizeof(CalcSourceInfo) == 12, "three 32-bit fields");
static_assert(offsetof(CalcSourceInfo, rangeCode) == 4 && offsetof(CalcSourceInfo, kind) == 8, "fields in order");

// The framework's channel feeder, created aggregated (framework op 3 with the framework id
// of GUID_HostObjectClass number 17). The out words of ops 3 and 5 are the feeder's; modules
// do not read them.
struct IChannelFeeder : IUnknown {
  // 3: the source channels the calculation reads.
  virtual HRESULT STDMETHODCALLTYPE SetSources(ULONG count, const CalcSourceInfo* sources, ULONG* out) = 0;
  ZEF_RESERVED_SLOT(4)
  // 5: the formula text of the calculation.
  virtual HRESULT STDMETHODCALLTYPE SetFormula(IMVNString* formula, ULONG* out) = 0;
  ZEF_RESERVED_SLOT(6)
  // 7: the channel calculation's creation values (its class object and the host's two
  // values), the host context and the calculation to feed from (held by the feeder).
  virtual HRESULT STDMETHODCALLTYPE SetCalculation(IUnknown* classObject, ULONG value2, ULONG value3,
                                                   IUnknown* context, ICalcEnum* calculation) = 0;
  ZEF_RESERVED_SLOTS(8, 10)
  // 10: runs the calculation over [start, end) of the data (the whole channel for the
  // range {0x7FFFFFFF, 0} .. {0, 0}).
  virtual HRESULT STDMETHODCALLTYPE Compute(IUnknown* dataObject, const SamplePosition* start,
                                            const SamplePosition* end) = 0;             // 10
  ZEF_RESERVED_SLOTS(11, 13)
  // 13: the largest and the smallest value computed; S_FALSE (both 0) when none was.
  virtual HRESULT STDMETHODCALLTYPE Finish(float* top, float* bottom) = 0;
};

// The host context a channel calculation is created with.
struct IChannelCalcHost : IUnknown {
  ZEF_RESERVED_SLOT(3)
  // 4: a new output description for a scale, an offset and a unit text.
  virtual HRESULT STDMETHODCALLTYPE CreateOutputDescription(double scale, double offset, IMVNString* unit, ULONG a4,
                                                            ULONG a5, IUnknown** out) = 0;
  ZEF_RESERVED_SLOTS(5, 9)
  virtual HRESULT STDMETHODCALLTYPE Attach(ULONG value2, ULONG value3, ULONG kind, IUnknown* object) = 0;  // 9
  ZEF_RESERVED_SLOTS(10, 12)
  // 12: an interface that answers ICalculationContext, with a reference.
  virtual HRESULT STDMETHODCALLTYPE GetContext(IUnknown** out) = 0;
};

// The host's calculation context (asked of the host context's op 12 result, or of the
// interface a data object's op 16 gives).
struct ICalculationContext : IUnknown {
  ZEF_RESERVED_SLOTS(3, 9)
  virtual HRESULT STDMETHODCALLTYPE Prepare(ULONG a1, LONG record, ULONG hostValue) = 0;  // 9
};

// A channel calculation's selection: op 8 gives its two positions.
struct ICalcSelection : IUnknown {
  ZEF_RESERVED_SLOTS(3, 8)
  virtual HRESULT STDMETHODCALLTYPE GetRange(SamplePosition* start, SamplePosition* end) = 0;  // 8
};

}  // namespace ZEF

MVN_DECLARE_IID(ZEF::ICalcEnum, IID_ICalcEnum, 0x6cc6cff7, 0xbbe5, 0x4f36, 0xb4, 0x92, 0x56, 0xd3, 0x5f, 0x50, 0xa8, 0x4e)
MVN_DECLARE_IID(ZEF::IEnumEventEx, IID_IEnumEventEx, 0x27d4b486, 0xe887, 0x4568, 0xb7, 0x05, 0x0a, 0x9d, 0x8f, 0xb2, 0x37, 0xe6)
MVN_DECLARE_IID(ZEF::IEventObject, IID_IEventObject, 0x32107ff4, 0xf91b, 0x4905, 0x83, 0xcf, 0x7d, 0x3c, 0x2e, 0x2f, 0x08, 0xeb)
MVN_DECLARE_IID(ZEF::IEnumEventObjectEx, IID_IEnumEventObjectEx, 0x6a817319, 0x90d9, 0x435f, 0xa5, 0x07, 0xf4, 0x09, 0xda, 0xea, 0xc9, 0xdc)
MVN_DECLARE_IID(ZEF::IEnumFloatEx, IID_IEnumFloatEx, 0xe0652fdb, 0x6e1a, 0x4b75, 0x8d, 0x7f, 0x41, 0x1a, 0x9c, 0x99, 0x9c, 0x91)
MVN_DECLARE_IID(ZEF::IMVNSetCalcVariables, IID_IMVNSetCalcVariables, 0x1cf2246c, 0xf23f, 0x408a, 0x8c, 0xc5, 0xb8, 0x9a, 0x1c, 0xab, 0xb0, 0xc2)
MVN_DECLARE_IID(ZEF::IEnumUnknowns, IID_IEnumUnknowns, 0xc381a8a9, 0x3983, 0x4f7e, 0xa7, 0xb8, 0xf4, 0x41, 0xc0, 0x1f, 0xe4, 0xab)
MVN_DECLARE_IID(ZEF::IGenericClassObject, IID_IGenericClassObject, 0xbfe176dd, 0xe37a, 0x4688, 0xa9, 0x72, 0x57, 0x0f, 0x3b, 0xa2, 0x0a, 0x69)
MVN_DECLARE_IID(ZEF::ICalcEnumClass2, IID_ICalcEnumClass2, 0xd5db9b3a, 0xc09e, 0x4de8, 0x89, 0x0a, 0x46, 0xaa, 0x9e, 0xb2, 0x8a, 0x57)
MVN_DECLARE_IID(ZEF::ICalcNumericParamsFuncClass, IID_ICalcNumericParamsFuncClass, 0x9d9697b5, 0x82ba, 0x4fb3, 0x9c, 0x92, 0x91, 0x85, 0xcf, 0x30, 0x8d, 0x88)
MVN_DECLARE_IID(ZEF::IPersistObject, IID_IPersistObject, 0xb4d64168, 0x8832, 0x4446, 0xa9, 0xd0, 0xc9, 0xf2, 0xcc, 0x41, 0x7a, 0xc5)
MVN_DECLARE_IID(ZEF::IPersistClassObject, IID_IPersistClassObject, 0xad693f49, 0x0fa3, 0x47d9, 0xa7, 0xf5, 0x30, 0x48, 0x48, 0x03, 0x7c, 0x5f)
MVN_DECLARE_IID(ZEF::ICalculationClass, IID_ICalculationClass, 0x715cada8, 0xf06b, 0x406f, 0x95, 0xa1, 0x8a, 0x42, 0x1d, 0x6d, 0x2a, 0x33)
MVN_DECLARE_IID(ZEF::IHostCalculationClass, IID_IHostCalculationClass, 0xe45f6bcd, 0x4257, 0x4387, 0x83, 0x62, 0xed, 0x16, 0xde, 0xf2, 0x20, 0x8a)
MVN_DECLARE_IID(ZEF::IChannelCalc, IID_IChannelCalc, 0x1341ecde, 0x4844, 0x4c3b, 0x83, 0xf6, 0x67, 0x5b, 0x24, 0x0a, 0xef, 0x78)
MVN_DECLARE_IID(ZEF::IChannelFeeder, IID_IChannelFeeder, 0xd19af6f1, 0xc369, 0x479c, 0xb9, 0xa0, 0xbc, 0xeb, 0x97, 0xef, 0x66, 0xfe)
MVN_DECLARE_IID(ZEF::IChannelCalcHost, IID_IChannelCalcHost, 0x4114ce00, 0x56da, 0x4c73, 0x8e, 0xb7, 0x22, 0x33, 0x15, 0xef, 0x0b, 0x9e)
MVN_DECLARE_IID(ZEF::ICalculationContext, IID_ICalculationContext, 0x1d5d182f, 0x18bb, 0x42ae, 0xa1, 0xca, 0x69, 0x97, 0x11, 0x4c, 0x3a, 0x59)
MVN_DECLARE_IID(ZEF::ICalcSelection, IID_ICalcSelection, 0x2571e15d, 0x8b45, 0x475b, 0x87, 0x8e, 0x79, 0xca, 0x65, 0xa9, 0xa3, 0xc2)
