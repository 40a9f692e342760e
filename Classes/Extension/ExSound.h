// The one entry point for audio: three volume channels (music, effects,
// voice) over the engine's id-based audio engine. Asking for the music that
// is already the current one never restarts it, so screens can simply ask
// for their music on every entry.
//
// Start-up opens no sound: deferAudio() holds the device back until
// openAudio(), which the game calls once the title is on screen. Asked for
// in between: the latest tune is kept (with its loop flag and the music
// volume of the moment it starts) and starts when sound opens, unless it was
// stopped meanwhile; effects and voices are dropped, since they belong to a
// moment that has passed. If sound never opens, nothing plays and nothing
// breaks.
#pragma once

#include <string>

class ExSound {
 public:
  static ExSound* getInstance();

  void preloadBackgroundMusic(const std::string& file);
  void playBackgroundMusic(const std::string& file, bool loop);
  void stopBackgroundMusic(bool release = false);

  void preloadEffect(const std::string& file);
  unsigned int playEffect(const std::string& file, bool loop = false, float pitch = 1.0f, float pan = 0.0f,
                          float gain = 1.0f);
  void stopEffect(unsigned int audioId);
  unsigned int playVoice(const std::string& file);

  void pause();
  void resume();

  void deferAudio();
  // Opens the sound held back by deferAudio() and starts the tune asked for
  // meanwhile (paused if pause() came last). Harmless when sound is open.
  // The libraries load on a worker first: until the next frames' update
  // opens the mixer (AudioEngine::isOpenPending), sound is still held back.
  void openAudio();

  void setBackgroundMusicVolume(float volume);
  float getBackgroundMusicVolume() const { return musicVolume_; }
  void setEffectVolume(float volume);
  float getEffectVolume() const { return effectVolume_; }
  void setVoiceVolume(float volume);
  float getVoiceVolume() const { return voiceVolume_; }

  // Inspection for tests and the options screen.
  const std::string& getMusicFile() const { return musicFile_; }
  int getMusicId() const { return musicId_; }
  // Test hook: back to the start-up state (no music, full volumes).
  static void resetForTests();

 private:
  ExSound() = default;
  static ExSound* _instance;

  int musicId_ = 0;
  bool musicLoop_ = true;
  bool musicQueued_ = false;  // musicFile_ waits for sound to open
  bool paused_ = false;
  float musicVolume_ = 1.0f;
  float effectVolume_ = 1.0f;
  float voiceVolume_ = 1.0f;
  std::string musicFile_;
};
