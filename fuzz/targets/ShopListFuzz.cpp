// The shop list: any text parses or is refused, and every lookup of the shop,
// the capsule draw and the play screen answers safely for any index.
#include "FuzzSupport.h"
#include "FuzzTarget.h"
#include "ProductData.h"

// Lookup results are thrown away: those calls only have to return without a crash or a sanitizer
// report.
NEKO_FUZZ_TARGET(shop_list) {
  // The static initializer runs once per process, so later inputs skip the call.
  static const bool quiet = (nekofuzz::quietLogs(), true);
  (void)quiet;
  ShopListReader r;
  const bool ok = r.parse(nekofuzz::asText(data, size));
  // A refused text must leave no entries behind, even if some were read before the error.
  if (!ok) {
    NEKO_FUZZ_CHECK(r.getTextureSetCount() == 0);
    NEKO_FUZZ_CHECK(r.getCharacterCount() == 0);
  }
  for (int language : {ShopListReader::kLanguageEnglish, ShopListReader::kLanguageSpanish,
                       ShopListReader::kLanguageJapanese}) {
    r.setLanguageFunc([language] { return language; });
    // Goes two below and two past the last valid index: 3 sets give -2 to 4, and an empty list
    // still gives -2 to 1.
    for (int i = -2; i <= r.getTextureSetCount() + 1; ++i) {
      (void)r.getTextureSetFileName(i);
      (void)r.getTextureSetThumbnailName(i);
      (void)r.getTextureSetName(i);
      (void)r.getTextureSet(i);
    }
    for (int i = -2; i <= r.getCharacterCount() + 1; ++i) {
      (void)r.getCharacterFileName(i);
      (void)r.getCharacterThumbnailName(i);
      (void)r.getCharacterName(i);
      (void)r.getCharacterOffset(i);
      (void)r.isCharacterUniqueAnime(i);
      (void)r.getCharacterIndex(i);
      (void)r.getCharacter(i);
    }
  }
  // These lists hold indices, so each must name an existing entry.
  for (int i : r.getLockedTexturesetArray()) NEKO_FUZZ_CHECK(i >= 0 && i < r.getTextureSetCount());
  for (int i : r.getLockedCharacterArray()) NEKO_FUZZ_CHECK(i >= 0 && i < r.getCharacterCount());
  for (int i : r.getUnlockedCharacterArray()) NEKO_FUZZ_CHECK(i >= 0 && i < r.getCharacterCount());
}
