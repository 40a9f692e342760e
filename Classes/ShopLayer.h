// The shop and collection screen: every cat (six to a page) and every board
// theme (four to a page) of the shop list, in two tabs whose pages turn with
// the arrows or a swipe. Owned items show their name and can be picked as the
// cat that walks the boards or the theme of the title screen; the others are
// blacked out as "?????". Nothing is bought here: items are free or won in
// the capsule draw. The screen also owns the shop list and answers every
// other screen's lookups into it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "PagedLayer.h"
#include "ProductData.h"
#include "ScreenFactory.h"

namespace engine {
class ClippingNode;
class Label;
class Node;
class Sprite;
}  // namespace engine

class ExMenu;
class ExMenuItem;

class ShopLayer : public PagedLayer {
 public:
  static constexpr int kCatsPerPage = 6;
  static constexpr int kThemesPerPage = 4;
  static constexpr const char* kLockedName = "?????";

  NEKO_SCREEN_CREATE_FUNC(ShopLayer)
  bool init() override;

  // Shop list lookups (an index below 0 means the current selection).
  std::string getTextureSetFileName(int index) const { return list().getTextureSetFileName(index); }
  std::string getTextureSetThumbnailName(int index) const { return list().getTextureSetThumbnailName(index); }
  std::string getTextureSetName(int index) const { return list().getTextureSetName(index); }
  std::string getCharacterFileName(int index) const { return list().getCharacterFileName(index); }
  std::string getCharacterThumbnailName(int index) const { return list().getCharacterThumbnailName(index); }
  std::string getCharacterName(int index) const { return list().getCharacterName(index); }
  int getCharacterOffset(int index) const { return list().getCharacterOffset(index); }
  bool isCharacterUniqueAnime(int index) const { return list().isCharacterUniqueAnime(index); }
  int getCharacterIndex(int index) const { return list().getCharacterIndex(index); }
  std::vector<int> getLockedTexturesetArray() const { return list().getLockedTexturesetArray(); }
  std::vector<int> getLockedCharacterArray() const { return list().getLockedCharacterArray(); }
  std::vector<int> getUnlockedCharacterArray() const { return list().getUnlockedCharacterArray(); }
  const ShopListReader& getShopList() const { return list(); }
  // Replaces the shop list with the given JSON text (a content update, and
  // the way tests give the screen a list): the list sizes go to the save
  // model, free items are granted and the pages are rebuilt. False (with a
  // log line) leaves an empty list.
  bool resetShopList(const std::string& json);

  // Shop mode from the title (false), collection mode from stage select
  // (true); the only difference is where the back action leads.
  using ScreenLayer::open;
  void open(bool fromStageSelect);
  void close() override;
  void hide() override;
  void update(float dt) override;
  bool isFromStageSelect() const { return fromStageSelect_; }

  // Builds the current tab's page (wrapping around) and its neighbours.
  void setContent(int page);
  // The item buttons of one page of `items`; `selected` is marked.
  ExMenu* getContentList(int page, const std::vector<ProductData>& items, int selected);
  void turnPage(int delta) override;
  // The two tabs: true shows the cats, false the themes.
  void showTab(bool cats);
  // What a tap on an owned item does.
  void pickCharacter(int index);
  void pickTextureSet(int index);
  // Back to stage select or the title, by where the screen was opened from.
  void back() override;

  // ---- pure rules ----
  // ceil(items / perPage); 0 for an empty list.
  static int pageCount(int items, int perPage);

  // ---- inspection ----
  bool isCatTabShown() const { return catTabShown_; }
  int getCurrentPage() const { return currentPage_; }
  int getOtherTabPage() const { return otherPage_; }
  int getPageCount() const;
  ExMenu* getPageMenu() const { return pageMenu_; }
  ExMenu* getMenu() const { return menu_; }
  ExMenuItem* getThemeTab() const { return themeTab_; }
  ExMenuItem* getCatTab() const { return catTab_; }
  engine::Label* getPageLabel() const { return pageLabel_; }
  const std::vector<engine::Sprite*>& getMarkers() const { return markers_; }
  engine::Rect getTouchArea() const override;

 private:
  ShopLayer() = default;
  ExMenuItem* createCatCell(int cell, int index, const ProductData& item, int selected);
  ExMenuItem* createThemeCell(int cell, int index, const ProductData& item, int selected);
  void updatePageLabel();
  int swipePageCount() const override { return getPageCount(); }
  ExMenu* swipePressMenu() const override { return pageMenu_; }
  bool isBackEnabled() const override;

  ShopListReader& list() const;
  ExMenu* menu_ = nullptr;
  ExMenuItem* themeTab_ = nullptr;
  ExMenuItem* catTab_ = nullptr;
  engine::ClippingNode* pageClip_ = nullptr;
  ExMenu* pageMenu_ = nullptr;
  engine::Label* pageLabel_ = nullptr;
  engine::Label* emptyNotice_ = nullptr;
  std::vector<engine::Sprite*> markers_;  // the current page's, in cell order
  bool catTabShown_ = true;
  int currentPage_ = 0;
  int otherPage_ = 0;
  bool fromStageSelect_ = false;
};
