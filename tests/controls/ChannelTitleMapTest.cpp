// The channel title map over a fake host document that answers the channel container and
// the channel information with titles of its own string objects or of a foreign one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/ChannelTitleMap.h"
#include "foundation/ComObject.h"
#include "platform/zef/include/ZefHostData.h"
#include "tests/support/ForeignString.h"

namespace {

using MVN::IMVNString;

using TestSupport::ForeignString;

// Builds channel title maps from a fake host and checks their entries, the questions the host was
// asked and the references left on it. The fake records each query in this structure and then
// answers from its list of titles, either with the library's own string objects or with a foreign
// implementation. Entries flattens a map into a list so that it can be compared with a table. The
// host's last Release must return zero, which shows that the builder kept no interface.
struct TitleQuery {
  ULONG range;
  LONG channel;
  ULONG kind;
};

class FakeHostDocument : public MVN::detail::SimpleUnknownImpl<0, ZEF::IHostChannelContainer, ZEF::IHostChannelInfo> {
 public:
  FakeHostDocument(std::vector<std::wstring> titles, bool foreign = false) : titles_(std::move(titles)), foreign_(foreign) {}

  HRESULT STDMETHODCALLTYPE GetCalculation(ULONG, LONG, IUnknown**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetChannelCount(ULONG code, LONG* count) override {
    countCodes.push_back(code);
    *count = static_cast<LONG>(titles_.size());
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetChannelTitle(ULONG range, LONG channel, ULONG kind, IMVNString** title) override {
    // Recorded before the range check, so queries beyond the last channel show up as well: four
    // channels with a minimum of 6 give seven queries.
    queries.push_back({range, channel, kind});
    // The title pointer is left unset here; the caller must go by S_FALSE and store an empty
    // title.
    if (channel < 0 || channel >= static_cast<LONG>(titles_.size())) return S_FALSE;
    if (foreign_) {
      *title = new ForeignString(titles_[channel].c_str());
      (*title)->AddRef();
      return S_OK;
    }
    return MVN::String(titles_[channel].c_str()).CopyTo(title);
  }

  std::vector<ULONG> countCodes;
  std::vector<TitleQuery> queries;

 private:
  std::vector<std::wstring> titles_;
  bool foreign_;
};

std::vector<std::wstring> Entries(const ChannelTitleMap& map) {
  std::vector<std::wstring> result;
  uint32_t expectedKey = 0;
  for (const auto& [key, title] : map) {
    // The iteration must deliver ascending keys, as each one is compared with a running counter.
    EXPECT_EQ(key, expectedKey++) << "keys run from 0 without gaps";
    result.emplace_back(title.c_str());
  }
  return result;
}

TEST(ChannelTitleMap, CoversTheChannelsAndTheMinimum) {
  struct Case {
    std::vector<std::wstring> titles;
    // The map has an entry for each channel and at least for the keys 0 to minimum, so its size is
    // the larger of channel count and minimum + 1: 3 channels give 3 entries at minimum 2 and 4 at
    // minimum 3.
    uint32_t minimum;
    std::vector<std::wstring> expected;
  } cases[] = {
      {{L"LVP", L"AoP", L"ECG", L"Flow"}, 6, {L"LVP", L"AoP", L"ECG", L"Flow", L"", L"", L""}},
      {{}, 0, {L""}},
      {{L"LVP", L"AoP", L"ECG"}, 0, {L"LVP", L"AoP", L"ECG"}},
      {{L"LVP", L"AoP", L"ECG"}, 2, {L"LVP", L"AoP", L"ECG"}},
      {{L"LVP", L"AoP", L"ECG"}, 3, {L"LVP", L"AoP", L"ECG", L""}},
  };
  for (const Case& c : cases) {
    auto* host = new FakeHostDocument(c.titles);
    // The one reference the test holds itself, so that the final Release reaches zero only if the
    // builder has given back all of its own.
    host->AddRef();
    // The fake has two interface bases, each with its own IUnknown; the cast picks one, as the
    // plain conversion would be ambiguous.
    auto map = BuildChannelTitleMap(static_cast<ZEF::IHostChannelContainer*>(host), c.minimum);
    ASSERT_TRUE(map);
    EXPECT_EQ(Entries(*map), c.expected) << c.titles.size() << " channels, minimum " << c.minimum;
    EXPECT_EQ(host->countCodes, std::vector<ULONG>{0});
    ASSERT_EQ(host->queries.size(), c.expected.size());
    for (size_t i = 0; i < host->queries.size(); ++i) {
      EXPECT_EQ(host->queries[i].range, 0xC0000000u);
      EXPECT_EQ(host->queries[i].channel, static_cast<LONG>(i));
      EXPECT_EQ(host->queries[i].kind, 0xC0000000u);
    }
    EXPECT_EQ(host->Release(), 0u) << "every host interface released";
  }
}

TEST(ChannelTitleMap, CopiesATitleOfAnotherStringImplementation) {
  auto* host = new FakeHostDocument({L"Left ventricle", L"Aorta"}, /*foreign=*/true);
  host->AddRef();
  auto map = BuildChannelTitleMap(static_cast<ZEF::IHostChannelContainer*>(host), 0);
  EXPECT_EQ(Entries(*map), (std::vector<std::wstring>{L"Left ventricle", L"Aorta"}));
  EXPECT_EQ(host->Release(), 0u);
}

TEST(ChannelTitleMap, AHostWithoutChannelInterfacesGivesEmptyTitlesUpToTheMinimum) {
  // Answers for IUnknown alone, so asking it for the channel interfaces fails and the minimum
  // alone sets the size: 2 gives keys 0 to 2.
  struct Plain : MVN::SimpleUnknownImp1<IUnknown> {};
  auto* plain = new Plain;
  plain->AddRef();
  auto map = BuildChannelTitleMap(plain, 2);
  EXPECT_EQ(Entries(*map), (std::vector<std::wstring>{L"", L"", L""}));
  EXPECT_EQ(plain->Release(), 0u);
  EXPECT_EQ(Entries(*BuildChannelTitleMap(nullptr, 0)), std::vector<std::wstring>{L""});
}

TEST(ChannelTitleMap, DeletesAMapItMadeAndAcceptsNull) {
  // Ownership leaves the smart pointer through release(), so this call is the one that frees the
  // map.
  DeleteChannelTitleMap(BuildChannelTitleMap(nullptr, 4).release());
  DeleteChannelTitleMap(nullptr);
}

}  // namespace
