#include "LayoutLook.h"

#include "Extension/ExMenu.h"
#include "Extension/ExMenuItem.h"
#include "MainScene.h"
#include "ScreenGeometry.h"
#include "platform/PrivacyPolicyPage.h"
#include "engine/asset/SpriteFrameCache.h"
#include "engine/base/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Slider.h"

namespace layout {

namespace {
std::string frameName(engine::Node* node) {
  auto* sprite = dynamic_cast<engine::Sprite*>(node);
  if (!sprite) return node ? node->getName() : "";
  std::string name = engine::SpriteFrameCache::getInstance()->nameOf(sprite->getSpriteFrame());
  return name.empty() ? node->getName() : name;
}

// Panel backgrounds are the frames named "ui_..._bg..." (ui_shop_bg.png,
// ui_stage_bg02.png, ui_gacha_bg1.png); the theme's backdrop (ui_bg...) and
// the play screen's bars are not panels a label sits in, they span the
// screen.
bool isPanelFrame(const std::string& name) {
  return name.rfind("ui_", 0) == 0 && name.find("_bg", 2) != std::string::npos && name.rfind("ui_bg", 0) != 0 &&
         name.rfind("ui_game_bg", 0) != 0;
}

engine::NodeLook look(engine::Node* node) {
  using engine::NodeLook;
  if (auto* item = dynamic_cast<ExMenuItem*>(node)) {
    NodeLook l;
    l.kind = "button";
    engine::Node* picture = item->getNormalNode();
    if (!item->isEnabled() && item->getDisabledNode()) picture = item->getDisabledNode();
    l.name = frameName(picture ? picture : node);
    auto* menu = dynamic_cast<ExMenu*>(node->getParent());
    l.enabled = item->isEnabled() && (!menu || menu->isEnabled());
    l.inkFrom = picture;
    return l;
  }
  engine::Node* parent = node->getParent();
  if (auto* item = dynamic_cast<ExMenuItem*>(parent)) {
    // The item's own pictures are the button; what else it holds is listed.
    if (node == item->getNormalNode() || node == item->getSelectedNode() || node == item->getDisabledNode())
      return NodeLook{};
  }
  if (dynamic_cast<platform::NineSliceSprite*>(node)) {
    NodeLook l;
    l.kind = "panel";
    l.name = node->getName().empty() ? "page" : node->getName();
    return l;
  }
  if (dynamic_cast<platform::NineSliceSprite*>(parent)) return NodeLook{};  // its slices
  if (auto* slider = dynamic_cast<engine::ui::Slider*>(node)) {
    NodeLook l;
    l.kind = "button";
    l.name = node->getName().empty() ? "slider" : node->getName();
    l.enabled = slider->isEnabled();
    l.descend = false;
    return l;
  }
  NodeLook l = engine::defaultNodeLook(node);
  if (l.kind == "sprite" && isPanelFrame(l.name)) l.kind = "panel";
  return l;
}
}  // namespace

engine::Layout currentScreen() {
  engine::Layout out = engine::collectLayout(engine::Director::getInstance()->getRunningScene(), look);
  MainScene* root = MainScene::getInstance();
  out.state = root ? MainScene::stateName(root->getState()) : "NONE";
  // On screens wider than the content the root scene covers the sides with
  // black bars: what the player sees is the content area between them.
  const ScreenGeometry g;
  if (g.SI > 0) out.visible = engine::Rect(g.ox + g.SI, out.visible.origin.y, ScreenGeometry::kContentWidth,
                                           out.visible.size.height);
  return out;
}

}  // namespace layout
