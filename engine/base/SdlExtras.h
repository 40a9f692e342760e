// SDL_image, SDL_ttf and SDL_mixer, opened on first use rather than at
// process start. Together with their own dependencies (codecs, shaping,
// synthesisers) they are over sixty shared objects, and mapping and
// relocating them cost more than everything else before the first frame;
// the launch frame needs none of them.
//
// Contracts:
// - image(), font() and mixer() open their library on the first call and
//   return the same table ever after; null (logged once, at warning level)
//   when the library or one of its functions is missing, and the caller
//   falls back as it does for any failure of that library (no picture, no
//   text, no sound).
// - Only the functions the engine calls are bound. The tables are read-only
//   once built; call them from the engine thread.
#pragma once

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>

namespace engine::sdlx {

struct ImageApi {
  decltype(&::IMG_Load_RW) Load_RW = nullptr;
  decltype(&::IMG_SavePNG) SavePNG = nullptr;
};

struct FontApi {
  decltype(&::TTF_Init) Init = nullptr;
  decltype(&::TTF_WasInit) WasInit = nullptr;
  decltype(&::TTF_Quit) Quit = nullptr;
  decltype(&::TTF_OpenFontRW) OpenFontRW = nullptr;
  decltype(&::TTF_CloseFont) CloseFont = nullptr;
  decltype(&::TTF_SetFontOutline) SetFontOutline = nullptr;
  decltype(&::TTF_FontHeight) FontHeight = nullptr;
  decltype(&::TTF_FontLineSkip) FontLineSkip = nullptr;
  decltype(&::TTF_SizeUTF8) SizeUTF8 = nullptr;
  decltype(&::TTF_RenderUTF8_Blended) RenderUTF8_Blended = nullptr;
};

struct MixerApi {
  decltype(&::Mix_Init) Init = nullptr;
  decltype(&::Mix_Quit) Quit = nullptr;
  decltype(&::Mix_OpenAudio) OpenAudio = nullptr;
  decltype(&::Mix_CloseAudio) CloseAudio = nullptr;
  decltype(&::Mix_QuerySpec) QuerySpec = nullptr;
  decltype(&::Mix_AllocateChannels) AllocateChannels = nullptr;
  decltype(&::Mix_LoadWAV_RW) LoadWAV_RW = nullptr;
  decltype(&::Mix_LoadMUS_RW) LoadMUS_RW = nullptr;
  decltype(&::Mix_FreeChunk) FreeChunk = nullptr;
  decltype(&::Mix_FreeMusic) FreeMusic = nullptr;
  decltype(&::Mix_MusicDuration) MusicDuration = nullptr;
  decltype(&::Mix_PlayChannelTimed) PlayChannelTimed = nullptr;
  decltype(&::Mix_PlayMusic) PlayMusic = nullptr;
  decltype(&::Mix_Playing) Playing = nullptr;
  decltype(&::Mix_PlayingMusic) PlayingMusic = nullptr;
  decltype(&::Mix_Volume) Volume = nullptr;
  decltype(&::Mix_VolumeMusic) VolumeMusic = nullptr;
  decltype(&::Mix_HaltChannel) HaltChannel = nullptr;
  decltype(&::Mix_HaltMusic) HaltMusic = nullptr;
  decltype(&::Mix_ExpireChannel) ExpireChannel = nullptr;
  decltype(&::Mix_Pause) Pause = nullptr;
  decltype(&::Mix_Resume) Resume = nullptr;
  decltype(&::Mix_PauseMusic) PauseMusic = nullptr;
  decltype(&::Mix_ResumeMusic) ResumeMusic = nullptr;
};

const ImageApi* image();
const FontApi* font();
const MixerApi* mixer();

// Decodes a picture and closes `rw`, like IMG_Load_RW(rw, 1). BMP is read by
// SDL itself, without the picture library (the launch picture is one).
// Null with SDL_GetError() set on failure, also when the library is missing.
SDL_Surface* loadImage(SDL_RWops* rw);
// IMG_SavePNG; -1 with SDL_GetError() set when the library is missing.
int savePng(SDL_Surface* surface, const char* path);

}  // namespace engine::sdlx
