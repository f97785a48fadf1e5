/*
 * Keeps the volume sliders and the sound channels in step, and handles the buttons and taps of the
 * menu, help and about windows. InitWnd copies the channels' volumes into the sliders, and a
 * slider change writes its value back to its channel. Both paths end in placeKnobs, which reads
 * the sliders again.
 */
#include "sound/InfoWnds.h"

#include "map/MapSys.h"
#include "sound/SoundSys.h"

// --- SetWnd -----------------------------------------------------------------

void SetWnd::InitWnd() {
  musicSlider.SetSliderValue(SoundSys::Instance->MusicPlayer.volume());
  soundSlider.SetSliderValue(SoundSys::Instance->SoundPlayer.volume());
  placeKnobs();
}

void SetWnd::onMusicSliderChange() {
  SoundSys::Instance->MusicPlayer.setVolume(musicSlider.GetSliderValue());
  placeKnobs();
}

void SetWnd::onsoundSliderChange() {
  SoundSys::Instance->SoundPlayer.setVolume(soundSlider.GetSliderValue());
  placeKnobs();
}

void SetWnd::onSureBtnClicked() { Hide(); }

eng::RectLayout SetWnd::KnobRect(float value) {
  constexpr float kKnob = 64;
  eng::RectLayout l;
  l.anchorMin = l.anchorMax = {value, 0.5f};
  // The centre's offset from the anchor falls from 32 at value 0 to -32 at value 1. At 0.25 it is
  // 16, so the offsets run from -16 to 48.
  const float centre = kKnob / 2 - kKnob * value;
  l.offsetMin = {centre - kKnob / 2, -kKnob / 2};
  l.offsetMax = {centre + kKnob / 2, kKnob / 2};
  return l;
}

// The knob and the filled part of the groove follow the value.
void SetWnd::placeKnobs() {
  for (eng::SceneObject slider : {musicSlider, soundSlider}) {
    const float v = slider.GetSliderValue();
    // The child paths are built from the slider's object name, so renaming a slider means renaming
    // its track, fill and knob too.
    const std::string name = slider.GetName();
    eng::SceneObject fill = slider.Find(name + "_track/" + name + "_fill");
    eng::RectLayout l = fill.GetLayout();
    l.anchorMax.x = v;
    fill.SetLayout(l);
    // Too short to draw its rounded ends near 0.
    fill.SetActive(v > 0.02f);
    slider.Find(name + "_knob").SetLayout(KnobRect(v));
  }
}

// --- OtherWnd ---------------------------------------------------------------

void OtherWnd::onBtn01Clicked() {
  MapSys::Instance->helpWnd->SetWndState(true);
  Hide();
}

void OtherWnd::onBtn02Clicked() {
  MapSys::Instance->setWnd->SetWndState(true);
  Hide();
}

void OtherWnd::onBtn03Clicked() {
  MapSys::Instance->aboutWnd->SetWndState(true);
  Hide();
}

void OtherWnd::onBtn04Clicked() {
  MapSys::Instance->showConfirmWnd(Confirm_01, true);
  Hide();
}

void OtherWnd::onBtnCloseClicked() { Hide(); }

// --- HelpWnd, AboutWnd ------------------------------------------------------

void HelpWnd::onTapped() { Hide(); }

void AboutWnd::onTapped() { Hide(); }
