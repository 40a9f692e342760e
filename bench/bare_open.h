/* What both bare start-up baselines do the same way: the marks of
 * engine/base/Log.h ("mark NAME MICROSECONDS" on standard output when
 * NEKO_MARKS=1), and SDL opened as the game's two backends open it: a
 * 540 x 960 window and its renderer (--window, any video driver), or an
 * offscreen surface with the software renderer (--headless). */
#ifndef NEKO_BENCH_BARE_OPEN_H
#define NEKO_BENCH_BARE_OPEN_H

#include <SDL.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

typedef struct BareOutput {
  SDL_Window* window;
  SDL_Surface* surface;
  SDL_Renderer* renderer;
} BareOutput;

static void bare_mark(const char* prog, const char* name) {
  const char* on = getenv("NEKO_MARKS");
  if (!on || strcmp(on, "1") != 0) return;
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  char line[128];
  const int n = snprintf(line, sizeof line, "mark %s %lld\n", name, (long long)t.tv_sec * 1000000 + t.tv_nsec / 1000);
  if (n > 0 && write(1, line, (size_t)n) < 0) {
    fprintf(stderr, "%s: ", prog);
    perror("mark");
  }
}

/* SDL started and an output to draw on; 0 on success, else 1 with a line
 * on standard error (and SDL quit). A window's first events are taken. */
static int bare_open(const char* prog, int window, BareOutput* out) {
  memset(out, 0, sizeof *out);
  if (SDL_Init(window ? SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER : 0) != 0) {
    fprintf(stderr, "%s: SDL_Init: %s\n", prog, SDL_GetError());
    return 1;
  }
  if (window) {
    out->window = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 540, 960,
                                   SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (out->window)
      out->renderer = SDL_CreateRenderer(out->window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (out->window && !out->renderer) out->renderer = SDL_CreateRenderer(out->window, -1, SDL_RENDERER_SOFTWARE);
  } else {
    out->surface = SDL_CreateRGBSurfaceWithFormat(0, 540, 960, 32, SDL_PIXELFORMAT_ARGB8888);
    if (out->surface) out->renderer = SDL_CreateSoftwareRenderer(out->surface);
  }
  if (!out->renderer) {
    fprintf(stderr, "%s: no renderer: %s\n", prog, SDL_GetError());
    SDL_Quit();
    return 1;
  }
  if (window) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
    }
  }
  return 0;
}

/* The output gone (SDL itself is left to the caller to quit). */
static void bare_close(BareOutput* out) {
  SDL_DestroyRenderer(out->renderer);
  if (out->surface) SDL_FreeSurface(out->surface);
  if (out->window) SDL_DestroyWindow(out->window);
}

#endif
