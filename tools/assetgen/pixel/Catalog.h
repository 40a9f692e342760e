// The catalogue of themes and cats (content/catalog.json): the entries of
// the shop list, which the game's shop reads from "stage/shop_list.dat".
#pragma once

#include <string>
#include <vector>

namespace pixel {

struct CatalogItem {
  std::string name, nameEn, nameSp;
  int index = 0;
  std::string file;   // theme atlas or cat sheet
  std::string thumb;  // frame name in "texture/tp_thumbnail.dat"
  int price = 0;
  int offset = 0;     // cats only
  bool anime = false; // cats only
  int line = 0;       // where the entry starts in the file
};

struct Catalog {
  std::string path;
  std::vector<CatalogItem> textures;
  std::vector<CatalogItem> characters;
};

// Parses and checks the catalogue; throws SourceError naming the file and
// line of a malformed entry.
Catalog parseCatalog(const std::string& text, const std::string& path);
Catalog loadCatalog(const std::string& path);

// "cat/cat_07.dat" -> 7, "texture/tp_textureset_03.dat" -> 3; -1 otherwise.
int catFileNumber(const std::string& file);
int themeFileNumber(const std::string& file);

}  // namespace pixel
