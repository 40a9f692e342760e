// The shop and collection screen. A layer created once by the root layer and then
// opened, closed and hidden; its content is built as the screen lands.
#pragma once

#include <functional>
#include <string>

#include <vector>

#include "ProductData.h"
#include "ScreenLayer.h"

class ShopLayer : public ScreenLayer {
 public:
  static ShopLayer* create();
  bool init() override;

  // Shop list lookups (an index below 0 means the current selection).
  std::string getTextureSetFileName(int index) const { return list_.getTextureSetFileName(index); }
  std::string getTextureSetThumbnailName(int index) const { return list_.getTextureSetThumbnailName(index); }
  std::string getTextureSetName(int index) const { return list_.getTextureSetName(index); }
  std::string getCharacterFileName(int index) const { return list_.getCharacterFileName(index); }
  std::string getCharacterThumbnailName(int index) const { return list_.getCharacterThumbnailName(index); }
  std::string getCharacterName(int index) const { return list_.getCharacterName(index); }
  int getCharacterOffset(int index) const { return list_.getCharacterOffset(index); }
  bool isCharacterUniqueAnime(int index) const { return list_.isCharacterUniqueAnime(index); }
  int getCharacterIndex(int index) const { return list_.getCharacterIndex(index); }
  std::vector<int> getLockedTexturesetArray() const { return list_.getLockedTexturesetArray(); }
  std::vector<int> getLockedCharacterArray() const { return list_.getLockedCharacterArray(); }
  std::vector<int> getUnlockedCharacterArray() const { return list_.getUnlockedCharacterArray(); }
  const ShopListReader& getShopList() const { return list_; }
  using ScreenLayer::open;
  void open(bool fromStageSelect);
  bool isFromStageSelect() const { return fromStageSelect_; }

 private:
  ShopListReader list_;
  bool fromStageSelect_ = false;
};
