// The one entry point for audio: three volume channels (music, effects,
// voice) over the engine's id-based audio engine. Asking for the music that
// is already the current one never restarts it, so screens can simply ask
// for their music on every entry.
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
  float musicVolume_ = 1.0f;
  float effectVolume_ = 1.0f;
  float voiceVolume_ = 1.0f;
  std::string musicFile_;
};
