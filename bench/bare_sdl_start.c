/* The start-up baseline: the least an SDL program does to show one frame,
 * opened the same way as the game's two backends.
 *   bare_sdl_start            offscreen: a 540 x 960 surface with the software
 *                             renderer (the game's --headless backend)
 *   bare_sdl_start --window   a 540 x 960 window and its renderer (the game's
 *                             desktop backend; any SDL video driver)
 * It clears, draws one rectangle, presents once and quits. */
#include <SDL.h>
#include <stdio.h>
#include <string.h>

int main(int argc, char** argv) {
  const int window = argc > 1 && strcmp(argv[1], "--window") == 0;
  SDL_Window* win = NULL;
  SDL_Surface* surface = NULL;
  SDL_Renderer* r = NULL;
  SDL_Rect rect = {135, 240, 270, 480};

  if (SDL_Init(window ? SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER : 0) != 0) {
    fprintf(stderr, "bare_sdl_start: SDL_Init: %s\n", SDL_GetError());
    return 1;
  }
  if (window) {
    win = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 540, 960,
                           SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (win) r = SDL_CreateRenderer(win, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (win && !r) r = SDL_CreateRenderer(win, -1, SDL_RENDERER_SOFTWARE);
  } else {
    surface = SDL_CreateRGBSurfaceWithFormat(0, 540, 960, 32, SDL_PIXELFORMAT_ARGB8888);
    if (surface) r = SDL_CreateSoftwareRenderer(surface);
  }
  if (!r) {
    fprintf(stderr, "bare_sdl_start: no renderer: %s\n", SDL_GetError());
    SDL_Quit();
    return 1;
  }
  if (window) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
    }
  }
  SDL_SetRenderDrawColor(r, 255, 241, 214, 255);
  SDL_RenderClear(r);
  SDL_SetRenderDrawColor(r, 244, 162, 89, 255);
  SDL_RenderFillRect(r, &rect);
  SDL_RenderPresent(r);

  SDL_DestroyRenderer(r);
  if (surface) SDL_FreeSurface(surface);
  if (win) SDL_DestroyWindow(win);
  SDL_Quit();
  return 0;
}
