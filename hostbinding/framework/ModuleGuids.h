#pragma once
// The module's own id classes. The values are fixed for good: the host identifies the
// module's document class, view classes, messages and stored documents by them.
#include "platform/zef/include/ZefIds.h"

namespace Vasora {

// 0 the document class; commands 2..13; messages 1 "VS_ClearAnalysis", 2 "VS_Analyze".
inline constexpr GUID CVPDocGUID = ZEF_GUID(0x116325ca, 0x03d8, 0x4339, 0x81, 0x41, 0xf6, 0x84, 0xe2, 0xc3, 0xf2, 0x30);
// 1 the Table View class; message 0 "VS_TableView_CopyToTabulon".
inline constexpr GUID GUID_VSTableViewEx = ZEF_GUID(0x0ca304e5, 0x4dfe, 0x4ea3, 0xbb, 0xbb, 0xc4, 0xeb, 0xd0, 0x8a, 0x3f, 0x57);
// 1 the Classifier View class.
inline constexpr GUID GUID_VSClassifierView = ZEF_GUID(0xb1675461, 0x778a, 0x4f36, 0x8e, 0xbb, 0xac, 0x08, 0x4b, 0xbe, 0x33, 0xcd);
// 1 the Analysis View class.
inline constexpr GUID GUID_VSAnalysisView = ZEF_GUID(0xad3a1c58, 0x54ab, 0x43c9, 0x9b, 0x8b, 0x17, 0x71, 0x6f, 0xf6, 0x8a, 0xac);
// Event record types: 2 alignment events, 4 analysis events.
inline constexpr GUID GUID_VSEventType = ZEF_GUID(0x2acc0d88, 0x5687, 0x498a, 0x9e, 0x86, 0x54, 0x26, 0x75, 0x0c, 0x2a, 0x61);
// 0 the channel-calculation class; 1 its settings class and settings type.
inline constexpr GUID ChanCalcGUID = ZEF_GUID(0x7d70a2ed, 0xb3f7, 0x4dba, 0xb5, 0xf5, 0xfc, 0x57, 0xaa, 0x80, 0xa2, 0x8f);
// 0 the tag of every comment the module writes.
inline constexpr GUID GUID_CommentTag = ZEF_GUID(0x65620ed4, 0x60f6, 0x45d7, 0xbe, 0xee, 0x83, 0xed, 0x5f, 0xda, 0xf2, 0x2e);

}  // namespace Vasora
