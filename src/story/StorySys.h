// The story service: dialogue pages, map-change chains and the opening and
// ending windows.
#pragma once

class WindowRoot;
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
  void showStartWnd(bool isShow);
  void showEndWnd(bool isShow, int endIndex);

  WindowRoot* storyWnd = nullptr;       // the dialogue windows come with the
  WindowRoot* storyWndRight = nullptr;  // story window; until then pages are logged
  StartWnd* startWnd = nullptr;
  EndWnd* endWnd = nullptr;
};
