// The story service: dialogue pages, the number- and map-change chains they
// run, story triggers on cells, and the opening and ending windows.
#pragma once

#include "engine/Signal.h"

class StoryWnd;
class StartWnd;
class EndWnd;

class StorySys {
 public:
  static StorySys* Instance;
  ~StorySys();

  void InitSys();

  void showStory(int storyId);
  void showStoryRight(int storyId);
  void checkStoryTrigger(int floor, int posX, int posY);
  void checkMapChange(int mapChangeId);
  void checkNextMapChange(int mapChangeId) { checkMapChange(mapChangeId); }
  void checkNumChange(int numChangeId);
  void checkNextNumChange(int nextNumChangeId) { checkNumChange(nextNumChangeId); }
  int checkOnce(int numChangeId) const;
  int checkNumChangeEnough(int firstNumChangeId) const;
  void checkNumChangeEnoughTiShi(int checkNum);
  void showStartWnd(bool isShow);
  void showEndWnd(bool isShow, int endIndex);

  StoryWnd* storyWnd = nullptr;
  StoryWnd* storyWndRight = nullptr;
  StartWnd* startWnd = nullptr;
  EndWnd* endWnd = nullptr;
  // Heard before a page is shown, while nothing of it has happened yet.
  eng::Signal<> storyOpening;

 private:
  void ShowIn(StoryWnd* wnd, int storyId);
};
