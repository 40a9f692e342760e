// The picture, text and sound functions the engine binds by name
// (engine/base/SdlExtras.h), as linked into the browser build.
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>

#include <cstring>

namespace engine::sdlx {

// Searches the table from the top for an exact, case-sensitive match and returns the address
// untyped, so the caller must cast it back to the function's true signature before calling.
// "Mix_Pause" gives &::Mix_Pause; "mix_pause" gives null.
void* linkedSdlExtra(const char* name) {
  struct Entry {
    const char* name;
    void* fn;
  };
// One token makes both the string and the address, so an entry's name cannot differ from its
// function. The leading :: takes the library's global function from inside engine::sdlx.
#define NEKO_LINKED(f) {#f, reinterpret_cast<void*>(&::f)}
  static const Entry kTable[] = {
      NEKO_LINKED(IMG_Load_RW),
      NEKO_LINKED(IMG_SavePNG),
      NEKO_LINKED(TTF_Init),
      NEKO_LINKED(TTF_WasInit),
      NEKO_LINKED(TTF_Quit),
      NEKO_LINKED(TTF_OpenFontRW),
      NEKO_LINKED(TTF_CloseFont),
      NEKO_LINKED(TTF_SetFontOutline),
      NEKO_LINKED(TTF_FontHeight),
      NEKO_LINKED(TTF_FontLineSkip),
      NEKO_LINKED(TTF_SizeUTF8),
      NEKO_LINKED(TTF_RenderUTF8_Blended),
      NEKO_LINKED(Mix_Init),
      NEKO_LINKED(Mix_Quit),
      NEKO_LINKED(Mix_OpenAudio),
      NEKO_LINKED(Mix_CloseAudio),
      NEKO_LINKED(Mix_QuerySpec),
      NEKO_LINKED(Mix_AllocateChannels),
      NEKO_LINKED(Mix_LoadWAV_RW),
      NEKO_LINKED(Mix_LoadMUS_RW),
      NEKO_LINKED(Mix_FreeChunk),
      NEKO_LINKED(Mix_FreeMusic),
      NEKO_LINKED(Mix_MusicDuration),
      NEKO_LINKED(Mix_PlayChannelTimed),
      NEKO_LINKED(Mix_PlayMusic),
      NEKO_LINKED(Mix_Playing),
      NEKO_LINKED(Mix_PlayingMusic),
      NEKO_LINKED(Mix_Volume),
      NEKO_LINKED(Mix_VolumeMusic),
      NEKO_LINKED(Mix_HaltChannel),
      NEKO_LINKED(Mix_HaltMusic),
      NEKO_LINKED(Mix_ExpireChannel),
      NEKO_LINKED(Mix_Pause),
      NEKO_LINKED(Mix_Resume),
      NEKO_LINKED(Mix_PauseMusic),
      NEKO_LINKED(Mix_ResumeMusic),
  };
#undef NEKO_LINKED
  for (const Entry& e : kTable)
    if (std::strcmp(e.name, name) == 0) return e.fn;
  // A name without an entry ends here: a function newly bound by name must also be added to the
  // table, or its lookup yields null.
  return nullptr;
}

}  // namespace engine::sdlx
