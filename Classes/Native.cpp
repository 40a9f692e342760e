#include "Native.h"

#include "SaveData.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "neko_deployment.h"
#include "platform/Host.h"

namespace Native {

namespace {

// Snapshots asked for since the last sign-in that have not arrived yet.
int g_awaitedSnapshots = 0;
// From process start until the game service's first answer (a snapshot, no
// snapshot, signed out, or "cannot fetch"): a save made at start-up (the free
// items are granted before the host has said anything) must not replace a
// cloud copy nobody has read yet.
bool g_waitingForFirstAnswer = true;
// Cloud saves are held back: since when (game clock), and whether one came in.
bool g_holding = true;
double g_holdingSince = 0;
bool g_saveHeldBack = false;

double now() { return engine::Director::getInstance()->getTotalTime(); }

void hold() {
  if (g_holding) return;
  g_holding = true;
  g_holdingSince = now();
}

// Nothing is awaited any more: a save held back goes up, unless the merge
// that ends the wait saves (and so pushes) anyway.
void releaseHold(bool pushHeld) {
  const bool held = g_saveHeldBack;
  g_holding = false;
  g_saveHeldBack = false;
  if (held && pushHeld) SaveData::saveGPG();
}

}  // namespace

void postTweet(const std::string& text, const std::string& imagePath) {
  platform::getHost()->postTweet(text, imagePath);
}

void unlockAchievement(const std::string& id) { platform::getHost()->unlockAchievement(id); }

void saveGPG(const std::string& json) {
  if (g_holding) {
    g_saveHeldBack = true;
    return;
  }
  platform::getHost()->saveGPG(json);
}

void loadGPG() {
  if (platform::getHost()->loadGPG()) {
    ++g_awaitedSnapshots;
    hold();
  } else if (g_waitingForFirstAnswer && g_awaitedSnapshots == 0) {
    // The host says no snapshot will come (signed out, no service).
    g_waitingForFirstAnswer = false;
    releaseHold(true);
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
  // Nothing to protect any more: the next save goes to the host as usual
  // (which keeps it or not, signed out).
  g_awaitedSnapshots = 0;
  g_waitingForFirstAnswer = false;
  releaseHold(true);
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
  g_waitingForFirstAnswer = false;
  const bool wasHolding = g_holding;
  releaseHold(!adopted);
  // save.dat and the cloud get the merged record (and a snapshot that comes
  // after the wait ran out still is merged and sent back up).
  if (adopted) {
    if (!wasHolding) NEKO_LOGI("cloud: a late snapshot was merged");
    SaveData::save();
  }
}

void onFrame() {
  if (!g_holding || now() - g_holdingSince < kAnswerWaitSeconds) return;
  NEKO_LOGW("cloud: no answer from the game service in %.0f s; saving to the cloud without it",
            kAnswerWaitSeconds);
  g_waitingForFirstAnswer = false;
  releaseHold(true);
}

void connectSaveData() {
  SaveData::setCloudSaveFunc([](const std::string& json) { saveGPG(json); });
}

bool isCloudSaveHeld() { return g_holding; }

void resetForTests(bool asAtProcessStart) {
  g_awaitedSnapshots = 0;
  g_waitingForFirstAnswer = asAtProcessStart;
  g_holding = asAtProcessStart;
  g_holdingSince = now();
  g_saveHeldBack = false;
}

}  // namespace Native
