// The root layer with a small shop list of its own: `themes` board themes and
// `cats` cats, the first `freeThemes` / `freeCats` of each free. Every frame
// the two screens use gets a rectangle of its own, so a test can tell which
// picture a sprite shows.
#pragma once

#include <string>

#include "GachaLayer.h"
#include "Helper.h"
#include "ScreenFixture.h"
#include "ShopLayer.h"
#include "engine/asset/SpriteFrame.h"
#include "engine/asset/SpriteFrameCache.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"

namespace collectiontest {

// Builds the shop list by hand: an entry's index is its position, and the first freeThemes or
// freeCats of a kind cost 0 and the rest 300. shopListJson(2, 1, 1, 1) gives theme 0 free, theme 1
// at 300 and cat 0 free. The tests compare against names made here, such as "Theme 1" and "Cat 1".
inline std::string shopListJson(int themes, int cats, int freeThemes, int freeCats) {
  std::string j = "{\"texture\":[";
  for (int i = 0; i < themes; ++i) {
    const std::string n = std::to_string(i);
    // The comma goes before an entry, not after it, so the list has no trailing comma and a count
    // of 0 still gives a valid empty array.
    if (i) j += ",";
    j += "{\"name\":\"テーマ" + n + "\",\"nameEn\":\"Theme " + n + "\",\"nameSp\":\"Tema " + n + "\",\"index\":" + n +
         ",\"file\":\"texture/tp_textureset_" + n + ".dat\",\"thumb\":\"thumb_theme_" + n +
         ".png\",\"price\":" + (i < freeThemes ? "0" : "300") + "}";
  }
  j += "],\"character\":[";
  for (int i = 0; i < cats; ++i) {
    const std::string n = std::to_string(i);
    if (i) j += ",";
    j += "{\"name\":\"ネコ" + n + "\",\"nameEn\":\"Cat " + n + "\",\"nameSp\":\"Gato " + n + "\",\"index\":" + n +
         ",\"file\":\"cat/cat_" + n + ".dat\",\"thumb\":\"thumb_cat_" + n + ".png\",\"price\":" +
         (i < freeCats ? "0" : "300") + ",\"offset\":0,\"anime\":false}";
  }
  return j + "]}";
}

class CollectionFixture : public screentest::ScreenFixture {
 protected:
  void SetUp() override {
    ScreenFixture::SetUp();
    auto* cache = engine::SpriteFrameCache::getInstance();
    int slot = 0;
    // Slot goes up before use, so the frames start at x = 1000, 2000 and so on. With no frame
    // wider than 980 the rectangles never overlap.
    auto add = [cache, &slot](const std::string& name, float w, float h) {
      cache->addSpriteFrame(
          engine::SpriteFrame::createWithTexture(nullptr, engine::Rect(static_cast<float>(++slot) * 1000, 0, w, h)),
          name);
    };
    add("ui_shop_bg.png", 980, 1124);
    add("ui_shop_tab_bg01.png", 320, 110);
    add("ui_shop_tab_bg02.png", 320, 110);
    add("ui_zukan_catbg.png", 286, 184);
    add("ui_zukan_catbg_check.png", 286, 184);
    add("ui_zukan_catbg_black.png", 286, 184);
    add("ui_shop_icon_check.png", 80, 80);
    add("bg_black_tmb.png", 240, 260);
    add("ui_gacha_bg1.png", 980, 1160);
    add("ui_gacha_bg.png", 980, 1160);
    add("ui_gacha_box_close.png", 400, 400);
    add("ui_gacha_box_open.png", 600, 360);
    add("ui_gacha_catbg.png", 640, 640);
    add("gacha_get.png", 600, 160);
    add("ui_btn_get01.png", 560, 150);
    add("ui_btn_set.png", 560, 150);
    add("ui_point_slash_a.png", 48, 72);
    add("ui_point_slash_b.png", 48, 72);
    add("ui_point.png", 100, 70);
    // Two-digit names, gacha_bk01.png to gacha_bk10.png, hence the zero only below 10.
    for (int i = 1; i <= 10; ++i) add("gacha_bk" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".png", 36, 36);
    for (int d = 0; d <= 9; ++d) {
      const std::string n = std::to_string(d);
      for (const char* f : {"ui_point_num0", "ui_point_g_num0"}) {
        add(std::string(f) + n + "_a.png", 64, 80);
        add(std::string(f) + n + "_b.png", 64, 80);
      }
    }
    // Enough thumbnails for lists of up to 40 themes and 40 cats. A longer list would name
    // pictures that have no frame here.
    for (int i = 0; i < 40; ++i) {
      add("thumb_theme_" + std::to_string(i) + ".png", 240, 260);
      add("thumb_cat_" + std::to_string(i) + ".png", 108, 108);
    }
  }

  // Boots the game first and then swaps in the small list, because the shop layer must exist to
  // take it. A failed ASSERT here leaves only this helper and not the calling test.
  void bootShop(int themes, int cats, int freeThemes = 1, int freeCats = 1, const std::string& language = "en") {
    boot({{0, 4}}, language);
    ASSERT_TRUE(shop()->resetShopList(shopListJson(themes, cats, freeThemes, freeCats)));
    frames(1);
  }
  ShopLayer* shop() const { return root->getShopLayer(); }
  GachaLayer* gacha() const { return root->getGachaLayer(); }

  // Compares against the frame cached under that name, so the name must be one that SetUp has
  // added.
  static bool shows(const engine::Sprite* s, const std::string& frame) {
    return s->isFrameDisplayed(engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(frame));
  }
  // The label among a node's direct children.
  static engine::Label* labelOf(engine::Node* n) {
    for (engine::Node* c : n->getChildren())
      if (auto* l = dynamic_cast<engine::Label*>(c)) return l;
    // Second choice, used only when no direct child is a label: a label one level further down. A
    // direct label wins even when an earlier child holds a nested one.
    for (engine::Node* c : n->getChildren())
      for (engine::Node* cc : c->getChildren())
        if (auto* l = dynamic_cast<engine::Label*>(cc)) return l;
    // Null when neither level has a label; anything deeper is not searched.
    return nullptr;
  }
};

}  // namespace collectiontest
