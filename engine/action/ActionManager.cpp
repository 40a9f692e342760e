#include "engine/action/ActionManager.h"

#include <algorithm>

#include "engine/action/Action.h"
#include "engine/base/Log.h"
#include "engine/scene/Node.h"

namespace engine {

struct ActionManager::Element {
  struct Slot {
    Action* action;  // retained; nullptr once dropped during an update
    bool fresh;      // added during the current update: waits for the next
  };
  Node* target = nullptr;  // retained
  std::vector<Slot> actions;
  bool paused = false;
};

ActionManager::ActionManager() = default;

ActionManager::~ActionManager() { removeAllActions(); }

ActionManager::Element* ActionManager::find(const Node* target) const {
  auto it = index_.find(target);
  return it == index_.end() ? nullptr : it->second;
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
  if (!action || !target) return;
  if (action->managed_) {
    NEKO_LOGE("ActionManager: an action can run on one node at a time; ignored");
    return;
  }
  Element* e = find(target);
  if (!e) {
    e = new Element();
    e->target = target;
    e->paused = paused;
    target->retain();
    elements_.push_back(e);
    index_[target] = e;
  }
  action->retain();
  action->managed_ = true;
  e->actions.push_back({action, updating_});
  action->startWithTarget(target);
}

void ActionManager::dropAction(Element* e, size_t slot) {
  Action* a = e->actions[slot].action;
  if (!a) return;
  if (updating_) {
    e->actions[slot].action = nullptr;
  } else {
    e->actions.erase(e->actions.begin() + static_cast<long>(slot));
  }
  a->managed_ = false;
  a->stop();
  a->release();
}

void ActionManager::dropAllActions(Element* e) {
  // Detach first: stop() may call back into the manager.
  std::vector<Element::Slot> old;
  if (updating_) {
    old = e->actions;
    for (auto& s : e->actions) s.action = nullptr;
  } else {
    old.swap(e->actions);
  }
  for (auto& s : old) {
    if (!s.action) continue;
    s.action->managed_ = false;
    s.action->stop();
    s.action->release();
  }
}

void ActionManager::deleteElement(Element* e) {
  // Only for elements without actions; unlinks before releasing the target,
  // whose destructor calls back into removeAllActionsFromTarget.
  index_.erase(e->target);
  elements_.erase(std::find(elements_.begin(), elements_.end(), e));
  Node* target = e->target;
  delete e;
  target->release();
}

void ActionManager::removeAllActions() {
  // Targets are released only after every action is dropped.
  std::vector<Node*> targets;
  for (Element* e : elements_) targets.push_back(e->target);
  for (Node* t : targets) removeAllActionsFromTarget(t);
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
  Element* e = find(target);
  if (!e) return;
  target->retain();  // stop() of an action may drop the last other reference
  dropAllActions(e);
  if (!updating_) {
    Element* again = find(target);
    if (again && again->actions.empty()) deleteElement(again);
  }
  target->release();
}

void ActionManager::removeAction(Action* action) {
  if (!action || !action->managed_) return;
  Element* e = find(action->getOriginalTarget());
  if (!e) return;
  for (size_t i = 0; i < e->actions.size(); ++i) {
    if (e->actions[i].action != action) continue;
    Node* target = e->target;
    target->retain();
    dropAction(e, i);
    if (!updating_) {
      Element* again = find(target);
      if (again && again->actions.empty()) deleteElement(again);
    }
    target->release();
    return;
  }
}

void ActionManager::removeActionByTag(int tag, Node* target) {
  if (tag == Action::INVALID_TAG) return;
  Element* e = find(target);
  if (!e) return;
  for (const auto& s : e->actions) {
    if (s.action && s.action->getTag() == tag) {
      removeAction(s.action);
      return;
    }
  }
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
  if (tag == Action::INVALID_TAG) return nullptr;
  Element* e = find(target);
  if (!e) return nullptr;
  for (const auto& s : e->actions)
    if (s.action && s.action->getTag() == tag) return s.action;
  return nullptr;
}

size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
  Element* e = find(target);
  if (!e) return 0;
  return static_cast<size_t>(std::count_if(e->actions.begin(), e->actions.end(),
                                           [](const Element::Slot& s) { return s.action != nullptr; }));
}

void ActionManager::pauseTarget(Node* target) {
  if (Element* e = find(target)) e->paused = true;
}

void ActionManager::resumeTarget(Node* target) {
  if (Element* e = find(target)) e->paused = false;
}

void ActionManager::update(float dt) {
  if (updating_) {
    NEKO_LOGE("ActionManager::update called from inside an action; ignored");
    return;
  }
  updating_ = true;
  // Elements appended during the loop hold only fresh actions; the index
  // walk reaches them and skips those.
  for (size_t i = 0; i < elements_.size(); ++i) {
    Element* e = elements_[i];
    for (size_t j = 0; j < e->actions.size(); ++j) {
      if (e->paused) break;
      Action* a = e->actions[j].action;
      if (!a || e->actions[j].fresh) continue;
      a->retain();
      a->step(dt);
      // Still ours (not removed, or removed and re-added, during the step)?
      if (j < e->actions.size() && e->actions[j].action == a && a->isDone()) dropAction(e, j);
      a->release();
    }
  }
  updating_ = false;
  compact();
}

void ActionManager::compact() {
  std::vector<Element*> empty;
  for (Element* e : elements_) {
    auto& v = e->actions;
    v.erase(std::remove_if(v.begin(), v.end(), [](const Element::Slot& s) { return s.action == nullptr; }),
            v.end());
    for (auto& s : v) s.fresh = false;
    if (v.empty()) empty.push_back(e);
  }
  // One at a time through deleteElement: releasing a target may destroy it,
  // and its destructor calls back into the manager, which must be consistent.
  for (Element* e : empty) {
    if (std::find(elements_.begin(), elements_.end(), e) != elements_.end() && e->actions.empty())
      deleteElement(e);
  }
}

}  // namespace engine
