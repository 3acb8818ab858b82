#pragma once
// The text the Classifier Plot shows for the scatter point under the pointer: the cycle's
// height with the pressure units and its duration, in the user's number format.
#include "foundation/String.h"

namespace Vasora::Views {

// format holds %1 (height), %2 (units), %3 (list separator) and %4 (duration), as the
// module's string IDS_POINT_HINT does; the numbers are written with 6 significant digits and
// the user's decimal separator.
MVN::String PointHintText(const MVN::String& format, double height, const wchar_t* units,
                          const wchar_t* listSeparator, double duration);

}  // namespace Vasora::Views
