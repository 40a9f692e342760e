#include "Native.h"

#include "SaveData.h"
#include "engine/base/Log.h"
#include "neko_deployment.h"
#include "platform/Host.h"

namespace Native {

namespace {

// Snapshots asked for since the last sign-in that have not arrived yet.
int g_awaitedSnapshots = 0;
// A save came in while a snapshot was awaited.
bool g_saveHeldBack = false;

}  // namespace

void postTweet(const std::string& text, const std::string& imagePath) {
  platform::getHost()->postTweet(text, imagePath);
}

void unlockAchievement(const std::string& id) { platform::getHost()->unlockAchievement(id); }

void saveGPG(const std::string& json) {
  if (g_awaitedSnapshots > 0) {
    g_saveHeldBack = true;
    return;
  }
  platform::getHost()->saveGPG(json);
}

void loadGPG() {
  if (platform::getHost()->loadGPG()) {
    ++g_awaitedSnapshots;
  }
}

void initMaio() { platform::getHost()->initMaio(); }

bool isAvailableMaio() { return platform::getHost()->isAvailableMaio(); }

void showMaio() { platform::getHost()->showMaio(); }

void unlockReached(int have, int step, int rules, const char* const* ids, int idCount, const char* kind) {
  for (int k = 0; k < rules; ++k) {
    if (have < step * (k + 1)) break;
    const char* id = ids && k < idCount ? ids[k] : nullptr;
    if (!id || !*id) {
      NEKO_LOGW("achievement: no identifier for %s rule %d in the deployment settings, skipped", kind, k);
      continue;
    }
    unlockAchievement(id);
  }
}

void unlockAchievementsOfLevel() {
  using namespace neko::deployment;
  unlockReached(SaveData::getStar(), 100, 10, kACHIEVEMENTS_LEVEL, kACHIEVEMENTS_LEVEL_COUNT, "level");
}

void unlockAchievementsOfCollection() {
  using namespace neko::deployment;
  int cats = 0;
  for (int i = 0; i < 100; ++i)
    if (!SaveData::isLockCharacter(i)) ++cats;
  unlockReached(cats, 10, 10, kACHIEVEMENTS_CAT, kACHIEVEMENTS_CAT_COUNT, "cat");
  int themes = 0;
  for (int i = 0; i < 50; ++i)
    if (!SaveData::isLockTextureSet(i)) ++themes;
  unlockReached(themes, 10, 5, kACHIEVEMENTS_THEME, kACHIEVEMENTS_THEME_COUNT, "theme");
}

void onSignin() {
  SaveData::setSignin(true);
  loadGPG();
}

void onSignout() {
  SaveData::setSignin(false);
  // Nothing to protect any more: the next save goes to the host as usual.
  g_awaitedSnapshots = 0;
  g_saveHeldBack = false;
}

void onLoaded(const std::optional<std::string>& snapshot) {
  if (g_awaitedSnapshots > 0) --g_awaitedSnapshots;
  bool adopted = false;
  if (snapshot && !snapshot->empty()) {
    adopted = SaveData::loadGPG(*snapshot);  // logs and ignores a damaged snapshot
  } else {
    NEKO_LOGI("cloud: no snapshot yet");
  }
  if (g_awaitedSnapshots > 0) return;
  const bool held = g_saveHeldBack;
  g_saveHeldBack = false;
  if (adopted) {
    SaveData::save();  // save.dat and the cloud get the merged record
  } else if (held) {
    SaveData::saveGPG();
  }
}

void connectSaveData() {
  SaveData::setCloudSaveFunc([](const std::string& json) { saveGPG(json); });
}

bool isCloudSaveHeld() { return g_awaitedSnapshots > 0; }

void resetForTests() {
  g_awaitedSnapshots = 0;
  g_saveHeldBack = false;
}

}  // namespace Native
