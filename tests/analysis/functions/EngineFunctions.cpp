/*
 * Keeps one class object per formula function at namespace scope and hands the framework those it
 * does not hold yet. The objects have static storage, so they stay alive from one test to the
 * next. Each is looked up by its address before it is registered, so a second call adds nothing
 * and a formula run can begin with one.
 */
#include "tests/analysis/functions/EngineFunctions.h"

#include <algorithm>
#include <initializer_list>

#include "analysis/chancalc/CalcEnumNumericParamsClass.h"
#include "analysis/functions/CommentEnum.h"
#include "analysis/functions/FunctionCatalogue.h"
#include "analysis/functions/VSAlign.h"
#include "analysis/functions/VSAnalysis.h"
#include "analysis/functions/VSAverage.h"
#include "analysis/functions/VSRegion.h"
#include "analysis/functions/VSShowAverage.h"
#include "platform/zef/Framework.h"
#include "tests/support/HostFixture.h"

namespace EngineFunctions {
namespace {

CalcEnums::CalcEnumNumericParamsClass<VSEnums::VSAlign> alignClass(Vasora::kAlignInfo);
CalcEnums::CalcEnumNumericParamsClass<VSEnums::VSRegion> regionClass(Vasora::kRegionInfo);
CalcEnums::CalcEnumNumericParamsClass<VSEnums::VSAverage> averageClass(Vasora::kAverageInfo);
CalcEnums::CalcEnumNumericParamsClass<VSEnums::VSAnalysis> analysisClass(Vasora::kAnalysisInfo);
CalcEnums::CalcEnumNumericParamsClass<VSEnums::VSShowAverage> showClass(Vasora::kShowAverageInfo);
CalcEnums::CalcEnumNumericParamsClass<Vasora::Comments::CommentEnum> commentClass(Vasora::kCommentInfo);

}  // namespace

void Register() {
  ZefStandIn::Framework& framework = HostFixture::Host().framework();
  // The objects are instances of different template classes, so the list names their common base
  // class for one loop to cover them.
  for (CalcEnums::NumericParamsClassBase* c : std::initializer_list<CalcEnums::NumericParamsClassBase*>{
           &alignClass, &regionClass, &averageClass, &analysisClass, &showClass, &commentClass})
    if (std::find(framework.ClassObjects().begin(), framework.ClassObjects().end(),
                  static_cast<IUnknown*>(c->GetClassObject())) == framework.ClassObjects().end())
      framework.RegisterClassObject(c->GetClassObject());
}

}  // namespace EngineFunctions
