// The objects the module's static initialisers build while the library loads (inside
// DllMain). C++ orders construction only within one file, so every listed object of the
// module is defined here, in the reverse of its registration order (the static lists run
// head first, that is in the reverse order of construction). Nothing here may let an
// exception out, and nothing touches the framework from a static destructor. The start-up
// objects of the binding (palettes, font map) come with hostbinding/StartupObjects.cpp.
#include "analysis/chancalc/CalcEnumNumericParamsClass.h"
#include "analysis/chancalc/ChanCalc.h"
#include "analysis/functions/CommentEnum.h"
#include "analysis/functions/FunctionCatalogue.h"
#include "analysis/module/ModuleStrings.h"
#include "analysis/functions/VSAlign.h"
#include "analysis/functions/VSAnalysis.h"
#include "analysis/functions/VSAverage.h"
#include "analysis/functions/VSRegion.h"
#include "analysis/functions/VSShowAverage.h"
#include "hostbinding/messages/MessageClass.h"
#include "hostbinding/framework/ModuleGuids.h"
#include "resources/StringIds.h"

namespace {

// The generated comments' text, loaded first.
[[maybe_unused]] const MVN::String& commentText = Vasora::Comments::CommentText();

// The formula functions' class objects, registered in the reverse of this order.
CalcEnums::CalcEnumNumericParamsClass<Vasora::Comments::CommentEnum> commentClass(Vasora::kCommentInfo);
CalcEnums::CalcEnumNumericParamsClass<VSEnums::VSAlign> alignClass(Vasora::kAlignInfo);
CalcEnums::CalcEnumNumericParamsClass<VSEnums::VSAverage> averageClass(Vasora::kAverageInfo);
CalcEnums::CalcEnumNumericParamsClass<VSEnums::VSShowAverage> showAverageClass(Vasora::kShowAverageInfo);
CalcEnums::CalcEnumNumericParamsClass<VSEnums::VSRegion> regionClass(Vasora::kRegionInfo);
CalcEnums::CalcEnumNumericParamsClass<VSEnums::VSAnalysis> analysisClass(Vasora::kAnalysisInfo);

// The channel calculation, registered before the functions, its settings class first (made
// while the calculation's class object is built). Its texts are loaded before it is built.
ChannelCalcDescriptor chanCalcDescriptor{Vasora::ModuleString(IDS_CHANCALC_NAME),
                                         Vasora::ModuleString(IDS_CHANCALC_DESCRIPTION),
                                         0,
                                         &Vasora::ChanCalcGUID,
                                         0,
                                         1,
                                         0,
                                         0};
CalcClass<Vasora::ChanCalc> chanCalcClass(chanCalcDescriptor);

// The message classes, registered "VS_Analyze" first. Each takes its id while the library
// loads, as the host expects (the registry is asked during load).
constexpr wchar_t kMessageCategory[] = L"Vasora";

MVN::MsgIdMessageClassObject<MsgIdClass<&Vasora::GUID_VSTableViewEx, 0>> tableViewCopyToTabulon(
    L"VS_TableView_CopyToTabulon", kMessageCategory,
    L"Copies data from the selected rows in the Vasora Table View to the Tabulon.", 0, false, 0, L"");
MVN::MsgIdMessageClassObject<MsgIdClass<&Vasora::CVPDocGUID, 1>> clearAnalysis(
    L"VS_ClearAnalysis", kMessageCategory, L"Clears analysis of channel or selection", 0, false, 0, L"");
MVN::MsgIdMessageClassObject<MsgIdClass<&Vasora::CVPDocGUID, 2>> analyze(
    L"VS_Analyze", kMessageCategory, L"Analyze channel or selection", 0, false, 0, L"");

}  // namespace
