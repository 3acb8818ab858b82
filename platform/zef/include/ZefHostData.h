#pragma once
// The host document and its recording as the module's document reaches them: the host
// document interface, the data object and its channel-data interface, selection, comments,
// progress, the analysis manager, online data, display preferences and child data.
//
// Decisions:
// - Range and kind codes (0xC0001100, 0xC0002000, 0x80000000, ...) are 32-bit words the host
//   defines; the module passes them through.
// - Positions cross as SamplePosition records, times as HostTime records, by pointer.
// - Texts the module passes are IMVNString; texts that come back are BSTRs.
// - Objects that a getter hands out come with one reference.
// - The host time of a position is the count of samples from the recording's start to it
//   (all records before it, then the sample); kEndOfData marks the end of the recorded data.
//   Every calculation enumerator works in record-relative samples instead; only the data
//   object's converters (ops 5, 6, 60, 61) and readers (op 62) take host times.
// - The host context a formula function is created with (ICalcEnumClass2::CreateInstance)
//   answers ICalcHostContext. Its data object is where the function finds its child data,
//   the channel-data interface (record lengths with the whole-record code) and the record
//   starts; the host never passes a null context. A data object that answers
//   ICalcHostContext itself is passed as the context directly, so its interfaces are also
//   the context's.
// - The data object's reader (op 62) answers both IHostDataReader and IEnumFloatEx; its
//   start and end are host times, and its positions are relative to its start.
#include <cstddef>

#include "platform/zef/include/ZefCalc.h"

namespace ZEF {

// The host document interface (asked of the host's creating object, and of the host
// document object a document registration gives).
struct IHostDocument : IUnknown {
  ZEF_RESERVED_SLOTS(3, 5)
  // 5: the print interface of the document (the "sub-interface" the views use).
  virtual HRESULT STDMETHODCALLTYPE GetSubInterface(IHostPrintDocument** out) = 0;
  // 6: the next object up the host's object chain, with a reference; null (S_FALSE) at the top.
  virtual HRESULT STDMETHODCALLTYPE GetParent(IHostDocument** out) = 0;
  // 7: the host document object (IHostObjectSource), the object that hands out framework
  // objects by id.
  virtual HRESULT STDMETHODCALLTYPE GetHostObject(IUnknown** out) = 0;
  // 8: the host's view of the document (it answers IHostSelection).
  virtual HRESULT STDMETHODCALLTYPE GetHostView(IUnknown** out) = 0;
  ZEF_RESERVED_SLOTS(9, 14)
  // 14: the format value of time texts (IHostDataObject::FormatTime).
  virtual HRESULT STDMETHODCALLTYPE GetTimeFormat(ULONG* format) = 0;
  ZEF_RESERVED_SLOT(15)
  // 16: the data object of the recording (IHostDataObject).
  virtual HRESULT STDMETHODCALLTYPE GetDataObject(IUnknown** out) = 0;
  ZEF_RESERVED_SLOTS(17, 19)
  // 19: a framework object of the document by framework id (GUID_HostObjectClass 2: the
  // trace display, which answers IHostTraceView).
  virtual HRESULT STDMETHODCALLTYPE GetObjectById(ULONG id, IUnknown** out) = 0;
  ZEF_RESERVED_SLOT(20)
  // 21: the document's services object (it answers IHostDisplayPreferences and IHostObjectStore).
  virtual HRESULT STDMETHODCALLTYPE GetServices(IUnknown** out) = 0;
  ZEF_RESERVED_SLOTS(22, 50)
  virtual HRESULT STDMETHODCALLTYPE GetObject50(IUnknown** out) = 0;                  // 50
  virtual HRESULT STDMETHODCALLTYPE GetObject51(IUnknown** out) = 0;                  // 51
  virtual HRESULT STDMETHODCALLTYPE GetObject52(IUnknown** out) = 0;                  // 52
  ZEF_RESERVED_SLOTS(53, 65)
  virtual HRESULT STDMETHODCALLTYPE GetObject65(ULONG reserved, IUnknown** out) = 0;  // 65
};

// What IHostDocument op 7 gives: framework objects of the document by framework id
// (GUID_HostDocumentEvents 0: the analysis manager).
struct IHostObjectSource : IUnknown {
  ZEF_RESERVED_SLOTS(3, 25)
  virtual HRESULT STDMETHODCALLTYPE GetObjectById(ULONG id, ULONG reserved, IUnknown** out) = 0;  // 25
};

// The host's trace display: op 4 scrolls it to a time (mode 1: centre it).
struct IHostTraceView : IUnknown {
  ZEF_RESERVED_SLOT(3)
  virtual HRESULT STDMETHODCALLTYPE ScrollTo(const HostTime* time, ULONG mode) = 0;   // 4
};

// The user's selection in the host view (the view of IHostDocument op 8).
// A channel's vertical range in the host view, in its units (top first).
struct ValueRange {
  double top;
  double bottom;
};

// The user's selection in the host view (the view of IHostDocument op 8). Showing a range
// as the selection takes three calls in this order: ClearSelection, SetSelection,
// SelectChannel.
struct IHostSelection : IUnknown {
  // 3: start and end are equal when nothing is selected.
  virtual HRESULT STDMETHODCALLTYPE GetSelection(ULONG reserved, SamplePosition* start, SamplePosition* end) = 0;
  // 4: makes [start, end) the selection.
  virtual HRESULT STDMETHODCALLTYPE SetSelection(ULONG reserved, const SamplePosition* start,
                                                 const SamplePosition* end) = 0;
  // 5: the view's horizontal compression in samples per pixel; S_FALSE when it has none.
  virtual HRESULT STDMETHODCALLTYPE GetCompression(double* samplesPerPixel) = 0;
  ZEF_RESERVED_SLOTS(6, 12)
  // 12: forgets the selection.
  virtual HRESULT STDMETHODCALLTYPE ClearSelection() = 0;
  ZEF_RESERVED_SLOTS(13, 16)
  // 16: the selection lies in this channel, shown over this range of values.
  virtual HRESULT STDMETHODCALLTYPE SelectChannel(ULONG reserved, LONG channel, const ValueRange* range) = 0;
};

// The settings preview's calculation service (GUID_HostPreviewServices 1): a calculation
// over a host document's recording, to which the caller gives its formula (ICalcEnum::Load).
struct IPreviewCalculationService : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE CreateCalculation(IUnknown* hostDocument, ICalcEnum** out) = 0;  // 3
};

// The calculation channels of a recording's data object (QueryInterface of IHostDataObject):
// temporary channels whose values are those of the calculation set on them (the preview
// message, PreviewMessageData), evaluated record by record as readers ask for them. They are
// not among the recording's channels (channel count, titles, the host's own windows) and are
// never saved with the host document. A channel id is (channel index, channel selector), as
// the trace-data interfaces name channels (ZefTraceData.h); the record data, the channel
// data and the comments of the recording accept it.
struct IHostCalculationChannels : IUnknown {
  // 3: a new calculation channel (reserved 0, VARIANT_FALSE, 0): its name in *name (a BSTR
  // the caller initialises) and its id.
  virtual HRESULT STDMETHODCALLTYPE CreateCalculationChannel(ULONG reserved, VARIANT_BOOL flag, ULONG reserved2,
                                                             BSTR* name, ULONG* channelIndex,
                                                             ULONG* channelSelector) = 0;
  // 4: gives a calculation channel back: the channel goes with its calculation and every
  // comment generated on it, and the comment generators of the data object hear that the
  // output they made from it is given up. E_INVALIDARG for an id the object did not hand out.
  virtual HRESULT STDMETHODCALLTYPE ReleaseCalculationChannel(ULONG channelIndex, ULONG channelSelector) = 0;
};

// What the preview message (GUID_HostPreviewServices 0) carries: a module sends it to a host
// document (IMessageHandler) to set a calculation on a calculation channel
// (IHostCalculationChannels), replacing the channel's earlier one; the host then drops the
// channel's values and the comments generated on it. The message's data words are the byte
// count, sizeof(PreviewMessageData), then this record, so the block holds the pointers at a
// 4-byte boundary: read it with memcpy. The pointers are the sender's, valid while the
// message is handled; the host takes references of its own for what it keeps.
struct PreviewMessageData {
  ICalcEnum* calculation;  // loaded with its formula
  IMVNString* unit;        // the unit text of the channel's values
  ULONG channelIndex;
  ULONG channelSelector;
};
static_assert(sizeof(PreviewMessageData) == 2 * sizeof(void*) + 8 &&
                  offsetof(PreviewMessageData, channelIndex) == 2 * sizeof(void*),
              "preview message layout");

// The end of the recorded data as a host time.
constexpr HostTime kEndOfData = {0xFFFFFFFF, 0xFFFF};

// Codes of record lengths and positions.
constexpr ULONG kWholeRecord = 0x80000000;     // IHostChannelData::GetRecordLength: every channel's length
constexpr ULONG kRecordRelative = 0xC0000000;  // IHostDataObject::TimeToSample: the sample within its record

// A reader of sample values from the data object (op 62). It also answers IEnumFloatEx.
struct IHostDataReader : IUnknown {
  ZEF_RESERVED_SLOTS(3, 8)
  // 8: the next count values; values past the data's end are NaN.
  virtual HRESULT STDMETHODCALLTYPE Read(ULONG count, float* values) = 0;
};

// What a formula function is created with: the recording it runs over.
struct ICalcHostContext : IUnknown {
  // 3: the data object (IHostDataObject, IHostChannelData, IChildDataContainer, IHostComments).
  virtual HRESULT STDMETHODCALLTYPE GetDataObject(IUnknown** out) = 0;
};

// The data object of a recording (host document op 16); it answers IHostChannelData,
// IOnlineDataRegistration, IHostComments, IChildDataContainer and IChannelDependencies.
struct IHostDataObject : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetBlockStart(ULONG* sample) = 0;                 // 3
  virtual HRESULT STDMETHODCALLTYPE GetBlockRecord(LONG* record) = 0;                 // 4
  // 5: the host time of a record's first sample.
  virtual HRESULT STDMETHODCALLTYPE GetRecordStartTime(LONG record, HostTime* time) = 0;
  // 6: a host time as a sample position (kRecordRelative: the sample within its record).
  virtual HRESULT STDMETHODCALLTYPE TimeToSample(ULONG code, const HostTime* time, LONG* sample) = 0;
  ZEF_RESERVED_SLOTS(7, 16)
  // 16: an interface that answers ICalculationContext.
  virtual HRESULT STDMETHODCALLTYPE GetCalculationContext(IUnknown** out) = 0;
  ZEF_RESERVED_SLOTS(17, 19)
  // 19: the sample interval of a record in seconds (-2: the record being sampled).
  virtual HRESULT STDMETHODCALLTYPE GetSampleInterval(LONG record, double* seconds) = 0;
  ZEF_RESERVED_SLOTS(20, 43)
  // 43: the unit object of a channel in a record (-2: the record being sampled).
  virtual HRESULT STDMETHODCALLTYPE GetUnitObject(ULONG code, LONG record, LONG channel, IUnitName** out) = 0;
  // 44: how a channel's stored steps convert to its units in a record (-2: any record):
  // value = (step + offset) x scale.
  virtual HRESULT STDMETHODCALLTYPE GetSampleScaling(ULONG code, LONG record, LONG channel, double* scale,
                                                     double* offset) = 0;
  ZEF_RESERVED_SLOTS(45, 47)
  virtual HRESULT STDMETHODCALLTYPE FormatTime(ULONG flags, ULONG format, const HostTime* time, BSTR* text) = 0;  // 47
  ZEF_RESERVED_SLOTS(48, 54)
  virtual HRESULT STDMETHODCALLTYPE GetDataInterface(ULONG reserved, IUnknown** out) = 0;  // 54
  ZEF_RESERVED_SLOTS(55, 60)
  virtual HRESULT STDMETHODCALLTYPE PositionToTime(const SamplePosition* position, HostTime* time) = 0;  // 60
  virtual HRESULT STDMETHODCALLTYPE TimeToPosition(const HostTime* time, SamplePosition* position) = 0;  // 61
  // 62: a reader (IHostDataReader and IEnumFloatEx) of a channel from the host time start to
  // end (kEndOfData: to the end of the data, growing while the host samples).
  virtual HRESULT STDMETHODCALLTYPE CreateReader(ULONG code, const HostTime* start, const HostTime* end, LONG channel,
                                                 ULONG reserved, IUnknown** out) = 0;
  ZEF_RESERVED_SLOTS(63, 72)
  // 72: the host object channel calculations are re-applied through.
  virtual HRESULT STDMETHODCALLTYPE GetCalculationHost(IUnknown** out) = 0;
  ZEF_RESERVED_SLOT(73)
  virtual HRESULT STDMETHODCALLTYPE GetRecordCount(LONG* count) = 0;                  // 74
};

// Sample counts, records and sources of the recording's channels.
struct IHostChannelData : IUnknown {
  ZEF_RESERVED_SLOTS(3, 7)
  virtual HRESULT STDMETHODCALLTYPE GetRecordCount(LONG* count) = 0;                  // 7
  ZEF_RESERVED_SLOT(8)
  // 9: the sample count of a channel in a record (channel 0 for the recording's first).
  virtual HRESULT STDMETHODCALLTYPE GetRecordLength(LONG channel, LONG record, LONG* length) = 0;
  // 10: the end of the recorded data (code 0x80000000).
  virtual HRESULT STDMETHODCALLTYPE GetChannelEnd(ULONG code, SamplePosition* end) = 0;
  // 11: the channel container (IHostChannelContainer).
  virtual HRESULT STDMETHODCALLTYPE GetChannelContainer(IUnknown** out) = 0;
  ZEF_RESERVED_SLOTS(12, 16)
  virtual HRESULT STDMETHODCALLTYPE GetUnitText(ULONG code, LONG record, LONG channel, BSTR* text) = 0;  // 16
  // 17: the channel's block object in a record; null when the channel holds no data there.
  virtual HRESULT STDMETHODCALLTYPE GetBlockObject(ULONG code, LONG record, LONG channel, IUnknown** out) = 0;
  ZEF_RESERVED_SLOT(18)
  virtual HRESULT STDMETHODCALLTYPE GetSampleInterval(ULONG code, LONG record, double* seconds) = 0;  // 19
  // 20: the range the host's trace view shows of a channel in a record (-2: the record being
  // sampled), in the channel's units; S_FALSE when the host has none.
  virtual HRESULT STDMETHODCALLTYPE GetDisplayRange(LONG channel, LONG record, double* top, double* bottom) = 0;
  ZEF_RESERVED_SLOTS(21, 32)
  // 32: a data source (IEnumFloatEx) over samples [start, end) of a record.
  virtual HRESULT STDMETHODCALLTYPE CreateSource(ULONG code, LONG channel, const SamplePosition* start,
                                                 const SamplePosition* end, ULONG reserved, IUnknown** out) = 0;
  ZEF_RESERVED_SLOTS(33, 44)
  virtual HRESULT STDMETHODCALLTYPE GetStartTime(LONG sample, LONG record, HostTime* time) = 0;  // 44
};

// The channels of a recording and their calculations.
struct IHostChannelContainer : IUnknown {
  ZEF_RESERVED_SLOTS(3, 10)
  virtual HRESULT STDMETHODCALLTYPE GetCalculation(ULONG code, LONG channel, IUnknown** out) = 0;  // 10
  virtual HRESULT STDMETHODCALLTYPE GetChannelCount(ULONG code, LONG* count) = 0;    // 11
};

// The titles of a recording's channels, asked of the host document object.
struct IHostChannelInfo : IUnknown {
  // 3: the title of a channel (code 0xC0000000 for both the range and the kind) as an
  // IMVNString with one reference: the one text of this interface family that comes back as
  // an IMVNString rather than a BSTR. A channel the recording does not have answers S_FALSE
  // and gives no text.
  virtual HRESULT STDMETHODCALLTYPE GetChannelTitle(ULONG rangeCode, LONG channel, ULONG kindCode,
                                                    IMVNString** title) = 0;
};

// The title of a document, asked of the host document object.
struct IHostDocumentName : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetTitle(BSTR* title) = 0;                        // 3
};

// The host's Tabulon sheet (GUID_HostObjectClass 11, handed out by the host document
// object's op 25 with 1). Rows and columns are 0-based; the sheet argument is always 1.
struct ITabulonSheet : IUnknown {
  ZEF_RESERVED_SLOTS(3, 15)
  // 15: a cell's text as an IMVNString with one reference (as IHostChannelInfo's titles);
  // null or empty for a free cell.
  virtual HRESULT STDMETHODCALLTYPE GetCellText(ULONG sheet, LONG row, LONG column, IMVNString** text) = 0;
  // 16: sets a cell's text; refresh VARIANT_TRUE redraws the sheet.
  virtual HRESULT STDMETHODCALLTYPE SetCellText(ULONG sheet, LONG row, LONG column, IMVNString* text,
                                                VARIANT_BOOL refresh) = 0;
};

// The host's clipboard service (framework service kServiceClipboard).
struct IHostClipboardService : IUnknown {
  ZEF_RESERVED_SLOTS(3, 8)
  // 8: tells the host that a module is about to put data on the clipboard (flags 0). It
  // neither opens nor empties the clipboard.
  virtual HRESULT STDMETHODCALLTYPE PrepareCopy(ULONG flags) = 0;
};

// Which channels depend on a channel (two bit sets of channels come back).
struct IChannelDependencies : IUnknown {
  ZEF_RESERVED_SLOTS(3, 17)
  virtual HRESULT STDMETHODCALLTYPE GetDependents(ULONG reserved, LONG channel, ULONG code, VARIANT_BOOL recursive,
                                                  IMVNBitset* first, IMVNBitset* second) = 0;  // 17
};

// The comments of a recording.
struct IHostComments : IUnknown {
  ZEF_RESERVED_SLOTS(3, 5)
  virtual HRESULT STDMETHODCALLTYPE RemoveTagged(ULONG tag) = 0;                      // 5
  // 6: the comments of a generating channel with a tag, from the whole recording.
  virtual HRESULT STDMETHODCALLTYPE RemoveGenerated(LONG channel, ULONG tag) = 0;
  // 7: the same, from records [first, end).
  virtual HRESULT STDMETHODCALLTYPE RemoveGeneratedInRecords(LONG channel, ULONG tag, LONG first, LONG end) = 0;
  // 8: an enumeration (IEnumUnknowns) of the comments of a channel from a position on.
  virtual HRESULT STDMETHODCALLTYPE EnumerateTagged(ULONG reserved, LONG channel, const SamplePosition* from,
                                                    LONG limit, ULONG tag, IUnknown** out) = 0;
  virtual HRESULT STDMETHODCALLTYPE BeginBatch(ULONG reserved) = 0;                   // 9
  virtual HRESULT STDMETHODCALLTYPE EndBatch() = 0;                                   // 10
  virtual HRESULT STDMETHODCALLTYPE AddComment(ULONG reserved, LONG channel, LONG sample, LONG record, ULONG tag,
                                               ULONG flags, COLORREF color, IMVNString* text) = 0;  // 11
};

// The host's progress service (GUID_HostObjectClass 16) and its indicators.
struct IProgressIndicator : IUnknown {
  ZEF_RESERVED_SLOT(3)
  // 4: a percentage; nonzero when the user cancelled.
  virtual LONG STDMETHODCALLTYPE ReportPercent(LONG percent) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetText(IMVNString* text) = 0;                    // 5
};

struct IProgressService : IUnknown {
  ZEF_RESERVED_SLOTS(3, 7)
  virtual HRESULT STDMETHODCALLTYPE CreateIndicator(ULONG kind, IMVNString* title, IMVNString* text, ULONG flags,
                                                    IProgressIndicator** out) = 0;      // 7
};

// The host's analysis manager (GUID_HostDocumentEvents 0).
struct IAnalysisManager : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Register(IMVNString* displayName, IMVNString* key, LONG* clientId) = 0;  // 3
  virtual HRESULT STDMETHODCALLTYPE Changed(LONG clientId) = 0;                       // 4
  // 5: hands the manager one of the client's interfaces (kind 0: its persistence object,
  // with whether it was loaded from the file). S_OK when the manager keeps it; it keeps it
  // without a reference until the client's document goes.
  virtual HRESULT STDMETHODCALLTYPE HandOver(LONG clientId, ULONG kind, IUnknown* object, VARIANT_BOOL flag) = 0;
  ZEF_RESERVED_SLOTS(6, 8)
  virtual HRESULT STDMETHODCALLTYPE IsActive(LONG clientId, VARIANT_BOOL* active) = 0;  // 8
  virtual HRESULT STDMETHODCALLTYPE ReportRange(LONG clientId, ULONG value, const SamplePosition* start,
                                                const SamplePosition* end) = 0;          // 9
};

// Online data while the host samples (implemented by the module's document).
struct IOnlineDataSink : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE CheckBeforeStart(BSTR* message, VARIANT_BOOL* allow) = 0;  // 3
  virtual HRESULT STDMETHODCALLTYPE SamplingStarted(ULONG reserved) = 0;              // 4
  // 5: the record that starts, a reserved word, its start time (seconds from the start of
  // the recording), seven words describing it, and whether it is analysed: twelve 32-bit
  // words on i686 (the time takes two), as the host has always passed them.
  virtual HRESULT STDMETHODCALLTYPE BlockStarted(LONG block, ULONG reserved, double time, ULONG w1, ULONG w2, ULONG w3,
                                                 ULONG w4, ULONG w5, ULONG w6, ULONG w7, VARIANT_BOOL analysed) = 0;
  virtual HRESULT STDMETHODCALLTYPE DataAppended(ULONG samples) = 0;                  // 6
  virtual HRESULT STDMETHODCALLTYPE BlockEnded(ULONG a1, ULONG a2) = 0;               // 7
  virtual HRESULT STDMETHODCALLTYPE SamplingStopped(ULONG reserved) = 0;              // 8
  virtual HRESULT STDMETHODCALLTYPE Slot9(ULONG a1, ULONG a2) = 0;                    // 9: S_OK
  virtual HRESULT STDMETHODCALLTYPE Slot10() = 0;                                     // 10: E_NOTIMPL
  virtual HRESULT STDMETHODCALLTYPE Slot11() = 0;                                     // 11: E_NOTIMPL
  virtual HRESULT STDMETHODCALLTYPE SetCallback(IUnknown* callback) = 0;              // 12
  virtual HRESULT STDMETHODCALLTYPE GetInterval(ULONG* value) = 0;                    // 13: 200
  virtual HRESULT STDMETHODCALLTYPE Slot14(ULONG a1, ULONG a2, ULONG a3, ULONG* out) = 0;  // 14
};

struct IOnlineDataRegistration : IUnknown {
  // 3: the host calls the sink while it samples; it keeps the sink without a reference, so
  // the sink's owner revokes it (op 4) before it goes.
  virtual HRESULT STDMETHODCALLTYPE Register(IOnlineDataSink* sink) = 0;
  virtual HRESULT STDMETHODCALLTYPE Unregister(IOnlineDataSink* sink) = 0;            // 4
};

// Display preferences by id, and an optional colour mapping.
struct IHostDisplayPreferences : IUnknown {
  ZEF_RESERVED_SLOTS(3, 12)
  virtual HRESULT STDMETHODCALLTYPE GetInteger(ULONG id, LONG* value) = 0;            // 12
  ZEF_RESERVED_SLOTS(13, 18)
  virtual HRESULT STDMETHODCALLTYPE GetSetting(ULONG id, LONG* value) = 0;            // 18
  ZEF_RESERVED_SLOT(19)
  virtual HRESULT STDMETHODCALLTYPE GetValue(ULONG id, LONG* value) = 0;              // 20
};

struct IHostColorMapping : IUnknown {
  ZEF_RESERVED_SLOTS(3, 6)
  virtual HRESULT STDMETHODCALLTYPE MapColor(ULONG value, COLORREF* color) = 0;       // 6
};

// What a "show comment" message (kMessageShowComment2) carries: the comment (an object of
// the comment service's enumeration) and a value the host reads with it.
struct IShowComment2Message : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetComment(IUnknown** comment) = 0;             // 3
  virtual HRESULT STDMETHODCALLTYPE GetValue(ULONG* value) = 0;                     // 4
};

// The host's change sink of a document: op 4 with the stored cookie.
struct IHostChangeSink : IUnknown {
  ZEF_RESERVED_SLOT(3)
  virtual HRESULT STDMETHODCALLTYPE Changed(ULONG cookie) = 0;                        // 4
};

// The document's object store (keys from IFrameworkObjectFactory::CreateObjectFor).
struct IHostObjectStore : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Store(IUnknown* key, IUnknown* object) = 0;       // 3
};

// The host's channel-calculation message (GUID_HostServiceClass 11).
struct IChannelCalcMessage : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Set(ULONG classId, LONG channel, IPersistObject* settings) = 0;  // 3
};

// The type of a channel's calculation (op 9 gives its type id).
struct IHostCalculationType : IUnknown {
  ZEF_RESERVED_SLOTS(3, 9)
  virtual HRESULT STDMETHODCALLTYPE GetTypeId(ULONG* id) = 0;                         // 9
};

// A host calculation of a channel: op 4 recalculates it.
struct IHostChannelCalculation : IUnknown {
  ZEF_RESERVED_SLOT(3)
  virtual HRESULT STDMETHODCALLTYPE Recalculate(LONG channel, VARIANT_BOOL all) = 0;  // 4
};

// The host file's registration of a document's persistence object.
struct IHostFileRegistration : IUnknown {
  ZEF_RESERVED_SLOTS(3, 7)
  virtual HRESULT STDMETHODCALLTYPE RegisterPersistence(IUnknown* hostDocument, ULONG a2, IUnknown* persistence,
                                                        ULONG a4, ULONG a5, BSTR* name) = 0;  // 7
  // 8: the host file no longer saves or loads the persistence object (kept without a
  // reference, like the registration of op 7).
  virtual HRESULT STDMETHODCALLTYPE UnregisterPersistence(IUnknown* persistence) = 0;
};

// Child data a module attaches to a data object (the result caches).
struct IKymoDataChildData : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetTypeId(ULONG* id) = 0;                         // 3
  virtual HRESULT STDMETHODCALLTYPE CreateNew(ULONG a1, ULONG a2, ULONG a3, ULONG a4, ULONG a5, IUnknown* data,
                                              IKymoDataChildData** out) = 0;           // 4
  virtual HRESULT STDMETHODCALLTYPE InvalidateFrom(ULONG a1, ULONG a2, ULONG a3, ULONG a4, ULONG a5, LONG first,
                                                   LONG end) = 0;                      // 5
  virtual HRESULT STDMETHODCALLTYPE RecordsChanged(ULONG a1, LONG x, LONG y) = 0;     // 6
  virtual HRESULT STDMETHODCALLTYPE ChannelRecordsChanged(ULONG a1, ULONG flags, LONG channel, ULONG a4, ULONG a5,
                                                          ULONG a6, ULONG a7, ULONG a8, ULONG a9, LONG first,
                                                          LONG end) = 0;               // 7
};

struct IChildDataContainer : IUnknown {
  ZEF_RESERVED_SLOTS(3, 14)
  virtual HRESULT STDMETHODCALLTYPE Attach(IKymoDataChildData* child) = 0;            // 14
  virtual HRESULT STDMETHODCALLTYPE Find(ULONG typeId, IKymoDataChildData** out) = 0;  // 15
};

// Comments generated on demand (the module's comment function).
struct IDynamicCommentGenerator : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetOutputChannels(ULONG kind, LONG channel, IMVNBitset* channels) = 0;  // 3
  virtual HRESULT STDMETHODCALLTYPE NeedsGeneration(ULONG kind, LONG channel, LONG outputChannel, ULONG reserved,
                                                    LONG record, LONG rangeFirst, LONG rangeEnd) = 0;  // 4
  virtual HRESULT STDMETHODCALLTYPE Notify(ULONG flags, LONG channel, ULONG a3, ULONG a4) = 0;  // 5
};

}  // namespace ZEF

MVN_DECLARE_IID(ZEF::IHostDocument, IID_IHostDocument, 0x9636c473, 0xe293, 0x4c77, 0x9a, 0x34, 0xfd, 0xbb, 0x1d, 0xcb, 0x45, 0x64)
MVN_DECLARE_IID(ZEF::IHostObjectSource, IID_IHostObjectSource, 0x6a9dfe35, 0xda9c, 0x4a91, 0x87, 0xf3, 0x83, 0xa9, 0xbc, 0x3f, 0x5c, 0x6f)
MVN_DECLARE_IID(ZEF::IHostTraceView, IID_IHostTraceView, 0x2de2a7ec, 0x25d0, 0x49bd, 0xa3, 0x1d, 0x0a, 0xfb, 0x6b, 0x31, 0x4a, 0x80)
MVN_DECLARE_IID(ZEF::IHostSelection, IID_IHostSelection, 0x8bb611bb, 0x5205, 0x4ed4, 0xac, 0xff, 0xc4, 0xc4, 0x60, 0xd4, 0xa0, 0x6e)
MVN_DECLARE_IID(ZEF::IPreviewCalculationService, IID_IPreviewCalculationService, 0xd5354fa7, 0x8d3c, 0x4ac0, 0x8c, 0xf5, 0x61, 0x8a, 0x7f, 0x06, 0x50, 0x95)
MVN_DECLARE_IID(ZEF::IHostCalculationChannels, IID_IHostCalculationChannels, 0x6c0e3f58, 0x2b9d, 0x4e71, 0x93, 0xa4, 0x1f, 0x5d, 0xc2, 0x87, 0x0b, 0xe6)
MVN_DECLARE_IID(ZEF::IHostDataReader, IID_IHostDataReader, 0x0ba1217f, 0x5d5e, 0x4ec6, 0xb7, 0x2a, 0xc1, 0x40, 0xf9, 0xff, 0x31, 0x90)
MVN_DECLARE_IID(ZEF::ICalcHostContext, IID_ICalcHostContext, 0x5b0c7e91, 0x3d2a, 0x4f6e, 0x9a, 0x14, 0x6e, 0x28, 0xc3, 0x71, 0x0b, 0x5d)
MVN_DECLARE_IID(ZEF::IHostDataObject, IID_IHostDataObject, 0x0ce6c367, 0xfce6, 0x48c2, 0xaa, 0x15, 0xba, 0x6f, 0xc0, 0xcd, 0x93, 0x17)
MVN_DECLARE_IID(ZEF::IHostChannelData, IID_IHostChannelData, 0x4eea9d5b, 0x43b4, 0x4d5d, 0x81, 0xb9, 0x07, 0xed, 0x43, 0x9b, 0x9d, 0x3f)
MVN_DECLARE_IID(ZEF::IHostChannelContainer, IID_IHostChannelContainer, 0x5639c321, 0x6214, 0x4171, 0xac, 0x56, 0x86, 0x87, 0x8a, 0xc2, 0x41, 0xaa)
MVN_DECLARE_IID(ZEF::IHostChannelInfo, IID_IHostChannelInfo, 0x9c1f4e27, 0x3b6a, 0x4d18, 0x95, 0x2e, 0x6b, 0x0d, 0x71, 0xc4, 0xa8, 0x53)
MVN_DECLARE_IID(ZEF::IHostDocumentName, IID_IHostDocumentName, 0x2a2c6d18, 0x802f, 0x4284, 0xb3, 0xa6, 0x9a, 0xb5, 0x10, 0x28, 0x07, 0x78)
MVN_DECLARE_IID(ZEF::ITabulonSheet, IID_ITabulonSheet, 0x8488c940, 0x3b70, 0x49be, 0xa3, 0xe1, 0x65, 0x89, 0xe3, 0xcc, 0xdc, 0xe2)
MVN_DECLARE_IID(ZEF::IHostClipboardService, IID_IHostClipboardService, 0xc571fdf0, 0x54a2, 0x41e5, 0xa4, 0x6e, 0xd8, 0x5c, 0x35, 0x32, 0x3a, 0xb0)
MVN_DECLARE_IID(ZEF::IChannelDependencies, IID_IChannelDependencies, 0x3e86ac8f, 0x6f90, 0x4571, 0xb0, 0x41, 0xef, 0xc1, 0x1a, 0xdf, 0x7a, 0x5c)
MVN_DECLARE_IID(ZEF::IHostComments, IID_IHostComments, 0x07651293, 0x96f6, 0x465a, 0xbe, 0x37, 0x5f, 0x3f, 0xdc, 0x8d, 0x04, 0xf1)
MVN_DECLARE_IID(ZEF::IProgressIndicator, IID_IProgressIndicator, 0x8dc14161, 0xf301, 0x43fa, 0xba, 0xdd, 0x2e, 0x6f, 0x1f, 0x65, 0xdd, 0x4f)
MVN_DECLARE_IID(ZEF::IProgressService, IID_IProgressService, 0x15a18c5c, 0x6125, 0x4259, 0x96, 0x39, 0x80, 0xba, 0x0b, 0x27, 0xff, 0xc0)
MVN_DECLARE_IID(ZEF::IAnalysisManager, IID_IAnalysisManager, 0x388f5b5b, 0x39e8, 0x4cd6, 0x9b, 0xbf, 0xe3, 0xd8, 0xa1, 0x4c, 0x05, 0x7a)
MVN_DECLARE_IID(ZEF::IOnlineDataSink, IID_IOnlineDataSink, 0xc39c8efa, 0x47a1, 0x4104, 0xbf, 0xb5, 0x4b, 0xbb, 0x7a, 0xf7, 0xe2, 0x9c)
MVN_DECLARE_IID(ZEF::IOnlineDataRegistration, IID_IOnlineDataRegistration, 0x1216284c, 0x042c, 0x4389, 0xbb, 0x09, 0xd3, 0x44, 0xef, 0xa2, 0xce, 0xaa)
MVN_DECLARE_IID(ZEF::IHostDisplayPreferences, IID_IHostDisplayPreferences, 0x0ae52286, 0xb0a4, 0x458f, 0x9b, 0x43, 0xa2, 0x9f, 0x9b, 0x80, 0xc9, 0xbb)
MVN_DECLARE_IID(ZEF::IHostColorMapping, IID_IHostColorMapping, 0xe4e21f53, 0x1a4c, 0x4076, 0x8e, 0x94, 0x81, 0x63, 0x11, 0xea, 0xeb, 0xe9)
MVN_DECLARE_IID(ZEF::IShowComment2Message, IID_IShowComment2Message, 0x3c1f5a2e, 0x9b47, 0x4d6a, 0x8e, 0x21, 0x5f, 0x0a, 0x7c, 0xd3, 0x46, 0x19)
MVN_DECLARE_IID(ZEF::IHostChangeSink, IID_IHostChangeSink, 0x879b6d1b, 0x2796, 0x4163, 0xb6, 0x9c, 0x73, 0xab, 0xb9, 0x30, 0x33, 0xe0)
MVN_DECLARE_IID(ZEF::IHostObjectStore, IID_IHostObjectStore, 0x299e2a3d, 0x55f9, 0x4e4b, 0x87, 0xc3, 0xf8, 0x0b, 0x1d, 0xb7, 0xe8, 0x4b)
MVN_DECLARE_IID(ZEF::IChannelCalcMessage, IID_IChannelCalcMessage, 0x41b01632, 0xeee2, 0x4b87, 0xb0, 0x0f, 0x80, 0x79, 0x8e, 0x3c, 0x77, 0x8d)
MVN_DECLARE_IID(ZEF::IHostCalculationType, IID_IHostCalculationType, 0xf5409c90, 0x690e, 0x400d, 0x9d, 0xea, 0xbf, 0xc2, 0xc9, 0x52, 0xf9, 0xe2)
MVN_DECLARE_IID(ZEF::IHostChannelCalculation, IID_IHostChannelCalculation, 0x8aaa60f0, 0xa748, 0x40b0, 0xb8, 0x32, 0xdc, 0xdd, 0x50, 0x40, 0x61, 0xa0)
MVN_DECLARE_IID(ZEF::IHostFileRegistration, IID_IHostFileRegistration, 0x3be08028, 0x106f, 0x4c6a, 0x88, 0xf0, 0xc7, 0xbf, 0x8e, 0xf6, 0xa3, 0x3b)
MVN_DECLARE_IID(ZEF::IKymoDataChildData, IID_IKymoDataChildData, 0xce3460b5, 0x5610, 0x4df4, 0x82, 0x1c, 0x01, 0xbc, 0x10, 0xb3, 0xe0, 0x41)
MVN_DECLARE_IID(ZEF::IChildDataContainer, IID_IChildDataContainer, 0x908a72f0, 0x94f9, 0x46ae, 0xbc, 0x1a, 0xeb, 0x04, 0x88, 0x85, 0x76, 0xe7)
MVN_DECLARE_IID(ZEF::IDynamicCommentGenerator, IID_IDynamicCommentGenerator, 0x4d8562a2, 0xc47b, 0x41da, 0x9d, 0x45, 0xd7, 0x5e, 0xe7, 0x3a, 0x9d, 0x72)
