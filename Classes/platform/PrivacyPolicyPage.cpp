/*
 * Opens and closes the policy page as two named children of the caller's node, a dark layer and a
 * nine-slice panel, with no page object behind them. The node names are the only record that a
 * page is up: show() sets them, isOpen() and pressBack() look them up, and the back handler clears
 * them. The panel carries the host's view, the menu and the touch listener, so removing it takes
 * them all away.
 */
#include "platform/PrivacyPolicyPage.h"
#include "GameData.h"

#include <algorithm>
#include <memory>

#include "Extension/ExMenu.h"
#include "Extension/ExMenuItem.h"
#include "Helper.h"
#include "engine/action/ActionInstant.h"
#include "engine/action/ActionInterval.h"
#include "engine/asset/SpriteFrameCache.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Sprite.h"
#include "neko_deployment.h"
#include "platform/Host.h"

using namespace engine;

namespace platform {

// ---- NineSliceSprite ----

NineSliceSprite* NineSliceSprite::create(const std::string& frameName, const Size& size) {
  return engine::autoreleased(new NineSliceSprite(), [&](NineSliceSprite& n) { return n.initWithFrame(frameName, size); });
}

bool NineSliceSprite::initWithFrame(const std::string& frameName, const Size& size) {
  if (!Node::init()) return false;
  frameName_ = frameName;
  setAnchorPoint(Vec2::ANCHOR_MIDDLE);
  setCascadeOpacityEnabled(true);
  setCascadeColorEnabled(true);
  // Calls the base version so that the panel is sliced just once, by the layout() below.
  Node::setContentSize(size);
  layout();
  return true;
}

void NineSliceSprite::setContentSize(const Size& size) {
  Node::setContentSize(size);
  // An empty name means initWithFrame() has not stored one yet, so there is nothing to slice.
  if (!frameName_.empty()) layout();
}

void NineSliceSprite::layout() {
  removeAllChildren();
  const Size size = getContentSize();
  SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName_);
  // The slices are cut straight from the frame's upright rectangle in the texture. A frame packed
  // rotated would give wrong pieces, so it gets the plain panel as well.
  hasFrame_ = frame && frame->getTexture() && !frame->isRotated();
  if (!hasFrame_) {
    auto* plain = LayerColor::create(Color4B(250, 246, 238, 255), size.width, size.height);
    addChild(plain);
    return;
  }
  const Rect r = frame->getRect();
  // Corners take a third of the frame, but never more than half the panel.
  const float cap = std::min({r.size.width / 3, r.size.height / 3, size.width / 2, size.height / 2});
  // With a 60 x 60 frame at the texture's origin and a panel 990 wide, cap is 20: the source cuts
  // are 0, 20, 40, 60 and the panel cuts 0, 20, 970, 990. The middle column stretches from 20 to
  // 950 while the corners keep their size.
  const float srcX[4] = {r.origin.x, r.origin.x + cap, r.origin.x + r.size.width - cap, r.origin.x + r.size.width};
  // Texture rows run top-down, the panel's y runs bottom-up.
  const float srcY[4] = {r.origin.y + r.size.height, r.origin.y + r.size.height - cap, r.origin.y + cap, r.origin.y};
  const float dstX[4] = {0, cap, size.width - cap, size.width};
  const float dstY[4] = {0, cap, size.height - cap, size.height};
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) {
      const float sw = srcX[col + 1] - srcX[col];
      const float sh = srcY[row] - srcY[row + 1];
      // Each piece reaches one unit into the next, so rounding never opens
      // a hairline gap between slices.
      const float dw = dstX[col + 1] - dstX[col] + (col < 2 ? 1.0f : 0.0f);
      const float dh = dstY[row + 1] - dstY[row] + (row < 2 ? 1.0f : 0.0f);
      // A panel of zero width or height makes cap 0 and the corner pieces empty; skipping them
      // avoids a division by zero in the scale below.
      if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) continue;
      // srcY falls as row grows, so the piece's top edge in the texture is srcY[row + 1].
      auto* piece = Sprite::createWithTexture(frame->getTexture(), Rect(srcX[col], srcY[row + 1], sw, sh));
      if (!piece) continue;
      piece->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
      piece->setPosition(dstX[col], dstY[row]);
      piece->setScale(dw / sw, dh / sh);
      addChild(piece);
    }
  }
}

// ---- PrivacyPolicyPage ----

bool PrivacyPolicyPage::isOpen(const Node* parent) {
  return parent && parent->getChildByName(kPanelName) != nullptr;
}

void PrivacyPolicyPage::show(Node* parent, std::function<void()> onBack) {
  if (!parent) {
    NEKO_LOGW("privacy policy: no parent to open over");
    return;
  }
  if (isOpen(parent)) return;
  auto* director = Director::getInstance();
  const Size vs = director->getVisibleSize();
  const Vec2 vo = director->getVisibleOrigin();

  auto* dark = LayerColor::create(Color4B(0, 0, 0, 128));
  dark->setPosition(0, 0);
  dark->setOpacity(0);
  dark->runAction(FadeTo::create(0.2f, 128));
  parent->addChild(dark, kZOrder, kDarkLayerName);

  // Within the content area: on a screen wider than it the sides are the
  // root scene's black bars, and lines running under them cannot be read.
  const float width = std::min(vs.width, 1080.0f);
  // On a 1080 x 1920 view the panel is 990 x 1830 and the web view 940 x 1570. That leaves 25 at
  // the top and sides and 235 at the bottom for the back button.
  const Size panelSize(width - 90, vs.height - 90);
  const Vec2 centre(vo.x + vs.width / 2, vo.y + vs.height / 2);
  auto* panel = NineSliceSprite::create("ui_simple_bg.png", panelSize);
  panel->setPosition(centre);
  panel->setScale(1, 0);
  panel->runAction(ScaleTo::create(0.2f, 1));
  parent->addChild(panel, kZOrder, kPanelName);

  // The host's web view: inside the panel, top-left at (25, height - 25).
  const Size viewSize(width - 140, vs.height - 350);
  WebViewFrame frame;
  // Worked out from the panel's finished size. The panel is still scaled to zero height here, so
  // converting through the node would give a flat frame.
  frame.left = centre.x - panelSize.width / 2 + 25;
  frame.top = centre.y + panelSize.height / 2 - 25;
  frame.width = viewSize.width;
  frame.height = viewSize.height;
  if (Node* view = getHost()->openWebView(neko::deployment::kPRIVACY_URL, frame)) {
    view->setAnchorPoint(Vec2::ANCHOR_TOP_LEFT);
    view->setContentSize(viewSize);
    view->setPosition(25, panelSize.height - 25);
    panel->addChild(view, 1, kWebViewName);
  }

  // Every touch stops at the page.
  auto* swallow = EventListenerTouchOneByOne::create();
  swallow->setSwallowTouches(true);
  swallow->onTouchBegan = [](Touch*, Event*) { return true; };
  // Tied to the panel's place in the scene graph, so the view and menu inside it can still take a
  // touch first. The listener stays until the panel is removed, which covers the closing animation
  // too.
  director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(swallow, panel);

  auto* backSprite = Sprite::createWithSpriteFrameName("ui_btn_back.png");
  // Shared through a pointer because the handler captures by value and could not change a plain
  // bool.
  auto closing = std::make_shared<bool>(false);
  auto* back = ExMenuItem::create(backSprite, [dark, panel, onBack, closing](Ref*) {
    // The page goes once; a second tap during the fade does nothing.
    if (*closing) return;
    *closing = true;
    // Clearing the names at once makes isOpen() false while the page is still fading, so show()
    // can open a new page and pressBack() does not find the old one.
    dark->setName("");
    panel->setName("");
    getHost()->closeWebView();
    dark->runAction(Sequence::create(FadeTo::create(0.2f, 0), RemoveSelf::create(), nullptr));
    panel->runAction(Sequence::create(ScaleTo::create(0.2f, 1, 0), RemoveSelf::create(), nullptr));
    // Runs at the press itself; the two nodes are still animating and remove themselves 0.2 s
    // later.
    if (onBack) onBack();
  });
  back->setZoomScale(0.9f);
  back->setPosition(Helper::createCenterPointWithParent(0, -0.4f * vs.height, panel));
  back->setName(kBackButtonName);
  auto* menu = ExMenu::createWithItem(back);
  menu->setActivateSoundFileName(game::sound::kButton);
  menu->setPosition(0, 0);
  panel->addChild(menu, 2);
}

}  // namespace platform

namespace platform {

bool PrivacyPolicyPage::pressBack(Node* parent) {
  if (!isOpen(parent)) return false;
  Node* panel = parent->getChildByName(kPanelName);
  if (!panel) return false;
  // The button sits inside the menu, not directly under the panel, so the search looks at the
  // children of each panel child. activate() then runs the same handler as a tap, with its guard
  // against a second press.
  for (Node* child : panel->getChildren()) {
    if (Node* back = child->getChildByName(kBackButtonName)) {
      if (auto* item = dynamic_cast<ExMenuItem*>(back)) {
        item->activate();
        return true;
      }
    }
  }
  return false;
}

}  // namespace platform
