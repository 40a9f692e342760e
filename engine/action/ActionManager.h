// Runs the actions of every node. Owned by the Director; Node::runAction adds
// to it. update(dt) is called once per logic step (dt = 1/60 s).
#pragma once

#include <cstddef>
#include <unordered_map>
#include <vector>

namespace engine {

class Action;
class Node;

class ActionManager {
 public:
  ActionManager();
  ~ActionManager();

  // Retains the action and the target while the action runs.
  void addAction(Action* action, Node* target, bool paused);
  void removeAllActions();
  void removeAllActionsFromTarget(Node* target);
  void removeAction(Action* action);
  void removeActionByTag(int tag, Node* target);
  Action* getActionByTag(int tag, const Node* target) const;
  size_t getNumberOfRunningActionsInTarget(const Node* target) const;
  void pauseTarget(Node* target);
  void resumeTarget(Node* target);
  // Steps every running action; actions added or removed during the step
  // (from a CallFunc, say) are handled safely:
  // - an action added during update() takes its first step in the next one;
  // - a removed action is stopped at once and dropped; the target and the
  //   action being stepped stay alive until update() returns, so a node may
  //   remove itself from the scene (RemoveSelf) or stop its own actions.
  // Every dropped action gets stop() once, whether it finished or was removed.
  void update(float dt);

  size_t getNumberOfTargets() const { return index_.size(); }

 private:
  struct Element;
  std::vector<Element*> elements_;  // in order of first action: stepping order
  std::unordered_map<const Node*, Element*> index_;
  bool updating_ = false;
  Element* find(const Node* target) const;
  void dropAction(Element* e, size_t slot);
  void dropAllActions(Element* e);
  void compact();
  void deleteElement(Element* e);
};

}  // namespace engine
