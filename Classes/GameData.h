// Numbers and names several screens share, each defined once: what the
// capsule draw and a hint cost, what a watched video pays, and the sound
// files of the interface.
#pragma once

namespace game {

inline constexpr int kDrawPrice = 300;    // one capsule draw
inline constexpr int kVideoReward = 300;  // a rewarded video watched to the end
inline constexpr int kHintPrice = 500;    // a stage's hint

namespace sound {
inline constexpr const char* kButton = "sound/button35.ogg";
inline constexpr const char* kPage = "sound/page09.ogg";
inline constexpr const char* kTarget = "sound/button58.ogg";  // the drop cursor moves to a column
inline constexpr const char* kPut = "sound/button25.ogg";     // a block is let go over the board
inline constexpr const char* kLand = "sound/button23.ogg";    // a block lands
inline constexpr const char* kSwitch = "sound/button08.ogg";  // a switch is pressed
inline constexpr const char* kJump = "sound/button65.ogg";
inline constexpr const char* kStar = "sound/button64.ogg";    // a star of the result, the capsule box
inline constexpr const char* kPrize = "sound/button84.ogg";   // a prize, a clear
inline constexpr const char* kCount = "sound/button68.ogg";   // the header counting up
inline constexpr const char* kTitleMusic = "sound/bgm_title.ogg";
inline constexpr const char* kPlayMusic = "sound/bgm_play.ogg";
inline constexpr const char* kClearMusic = "sound/bgm_clear.ogg";
}  // namespace sound

}  // namespace game
