/*
 * Forwards sound requests to the engine and remembers the current tune, so that one asked for
 * while sound is held back can start later. playBackgroundMusic() records the request,
 * openAudio()'s callback picks it up, and stopBackgroundMusic() withdraws it. A non-empty
 * musicFile_ is what marks a current tune, since a queued one has no valid id yet.
 */
#include "Extension/ExSound.h"

#include <cmath>

#include "engine/audio/AudioEngine.h"

using engine::AudioEngine;

ExSound* ExSound::_instance = nullptr;

ExSound* ExSound::getInstance() {
  if (!_instance) _instance = new ExSound();
  return _instance;
}

void ExSound::resetForTests() {
  if (!_instance) return;
  // Stopped before the assignment below, which overwrites the id needed to stop it.
  if (!_instance->musicFile_.empty()) AudioEngine::stop(_instance->musicId_);
  *_instance = ExSound();
}

static float clampVolume(float v) {
  if (v < 0.0f) return 0.0f;
  if (!(v < 1.0f)) return 1.0f;  // also catches NaN
  return v;
}

void ExSound::preloadBackgroundMusic(const std::string& file) { AudioEngine::preload(file); }

void ExSound::playBackgroundMusic(const std::string& file, bool loop) {
  // A repeated request returns before the loop flag is read, so a different loop value for the
  // current tune has no effect.
  if (file == musicFile_) return;
  if (!musicFile_.empty()) AudioEngine::stop(musicId_);
  musicFile_ = file;
  musicLoop_ = loop;
  musicQueued_ = AudioEngine::isOpenDeferred();
  musicId_ = musicQueued_ ? AudioEngine::INVALID_AUDIO_ID : AudioEngine::play2d(file, loop, musicVolume_);
}

void ExSound::stopBackgroundMusic(bool release) {
  if (!musicFile_.empty()) {
    AudioEngine::stop(musicId_);
    if (release) AudioEngine::uncache(musicFile_);
  }
  musicId_ = -1;
  musicFile_.clear();
  musicQueued_ = false;
}

void ExSound::preloadEffect(const std::string& file) { AudioEngine::preload(file); }

unsigned int ExSound::playEffect(const std::string& file, bool loop, float, float, float) {
  // An id of -1 leaves here as 4294967295, and the cast in stopEffect() turns it back into -1.
  return static_cast<unsigned int>(AudioEngine::play2d(file, loop, effectVolume_));
}

void ExSound::stopEffect(unsigned int audioId) { AudioEngine::stop(static_cast<int>(audioId)); }

unsigned int ExSound::playVoice(const std::string& file) {
  return static_cast<unsigned int>(AudioEngine::play2d(file, false, voiceVolume_));
}

void ExSound::pause() {
  paused_ = true;
  AudioEngine::pauseAll();
}

void ExSound::resume() {
  paused_ = false;
  AudioEngine::resumeAll();
}

void ExSound::deferAudio() { AudioEngine::deferOpen(); }

void ExSound::openAudio() {
  // The frame that asks does not wait for SDL_mixer's libraries: they load
  // on a worker, and the tune starts once the mixer is open (a frame or two
  // later).
  AudioEngine::openDeferredSoon([](bool on) {
    ExSound* s = getInstance();
    // stopBackgroundMusic() lowers this flag, so a tune stopped while the mixer was loading stays
    // silent.
    if (!s->musicQueued_) return;
    s->musicQueued_ = false;
    if (!on || s->musicFile_.empty()) return;
    s->musicId_ = AudioEngine::play2d(s->musicFile_, s->musicLoop_, s->musicVolume_);
    // pauseAll() ran before this tune existed, so a pause still in force is applied to it
    // separately.
    if (s->paused_) AudioEngine::pause(s->musicId_);
  });
}

void ExSound::setBackgroundMusicVolume(float volume) {
  musicVolume_ = clampVolume(volume);
  if (!musicFile_.empty()) AudioEngine::setVolume(musicId_, musicVolume_);
}

void ExSound::setEffectVolume(float volume) { effectVolume_ = clampVolume(volume); }
void ExSound::setVoiceVolume(float volume) { voiceVolume_ = clampVolume(volume); }
