// Rewarded adverts. The advert network arrives with its own work; until then
// a request only records its kind.
#pragma once

enum AddsType : int { AddsType_01 = 0, AddsType_02 = 1, AddsType_03 = 2, AddsType_04 = 3 };

class AdsSvc {
 public:
  static AdsSvc* Instance;
  ~AdsSvc();

  void InitSvc() { Instance = this; }
  void showAds(AddsType addsType);

  AddsType m_addsType = AddsType_01;
};
