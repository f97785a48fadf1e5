// Floor flight: the floors offered by the somersault cloud.
#pragma once

#include <vector>

#include "engine/Signal.h"

class WindowRoot;

class FlySys {
 public:
  static FlySys* Instance;
  ~FlySys();

  // Also starts listening to the cloud's uses.
  void InitSys();
  int getMaxFloor() const;
  void showFly();
  void closeFly();
  // Relays the cloud's uses to the flight window, once it exists.
  void setJDYNum(int num);

  WindowRoot* flyWnd = nullptr;
  std::vector<int> mapIdList;

 private:
  eng::Connection jdyConnection_;
};
