// The generic reader of the table files: one XML document, a <root> element,
// one element per row with an id attribute, one element per field. Which
// element fills which member is the caller's list of fields.
#pragma once

#include <bit>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "config/Cfg.h"

// A malformed table. what() is one line, "<file>:<line>: <fault>", fit to be
// printed as it stands by the start-up code.
struct TableError : std::runtime_error {
  TableError(std::string file, int line, std::string fault);

  std::string file;
  int line = 0;  // 1-based
  std::string fault;
};

// Something a table holds that the game can live with but that is almost
// certainly a mistake (a cell naming a map object that does not exist).
struct TableNote {
  std::string file;
  int line = 0;
  std::string fault;
  std::string Text() const { return file + ":" + std::to_string(line) + ": " + fault; }
};

// Larger files are refused before they are read: a tower of a hundred floors
// is a few megabytes, and the size keeps every line number and offset of a
// table far inside 32 bits.
inline constexpr uintmax_t kMaxTableBytes = uintmax_t{64} << 20;

namespace cfg_read {

enum class Kind : uint8_t { Int, Text, Type, MapObjRef };

// A field's element name as three words, terminator included, so that a
// name lying in the parsed text is matched with three loads and no loop.
struct PackedName {
  uint64_t word[3] = {};
  uint64_t mask[3] = {};

  constexpr explicit PackedName(const char* n) {
    size_t len = 0;
    while (n[len] != '\0') ++len;
    if (len > 23) throw "field names are at most 23 characters";
    for (size_t i = 0; i <= len; ++i) {
      const unsigned shift = std::endian::native == std::endian::little ? 8 * (i % 8) : 8 * (7 - i % 8);
      word[i / 8] |= static_cast<uint64_t>(static_cast<unsigned char>(n[i])) << shift;
      mask[i / 8] |= uint64_t{0xFF} << shift;
    }
  }
  // s must be readable for 24 bytes.
  bool Matches(const char* s) const;
};

template <class T>
struct Field {
  const char* name;
  PackedName packed;
  Kind kind;
  int T::*i = nullptr;
  std::string T::*s = nullptr;
  ObjType T::*t = nullptr;
  std::shared_ptr<const CfgMapObj> T::*r = nullptr;
};

template <class T>
constexpr Field<T> IntF(const char* n, int T::*m) {
  return {n, PackedName(n), Kind::Int, m, nullptr, nullptr, nullptr};
}
template <class T>
constexpr Field<T> TextF(const char* n, std::string T::*m) {
  return {n, PackedName(n), Kind::Text, nullptr, m, nullptr, nullptr};
}
template <class T>
constexpr Field<T> TypeF(const char* n, ObjType T::*m) {
  return {n, PackedName(n), Kind::Type, nullptr, nullptr, m, nullptr};
}
// An id resolved against the map-object table; an id that names no row
// leaves the reference empty and, unless it is 0, adds a note.
template <class T>
constexpr Field<T> RefF(const char* n, std::shared_ptr<const CfgMapObj> T::*m) {
  return {n, PackedName(n), Kind::MapObjRef, nullptr, nullptr, nullptr, m};
}

}  // namespace cfg_read

// Reads the table file of a resource path ("ResCfgs/map") into table, which
// is emptied first. A missing file is logged and leaves it empty; a malformed
// one throws TableError, keeping the rows before the fault. References are
// resolved against mapObjs; notes, when given, receive what the table names
// but does not hold (each is also logged, a few per table).
template <class T>
void ReadTable(const std::string& path, CfgTable<T>& table, std::span<const cfg_read::Field<T>> fields,
               const CfgTable<CfgMapObj>* mapObjs, std::vector<TableNote>* notes);
