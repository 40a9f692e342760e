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

template <int N>
void unlockFromTable(const char* const (&table)[N], int count, int index, const char* kind) {
  const char* id = index < count && index < N ? table[index] : nullptr;
  if (!id || !*id) {
    NEKO_LOGW("achievement: no %s identifier %d in the deployment settings, skipped", kind, index);
    return;
  }
  unlockAchievement(id);
}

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

void unlockAchievementsOfLevel() {
  const int star = SaveData::getStar();
  for (int k = 0; k < 10; ++k)
    if (star >= 100 * (k + 1))
      unlockFromTable(neko::deployment::kACHIEVEMENTS_LEVEL, neko::deployment::kACHIEVEMENTS_LEVEL_COUNT, k, "level");
}

void unlockAchievementsOfCollection() {
  int cats = 0;
  for (int i = 0; i < 100; ++i)
    if (!SaveData::isLockCharacter(i)) ++cats;
  for (int j = 0; j < 10; ++j)
    if (cats >= 10 * (j + 1))
      unlockFromTable(neko::deployment::kACHIEVEMENTS_CAT, neko::deployment::kACHIEVEMENTS_CAT_COUNT, j, "cat");
  int themes = 0;
  for (int i = 0; i < 50; ++i)
    if (!SaveData::isLockTextureSet(i)) ++themes;
  for (int k = 0; k < 5; ++k)
    if (themes >= 10 * (k + 1))
      unlockFromTable(neko::deployment::kACHIEVEMENTS_THEME, neko::deployment::kACHIEVEMENTS_THEME_COUNT, k,
                      "theme");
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
