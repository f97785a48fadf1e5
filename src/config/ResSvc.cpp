#include "config/ResSvc.h"

#include <pugixml.hpp>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <span>
#include <string_view>
#include <type_traits>

#include "engine/Engine.h"
#include "shell/Constants.h"

ResSvc* ResSvc::Instance = nullptr;

TableError::TableError(std::string fileName, int lineNo, std::string what)
    : std::runtime_error(fileName + ":" + std::to_string(lineNo) + ": " + what),
      file(std::move(fileName)),
      line(lineNo),
      fault(std::move(what)) {}

namespace {

// Comments and processing instructions must be seen to be refused, so they
// are kept as nodes; blank text between elements never becomes a node. Text
// that opens an element is kept in the element itself instead of a child
// node: the tree of the map table is then little more than half the size,
// and both building it and reading it back cost that much less.
// Blank text that is an element's only content is kept, so a field of
// nothing but spaces reads as those spaces, as any other text does.
constexpr unsigned kParseOptions = pugi::parse_default | pugi::parse_comments | pugi::parse_pi |
                                   pugi::parse_embed_pcdata | pugi::parse_ws_pcdata_single;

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
  bool Matches(const char* s) const {
    uint64_t a, b, c;
    std::memcpy(&a, s, 8);
    std::memcpy(&b, s + 8, 8);
    std::memcpy(&c, s + 16, 8);
    return (((a ^ word[0]) & mask[0]) | ((b ^ word[1]) & mask[1]) | ((c ^ word[2]) & mask[2])) == 0;
  }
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
template <class T>
constexpr Field<T> RefF(const char* n, std::shared_ptr<const CfgMapObj> T::*m) {
  return {n, PackedName(n), Kind::MapObjRef, nullptr, nullptr, nullptr, m};
}

using MO = CfgMapObj;
constexpr Field<MO> kMapObjFields[] = {
    TextF<MO>("name", &MO::name), TypeF<MO>("type", &MO::objType), TextF<MO>("prefab", &MO::prefab),
    IntF<MO>("width", &MO::width), IntF<MO>("height", &MO::height),
};

using M = CfgMap;
constexpr Field<M> kMapFields[] = {
    IntF<M>("floor", &M::floor), IntF<M>("posX", &M::posX),         IntF<M>("posY", &M::posY),
    RefF<M>("objId", &M::upObj), RefF<M>("landId", &M::landObj),
};

using TP = CfgTeleporter;
constexpr Field<TP> kTeleporterFields[] = {
    IntF<TP>("fromFloor", &TP::fromFloor),     IntF<TP>("fromPosX", &TP::fromPosX),
    IntF<TP>("fromPosY", &TP::fromPosY),       IntF<TP>("targetFloor", &TP::targetFloor),
    IntF<TP>("targetPosX", &TP::targetPosX),   IntF<TP>("targetPosY", &TP::targetPosY),
};

using S = CfgStory;
constexpr Field<S> kStoryFields[] = {
    IntF<S>("speakerId", &S::speakerId),     TextF<S>("words", &S::words),
    IntF<S>("numChangeId", &S::numChangeId), IntF<S>("mapChangeId", &S::mapChangeId),
    IntF<S>("nextStoryId", &S::nextStoryId), IntF<S>("selectId", &S::selectId),
};

using MC = CfgMapChange;
constexpr Field<MC> kMapChangeFields[] = {
    IntF<MC>("floor", &MC::floor),         IntF<MC>("posX", &MC::posX),
    IntF<MC>("posY", &MC::posY),           IntF<MC>("old_ObjId", &MC::old_ObjId),
    IntF<MC>("new_ObjId", &MC::new_ObjId), IntF<MC>("nextMapChangId", &MC::nextMapChangId),
};

using NC = CfgNumChange;
constexpr Field<NC> kNumChangeFields[] = {
    IntF<NC>("changeType", &NC::changeType),
    IntF<NC>("changeNum", &NC::changeNum),
    IntF<NC>("nextChangeId", &NC::nextChangeId),
};

using SE = CfgSelect;
constexpr Field<SE> kSelectFields[] = {
    IntF<SE>("speakerId", &SE::speakerId),
    TextF<SE>("words", &SE::words),
    TextF<SE>("select01_Text", &SE::select01_Text),
    IntF<SE>("select01_numChangeId", &SE::select01_numChangeId),
    IntF<SE>("select01_nextStoryId", &SE::select01_nextStoryId),
    TextF<SE>("select02_Text", &SE::select02_Text),
    IntF<SE>("select02_numChangeId", &SE::select02_numChangeId),
    IntF<SE>("select02_nextStoryId", &SE::select02_nextStoryId),
};

using MN = CfgMonster;
constexpr Field<MN> kMonsterFields[] = {
    TextF<MN>("name", &MN::name),           IntF<MN>("mapObjId", &MN::mapObjId),
    IntF<MN>("hp", &MN::hp),                IntF<MN>("at", &MN::at),
    IntF<MN>("df", &MN::df),                IntF<MN>("skillId", &MN::skillId),
    IntF<MN>("dead_gold", &MN::dead_gold),  IntF<MN>("dead_story", &MN::dead_story),
    IntF<MN>("dead_mapChange", &MN::dead_mapChange),
};

using ST = CfgStoryTrigger;
constexpr Field<ST> kStoryTriggerFields[] = {
    IntF<ST>("floor", &ST::floor),     IntF<ST>("posX", &ST::posX),         IntF<ST>("posY", &ST::posY),
    IntF<ST>("storyId", &ST::storyId), IntF<ST>("switchOn", &ST::switchOn), IntF<ST>("switchOff", &ST::switchOff),
};

using WT = CfgWallTrigger;
constexpr Field<WT> kWallTriggerFields[] = {
    IntF<WT>("floor", &WT::floor),
    IntF<WT>("posX", &WT::posX),
    IntF<WT>("posY", &WT::posY),
    IntF<WT>("mapChangeId", &WT::mapChangeId),
};

using FT = CfgFenceTrigger;
constexpr Field<FT> kFenceTriggerFields[] = {
    IntF<FT>("tirgger01_Floor", &FT::tirgger01_Floor),       IntF<FT>("tirgger01_PosX", &FT::tirgger01_PosX),
    IntF<FT>("tirgger01_PosY", &FT::tirgger01_PosY),         IntF<FT>("tirgger01_MapObjId", &FT::tirgger01_MapObjId),
    IntF<FT>("tirgger02_Floor", &FT::tirgger02_Floor),       IntF<FT>("tirgger02_PosX", &FT::tirgger02_PosX),
    IntF<FT>("tirgger02_PosY", &FT::tirgger02_PosY),         IntF<FT>("tirgger02_MapObjId", &FT::tirgger02_MapObjId),
    IntF<FT>("mapChangeId", &FT::mapChangeId),
};

// The white space the tables allow around numbers.
bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

bool AllBlank(const char* p) {
  while (IsBlank(*p)) ++p;
  return *p == '\0';
}

enum class IntFault { None, Empty, NotInteger, TooBig };

// Optional sign, decimal digits, white space allowed on both sides, 32 bits.
IntFault ParseInt(const char* p, int& out) {
  // Most cells are a few bare digits.
  if (p[0] >= '0' && p[0] <= '9') {
    int v = p[0] - '0';
    size_t n = 1;
    for (; n < 9 && p[n] >= '0' && p[n] <= '9'; ++n) v = v * 10 + (p[n] - '0');
    if (p[n] == '\0') {
      out = v;
      return IntFault::None;
    }
  }
  while (IsBlank(*p)) ++p;
  if (*p == '\0') return IntFault::Empty;
  bool negative = false;
  if (*p == '+' || *p == '-') {
    negative = *p == '-';
    ++p;
  }
  const char* const digits = p;
  while (*p >= '0' && *p <= '9') ++p;
  const char* const digitsEnd = p;
  while (IsBlank(*p)) ++p;
  if (*p != '\0' || digits == digitsEnd) return IntFault::NotInteger;
  // Unsigned so that the sign, already taken, cannot be accepted twice.
  uint64_t v = 0;
  if (std::from_chars(digits, digitsEnd, v).ec != std::errc()) return IntFault::TooBig;
  if (v > (negative ? 2147483648ull : 2147483647ull)) return IntFault::TooBig;
  out = negative ? static_cast<int>(-static_cast<int64_t>(v)) : static_cast<int>(v);
  return IntFault::None;
}

// pugi::xml_node is a handle holding one pointer, and each of its tests is a
// call into the shared library; walking every cell of the tower makes enough
// of them that emptiness and identity are tested here instead.
static_assert(sizeof(pugi::xml_node) == sizeof(const void*) && std::is_trivially_copyable_v<pugi::xml_node>);
static_assert(sizeof(pugi::xml_attribute) == sizeof(const void*) &&
              std::is_trivially_copyable_v<pugi::xml_attribute>);
bool Null(pugi::xml_node n) { return std::bit_cast<const void*>(n) == nullptr; }
bool Same(pugi::xml_node a, pugi::xml_node b) { return std::bit_cast<const void*>(a) == std::bit_cast<const void*>(b); }

bool SameName(const char* a, const char* b) {
  while (*a == *b && *a != '\0') {
    ++a;
    ++b;
  }
  return *a == *b;
}

// A piece of table text for a message: short, never cut inside a
// multi-byte character, and on one line.
std::string Quote(std::string_view s) {
  constexpr size_t kMax = 40;
  std::string out;
  if (s.size() <= kMax) {
    out = s;
  } else {
    size_t cut = kMax;
    while (cut > 0 && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80) --cut;
    out = std::string(s.substr(0, cut)) + "...";
  }
  for (char& c : out) {
    if (static_cast<unsigned char>(c) < 0x20) c = ' ';
  }
  return "'" + out + "'";
}

std::string Trimmed(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return std::string(s);
}

std::string IntFaultText(IntFault f, std::string_view text) {
  switch (f) {
    case IntFault::Empty:
      return "is empty, an integer is expected";
    case IntFault::NotInteger:
      return Quote(text) + " is not an integer";
    case IntFault::TooBig: {
      std::string digits = Trimmed(text);
      if (digits.size() > 40) digits = digits.substr(0, 40) + "...";
      return "value " + digits + " does not fit in 32 bits";
    }
    case IntFault::None:
      break;
  }
  return {};
}

// Records are made in blocks, each owned by a shared pointer that every row
// of the block shares: one allocation for many rows, and each record is
// written once, while its row is read.
template <class T>
class RecordBlocks {
 public:
  std::shared_ptr<T> New() {
    if (!block_ || block_->used == kPerBlock) block_ = std::make_shared<Block>();
    T* rec = ::new (block_->Slot(block_->used)) T();
    ++block_->used;
    return std::shared_ptr<T>(block_, rec);
  }

 private:
  static constexpr size_t kPerBlock = std::max<size_t>(16, 16384 / sizeof(T));
  struct Block {
    Block() {}  // leaves the storage as it is, so only used slots are touched
    ~Block() {
      for (size_t i = 0; i < used; ++i) std::destroy_at(Slot(i));
    }
    T* Slot(size_t i) { return std::launder(reinterpret_cast<T*>(storage + sizeof(T) * i)); }
    alignas(T) unsigned char storage[sizeof(T) * kPerBlock];
    size_t used = 0;
  };
  std::shared_ptr<Block> block_;
};

// One table file being read. The document is parsed in place, straight from
// the text as loaded, and its records are filled from the tree.
class TableReader {
 public:
  TableReader(const std::string& path, std::string text) : path_(path), text_(std::move(text)) {}

  template <class T>
  void Fill(CfgTable<T>& table, std::span<const Field<T>> fields, const ResSvc& svc);

 private:
  pugi::xml_node Parse();
  // The parse wrote over the text, so the fault's line is counted in the
  // file as it stands; only the way to an error pays for reading it again.
  std::string Pristine() const;
  int LineOf(const std::string& pristine, ptrdiff_t offset) const;
  // Text is placed at its first visible character, not at the line break
  // that usually leads it.
  [[noreturn]] void Fail(ptrdiff_t offset, const std::string& fault, bool atText = false) const;
  [[noreturn]] void Fail(pugi::xml_node at, const std::string& fault) const {
    Fail(at.offset_debug(), fault, at.type() == pugi::node_pcdata);
  }
  // Text kept in the row or the root element itself.
  [[noreturn]] void FailOwnText(const char* own, const std::string& prefix, const char* where) const;
  // What is wrong with a child node that is not an element.
  static std::string NotAnElement(pugi::xml_node n, const char* where);
  // The element's text content. The text that opens an element is stored in
  // it: that is the whole content unless the element has children.
  const char* TextOf(pugi::xml_node element) {
    const char* own = element.value();
    return Null(element.first_child()) ? own : MixedText(element);
  }
  const char* MixedText(pugi::xml_node element);

  const std::string& path_;
  std::string text_;
  pugi::xml_document doc_;
  std::string scratch_;
};

std::string TableReader::Pristine() const {
  std::optional<std::string> text = eng::E().LoadTextResource(path_);
  return text ? std::move(*text) : std::string();
}

int TableReader::LineOf(const std::string& pristine, ptrdiff_t offset) const {
  if (offset < 0) return 1;
  const auto end = pristine.begin() + static_cast<ptrdiff_t>(std::min(static_cast<size_t>(offset), pristine.size()));
  return 1 + static_cast<int>(std::count(pristine.begin(), end, '\n'));
}

void TableReader::Fail(ptrdiff_t offset, const std::string& fault, bool atText) const {
  const std::string pristine = Pristine();
  if (offset >= 0 && atText) {
    while (static_cast<size_t>(offset) < pristine.size() && IsBlank(pristine[static_cast<size_t>(offset)])) ++offset;
  }
  throw TableError(eng::E().TextResourceFile(path_), LineOf(pristine, offset), fault);
}

void TableReader::FailOwnText(const char* own, const std::string& prefix, const char* where) const {
  // In place, the text is where it stood in the file.
  const ptrdiff_t offset = own >= text_.data() && own < text_.data() + text_.size() ? own - text_.data() : -1;
  Fail(offset, prefix + "unexpected text " + Quote(Trimmed(own)) + " " + where, true);
}

std::string TableReader::NotAnElement(pugi::xml_node n, const char* where) {
  switch (n.type()) {
    case pugi::node_comment:
      return std::string("a comment is not allowed ") + where;
    case pugi::node_pi:
      return std::string("a processing instruction (<?") + n.name() + ") is not allowed " + where;
    case pugi::node_pcdata:
    case pugi::node_cdata:
      return "unexpected text " + Quote(Trimmed(n.value())) + " " + where;
    default:
      return std::string("unexpected node ") + where;
  }
}

// Every piece of text below the element, in document order (an element's own
// text comes before its children's).
const char* TableReader::MixedText(pugi::xml_node element) {
  scratch_.clear();
  for (pugi::xml_node n = element;;) {
    const pugi::xml_node_type type = n.type();
    if (type == pugi::node_element || type == pugi::node_pcdata || type == pugi::node_cdata) scratch_ += n.value();
    const pugi::xml_node child = n.first_child();
    if (!Null(child)) {
      n = child;
      continue;
    }
    while (!Same(n, element) && Null(n.next_sibling())) n = n.parent();
    if (Same(n, element)) break;
    n = n.next_sibling();
  }
  return scratch_.c_str();
}

pugi::xml_node TableReader::Parse() {
  // The parser quietly drops text outside every element; the file is one
  // document, so anything but white space there is a fault. Checked before
  // the parse writes over the text, and only for 8-bit text (a UTF-16 file
  // is left to the parser).
  std::string_view all(text_);
  if (all.substr(0, 3) == "\xEF\xBB\xBF") all.remove_prefix(3);
  const bool wide = all.substr(0, 2) == "\xFE\xFF" || all.substr(0, 2) == "\xFF\xFE" ||
                    all.substr(0, 4).find('\0') != std::string_view::npos;
  if (!wide) {
    const size_t first = all.find_first_not_of(" \t\r\n");
    if (first != std::string_view::npos && all[first] != '<') {
      Fail(static_cast<ptrdiff_t>(text_.size() - all.size() + first),
           "not well-formed XML: text before the document element");
    }
    const size_t lastClose = text_.rfind('>');
    if (lastClose != std::string::npos) {
      const size_t after = text_.find_first_not_of(" \t\r\n", lastClose + 1);
      if (after != std::string::npos) {
        Fail(static_cast<ptrdiff_t>(after), "not well-formed XML: text after the document element");
      }
    }
  }

  const pugi::xml_parse_result res =
      doc_.load_buffer_inplace(text_.data(), text_.size(), kParseOptions, pugi::encoding_auto);
  if (!res) Fail(res.offset, std::string("not well-formed XML: ") + res.description());
  pugi::xml_node top;
  for (pugi::xml_node n = doc_.first_child(); n; n = n.next_sibling()) {
    if (n.type() != pugi::node_element) continue;
    if (top) Fail(n, std::string("not well-formed XML: a second top-level element <") + n.name() + ">");
    top = n;
  }
  if (!top) Fail(0, "no <root> element");
  if (std::strcmp(top.name(), "root") != 0) {
    Fail(top, std::string("no <root> element (the document element is <") + top.name() + ">)");
  }
  if (const char* own = top.value(); !AllBlank(own)) FailOwnText(own, "", "between rows");
  return top;
}

constexpr size_t kSampleRows = 64;

template <class T>
void TableReader::Fill(CfgTable<T>& table, std::span<const Field<T>> fields, const ResSvc& svc) {
  const pugi::xml_node root = Parse();
  RecordBlocks<T> blocks;
  std::shared_ptr<const CfgMapObj> lastRef;
  int lastRefId = 0;
  bool lastRefValid = false;

  const auto rowFault = [](int id, const std::string& what) { return "row " + std::to_string(id) + ": " + what; };
  for (pugi::xml_node row = root.first_child(); !Null(row); row = row.next_sibling()) {
    if (row.type() != pugi::node_element) Fail(row, NotAnElement(row, "between rows"));
    const pugi::xml_attribute idAttr = row.attribute("id");
    if (std::bit_cast<const void*>(idAttr) == nullptr) continue;
    int id = 0;
    const char* idText = idAttr.value();
    if (const IntFault f = ParseInt(idText, id); f != IntFault::None) Fail(row, "id " + IntFaultText(f, idText));
    if (const char* own = row.value(); !AllBlank(own)) FailOwnText(own, rowFault(id, ""), "here");

    std::shared_ptr<T> made = blocks.New();
    T& rec = *made;
    rec.Id = id;
    // Rows nearly always list their fields in the same order, so the field
    // after the last one matched is tried first.
    size_t guess = 0;
    for (pugi::xml_node el = row.first_child(); !Null(el); el = el.next_sibling()) {
      if (el.type() != pugi::node_element) Fail(el, rowFault(id, NotAnElement(el, "here")));
      const char* name = el.name();
      // A name in the text with 24 readable bytes after its start (the
      // terminator past size() included) is read a word at a time.
      const bool packed = name >= text_.data() && name + 24 <= text_.data() + text_.size() + 1;
      const Field<T>* field = nullptr;
      for (size_t k = 0, at = guess; k < fields.size(); ++k, at = at + 1 == fields.size() ? 0 : at + 1) {
        if (packed ? fields[at].packed.Matches(name) : SameName(fields[at].name, name)) {
          field = &fields[at];
          guess = at + 1 == fields.size() ? 0 : at + 1;
          break;
        }
      }
      if (field == nullptr) continue;
      const char* text = TextOf(el);
      if (field->kind == Kind::Text) {
        (rec.*(field->s)).assign(text);
        continue;
      }
      int v = 0;
      if (const IntFault f = ParseInt(text, v); f != IntFault::None) {
        Fail(el, rowFault(id, std::string("element <") + name + ">" + (f == IntFault::Empty ? " " : ": ") +
                                  IntFaultText(f, text)));
      }
      switch (field->kind) {
        case Kind::Int:
          rec.*(field->i) = v;
          break;
        case Kind::Type:
          rec.*(field->t) = static_cast<ObjType>(v);
          break;
        case Kind::MapObjRef:
          // Neighbouring cells mostly share their floor tile.
          if (v != lastRefId || !lastRefValid) {
            lastRef = svc.GetMapObjCfg(v);
            lastRefId = v;
            lastRefValid = true;
          }
          rec.*(field->r) = lastRef;
          break;
        case Kind::Text:
          break;
      }
    }
    if (!table.Add(std::move(made))) {
      std::string fault = "duplicate id " + std::to_string(id);
      for (pugi::xml_node prev = root.first_child(); prev != row; prev = prev.next_sibling()) {
        int prevId = 0;
        const pugi::xml_attribute a = prev.attribute("id");
        if (a && ParseInt(a.value(), prevId) == IntFault::None && prevId == id) {
          fault += " (first on line " + std::to_string(LineOf(Pristine(), prev.offset_debug())) + ")";
          break;
        }
      }
      Fail(row, fault);
    }
    if (table.size() == kSampleRows) {
      // Rows of a table look alike: the share of the text read so far tells
      // how many there will be, so the table grows once instead of doubling.
      const char* at = row.name();
      if (at > text_.data() && at < text_.data() + text_.size()) {
        const double share = static_cast<double>(at - text_.data()) / static_cast<double>(text_.size());
        table.reserve(static_cast<size_t>(kSampleRows / share * 1.1) + 16);
      }
    }
  }
}

template <class T, size_t N>
void LoadTable(const std::string& path, CfgTable<T>& table, const Field<T> (&fields)[N], const ResSvc& svc) {
  table.clear();
  std::optional<std::string> text = eng::E().LoadTextResource(path);
  if (!text) {
    eng::E().Log("xml file :" + path + "not exist");
    return;
  }
  TableReader reader(path, std::move(*text));
  reader.Fill(table, std::span<const Field<T>>(fields), svc);
}

}  // namespace

ResSvc::~ResSvc() {
  if (Instance == this) Instance = nullptr;
}

void ResSvc::InitSvc() {
  Instance = this;
  InitMapObjCfg(PathDefine::CfgMapObjUrl);
  InitMapCfg(PathDefine::CfgMapUrl);
  InitTeleporterCfg(PathDefine::CfgTeleporterUrl);
  InitStoryCfg(PathDefine::CfgStoryUrl);
  InitMapChangeCfg(PathDefine::CfgMapChangeUrl);
  InitNumChangeCfg(PathDefine::CfgNumChangeUrl);
  InitSelectCfg(PathDefine::CfgSelectUrl);
  InitMonsterCfg(PathDefine::CfgMonsterUrl);
  InitStoryTriggerCfg(PathDefine::CfgStoryTriggerUrl);
  InitWallTriggerCfg(PathDefine::CfgWallTriggerUrl);
  InitFenceTriggerCfg(PathDefine::CfgFenceTriggerUrl);
}

void ResSvc::LoadScene(const std::string& sceneName) {
  curSceneName = sceneName;
  eng::E().LoadScene(sceneName);
}

void ResSvc::InitMapObjCfg(const std::string& path) { LoadTable(path, mapObjDic, kMapObjFields, *this); }
void ResSvc::InitMapCfg(const std::string& path) { LoadTable(path, mapCfgDic, kMapFields, *this); }
void ResSvc::InitTeleporterCfg(const std::string& path) { LoadTable(path, teleporterCfgDic, kTeleporterFields, *this); }
void ResSvc::InitStoryCfg(const std::string& path) { LoadTable(path, storyCfgDic, kStoryFields, *this); }
void ResSvc::InitMapChangeCfg(const std::string& path) { LoadTable(path, mapChangeCfgDic, kMapChangeFields, *this); }
void ResSvc::InitNumChangeCfg(const std::string& path) { LoadTable(path, numChangeCfgDic, kNumChangeFields, *this); }
void ResSvc::InitSelectCfg(const std::string& path) { LoadTable(path, selectCfgDic, kSelectFields, *this); }
void ResSvc::InitMonsterCfg(const std::string& path) { LoadTable(path, monsterCfgDic, kMonsterFields, *this); }
void ResSvc::InitStoryTriggerCfg(const std::string& path) {
  LoadTable(path, StoryTriggerCfgDic, kStoryTriggerFields, *this);
}
void ResSvc::InitWallTriggerCfg(const std::string& path) {
  LoadTable(path, CfgWallTriggerDic, kWallTriggerFields, *this);
}
void ResSvc::InitFenceTriggerCfg(const std::string& path) {
  LoadTable(path, cfgFenceTriggerDic, kFenceTriggerFields, *this);
}
