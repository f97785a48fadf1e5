// Music and effects on the engine's two channels.
#pragma once

#include <string>

class SoundSys {
 public:
  static SoundSys* Instance;
  ~SoundSys();

  void InitSys() { Instance = this; }
  void PlayMusic(const std::string& name);
  void PlaySound(const std::string& name);
};
