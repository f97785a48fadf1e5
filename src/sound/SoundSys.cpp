/*
 * Forwards volume and playback to the engine, which holds the volumes; only the name of the last
 * clip is kept here.
 */
#include "sound/SoundSys.h"

#include "engine/Engine.h"

SoundSys* SoundSys::Instance = nullptr;

SoundSys::~SoundSys() {
  // An instance that has since taken over the pointer stays registered.
  if (Instance == this) Instance = nullptr;
}

float SoundSys::Channel::volume() const { return music_ ? eng::E().MusicVolume() : eng::E().EffectVolume(); }

void SoundSys::Channel::setVolume(float v) {
  if (music_) {
    eng::E().SetMusicVolume(v);
  } else {
    eng::E().SetEffectVolume(v);
  }
}

void SoundSys::PlayMusic(const std::string& name) {
  MusicPlayer.clip_ = name;
  eng::E().PlayMusic(name);
}

void SoundSys::PlaySound(const std::string& name) {
  SoundPlayer.clip_ = name;
  eng::E().PlayEffect(name);
}
