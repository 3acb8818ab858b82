#pragma once
// Class ids, GUIDs and constant framework ids of the ZEF host framework.
//
// Decisions that bind module and host alike:
// - The values of the host's class ids, interface ids and GUIDs are this SDK's own; they
//   are chosen once here and never change (documents and messages refer to them).
// - A framework id is (16-bit class id << 16) | number. Class ids that the id registry
//   assigns to GUIDs at run time are never 0 (0 is the module's "failed" value) and stay
//   below 0x8000, so they never collide with the host's constant classes 0x8000 and up.
#include <windows.h>

#define ZEF_GUID(l, w1, w2, b1, b2, b3, b4, b5, b6, b7, b8) \
  { l, w1, w2, { b1, b2, b3, b4, b5, b6, b7, b8 } }

namespace ZEF {

// Class objects the host program registers before it loads a module (CoGetClassObject).
inline constexpr GUID CLSID_ZEFFrameWork = ZEF_GUID(0x51eba846, 0x5aee, 0x4d45, 0xa8, 0x31, 0x95, 0xb1, 0xae, 0xc0, 0x43, 0xab);
inline constexpr GUID CLSID_HostApplication = ZEF_GUID(0x461fb79e, 0x1417, 0x4f35, 0xbf, 0xaa, 0xd7, 0x9c, 0xf2, 0xd1, 0x4b, 0xf3);
inline constexpr GUID CLSID_UnitTestRegistry = ZEF_GUID(0x3114b6ed, 0x335b, 0x4d9a, 0xb6, 0x7e, 0x90, 0xfe, 0xaf, 0xfe, 0xfb, 0x6b);

// Categories a class object reports through IZEFClassObject::GetCategory.
inline constexpr GUID CATID_DocumentClasses = ZEF_GUID(0x177ec6dd, 0xf6e6, 0x4bd1, 0x82, 0xa2, 0x33, 0x65, 0xa6, 0x28, 0x18, 0x29);
inline constexpr GUID CATID_ViewClasses = ZEF_GUID(0xdd11b66f, 0xedae, 0x4728, 0xa9, 0xaf, 0x66, 0xe5, 0xbc, 0x9f, 0x9e, 0xd5);
inline constexpr GUID CATID_FormulaFunctionClasses = ZEF_GUID(0xf4672d84, 0x317c, 0x4ce4, 0x86, 0xcf, 0x34, 0xe6, 0xf4, 0x34, 0x0e, 0x1c);
inline constexpr GUID CATID_CalculationClasses = ZEF_GUID(0x75c73150, 0x79d0, 0x4a51, 0xa0, 0x8e, 0x16, 0xa4, 0xd3, 0xef, 0x4c, 0xf9);
inline constexpr GUID CATID_SettingsClasses = ZEF_GUID(0xa43e35c4, 0x8c6b, 0x4a16, 0xb1, 0x1a, 0xae, 0x7c, 0xb4, 0xa4, 0x58, 0x84);

// The host's id classes; each is turned into a class id by the id registry.
inline constexpr GUID GUID_HostEventClass = ZEF_GUID(0x9261fd7e, 0x710b, 0x48c7, 0x80, 0xd4, 0xf1, 0x41, 0xc4, 0xfe, 0xbb, 0x77);        // data and document notifications
inline constexpr GUID GUID_HostDocumentEvents = ZEF_GUID(0xa1256621, 0x5202, 0x408f, 0xa5, 0x53, 0x04, 0xc0, 0xd8, 0xac, 0x23, 0x19);    // 0 analysis manager; notifications 5..7
inline constexpr GUID GUID_HostObjectClass = ZEF_GUID(0x7db9cc4f, 0x2205, 0x4a51, 0xac, 0xb6, 0x02, 0x0b, 0x9c, 0x9c, 0x63, 0xa2);       // 2 cycle display, 9 drag-scale factory, 11 Tabulon, 16 progress, 17 channel feeder
inline constexpr GUID GUID_HostServiceClass = ZEF_GUID(0x48570b68, 0x774e, 0x4449, 0xb2, 0x41, 0xf1, 0x5c, 0xf8, 0x09, 0x6f, 0xe0);      // 11 channel-calculation re-application
inline constexpr GUID GUID_HostFormulaClass = ZEF_GUID(0x241bf623, 0x7b1b, 0x4b09, 0x81, 0x7c, 0x56, 0xaf, 0x86, 0x9f, 0xfb, 0x62);      // 0 the formula calculation class
inline constexpr GUID GUID_HostUnitsClass = ZEF_GUID(0x856d71ec, 0x6921, 0x41a5, 0x8f, 0x15, 0x96, 0xda, 0xf0, 0x40, 0xe2, 0x66);        // 0 the units service
inline constexpr GUID GUID_HostPreviewServices = ZEF_GUID(0x07662aaf, 0x2ada, 0x45e9, 0xb3, 0x5e, 0xe2, 0xc0, 0x33, 0xc8, 0xf3, 0x1e);   // 0 preview message, 1 preview calculation service

// Numbers of the host's id classes that modules use.
constexpr USHORT kHostObjectCycleDisplay = 2;
constexpr USHORT kHostObjectDragScaleFactory = 9;
constexpr USHORT kHostObjectTabulon = 11;
constexpr USHORT kHostObjectProgress = 16;
constexpr USHORT kHostObjectChannelFeeder = 17;
constexpr USHORT kHostServiceChannelCalcRefresh = 11;
constexpr USHORT kHostFormulaCalculation = 0;
constexpr USHORT kHostUnitsService = 0;
constexpr USHORT kHostPreviewMessage = 0;
constexpr USHORT kHostPreviewCalculationService = 1;
constexpr USHORT kHostDocumentAnalysisManager = 0;
// Notifications of a host document (GUID_HostDocumentEvents): the analysis manager's requests.
constexpr USHORT kHostDocumentClearRequest = 5;    // no words
constexpr USHORT kHostDocumentAnalyzeRequest = 6;  // no words
constexpr USHORT kHostDocumentRangeRequest = 7;    // one word, handed back with the range
// Notifications of a recording (GUID_HostEventClass) and their parameter words.
constexpr USHORT kHostEventDisplay = 4;             // none
constexpr USHORT kHostEventChannelChanged = 6;      // channel, three more
constexpr USHORT kHostEventTableRefresh = 8;        // none
constexpr USHORT kHostEventDataEdited = 14;         // sample, record, two more
constexpr USHORT kHostEventDataEditedComments = 16; // sample, record, two more
constexpr USHORT kHostEventCommentsChanged = 18;    // three words
constexpr USHORT kHostEventChannelReplaced = 20;    // channel
constexpr USHORT kHostEventChannelRemoved = 22;     // channel
constexpr USHORT kHostEventChannelSettings = 34;    // two words, then the channel
// Notifications of the trace panes (GUID_HostEventClass), sent through a data pane's subject.
constexpr USHORT kHostEventChannelScaleDragged = 46;  // {channel, selector, side, word}: a scale drag ended
constexpr USHORT kHostEventAutoScaleRequest = 47;     // {channel, selector, side}: a scale asked to fit

// Framework services by constant id (IZEFFrameWork::GetService).
constexpr ULONG kServiceMessageFactory = 0x80000007;
constexpr ULONG kServiceFrameworkObjectFactory = 0x8000000A;
constexpr ULONG kServiceViewClassRegistration = 0x8000000F;
constexpr ULONG kServiceDocumentRegistration = 0x80000011;
constexpr ULONG kServiceDocumentClassRegistration = 0x80000012;
constexpr ULONG kServiceCommandFactory = 0x80000013;
constexpr ULONG kServiceCommandBinding = 0x80000014;
constexpr ULONG kServiceClipboard = 0x8000001A;

// Host commands.
constexpr ULONG kCommandPrint = 0x80170000;
constexpr ULONG kCommandViewEnabler = 0x80170001;
constexpr ULONG kCommandCopy = 0x80170004;
constexpr ULONG kCommandTableViewEnabler = 0x80170008;

// Host messages (what the host means by them is its own; the views' maps bind them).
constexpr ULONG kMessageViewCommand = 0x80010000;  // data {4, view class id}: open a view
constexpr ULONG kMessageCopy = 0x80010008;
constexpr ULONG kMessagePrint = 0x8001000B;
constexpr ULONG kMessagePrintOther = 0x8001000C;
constexpr ULONG kMessagePrintDocument = 0x8001000D;  // the view calls print interface op 7
constexpr ULONG kMessageView0E = 0x8001000E;

// Framework messages the module sends (what the host does with them is its own).
constexpr ULONG kMessageShowComment2 = 0x800C005A;    // show a comment (IShowComment2Message) in the trace view
constexpr ULONG kMessageChannelDisplay = 0x800C004A;  // data {817, channel, top f64, bottom f64}, to the data interface

// Display preferences (IHostDisplayPreferences) by id.
constexpr ULONG kPrefCycleTimeWithDate = 0x800C0044;  // GetInteger: nonzero puts the dated time text first

// Host notifications.
constexpr ULONG kNotifyDocument = 0x80000000;
constexpr ULONG kNotifyTableView7 = 0x80140007;
constexpr ULONG kNotifyTableViewA = 0x8014000A;
constexpr ULONG kNotifyTableViewB = 0x8014000B;
constexpr ULONG kNotifyTableViewD = 0x8014000D;

// Events of the object-debug subject.
constexpr ULONG kObjectCreated = 0x80030000;
constexpr ULONG kObjectDestroyed = 0x80030003;

// Output kinds of calculations (ICalcEnum::GetOutputKind).
constexpr ULONG kOutputValues = 0x801B0001;
constexpr ULONG kOutputEvents = 0x801B0002;

// Kind words of the calculation language.
constexpr ULONG kKindSampleChannel = 0x80000000;
constexpr ULONG kKindEventChannel = 0x40000000;

// Message flags (IMessage::GetFlags).
constexpr ULONG kMessageHasViewTarget = 0x40;     // the message answers IViewTarget
constexpr ULONG kMessageNotToOwnSender = 0x8;     // handlers skip a message their own sender sent

}  // namespace ZEF
