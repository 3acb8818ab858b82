#pragma once
// Automation texts of framework messages: the text that reproduces a message in the host's
// automation language, written through the host's writer and builders, the conversion of
// automation arguments to framework ids, and the description lines of a message class.
// Every text built here uses the classic locale, never the user's.
#include <vector>

#include "foundation/String.h"
#include "foundation/StringStream.h"
#include "platform/zef/include/Zef.h"

namespace MVN {
namespace Automation {

// An OStringStream imbued with the classic locale.
class ClassicOStringStream : public OStringStream {
 public:
  ClassicOStringStream();
};

}  // namespace Automation
}  // namespace MVN

// Writer flags.
constexpr ULONG kAutomationNoComments = 0x10000000;  // the block form writes no Begin/End lines
constexpr ULONG kAutomationCommentLine = 0x20000000;  // added to the flags of a comment line

// Parameter type codes of the call builder.
constexpr LONG kParameterPlain = 0;
constexpr LONG kParameterByReference = 1;
constexpr LONG kParameterString = 2;
constexpr LONG kParameterSafeArray = 3;
constexpr LONG kParameterRect = 4;
constexpr LONG kParameterBool = 5;

// The framework id named by an automation argument: a VARIANT that is not a BSTR is first
// converted to one with the US English locale (1033); a failed conversion throws XMVN with
// its result. The text goes to the id registry (op 7); *id is 0 unless it answers.
void VariantToZEFId(const VARIANT& argument, ULONG* id);
// The id registry's text of an id (op 6) in double quotes.
MVN::String ZEFIdToQuotedText(ULONG id);
// The parameter triples of a message: "ZEFId,ViewType,<quoted target id>" for a message
// that has a view target (flag kMessageHasViewTarget), else empty.
MVN::String MessageParametersToText(ZEF::IMessage* message);

// Splits at commas; a comma inside opener .. closer belongs to a group, whose pieces are
// joined with ", " and lose the markers. An empty opener means no groups.
std::vector<MVN::String> SplitAutomationFields(const MVN::String& text, const MVN::String& opener,
                                               const MVN::String& closer);
// Whether position limit of text lies inside an opener .. closer group.
bool IsInsideGroup(const MVN::String& text, int limit, const MVN::String& opener, const MVN::String& closer);
// Every non-overlapping occurrence of find, left to right, replaced.
MVN::String ReplaceAll(const MVN::String& text, const MVN::String& find, const MVN::String& replacement);
// "string" 2, "safearray" 3, "rect" 4, "bool" 5, anything else 0 (case-sensitive).
LONG ParameterTypeCode(const MVN::String& type);

// Writes the automation call of a message (or of the class without parameters when message
// is null) through the writer; S_OK when there is nothing to write.
HRESULT WriteAutomationCall(ZEF::IMessage* message, const MVN::String& className, ZEF::IAutomationWriter* writer,
                            ULONG flags);
// The same call with its parameters prepared as statements of their own (the form of
// safearray and rect parameters), between Begin and End comment lines.
HRESULT WriteAutomationBlock(const std::vector<MVN::String>& fields, const MVN::String& objectName,
                             const MVN::String& className, ZEF::IAutomationWriter* writer, ULONG flags);
// The text of an array statement of name with the comma-separated elements of values.
MVN::String WriteArrayElements(const MVN::String& name, const MVN::String& values, ZEF::IAutomationWriter* writer);
// The description lines of a class: its name, its description when there is one, and the
// parameter lines of parameters (triples, as in a call) when it is not empty.
void WriteClassDescription(const MVN::String& name, const MVN::String& description, const MVN::String& parameters,
                           ZEF::ILineSink* sink, ULONG argument);
