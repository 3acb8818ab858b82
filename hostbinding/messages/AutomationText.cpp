/*
 * Turns a message into text in the host's automation language and prints the description lines of
 * message classes. WriteAutomationCall gets the message's parameters as one comma-separated text,
 * splits it into fields and feeds them to a call builder as (type, name, value) triples. When it
 * meets a safearray or rect, it hands all the fields to WriteAutomationBlock, which starts again
 * with a builder of its own. WriteClassDescription reads the same triples but prints only their
 * names.
 */
#include "hostbinding/messages/AutomationText.h"

#include <locale>
#include <string_view>

#include "foundation/XMVN.h"
#include "hostbinding/framework/ComPtr.h"
#include "hostbinding/framework/FrameworkAccess.h"

namespace MVN {
namespace Automation {

// A new stream takes the global C++ locale, which may group digits with commas, and a comma would
// later be read as a field separator.
ClassicOStringStream::ClassicOStringStream() { imbue(std::locale::classic()); }

}  // namespace Automation
}  // namespace MVN

namespace {

// The locale automation arguments are converted in: US English.
constexpr LCID kAutomationLocale = 1033;
// Group markers of parameter values.
constexpr wchar_t kGroupOpener[] = L"{{";
constexpr wchar_t kGroupCloser[] = L"}}";
// An array element written as an empty group stands for 0.
constexpr wchar_t kEmptyElement[] = L"{{}}";
// The line break of comment lines.
constexpr wchar_t kLineBreak[] = L"\r\n";
// The labels of description lines, padded to one width.
constexpr wchar_t kNameLabel[] = L"Name:        ";
constexpr wchar_t kDescriptionLabel[] = L"Description: ";
constexpr wchar_t kParametersLabel[] = L"Parameters:  ";
// Must equal the length of each label above ("Name:" and 8 blanks make 13), so that parameter
// lines without a label line up under the first.
constexpr int kLabelWidth = 13;

// Nothing is copied, so the view is valid only while the string lives unchanged.
std::wstring_view View(const MVN::String& text) { return std::wstring_view(text.c_str(), text.Length()); }
MVN::String Piece(std::wstring_view text) { return MVN::String(text.data(), static_cast<int>(text.size())); }

// A VARIANT cleared when it goes.
class OwnedVariant {
 public:
  OwnedVariant() { VariantInit(&value); }
  // A copy would share the BSTR, and both destructors would free it.
  OwnedVariant(const OwnedVariant&) = delete;
  OwnedVariant& operator=(const OwnedVariant&) = delete;
  ~OwnedVariant() { VariantClear(&value); }
  VARIANT value;
};

// One (type, name, value) triple of a parameter text.
struct Parameter {
  MVN::String name;
  MVN::String value;
  LONG code;
};

// Reads three fields from index first, which must all exist. The type is lowered because
// ParameterTypeCode is case-sensitive. A comma would end a field, so names carry it as ";" and
// values as ";;": the fields Rect, a;b and 1;;2 give name "a,b", value "1,2" and code 4.
Parameter ParameterOf(const std::vector<MVN::String>& fields, size_t first) {
  MVN::String type = fields[first];
  type.MakeLower();
  return {ReplaceAll(fields[first + 1], L";", L","), ReplaceAll(fields[first + 2], L";;", L","),
          ParameterTypeCode(type)};
}

bool IsBlockType(LONG code) { return code == kParameterSafeArray || code == kParameterRect; }

MVN::String Concatenated(std::initializer_list<const wchar_t*> parts) {
  MVN::String text;
  for (const wchar_t* part : parts) text.Append(part);
  return text;
}

}  // namespace

void VariantToZEFId(const VARIANT& argument, ULONG* id) {
  *id = 0;
  // Declared outside the branch because text may point into it until name is built.
  OwnedVariant converted;
  const VARIANT* text = &argument;
  // A BSTR by reference has VT_BYREF set as well, so it takes the conversion path like a number
  // does.
  if (V_VT(&argument) != VT_BSTR) {
    HRESULT result = VariantChangeTypeEx(&converted.value, const_cast<VARIANT*>(&argument), kAutomationLocale, 0,
                                         VT_BSTR);
    if (FAILED(result)) throw XMVN(result);
    text = &converted.value;
  }
  MVN::String name(V_BSTR(text));
  if (ZEF::IGuidIdMap* registry = GetGuidIdMap()) registry->TextToId(0, name.Interface(), id);
}

MVN::String ZEFIdToQuotedText(ULONG id) {
  MVN::String text;
  if (ZEF::IGuidIdMap* registry = GetGuidIdMap()) registry->IdToText(0, id, text.BSTROut());
  MVN::Automation::ClassicOStringStream quoted;
  quoted << L'"' << text << L'"';
  return quoted.Str();
}

MVN::String MessageParametersToText(ZEF::IMessage* message) {
  ULONG flags = 0;
  message->GetFlags(&flags);
  if (!(flags & ZEF::kMessageHasViewTarget)) return MVN::String();
  auto target = MVN::COMPtr<ZEF::IViewTarget>::Query(message);
  ULONG id = 0;
  if (!target || FAILED(target->GetTargetId(&id))) return MVN::String();
  MVN::Automation::ClassicOStringStream text;
  // Lowered, the type "zefid" matches no special type, so the value goes to the builder as
  // kParameterPlain; that is why it is quoted here.
  text << L"ZEFId" << L',' << L"ViewType" << L',' << ZEFIdToQuotedText(id);
  return text.Str();
}

// Walks the groups from the start; one that opens before limit without closing before it contains
// limit. Groups do not nest, as the first closer ends one. In a,{{b,c}},d the comma at 5 is inside
// (opener at 2, closer at 7). For the comma at 9 the search resumes at 9, finds no opener and
// answers false.
bool IsInsideGroup(const MVN::String& text, int limit, const MVN::String& opener, const MVN::String& closer) {
  if (opener.IsEmpty()) return false;
  std::wstring_view all = View(text);
  size_t from = 0;
  for (;;) {
    size_t open = all.find(View(opener), from);
    if (open == std::wstring_view::npos || open >= static_cast<size_t>(limit)) return false;
    size_t close = all.find(View(closer), open + opener.Length());
    if (close == std::wstring_view::npos || close >= static_cast<size_t>(limit)) return true;
    from = close + closer.Length();
  }
}

// For a,{{b,c}},d the first comma ends field "a", the second starts a group with "b", and the
// third closes it with "c}}", giving "b, c"; the rest, "d", is the last field. Empty text gives no
// fields, while a trailing comma gives an empty last one.
std::vector<MVN::String> SplitAutomationFields(const MVN::String& text, const MVN::String& opener,
                                               const MVN::String& closer) {
  std::vector<MVN::String> fields;
  if (text.IsEmpty()) return fields;
  std::wstring_view all = View(text);
  MVN::String group;
  bool collecting = false;
  size_t position = 0;
  // Closes the group being collected with its last piece.
  auto closeGroup = [&](std::wstring_view last) {
    size_t marker = closer.IsEmpty() ? std::wstring_view::npos : last.find(View(closer));
    if (marker != std::wstring_view::npos) {
      group.Append(L", ");
      group.Append(Piece(last.substr(0, marker)));
      group.Append(Piece(last.substr(marker + closer.Length())));
    } else {
      group.Append(Piece(last));
    }
    fields.push_back(group);
    group = MVN::String();
    collecting = false;
  };
  for (size_t comma = all.find(L','); comma != std::wstring_view::npos; comma = all.find(L',', position)) {
    std::wstring_view piece = all.substr(position, comma - position);
    if (IsInsideGroup(text, static_cast<int>(comma), opener, closer)) {
      if (!collecting) {
        size_t open = piece.find(View(opener));
        group = Piece(open == std::wstring_view::npos ? piece : piece.substr(open + opener.Length()));
        collecting = true;
      } else {
        group.Append(L", ");
        group.Append(Piece(piece));
      }
    } else if (collecting) {
      closeGroup(piece);
    } else {
      fields.push_back(Piece(piece));
    }
    position = comma + 1;
  }
  std::wstring_view rest = all.substr(position);
  if (collecting)
    closeGroup(rest);
  else
    fields.push_back(Piece(rest));
  return fields;
}

MVN::String ReplaceAll(const MVN::String& text, const MVN::String& find, const MVN::String& replacement) {
  // An empty find would match without moving position on, and the loop would not end.
  if (find.IsEmpty()) return text;
  std::wstring_view all = View(text);
  MVN::String result;
  size_t position = 0;
  for (size_t found = all.find(View(find)); found != std::wstring_view::npos; found = all.find(View(find), position)) {
    result.Append(Piece(all.substr(position, found - position)));
    result.Append(replacement);
    // The search resumes behind the match in the source, so replacements are not searched again:
    // replacing ";;" by "," turns ";;;" into ",;".
    position = found + find.Length();
  }
  result.Append(Piece(all.substr(position)));
  return result;
}

LONG ParameterTypeCode(const MVN::String& type) {
  if (type == L"string") return kParameterString;
  if (type == L"safearray") return kParameterSafeArray;
  if (type == L"rect") return kParameterRect;
  if (type == L"bool") return kParameterBool;
  return kParameterPlain;
}

HRESULT WriteAutomationCall(ZEF::IMessage* message, const MVN::String& className, ZEF::IAutomationWriter* writer,
                            ULONG flags) {
  MVN::String values = message ? MessageParametersToText(message) : MVN::String();
  MVN::String objectName;
  writer->GetObjectName(0, objectName.BSTROut());
  if (objectName.IsEmpty() || className.IsEmpty()) return S_OK;
  MVN::COMPtr<ZEF::IAutomationCallBuilder> builder;
  writer->GetCallBuilder(0, builder.Out());
  if (!builder) return S_OK;
  HRESULT begun = builder->BeginCall(objectName.Interface(), className.Interface());
  std::vector<MVN::String> fields = SplitAutomationFields(values, kGroupOpener, kGroupCloser);
  // Zero fields pass this test, and the call is written without parameters. An incomplete triple
  // writes nothing and returns the result of BeginCall.
  if (fields.size() % 3 != 0) return begun;
  for (size_t i = 0; i < fields.size(); i += 3) {
    Parameter parameter = ParameterOf(fields, i);
    // Parameters added so far are lost with this builder, so the block form needs all the fields,
    // not just the remaining ones.
    if (IsBlockType(parameter.code)) return WriteAutomationBlock(fields, objectName, className, writer, flags);
    builder->AddParameter(parameter.name.Interface(), parameter.value.Interface(), parameter.code);
  }
  MVN::String text;
  builder->GetText(text.BSTROut());
  return writer->Write(text.Interface(), flags);
}

// Statements are written as their parameters are met and the call only after the loop, so each
// name is set before the call refers to it. Array texts are not written separately; they go into
// the call as the parameter's value.
HRESULT WriteAutomationBlock(const std::vector<MVN::String>& fields, const MVN::String& objectName,
                             const MVN::String& className, ZEF::IAutomationWriter* writer, ULONG flags) {
  bool comments = !(flags & kAutomationNoComments);
  MVN::COMPtr<ZEF::IAutomationCallBuilder> builder;
  writer->GetCallBuilder(0, builder.Out());
  // Tested before the Begin line, so a missing builder leaves no Begin without its End.
  if (!builder) return S_OK;
  if (comments)
    writer->Write(Concatenated({L"' Begin ", className, kLineBreak}).Interface(), flags | kAutomationCommentLine);
  builder->BeginCall(objectName.Interface(), className.Interface());
  for (size_t i = 0; i + 2 < fields.size(); i += 3) {
    Parameter parameter = ParameterOf(fields, i);
    if (IsBlockType(parameter.code)) {
      MVN::String elements = WriteArrayElements(parameter.name, parameter.value, writer);
      builder->AddParameter(parameter.name.Interface(), elements.Interface(), parameter.code);
      continue;
    }
    // A statement of its own, passed to the call by reference under its name.
    int blank = parameter.name.FindAnyOf(0, L" ");
    // Cuts the name at its first blank: "Area x" becomes "Area".
    MVN::String name = blank < 0 ? parameter.name : parameter.name.SubString(0, blank);
    MVN::COMPtr<ZEF::IAutomationCallBuilder> statement;
    writer->GetStatementBuilder(0, statement.Out());
    if (statement) {
      statement->SetName(name.Interface());
      statement->AddParameter(name.Interface(), parameter.value.Interface(), parameter.code);
      MVN::String text;
      statement->GetText(text.BSTROut());
      writer->Write(text.Interface(), flags);
    }
    builder->AddParameter(name.Interface(), name.Interface(), kParameterByReference);
  }
  MVN::String text;
  builder->GetText(text.BSTROut());
  HRESULT written = writer->Write(text.Interface(), flags);
  if (comments)
    writer->Write(Concatenated({L"' End ", className, kLineBreak, kLineBreak}).Interface(),
                  flags | kAutomationCommentLine);
  return written;
}

// The empty opener turns grouping off, so each comma separates elements: 1,{{}},3 adds 1, 0 and 3.
// The writer only supplies the builder here; placing the text is left to the caller.
MVN::String WriteArrayElements(const MVN::String& name, const MVN::String& values, ZEF::IAutomationWriter* writer) {
  MVN::COMPtr<ZEF::IAutomationArrayBuilder> array;
  writer->GetArrayBuilder(0, array.Out());
  if (!array) return MVN::String();
  array->SetName(name.Interface());
  for (MVN::String element : SplitAutomationFields(values, MVN::String(), MVN::String())) {
    if (element == kEmptyElement) element = L"0";
    array->AddElement(element.Interface());
  }
  MVN::String text;
  array->GetText(text.BSTROut());
  return text;
}

// Name and description are written before the parameters are checked, so they appear even when the
// triples are incomplete. Parameters named A and B give the label line ending in "A," and then "B"
// behind 13 blanks.
void WriteClassDescription(const MVN::String& name, const MVN::String& description, const MVN::String& parameters,
                           ZEF::ILineSink* sink, ULONG argument) {
  if (name.IsEmpty() || !sink) return;
  sink->WriteLine(Concatenated({kNameLabel, name}).Interface(), argument);
  if (!description.IsEmpty()) sink->WriteLine(Concatenated({kDescriptionLabel, description}).Interface(), argument);
  std::vector<MVN::String> fields = SplitAutomationFields(parameters, kGroupOpener, kGroupCloser);
  if (fields.empty() || fields.size() % 3 != 0) return;
  for (size_t i = 0; i < fields.size(); i += 3) {
    MVN::String line = i == 0 ? MVN::String(kParametersLabel) : MVN::String::StringOfChars(kLabelWidth, L' ');
    line.Append(ReplaceAll(fields[i + 1], L";", L","));
    if (i + 3 < fields.size()) line.AppendChar(L',');
    sink->WriteLine(line.Interface(), argument);
  }
}
