#include "ads/AdsSvc.h"

AdsSvc* AdsSvc::Instance = nullptr;

AdsSvc::~AdsSvc() {
  if (Instance == this) Instance = nullptr;
}

void AdsSvc::showAds(AddsType addsType) { m_addsType = addsType; }
