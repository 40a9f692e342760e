// The bridge to the app's host: social posts, the game service (sign-in,
// achievements, cloud snapshot) and the host's video network, plus the
// achievement rules. Every call goes to the installed platform::Host; the
// host's answers arrive through platform::HostCallbacks, which runs the on*
// functions below on the engine thread.
#pragma once

#include <optional>
#include <string>

namespace Native {

// The host activity's static methods, by name and JNI signature.
struct HostMethod {
  const char* name;
  const char* signature;
};
inline constexpr HostMethod kPostTweet{"postTweet", "(Ljava/lang/String;Ljava/lang/String;)V"};
inline constexpr HostMethod kUnlockAchievement{"unlockAchievement", "(Ljava/lang/String;)V"};
inline constexpr HostMethod kSaveGPG{"saveGPG", "(Ljava/lang/String;)V"};
inline constexpr HostMethod kLoadGPG{"loadGPG", "()V"};
inline constexpr HostMethod kInitMaio{"initMaio", "()V"};
inline constexpr HostMethod kIsAvailableMaio{"isAvailableMaio", "()Z"};
inline constexpr HostMethod kShowMaio{"showMaio", "()V"};

// ---- calls into the host ----
void postTweet(const std::string& text, const std::string& imagePath);
void unlockAchievement(const std::string& id);
// The save file's JSON text for the cloud. Held back from process start until
// the game service's first answer, and after a sign-in until that sign-in's
// snapshot has been merged (see onLoaded), so a save made in between cannot
// overwrite better progress in the cloud. A host that never answers holds
// nothing back for longer than kAnswerWaitSeconds.
void saveGPG(const std::string& json);
void loadGPG();
void initMaio();
bool isAvailableMaio();
void showMaio();

// ---- achievement rules (every reached one is sent on every call) ----
// Level k (0..9) at 100 * (k + 1) stars.
void unlockAchievementsOfLevel();
// Cat j (0..9) at 10 * (j + 1) owned cats among indices 0..99; theme k
// (0..4) at 10 * (k + 1) owned themes among indices 0..49.
void unlockAchievementsOfCollection();

// The rule behind all three tables: rule k (0 <= k < rules) is reached when
// `have` >= step * (k + 1) and is named by ids[k]. A rule without an
// identifier (past idCount, or empty) is skipped with a log line.
void unlockReached(int have, int step, int rules, const char* const* ids, int idCount, const char* kind);

// ---- the host's answers (engine thread) ----
void onSignin();
void onSignout();
// nullopt or empty: the cloud has no snapshot.
void onLoaded(const std::optional<std::string>& snapshot);

// Routes SaveData's cloud hook to saveGPG. Called once at start-up.
void connectSaveData();
inline constexpr double kAnswerWaitSeconds = 30.0;
// Once a frame: ends a hold the host has let run past kAnswerWaitSeconds.
void onFrame();

// Whether cloud saves are being held back for a snapshot still on its way.
bool isCloudSaveHeld();
// Test hook: no snapshot awaited, nothing held back; or, asAtProcessStart,
// waiting for the host's first answer from now on.
void resetForTests(bool asAtProcessStart = false);

}  // namespace Native
