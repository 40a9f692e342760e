// Free helper functions used by every screen: sprites and frames, action
// builders, panel-relative layout, the one random generator, the board-cell
// hit test, screenshots and the device language.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Types.h"

namespace engine {
class Node;
class Sprite;
class Scene;
class ActionInterval;
class FiniteTimeAction;
}  // namespace engine

namespace Helper {

// ---- random numbers (one process-wide MT19937) ----
void initRand();
// Test/demo hook: when enabled, initRand expands this seed instead of reading
// the system's random device, so scripted runs repeat exactly.
void setSeedOverride(bool enabled, uint32_t seed);
int getRand(int lo, int hi);            // closed range, lo <= hi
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

// ---- language: engine codes, English 0, Spanish 5, Japanese 9 ----
int getCurrentLanguage();

}  // namespace Helper
