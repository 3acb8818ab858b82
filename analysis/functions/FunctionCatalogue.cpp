/*
 * Constant tables that describe the module's six formula functions to the host's calculation
 * engine. Each function has a descriptor and a parameter list, joined with its second name and
 * kind words in one FunctionInfo. The infos refer to descriptors and lists instead of copying
 * them, so those need static storage. Arguments are positional: the rows must stay in the order in
 * which the builders of FormulaText.cpp write them.
 */
#include "analysis/functions/FunctionCatalogue.h"

#include <cfloat>

#include "hostbinding/framework/ModuleGuids.h"
#include "platform/zef/include/Zef.h"

namespace Vasora {

namespace {

constexpr ULONG kValues = ZEF::kKindSampleChannel;
constexpr ULONG kEvents = ZEF::kKindEventChannel;
// Both bounds are exact as doubles, so a parameter with this range admits every 32-bit integer.
constexpr double kInt32Lowest = -2147483648.0;
constexpr double kInt32Highest = 2147483647.0;
// Upper limits that admit -1, the module's own "no limit".
constexpr double kNoLimitAllowed = -2.0;

CalcFunctionDescriptor alignDescriptor{L"VSAlignV", L"Calculates the alignment points for the Vasora module.", 0,
                                       &GUID_VSAnalysisFunctions, 7, 0};
CalcFunctionDescriptor averageDescriptor{L"VSAverage", L"Calculates the averages for the Vasora module.", 0,
                                         &GUID_VSAnalysisFunctions, 8, 0};
CalcFunctionDescriptor showAverageDescriptor{L"VSShowAverage", L"Shows the averages for the Vasora module.", 0,
                                             &GUID_VSAnalysisFunctions, 9, 0};
CalcFunctionDescriptor analysisDescriptor{L"VSAnalysisV",
                                          L"Calculates the interesting quantities for the Vasora module.", 0,
                                          &GUID_VSAnalysisFunctions, 10, 0};
CalcFunctionDescriptor regionDescriptor{L"VSRegion", L"Limits calculation to the given region.", 0,
                                        &GUID_VSAnalysisFunctions, 11, 0};
CalcFunctionDescriptor commentDescriptor{L"VSComment", L"VS Comment Adding Enumerator", 0, &GUID_VSCommentFunctions,
                                         0, 0};

const FunctionParameter alignParameters[] = {
    {L"Source Channel", 0, 0},
    {L"Events Channel", 0, 0},
};
// BuildAverageFormula writes 0 , -1 , 0 , 600 when all cycles count as good. The -1 lands in Max
// Height and is in range only because that row starts at -2.
const FunctionParameter averageParameters[] = {
    {L"SourceChannel", 0, 0},
    {L"AlignEvents", 0, 0},
    {L"NumToAvg", 0, 10000},
    {L"Min Height", 0, DBL_MAX},
    {L"Max Height", kNoLimitAllowed, DBL_MAX},
    {L"Min Period (seconds)", 0, DBL_MAX},
    {L"Max Period (seconds)", kNoLimitAllowed, DBL_MAX},
};
const FunctionParameter showAverageParameters[] = {
    {L"VSAverageEvents", 0, 0},
};
// The ECG row stays a source even when the formula writes 0 there, so the numbers after it keep
// their positions.
const FunctionParameter analysisParameters[] = {
    {L"SourceChannel", 0, 0},
    {L"ECGSourceChannel", 0, 0},
    {L"OutParamNum", 0, 16},
    {L"ForceEventsAtAvgStart", 0, 1},
    {L"UseB", 0, 1},
    {L"TauFitEnd", -DBL_MAX, DBL_MAX},
    {L"ECGMode", 0, 2},
    {L"UseEORNan", 0, 1},
    {L"DicroticNotch", 0, 1},
};
const FunctionParameter regionParameters[] = {
    {L"SourceChannel", 0, 0},
    {L"EventSourceChannel", 0, 0},
    {L"Start (record)", kInt32Lowest, kInt32Highest},
    {L"Start (sample)", kInt32Lowest, kInt32Highest},
    {L"End (record)", kInt32Lowest, kInt32Highest},
    {L"End (sample)", kInt32Lowest, kInt32Highest},
};
// Channels count from 1 here. BuildCommentFormula caps its zero-based computed channel at 31
// before adding 1, so 40 becomes 32, the highest CalcGenChan admitted.
const FunctionParameter commentParameters[] = {
    {L"EventSource", 0, 0},
    {L"CalcGenChan", 1, 32},
    {L"CommentOutChan", 1, 32},
};

// Takes the count from the array's type, so a new row updates parameterCount by itself. The source
// count in each info is written by hand and must equal the number of leading 0 / 0 rows.
template <size_t N>
constexpr ULONG CountOf(const FunctionParameter (&)[N]) {
  return static_cast<ULONG>(N);
}

}  // namespace

const FunctionInfo kAlignInfo{alignDescriptor, L"VSAlignA", alignParameters, CountOf(alignParameters), 2,
                              kValues,         kEvents,     kValues,         kEvents};
const FunctionInfo kAverageInfo{averageDescriptor, L"VSAvg", averageParameters, CountOf(averageParameters), 2,
                                kValues,           kEvents,  kValues,           kEvents};
const FunctionInfo kShowAverageInfo{showAverageDescriptor,
                                    L"VSShowAvg",
                                    showAverageParameters,
                                    CountOf(showAverageParameters),
                                    1,
                                    kValues,
                                    kEvents,
                                    kEvents,
                                    kEvents};
// Parameter 0 is of the event kind although its row is named SourceChannel, because the formula
// passes the average function's output there.
const FunctionInfo kAnalysisInfo{analysisDescriptor, L"VSAnalysisA", analysisParameters, CountOf(analysisParameters),
                                 2,                  kValues,        kEvents,            kEvents,
                                 kValues};
const FunctionInfo kRegionInfo{regionDescriptor, L"VSRgn", regionParameters, CountOf(regionParameters), 2,
                               0,                kEvents,  kValues,          kEvents};
// The first kind word is 0: the parameter text has no name index in front, just the two channel
// numbers.
const FunctionInfo kCommentInfo{commentDescriptor, L"VSCom", commentParameters, CountOf(commentParameters), 1,
                                0,                 kEvents,  kEvents,           kValues};

}  // namespace Vasora
