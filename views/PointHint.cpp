/*
 * Fills the four placeholders of a format string, one argument at a time, with a scatter point's
 * values.
 */
#include "views/PointHint.h"

#include "foundation/FormatStream.h"
#include "foundation/LocaleInfo.h"

namespace Vasora::Views {

MVN::String PointHintText(const MVN::String& format, double height, const wchar_t* units,
                          const wchar_t* listSeparator, double duration) {
  MVN::OFormatStringStream text(format);
  // The user's locale goes in before the first number is written, since it sets the decimal
  // separator.
  text.Arg().imbue(MVN::LocaleInfo::Instance().UserLocale());
  text.Arg() << height;
  text.EndArgument();
  text.Arg() << units;
  text.EndArgument();
  text.Arg() << listSeparator;
  text.EndArgument();
  text.Arg() << duration;
  text.EndArgument();
  return text.Str();
}

}  // namespace Vasora::Views
