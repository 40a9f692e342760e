/* The start-up baseline: the least an SDL program does to show one frame,
 * opened the same way as the game's two backends.
 *   bare_sdl_start            offscreen: a 540 x 960 surface with the software
 *                             renderer (the game's --headless backend)
 *   bare_sdl_start --window   a 540 x 960 window and its renderer (the game's
 *                             desktop backend; any SDL video driver)
 * It clears, draws one rectangle, presents once, marks that moment (the
 * marks of engine/base/Log.h: "mark launch MICROSECONDS" on standard output
 * when NEKO_MARKS=1) and quits. */
#include <SDL.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

static void mark(const char* name) {
  const char* on = getenv("NEKO_MARKS");
  if (!on || strcmp(on, "1") != 0) return;
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  char line[128];
  const int n = snprintf(line, sizeof line, "mark %s %lld\n", name, (long long)t.tv_sec * 1000000 + t.tv_nsec / 1000);
  if (n > 0 && write(1, line, (size_t)n) < 0) perror("bare_sdl_start: mark");
}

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
  mark("launch");

  SDL_DestroyRenderer(r);
  if (surface) SDL_FreeSurface(surface);
  if (win) SDL_DestroyWindow(win);
  SDL_Quit();
  return 0;
}
