#include "config/TableReader.h"
#include "engine/NumText.h"

#include <pugixml.hpp>

#include <algorithm>
#include <bit>
#include <charconv>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>

#include "engine/Engine.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

TableError::TableError(std::string fileName, int lineNo, std::string what)
    : std::runtime_error(fileName + ":" + std::to_string(lineNo) + ": " + what),
      file(std::move(fileName)),
      line(lineNo),
      fault(std::move(what)) {}

namespace {

// Comments and processing instructions must be seen to be refused, so they
// are kept as nodes; blank text between elements never becomes a node. As a
// fragment, text outside the document element becomes a node as well,
// instead of being dropped quietly, so that it can be refused too. Text
// that opens an element is kept in the element itself instead of a child
// node: the tree of the map table is then little more than half the size,
// and both building it and reading it back cost that much less.
// Blank text that is an element's only content is kept, so a field of
// nothing but spaces reads as those spaces, as any other text does.
constexpr unsigned kParseOptions = pugi::parse_default | pugi::parse_comments | pugi::parse_pi |
                                   pugi::parse_embed_pcdata | pugi::parse_ws_pcdata_single |
                                   pugi::parse_fragment;

// The white space the tables allow around numbers.
bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

bool AllBlank(const char* p) {
  while (IsBlank(*p)) ++p;
  return *p == '\0';
}

enum class IntFault { None, Empty, NotInteger, TooBig };

IntFault ParseIntInFull(const char* p, int& out);

// Optional sign, decimal digits, white space allowed on both sides, 32 bits.
inline IntFault ParseInt(const char* p, int& out) {
  // Most cells are a few bare digits.
  const auto digit = [](char c) { return static_cast<unsigned>(c - '0'); };
  if (unsigned v = digit(p[0]); v < 10) {
    size_t n = 1;
    for (unsigned d; n < 9 && (d = digit(p[n])) < 10; ++n) v = v * 10 + d;
    if (p[n] == '\0') {
      out = static_cast<int>(v);
      return IntFault::None;
    }
  }
  return ParseIntInFull(p, out);
}

IntFault ParseIntInFull(const char* p, int& out) {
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
  if (num::from_chars(digits, digitsEnd, v).ec != std::errc()) return IntFault::TooBig;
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
bool Null(pugi::xml_node n) { return num::bit_cast<const void*>(n) == nullptr; }
bool Same(pugi::xml_node a, pugi::xml_node b) { return num::bit_cast<const void*>(a) == num::bit_cast<const void*>(b); }
bool Null(pugi::xml_attribute a) { return num::bit_cast<const void*>(a) == nullptr; }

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

// The rows of the map-object table by id, for the two references of every
// cell of the map. Their ids are a few hundred small numbers, so a flat table
// answers each without a search; ids spread too far apart fall back to the
// table's own index.
class MapObjLookup {
 public:
  using Ptr = CfgTable<CfgMapObj>::Ptr;

  explicit MapObjLookup(const CfgTable<CfgMapObj>* table) : table_(table) {
    if (table_ == nullptr || table_->empty()) return;
    const auto [lo, hi] = std::minmax_element(table_->begin(), table_->end(),
                                              [](const Ptr& a, const Ptr& b) { return a->Id < b->Id; });
    const int64_t span = int64_t{(*hi)->Id} - (*lo)->Id + 1;
    if (span > kMaxSlots) return;
    first_ = (*lo)->Id;
    slots_.assign(static_cast<size_t>(span), nullptr);
    // Ids are unique in a loaded table; should one repeat, the earlier row
    // is the one the index would give.
    for (const Ptr& row : *table_) {
      const Ptr*& slot = slots_[static_cast<size_t>(int64_t{row->Id} - first_)];
      if (slot == nullptr) slot = &row;
    }
    flat_ = true;
  }

  // The row with that id, or an empty pointer.
  const Ptr& Get(int id) {
    if (!flat_) {
      if (table_ != nullptr) spare_ = table_->Get(id);
      return spare_;
    }
    const uint64_t at = static_cast<uint64_t>(int64_t{id} - first_);
    return at < slots_.size() && slots_[at] != nullptr ? *slots_[at] : kNone;
  }

 private:
  static constexpr int64_t kMaxSlots = int64_t{1} << 16;
  static inline const Ptr kNone;

  const CfgTable<CfgMapObj>* table_;
  bool flat_ = false;
  int first_ = 0;
  std::vector<const Ptr*> slots_;
  Ptr spare_;
};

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

constexpr size_t kScanBlock = 64;

// Whether the kScanBlock bytes at p hold a control character other than tab,
// line feed and carriage return.
bool HasControl(const char* p) {
#ifdef __SSE2__
  // Bytes compare signed, so both sides are moved by 0x80 to compare as
  // unsigned; tab, line feed and carriage return are then taken out.
  const __m128i flip = _mm_set1_epi8(static_cast<char>(0x80));
  const __m128i space = _mm_set1_epi8(static_cast<char>(0x20 ^ 0x80));
  const __m128i tab = _mm_set1_epi8('\t');
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i cr = _mm_set1_epi8('\r');
  const auto bad = [&](size_t k) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k));
    const __m128i below = _mm_cmplt_epi8(_mm_xor_si128(v, flip), space);
    const __m128i blank =
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, tab), _mm_cmpeq_epi8(v, lf)), _mm_cmpeq_epi8(v, cr));
    return _mm_andnot_si128(blank, below);
  };
  static_assert(kScanBlock == 64);
  const __m128i any = _mm_or_si128(_mm_or_si128(bad(0), bad(16)), _mm_or_si128(bad(32), bad(48)));
  return _mm_movemask_epi8(any) != 0;
#else
  // Without a branch per byte, which the compiler can vectorise.
  unsigned char low = 0xFF;
  for (size_t k = 0; k < kScanBlock; ++k) {
    const auto c = static_cast<unsigned char>(p[k]);
    const unsigned char m = c == '\t' || c == '\n' || c == '\r' ? 0x20 : c;
    low = m < low ? m : low;
  }
  return low < 0x20;
#endif
}

// What the parser lets through although it is not well-formed XML, and that a
// table would otherwise load changed without a word: a control character (a
// NUL ends a value early), an '&' that starts no reference (a bare "A&B" or an
// entity no table declares), a character reference to no XML character
// (&#0;). Comments, CDATA sections, instructions and a DOCTYPE are passed
// over, where an '&' is plain text. Returns the fault, empty if none, and
// its offset in at.
std::string NotWellFormed(std::string_view text, size_t& at) {
  const auto isControl = [](unsigned char c) { return c < 0x20 && c != '\t' && c != '\n' && c != '\r'; };
  // The tables are read at start-up and this must cost little beside the
  // parse: blocks are passed over whole, and only the one that holds the
  // fault, or the short tail, is looked at byte by byte.
  size_t from = 0;
  while (from + kScanBlock <= text.size() && !HasControl(text.data() + from)) from += kScanBlock;
  for (size_t i = from; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (isControl(c)) {
      at = i;
      char code[8];
      std::snprintf(code, sizeof code, "0x%02X", c);
      return std::string("control character ") + code + " is not allowed";
    }
  }
  const auto skipTo = [&](size_t from, std::string_view end) {
    const size_t e = text.find(end, from);
    return e == std::string_view::npos ? text.size() : e + end.size();
  };
  // Most tables hold no '&' at all; then there is nothing more to look at.
  if (text.find('&') == std::string_view::npos) return {};
  // The next '<' and the next '&', each found by a fast search of its own.
  size_t nextLt = std::min(text.find('<'), text.size());
  size_t nextAmp = std::min(text.find('&'), text.size());
  const auto next = [&](size_t from) {
    if (nextLt < from) nextLt = std::min(text.find('<', from), text.size());
    if (nextAmp < from) nextAmp = std::min(text.find('&', from), text.size());
    return std::min(nextLt, nextAmp);
  };
  for (size_t i = std::min(nextLt, nextAmp); i < text.size(); i = next(i)) {
    const std::string_view rest = text.substr(i);
    if (rest.starts_with("<!--")) {
      i = skipTo(i + 4, "-->");
    } else if (rest.starts_with("<![CDATA[")) {
      i = skipTo(i + 9, "]]>");
    } else if (rest.starts_with("<?")) {
      i = skipTo(i + 2, "?>");
    } else if (rest.starts_with("<!DOCTYPE")) {
      const size_t close = text.find('>', i);
      const size_t open = text.find('[', i);
      i = open < close ? skipTo(skipTo(open, "]"), ">") : skipTo(i, ">");
    } else if (rest[0] == '<') {
      ++i;
    } else {
      at = i;
      const size_t semi = rest.find(';');
      const std::string_view ref = rest.substr(1, semi == std::string_view::npos ? 0 : semi - 1);
      if (semi == std::string_view::npos || semi > 32 || ref.empty()) {
        return "'&' starts no reference (write &amp; for the character)";
      }
      if (ref[0] == '#') {
        const bool hex = ref.size() > 1 && ref[1] == 'x';
        const std::string_view digits = ref.substr(hex ? 2 : 1);
        uint32_t v = 0;
        const auto [p, ec] = num::from_chars(digits.data(), digits.data() + digits.size(), v, hex ? 16 : 10);
        const bool isChar = ec == std::errc() && p == digits.data() + digits.size() && !digits.empty() &&
                            (v == 0x9 || v == 0xA || v == 0xD || (v >= 0x20 && v <= 0xD7FF) ||
                             (v >= 0xE000 && v <= 0xFFFD) || (v >= 0x10000 && v <= 0x10FFFF));
        if (!isChar) return "&" + std::string(ref) + "; names no XML character";
      } else if (ref != "amp" && ref != "lt" && ref != "gt" && ref != "quot" && ref != "apos") {
        return "unknown entity &" + std::string(ref) + ";";
      }
      i += semi + 1;
    }
  }
  return {};
}

// One table file being read. The document is parsed in place, straight from
// the text as loaded, and its records are filled from the tree.
class TableReader {
 public:
  TableReader(const std::string& path, std::string text) : path_(path), text_(std::move(text)) {}

  template <class T>
  void Fill(CfgTable<T>& table, std::span<const cfg_read::Field<T>> fields, const CfgTable<CfgMapObj>* mapObjs,
            std::vector<TableNote>* notes);

 private:
  pugi::xml_node Parse();
  // The parse wrote over the text, so the fault's line is counted in the
  // file as it stands; only the way to an error pays for reading it again.
  std::string Pristine() const;
  static int LineOf(const std::string& pristine, ptrdiff_t offset);
  // The line of an offset, counted in the file as it stands (read again on
  // the first call only: it is needed for notes, which are rare).
  int LineAt(ptrdiff_t offset);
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
  std::vector<uint32_t> lineEnds_;  // offset of every '\n'
  bool linesCounted_ = false;
};

std::string TableReader::Pristine() const {
  std::optional<std::string> text = eng::E().LoadTextResource(path_);
  return text ? std::move(*text) : std::string();
}

int TableReader::LineOf(const std::string& pristine, ptrdiff_t offset) {
  if (offset < 0) return 1;
  const auto end = pristine.begin() + static_cast<ptrdiff_t>(std::min(static_cast<size_t>(offset), pristine.size()));
  // A table is far smaller than 2^31 lines (see kMaxTableBytes); the clamp
  // only keeps a message sane should that ever change.
  const size_t breaks = static_cast<size_t>(std::count(pristine.begin(), end, '\n'));
  return static_cast<int>(std::min<size_t>(breaks, INT_MAX - 1) + 1);
}

// Offsets of the line breaks of text.
std::vector<uint32_t> LineEnds(const std::string& text) {
  std::vector<uint32_t> ends;
  for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1)) {
    ends.push_back(static_cast<uint32_t>(std::min<size_t>(at, UINT32_MAX)));
  }
  return ends;
}

int LineFromEnds(const std::vector<uint32_t>& ends, uint64_t offset) {
  const size_t before = static_cast<size_t>(std::lower_bound(ends.begin(), ends.end(), offset) - ends.begin());
  return static_cast<int>(std::min<size_t>(before, INT_MAX - 1) + 1);
}

int TableReader::LineAt(ptrdiff_t offset) {
  if (offset < 0) return 0;
  if (!linesCounted_) {
    lineEnds_ = LineEnds(Pristine());
    linesCounted_ = true;
  }
  return LineFromEnds(lineEnds_, static_cast<uint64_t>(offset));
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
  size_t at = 0;
  if (const std::string fault = NotWellFormed(text_, at); !fault.empty()) {
    Fail(static_cast<ptrdiff_t>(at), "not well-formed XML: " + fault);
  }
  const pugi::xml_parse_result res =
      doc_.load_buffer_inplace(text_.data(), text_.size(), kParseOptions, pugi::encoding_auto);
  if (!res) Fail(res.offset, std::string("not well-formed XML: ") + res.description());
  pugi::xml_node top;
  for (pugi::xml_node n = doc_.first_child(); n; n = n.next_sibling()) {
    const pugi::xml_node_type type = n.type();
    // The file is one document: text beside it, even next to a comment or
    // an instruction, is a fault.
    if ((type == pugi::node_pcdata || type == pugi::node_cdata) && !AllBlank(n.value())) {
      Fail(n, std::string("not well-formed XML: text ") + (top ? "after" : "before") + " the document element");
    }
    if (type != pugi::node_element) continue;
    if (top) Fail(n, std::string("not well-formed XML: a second top-level element <") + n.name() + ">");
    top = n;
  }
  if (!top) Fail(0, "not well-formed XML: no document element");
  if (std::strcmp(top.name(), "root") != 0) {
    Fail(top, std::string("no <root> element (the document element is <") + top.name() + ">)");
  }
  if (const char* own = top.value(); !AllBlank(own)) FailOwnText(own, "", "between rows");
  return top;
}

constexpr size_t kSampleRows = 64;

// At most this many notes are logged per table; the rest are counted.
constexpr size_t kLoggedNotes = 20;
// And at most this many kept: a hostile table could otherwise hold millions.
constexpr size_t kKeptNotes = 1000;

template <class T>
void TableReader::Fill(CfgTable<T>& table, std::span<const cfg_read::Field<T>> fields,
                       const CfgTable<CfgMapObj>* mapObjs, std::vector<TableNote>* notes) {
  using cfg_read::Kind;
  const std::string file = eng::E().TextResourceFile(path_);
  table.SetFile(file);
  const pugi::xml_node root = Parse();
  RecordBlocks<T> blocks;
  MapObjLookup mapObjRows(std::any_of(fields.begin(), fields.end(),
                                      [](const cfg_read::Field<T>& f) { return f.kind == Kind::MapObjRef; })
                              ? mapObjs
                              : nullptr);
  size_t noteCount = 0;

  const auto rowFault = [](int id, const std::string& what) { return "row " + std::to_string(id) + ": " + what; };
  const auto note = [&](int line, std::string fault) {
    ++noteCount;
    if (noteCount <= kLoggedNotes) eng::E().Log(file + ":" + std::to_string(line) + ": " + fault);
    if (notes != nullptr && noteCount <= kKeptNotes) notes->push_back({file, line, std::move(fault)});
  };
  // A repeated id is only found once the ids are sorted; a fault further
  // on must not hide one that stands before it.
  const auto failOnRepeat = [&]() {
    size_t earlier = 0;
    const size_t dup = table.Seal(&earlier);
    if (dup == CfgTable<T>::npos) return;
    const int line = table.LineAt(dup);
    const std::string fault = "duplicate id " + std::to_string(table.Rows()[dup]->Id) + " (first on line " +
                              std::to_string(table.LineAt(earlier)) + ")";
    table.Truncate(dup);
    throw TableError(file, line, fault);
  };

  // Where names and values lie when they are in the text, as unsigned
  // distances from its start (a pointer outside it is then far off).
  const uintptr_t textBegin = reinterpret_cast<uintptr_t>(text_.data());
  const uintptr_t textSize = text_.size();
  // Names that start before this have the 24 bytes a packed match reads
  // (the terminator past size() included).
  const uintptr_t packedEnd = textSize + 1 >= 24 ? textSize + 1 - 24 + 1 : 0;

  try {
    for (pugi::xml_node row = root.first_child(); !Null(row); row = row.next_sibling()) {
      if (row.type() != pugi::node_element) Fail(row, NotAnElement(row, "between rows"));
      // Which of two ids a row has is anyone's guess, so a second one is refused.
      pugi::xml_attribute idAttr;
      for (pugi::xml_attribute a = row.first_attribute(); !Null(a); a = a.next_attribute()) {
        const char* const name = a.name();
        if (name[0] != 'i' || name[1] != 'd' || name[2] != '\0') continue;
        if (!Null(idAttr)) Fail(row, "not well-formed XML: a second attribute id");
        idAttr = a;
      }
      if (Null(idAttr)) continue;
      int id = 0;
      const char* idText = idAttr.value();
      if (const IntFault f = ParseInt(idText, id); f != IntFault::None) Fail(row, "id " + IntFaultText(f, idText));
      if (const char* own = row.value(); !AllBlank(own)) FailOwnText(own, rowFault(id, ""), "here");
      // In place, a row's name lies in the text where it stood in the file
      // (offset_debug() says the same, at a higher price).
      const uintptr_t rowAt = reinterpret_cast<uintptr_t>(row.name()) - textBegin;
      const uint32_t offset = rowAt < textSize ? static_cast<uint32_t>(rowAt) : UINT32_MAX;

      std::shared_ptr<T> made = blocks.New();
      T& rec = *made;
      rec.Id = id;
      // Rows nearly always list their fields in the same order, so the field
      // after the last one matched is tried first.
      size_t guess = 0;
      for (pugi::xml_node el = row.first_child(); !Null(el); el = el.next_sibling()) {
        if (el.type() != pugi::node_element) Fail(el, rowFault(id, NotAnElement(el, "here")));
        const char* name = el.name();
        // A name in the text is read a word at a time.
        const bool packed = reinterpret_cast<uintptr_t>(name) - textBegin < packedEnd;
        const cfg_read::Field<T>* field = nullptr;
        for (size_t k = 0, at = guess; k < fields.size(); ++k) {
          if (packed ? fields[at].packed.Matches(name) : SameName(fields[at].name, name)) {
            field = &fields[at];
            guess = at + 1 == fields.size() ? 0 : at + 1;
            break;
          }
          at = at + 1 == fields.size() ? 0 : at + 1;
        }
        if (field == nullptr) {
          // The game reads past it; a misspelt field would otherwise leave
          // every row that has it at 0 without a word.
          note(LineAt(el.offset_debug()),
               rowFault(id, std::string("element <") + name + "> is no field of this table and is ignored"));
          continue;
        }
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
          case Kind::MapObjRef: {
            const std::shared_ptr<const CfgMapObj>& obj = mapObjRows.Get(v);
            rec.*(field->r) = obj;
            if (!obj && v != 0) {
              note(LineAt(el.offset_debug()),
                   rowFault(id, std::string("<") + name + "> " + std::to_string(v) + " names no map object"));
            }
            break;
          }
          case Kind::Text:
            break;
        }
      }
      table.Add(std::move(made), offset);
      if (table.size() == kSampleRows) {
        // Rows of a table look alike: the share of the text read so far tells
        // how many there will be, so the table grows once instead of doubling.
        if (offset != UINT32_MAX && offset > 0) {
          const double share = static_cast<double>(offset) / static_cast<double>(text_.size());
          table.reserve(static_cast<size_t>(kSampleRows / share * 1.1) + 16);
        }
      }
    }
  } catch (const TableError&) {
    failOnRepeat();
    throw;
  }
  failOnRepeat();
  if (noteCount > kLoggedNotes) {
    eng::E().Log(file + ": " + std::to_string(noteCount - kLoggedNotes) + " more notes like these");
  }
  if (notes != nullptr && noteCount > kKeptNotes) {
    const int line = notes->back().line;
    notes->push_back({file, line, "and " + std::to_string(noteCount - kKeptNotes) + " more notes after this one"});
  }
}

}  // namespace

int CfgTableBase::LineAt(size_t pos) const {
  if (pos >= offsets_.size() || offsets_[pos] == UINT32_MAX) return 0;
  if (!linesCounted_) {
    // Only what the loader read: the size limit holds here too.
    std::error_code ec;
    const uintmax_t bytes = std::filesystem::file_size(file_, ec);
    std::string text;
    if (!ec && bytes <= kMaxTableBytes) {
      std::ifstream in(file_, std::ios::binary);
      text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    lineEnds_ = LineEnds(text);
    linesCounted_ = true;
  }
  return LineFromEnds(lineEnds_, offsets_[pos]);
}

bool cfg_read::PackedName::Matches(const char* s) const {
  uint64_t a, b, c;
  std::memcpy(&a, s, 8);
  std::memcpy(&b, s + 8, 8);
  std::memcpy(&c, s + 16, 8);
  return (((a ^ word[0]) & mask[0]) | ((b ^ word[1]) & mask[1]) | ((c ^ word[2]) & mask[2])) == 0;
}

template <class T>
void ReadTable(const std::string& path, CfgTable<T>& table, std::span<const cfg_read::Field<T>> fields,
               const CfgTable<CfgMapObj>* mapObjs, std::vector<TableNote>* notes) {
  table.clear();
  const std::string file = eng::E().TextResourceFile(path);
  std::error_code ec;
  if (const uintmax_t bytes = std::filesystem::file_size(file, ec); !ec && bytes > kMaxTableBytes) {
    throw TableError(file, 1, "the file is " + std::to_string(bytes) + " bytes; a table may hold at most " +
                                  std::to_string(kMaxTableBytes >> 20) + " MiB");
  }
  std::optional<std::string> text = eng::E().LoadTextResource(path);
  if (!text) {
    eng::E().Log("xml file :" + path + "not exist");
    return;
  }
  // It may have grown since it was measured.
  if (text->size() > kMaxTableBytes) {
    throw TableError(file, 1, "the file is more than " + std::to_string(kMaxTableBytes >> 20) +
                                  " MiB; a table may hold at most that");
  }
  TableReader reader(path, std::move(*text));
  reader.Fill(table, fields, mapObjs, notes);
}

#define PILGRIM_READ_TABLE(T)                                                                               \
  template void ReadTable<T>(const std::string&, CfgTable<T>&, std::span<const cfg_read::Field<T>>,         \
                             const CfgTable<CfgMapObj>*, std::vector<TableNote>*);
PILGRIM_READ_TABLE(CfgMapObj)
PILGRIM_READ_TABLE(CfgMap)
PILGRIM_READ_TABLE(CfgTeleporter)
PILGRIM_READ_TABLE(CfgStory)
PILGRIM_READ_TABLE(CfgMapChange)
PILGRIM_READ_TABLE(CfgNumChange)
PILGRIM_READ_TABLE(CfgSelect)
PILGRIM_READ_TABLE(CfgMonster)
PILGRIM_READ_TABLE(CfgStoryTrigger)
PILGRIM_READ_TABLE(CfgWallTrigger)
PILGRIM_READ_TABLE(CfgFenceTrigger)
#undef PILGRIM_READ_TABLE
