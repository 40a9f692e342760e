// Free helper functions used by every screen: sprites and frames, action
// builders, panel-relative layout, the one random generator, the board-cell
// hit test, screenshots and the device language.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Types.h"

#include "engine/base/Ref.h"

namespace engine {
class Node;
class Sprite;
class Scene;
class ActionInterval;
class FiniteTimeAction;
}  // namespace engine

namespace Helper {

// Hue (degrees), saturation and value as the colour actions use them.
struct ColorHSV {
  uint32_t hue = 0;
  uint8_t saturation = 0;
  uint8_t value = 0;
  ColorHSV() = default;
  ColorHSV(uint32_t h, uint8_t s, uint8_t v) : hue(h), saturation(s), value(v) {}
  explicit ColorHSV(const engine::Color3B& c) { setColor3B(c); }
  explicit ColorHSV(const engine::Color4B& c) { setColor3B(engine::Color3B(c.r, c.g, c.b)); }
  void setColor3B(const engine::Color3B& c);
  engine::Color3B getColor3B() const;
  bool operator==(const ColorHSV& o) const {
    return hue == o.hue && saturation == o.saturation && value == o.value;
  }
  bool operator==(const engine::Color3B& c) const { return *this == ColorHSV(c); }
  bool operator!=(const engine::Color3B& c) const { return !(*this == c); }
  bool operator==(const engine::Color4B& c) const { return *this == ColorHSV(c); }
  bool operator!=(const engine::Color4B& c) const { return !(*this == c); }
};

// ---- random numbers (one process-wide MT19937) ----
void initRand();
// Test/demo hook: when enabled, initRand expands this seed instead of reading
// the system's random device, so scripted runs repeat exactly.
void setSeedOverride(bool enabled, uint32_t seed);
// Seeds the generator from these words through the standard seed sequence
// (initRand feeds it ten words from the system's random device).
void initRandWithSeedSequence(const std::vector<uint32_t>& words);
int getRand(int lo, int hi);            // closed range; lo when lo > hi
double getRand(double lo, double hi);   // lo + u * (hi - lo), u in [0, 1]
bool getRand(float p);                  // true with probability p

// ---- geometry and layout ----
// Inside or on the border of the convex quadrilateral a-b-c-d (in order).
bool isCollisionRhombus(const engine::Vec2& a, const engine::Vec2& b, const engine::Vec2& c,
                        const engine::Vec2& d, const engine::Vec2& p);
engine::Vec2 createCenterPointWithParent(float x, float y, const engine::Size& parentSize);
engine::Vec2 createCenterPointWithParent(float x, float y, const engine::Node* parent);
engine::Vec2 createCenterPointWithParent(const engine::Vec2& offset, const engine::Node* parent);

// ---- text and time ----
std::string replaceString(const std::string& text, const std::string& from, const std::string& to);
std::string MultiByteToUTF8(const std::string& text);
double getSec();

// ---- sprites and frames ----
// Gives the sprite the whole image of `file` (texture cache) as its picture.
void changeSpriteFrame(engine::Sprite* sprite, const std::string& file);
// Gives the sprite the texture and rectangle of an atlas frame (offset and
// untrimmed size are not applied). An unknown frame leaves it unchanged.
void changeSpriteFrameWithSpriteFrameName(engine::Sprite* sprite, const std::string& frameName);
engine::Sprite* createSprite(const std::string& file, const engine::Vec2& position, bool antiAlias);
engine::Sprite* createSpriteWithSpriteFrameName(const std::string& frameName, const engine::Vec2& position,
                                                bool antiAlias);

// ---- action builders ----
// Frame animations over image files / atlas frames, the list ended by nullptr;
// the sprite returns to its previous frame at the end.
engine::ActionInterval* createAnimate(int loops, float delayPerFrame, const char* file, ...);
engine::ActionInterval* createAnimateWithSpriteFrameName(int loops, float delayPerFrame, const char* frame, ...);
engine::ActionInterval* createBezierTo(float duration, const engine::Vec2& end, const engine::Vec2& control1,
                                       const engine::Vec2& control2);
engine::ActionInterval* createMoveByWithSpeed(float speed, const engine::Vec2& offset);
engine::ActionInterval* createMoveToWithSpeed(float speed, const engine::Vec2& target, const engine::Node* node);

// ---- drawing ----
void setBlendFuncAlpha(engine::Node* node);
void setBlendFuncAdd(engine::Node* node);
void setBlendFuncMulti(engine::Node* node);
void transitionFade(float duration, engine::Scene* scene, const engine::Color3B& color);
void transitionFade(engine::Scene* scene);
// Renders the running scene (or `draw`) offscreen into "ss.png" in the
// writable directory and calls onSaved with its full path (on the next
// tick). Returns whether the picture was written, so onSaved will come.
bool takeScreenShot(const engine::Vec2& position, const engine::Size& size, float scale,
                    const std::function<void(const std::string&)>& onSaved);
bool takeScreenShot(const engine::Vec2& position, const engine::Size& size, float scale,
                    const std::function<void(const std::string&)>& onSaved, const std::function<void()>& draw);

// ---- scene graph ----
// Depth-first: each child's own descendants (depth - 1) come just before it.
engine::RefVector<engine::Node> getChildrenRecursive(engine::Node* node, int depth);

// ---- language: engine codes, English 0, Spanish 5, Japanese 9 ----
int getCurrentLanguage();

}  // namespace Helper
