// The libraries opened on first use: every function the engine calls must
// bind (a misspelt name would silently turn pictures, text or sound off),
// and pictures must decode through the same entry whether SDL reads them
// itself (BMP) or the picture library does (PNG).
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/base/SdlExtras.h"

namespace {

using namespace engine;

std::vector<uint8_t> encodeBmp(SDL_Surface* s) {
  std::vector<uint8_t> out(1 << 16);
  SDL_RWops* rw = SDL_RWFromMem(out.data(), static_cast<int>(out.size()));
  SDL_SaveBMP_RW(s, rw, 0);
  out.resize(static_cast<size_t>(SDL_RWtell(rw)));
  SDL_RWclose(rw);
  return out;
}

SDL_Surface* decode(const std::vector<uint8_t>& bytes) {
  return sdlx::loadImage(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())));
}

TEST(SdlExtras, EveryLibraryBindsAllItsFunctions) {
  EXPECT_NE(sdlx::image(), nullptr);
  EXPECT_NE(sdlx::font(), nullptr);
  EXPECT_NE(sdlx::mixer(), nullptr);
  // Opened once: the same table every time.
  EXPECT_EQ(sdlx::image(), sdlx::image());
}

TEST(SdlExtras, PicturesDecodeWhetherSdlOrThePictureLibraryReadsThem) {
  SDL_Surface* src = SDL_CreateRGBSurfaceWithFormat(0, 7, 5, 24, SDL_PIXELFORMAT_RGB24);
  ASSERT_NE(src, nullptr);
  SDL_FillRect(src, nullptr, SDL_MapRGB(src->format, 255, 226, 191));

  const std::vector<uint8_t> bmp = encodeBmp(src);
  ASSERT_GT(bmp.size(), 54u);
  SDL_Surface* fromBmp = decode(bmp);
  ASSERT_NE(fromBmp, nullptr);
  EXPECT_EQ(fromBmp->w, 7);
  EXPECT_EQ(fromBmp->h, 5);
  SDL_FreeSurface(fromBmp);

  const char* buildDir = std::getenv("NEKO_BUILD_DIR");
  const std::string pngPath = std::string(buildDir ? buildDir : ".") + "/sdlextras_test.png";
  ASSERT_EQ(sdlx::savePng(src, pngPath.c_str()), 0) << SDL_GetError();
  SDL_RWops* file = SDL_RWFromFile(pngPath.c_str(), "rb");
  ASSERT_NE(file, nullptr);
  SDL_Surface* fromPng = sdlx::loadImage(file);
  ASSERT_NE(fromPng, nullptr) << SDL_GetError();
  EXPECT_EQ(fromPng->w, 7);
  SDL_FreeSurface(fromPng);
  SDL_FreeSurface(src);
}

TEST(SdlExtras, BrokenPicturesFailWithAReason) {
  const std::vector<std::vector<uint8_t>> cases = {
      {'B', 'M', 1, 2, 3},         // a BMP header cut short
      {'B'},                       // one byte
      {0x89, 'P', 'N', 'G', 0, 0}, // a PNG signature and nothing else
      {},                          // nothing
  };
  for (const auto& bytes : cases) {
    SDL_ClearError();
    SDL_Surface* s = bytes.empty() ? sdlx::loadImage(SDL_RWFromConstMem("", 0)) : decode(bytes);
    EXPECT_EQ(s, nullptr) << bytes.size() << " bytes";
    if (s) SDL_FreeSurface(s);
  }
  EXPECT_EQ(sdlx::loadImage(nullptr), nullptr);
}

}  // namespace
