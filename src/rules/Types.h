// Cell and scene coordinates shared by the map, the state and the saves.
#pragma once

#include <cstddef>
#include <functional>

// An integer cell (x, y, z) on a floor; z is always 0.
struct GridPos {
  int x = 0, y = 0, z = 0;
  bool operator==(const GridPos&) const = default;
};

template <>
struct std::hash<GridPos> {
  size_t operator()(const GridPos& p) const noexcept {
    return (static_cast<size_t>(static_cast<unsigned>(p.x)) * 73856093u) ^
           (static_cast<size_t>(static_cast<unsigned>(p.y)) * 19349663u) ^
           (static_cast<size_t>(static_cast<unsigned>(p.z)) * 83492791u);
  }
};

// A position in the map scene, in scene units.
struct WorldPos {
  float x = 0, y = 0, z = 0;
  bool operator==(const WorldPos&) const = default;
};
