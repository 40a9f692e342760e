#include "engine/audio/AudioEngine.h"

#include <cstdlib>

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <future>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "engine/asset/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/base/SdlExtras.h"

namespace engine {
namespace {

using FinishCallback = std::function<void(int, const std::string&)>;

struct Instance {
  std::string file;
  Mix_Chunk* chunk = nullptr;
  Mix_Music* music = nullptr;  // set when the sound plays through the music stream
  int channel = -1;
  bool loop = false;
  float volume = 1;
  AudioEngine::AudioState state = AudioEngine::AudioState::PLAYING;
  FinishCallback onFinish;
  Uint32 startTicks = 0, pausedAt = 0, pausedTotal = 0;
  // A looping stream told to stop looping ends when it has played this long
  // (ms, pauses not counted); -1 none.
  double endAtMs = -1;
};

struct State {
  bool open = false;
  bool disabled = false;  // tried to open and failed: stay quiet until end()
  bool deferred = false;  // deferOpen(): nothing opens the mixer until openDeferred()
  bool deviceLeftOpen = false;  // endAtExit() left the device for the process's end
  bool ownsSdlAudio = false;
  std::function<void()> closeHook;  // tests: just before the device closes
  // openDeferredSoon(): the libraries loading on a worker, and who to tell.
  std::future<void> loading;
  bool openPending = false;
  std::function<void(bool)> onOpened;
  int maxInstances = 32;
  int nextId = 0;
  int frequency = MIX_DEFAULT_FREQUENCY, channelsOut = 2;
  Uint16 format = MIX_DEFAULT_FORMAT;
  std::map<std::string, Mix_Chunk*> chunks;
  // Long sounds (music) are streamed from their encoded bytes, which must
  // stay put while the mixer reads them: map nodes never move.
  std::map<std::string, std::vector<uint8_t>> streams;
  size_t streamBytes = 512 * 1024;
  double streamSeconds = 5.0;
  int streamId = -1;  // the instance on the music stream, -1 none
  std::set<std::string> failed;  // logged once each
  std::map<int, Instance> instances;
  // Per mixer channel: the id that last played there (-1 none). A channel
  // that went quiet while it still names an id means that sound finished.
  // (Polled from the engine thread instead of SDL_mixer's finish hook, which
  // runs on the audio thread and would need the mixer lock to be race-free.)
  std::vector<int> channelIds;
  std::vector<std::pair<FinishCallback, std::pair<int, std::string>>> pendingCallbacks;
};

State& st() {
  static State s;
  return s;
}

// The mixer's functions; only called once ensureOpen() has succeeded, which
// needs the library.
const sdlx::MixerApi& mx() { return *sdlx::mixer(); }

// Whether SDL_mixer's table has been built (loaded or found missing), on
// any thread.
std::atomic<bool> g_mixerLooked{false};
const sdlx::MixerApi* lookUpMixer() {
  const sdlx::MixerApi* api = sdlx::mixer();
  g_mixerLooked = true;
  return api;
}

// Waits for a worker still loading the libraries and forgets who was told.
void cancelOpenSoon() {
  State& s = st();
  if (s.loading.valid()) s.loading.wait();
  s.loading = {};
  s.openPending = false;
  s.onOpened = nullptr;
}

float clampVolume(float v) {
  if (!(v < 1.0f)) return 1.0f;  // also NaN
  return v < 0.0f ? 0.0f : v;
}

int mixVolume(float v) { return static_cast<int>(std::lround(clampVolume(v) * MIX_MAX_VOLUME)); }

Instance* findInstance(int id) {
  auto it = st().instances.find(id);
  return it == st().instances.end() ? nullptr : &it->second;
}

// The mixer is open on a device: learn its format and lay out the channels.
bool adoptDevice() {
  State& s = st();
  mx().QuerySpec(&s.frequency, &s.format, &s.channelsOut);
  const int n = mx().AllocateChannels(s.maxInstances);
  s.channelIds.assign(static_cast<size_t>(n), -1);
  s.open = true;
  NEKO_LOGD("AudioEngine: sound on (%d Hz, %d output channels, %d mixer channels)", s.frequency, s.channelsOut, n);
  // Whoever forgets end() (a test, an early exit) still frees the decoded
  // sounds before the process goes; the device itself is left to the end of
  // the process, as at any exit.
  static const bool freesAtExit = (std::atexit([] { AudioEngine::endAtExit(); }) == 0);
  (void)freesAtExit;
  return true;
}

bool ensureOpen() {
  State& s = st();
  if (s.open) return true;
  if (s.disabled || s.deferred) return false;
  if (!lookUpMixer()) {
    s.disabled = true;
    return false;
  }
  if (s.deviceLeftOpen) {
    s.deviceLeftOpen = false;
    // Still open unless SDL's audio was quit meanwhile (SDL_Quit closes the
    // device behind the mixer's back): then the mixer only needs to forget it.
    if (SDL_WasInit(SDL_INIT_AUDIO) && mx().QuerySpec(nullptr, nullptr, nullptr) != 0) return adoptDevice();
    mx().CloseAudio();
    if (!SDL_WasInit(SDL_INIT_AUDIO)) s.ownsSdlAudio = false;
  }
  if (!SDL_WasInit(SDL_INIT_AUDIO)) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      NEKO_LOGW("AudioEngine: no audio (%s); sound is off", SDL_GetError());
      s.disabled = true;
      return false;
    }
    s.ownsSdlAudio = true;
  }
  if ((mx().Init(MIX_INIT_OGG) & MIX_INIT_OGG) == 0)
    NEKO_LOGW("AudioEngine: Ogg Vorbis support unavailable (%s)", SDL_GetError());
  if (mx().OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    NEKO_LOGW("AudioEngine: cannot open the audio device (%s); sound is off", SDL_GetError());
    mx().Quit();
    if (s.ownsSdlAudio) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    s.ownsSdlAudio = false;
    s.disabled = true;
    return false;
  }
  return adoptDevice();
}

// Halts every sound and frees what the mixer plays from, so that the audio
// thread has nothing of ours left to read; the device stays open.
void releaseSounds() {
  State& s = st();
  if (s.open) {
    mx().HaltChannel(-1);
    mx().HaltMusic();
    for (auto& kv : s.instances)
      if (kv.second.music) mx().FreeMusic(kv.second.music);
    for (auto& kv : s.chunks) mx().FreeChunk(kv.second);
  }
  s.chunks.clear();
  s.streams.clear();
  s.streamId = -1;
  s.failed.clear();
  s.instances.clear();
  s.channelIds.clear();
  s.pendingCallbacks.clear();
  s.open = false;
  s.disabled = false;
  s.deferred = false;
}

Mix_Music* openStream(const std::vector<uint8_t>& data) {
  SDL_RWops* rw = SDL_RWFromConstMem(data.data(), static_cast<int>(data.size()));
  return rw ? mx().LoadMUS_RW(rw, 1) : nullptr;
}

// What a file plays as once loaded.
enum class Loaded { NONE, CHUNK, STREAM };

// Loads `file` on first use: long sounds keep their encoded bytes for the
// music stream (decoding a whole music track takes long and tens of MB);
// short ones are decoded into a chunk. *chunk is set for CHUNK.
Loaded loadSound(const std::string& file, Mix_Chunk** chunk) {
  State& s = st();
  *chunk = nullptr;
  auto it = s.chunks.find(file);
  if (it != s.chunks.end()) {
    *chunk = it->second;
    return Loaded::CHUNK;
  }
  if (s.streams.count(file)) return Loaded::STREAM;
  if (s.failed.count(file)) return Loaded::NONE;
  std::vector<uint8_t> data = FileUtils::getInstance()->getDataFromFile(file);
  if (data.empty()) {
    NEKO_LOGW("AudioEngine: cannot read sound \"%s\"; it stays silent", file.c_str());
    s.failed.insert(file);
    return Loaded::NONE;
  }
  bool stream = data.size() > s.streamBytes;
  if (!stream) {
    // Opening a stream only reads the header, so the length costs little.
    if (Mix_Music* m = openStream(data)) {
      const double len = mx().MusicDuration(m);
      stream = len > s.streamSeconds;
      mx().FreeMusic(m);
    }
  }
  if (stream) {
    Mix_Music* m = openStream(data);
    if (m) {
      mx().FreeMusic(m);
      s.streams[file] = std::move(data);
      return Loaded::STREAM;
    }
    // Not a format the stream reads: try it as a chunk below.
  }
  SDL_RWops* rw = SDL_RWFromConstMem(data.data(), static_cast<int>(data.size()));
  Mix_Chunk* c = rw ? mx().LoadWAV_RW(rw, 1) : nullptr;
  if (!c) {
    NEKO_LOGW("AudioEngine: cannot decode sound \"%s\" (%s); it stays silent", file.c_str(), SDL_GetError());
    s.failed.insert(file);
    return Loaded::NONE;
  }
  s.chunks[file] = c;
  *chunk = c;
  return Loaded::CHUNK;
}

// Starts the streamed `file` on the music stream; nullptr on failure.
Mix_Music* startStream(const std::string& file, bool loop, float volume) {
  State& s = st();
  auto it = s.streams.find(file);
  if (it == s.streams.end()) return nullptr;
  Mix_Music* m = openStream(it->second);
  if (!m) {
    NEKO_LOGW("AudioEngine: cannot stream sound \"%s\" (%s)", file.c_str(), SDL_GetError());
    return nullptr;
  }
  mx().VolumeMusic(mixVolume(volume));
  if (mx().PlayMusic(m, loop ? -1 : 1) != 0) {
    NEKO_LOGW("AudioEngine: cannot play sound \"%s\" (%s)", file.c_str(), SDL_GetError());
    mx().FreeMusic(m);
    return nullptr;
  }
  return m;
}

float chunkSeconds(const Mix_Chunk* chunk) {
  const State& s = st();
  const int bytesPerFrame = (SDL_AUDIO_BITSIZE(s.format) / 8) * s.channelsOut;
  if (!chunk || bytesPerFrame <= 0 || s.frequency <= 0) return AudioEngine::TIME_UNKNOWN;
  return static_cast<float>(chunk->alen / static_cast<Uint32>(bytesPerFrame)) / static_cast<float>(s.frequency);
}

// Starts `chunk` on a quiet channel, preferring ones nobody claims; -1 when
// every channel is busy. *previousId: the sound that last used the channel.
int startChannel(Mix_Chunk* chunk, bool loop, float volume, int* previousId) {
  State& s = st();
  int c = -1;
  for (int pass = 0; pass < 2 && c < 0; ++pass) {
    for (size_t i = 0; i < s.channelIds.size(); ++i) {
      if (pass == 0 && s.channelIds[i] >= 0) continue;
      if (mx().Playing(static_cast<int>(i)) == 0) {
        c = static_cast<int>(i);
        break;
      }
    }
  }
  if (c < 0) return -1;
  // Volume first, so that no sample plays at the channel's old volume.
  mx().Volume(c, mixVolume(volume));
  if (mx().PlayChannelTimed(c, chunk, loop ? -1 : 0, -1) < 0) return -1;
  *previousId = s.channelIds[static_cast<size_t>(c)];
  return c;
}

// Forgets that `id` plays on its channel (unless the channel moved on).
void releaseChannel(int id, const Instance& inst) {
  State& s = st();
  if (inst.channel >= 0 && static_cast<size_t>(inst.channel) < s.channelIds.size() &&
      s.channelIds[static_cast<size_t>(inst.channel)] == id)
    s.channelIds[static_cast<size_t>(inst.channel)] = -1;
}

// The sound on `id` played to its end (its channel went quiet by itself).
void finishNaturally(int id) {
  State& s = st();
  Instance* inst = findInstance(id);
  if (!inst) return;
  releaseChannel(id, *inst);
  if (inst->music) {
    mx().HaltMusic();
    mx().FreeMusic(inst->music);
    inst->music = nullptr;
    s.streamId = -1;
    if (inst->loop) {
      // Loop switched on after the sound started: play it again under its id.
      if (Mix_Music* m = startStream(inst->file, true, inst->volume)) {
        inst->music = m;
        inst->startTicks = SDL_GetTicks();
        inst->pausedTotal = 0;
        inst->endAtMs = -1;
        s.streamId = id;
        return;
      }
    }
  } else if (inst->loop) {
    // Loop switched on after the sound started: play it again under its id.
    int previous = -1;
    const int c = startChannel(inst->chunk, true, inst->volume, &previous);
    if (c >= 0) {
      // Whatever last used that channel has ended too; settle it first.
      if (previous >= 0 && previous != id) finishNaturally(previous);
      inst = findInstance(id);
      if (!inst) return;
      inst->channel = c;
      inst->startTicks = SDL_GetTicks();
      inst->pausedTotal = 0;
      s.channelIds[static_cast<size_t>(c)] = id;
      return;
    }
  }
  if (inst->onFinish) s.pendingCallbacks.push_back({inst->onFinish, {id, inst->file}});
  s.instances.erase(id);
}

void haltInstance(int id) {
  State& s = st();
  Instance* inst = findInstance(id);
  if (!inst) return;
  releaseChannel(id, *inst);
  const int c = inst->channel;
  Mix_Music* m = inst->music;
  s.instances.erase(id);
  if (m) {
    mx().HaltMusic();
    mx().FreeMusic(m);
    s.streamId = -1;
  } else if (c >= 0) {
    mx().HaltChannel(c);
  }
}

}  // namespace

bool AudioEngine::lazyInit() { return ensureOpen(); }

bool AudioEngine::isEnabled() { return st().open; }

void AudioEngine::end() {
  State& s = st();
  cancelOpenSoon();
  const bool device = s.open || s.deviceLeftOpen;
  releaseSounds();
  if (device) {
    if (s.closeHook) s.closeHook();
    mx().CloseAudio();
    mx().Quit();
    if (s.ownsSdlAudio) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  s.deviceLeftOpen = false;
  s.ownsSdlAudio = false;
}

void AudioEngine::endAtExit() {
  State& s = st();
  cancelOpenSoon();
  if (s.open) s.deviceLeftOpen = true;
  releaseSounds();
}

bool AudioEngine::isDeviceLeftOpen() { return st().deviceLeftOpen; }

void AudioEngine::setDeviceCloseHookForTests(std::function<void()> hook) { st().closeHook = std::move(hook); }

void AudioEngine::deferOpen() {
  if (!st().open) st().deferred = true;
}

bool AudioEngine::openDeferred() {
  st().deferred = false;
  return ensureOpen();
}

bool AudioEngine::isOpenDeferred() { return st().deferred; }

void AudioEngine::openDeferredSoon(std::function<void(bool)> opened) {
#ifndef NEKO_NO_WORKER_THREADS
  State& s = st();
  if (!s.open && s.deferred && !g_mixerLooked) {
    s.openPending = true;
    s.onOpened = std::move(opened);
    if (!s.loading.valid())
      s.loading = std::async(std::launch::async, [] {
        lookUpMixer();
        // SDL keeps per-thread data (its error text) that only its own
        // threads free on exit.
        SDL_TLSCleanup();
      });
    return;
  }
#endif
  cancelOpenSoon();
  const bool on = openDeferred();
  if (opened) opened(on);
}

bool AudioEngine::isOpenPending() { return st().openPending; }

int AudioEngine::play2d(const std::string& file, bool loop, float volume) {
  if (!ensureOpen()) return INVALID_AUDIO_ID;
  State& s = st();
  Mix_Chunk* chunk = nullptr;
  const Loaded kind = loadSound(file, &chunk);
  if (kind == Loaded::NONE) return INVALID_AUDIO_ID;
  if (kind == Loaded::STREAM) {
    // One music stream: a new long sound replaces the one playing.
    if (s.streamId >= 0) haltInstance(s.streamId);
    Mix_Music* m = startStream(file, loop, volume);
    if (!m) return INVALID_AUDIO_ID;
    const int id = s.nextId++;
    if (s.nextId < 0) s.nextId = 0;
    Instance inst;
    inst.file = file;
    inst.music = m;
    inst.loop = loop;
    inst.volume = clampVolume(volume);
    inst.startTicks = SDL_GetTicks();
    s.instances[id] = std::move(inst);
    s.streamId = id;
    return id;
  }
  int previous = -1;
  const int c = startChannel(chunk, loop, volume, &previous);
  if (c < 0) {
    NEKO_LOGD("AudioEngine: all %d channels busy; \"%s\" not played", s.maxInstances, file.c_str());
    return INVALID_AUDIO_ID;
  }
  // The channel was free, so whatever played there before has ended, even if
  // its report has not been handled yet.
  if (previous >= 0) finishNaturally(previous);
  const int id = s.nextId++;
  if (s.nextId < 0) s.nextId = 0;
  Instance inst;
  inst.file = file;
  inst.chunk = chunk;
  inst.channel = c;
  inst.loop = loop;
  inst.volume = clampVolume(volume);
  inst.startTicks = SDL_GetTicks();
  s.instances[id] = std::move(inst);
  s.channelIds[static_cast<size_t>(c)] = id;
  return id;
}

void AudioEngine::setLoop(int id, bool loop) {
  Instance* inst = findInstance(id);
  if (!inst || inst->loop == loop) return;
  inst->loop = loop;
  if (inst->music) {
    // A stream playing with loops cannot be told to stop at its end: note
    // where this pass ends and let update() end it there.
    inst->endAtMs = -1;
    if (!loop) {
      const double len = mx().MusicDuration(inst->music) * 1000.0;
      if (len <= 0) return;
      const Uint32 now = inst->state == AudioState::PAUSED ? inst->pausedAt : SDL_GetTicks();
      const double played = now - inst->startTicks - inst->pausedTotal;
      inst->endAtMs = played + (len - std::fmod(played, len));
    }
    return;
  }
  if (!loop) {
    // The mixer cannot change a playing channel's loop count: let it stop at
    // the end of the pass it is playing.
    const float len = chunkSeconds(inst->chunk);
    if (len <= 0) return;
    const Uint32 lenMs = std::max<Uint32>(1, static_cast<Uint32>(len * 1000));
    const Uint32 now = inst->state == AudioState::PAUSED ? inst->pausedAt : SDL_GetTicks();
    const Uint32 played = now - inst->startTicks - inst->pausedTotal;
    mx().ExpireChannel(inst->channel, static_cast<int>(lenMs - played % lenMs));
  }
  // Switched on: finishNaturally plays it again when this pass ends.
}

bool AudioEngine::isLoop(int id) {
  Instance* inst = findInstance(id);
  return inst && inst->loop;
}

void AudioEngine::setVolume(int id, float volume) {
  Instance* inst = findInstance(id);
  if (!inst) return;
  inst->volume = clampVolume(volume);
  if (inst->music)
    mx().VolumeMusic(mixVolume(inst->volume));
  else
    mx().Volume(inst->channel, mixVolume(inst->volume));
}

float AudioEngine::getVolume(int id) {
  Instance* inst = findInstance(id);
  return inst ? inst->volume : 0.0f;
}

void AudioEngine::pause(int id) {
  Instance* inst = findInstance(id);
  if (!inst || inst->state != AudioState::PLAYING) return;
  if (inst->music)
    mx().PauseMusic();
  else
    mx().Pause(inst->channel);
  inst->state = AudioState::PAUSED;
  inst->pausedAt = SDL_GetTicks();
}

void AudioEngine::pauseAll() {
  for (auto& kv : st().instances) pause(kv.first);
}

void AudioEngine::resume(int id) {
  Instance* inst = findInstance(id);
  if (!inst || inst->state != AudioState::PAUSED) return;
  if (inst->music)
    mx().ResumeMusic();
  else
    mx().Resume(inst->channel);
  inst->state = AudioState::PLAYING;
  inst->pausedTotal += SDL_GetTicks() - inst->pausedAt;
}

void AudioEngine::resumeAll() {
  for (auto& kv : st().instances) resume(kv.first);
}

void AudioEngine::stop(int id) { haltInstance(id); }

void AudioEngine::stopAll() {
  std::vector<int> ids;
  for (auto& kv : st().instances) ids.push_back(kv.first);
  for (int id : ids) haltInstance(id);
}

float AudioEngine::getDuration(int id) {
  Instance* inst = findInstance(id);
  if (inst && inst->music) {
    const double len = mx().MusicDuration(inst->music);
    return len > 0 ? static_cast<float>(len) : TIME_UNKNOWN;
  }
  return inst ? chunkSeconds(inst->chunk) : TIME_UNKNOWN;
}

AudioEngine::AudioState AudioEngine::getState(int id) {
  Instance* inst = findInstance(id);
  return inst ? inst->state : AudioState::ERROR;
}

void AudioEngine::setFinishCallback(int id, const FinishCallback& callback) {
  if (Instance* inst = findInstance(id)) inst->onFinish = callback;
}

int AudioEngine::getMaxAudioInstance() { return st().maxInstances; }

bool AudioEngine::setMaxAudioInstance(int maxInstances) {
  State& s = st();
  if (maxInstances <= 0 || s.open) return false;
  s.maxInstances = maxInstances;
  return true;
}

int AudioEngine::getPlayingAudioCount() { return static_cast<int>(st().instances.size()); }

void AudioEngine::preload(const std::string& file) { preload(file, nullptr); }

void AudioEngine::preload(const std::string& file, const std::function<void(bool)>& callback) {
  Mix_Chunk* chunk = nullptr;
  const bool ok = ensureOpen() && loadSound(file, &chunk) != Loaded::NONE;
  if (callback) callback(ok);
}

void AudioEngine::uncache(const std::string& file) {
  State& s = st();
  s.failed.erase(file);
  if (s.streams.count(file)) {
    std::vector<int> ids;
    for (auto& kv : s.instances)
      if (kv.second.music && kv.second.file == file) ids.push_back(kv.first);
    for (int id : ids) haltInstance(id);
    s.streams.erase(file);
    return;
  }
  auto it = s.chunks.find(file);
  if (it == s.chunks.end()) return;
  std::vector<int> ids;
  for (auto& kv : s.instances)
    if (kv.second.chunk == it->second) ids.push_back(kv.first);
  for (int id : ids) haltInstance(id);
  mx().FreeChunk(it->second);
  s.chunks.erase(it);
}

void AudioEngine::uncacheAll() {
  State& s = st();
  stopAll();
  for (auto& kv : s.chunks) mx().FreeChunk(kv.second);
  s.chunks.clear();
  s.streams.clear();
  s.failed.clear();
}

void AudioEngine::setStreamThreshold(size_t bytes, float seconds) {
  st().streamBytes = bytes;
  st().streamSeconds = seconds;
}

void AudioEngine::update() {
  State& s = st();
  if (s.openPending && s.loading.valid() &&
      s.loading.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
    s.loading.get();
    auto opened = std::move(s.onOpened);
    s.onOpened = nullptr;
    s.openPending = false;
    const bool on = openDeferred();
    if (opened) opened(on);
  }
  if (s.open) {
    // Paused channels count as playing, so only sounds that ran out show up.
    std::vector<int> ended;
    for (const auto& [id, inst] : s.instances) {
      if (inst.music) {
        const bool pastEnd = inst.endAtMs >= 0 && inst.state == AudioState::PLAYING &&
                             SDL_GetTicks() - inst.startTicks - inst.pausedTotal >= inst.endAtMs;
        if (mx().PlayingMusic() == 0 || pastEnd) ended.push_back(id);
      } else if (mx().Playing(inst.channel) == 0) {
        ended.push_back(id);
      }
    }
    for (int id : ended) finishNaturally(id);
  }
  // Callbacks last, from a copy: they may play, stop or end sounds.
  auto callbacks = std::move(s.pendingCallbacks);
  s.pendingCallbacks.clear();
  for (auto& [fn, args] : callbacks) fn(args.first, args.second);
}

}  // namespace engine
