/* The title's baseline: the least an SDL program does to show the pictures
 * the title is made of. It reads each packaged file, unscrambles it (files
 * with ".dat" in their name are XOR-scrambled with the deployment key, as
 * the game's file layer reads them), decodes it with SDL_image, draws every
 * one once over the whole target, presents, and marks that moment (the
 * marks of engine/base/Log.h: "mark title MICROSECONDS" on standard output
 * when NEKO_MARKS=1), then quits. One thread, one picture after another: no
 * atlas lists, no scene, no text, no sound.
 *   bare_pages [--window] RESOURCES FILE...
 *   RESOURCES  the packaged resource folder
 *   FILE       a file under it (texture/tp_en_main.0.png.dat, ...): the
 *              pictures the game decodes for its title (bench/startup.sh
 *              asks the game which)
 *   --window   a 540 x 960 window and its renderer (the desktop backend);
 *              otherwise an offscreen surface with the software renderer
 *              (the game's --headless backend), as bare_sdl_start does.
 * NEKO_SCRAMBLE_KEY: the deployment key, given when compiling. */
#include <SDL_image.h>

#include "bare_open.h"

#ifndef NEKO_SCRAMBLE_KEY
#error "compile with -DNEKO_SCRAMBLE_KEY=\"...\" (the deployment key)"
#endif

/* The whole file, unscrambled when its name says so; NULL when unreadable. */
static unsigned char* readFile(const char* dir, const char* name, size_t* size) {
  char path[4096];
  snprintf(path, sizeof path, "%s/%s", dir, name);
  FILE* f = fopen(path, "rb");
  if (!f) return NULL;
  size_t cap = 1 << 20, n = 0, got;
  unsigned char* data = malloc(cap);
  while (data && (got = fread(data + n, 1, cap - n, f)) > 0) {
    n += got;
    if (n == cap) {
      unsigned char* more = realloc(data, cap *= 2);
      if (!more) free(data);
      data = more;
    }
  }
  fclose(f);
  if (!data) return NULL;
  if (strstr(name, ".dat")) {
    const char* key = NEKO_SCRAMBLE_KEY;
    const size_t k = strlen(key);
    for (size_t i = 0, j = 0; i < n; ++i) {
      data[i] ^= (unsigned char)key[j];
      if (++j == k) j = 0;
    }
  }
  *size = n;
  return data;
}

int main(int argc, char** argv) {
  int first = 1;
  const int window = argc > 1 && strcmp(argv[1], "--window") == 0;
  if (window) first = 2;
  if (argc < first + 2) {
    fprintf(stderr, "usage: bare_pages [--window] RESOURCES FILE...\n");
    return 2;
  }
  const char* resources = argv[first];
  BareOutput out;
  if (bare_open("bare_pages", window, &out) != 0) return 1;
  SDL_Renderer* r = out.renderer;
  SDL_SetRenderDrawColor(r, 255, 241, 214, 255);
  SDL_RenderClear(r);
  int status = 0;
  /* Kept until after the present: the renderer may still hold the draws back. */
  SDL_Texture** textures = calloc((size_t)argc, sizeof *textures);
  for (int i = first + 1; i < argc && textures; ++i) {
    size_t n = 0;
    unsigned char* data = readFile(resources, argv[i], &n);
    const int found = data != NULL;
    SDL_Surface* picture = found ? IMG_Load_RW(SDL_RWFromConstMem(data, (int)n), 1) : NULL;
    free(data);
    if (!picture) {
      fprintf(stderr, "bare_pages: cannot read %s/%s: %s\n", resources, argv[i], found ? IMG_GetError() : "no file");
      status = 1;
      continue;
    }
    textures[i] = SDL_CreateTextureFromSurface(r, picture);
    SDL_FreeSurface(picture);
    if (textures[i]) {
      SDL_SetTextureBlendMode(textures[i], SDL_BLENDMODE_BLEND);
      SDL_RenderCopy(r, textures[i], NULL, NULL);
    }
  }
  SDL_RenderPresent(r);
  bare_mark("bare_pages", "title");
  for (int i = 0; i < argc && textures; ++i)
    if (textures[i]) SDL_DestroyTexture(textures[i]);
  free(textures);

  bare_close(&out);
  IMG_Quit();
  SDL_Quit();
  return status;
}
