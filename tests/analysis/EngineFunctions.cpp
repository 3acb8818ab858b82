/*
 * Makes the module's calculation functions available to the test host's formula engine. Each
 * function has one class object built from its catalogue entry, and Register adds these to the
 * framework's list. Objects already in the list are skipped, so several test suites in one process
 * can call Register without adding duplicates.
 */
#include "tests/analysis/EngineFunctions.h"

#include <algorithm>
#include <initializer_list>

#include "analysis/CalcEnumNumericParamsClass.h"
#include "analysis/CommentEnum.h"
#include "analysis/FunctionCatalogue.h"
#include "analysis/VSAlign.h"
#include "analysis/VSAnalysis.h"
#include "analysis/VSAverage.h"
#include "analysis/VSRegion.h"
#include "analysis/VSShowAverage.h"
#include "platform/zef/Framework.h"
#include "tests/support/HostFixture.h"

namespace EngineFunctions {
namespace {

// Register recognises these objects by their addresses in the framework's list, so they are static
// and stay the same from call to call.
CalcEnums::CalcEnumNumericParamsClass<VSEnums::VSAlign> alignClass(Vasora::kAlignInfo);
CalcEnums::CalcEnumNumericParamsClass<VSEnums::VSRegion> regionClass(Vasora::kRegionInfo);
CalcEnums::CalcEnumNumericParamsClass<VSEnums::VSAverage> averageClass(Vasora::kAverageInfo);
CalcEnums::CalcEnumNumericParamsClass<VSEnums::VSAnalysis> analysisClass(Vasora::kAnalysisInfo);
CalcEnums::CalcEnumNumericParamsClass<VSEnums::VSShowAverage> showClass(Vasora::kShowAverageInfo);
CalcEnums::CalcEnumNumericParamsClass<Vasora::Comments::CommentEnum> commentClass(Vasora::kCommentInfo);

}  // namespace

void Register() {
  ZefStandIn::Framework& framework = HostFixture::Host().framework();
  for (CalcEnums::NumericParamsClassBase* c : std::initializer_list<CalcEnums::NumericParamsClassBase*>{
           &alignClass, &regionClass, &averageClass, &analysisClass, &showClass, &commentClass})
    if (std::find(framework.ClassObjects().begin(), framework.ClassObjects().end(),
                  static_cast<IUnknown*>(c->GetClassObject())) == framework.ClassObjects().end())
      framework.RegisterClassObject(c->GetClassObject());
}

}  // namespace EngineFunctions
