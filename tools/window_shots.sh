#!/usr/bin/env bash
# Screenshots of every window, the lobby and the bare map at the phone shapes
# a layout must suit, to look at after changing what a window draws:
#   tools/window_shots.sh [BINARY] [OUTDIR] [WxH ...]
# Each window is opened the way a player meets it (a fight on a monster of
# the first floor, a question of the story, the stores and lists over the
# map) and shot alone, then beside the HUD it lies over.
set -euo pipefail
bin=${1:-build/pilgrim}
out=${2:-/tmp/pilgrim-shots}
shift $(($# > 2 ? 2 : $#))
shapes=("$@")
[ ${#shapes[@]} -gt 0 ] || shapes=(540x1170 1080x2340 2340x1080 1920x1080)
mkdir -p "$out"
windows=(MonsterSys.monsterInfoWnd StorySys.startWnd StorySys.endWnd MapSys.mapStoreWnd MapSys.propStoreWnd
  FlySys.flyWnd BattleSys.failedWnd MapSys.otherWnd MapSys.helpWnd MapSys.setWnd MapSys.aboutWnd SaveSys.saveWnd
  SaveSys.readWnd MapSys.confirmWnd MapSys.importantTiShiWnd MapSys.tishiWnd AdsSvc.demoAdWnd)
for shape in "${shapes[@]}"; do
  script="$out/shots-$shape.txt"
  {
    echo "wait 0.5"
    echo "screenshot $out/$shape-LobbyScene.png"
    echo "press LobbyScene.onBtnNewClicked"
    echo "wait 0.3"
    echo "screenshot $out/$shape-StorySys.startWnd.png"
    echo "press StorySys.startWnd"
    echo "wait 0.5"
    echo "screenshot $out/$shape-MapSys.mapWnd.png"
    for w in "${windows[@]}"; do
      echo "show $w"
      echo "wait 0.3"
      echo "screenshot $out/$shape-$w.png"
      echo "hide $w"
    done
    echo "story 10"
    echo "screenshot $out/$shape-StorySys.storyWnd.png"
    echo "tap 10 10"
    echo "wait 0.2"
    echo "screenshot $out/$shape-StorySys.storyWnd-select.png"
    echo "hide StorySys.storyWnd"
    echo "hide StorySys.storyWndRight"
    echo "battle 1 3"
    echo "wait 0.25"
    echo "screenshot $out/$shape-BattleSys.battleWnd.png"
  } >"$script"
  "$bin" --offscreen --size "$shape" --script "$script" >/dev/null
done
echo "screenshots in $out"
