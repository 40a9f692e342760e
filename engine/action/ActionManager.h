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
  // (from a CallFunc, say) are handled safely.
  void update(float dt);

 private:
  struct Element;
  std::vector<Element*> elements_;
  Element* current_ = nullptr;
  bool currentSalvaged_ = false;
  Element* find(const Node* target) const;
  void deleteElement(Element* e);
};

}  // namespace engine
