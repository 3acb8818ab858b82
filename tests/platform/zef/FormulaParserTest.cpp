// The formula parser on the texts the module writes and on texts that are no formula.
#include <gtest/gtest.h>

#include "platform/zef/engine/FormulaParser.h"

namespace {

using ZefStandIn::Engine::FormulaError;
using ZefStandIn::Engine::FormulaNode;
using ZefStandIn::Engine::ParseFormula;
using Kind = FormulaNode::Kind;

// The tree as text: calls as name(args), channels as #n, numbers as written by the stream.
std::wstring Shape(const FormulaNode& node) {
  // The channel and number cases return at once, so only a call gets past the switch to have its
  // name and arguments written.
  switch (node.kind) {
    case Kind::Channel: return L"#" + std::to_wstring(node.channel);
    case Kind::Number: return ZefStandIn::Engine::NumberText(node.number);
    case Kind::Call: break;
  }
  std::wstring text = node.name + L"(";
  // The comma goes in front of each argument but the first, so spaces in the source text vanish
  // and an empty list gives "F()".
  for (size_t i = 0; i < node.arguments.size(); ++i) text += (i ? L"," : L"") + Shape(node.arguments[i]);
  return text + L")";
}

TEST(FormulaParser, ReadsTheModulesTexts) {
  struct Case {
    const wchar_t* text;
    const wchar_t* shape;
  };
  // Names keep their case, as "peakcyc" shows, while "ch12" and "Ch3" both read as channels.
  // Numbers are compared after rewriting: "1E+3" comes out as 1000, ".5" as 0.5 and "+4" as 4.
  const Case cases[] = {
      {L"VSRegion(Ch1, PeakCyc(Ch1,0.5),0,0,0,26123)", L"VSRegion(#1,PeakCyc(#1,0.5),0,0,0,26123)"},
      {L"EventInterp( VSAnalysisV( VSAverage( Ch1 , VSAlignV(Ch1 ,  VSRegion( Ch1 , PeakCyc( SmoothSec( Ch1 , 0.01) , "
       L"20 , 0.25) ,0 , 0 , 2 , 1000 ) ) , 1 , 0 , -1 , 0 , 600 ) ,  0 , 4 , 1 , 1 , 5 , 0, 1, 0.05 ) )",
       L"EventInterp(VSAnalysisV(VSAverage(#1,VSAlignV(#1,VSRegion(#1,PeakCyc(SmoothSec(#1,0.01),20,0.25),0,0,2,1000)),"
       L"1,0,-1,0,600),0,4,1,1,5,0,1,0.05))"},
      {L"EventInterp(VSCom(peakcyc( Ch1 , 20), 3, 1 ),1)", L"EventInterp(VSCom(peakcyc(#1,20),3,1),1)"},
      {L"ch12", L"#12"},
      {L"  Ch3  ", L"#3"},
      {L"F(\t1e-005, 1E+3, -2.5e-1, .5, 7., +4)", L"F(1e-05,1000,-0.25,0.5,7,4)"},
      {L"F()", L"F()"},
      {L"F ( G ( ) )", L"F(G())"},
  };
  for (const Case& c : cases) {
    try {
      EXPECT_EQ(Shape(ParseFormula(c.text)), c.shape) << std::wstring(c.text);
    } catch (const FormulaError& error) {
      ADD_FAILURE() << error.what();
    }
  }
}

TEST(FormulaParser, RefusesTextsThatAreNoFormula) {
  struct Case {
    const wchar_t* text;
    size_t offset;
  };
  // Offsets count characters from 0. In "Ch1*0/0" the channel takes 0 to 2, so the error is at 3.
  // A text that ends too early reports its length, 30 for the unclosed VSRegion. "F(1e)" points at
  // 4, where the exponent's digits are missing, but "F(1e999)" points at 2, the start of a number
  // too large to hold.
  const Case cases[] = {
      {L"", 0},
      {L"   ", 3},
      {L"Ch1*0/0", 3},
      {L"VSRegion(Ch1, PeakCyc(Ch1,0.5)", 30},
      {L"F(1,,2)", 4},
      {L"F(1 2)", 4},
      {L"F(nan)", 2},
      {L"F(inf)", 2},
      {L"F(1.#QNAN)", 4},
      {L"F(1e)", 4},
      {L"F(1e999)", 2},
      {L"F(-)", 3},
      {L"Channel", 0},
      {L"Ch0", 0},
      {L"Ch", 0},
      {L"F(1)x", 4},
      {L"F(\u00e9)", 2},
  };
  for (const Case& c : cases) {
    try {
      ParseFormula(c.text);
      // Reached only when the parser returned without throwing. The failure is not fatal, so the
      // remaining cases still run.
      ADD_FAILURE() << "parsed: " << testing::PrintToString(std::wstring(c.text));
    } catch (const FormulaError& error) {
      EXPECT_EQ(error.Offset(), c.offset) << testing::PrintToString(std::wstring(c.text)) << ": " << error.what();
      EXPECT_NE(std::string(error.what()), "");
    }
  }
}

TEST(FormulaParser, RefusesNestingDeeperThanTheLimit) {
  std::wstring deep;
  for (int i = 0; i < 1000; ++i) deep += L"F(";
  EXPECT_THROW(ParseFormula(deep + L"1"), FormulaError);
  // Ten nested calls, each one closed, must still parse, so the limit cannot be set below that.
  std::wstring ok;
  for (int i = 0; i < 10; ++i) ok += L"F(";
  ok += L"1";
  for (int i = 0; i < 10; ++i) ok += L")";
  EXPECT_NO_THROW(ParseFormula(ok));
}

TEST(FormulaParser, NumbersRoundTripThroughTheirText) {
  // The comparison is exact, so NumberText must write enough digits: with six, a third would come
  // back as 0.333333 and fail.
  for (double value : {0.05, 0.1, 1.0 / 3.0, -1.0, 26123.0, 1e-5, 5.0, 0.2, 600.0}) {
    FormulaNode node = ParseFormula(ZefStandIn::Engine::NumberText(value));
    EXPECT_EQ(node.number, value);
  }
  // The text must also stay short: 17 fixed digits would write 0.05 as 0.050000000000000003.
  EXPECT_EQ(ZefStandIn::Engine::NumberText(-1), L"-1");
  EXPECT_EQ(ZefStandIn::Engine::NumberText(0.05), L"0.05");
}

}  // namespace
