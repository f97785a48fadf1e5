// Floor flight: the floors offered by the somersault cloud.
#pragma once

#include <vector>

#include "engine/Signal.h"
#include "shop/FlyWnd.h"

class FlySys {
 public:
  static FlySys* Instance;
  ~FlySys();

  // Also starts listening to the cloud's uses.
  void InitSys();
  int getMaxFloor() const;
  void showFly();
  void closeFly();
  // Relays the cloud's uses to the flight window.
  void setJDYNum(int num);

  FlyWnd* flyWnd = nullptr;
  std::vector<int> mapIdList;

 private:
  eng::Connection jdyConnection_;
  eng::Connection adsConnection_;
};
