// The scene-graph node. Children are drawn in (z, arrival) order: equal z keeps
// the order in which children were added (or last had their z changed).
// Positions are in design units, origin bottom-left, y up.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"

namespace engine {

class Action;
class ActionManager;
class Scheduler;
class Renderer;
class Scene;
struct Affine;

// 2D affine transform: [a c tx; b d ty].
struct Affine {
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
  Vec2 apply(const Vec2& p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  Affine operator*(const Affine& r) const;  // this ∘ r (apply r first)
  Affine inverse() const;
};

class Node : public Ref {
 public:
  static Node* create();
  virtual bool init();
  ~Node() override;

  // --- tree ---
  virtual void addChild(Node* child);
  virtual void addChild(Node* child, int localZOrder);
  virtual void addChild(Node* child, int localZOrder, int tag);
  virtual void addChild(Node* child, int localZOrder, const std::string& name);
  virtual void removeChild(Node* child, bool cleanup = true);
  virtual void removeAllChildren();
  virtual void removeAllChildrenWithCleanup(bool cleanup);
  void removeFromParent();
  void removeFromParentAndCleanup(bool cleanup);
  void removeChildByTag(int tag, bool cleanup = true);
  Node* getChildByTag(int tag) const;
  Node* getChildByName(const std::string& name) const;
  const std::vector<Node*>& getChildren() const { return children_; }
  size_t getChildrenCount() const { return children_.size(); }
  Node* getParent() const { return parent_; }
  void reorderChild(Node* child, int localZOrder);
  void setLocalZOrder(int z);
  int getLocalZOrder() const { return localZ_; }
  // Children sorted by (z, arrival) — what visit() walks.
  void sortAllChildren();

  // --- properties ---
  virtual void setPosition(const Vec2& p);
  void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
  const Vec2& getPosition() const { return position_; }
  float getPositionX() const { return position_.x; }
  float getPositionY() const { return position_.y; }
  void setPositionX(float x) { setPosition(Vec2(x, position_.y)); }
  void setPositionY(float y) { setPosition(Vec2(position_.x, y)); }
  virtual void setAnchorPoint(const Vec2& a);
  const Vec2& getAnchorPoint() const { return anchor_; }
  Vec2 getAnchorPointInPoints() const { return {anchor_.x * contentSize_.width, anchor_.y * contentSize_.height}; }
  // Layers and scenes ignore their anchor for positioning (like a layer in a phone engine).
  void setIgnoreAnchorPointForPosition(bool ignore) { ignoreAnchor_ = ignore; dirty_ = true; }
  bool isIgnoreAnchorPointForPosition() const { return ignoreAnchor_; }
  virtual void setContentSize(const Size& s);
  const Size& getContentSize() const { return contentSize_; }
  virtual void setScale(float s) { scaleX_ = scaleY_ = s; dirty_ = true; }
  void setScale(float sx, float sy) { scaleX_ = sx; scaleY_ = sy; dirty_ = true; }
  virtual void setScaleX(float s) { scaleX_ = s; dirty_ = true; }
  virtual void setScaleY(float s) { scaleY_ = s; dirty_ = true; }
  float getScale() const { return scaleX_; }
  float getScaleX() const { return scaleX_; }
  float getScaleY() const { return scaleY_; }
  // Degrees, clockwise (as on the phone engine).
  virtual void setRotation(float deg) { rotation_ = deg; dirty_ = true; }
  float getRotation() const { return rotation_; }
  virtual void setVisible(bool v) { visible_ = v; }
  bool isVisible() const { return visible_; }
  void setTag(int t) { tag_ = t; }
  int getTag() const { return tag_; }
  void setName(const std::string& n) { name_ = n; }
  const std::string& getName() const { return name_; }
  void setUserData(void* p) { userData_ = p; }
  void* getUserData() const { return userData_; }

  // Opacity 0..255 and colour; with cascading on, children are modulated by
  // the parent's displayed opacity/colour.
  virtual void setOpacity(uint8_t o);
  uint8_t getOpacity() const { return opacity_; }
  uint8_t getDisplayedOpacity() const { return displayedOpacity_; }
  virtual void setColor(const Color3B& c);
  const Color3B& getColor() const { return color_; }
  const Color3B& getDisplayedColor() const { return displayedColor_; }
  void setCascadeOpacityEnabled(bool e);
  bool isCascadeOpacityEnabled() const { return cascadeOpacity_; }
  void setCascadeColorEnabled(bool e);
  bool isCascadeColorEnabled() const { return cascadeColor_; }
  virtual void updateDisplayedOpacity(uint8_t parentOpacity);
  virtual void updateDisplayedColor(const Color3B& parentColor);
  // HSV shift applied per vertex when drawing this node (not cascaded).
  void setHSV(const HSV& hsv) { hsv_ = hsv; }
  const HSV& getHSV() const { return hsv_; }

  // --- transforms ---
  Affine getNodeToParentTransform() const;
  Affine getNodeToWorldTransform() const;
  Affine getWorldToNodeTransform() const;
  Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
  Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
  Vec2 convertToNodeSpaceAR(const Vec2& worldPoint) const;
  Vec2 convertToWorldSpaceAR(const Vec2& nodePoint) const;
  // Bounding box in the parent's space.
  Rect getBoundingBox() const;

  // --- lifecycle ---
  virtual void onEnter();
  virtual void onExit();
  // Stops actions and schedules of this node and its children.
  virtual void cleanup();
  bool isRunning() const { return running_; }
  // Scene switches through a transition: called when the new scene is fully shown.
  virtual void onEnterTransitionDidFinish();
  // The scene this node is attached to (walks up the parents), or nullptr.
  Scene* getScene() const;

  // --- actions ---
  Action* runAction(Action* action);
  void stopAllActions();
  void stopAction(Action* action);
  void stopActionByTag(int tag);
  Action* getActionByTag(int tag) const;
  size_t getNumberOfRunningActions() const;
  void pause();   // pauses actions, schedules and touch/key listeners
  void resume();
  bool isPaused() const { return paused_; }

  // --- scheduling (advanced by the Director's Scheduler each logic step) ---
  virtual void update(float dt) {}
  void scheduleUpdate();
  void unscheduleUpdate();
  // One-shot or repeating callback by key. interval 0 = every frame.
  void schedule(const std::function<void(float)>& fn, float interval, const std::string& key);
  void scheduleOnce(const std::function<void(float)>& fn, float delay, const std::string& key);
  void unschedule(const std::string& key);
  void unscheduleAllCallbacks();
  bool isScheduled(const std::string& key) const;

  // --- drawing ---
  // Walks children in (z, arrival) order: negative z before own draw.
  virtual void visit(Renderer* renderer, const Affine& parentTransform, bool parentDirty);
  // Draws this subtree now with the Director's renderer, from the current
  // root (a RenderTexture between begin() and end(), else the screen).
  void visit();
  virtual void draw(Renderer* renderer, const Affine& transform) {}

  // Engine-wide arrival counter for stable ordering (exposed for tests).
  unsigned getOrderOfArrival() const { return orderOfArrival_; }

 protected:
  Node();
  void insertChild(Node* child, int z);
  void detachChild(Node* child, size_t index, bool cleanup);

  std::vector<Node*> children_;  // retained
  Node* parent_ = nullptr;
  bool reorderDirty_ = false;
  int localZ_ = 0;
  unsigned orderOfArrival_ = 0;
  int tag_ = -1;
  std::string name_;
  void* userData_ = nullptr;

  Vec2 position_;
  Vec2 anchor_;
  Size contentSize_;
  float scaleX_ = 1, scaleY_ = 1;
  float rotation_ = 0;
  bool ignoreAnchor_ = false;
  bool visible_ = true;
  mutable bool dirty_ = true;

  uint8_t opacity_ = 255, displayedOpacity_ = 255;
  Color3B color_, displayedColor_;
  bool cascadeOpacity_ = false, cascadeColor_ = false;
  HSV hsv_;

  bool running_ = false;
  bool paused_ = false;
  bool updateScheduled_ = false;
  ActionManager* actionManager_ = nullptr;
  Scheduler* scheduler_ = nullptr;
};

}  // namespace engine
