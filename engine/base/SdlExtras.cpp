/*
 * Looks up the functions of three SDL add-on libraries by name at run time and hands them out as
 * tables of function pointers. Each accessor runs a Binder once, inside a static initialiser, and
 * keeps the outcome, so a failure is remembered and not tried again. The picture helpers at the
 * end go through the image table and turn a missing library into an ordinary SDL error.
 */
#include "engine/base/SdlExtras.h"

#include "engine/base/Log.h"

namespace engine::sdlx {

#ifdef NEKO_STATIC_SDL_EXTRAS
// The browser build links the three libraries into the page (there is no
// shared object to open): names resolve from the table of linked functions.
void* linkedSdlExtra(const char* name);
#endif

namespace {

// One shared object, tried under its runtime name first and the development
// link name second; every function resolved, or the whole library counts as
// missing (a half-bound table would crash later instead of falling back now).
class Binder {
 public:
  // names is a list ended by nullptr, and the first entry that opens wins. In the linked build it
  // goes unused and no handle exists, which is why linked_ has to stand in for one in finish().
  Binder(const char* const* names, const char* purpose) : purpose_(purpose) {
#ifdef NEKO_STATIC_SDL_EXTRAS
    linked_ = true;
    return;
#endif
    for (const char* const* n = names; *n && !handle_; ++n) handle_ = SDL_LoadObject(*n);
    if (!handle_) NEKO_LOGW("%s library %s not found (%s): %s is off", purpose_, names[0], SDL_GetError(), purpose_);
  }

  template <typename Fn>
  void bind(Fn*& slot, const char* name) {
#ifdef NEKO_STATIC_SDL_EXTRAS
    slot = reinterpret_cast<Fn*>(linkedSdlExtra(name));
    if (!slot) {
      NEKO_LOGW("%s function %s not linked: %s is off", purpose_, name, purpose_);
      ok_ = false;
    }
    return;
#endif
    // The constructor has already logged the missing library, so the slots stay null without a
    // further warning for each function.
    if (!handle_) return;
    slot = reinterpret_cast<Fn*>(SDL_LoadFunction(handle_, name));
    if (!slot) {
      NEKO_LOGW("%s library lacks %s: %s is off", purpose_, name, purpose_);
      // Binding goes on after a miss, so the log names every missing function, not just the first.
      ok_ = false;
    }
  }

  // The handle stays open for the life of the process when binding worked.
  bool finish() {
    if (linked_) return ok_;
    if (handle_ && !ok_) {
      // Slots already filled now point into an unloaded library, so the caller must not hand out
      // its table when this returns false.
      SDL_UnloadObject(handle_);
      handle_ = nullptr;
    }
    return handle_ != nullptr;
  }

 private:
  const char* purpose_;
  void* handle_ = nullptr;
  bool ok_ = true;
  bool linked_ = false;
};

}  // namespace

// Expects locals named b and api. The field name doubles as the symbol name: ("IMG_", Load_RW)
// fills api.Load_RW from "IMG_Load_RW", so a field must be spelled exactly like the function
// without its prefix.
#define NEKO_BIND(prefix, field) b.bind(api.field, prefix #field)

const ImageApi* image() {
  static const ImageApi* table = []() -> const ImageApi* {
    // Static, because its address is returned and must outlive the lambda.
    static ImageApi api;
    static const char* const names[] = {"libSDL2_image-2.0.so.0", "libSDL2_image.so", nullptr};
    Binder b(names, "picture");
    NEKO_BIND("IMG_", Load_RW);
    NEKO_BIND("IMG_", SavePNG);
    return b.finish() ? &api : nullptr;
  }();
  return table;
}

// Binding only finds addresses; TTF_Init is not called here and remains the caller's job.
const FontApi* font() {
  static const FontApi* table = []() -> const FontApi* {
    static FontApi api;
    static const char* const names[] = {"libSDL2_ttf-2.0.so.0", "libSDL2_ttf.so", nullptr};
    Binder b(names, "text");
    NEKO_BIND("TTF_", Init);
    NEKO_BIND("TTF_", WasInit);
    NEKO_BIND("TTF_", Quit);
    NEKO_BIND("TTF_", OpenFontRW);
    NEKO_BIND("TTF_", CloseFont);
    NEKO_BIND("TTF_", SetFontOutline);
    NEKO_BIND("TTF_", FontHeight);
    NEKO_BIND("TTF_", FontLineSkip);
    NEKO_BIND("TTF_", SizeUTF8);
    NEKO_BIND("TTF_", RenderUTF8_Blended);
    return b.finish() ? &api : nullptr;
  }();
  return table;
}

// A function added to MixerApi needs its own line here, otherwise its slot stays null and finish()
// does not notice. One missing function turns off the whole table.
const MixerApi* mixer() {
  static const MixerApi* table = []() -> const MixerApi* {
    static MixerApi api;
    static const char* const names[] = {"libSDL2_mixer-2.0.so.0", "libSDL2_mixer.so", nullptr};
    Binder b(names, "sound");
    NEKO_BIND("Mix_", Init);
    NEKO_BIND("Mix_", Quit);
    NEKO_BIND("Mix_", OpenAudio);
    NEKO_BIND("Mix_", CloseAudio);
    NEKO_BIND("Mix_", QuerySpec);
    NEKO_BIND("Mix_", AllocateChannels);
    NEKO_BIND("Mix_", LoadWAV_RW);
    NEKO_BIND("Mix_", LoadMUS_RW);
    NEKO_BIND("Mix_", FreeChunk);
    NEKO_BIND("Mix_", FreeMusic);
    NEKO_BIND("Mix_", MusicDuration);
    NEKO_BIND("Mix_", PlayChannelTimed);
    NEKO_BIND("Mix_", PlayMusic);
    NEKO_BIND("Mix_", Playing);
    NEKO_BIND("Mix_", PlayingMusic);
    NEKO_BIND("Mix_", Volume);
    NEKO_BIND("Mix_", VolumeMusic);
    NEKO_BIND("Mix_", HaltChannel);
    NEKO_BIND("Mix_", HaltMusic);
    NEKO_BIND("Mix_", ExpireChannel);
    NEKO_BIND("Mix_", Pause);
    NEKO_BIND("Mix_", Resume);
    NEKO_BIND("Mix_", PauseMusic);
    NEKO_BIND("Mix_", ResumeMusic);
    return b.finish() ? &api : nullptr;
  }();
  return table;
}

#undef NEKO_BIND

SDL_Surface* loadImage(SDL_RWops* rw) {
  if (!rw) return nullptr;
  char magic[2] = {0, 0};
  // The two bytes are only peeked at: the stream goes back to where it stood, since the decoders
  // expect the whole picture from there. A stream too short for them counts as not BMP.
  const Sint64 start = SDL_RWtell(rw);
  const bool bmp = SDL_RWread(rw, magic, 1, 2) == 2 && magic[0] == 'B' && magic[1] == 'M';
  SDL_RWseek(rw, start, RW_SEEK_SET);
  if (bmp) return SDL_LoadBMP_RW(rw, 1);
  const ImageApi* api = image();
  if (!api) {
    // The decoders close the stream through their last argument, 1; with no decoder to call, it
    // has to be closed here. The error is set afterwards so that closing cannot overwrite it.
    SDL_RWclose(rw);
    SDL_SetError("the picture library is missing");
    return nullptr;
  }
  return api->Load_RW(rw, 1);
}

// The surface stays with the caller, whatever the result.
int savePng(SDL_Surface* surface, const char* path) {
  const ImageApi* api = image();
  if (!api) {
    SDL_SetError("the picture library is missing");
    return -1;
  }
  return api->SavePNG(surface, path);
}

}  // namespace engine::sdlx
