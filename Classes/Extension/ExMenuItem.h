// A button: normal / selected / disabled images, a press zoom and an
// activation callback. Lives inside an ExMenu, which tracks the touch.
#pragma once

#include <functional>

#include "Extension/ExProtocol.h"
#include "engine/scene/Node.h"

// The Node base carries the images and actions, while ExProtocol supplies the default scale that a
// press starts from. activate() leaves selected_ and the pressed image as they are, so ending a
// press takes unselected() as well.
class ExMenuItem : public engine::Node, public ExProtocol {
 public:
  using Callback = std::function<void(engine::Ref*)>;
  // The zoom of an item runs under this tag so it can be stopped alone.
  static constexpr int kZoomActionTag = static_cast<int>(0xc0c05002u);

  static ExMenuItem* create(engine::Node* normal);
  static ExMenuItem* create(engine::Node* normal, const Callback& callback);
  static ExMenuItem* create(engine::Node* normal, engine::Node* selected, const Callback& callback);
  static ExMenuItem* create(engine::Node* normal, engine::Node* selected, engine::Node* disabled,
                            const Callback& callback);

  // --- the base menu item ---
  virtual void activate();
  virtual void selected();
  virtual void unselected();
  virtual void setEnabled(bool enabled);
  bool isEnabled() const { return enabled_; }
  bool isSelected() const { return selected_; }
  void setCallback(const Callback& cb) { callback_ = cb; }

  // --- own operations ---
  virtual bool getEnabled() const { return enabled_; }
  virtual void updateImagesVisibility();
  virtual float getOriginalScale() const { return originalScale_; }
  virtual float getZoomScale() const { return zoomScale_; }
  // Takes effect at the next selected(); a zoom already running keeps its target.
  virtual void setZoomScale(float z) { zoomScale_ = z; }
  virtual float getDuration() const { return duration_; }
  virtual void setDuration(float d) { duration_ = d; }
  virtual std::function<void()> getOnActivateFunc() const { return onActivate_; }
  virtual void setOnActivateFunc(const std::function<void()>& f) { onActivate_ = f; }
  virtual std::function<void()> getOnSelectedFunc() const { return onSelected_; }
  virtual void setOnSelectedFunc(const std::function<void()>& f) { onSelected_ = f; }

  // The screen's main action: where the keyboard focus starts.
  void setFocusDefault(bool d) { focusDefault_ = d; }
  bool isFocusDefault() const { return focusDefault_; }

  void setNormalNode(engine::Node* node);
  void setSelectedNode(engine::Node* node);
  void setdisabledNode(engine::Node* node);
  engine::Node* getNormalNode() const { return normal_; }
  engine::Node* getSelectedNode() const { return selectedNode_; }
  engine::Node* getDisabledNode() const { return disabled_; }

 protected:
  // Protected so that outside code goes through create(), which also runs initWithNode().
  ExMenuItem() = default;
  bool initWithNode(engine::Node* normal, engine::Node* selected, engine::Node* disabled, const Callback& cb);

 private:
  // The three image pointers refer to children of this item and are null for a role that is not
  // filled.
  engine::Node* normal_ = nullptr;
  engine::Node* selectedNode_ = nullptr;
  engine::Node* disabled_ = nullptr;
  // The scale that unselected() and activate() return to. It is refreshed only by a press that
  // finds no zoom running.
  float originalScale_ = 1.0f;
  // Factor applied to originalScale_ during a press; at 1.0 the press does not change the size.
  float zoomScale_ = 1.0f;
  // Seconds, shared by the zoom and the fades of the pressed image.
  float duration_ = 0.1f;
  // Runs after callback_ on activation and takes no argument, whereas callback_ receives the item.
  std::function<void()> onActivate_;
  std::function<void()> onSelected_;
  Callback callback_;
  bool enabled_ = true;
  bool selected_ = false;
  bool focusDefault_ = false;
};
