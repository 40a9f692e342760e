// The privacy-policy page: a dark layer, a panel holding the host's web view
// and a back button. The panel claims every touch while it is up, so nothing
// beneath reacts. The back button fades the page out, removes it and then
// runs `onBack`.
#pragma once

#include <functional>

#include "engine/scene/Node.h"

namespace engine {
class LayerColor;
}

namespace platform {

class PrivacyPolicyPage {
 public:
  static constexpr int kZOrder = 100;
  // Names of the page's nodes under `parent` (tests and a second call find them).
  static constexpr const char* kDarkLayerName = "privacy.dark";
  static constexpr const char* kPanelName = "privacy.panel";
  static constexpr const char* kWebViewName = "privacy.webview";
  static constexpr const char* kBackButtonName = "privacy.back";

  // Opens the page over `parent`. A page already open there is left as it is.
  static void show(engine::Node* parent, std::function<void()> onBack);
  static bool isOpen(const engine::Node* parent);
  // The platform back key while the page is up: same as its back button.
  // False when no page is open over `parent`.
  static bool pressBack(engine::Node* parent);
};

// A sprite frame drawn as nine slices, so a small rounded frame covers a
// panel of any size with undistorted corners. A missing frame draws a plain
// light panel instead.
class NineSliceSprite : public engine::Node {
 public:
  static NineSliceSprite* create(const std::string& frameName, const engine::Size& size);
  void setContentSize(const engine::Size& size) override;

 private:
  NineSliceSprite() = default;
  bool initWithFrame(const std::string& frameName, const engine::Size& size);
  void layout();
  std::string frameName_;
  bool hasFrame_ = false;
};

}  // namespace platform
