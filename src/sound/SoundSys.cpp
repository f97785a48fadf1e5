#include "sound/SoundSys.h"

#include "engine/Engine.h"

SoundSys* SoundSys::Instance = nullptr;

SoundSys::~SoundSys() {
  if (Instance == this) Instance = nullptr;
}

void SoundSys::PlayMusic(const std::string& name) { eng::E().PlayMusic(name); }

void SoundSys::PlaySound(const std::string& name) { eng::E().PlayEffect(name); }
