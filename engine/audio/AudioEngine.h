// Id-based sound player on SDL_mixer. Short sounds are decoded whole into
// memory and played on mixer channels; long ones (music: over 512 KB encoded
// or over 5 s) play through SDL_mixer's single music stream from their
// encoded bytes, so a track is never decoded whole. Only one long sound
// plays at a time: starting another stops the first (no finish callback).
// The API is the same for both.
//
// - play2d returns an audio id, or INVALID_AUDIO_ID when nothing plays (the
//   file is missing or broken, every channel is busy, or there is no audio
//   device). A bad file is logged once, not on every call.
// - Without an audio device every call is a harmless no-op (logged once).
// - Finish callbacks run on the engine thread, from update(), which the
//   frame loop calls once per frame. Stopping a sound does not call its
//   finish callback.
// - Files are read through FileUtils (search paths, scrambled ".dat" names).
// Engine thread only, apart from SDL_mixer's own audio thread.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace engine {

class AudioEngine {
 public:
  enum class AudioState { ERROR = -1, INITIALIZING, PLAYING, PAUSED };
  static constexpr int INVALID_AUDIO_ID = -1;
  static constexpr float TIME_UNKNOWN = -1.0f;

  // Opens the mixer if it is not open yet; false when there is no device.
  // Every other call does this on its own.
  static bool lazyInit();
  // Stops everything, frees every sound and closes the mixer; the next call
  // opens it again. Forgets which files failed, so they are tried anew.
  static void end();
  // Whether the mixer is open and sounds can play.
  static bool isEnabled();

  // Start-up holds sound back: SDL_mixer with its codec libraries and the
  // device take longer to open than the whole first screen, and nothing
  // needs them before a picture is up. After deferOpen() no call opens the
  // mixer by itself: sounds asked for meanwhile do not play (play2d gives
  // INVALID_AUDIO_ID, preload reports failure), quietly. openDeferred()
  // lifts the hold and opens the mixer now (false when there is no sound);
  // end() lifts it too. Keeping a tune asked for meanwhile is the caller's
  // business (ExSound does).
  static void deferOpen();
  static bool openDeferred();
  static bool isOpenDeferred();
  // openDeferred() without the wait: SDL_mixer's libraries (a dozen shared
  // objects, most of the cost) load on a worker thread, and the mixer opens
  // on the engine thread in the first update() after that; `opened` then
  // runs there with isEnabled(). Sounds stay held back until then. With the
  // libraries in already, or without worker threads, all at once, before
  // this returns. end() and endAtExit() cancel it (opened never runs); a
  // second call before `opened` ran replaces the first one's.
  static void openDeferredSoon(std::function<void(bool enabled)> opened);
  // Between openDeferredSoon() and its `opened`.
  static bool isOpenPending();

  // For a process about to end: stops and frees every sound like end(), but
  // leaves the device open for the end of the process to close. Closing it
  // (Mix_CloseAudio, or SDL_Quit with audio still on) waits for SDL's audio
  // thread to see the request, tens of milliseconds spent on nothing the
  // player hears; with every channel halted the device only plays silence,
  // so cutting it off at exit makes no click. Afterwards isEnabled() is
  // false and nothing of ours is left for the audio thread to read; a later
  // call reopens on the device that was left (end() closes it properly).
  static void endAtExit();
  // Whether endAtExit() left the device open. SDL's audio subsystem must
  // then not be quit (SDL_Quit would close the device and wait): quit the
  // other subsystems alone.
  static bool isDeviceLeftOpen();
  // Test hook: runs just before the device is really closed (end()).
  static void setDeviceCloseHookForTests(std::function<void()> hook);

  static int play2d(const std::string& file, bool loop = false, float volume = 1.0f);

  static void setLoop(int audioID, bool loop);
  static bool isLoop(int audioID);
  // 0..1 (clamped; not a number counts as 1).
  static void setVolume(int audioID, float volume);
  static float getVolume(int audioID);

  static void pause(int audioID);
  static void pauseAll();
  static void resume(int audioID);
  static void resumeAll();
  static void stop(int audioID);
  static void stopAll();

  // Length of the sound in seconds, or TIME_UNKNOWN.
  static float getDuration(int audioID);
  // ERROR for ids that are not playing (never started, stopped, finished).
  static AudioState getState(int audioID);

  // Called once, from update(), when the sound plays to its end.
  static void setFinishCallback(int audioID, const std::function<void(int, const std::string&)>& callback);

  // Simultaneous sounds (mixer channels). Can only change before the mixer opens.
  static int getMaxAudioInstance();
  static bool setMaxAudioInstance(int maxInstances);
  static int getPlayingAudioCount();

  // Loads and decodes a file now so that its first play2d does not stall.
  // The callback (if any) is called before preload returns.
  static void preload(const std::string& file);
  static void preload(const std::string& file, const std::function<void(bool isSuccess)>& callback);
  // Stops the file's sounds and frees its data.
  static void uncache(const std::string& file);
  static void uncacheAll();

  // Sounds over `bytes` encoded or `seconds` long are streamed. Applies to
  // files loaded after the call (tests force the stream with 0, 0).
  static void setStreamThreshold(size_t bytes, float seconds);

  // Delivers finished sounds' callbacks; call once per frame on the engine thread.
  static void update();
};

}  // namespace engine
