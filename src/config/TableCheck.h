// The data check behind `pilgrim --check`: what the loaded tables name that
// does not exist (map objects, pictures, stairs' destinations, story pages,
// chain links) and what lies off the 11 x 11 grid, each fault with the file
// and line of the row that holds it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "config/ResSvc.h"

// Why a picture file would not be drawn ("" when it would): the backend that
// decodes pictures knows.
using PictureProbe = std::function<std::string(const std::string& file)>;

// What the game's rules fix that the tables must honour: ids with a role,
// the climb, the pages and cells the code names. The rulebook fills it
// (rules::CheckFacts()), so that the check holds no copy of its own.
struct TableFacts {
  int heroObj = 0;
  int freeGoldObj = 0;
  int storyJumpPage = 0, storyJumpRow = 0;  // the page that moves the hero through a teleporter row
  std::vector<int> climb;                   // the flight list; its last floor is the top
  std::vector<int> fixedObjects;            // objects whose effect hangs on their id when stepped on
  struct Battle {
    int page, floor, x, y;
  };
  std::vector<Battle> storyBattles;         // pages that fight the object of a cell
  std::vector<int> itemFlags;               // the flags of the equipment and the items
  std::vector<std::pair<int, int>> joinPages;  // either page announces a companion
  std::vector<int> fixedMonsters;           // monster rows the rules name
  int followUpMapChange = 0;                // run after the fight on followUpCell
  int followUpFloor = 0, followUpX = 0, followUpY = 0;
  std::vector<int> storeFloors;             // floors whose store has a price of its own
  int patrolMonster = 0;
  std::vector<int> patrolFloors;            // floors where it has numbers of its own
  std::vector<int> fixedPages;              // pages the rules open, react to or read as flags
  std::vector<int> placedObjects;           // objects a whole tower must place somewhere
  struct Hidden {
    int floor, x, y, marker, shownObj;
  };
  std::vector<Hidden> mirror;               // the mirror's markers and the monsters they hide
};

// Faults in file order per table, the tables in loading order. Pictures are
// looked up through the running engine's resource root, and each one found is
// handed to the probe when there is one. Empty when clean.
std::vector<TableNote> CheckTables(const ResSvc& svc, const TableFacts& facts, const PictureProbe& probe = {});
