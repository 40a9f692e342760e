// A horizontal paging view: pages side by side, one page-width apart,
// clipped to the view's content box. A horizontal drag inside the box drags
// the pages; on release it turns to the neighbour page when the drag went
// past a quarter of the width (or was a quick flick), else springs back.
// scrollToPage() animates (0.3 s, ease out); setCurrentPageIndex() jumps.
// getCurrentPageIndex() is the page being shown or scrolled to.
#pragma once

#include <functional>
#include <vector>

#include "engine/scene/Node.h"

namespace engine {
class EventListenerTouchOneByOne;
}

namespace engine::ui {

// A plain page container (the phone engine's layout widget).
class Layout : public Node {
 public:
  static Layout* create();
};

class PageView : public Node {
 public:
  enum class EventType { TURNING };
  using ccPageViewCallback = std::function<void(Ref*, EventType)>;

  static PageView* create();

  void addPage(Node* page);
  void insertPage(Node* page, int index);
  void removePage(Node* page);
  void removePageAtIndex(ssize_t index);
  void removeAllPages();
  const std::vector<Node*>& getPages() const { return pages_; }
  Node* getPage(ssize_t index) const;
  size_t getPageCount() const { return pages_.size(); }

  ssize_t getCurrentPageIndex() const { return current_; }
  void setCurrentPageIndex(ssize_t index);  // no animation
  void scrollToPage(ssize_t index);         // animated
  void scrollToItem(ssize_t index) { scrollToPage(index); }
  void addEventListener(const ccPageViewCallback& cb) { callback_ = cb; }
  void setTouchEnabled(bool e) { touchEnabled_ = e; }
  bool isTouchEnabled() const { return touchEnabled_; }
  // Design units of drag needed to turn a page (default: width / 4).
  void setCustomScrollThreshold(float t) { threshold_ = t; }

  void setContentSize(const Size& s) override;
  void onEnter() override;
  void onExit() override;
  void update(float dt) override;
  void visit(Renderer* renderer, const Affine& parentTransform, bool parentDirty) override;

 protected:
  PageView() = default;
  bool init() override;
  void layoutPages();
  void startScroll(float target);
  void turnTo(ssize_t index, bool animate);

  Node* inner_ = nullptr;  // child holding the pages; its x is the scroll offset
  std::vector<Node*> pages_;  // owned by inner_
  ssize_t current_ = 0;
  ccPageViewCallback callback_;
  EventListenerTouchOneByOne* listener_ = nullptr;
  bool touchEnabled_ = true;
  bool dragging_ = false;
  float threshold_ = 0;
  float dragStartOffset_ = 0;
  float lastMoveDx_ = 0, lastMoveTime_ = 0, dragTime_ = 0;
  bool scrolling_ = false;
  float scrollFrom_ = 0, scrollTo_ = 0, scrollT_ = 0;
};

}  // namespace engine::ui
