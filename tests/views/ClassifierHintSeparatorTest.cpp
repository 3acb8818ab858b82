// The Classifier Plot's hint with the user's list separator, which the plot takes from the
// locale snapshot once, at its first hint: a program of its own, so that the separator is
// set before any plot has named a point.
#include <gtest/gtest.h>

#include <cwchar>
#include <string>

#include "foundation/LocaleInfo.h"
#include "tests/support/DocumentFixture.h"
#include "tests/views/ViewTestSupport.h"

namespace {

using namespace DocumentFixture;
using namespace ViewTest;

TEST(ClassifierHintSeparator, TheUsersListSeparatorStandsBetweenHeightAndDuration) {
  RegisterModuleObjects();
  BindViewClasses();
  OpenDocument open;
  open.Host().SendAutomationMessage(L"VS_Analyze");
  open.Host().Execute(Command(kClassifierView));
  Pump();
  auto* view = dynamic_cast<Vasora::ClassifierView*>(open.doc->View(Vasora::Doc::kClassifierSlot));
  ASSERT_NE(view, nullptr);
  Grab(view->GetHandle());
  Vasora::ClassifierPointDescriptor points;
  open.doc->GetClassifierPoints(points);
  ASSERT_GT(points.count, 0);
  std::wcscpy(MVN::LocaleInfo::Instance().listSeparator, L";");
  MGraph1::Graph2DWindow& graph = *view->Plot().GraphWindow();
  const POINT at = PixelOf(graph, points.durations[0], points.heights[0]);
  ::SendMessageW(graph.GetHandle(), WM_MOUSEMOVE, 0, MAKELPARAM(at.x, at.y));
  Pump();
  const std::wstring text = view->Plot().HintText().c_str();
  EXPECT_NE(text.find(L" mmHg; Duration = "), std::wstring::npos) << std::string(text.begin(), text.end());
}

}  // namespace
