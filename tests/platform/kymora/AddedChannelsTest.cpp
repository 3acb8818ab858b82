// The channels a user adds in the host program (formula channels and the module's channel
// calculation): Channel > Remove Channel, the range a calculated channel's strip shows and its
// converter, the module's Settings over a formula channel, and the channels saved with the
// host document and made again when it is opened, through the built Vasora.dll in the
// program's windows.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

#include "resources/DialogIds.h"
#include "tests/platform/kymora/ProgramFixture.h"
#include "tests/support/ModalScript.h"

namespace {

using namespace InteractiveTests;
using Added = Kymora::HostStream::AddedChannel;

// The module's channel-calculation dialog: its list of measurements, "Set scale manually"
// and the scale's From and To.
constexpr int kMeasurementList = 1020;
constexpr int kManualScale = 1024;
constexpr int kScaleFrom = 1025;
constexpr int kScaleTo = 1007;

// A channel's samples over every record, one after the other.
std::vector<float> ValuesOf(HostRecording& recording, LONG channel) {
  std::vector<float> values;
  for (LONG record = 0; record < recording.RecordCount(); ++record)
    if (const std::vector<float>* samples = recording.Samples(record, channel))
      values.insert(values.end(), samples->begin(), samples->end());
  return values;
}

// Equal to the bit, a gap (NaN) where the other has one.
bool SameValues(const std::vector<float>& a, const std::vector<float>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

class AddedChannels : public InteractiveAnalysis {
 protected:
  HostRecording& Recording() { return program_->Recording()->Chain().Recording(); }
  // Channel > Add Calculation > Vasora..., its dialog answered with a measurement of the list
  // (-1: as it comes) and, when given, the scale set by hand from and to these texts.
  LONG AddCalculation(int measurement = -1, const wchar_t* scaleFrom = nullptr, const wchar_t* scaleTo = nullptr) {
    const LONG before = Recording().ChannelCount();
    DialogAnswers answers([&](HWND dialog, const std::wstring&, const std::wstring&) {
      if (measurement >= 0) {
        HWND list = ::GetDlgItem(dialog, kMeasurementList);
        ::SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(measurement), 0);
        ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(kMeasurementList, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
      }
      if (scaleFrom && scaleTo) {
        ::SendMessageW(::GetDlgItem(dialog, kManualScale), BM_CLICK, 0, 0);
        ::SetDlgItemTextW(dialog, kScaleFrom, scaleFrom);
        ::SetDlgItemTextW(dialog, kScaleTo, scaleTo);
      }
      DialogAnswers::Press(dialog, IDOK);
    });
    Choose(L"Vasora...");
    EXPECT_EQ(answers.Shown().size(), 1u);
    return Recording().ChannelCount() > before ? Recording().ChannelCount() - 1 : -1;
  }
  // The texts of Channel > Remove Channel's items, with whether each is enabled.
  std::vector<std::wstring> RemoveChannelItems() {
    OpenEveryPopup();
    HMENU channelMenu = PopupTitled(program_->Menu(), L"&Channel");
    HMENU remove = nullptr;
    for (int i = 0; i < ::GetMenuItemCount(channelMenu); ++i)
      if (MenuText(channelMenu, static_cast<UINT>(i)) == L"&Remove Channel") remove = ::GetSubMenu(channelMenu, i);
    std::vector<std::wstring> items;
    if (!remove) return items;
    for (int i = 0; i < ::GetMenuItemCount(remove); ++i)
      items.push_back(MenuText(remove, static_cast<UINT>(i)) +
                      ((::GetMenuState(remove, static_cast<UINT>(i), MF_BYPOSITION) & MF_GRAYED) ? L" (off)" : L""));
    return items;
  }
  // Removes a channel as the user does, the refusal (if any) answered: its text, or empty.
  std::wstring Remove(LONG channel) {
    DialogAnswers answers([](HWND dialog, const std::wstring&, const std::wstring&) { ::EndDialog(dialog, IDOK); });
    ::SendMessageW(program_->Handle(), WM_COMMAND, Kymora::kFirstAddedChannel + channel, 0);
    Pump();
    return answers.Shown().empty() ? std::wstring() : answers.Shown().front();
  }
};

TEST_F(AddedChannels, ALongTitleLeavesTheRangeBesideItReadable) {
  // Two channels of the same values (a smoothing shorter than a sample changes none), and so
  // the same range, under a short and a long title.
  const LONG shortTitle = program_->AddFormulaChannel(L"Ch2", L"mmHg");
  const LONG longTitle = program_->AddFormulaChannel(L"SmoothSec(Ch2, 0.000001)", L"mmHg");
  ASSERT_GE(shortTitle, 0);
  ASSERT_GE(longTitle, 0);
  Pump();
  Kymora::TraceView& trace = program_->Recording()->Trace();
  Picture picture(trace.Window());
  const RECT shortStrip = trace.StripRect(shortTitle), longStrip = trace.StripRect(longTitle);
  // Text is inked wherever the margin is not its background (the font may be smoothed).
  const COLORREF background = ::GetSysColor(COLOR_WINDOW);
  auto inked = [&](int x, int y) { return picture.At(x, y) != background; };
  const int right = shortStrip.left - 2, rows = 12;
  // The range's text: the leftmost inked column of the short title's row, right of the title.
  int rangeLeft = right;
  for (int x = right - 1; x > right - 40; --x)
    for (int y = 0; y < rows; ++y)
      if (inked(x, shortStrip.top + y)) rangeLeft = x;
  ASSERT_LT(rangeLeft, right) << "the range is drawn";
  for (int x = rangeLeft - 2; x < right; ++x)
    for (int y = 0; y < rows; ++y)
      ASSERT_EQ(inked(x, longStrip.top + y), inked(x, shortStrip.top + y))
          << "the title runs into the range at column " << x << ", row " << y;
}

TEST_F(AddedChannels, RemoveChannelListsTheAddedChannelsAndRemovesTheLastWhenNothingIsComputedFromIt) {
  Choose(L"VS_Analyze");
  const size_t marks = Marks();
  ASSERT_GT(marks, 20u);
  EXPECT_EQ(RemoveChannelItems(), std::vector<std::wstring>{L"(no added channels) (off)"});
  ASSERT_EQ(program_->AddFormulaChannel(L"SmoothSec(Ch2, 0.01)", L"mmHg"), 2);
  ASSERT_EQ(program_->AddFormulaChannel(L"SmoothSec(Ch3, 0.01)", L"mmHg"), 3);
  ASSERT_EQ(AddCalculation(), 4);
  // The recording's own channels are not offered.
  std::vector<std::wstring> listed = RemoveChannelItems();
  ASSERT_EQ(listed.size(), 3u);
  EXPECT_EQ(listed[0], L"Ch3: SmoothSec(Ch2, 0.01)");
  EXPECT_EQ(listed[1], L"Ch4: SmoothSec(Ch3, 0.01)");
  EXPECT_EQ(listed[2].compare(0, 5, L"Ch5: "), 0) << Narrow(listed[2]);
  Kymora::TraceView& trace = program_->Recording()->Trace();
  const RECT lastStrip = trace.StripRect(4);

  struct Refusal {
    const char* name;
    LONG channel;
    const wchar_t* reason;
  };
  const Refusal refusals[] = {
      {"the recording's own", 1, L"Only channels added to the recording can be removed."},
      {"a formula reads it", 2, L"Ch4: SmoothSec(Ch3, 0.01) is computed from it."},
      {"channels follow it", 3, L"cannot be removed while channels follow it"},
  };
  for (const Refusal& refusal : refusals) {
    SCOPED_TRACE(refusal.name);
    std::wstring shown = Remove(refusal.channel);
    EXPECT_NE(shown.find(refusal.reason), std::wstring::npos) << Narrow(shown);
    EXPECT_EQ(Recording().ChannelCount(), 5);
  }

  // The calculated channel goes first, then the formulas, last first; the analysis of the
  // pressure stays.
  EXPECT_EQ(Remove(4), L"");
  EXPECT_EQ(Recording().ChannelCount(), 4);
  EXPECT_EQ(Recording().CalculationOf(4), nullptr);
  EXPECT_EQ(Recording().Samples(0, 4), nullptr);
  // The strips share the view again: the last one now reaches down where the removed one was.
  EXPECT_GT(trace.StripRect(3).bottom, lastStrip.top);
  EXPECT_EQ(Remove(3), L"");
  EXPECT_EQ(Remove(2), L"");
  EXPECT_EQ(Recording().ChannelCount(), 2);
  EXPECT_EQ(RemoveChannelItems(), std::vector<std::wstring>{L"(no added channels) (off)"});
  EXPECT_EQ(Marks(), marks);
  // A picture of the view: two strips, the pressure drawn where the second lies.
  Picture picture(trace.Window());
  RECT pressure = trace.StripRect(1);
  EXPECT_GT(pressure.bottom, lastStrip.top);
  EXPECT_GT(picture.CountInColumn(trace.XOfTime(trace.LeftTime() + 1.0), pressure.top, pressure.bottom, RGB(0, 0, 0)),
            0);
}

TEST_F(AddedChannels, SavedChannelsComeBackWithTheDocumentWithTheirValuesAndTheModulesSettings) {
  Choose(L"VS_Analyze");
  ASSERT_EQ(program_->AddFormulaChannel(L"SmoothSec(Ch2, 0.01)", L"mmHg"), 2);
  // The first measurement of the list, not the one the dialog offers first.
  ASSERT_EQ(AddCalculation(0), 3);
  Choose(L"Show Cycle &Markers");
  ASSERT_EQ(Marks(), 0u);
  const std::vector<float> smoothed = ValuesOf(Recording(), 2), calculated = ValuesOf(Recording(), 3);
  ASSERT_GT(std::count_if(calculated.begin(), calculated.end(), [](float v) { return std::isfinite(v); }), 0);
  const std::string calculatedName = Recording().Data().channels[3].name;
  const std::wstring document = (folder_ / "channels.kymodoc").wstring();
  ASSERT_TRUE(program_->SaveDocumentFile(document));

  // The host stream holds both, in channel order, as the program made them.
  Kymora::HostDocumentFile file = Kymora::ReadHostDocumentFile(document);
  ASSERT_EQ(file.hostPart, Kymora::HostDocumentFile::HostPart::kPresent);
  ASSERT_EQ(file.host.channels.size(), 2u);
  EXPECT_EQ(file.host.channels[0].kind, Added::Kind::kFormula);
  EXPECT_EQ(file.host.channels[0].channel, 2);
  EXPECT_EQ(file.host.channels[0].formula, L"SmoothSec(Ch2, 0.01)");
  EXPECT_EQ(file.host.channels[0].unit, L"mmHg");
  EXPECT_EQ(file.host.channels[1].kind, Added::Kind::kCalculation);
  EXPECT_EQ(file.host.channels[1].channel, 3);
  EXPECT_FALSE(file.host.channels[1].settings.empty());
  EXPECT_TRUE(file.host.damaged.empty());
  ASSERT_TRUE(program_->CloseRecording());

  {
    DialogAnswers answers([](HWND dialog, const std::wstring&, const std::wstring&) { ::EndDialog(dialog, IDOK); });
    ASSERT_TRUE(program_->OpenDocumentFile(document));
    Pump();
    EXPECT_EQ(answers.Shown(), std::vector<std::wstring>{}) << "a message on opening";
  }
  ASSERT_EQ(Recording().ChannelCount(), 4);
  EXPECT_EQ(Recording().Data().channels[2].name, "SmoothSec(Ch2, 0.01)");
  EXPECT_EQ(Recording().Data().channels[2].unit, "mmHg");
  EXPECT_EQ(Recording().Data().channels[3].name, calculatedName);
  ASSERT_NE(Recording().CalculationOf(3), nullptr);
  EXPECT_TRUE(SameValues(ValuesOf(Recording(), 2), smoothed));
  EXPECT_TRUE(SameValues(ValuesOf(Recording(), 3), calculated)) << "the calculation's settings did not come back";
  EXPECT_EQ(Marks(), 0u) << "the module's settings did not come back";
  // Both have their strips, with their traces, and can be removed again.
  Kymora::TraceView& trace = program_->Recording()->Trace();
  {
    Picture picture(trace.Window());
    RECT strip = trace.StripRect(2);
    EXPECT_GT(picture.CountInColumn(trace.XOfTime(trace.LeftTime() + 1.0), strip.top, strip.bottom, RGB(0, 0, 0)), 0);
  }
  EXPECT_EQ(RemoveChannelItems().size(), 2u);
  // Saved again, the same channels.
  ASSERT_TRUE(program_->SaveDocumentFile(document));
  Kymora::HostDocumentFile again = Kymora::ReadHostDocumentFile(document);
  ASSERT_EQ(again.host.channels.size(), 2u);
  EXPECT_EQ(again.host.channels[1].settings, file.host.channels[1].settings);
}

// A channel's display range: top and bottom.
std::pair<double, double> RangeOf(HostRecording& recording, LONG channel) {
  double top = 0, bottom = 0;
  EXPECT_EQ(recording.GetDisplayRange(channel, 0, &top, &bottom), S_OK) << "channel " << channel << " has no range";
  return {top, bottom};
}

// The ends of a channel's converter, over which the module's settings take its full range:
// its steps either side of its offset, top and bottom, as the host's sample scaling (the
// data object's slot the module calls) gives them.
std::pair<double, double> ConverterEndsOf(HostRecording& recording, LONG channel) {
  ZEF::IHostDataObject& data = recording;
  double scale = 0, offset = 0;
  EXPECT_EQ(data.GetSampleScaling(0, 0, channel, &scale, &offset), S_OK) << "channel " << channel << " has no converter";
  constexpr double kSteps = ZefStandIn::Rec::kConverterStepsEachSide;
  return {(offset + kSteps) * scale, (offset - kSteps) * scale};
}

// The strip of a calculated channel shows the range its calculation declares: a scale set by
// hand as set, Auto scale the ends the calculation found in the data (no margin, unlike a
// fit), a hand-set scale that is no range (from and to alike) the data fitted. The channel's
// converter spans that declared range, and where none is declared covers the values (twice
// their largest magnitude either side of zero, as a formula channel's). The strip's menu
// still fits the range to the data, and a document brings back the ranges it saved. Over
// xform's arterial pressure, whose measurements vary from beat to beat.
TEST_F(AddedChannels, ACalculatedChannelsStripShowsTheRangeItsCalculationDeclaresAndADocumentItsSavedOne) {
  SKIP_WITHOUT_RECORDINGS();
  ASSERT_TRUE(program_->OpenRecordingFile(TestSupport::RecordingPath(L"abp\\xform.hea")));
  Pump();
  constexpr LONG kPressureChannel = 1;  // xform's ABP
  GiveAnalysisChannel(*program_, kPressureChannel, true);
  Choose(L"A&nalyze");
  enum class Shown { kAsSet, kDataEnds, kDataFitted };
  struct Case {
    const char* name;
    const wchar_t* from;  // null: Auto scale
    const wchar_t* to;
    Shown shown;
    double top, bottom;  // kAsSet
  };
  const Case cases[] = {
      {"set by hand from 0 to 200", L"0", L"200", Shown::kAsSet, 200, 0},
      {"auto scale", nullptr, nullptr, Shown::kDataEnds, 0, 0},
      {"set by hand from 50 to 50", L"50", L"50", Shown::kDataFitted, 0, 0},
  };
  std::vector<LONG> channels;
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    const LONG channel = AddCalculation(-1, row.from, row.to);
    ASSERT_GE(channel, 0);
    channels.push_back(channel);
    const std::vector<float> values = ValuesOf(Recording(), channel);
    float low = INFINITY, high = -INFINITY;
    for (float value : values)
      if (std::isfinite(value)) low = std::min(low, value), high = std::max(high, value);
    ASSERT_LT(low, high) << "the measurement varies";
    const auto [top, bottom] = RangeOf(Recording(), channel);
    const auto [converterTop, converterBottom] = ConverterEndsOf(Recording(), channel);
    switch (row.shown) {
      case Shown::kAsSet:
        EXPECT_NEAR(top, row.top, 1e-9);
        EXPECT_NEAR(bottom, row.bottom, 1e-9);
        EXPECT_NEAR(converterTop, row.top, 1e-9);
        EXPECT_NEAR(converterBottom, row.bottom, 1e-9);
        break;
      case Shown::kDataEnds:
        EXPECT_NEAR(top, high, 1e-5 * (high - low));
        EXPECT_NEAR(bottom, low, 1e-5 * (high - low));
        EXPECT_NEAR(converterTop, high, 1e-5 * (high - low));
        EXPECT_NEAR(converterBottom, low, 1e-5 * (high - low));
        break;
      case Shown::kDataFitted: {
        EXPECT_GT(top, high);
        EXPECT_LT(bottom, low);
        EXPECT_LT(top - bottom, 2 * (high - low));
        const double largest = std::max(std::fabs(low), std::fabs(high));
        EXPECT_EQ(converterTop, -converterBottom) << "about zero";
        EXPECT_GE(converterTop, 2 * largest);
        EXPECT_LT(converterTop, 5 * largest) << "the least 1, 2 or 5 steps that hold twice the values";
        break;
      }
    }
  }

  // The strip's menu, Fit Range to Data, on the hand-set one: the data with a margin.
  const LONG handSet = channels[0], automatic = channels[1];
  Kymora::TraceView& trace = program_->Recording()->Trace();
  const RECT strip = trace.StripRect(handSet);
  {
    TestSupport::ModalScript script({[] {
      HWND menu = ::FindWindowW(L"#32768", nullptr);
      if (!menu || !::IsWindowVisible(menu)) return false;
      ::PostMessageW(menu, WM_KEYDOWN, VK_DOWN, 0);
      ::PostMessageW(menu, WM_KEYDOWN, VK_RETURN, 0);
      return true;
    }});
    const LPARAM at = MAKELPARAM((strip.left + strip.right) / 2, (strip.top + strip.bottom) / 2);
    ::SendMessageW(trace.Window(), WM_RBUTTONDOWN, MK_RBUTTON, at);
    ::SendMessageW(trace.Window(), WM_RBUTTONUP, 0, at);
    Pump();
    EXPECT_TRUE(script.Finished());
  }
  const auto [fittedTop, fittedBottom] = RangeOf(Recording(), handSet);
  EXPECT_LT(fittedTop, 200.0) << "not fitted to the data";
  EXPECT_GT(fittedBottom, 0.0) << "not fitted to the data";
  const std::pair<double, double> automaticRange = RangeOf(Recording(), automatic);

  // Saved, closed and opened again: the ranges as they were saved.
  const std::wstring document = (folder_ / "ranges.kymodoc").wstring();
  ASSERT_TRUE(program_->SaveDocumentFile(document));
  ASSERT_TRUE(program_->CloseRecording());
  ASSERT_TRUE(program_->OpenDocumentFile(document));
  Pump();
  ASSERT_EQ(Recording().ChannelCount(), channels.back() + 1);
  EXPECT_EQ(RangeOf(Recording(), handSet), std::make_pair(fittedTop, fittedBottom));
  EXPECT_EQ(RangeOf(Recording(), automatic), automaticRange);
}

// A formula channel of a pressure set up in the Settings dialog as the user sets it up: the
// channel chosen in its list and the type clicked, the default minimum peak height (20 mmHg)
// lies within the channel's range, unmarked, and OK takes it: the channel analyses, and its
// strip keeps the range of its data. The range the module's settings allow was 10 mmHg on
// such a channel, which refused the default height.
TEST_F(AddedChannels, TheSettingsOfAFormulaChannelOfAPressureTakeTheDefaultHeightAndTheChannelAnalyses) {
  struct Case {
    const char* name;
    std::wstring recording;  // empty: the sample recording the fixture opened
    const wchar_t* formula;
    size_t leastCycles;
  };
  std::vector<Case> cases = {{"the sample's arterial pressure, 30 s at 75 beats a minute", L"",
                              L"SmoothSec(Ch2, 0.02)", 34}};
  if (TestSupport::RecordingsFolder().empty())
    std::printf("recordings folder is absent: 3975656_0013's pressure not set up\n");
  else
    cases.push_back({"3975656_0013's ABP, -45 to 285 mmHg over 145 s",
                     TestSupport::RecordingPath(L"abp\\3975656_0013.hea"), L"SmoothSec(Ch3, 0.02)", 60});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.recording.empty()) {
      DialogAnswers noSave([](HWND dialog, const std::wstring&, const std::wstring&) {
        DialogAnswers::Press(dialog, IDNO);
      });
      ASSERT_TRUE(program_->OpenRecordingFile(c.recording));
      Pump();
    }
    const LONG channel = program_->AddFormulaChannel(c.formula, L"mmHg");
    ASSERT_GE(channel, 0);
    Pump();
    const std::pair<double, double> stripRange = RangeOf(Recording(), channel);
    bool listed = false, marked = true;
    std::wstring height, refusal;
    TestSupport::AllowDialogs modal;
    auto setUpAndAccept = [&] {
      HWND dialog = TestSupport::FindDialog(L"Vasora Settings");
      if (!dialog) return false;
      HWND list = ::GetDlgItem(dialog, IDC_SETTINGS_CHANNEL);
      const LRESULT item = ::SendMessageW(list, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                          reinterpret_cast<LPARAM>(c.formula));
      listed = item != CB_ERR;
      if (listed) {
        ::SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(item), 0);
        ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDC_SETTINGS_CHANNEL, CBN_SELCHANGE),
                       reinterpret_cast<LPARAM>(list));
      }
      ::SendDlgItemMessageW(dialog, IDC_SETTINGS_ARTERIAL, BM_CLICK, 0, 0);
      wchar_t text[kTextCapacity] = {};
      ::GetDlgItemTextW(dialog, IDC_SETTINGS_MIN_HEIGHT, text, kTextCapacity);
      height = text;
      marked = ::IsWindowVisible(::GetDlgItem(dialog, IDC_SETTINGS_HEIGHT_MARKER)) != FALSE;
      ::PostMessageW(dialog, WM_COMMAND, IDOK, 0);
      return true;
    };
    // OK closes the dialog; a refusal ("One or more settings are invalid") is read, and the
    // dialog cancelled.
    auto closed = [&] {
      if (HWND warning = TestSupport::FindDialog(L"Vasora")) {
        refusal = L"refused:";
        ::EnumChildWindows(
            warning,
            [](HWND child, LPARAM text) {
              *reinterpret_cast<std::wstring*>(text) += L" " + TextOf(child);
              return TRUE;
            },
            reinterpret_cast<LPARAM>(&refusal));
        ::PostMessageW(warning, WM_COMMAND, IDOK, 0);
        return false;
      }
      HWND dialog = TestSupport::FindDialog(L"Vasora Settings");
      if (dialog && !refusal.empty()) ::PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
      return !dialog || !refusal.empty();
    };
    TestSupport::ModalScript script({setUpAndAccept, closed});
    Choose(L"&Settings...");
    Pump();
    EXPECT_TRUE(script.Finished());
    EXPECT_TRUE(listed) << "the formula channel is in the dialog's list";
    EXPECT_EQ(height, L"20");
    EXPECT_FALSE(marked) << "the default height lies within the channel's range";
    EXPECT_EQ(refusal, L"") << Narrow(refusal);
    const std::wstring notice = program_->Notice();
    unsigned long found = 0;
    const size_t at = notice.find(L": ");
    ASSERT_NE(at, std::wstring::npos) << Narrow(notice);
    ASSERT_EQ(std::swscanf(notice.c_str() + at, L": %lu cycles found, ", &found), 1) << Narrow(notice);
    EXPECT_GE(found, c.leastCycles) << Narrow(notice);
    EXPECT_NE(notice.find(L" groups averaged."), std::wstring::npos) << Narrow(notice);
    EXPECT_EQ(RangeOf(Recording(), channel), stripRange) << "the strip keeps its range";
  }
}

// The host stream's bytes, written as the test means them.
class StreamBytes {
 public:
  template <class T>
  StreamBytes& Value(T value) {
    const auto* at = reinterpret_cast<const std::uint8_t*>(&value);
    bytes_.insert(bytes_.end(), at, at + sizeof value);
    return *this;
  }
  StreamBytes& Text(const std::wstring& text) {
    Value(static_cast<std::uint32_t>(text.size()));
    for (wchar_t c : text) Value(static_cast<std::uint16_t>(c));
    return *this;
  }
  StreamBytes& Bytes(const std::vector<std::uint8_t>& bytes) {
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    return *this;
  }
  // The start of a stream of a version: the recording and no display ranges.
  static StreamBytes Start(std::uint32_t version, const std::wstring& recording) {
    StreamBytes stream;
    stream.Bytes({'K', 'Y', 'M', 'H'}).Value(version).Text(recording).Value(std::uint32_t{0});
    return stream;
  }
  // An added channel's entry: its header and its body.
  StreamBytes& Entry(std::uint32_t kind, std::int32_t channel, const StreamBytes& body) {
    return Value(kind).Value(channel).Value(static_cast<std::uint32_t>(body.bytes_.size())).Bytes(body.bytes_);
  }
  const std::vector<std::uint8_t>& Result() const { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
};

StreamBytes Formula(const std::wstring& formula, const std::wstring& unit) {
  return StreamBytes().Text(formula).Text(unit);
}

// A host document file with these streams, written as a compound file.
void WriteDocument(const std::filesystem::path& path, const std::vector<Kymora::DocumentStream>& streams) {
  ZefStandIn::HostPtr<IStorage> storage;
  ASSERT_EQ(
      StgCreateDocfile(path.wstring().c_str(), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, storage.Out()),
      S_OK);
  for (const Kymora::DocumentStream& stream : streams) {
    ZefStandIn::HostPtr<IStream> written;
    ASSERT_EQ(storage->CreateStream(stream.name.c_str(), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0,
                                    written.Out()),
              S_OK);
    ULONG count = 0;
    ASSERT_EQ(written->Write(stream.bytes.data(), static_cast<ULONG>(stream.bytes.size()), &count), S_OK);
  }
}

TEST(HostStream, OldAndDamagedFormsReadWhatTheyHoldAndNameWhatTheyLose) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("vasora-host-stream-" + std::to_string(GetCurrentProcessId()));
  std::filesystem::create_directories(folder);
  struct Case {
    const char* name;
    StreamBytes stream;
    Kymora::HostDocumentFile::HostPart part;
    std::vector<LONG> read;     // the channels read
    std::vector<LONG> damaged;  // the channels lost (-1: the rest of the list)
  };
  const StreamBytes good = Formula(L"SmoothSec(Ch2, 0.01)", L"V");
  const Case cases[] = {
      {"the first form, no channels",
       StreamBytes::Start(1, L"r.hea").Value(std::uint32_t{0}),
       Kymora::HostDocumentFile::HostPart::kPresent,
       {},
       {}},
      {"the first form cannot hold channels",
       StreamBytes::Start(1, L"r.hea").Value(std::uint32_t{1}).Entry(1, 2, good),
       Kymora::HostDocumentFile::HostPart::kDamaged,
       {},
       {}},
      {"a version to come",
       StreamBytes::Start(3, L"r.hea").Value(std::uint32_t{0}),
       Kymora::HostDocumentFile::HostPart::kDamaged,
       {},
       {}},
      {"a kind to come",
       StreamBytes::Start(2, L"r.hea").Value(std::uint32_t{2}).Entry(9, 2, good).Entry(1, 3, good),
       Kymora::HostDocumentFile::HostPart::kPresent,
       {3},
       {2}},
      {"a formula without its unit",
       StreamBytes::Start(2, L"r.hea")
           .Value(std::uint32_t{2})
           .Entry(1, 2, StreamBytes().Text(L"Ch1"))
           .Entry(1, 3, good),
       Kymora::HostDocumentFile::HostPart::kPresent,
       {3},
       {2}},
      {"a calculation cut short",
       StreamBytes::Start(2, L"r.hea")
           .Value(std::uint32_t{2})
           .Entry(2, 2, StreamBytes().Value(std::uint32_t{7}))
           .Entry(1, 3, good),
       Kymora::HostDocumentFile::HostPart::kPresent,
       {3},
       {2}},
      {"the list cut in an entry's header",
       StreamBytes::Start(2, L"r.hea").Value(std::uint32_t{3}).Entry(1, 2, good).Value(std::uint32_t{1}),
       Kymora::HostDocumentFile::HostPart::kPresent,
       {2},
       {-1}},
      {"an entry longer than the stream",
       StreamBytes::Start(2, L"r.hea")
           .Value(std::uint32_t{1})
           .Value(std::uint32_t{1})
           .Value(std::int32_t{2})
           .Value(std::uint32_t{1000}),
       Kymora::HostDocumentFile::HostPart::kPresent,
       {},
       {-1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::filesystem::path path = folder / "case.kymodoc";
    WriteDocument(path, {{Kymora::kHostStreamName, c.stream.Result()}});
    Kymora::HostDocumentFile file = Kymora::ReadHostDocumentFile(path.wstring());
    EXPECT_EQ(file.hostPart, c.part);
    if (c.part == Kymora::HostDocumentFile::HostPart::kPresent) {
      EXPECT_EQ(file.host.recording, L"r.hea");
    }
    std::vector<LONG> read, damaged;
    for (const Added& added : file.host.channels) read.push_back(added.channel);
    for (const auto& lost : file.host.damaged) {
      damaged.push_back(lost.channel);
      EXPECT_FALSE(lost.reason.empty());
    }
    EXPECT_EQ(read, c.read);
    EXPECT_EQ(damaged, c.damaged);
  }
  // What the program writes reads back the same.
  Kymora::HostStream written;
  written.recording = L"r.hea";
  written.ranges = {{0, 10.0, -10.0}};
  Added formula;
  formula.channel = 2;
  formula.formula = L"SmoothSec(Ch2, 0.01)";
  formula.unit = L"mmHg";
  Added calculation;
  calculation.kind = Added::Kind::kCalculation;
  calculation.channel = 3;
  calculation.calculationClass = 0x12345678;
  calculation.settingsType = 0x9ABCDEF0;
  calculation.settings = {1, 2, 3, 0, 255};
  written.channels = {formula, calculation};
  { std::ofstream(folder / "written.kymodoc", std::ios::binary) << Kymora::HostDocumentFileBytes(written, {}); }
  Kymora::HostDocumentFile file = Kymora::ReadHostDocumentFile((folder / "written.kymodoc").wstring());
  ASSERT_EQ(file.host.channels.size(), 2u);
  EXPECT_EQ(file.host.channels[0].formula, formula.formula);
  EXPECT_EQ(file.host.channels[0].unit, formula.unit);
  EXPECT_EQ(file.host.channels[1].kind, Added::Kind::kCalculation);
  EXPECT_EQ(file.host.channels[1].calculationClass, calculation.calculationClass);
  EXPECT_EQ(file.host.channels[1].settingsType, calculation.settingsType);
  EXPECT_EQ(file.host.channels[1].settings, calculation.settings);
  // As the batch writes it: the recording alone.
  Kymora::HostStream batch;
  batch.recording = L"r.hea";
  { std::ofstream(folder / "batch.kymodoc", std::ios::binary) << Kymora::HostDocumentFileBytes(batch, {}); }
  Kymora::HostDocumentFile batchFile = Kymora::ReadHostDocumentFile((folder / "batch.kymodoc").wstring());
  EXPECT_EQ(batchFile.hostPart, Kymora::HostDocumentFile::HostPart::kPresent);
  EXPECT_EQ(batchFile.host.recording, L"r.hea");
  EXPECT_TRUE(batchFile.host.channels.empty());
  EXPECT_TRUE(batchFile.host.damaged.empty());
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
}

TEST_F(AddedChannels, AnOldHostStreamOpensAndADamagedChannelOpensTheRestWithAMessage) {
  std::vector<Kymora::DocumentStream> saved = program_->Recording()->SaveDocuments(true);
  ASSERT_EQ(saved.size(), 1u);
  ASSERT_TRUE(program_->CloseRecording());
  struct Case {
    const char* name;
    StreamBytes host;
    std::vector<std::string> channels;  // the names of the channels after the recording's own
    const wchar_t* message;             // in the message shown (null: none shown)
  };
  const Case cases[] = {
      {"the first form", StreamBytes::Start(1, L"interactive.hea").Value(std::uint32_t{0}), {}, nullptr},
      {"a formula the engine refuses, a kind to come, a good formula after them",
       StreamBytes::Start(2, L"interactive.hea")
           .Value(std::uint32_t{3})
           .Entry(1, 2, Formula(L"Nope(Ch1)", L""))
           .Entry(7, 3, Formula(L"Ch1", L""))
           .Entry(1, 4, Formula(L"SmoothSec(Ch2, 0.01)", L"mmHg")),
       // The channels that could not be made hold their numbers: Ch5 stays Ch5.
       {"(not restored)", "(not restored)", "SmoothSec(Ch2, 0.01)"},
       L"The channel Ch3 is not restored: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::filesystem::path path = folder_ / "case.kymodoc";
    WriteDocument(path, {{Kymora::kHostStreamName, c.host.Result()}, saved[0]});
    std::vector<std::wstring> shown;
    {
      DialogAnswers answers([](HWND dialog, const std::wstring&, const std::wstring&) { ::EndDialog(dialog, IDOK); });
      ASSERT_TRUE(program_->OpenDocumentFile(path.wstring()));
      Pump();
      shown = answers.Shown();
    }
    ASSERT_NE(program_->Recording(), nullptr);
    std::vector<std::string> channels;
    for (LONG channel = 2; channel < Recording().ChannelCount(); ++channel)
      channels.push_back(Recording().Data().channels[static_cast<size_t>(channel)].name);
    EXPECT_EQ(channels, c.channels);
    if (!c.message) {
      EXPECT_EQ(shown, std::vector<std::wstring>{});
    } else {
      ASSERT_EQ(shown.size(), 1u);
      EXPECT_NE(shown[0].find(c.message), std::wstring::npos) << Narrow(shown[0]);
      EXPECT_NE(shown[0].find(L"The channel Ch4 is not restored: a kind of channel"), std::wstring::npos)
          << Narrow(shown[0]);
      // The good one has its values: the pressure, smoothed.
      const std::vector<float>& pressure = *Recording().Samples(0, 1);
      EXPECT_NEAR((*Recording().Samples(0, 4))[1000], pressure[1000], 5.0);
    }
    ASSERT_TRUE(program_->CloseRecording());
  }
}

}  // namespace
