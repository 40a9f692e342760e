/*
 * Runs the desktop host through the game's own Native, Ad and SaveData calls and checks what it
 * leaves behind: JSON lines, a cloud slot, shared files and opened addresses. The base fixture
 * installs a new host as the global platform host and gives it a URL callback that records
 * addresses instead of starting a browser. The video and cloud fixtures add reward callbacks and
 * local progress on top. Tests step frames or seconds before reading results, and those about
 * restarts or unavailable videos swap in a second host with setHost.
 */
#include "DesktopHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <sstream>

#include <picojson.h>

#include "Extension/ExSaveData.h"
#include "PlatformFixture.h"
#include "platform/PrivacyPolicyPage.h"
#include "platform/TextWebView.h"
#include "platform/UrlFilter.h"
#include "platform/VideoClip.h"
#include "engine/input/EventDispatcher.h"

namespace {

using platform::DesktopHost;
namespace fs = std::filesystem;

class DesktopHostTest : public platformtest::PlatformFixture {
 protected:
  void SetUp() override {
    PlatformFixture::SetUp();
    DesktopHost::Options o;
    // Two seconds keeps the tests short while leaving room to look at a clip midway and again
    // after its end.
    o.videoSeconds = 2.0f;
    // The callback captures the fixture, so a host holding it must not be used after the fixture
    // is gone. Returning true reports the address as opened.
    o.openUrlFunc = [this](const std::string& url) {
      opened.push_back(url);
      return true;
    };
    host = std::make_unique<DesktopHost>(o);
    platform::setHost(host.get());
    Native::connectSaveData();
  }
  void TearDown() override {
    // The global pointer is cleared before the host is destroyed, so the platform layer never
    // holds a dead one. This also covers tests that installed a host of their own on the stack,
    // which has already been destroyed by now.
    platform::setHost(nullptr);
    host.reset();
    PlatformFixture::TearDown();
  }
  // A line that does not parse fails the test but reading goes on. Values other than objects are
  // dropped, so the size of the result counts objects, not lines.
  std::vector<picojson::object> jsonLines(const std::string& file) {
    std::vector<picojson::object> out;
    std::istringstream in(readFile(dir / file));
    std::string line;
    while (std::getline(in, line)) {
      picojson::value v;
      EXPECT_TRUE(picojson::parse(v, line).empty()) << line;
      if (v.is<picojson::object>()) out.push_back(v.get<picojson::object>());
    }
    return out;
  }
  // Keeps file order and duplicates; the checks that an unlock is written once depend on both.
  std::vector<std::string> unlockedIds() {
    std::vector<std::string> ids;
    for (const auto& o : jsonLines("achievements.jsonl")) ids.push_back(o.at("id").get<std::string>());
    return ids;
  }
  std::unique_ptr<DesktopHost> host;
  std::vector<std::string> opened;
};

// ---- achievements ----

TEST_F(DesktopHostTest, LevelAchievementsUnlockAtEachHundredStarsAndAreWrittenOnce) {
  loadSaveWithStars(0);
  std::vector<std::string> expected;
  for (int k = 1; k <= 10; ++k) {
    // Each round loads the count just below a threshold and then the threshold itself, 99 and 100
    // for k = 1. The list is compared after both.
    for (int stars : {k * 100 - 1, k * 100}) {
      // Only the save state starts afresh; the host and its file carry on through all ten rounds,
      // so a repeated line for an earlier level would break the equality below.
      SaveData::resetForTests();
      loadSaveWithStars(stars);
      Native::unlockAchievementsOfLevel();
    }
    char id[32];
    std::snprintf(id, sizeof id, "ACH_LEVEL_%02d", k);
    expected.push_back(id);
    EXPECT_EQ(unlockedIds(), expected) << k * 100 << " stars";
  }
}

TEST_F(DesktopHostTest, CollectionAchievementsUnlockAtEachTenCatsAndThemes) {
  // The counts match the loop below, which unlocks 50 texture sets and 100 characters.
  SaveData::setShopCounts(50, 100);
  SaveData::load();
  std::set<std::string> expected;
  for (int n = 1; n <= 100; ++n) {
    // Ids start at 0 and n at 1, so at n = 10 the ids 0 to 9 are unlocked, which makes ten.
    SaveData::unlockCharacter(n - 1, false);
    if (n <= 50) SaveData::unlockTextureSet(n - 1, false);
    Native::unlockAchievementsOfCollection();
    char id[32];
    if (n % 10 == 0) {
      std::snprintf(id, sizeof id, "ACH_CAT_%02d", n / 10);
      expected.insert(id);
      if (n <= 50) {
        std::snprintf(id, sizeof id, "ACH_THEME_%02d", n / 10);
        expected.insert(id);
      }
    }
    const std::vector<std::string> ids = unlockedIds();
    // Compared as sets because one call can unlock two ids, ACH_CAT_01 and ACH_THEME_01 at n = 10,
    // and their order does not matter. A set also hides duplicates, so the size is checked
    // separately.
    EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()), expected) << n;
    EXPECT_EQ(ids.size(), expected.size()) << "each unlock is written once";
  }
}

// The same id goes to the old host and then, through Native, to the new one. A new host that did
// not know of it would add a second ACH_LEVEL_01 line, giving three entries instead of two.
TEST_F(DesktopHostTest, UnlocksSurviveARestartOfTheHost) {
  host->unlockAchievement("ACH_LEVEL_01");
  DesktopHost again(DesktopHost::Options{});
  platform::setHost(&again);
  Native::unlockAchievement("ACH_LEVEL_01");
  Native::unlockAchievement("ACH_LEVEL_02");
  EXPECT_EQ(unlockedIds(), (std::vector<std::string>{"ACH_LEVEL_01", "ACH_LEVEL_02"}));
}

// ---- rewarded video: the result screen's 300 points ----

class DesktopVideoTest : public DesktopHostTest {
 protected:
  void SetUp() override {
    DesktopHostTest::SetUp();
    SaveData::load();
    // Credit and refusal are kept apart: a finished video adds points, a closed one only raises
    // the counter, so a test can tell which of the two ran.
    Ad::getInstance()->setOnVideoFinishedFunc([] { SaveData::addPoint(300); });
    Ad::getInstance()->setOnVideoClosedFunc([this] { ++declined; });
  }
  // Looked up afresh on each call, so it gives null once the clip has left the scene. The cast is
  // unchecked and relies on no other kind of node using this name.
  platform::VideoClip* clip() {
    return static_cast<platform::VideoClip*>(scene->getChildByName(platform::VideoClip::kName));
  }
  int declined = 0;
};

TEST_F(DesktopVideoTest, AWatchedClipCreditsThreeHundredPointsOnce) {
  ASSERT_TRUE(Ad::getInstance()->isAvailableVideo());
  Ad::getInstance()->showVideo(Ad::eVideoType::RESULT);
  ASSERT_NE(clip(), nullptr);
  seconds(1);
  EXPECT_EQ(SaveData::getPoint(), 0);
  // The total is now 2.2 seconds, just past the 2 second clip.
  seconds(1.2f);
  EXPECT_EQ(clip(), nullptr);
  EXPECT_EQ(SaveData::getPoint(), 300);
  // a second report of the same video changes nothing
  platform::HostCallbacks::onClosedAd();
  // Leaves time for a delayed callback, so that a late second credit or a decline would show.
  seconds(3);
  EXPECT_EQ(SaveData::getPoint(), 300);
  EXPECT_EQ(declined, 0);
}

TEST_F(DesktopVideoTest, AClipClosedEarlyCreditsNothing) {
  Ad::getInstance()->showVideo(Ad::eVideoType::RESULT);
  seconds(0.5f);
  ASSERT_NE(clip(), nullptr);
  clip()->close();
  // Runs to 3.5 seconds, beyond the clip's full length, so a credit still tied to its running time
  // would be seen.
  seconds(3);
  EXPECT_EQ(SaveData::getPoint(), 0);
  EXPECT_EQ(declined, 1);
  EXPECT_FALSE(Ad::getInstance()->isShowingVideo());
}

TEST_F(DesktopVideoTest, WithoutVideosTheOfferIsUnavailableAndAShowIsDeclined) {
  DesktopHost::Options o;
  o.videoAvailable = false;
  DesktopHost none(o);
  // The reward callbacks sit on Ad, not on the host, so a decline from this host still reaches the
  // fixture's counter.
  platform::setHost(&none);
  EXPECT_FALSE(Ad::getInstance()->isAvailableVideo());
  Ad::getInstance()->showVideo(Ad::eVideoType::HINT);
  frames(2);
  EXPECT_EQ(declined, 1);
  EXPECT_EQ(clip(), nullptr);
}

// ---- sign-in and the cloud slot ----

class DesktopCloudTest : public DesktopHostTest {
 protected:
  void SetUp() override {
    DesktopHostTest::SetUp();
    // The local side of every comparison with the slot: 30 stars and 700 points.
    loadSaveWithStars(30);
    SaveData::addPoint(700);
  }
  // Replaces the whole slot. The folder is made here because a test may write the slot before the
  // host has started.
  void writeSnapshot(const std::string& text) {
    fs::create_directories(dir / "cloud");
    std::ofstream(dir / "cloud" / "snapshot.json", std::ios::binary) << text;
  }
  std::string snapshot() { return readFile(dir / "cloud" / "snapshot.json"); }
};

TEST_F(DesktopCloudTest, StartSignsInAndTheSlotFollowsEverySave) {
  host->start();
  frames(3);
  EXPECT_TRUE(SaveData::isSignin());
  // Changing the points is enough to trigger a save, and the slot must then hold 700 + 1 = 701.
  SaveData::addPoint(1);
  picojson::value v;
  ASSERT_TRUE(picojson::parse(v, snapshot()).empty());
  EXPECT_EQ(v.get("point").get<double>(), 701);
}

TEST_F(DesktopCloudTest, ASlotWithMoreStarsReplacesTheLocalProgress) {
  // Another device's progress: 45 stars.
  std::string stages;
  // Fifteen stages of three stars make the 45 that the slot states, more than the local 30.
  for (int i = 0; i < 15; ++i)
    stages += std::string(i ? "," : "") + "{\"clear\":true,\"starRank\":3,\"highScore\":1,\"playNum\":1,\"hint\":false}";
  writeSnapshot("{\"point\":42,\"star\":45,\"leveldata\":[{\"stagedata\":[" + stages + "]}]}");
  host->start();
  frames(3);
  EXPECT_EQ(SaveData::getStar(), 45);
  // Stars decide and the slot is taken whole: the points drop from 700 to 42 rather than keeping
  // the larger value or adding up.
  EXPECT_EQ(SaveData::getPoint(), 42);
}

TEST_F(DesktopCloudTest, ADamagedSlotIsIgnoredAndTheLocalSaveIsKept) {
  // Truncated, and well-formed but larger than any save (not even read).
  std::string flood = "{\"point\":99999,\"leveldata\":[{\"stagedata\":[{}";
  while (flood.size() <= ExSaveData::kMaxFileBytes) flood += ",{\"clear\":true,\"starRank\":3}";
  flood += "]}]}";
  for (const std::string& slot : {std::string("{\"point\":99999,\"star\":"), flood}) {
    SCOPED_TRACE(slot.size());
    // Read anew in each round, because the point changes at the end of the previous round wrote
    // the save again.
    const std::string before = readFile(dir / "save.dat");
    warnings.clear();
    writeSnapshot(slot);
    host->start();
    frames(3);
    EXPECT_EQ(SaveData::getStar(), 30);
    EXPECT_EQ(SaveData::getPoint(), 700);
    EXPECT_EQ(readFile(dir / "save.dat"), before);
    EXPECT_FALSE(warnings.empty());
    SaveData::addPoint(1);  // the next save repairs the slot
    // Takes the point back, so the next round again starts from the 700 it expects.
    SaveData::addPoint(-1);
    picojson::value v;
    EXPECT_TRUE(picojson::parse(v, snapshot()).empty());
  }
}

TEST_F(DesktopCloudTest, SignedOutTheSlotIsLeftAloneAcrossRestarts) {
  host->start();
  frames(2);
  host->signOut();
  frames(1);
  EXPECT_FALSE(SaveData::isSignin());
  // Taken after the sign-out, so any difference later comes from the save that follows.
  const std::string slot = snapshot();
  SaveData::addPoint(5);
  EXPECT_EQ(snapshot(), slot);
  DesktopHost later(DesktopHost::Options{});
  platform::setHost(&later);
  // A start signs in by default, so staying signed out here shows that the choice outlived the
  // host that made it. Only the explicit signIn below reverses it.
  later.start();
  frames(3);
  EXPECT_FALSE(SaveData::isSignin());
  later.signIn();
  frames(3);
  EXPECT_TRUE(SaveData::isSignin());
}

// ---- posts ----

TEST_F(DesktopHostTest, APostKeepsItsTextAndACopyOfItsPicture) {
  fs::create_directories(dir / "pics");
  // These bytes are not a real image, so the picture has to be copied as it is, without decoding.
  std::ofstream(dir / "pics" / "ss.png", std::ios::binary) << "\x89PNG fake picture";
  Native::postTweet("ステージ 1-5 クリア! https://nekomichi.example.jp/", (dir / "pics" / "ss.png").string());
  std::vector<fs::path> txt, png;
  for (const auto& e : fs::directory_iterator(dir / "shares")) {
    if (e.path().extension() == ".txt") txt.push_back(e.path());
    if (e.path().extension() == ".png") png.push_back(e.path());
  }
  ASSERT_EQ(txt.size(), 1u);
  ASSERT_EQ(png.size(), 1u);
  EXPECT_EQ(readFile(txt[0]), "ステージ 1-5 クリア! https://nekomichi.example.jp/");
  EXPECT_EQ(readFile(png[0]), "\x89PNG fake picture");
  EXPECT_TRUE(logged("shares"));
  EXPECT_NE(scene->getChildByName("desktop.notice"), nullptr);  // the player is told where
  seconds(3.5f);
  EXPECT_EQ(scene->getChildByName("desktop.notice"), nullptr);

  warnings.clear();
  // A picture that cannot be found must lead to a warning, not a silent loss.
  Native::postTweet("no picture", (dir / "missing.png").string());
  EXPECT_FALSE(warnings.empty());
}

// ---- analytics ----

TEST_F(DesktopHostTest, HitsAreAppendedAsJsonLinesWhenSent) {
  Ad::preProcess();
  Ad::getInstance()->logScreen(Ad::eScreen::TITLE);
  Ad::getInstance()->logProgress(2, 0, 7);
  const auto lines = jsonLines("analytics.jsonl");
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0].at("type").get<std::string>(), "init");
  EXPECT_EQ(lines[1].at("type").get<std::string>(), "dimension");
  EXPECT_EQ(lines[1].at("value").get<std::string>(), "Desktop");
  EXPECT_EQ(lines[2].at("type").get<std::string>(), "session");
  EXPECT_EQ(lines[3].at("name").get<std::string>(), "TITLE");
  // Stage numbers go in counted from 0 and are logged counted from 1, so 2 and 0 become "3-1"; the
  // 7 passes through unchanged.
  EXPECT_EQ(lines[4].at("label").get<std::string>(), "3-1");
  EXPECT_EQ(lines[4].at("value").get<double>(), 7);
}

// ---- addresses and the privacy page ----

TEST_F(DesktopHostTest, OnlyTheGamesWebAndStoreAddressesOpen) {
  Native::postTweet("", "");  // unrelated calls do not open anything
  host->openURL("https://play.google.com/store/apps/details?id=jp.nekomichi.sister1");
  host->openURL("https://nekomichi.example.jp/contact/");
  // The allowed name is only the beginning of this host name, and in the next address it appears
  // only in the query. Both must be refused, so a plain text search for the name would not do.
  host->openURL("https://play.google.com.evil.com/");
  host->openURL("https://evil.com/?nekomichi.example.jp");
  host->openURL("javascript:alert(1)");
  EXPECT_EQ(opened, (std::vector<std::string>{"https://play.google.com/store/apps/details?id=jp.nekomichi.sister1",
                                              "https://nekomichi.example.jp/contact/"}));
}

TEST_F(DesktopHostTest, PolicyLinksFollowTheFilter) {
  host->followLink("https://nekomichi.example.jp/privacy/");  // the page on show
  host->followLink("https://nekomichi.example.jp/contact/");  // own site: the browser
  host->followLink("https://evil.com/?nekomichi.example.jp");  // other host: refused here
  // Drops warnings from the links above, so the check below speaks for the mailto link alone.
  warnings.clear();
  host->followLink("mailto:info@nekomichi.example.jp");
  EXPECT_EQ(opened, std::vector<std::string>{"https://nekomichi.example.jp/contact/"});
  EXPECT_FALSE(warnings.empty());
}

TEST_F(DesktopHostTest, TheBundledPolicyExistsInEveryLanguageAndLinksOnlyWhereItMayOpen) {
  const char* src = std::getenv("NEKO_SOURCE_DIR");
  ASSERT_NE(src, nullptr);
  engine::FileUtils::getInstance()->addSearchPath(std::string(src) + "/content");
  for (const char* code : {"ja", "en", "es"}) {
    warnings.clear();
    const std::string text = DesktopHost::loadPolicyText(code);
    EXPECT_TRUE(warnings.empty()) << code;
    int links = 0;
    for (const auto& b : platform::TextWebView::parseMarkup(text)) {
      if (b.kind != platform::TextWebView::Block::Kind::LINK) continue;
      ++links;
      EXPECT_TRUE(platform::isAllowedExternalUrl(b.url, "play.google.com", "nekomichi.example.jp")) << b.url;
    }
    // Without this, a page with no links would pass, since the loop would have nothing to check.
    EXPECT_GE(links, 1) << code;
  }
}

TEST_F(DesktopHostTest, ThePrivacyPageShowsTheBundledPolicyInTheGamesOwnView) {
  setLanguage("ja");
  fs::create_directories(dir / "privacy");
  // The name carries the language code set above, and the text holds exactly one link, which the
  // area count below relies on.
  std::ofstream(dir / "privacy" / "privacy_ja.txt") << "# 見出し\n本文\n[お問い合わせ](https://nekomichi.example.jp/contact/)\n";
  Ad::getInstance()->showPrivacyPolicy(scene);
  engine::Node* panel = scene->getChildByName(platform::PrivacyPolicyPage::kPanelName);
  ASSERT_NE(panel, nullptr);
  auto* view = dynamic_cast<platform::TextWebView*>(panel->getChildByName(platform::PrivacyPolicyPage::kWebViewName));
  ASSERT_NE(view, nullptr);
  seconds(0.3f);
  const auto areas = view->getLinkAreas();
  ASSERT_EQ(areas.size(), 1u);
  const engine::Rect r = areas[0].rect;
  // Link areas are in the view's own coordinates while touches are sent in world coordinates. The
  // centre is used: an area at x = 10 and 40 wide is touched at x = 30 before conversion.
  const engine::Vec2 world = view->convertToWorldSpace(engine::Vec2(r.origin.x + r.size.width / 2, r.origin.y + r.size.height / 2));
  auto* input = engine::Director::getInstance()->getEventDispatcher();
  input->touchBegan(0, world);
  input->touchEnded(0, world);
  EXPECT_EQ(opened, std::vector<std::string>{"https://nekomichi.example.jp/contact/"});
}

}  // namespace
