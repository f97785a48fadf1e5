// Loading the eleven tables of a full-size tower, against pugixml parsing the
// same files and doing nothing else: the loader should cost little on top.
#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <unistd.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "config/Tables.h"
#include "engine/Engine.h"
#include "engine/headless/HeadlessPlatform.h"
#include "config/Constants.h"

namespace fs = std::filesystem;

namespace {

// The loader's options.
constexpr unsigned kParseOptions = pugi::parse_default | pugi::parse_comments | pugi::parse_pi |
                                   pugi::parse_embed_pcdata | pugi::parse_ws_pcdata_single | pugi::parse_fragment;


// With 121 cells a floor (11 by 11) this makes 9922 map rows. GenerateTower writes that many, and
// the Tower constructor takes the same product as the least the game's own map must hold.
constexpr int kFloors = 82;
constexpr int kCells = 121;

// Writes the rows of one table: each row's fields, one element a line, the
// way a spreadsheet export lays them out.
class TableWriter {
 public:
  // Closes the row before it, so callers have no end call to make; Save closes the last one. A
  // row's fields must therefore be written before the next Row.
  void Row(int id) {
    if (open_) out_ << "  </item>\n";
    out_ << "  <item id=\"" << id << "\">\n";
    open_ = true;
  }
  template <class V>
  void Field(const char* name, const V& v) {
    // The value goes out unescaped, so text passed here must hold no '<' or '&'; the word list in
    // GenerateTower keeps to that.
    out_ << "    <" << name << ">" << v << "</" << name << ">\n";
  }
  // Neither the buffer nor open_ is reset, so a writer serves one file; GenerateTower opens a new
  // scope and a new writer for each table.
  void Save(const fs::path& file) {
    if (open_) out_ << "  </item>\n";
    std::ofstream(file, std::ios::binary) << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root>\n"
                                          << out_.str() << "</root>\n";
  }

 private:
  std::ostringstream out_;
  bool open_ = false;
};

// A cheap deterministic sequence, so every run measures the same files.
struct Lcg {
  // Unsigned on purpose: the multiplication wraps modulo 2^32, which would be undefined for a
  // signed int.
  uint32_t s = 12345;
  int Next(int n) {
    s = s * 1103515245u + 12345u;
    // The low bits of such a generator repeat after a few draws, hence the shift by 8. The result
    // lies in 0 to n - 1 and n must be positive. The first draw makes s 3554416254; shifted that
    // is 13884438, so Next(3) returns 0.
    return static_cast<int>((s >> 8) % static_cast<uint32_t>(n));
  }
};

// One generator runs through all the blocks in order, so adding, dropping or moving a single draw
// changes the values in whatever is written after it, and timings from before and after no longer
// measure the same files.
void GenerateTower(const fs::path& dir) {
  fs::create_directories(dir);
  Lcg rng;
  const char* const words[] = {"师父", "妖怪", "前面", "小心", "悟空", "八戒", "沙僧", "宝塔", "钥匙", "大门",
                               "金箍棒", "我们", "快走", "这里", "有", "一只", "，", "。", "！", "？"};
  const auto sentence = [&](int pieces) {
    std::string s;
    // The 20 is the length of words and has to follow it. Each piece takes one draw from the
    // shared generator.
    for (int i = 0; i < pieces; ++i) s += words[rng.Next(20)];
    return s;
  };
  {
    TableWriter t;
    for (int id = 1; id <= 220; ++id) {
      t.Row(id);
      t.Field("name", "物件" + std::to_string(id));
      t.Field("type", id % 7);
      t.Field("prefab", "obj_" + std::to_string(id));
      // The comparison counts as 0 or 1: ids 50, 100, 150 and 200 become 2 by 2, the others 1 by
      // 1.
      t.Field("width", 1 + (id % 50 == 0));
      t.Field("height", 1 + (id % 50 == 0));
    }
    t.Save(dir / "mapObj.xml");
  }
  {
    TableWriter t;
    int id = 1;
    for (int floor = 1; floor <= kFloors; ++floor) {
      // The id runs on across floors instead of restarting, which keeps it unique: floor 2 begins
      // at 122 and the last cell of floor 82 is 9922.
      for (int cell = 0; cell < kCells; ++cell, ++id) {
        t.Row(id);
        t.Field("floor", floor);
        // Cells go row by row: cell 13 is posX 2, posY 1.
        t.Field("posX", cell % 11);
        t.Field("posY", cell / 11);
        // About a third of the cells get an object, with an id from 2 to 219, inside the 220 that
        // mapObj.xml defines; the rest get 0. The second draw happens just for the cells that pass
        // the first.
        t.Field("objId", rng.Next(3) == 0 ? 2 + rng.Next(218) : 0);
        t.Field("landId", 1);
      }
    }
    t.Save(dir / "map.xml");
  }
  {
    TableWriter t;
    for (int id = 1; id <= 170; ++id) {
      t.Row(id);
      t.Field("fromFloor", 1 + id % kFloors);
      t.Field("fromPosX", rng.Next(11));
      t.Field("fromPosY", rng.Next(11));
      // One floor after fromFloor, wrapping at the top: id 1 leads from 2 to 3, id 81 from 82 to
      // 1.
      t.Field("targetFloor", 1 + (id + 1) % kFloors);
      t.Field("targetPosX", rng.Next(11));
      t.Field("targetPosY", rng.Next(11));
    }
    t.Save(dir / "teleporter.xml");
  }
  {
    TableWriter t;
    for (int id = 1; id <= 340; ++id) {
      t.Row(id);
      t.Field("speakerId", 90 + rng.Next(20));
      t.Field("words", sentence(8 + rng.Next(16)));
      t.Field("numChangeId", rng.Next(4) == 0 ? 1 + rng.Next(150) : 0);
      t.Field("mapChangeId", rng.Next(5) == 0 ? 1 + rng.Next(200) : 0);
      // Pages form conversations of four, such as 1, 2, 3, 4. The last id, 340, divides by 4, so
      // no page links past the end of the table.
      t.Field("nextStoryId", id % 4 == 0 ? 0 : id + 1);
      // Twenty pages, 17 to 340 in steps of 17, lead to a selection. The ids stay within the 20
      // rows of select.xml: page 17 gives 18, page 340 gives 1.
      t.Field("selectId", id % 17 == 0 ? 1 + id % 20 : 0);
    }
    t.Save(dir / "story.xml");
  }
  {
    TableWriter t;
    for (int id = 1; id <= 200; ++id) {
      t.Row(id);
      t.Field("floor", 1 + rng.Next(kFloors));
      t.Field("posX", rng.Next(11));
      t.Field("posY", rng.Next(11));
      t.Field("old_ObjId", rng.Next(220));
      t.Field("new_ObjId", rng.Next(220));
      t.Field("nextMapChangId", id % 3 == 0 ? 0 : id + 1);
    }
    t.Save(dir / "mapchange.xml");
  }
  {
    TableWriter t;
    for (int id = 1; id <= 150; ++id) {
      t.Row(id);
      t.Field("changeType", 1 + rng.Next(12));
      t.Field("changeNum", rng.Next(2000) - 1000);
      // Links come in pairs, 1 to 2, 3 to 4; the final row is even and so ends its pair.
      t.Field("nextChangeId", id % 2 == 0 ? 0 : id + 1);
    }
    t.Save(dir / "numChange.xml");
  }
  {
    TableWriter t;
    for (int id = 1; id <= 20; ++id) {
      t.Row(id);
      t.Field("speakerId", 90 + rng.Next(20));
      t.Field("words", sentence(10));
      t.Field("select01_Text", sentence(3));
      t.Field("select01_numChangeId", rng.Next(150));
      t.Field("select01_nextStoryId", rng.Next(340));
      t.Field("select02_Text", sentence(3));
      t.Field("select02_numChangeId", rng.Next(150));
      t.Field("select02_nextStoryId", rng.Next(340));
    }
    t.Save(dir / "select.xml");
  }
  {
    TableWriter t;
    for (int id = 1; id <= 120; ++id) {
      t.Row(id);
      t.Field("name", sentence(2));
      // Objects 41 to 160, a different one for each monster and all present in mapObj.xml.
      t.Field("mapObjId", 40 + id);
      t.Field("hp", 50 + rng.Next(20000));
      t.Field("at", 10 + rng.Next(2000));
      t.Field("df", rng.Next(2000));
      t.Field("skillId", rng.Next(13));
      t.Field("dead_gold", rng.Next(500));
      t.Field("dead_story", rng.Next(8) == 0 ? 1 + rng.Next(340) : 0);
      t.Field("dead_mapChange", rng.Next(8) == 0 ? 1 + rng.Next(200) : 0);
    }
    t.Save(dir / "monster.xml");
  }
  {
    TableWriter t;
    for (int id = 1; id <= 150; ++id) {
      t.Row(id);
      t.Field("floor", 1 + rng.Next(kFloors));
      t.Field("posX", rng.Next(11));
      t.Field("posY", rng.Next(11));
      t.Field("storyId", 1 + rng.Next(340));
      t.Field("switchOn", rng.Next(340));
      t.Field("switchOff", rng.Next(340));
    }
    t.Save(dir / "storyTrigger.xml");
  }
  {
    TableWriter t;
    for (int id = 1; id <= 30; ++id) {
      t.Row(id);
      t.Field("floor", 1 + rng.Next(kFloors));
      t.Field("posX", rng.Next(11));
      t.Field("posY", rng.Next(11));
      t.Field("mapChangeId", 1 + rng.Next(200));
    }
    t.Save(dir / "wallTrigger.xml");
  }
  {
    TableWriter t;
    for (int id = 1; id <= 20; ++id) {
      t.Row(id);
      t.Field("tirgger01_Floor", 1 + rng.Next(kFloors));
      t.Field("tirgger01_PosX", rng.Next(11));
      t.Field("tirgger01_PosY", rng.Next(11));
      t.Field("tirgger01_MapObjId", rng.Next(220));
      t.Field("tirgger02_Floor", 1 + rng.Next(kFloors));
      t.Field("tirgger02_PosX", rng.Next(11));
      t.Field("tirgger02_PosY", rng.Next(11));
      t.Field("tirgger02_MapObjId", rng.Next(220));
      t.Field("mapChangeId", 1 + rng.Next(200));
    }
    t.Save(dir / "fenceTrigger.xml");
  }
}

// Sizes the string from the end position, then trims it to what was really read. A file that
// cannot be opened gives an empty string, which the Tower constructor counts as zero rows.
std::string ReadFile(const fs::path& file) {
  std::string text;
  if (FILE* f = std::fopen(file.c_str(), "rb")) {
    std::fseek(f, 0, SEEK_END);
    text.resize(static_cast<size_t>(std::ftell(f)));
    std::fseek(f, 0, SEEK_SET);
    text.resize(std::fread(text.data(), 1, text.size(), f));
    std::fclose(f);
  }
  return text;
}

// The game's own tables; a generated tower of the same size should they ever
// hold fewer floors.
class Tower {
 public:
  // Built on the first call and shared by both benchmarks that use it. They call it ahead of their
  // timed loops, so counting rows or generating files does not enter a measurement.
  static const Tower& Get() {
    static const Tower tower;
    return tower;
  }
  const std::string& ResRoot() const { return resRoot_; }
  const char* Label() const { return generated_ ? "generated tower" : "game tower"; }
  size_t Bytes() const { return bytes_; }

 private:
  Tower() {
    // The shipped tables, unless they are cut down to fewer floors.
    const fs::path game = fs::path(PILGRIM_SOURCE_DIR) / "res";
    const std::string map = ReadFile(game / "ResCfgs" / "map.xml");
    size_t rows = 0;
    // A plain text count instead of a parse: a row is taken to be one occurrence of "id=", and the
    // search resumes 3 characters on, just behind the match.
    for (size_t at = map.find("id="); at != std::string::npos; at = map.find("id=", at + 3)) ++rows;
    // When there are too few rows resRoot_ stays empty, which is what sends the next step to the
    // generated tower.
    if (rows >= static_cast<size_t>(kFloors * kCells)) resRoot_ = game.string();
    if (resRoot_.empty()) {
      generated_ = true;
      // The process id keeps two runs at the same time from writing into, or deleting, each
      // other's files.
      tmp_ = fs::temp_directory_path() / ("pilgrim-bench-tables-" + std::to_string(::getpid()));
      GenerateTower(tmp_ / "ResCfgs");
      resRoot_ = tmp_.string();
    }
    for (const TableInfo& t : kTables) {
      std::error_code ec;
      const auto n = fs::file_size(fs::path(resRoot_) / (std::string(t.path) + ".xml"), ec);
      // On an error file_size returns the largest value of its type, so adding it unchecked would
      // ruin the sum.
      if (!ec) bytes_ += n;
    }
  }
  ~Tower() {
    std::error_code ec;
    // The error code overload matters here: an exception leaving a destructor would end the
    // program.
    if (generated_) fs::remove_all(tmp_, ec);
  }

  std::string resRoot_;
  fs::path tmp_;
  bool generated_ = false;
  size_t bytes_ = 0;
};

std::unique_ptr<eng::Engine> MakeEngine(const Tower& tower) {
  eng::EngineOptions options;
  options.resRoot = tower.ResRoot();
  options.dataDir = (fs::temp_directory_path() / "pilgrim-bench-data").string();
  return std::make_unique<eng::Engine>(eng::MakeHeadlessPlatform({1920, 1080}), options);
}

// Between iterations: what one iteration freed goes back to the system, so
// that every iteration pays for fresh memory as the start-up of the game does,
// and neither benchmark inherits a heap the other one grew.
void ColdHeap() {
#ifdef __GLIBC__
  // This call exists in glibc alone; with another C library the function does nothing and
  // iterations may reuse memory already held by the allocator.
  malloc_trim(0);
#endif
}

void BM_LoadAllTables(benchmark::State& state) {
  const Tower& tower = Tower::Get();
  // Not used by name below, but it has to outlive the loop: InitSvc takes no path, and the tower's
  // root is handed to the engine alone.
  auto engine = MakeEngine(tower);
  size_t cells = 0;
  for (auto _ : state) {
    auto svc = std::make_unique<ResSvc>();
    try {
      svc->InitSvc();
    } catch (const TableError& err) {
      state.SkipWithError(err.what());
      // SkipWithError does not leave the loop by itself.
      break;
    }
    cells = svc->mapCfgDic.size();
    benchmark::DoNotOptimize(svc->mapCfgDic.Rows().data());
    // The clock stops before the tables are freed, so the time covers building them and not
    // tearing them down. The heap is trimmed after the reset, since memory still in use cannot be
    // given back.
    state.PauseTiming();
    svc.reset();
    ColdHeap();
    state.ResumeTiming();
  }
  state.SetLabel(tower.Label());
  state.counters["cells"] = static_cast<double>(cells);
  // The total over all iterations, from which the library derives a rate. The pugixml benchmark
  // reports the same byte count, so the two rates compare directly.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * tower.Bytes()));
}
BENCHMARK(BM_LoadAllTables)->Unit(benchmark::kMillisecond);

// The same files one after the other, each read, parsed and dropped, as the
// loader does with them.
void BM_ParseTablesPugixmlOnly(benchmark::State& state) {
  const Tower& tower = Tower::Get();
  std::array<std::string, kTables.size()> files;
  // Paths are joined ahead of the loop to keep that work out of the timing.
  for (size_t i = 0; i < kTables.size(); ++i) files[i] = tower.ResRoot() + "/" + kTables[i].path + ".xml";
  for (auto _ : state) {
    for (const std::string& file : files) {
      // Read anew in each pass, because parsing in place overwrites the buffer. The document also
      // points into this text, so it is declared after it and destroyed first.
      std::string text = ReadFile(file);
      pugi::xml_document doc;
      const pugi::xml_parse_result res =
          doc.load_buffer_inplace(text.data(), text.size(), kParseOptions, pugi::encoding_auto);
      if (!res) state.SkipWithError(res.description());
      benchmark::DoNotOptimize(doc.first_child());
    }
    state.PauseTiming();
    ColdHeap();
    state.ResumeTiming();
  }
  state.SetLabel(tower.Label());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * tower.Bytes()));
}
BENCHMARK(BM_ParseTablesPugixmlOnly)->Unit(benchmark::kMillisecond);

// 200 000 rows, their ids in file order (0) or chosen the way that piles
// them into few slots of a hash index (1: multiples of 8192, both signs,
// alternating). The two should cost the same: the index sorts, it does not
// hash.
void BM_LoadChosenIds(benchmark::State& state) {
  constexpr int kRows = 200000;
  const fs::path dir = fs::temp_directory_path() / ("pilgrim-bench-ids-" + std::to_string(::getpid()));
  fs::create_directories(dir / "ResCfgs");
  {
    // The enclosing block closes the stream, so the whole file is on disk before the loader opens
    // it. One table is enough, as the loop calls InitMonsterCfg and not InitSvc.
    std::ofstream out(dir / "ResCfgs" / "monster.xml", std::ios::binary);
    out << "<root>\n";
    for (int i = 0; i < kRows; ++i) {
      // The chosen ids run 0, -8192, 8192, -16384, 16384 and so on, all distinct. The largest in
      // size, for the last row, is -819200000, which still fits an int.
      const int id = state.range(0) == 0 ? i + 1 : (i % 2 ? -(i / 2 + 1) * 8192 : i / 2 * 8192);
      out << "  <m id=\"" << id << "\"><hp>" << i << "</hp></m>\n";
    }
    out << "</root>\n";
  }
  eng::EngineOptions options;
  options.resRoot = dir.string();
  options.dataDir = (dir / "data").string();
  eng::Engine engine(eng::MakeHeadlessPlatform({1920, 1080}), options);
  for (auto _ : state) {
    auto svc = std::make_unique<ResSvc>();
    svc->InitMonsterCfg(PathDefine::CfgMonsterUrl);
    benchmark::DoNotOptimize(svc->monsterCfgDic.Rows().data());
    state.PauseTiming();
    svc.reset();
    ColdHeap();
    state.ResumeTiming();
  }
  state.SetLabel(state.range(0) == 0 ? "ascending ids" : "chosen ids");
  std::error_code ec;
  fs::remove_all(dir, ec);
}
BENCHMARK(BM_LoadChosenIds)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
