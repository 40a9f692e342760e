/*
 * Builds a pressable item from up to three image children and animates its presses. selected()
 * starts the zoom-in and shows the pressed image, unselected() reverses both, and activate() runs
 * the callbacks and then scales back. The three share one tagged zoom action and originalScale_,
 * so a new press can take over from an unfinished zoom. While the item is disabled, all three
 * return at once.
 */
#include "Extension/ExMenuItem.h"

#include "engine/action/Actions.h"

using namespace engine;

ExMenuItem* ExMenuItem::create(Node* normal) { return create(normal, nullptr, nullptr, Callback()); }
ExMenuItem* ExMenuItem::create(Node* normal, const Callback& cb) { return create(normal, nullptr, nullptr, cb); }
ExMenuItem* ExMenuItem::create(Node* normal, Node* selected, const Callback& cb) {
  return create(normal, selected, nullptr, cb);
}
// The shorter overloads all end here with null for the roles they lack, and initWithNode skips
// null nodes.
ExMenuItem* ExMenuItem::create(Node* normal, Node* selected, Node* disabled, const Callback& cb) {
  return engine::autoreleased(new ExMenuItem(), [&](ExMenuItem& item) {
    return item.initWithNode(normal, selected, disabled, cb);
  });
}

bool ExMenuItem::initWithNode(Node* normal, Node* selected, Node* disabled, const Callback& cb) {
  if (!Node::init()) return false;
  callback_ = cb;
  enabled_ = true;
  selected_ = false;
  setAnchorPoint(Vec2::ANCHOR_MIDDLE);
  originalScale_ = 1.0f;
  setDefine(Vec2::ZERO);
  setCascadeColorEnabled(true);
  setCascadeOpacityEnabled(true);
  if (normal) {
    normal_ = normal;
    normal->setAnchorPoint(Vec2::ZERO);
    addChild(normal);
    // The item takes its size from the normal image alone; the other two images do not affect it.
    setContentSize(normal->getContentSize());
  }
  if (selected) {
    selectedNode_ = selected;
    selected->setAnchorPoint(Vec2::ZERO);
    selected->setVisible(false);
    addChild(selected);
  }
  if (disabled) {
    disabled_ = disabled;
    disabled->setAnchorPoint(Vec2::ZERO);
    disabled->setVisible(false);
    addChild(disabled);
  }
  return true;
}

// Swaps the child behind one image role. The slot is a reference to the member itself, so the old
// child must be removed before the slot is overwritten. A null node just empties the role.
static void replaceRole(Node* item, Node*& slot, Node* node, bool hide) {
  if (slot) item->removeChild(slot, true);
  slot = node;
  if (!node) return;
  node->setAnchorPoint(Vec2::ZERO);
  if (hide) node->setVisible(false);
  item->addChild(node);
}

void ExMenuItem::setNormalNode(Node* node) { replaceRole(this, normal_, node, false); }
void ExMenuItem::setSelectedNode(Node* node) { replaceRole(this, selectedNode_, node, true); }
void ExMenuItem::setdisabledNode(Node* node) { replaceRole(this, disabled_, node, true); }

void ExMenuItem::setEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  updateImagesVisibility();
}

void ExMenuItem::updateImagesVisibility() {
  // A disabled item without a disabled image falls to the else branch and keeps showing its normal
  // image.
  if (!enabled_ && disabled_) {
    if (normal_) normal_->setVisible(false);
    if (selectedNode_) selectedNode_->setVisible(false);
    disabled_->setVisible(true);
  } else {
    if (normal_) normal_->setVisible(true);
    if (selectedNode_) selectedNode_->setVisible(false);
    if (disabled_) disabled_->setVisible(false);
  }
}

void ExMenuItem::selected() {
  if (!enabled_) return;
  selected_ = true;
  if (onSelected_) onSelected_();
  if (Action* zoom = getActionByTag(kZoomActionTag)) {
    stopAction(zoom);  // keep the original scale: a quick re-press zooms from where it is
  } else {
    // With no zoom running, the resting scale is read from the stored default, not from the node's
    // current scale. With a default of 0.5 and a zoom factor of 1.2, the press goes to 0.6.
    originalScale_ = getDefScale();
  }
  Action* zoomIn = ScaleTo::create(duration_, originalScale_ * zoomScale_);
  zoomIn->setTag(kZoomActionTag);
  runAction(zoomIn);
  if (selectedNode_) {
    // Cancels a release fade that is still running; its closing Hide would otherwise hide the
    // image during the new press.
    selectedNode_->stopAllActions();
    selectedNode_->setVisible(true);
    selectedNode_->runAction(FadeIn::create(duration_));
  }
}

void ExMenuItem::unselected() {
  if (!enabled_) return;
  selected_ = false;
  stopActionByTag(kZoomActionTag);
  Action* zoomOut = ScaleTo::create(duration_, originalScale_);
  zoomOut->setTag(kZoomActionTag);
  runAction(zoomOut);
  if (selectedNode_) {
    selectedNode_->stopAllActions();
    selectedNode_->runAction(Sequence::create(FadeOut::create(duration_), Hide::create(), nullptr));
  }
}

void ExMenuItem::activate() {
  if (!enabled_) return;
  retain();  // the callback may remove this item from the scene
  if (callback_) callback_(this);
  if (onActivate_) onActivate_();
  stopActionByTag(kZoomActionTag);
  Action* zoom = ScaleTo::create(duration_, originalScale_);
  zoom->setTag(kZoomActionTag);
  runAction(zoom);
  // This may drop the last reference if a callback removed the item, so no member may be touched
  // after it.
  release();
}
