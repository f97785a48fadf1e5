// Music and effects on the engine's two channels.
#pragma once

#include <string>

class SoundSys {
 public:
  // One of the two channels: the clip last put on it and its volume, 0 to 1.
  class Channel {
   public:
    explicit Channel(bool music) : music_(music) {}
    const std::string& clip() const { return clip_; }
    float volume() const;
    void setVolume(float v);

   private:
    friend class SoundSys;
    bool music_;
    std::string clip_;
  };

  static SoundSys* Instance;
  ~SoundSys();

  void InitSys() { Instance = this; }
  // Loops the track from its beginning, also when it is the one playing.
  void PlayMusic(const std::string& name);
  // Plays the clip once; clips still sounding are not cut off.
  void PlaySound(const std::string& name);

  Channel MusicPlayer{true};
  Channel SoundPlayer{false};
};
