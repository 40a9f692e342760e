// Shared main() for every test binary: tests run without a display or a
// sound card, and find the source and build trees through the environment
// (ctest cannot hand several variables to discovered GoogleTest cases).
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  setenv("NEKO_SOURCE_DIR", NEKO_TEST_SOURCE_DIR, 0);
  setenv("NEKO_BUILD_DIR", NEKO_TEST_BUILD_DIR, 0);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
