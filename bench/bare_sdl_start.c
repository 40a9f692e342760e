/* The start-up baseline: the least an SDL program does to show one frame,
 * opened the same way as the game's two backends.
 *   bare_sdl_start            offscreen: a 540 x 960 surface with the software
 *                             renderer (the game's --headless backend)
 *   bare_sdl_start --window   a 540 x 960 window and its renderer (the game's
 *                             desktop backend; any SDL video driver)
 * It clears, draws one rectangle, presents once, marks that moment (the
 * marks of engine/base/Log.h: "mark launch MICROSECONDS" on standard output
 * when NEKO_MARKS=1) and quits. */
#include "bare_open.h"

int main(int argc, char** argv) {
  const int window = argc > 1 && strcmp(argv[1], "--window") == 0;
  SDL_Rect rect = {135, 240, 270, 480};
  BareOutput out;
  if (bare_open("bare_sdl_start", window, &out) != 0) return 1;
  SDL_Renderer* r = out.renderer;
  SDL_SetRenderDrawColor(r, 255, 241, 214, 255);
  SDL_RenderClear(r);
  SDL_SetRenderDrawColor(r, 244, 162, 89, 255);
  SDL_RenderFillRect(r, &rect);
  SDL_RenderPresent(r);
  bare_mark("bare_sdl_start", "launch");

  bare_close(&out);
  SDL_Quit();
  return 0;
}
