// The table file format, one case per rule: the text of a small table file,
// then either the records it must give or the fault it must stop on.
#include <functional>
#include <string>
#include <vector>

#include "ConfigFixture.h"
#include "config/Tables.h"

namespace cfgtest {
namespace {

// The fault text decides which half of the case counts. When it is empty the table must load, and
// check and log are used; otherwise the load must throw, and line and kept are compared instead.
struct Case {
  std::string name;
  std::string path;  // which table
  std::string text;  // the whole file
  std::function<void(const ResSvc&)> check;  // when it loads
  std::string fault;  // when it must not: part of the fault text ...
  int line = 0;       // ... its line ...
  size_t kept = 0;    // ... and the rows that stay in the table
  std::vector<std::string> log = {};  // when it loads: the lines logged, after "<file>:"
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Finds the loader by path and calls it through a member pointer, so one test can drive every
// table. A TableError passes through to the caller. The ASSERT needs a void function and leaves
// only this helper, not the test that called it.
void Load(ResSvc& s, const std::string& path) {
  const TableInfo* t = FindTable(path);
  ASSERT_NE(t, nullptr) << "no table " << path;
  (s.*t->load)(path);
}

// Takes the path as known and does not test the result of FindTable, so it is to be called after
// Load has found the same table.
size_t RowsOf(const ResSvc& s, const std::string& path) { return FindTable(path)->table(s).size(); }

const std::string kMapObj = PathDefine::CfgMapObjUrl;
// Loads compares the path of a case with this to decide whether map objects have to be put in
// place first.
const std::string kMap = PathDefine::CfgMapUrl;
const std::string kMonster = PathDefine::CfgMonsterUrl;

std::vector<Case> Cases() {
  std::vector<Case> c;
  // Adds a case that must load. The log defaults to empty, which is itself a demand: a table that
  // loads but logs a line not listed here fails.
  const auto ok = [&](std::string name, std::string path, std::string text, std::function<void(const ResSvc&)> check,
                      std::vector<std::string> log = {}) {
    // Members are filled by position, so a new member in the middle of Case shifts the values here
    // and in bad.
    c.push_back({std::move(name), std::move(path), std::move(text), std::move(check), {}, 0, 0, std::move(log)});
  };
  // Adds a case that must stop. The fault text must not be empty, or Loads would take the case for
  // one that loads and call its null check. kept counts the rows stored before the fault.
  const auto bad = [&](std::string name, std::string path, std::string text, std::string fault, int line,
                       size_t kept) {
    c.push_back({std::move(name), std::move(path), std::move(text), nullptr, std::move(fault), line, kept});
  };

  // --- every field of every table, by its element name -------------------
  ok("MapObjFields", kMapObj,
     Doc("<r id=\"40\"><name>Green slime</name><type>3</type><prefab>slime_g</prefab>"
         "<width>2</width><height>3</height></r>\n"
         "<r id=\"41\"><type>9</type></r>\n"),
     [](const ResSvc& s) {
       // A failed ASSERT inside a check ends only that lambda, which is enough to keep the lines
       // after it from using a missing row.
       auto o = s.GetMapObjCfg(40);
       ASSERT_TRUE(o);
       EXPECT_EQ(o->Id, 40);
       EXPECT_EQ(o->name, "Green slime");
       EXPECT_EQ(o->objType, OT_Monster);
       EXPECT_EQ(o->prefab, "slime_g");
       EXPECT_EQ(o->width, 2);
       EXPECT_EQ(o->height, 3);
       // An unknown type number is kept as it stands.
       EXPECT_EQ(static_cast<int>(s.GetMapObjCfg(41)->objType), 9);
     });
  ok("MapFields", kMap,
     Doc("<r id=\"1\"><floor>-2</floor><posX>3</posX><posY>4</posY><objId>2</objId><landId>1</landId></r>\n"
         "<r id=\"2\"><floor>0</floor><objId>0</objId><landId>0</landId></r>\n"
         "<r id=\"3\"><objId>999</objId><landId>77</landId></r>\n"),
     [](const ResSvc& s) {
       auto m = s.GetMapCfg(1);
       ASSERT_TRUE(m);
       EXPECT_EQ(m->floor, -2);
       EXPECT_EQ(m->posX, 3);
       EXPECT_EQ(m->posY, 4);
       ASSERT_TRUE(m->upObj);
       // Compares the pointers themselves: a cell refers to the very record the object table hands
       // out. Objects 1 and 2 come from the small table that Loads writes ahead of map cases.
       EXPECT_EQ(m->upObj, s.GetMapObjCfg(2));
       EXPECT_EQ(m->landObj, s.GetMapObjCfg(1));
       // Both rows end up without objects, but for different reasons. The 0 of row 2 means no
       // object and is not logged, while 999 and 77 of row 3 name nothing and give the two
       // expected log lines.
       for (int id : {2, 3}) {
         SCOPED_TRACE(id);
         EXPECT_FALSE(s.GetMapCfg(id)->upObj);
         EXPECT_FALSE(s.GetMapCfg(id)->landObj);
       }
       EXPECT_FALSE(s.GetMapCfg(4)) << "a lookup of a missing id finds nothing";
     },
     // Ids that name nothing are kept out of the cell, but not silently.
     {"4: row 3: <objId> 999 names no map object", "4: row 3: <landId> 77 names no map object"});
  ok("TeleporterFields", PathDefine::CfgTeleporterUrl,
     Doc("<r id=\"5\"><fromFloor>1</fromFloor><fromPosX>2</fromPosX><fromPosY>3</fromPosY>"
         "<targetFloor>4</targetFloor><targetPosX>5</targetPosX><targetPosY>6</targetPosY></r>\n"),
     [](const ResSvc& s) {
       auto t = s.GetTeleporterCfg(5);
       ASSERT_TRUE(t);
       // The fields hold different numbers, here and in most of the field cases below, so two
       // elements read into each other's member would show.
       EXPECT_EQ(std::vector<int>({t->fromFloor, t->fromPosX, t->fromPosY, t->targetFloor, t->targetPosX,
                                   t->targetPosY}),
                 std::vector<int>({1, 2, 3, 4, 5, 6}));
     });
  ok("StoryFields", PathDefine::CfgStoryUrl,
     Doc("<r id=\"7\"><speakerId>90</speakerId><words>师父，前面有妖怪！</words><numChangeId>3</numChangeId>"
         "<mapChangeId>4</mapChangeId><nextStoryId>8</nextStoryId><selectId>2</selectId></r>\n"),
     [](const ResSvc& s) {
       auto t = s.GetStoryCfg(7);
       ASSERT_TRUE(t);
       EXPECT_EQ(t->speakerId, 90);
       EXPECT_EQ(t->words, "师父，前面有妖怪！");
       EXPECT_EQ(std::vector<int>({t->numChangeId, t->mapChangeId, t->nextStoryId, t->selectId}),
                 std::vector<int>({3, 4, 8, 2}));
     });
  ok("MapChangeFields", PathDefine::CfgMapChangeUrl,
     Doc("<r id=\"9\"><floor>1</floor><posX>2</posX><posY>3</posY><old_ObjId>4</old_ObjId>"
         "<new_ObjId>5</new_ObjId><nextMapChangId>6</nextMapChangId></r>\n"),
     [](const ResSvc& s) {
       auto t = s.GetMapChangeCfg(9);
       ASSERT_TRUE(t);
       // Elements are matched to fields by exact name, so spellings such as nextMapChangId, and
       // the tirgger names of the fence table, are part of the file format and have to be kept in
       // the table files.
       EXPECT_EQ(std::vector<int>({t->floor, t->posX, t->posY, t->old_ObjId, t->new_ObjId, t->nextMapChangId}),
                 std::vector<int>({1, 2, 3, 4, 5, 6}));
     });
  ok("NumChangeFields", PathDefine::CfgNumChangeUrl,
     Doc("<r id=\"3\"><changeType>1</changeType><changeNum>-200</changeNum><nextChangeId>4</nextChangeId></r>\n"),
     [](const ResSvc& s) {
       auto t = s.GetNumChangeCfg(3);
       ASSERT_TRUE(t);
       EXPECT_EQ(std::vector<int>({t->changeType, t->changeNum, t->nextChangeId}), std::vector<int>({1, -200, 4}));
     });
  ok("SelectFields", PathDefine::CfgSelectUrl,
     Doc("<r id=\"2\"><speakerId>90</speakerId><words>要不要？</words><select01_Text>要</select01_Text>"
         "<select01_numChangeId>1</select01_numChangeId><select01_nextStoryId>2</select01_nextStoryId>"
         "<select02_Text>不要</select02_Text><select02_numChangeId>3</select02_numChangeId>"
         "<select02_nextStoryId>4</select02_nextStoryId></r>\n"),
     [](const ResSvc& s) {
       auto t = s.GetSelectCfg(2);
       ASSERT_TRUE(t);
       EXPECT_EQ(t->speakerId, 90);
       EXPECT_EQ(t->words, "要不要？");
       EXPECT_EQ(t->select01_Text, "要");
       EXPECT_EQ(t->select02_Text, "不要");
       EXPECT_EQ(std::vector<int>({t->select01_numChangeId, t->select01_nextStoryId, t->select02_numChangeId,
                                   t->select02_nextStoryId}),
                 std::vector<int>({1, 2, 3, 4}));
     });
  ok("MonsterFields", kMonster,
     Doc("<r id=\"11\"><name>牛魔王</name><mapObjId>40</mapObjId><hp>1</hp><at>2</at><df>3</df><skillId>10</skillId>"
         "<dead_gold>5</dead_gold><dead_story>6</dead_story><dead_mapChange>7</dead_mapChange></r>\n"),
     [](const ResSvc& s) {
       auto t = s.GetMonsterCfg(11);
       ASSERT_TRUE(t);
       EXPECT_EQ(t->name, "牛魔王");
       EXPECT_EQ(std::vector<int>({t->mapObjId, t->hp, t->at, t->df, t->skillId, t->dead_gold, t->dead_story,
                                   t->dead_mapChange}),
                 std::vector<int>({40, 1, 2, 3, 10, 5, 6, 7}));
     });
  ok("StoryTriggerFields", PathDefine::CfgStoryTriggerUrl,
     Doc("<r id=\"4\"><floor>1</floor><posX>2</posX><posY>3</posY><storyId>4</storyId><switchOn>5</switchOn>"
         "<switchOff>6</switchOff></r>\n"),
     [](const ResSvc& s) {
       auto t = s.GetStoryTriggerCfg(4);
       ASSERT_TRUE(t);
       EXPECT_EQ(std::vector<int>({t->floor, t->posX, t->posY, t->storyId, t->switchOn, t->switchOff}),
                 std::vector<int>({1, 2, 3, 4, 5, 6}));
     });
  ok("WallTriggerFields", PathDefine::CfgWallTriggerUrl,
     Doc("<r id=\"4\"><floor>1</floor><posX>2</posX><posY>3</posY><mapChangeId>4</mapChangeId></r>\n"),
     [](const ResSvc& s) {
       auto t = s.GetWallTriggerCfg(4);
       ASSERT_TRUE(t);
       EXPECT_EQ(std::vector<int>({t->floor, t->posX, t->posY, t->mapChangeId}), std::vector<int>({1, 2, 3, 4}));
     });
  ok("FenceTriggerFields", PathDefine::CfgFenceTriggerUrl,
     Doc("<r id=\"4\"><tirgger01_Floor>1</tirgger01_Floor><tirgger01_PosX>2</tirgger01_PosX>"
         "<tirgger01_PosY>3</tirgger01_PosY><tirgger01_MapObjId>4</tirgger01_MapObjId>"
         "<tirgger02_Floor>5</tirgger02_Floor><tirgger02_PosX>6</tirgger02_PosX><tirgger02_PosY>7</tirgger02_PosY>"
         "<tirgger02_MapObjId>8</tirgger02_MapObjId><mapChangeId>9</mapChangeId></r>\n"),
     [](const ResSvc& s) {
       auto t = s.GetFenceTriggerCfg(4);
       ASSERT_TRUE(t);
       EXPECT_EQ(std::vector<int>({t->tirgger01_Floor, t->tirgger01_PosX, t->tirgger01_PosY, t->tirgger01_MapObjId,
                                   t->tirgger02_Floor, t->tirgger02_PosX, t->tirgger02_PosY, t->tirgger02_MapObjId,
                                   t->mapChangeId}),
                 std::vector<int>({1, 2, 3, 4, 5, 6, 7, 8, 9}));
     });

  // --- values ---------------------------------------------------------------
  ok("IntegerForms", kMonster,
     Doc("<r id=\" 1 \"><hp> 7 </hp><at>-3</at><df>+5</df><skillId>\t\n 08\r\n</skillId>"
         "<dead_gold>2147483647</dead_gold><dead_story>-2147483648</dead_story><dead_mapChange>-0</dead_mapChange></r>\n"),
     [](const ResSvc& s) {
       auto t = s.GetMonsterCfg(1);
       ASSERT_TRUE(t);
       // Blanks, tabs and line breaks around a number are dropped, a plus sign is allowed, and a
       // leading zero does not mean octal: " 08" is 8. The lowest int is written as -2147483647 -
       // 1 because 2147483648 is no int literal, and the braces would reject the wider type.
       EXPECT_EQ(std::vector<int>({t->hp, t->at, t->df, t->skillId, t->dead_gold, t->dead_story, t->dead_mapChange}),
                 std::vector<int>({7, -3, 5, 8, 2147483647, -2147483647 - 1, 0}));
     });
  ok("TextKeptAsItStands", kMonster,
     Doc("<r id=\"1\"><name>  a &amp; b  </name></r>\n"
         "<r id=\"2\"><name/></r>\n"
         "<r id=\"3\"><name></name></r>\n"
         "<r id=\"4\"><name><![CDATA[<b>]]></name></r>\n"
         "<r id=\"5\"><name>two\nlines</name></r>\n"
         "<r id=\"6\"><name>a<!-- note -->b<i>c<j/>d</i>e<![CDATA[f]]></name><hp>1<!-- x -->2</hp></r>\n"
         "<r id=\"7\"><name>   </name></r>\n"
         "<r id=\"8\">  </r>\n"),
     [](const ResSvc& s) {
       // Unlike numbers, text keeps its outer blanks, and the reference &amp; is resolved to a
       // single character.
       EXPECT_EQ(s.GetMonsterCfg(1)->name, "  a & b  ");
       EXPECT_EQ(s.GetMonsterCfg(2)->name, "");
       EXPECT_EQ(s.GetMonsterCfg(3)->name, "");
       // Inside CDATA the brackets are plain characters, so no <b> element arises.
       EXPECT_EQ(s.GetMonsterCfg(4)->name, "<b>");
       EXPECT_EQ(s.GetMonsterCfg(5)->name, "two\nlines");
       // Text content: every piece of text inside, comments left out.
       EXPECT_EQ(s.GetMonsterCfg(6)->name, "abcdef");
       // The rule for text holds for numbers too: the pieces "1" and "2" on both sides of the
       // comment are joined first and then read as 12.
       EXPECT_EQ(s.GetMonsterCfg(6)->hp, 12);
       EXPECT_EQ(s.GetMonsterCfg(7)->name, "   ");
       // Blanks alone are allowed inside a row; other text there is fatal, as TextInRow shows.
       EXPECT_TRUE(s.GetMonsterCfg(8));
     });

  // --- rows and elements ------------------------------------------------------
  ok("RowWithoutIdSkipped", kMonster,
     Doc("<r id=\"1\"><hp>1</hp></r>\n<r><hp>2</hp></r>\n<r id=\"3\"><hp>3</hp></r>\n"),
     [](const ResSvc& s) {
       // The row without an id is dropped and the load goes on. With no log lines listed, it must
       // also leave no note.
       ASSERT_EQ(s.monsterCfgDic.size(), 2u);
       EXPECT_EQ(s.GetMonsterCfg(3)->hp, 3);
     });
  ok("LaterElementWins", kMap, Doc("<r id=\"1\"><floor>1</floor><floor>2</floor></r>\n"),
     [](const ResSvc& s) { EXPECT_EQ(s.GetMapCfg(1)->floor, 2); });
  ok("UnknownElementsIgnoredMissingOnesDefault", kMonster,
     Doc("<r id=\"1\"><Hp>9</Hp><colour>red</colour><hp>4</hp><note><b>x</b></note></r>\n"),
     [](const ResSvc& s) {
       // Names are case-sensitive, so <Hp> does not set hp and the value is 4, not 9. The <b>
       // inside the unknown <note> gets no line of its own in the log.
       auto t = s.GetMonsterCfg(1);
       EXPECT_EQ(t->hp, 4);
       EXPECT_EQ(t->at, 0);
       EXPECT_EQ(t->name, "");
     },
     // Read past, and named with their line: a misspelt field would
     // otherwise leave every row at 0 without a word.
     {"2: row 1: element <Hp> is no field of this table and is ignored",
      "2: row 1: element <colour> is no field of this table and is ignored",
      "2: row 1: element <note> is no field of this table and is ignored"});
  ok("FieldsInAnyOrder", kMonster,
     Doc("<a id=\"1\"><df>3</df><at>2</at><hp>1</hp></a>\n<b id=\"2\"><hp>4</hp><df>6</df><at>5</at></b>\n"),
     [](const ResSvc& s) {
       // The rows are named a and b instead of r: what makes a row is its place under <root> and
       // its id, not its element name.
       EXPECT_EQ(std::vector<int>({s.GetMonsterCfg(1)->hp, s.GetMonsterCfg(1)->at, s.GetMonsterCfg(1)->df}),
                 std::vector<int>({1, 2, 3}));
       EXPECT_EQ(std::vector<int>({s.GetMonsterCfg(2)->hp, s.GetMonsterCfg(2)->at, s.GetMonsterCfg(2)->df}),
                 std::vector<int>({4, 5, 6}));
     });
  // The byte order mark comes first and the declaration right after it, since XML allows nothing
  // else ahead of a declaration. Comments are accepted here, outside <root>, though not between
  // rows.
  ok("DeclarationAndCommentsOutsideRoot", kMonster,
     "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!-- monsters -->\n" +
         Doc("<r id=\"1\"><hp>1</hp></r>\n") + "<!-- end -->\n",
     [](const ResSvc& s) { EXPECT_EQ(s.monsterCfgDic.size(), 1u); });
  // The check for stray ampersands must pass over comments, instructions, the document type and
  // CDATA. Even the &#0; in the entity declaration is left alone, as nothing in the document uses
  // that entity.
  ok("AmpersandsWhereTheyAreText", kMonster,
     "<!-- A&B --><?pi & ?><!DOCTYPE root [<!ENTITY e \"&#0;\">]>\n" +
         Doc("<r id=\"1\"><name>&amp;&lt;&gt;&quot;&apos;&#x4E2D;&#20013;&#9;<![CDATA[&&]]></name></r>\n"),
     [](const ResSvc& s) { EXPECT_EQ(s.GetMonsterCfg(1)->name, "&<>\"'\xE4\xB8\xAD\xE4\xB8\xAD\t&&"); });
  ok("EmptyRoot", kMonster, "<root/>", [](const ResSvc& s) { EXPECT_TRUE(s.monsterCfgDic.empty()); });

  // --- fatal faults -----------------------------------------------------------
  const std::string good = "<r id=\"1\"><hp>1</hp></r>\n";  // line 2 of every Doc
  // Nothing is kept although row 1 is good: a broken document stops the load before any row is
  // stored. The line is that of the element left open, not the end of the file.
  bad("Unclosed", kMonster, "<root>\n" + good + "<r id=\"2\">\n", "not well-formed XML", 3, 0);
  bad("MismatchedTags", kMonster, Doc(good + "<r id=\"2\"><hp>1</at></r>\n"), "not well-formed XML: ", 3, 0);
  bad("EmptyFile", kMonster, "", "not well-formed XML", 1, 0);
  bad("NotXml", kMonster, "hp=1\n", "not well-formed XML", 1, 0);
  bad("TextAfterRoot", kMonster, Doc(good) + "junk\n", "text after the document element", 4, 0);
  // Text outside the document element, even beside a comment or an
  // instruction, which the parser would otherwise drop without a word.
  bad("TextBesideCommentBeforeRoot", kMonster, "<!--c-->junk" + Doc(good), "text before the document element", 1, 0);
  bad("TextBesideCommentAfterRoot", kMonster, Doc(good) + "junk<!--c-->\n", "text after the document element", 4, 0);
  bad("TextBesideInstructionAfterRoot", kMonster, Doc(good) + "<?pi x?>\n  junk\n", "text after the document element",
      5, 0);
  bad("TextWithBracketAfterRoot", kMonster, Doc(good) + "junk>\n", "text after the document element", 4, 0);
  bad("SecondTopLevelElement", kMonster, Doc(good) + "<root/>\n", "second top-level element", 4, 0);
  // What the parser would let through, changing the value without a word.
  bad("BareAmpersand", kMonster, Doc(good + "<r id=\"5\"><name>A&B</name></r>\n"), "'&' starts no reference", 3, 0);
  bad("UndeclaredEntity", kMonster, Doc(good + "<r id=\"5\"><name>&boss;</name></r>\n"), "unknown entity &boss;", 3,
      0);
  // The reference is well-formed, but character 0 does not exist in XML. A decoded NUL could also
  // end the name early wherever it is handled as a C string.
  bad("ReferenceToNul", kMonster, Doc(good + "<r id=\"5\"><name>a&#0;b</name></r>\n"), "&#0; names no XML character",
      3, 0);
  // D800 is half of a surrogate pair and stands for no character by itself.
  bad("ReferenceToSurrogate", kMonster, Doc(good + "<r id=\"5\"><name>&#xD800;</name></r>\n"),
      "&#xD800; names no XML character", 3, 0);
  // The number is larger than 32 bits can hold, so it must be refused by its true size and not by
  // what is left after wrapping.
  bad("ReferenceBeyondUnicode", kMonster, Doc(good + "<r id=\"5\"><name>&#99999999999;</name></r>\n"),
      "&#99999999999; names no XML character", 3, 0);
  // The literal is split after \x01 because b is a hexadecimal digit and would otherwise be read
  // as part of the escape.
  bad("ControlCharacter", kMonster, Doc(good + "<r id=\"5\"><name>a\x01" "b</name></r>\n"),
      "not well-formed XML: control character 0x01", 3, 0);
  // The length of 31 is given because a string built from a plain literal would end at the NUL. It
  // counts the bytes of the row including the line break, so it has to follow any change to the
  // text.
  bad("NulByte", kMonster, Doc(good + std::string("<r id=\"5\"><name>a\0b</name></r>\n", 31)),
      "not well-formed XML: control character 0x00", 3, 0);
  // Called not well-formed like the cases above, but found while the rows are read, so row 1 is
  // already stored and kept is 1.
  bad("TwoIds", kMonster, Doc(good + "<r id=\"5\" id=\"6\"/>\n"), "not well-formed XML: a second attribute id", 3, 1);
  bad("NoRoot", kMonster, "<table>\n" + good + "</table>\n", "no <root> element", 1, 0);
  // A comment is fatal between rows and directly inside a row, yet allowed outside <root> and
  // within the text of a field.
  bad("CommentBetweenRows", kMonster, Doc(good + "<!-- boss -->\n"), "a comment is not allowed", 3, 1);
  bad("CommentInRow", kMonster, Doc(good + "<r id=\"5\">\n<!-- x --><hp>1</hp></r>\n"),
      "row 5: a comment is not allowed here", 4, 1);
  bad("InstructionInRow", kMonster, Doc(good + "<r id=\"5\"><?php x ?></r>\n"),
      "row 5: a processing instruction", 3, 1);
  bad("TextBetweenRows", kMonster, Doc(good + "stray\n"), "unexpected text 'stray' between rows", 3, 1);
  bad("TextBetweenRowsCrLf", kMonster, "<root>\r\n<r id=\"1\"/>\r\n\r\n  stray\r\n</root>", "unexpected text 'stray'", 4, 1);
  bad("TextInRow", kMonster, Doc(good + "<r id=\"5\">12<hp>1</hp></r>\n"), "row 5: unexpected text '12'", 3, 1);
  // Text after a field counts as text in the row, and the line is again that of the text, one
  // below the start of the row.
  bad("TextAfterField", kMonster, Doc(good + "<r id=\"5\"><hp>1</hp>\n  12</r>\n"), "row 5: unexpected text '12'", 4,
      1);
  bad("TextBeforeFirstRow", kMonster, "<root>\n  stray\n" + good + "</root>\n", "unexpected text 'stray' between rows",
      2, 0);
  // The id is quoted as written, with its leading blank, although blanks around a valid id are
  // accepted.
  bad("IdNotInteger", kMonster, Doc(good + "<r id=\" x\"/>\n"), "id ' x' is not an integer", 3, 1);
  bad("IdEmpty", kMonster, Doc(good + "<r id=\"\"/>\n"), "id is empty", 3, 1);
  // 4294967296 is 2 to the power of 32 and would turn into id 0 if it were cut to 32 bits.
  bad("IdTooBig", kMonster, Doc(good + "<r id=\"4294967296\"/>\n"), "id value 4294967296 does not fit in 32 bits",
      3, 1);
  // Ids are compared as numbers, so "01" repeats id 1. The two rows before it stay.
  bad("DuplicateId", kMonster, Doc(good + "<r id=\"2\"/>\n<r id=\"01\"/>\n"), "duplicate id 1 (first on line 2)", 4,
      2);
  // Ids out of order are only compared once sorted: the fault still names
  // the first row that repeats an id, and a later fault does not hide it.
  bad("DuplicateIdOutOfOrder", kMonster, Doc("<r id=\"9\"/>\n<r id=\"3\"/>\n<r id=\"7\"/>\n<r id=\"3\"/>\n"
                                             "<r id=\"9\"/>\n"),
      "duplicate id 3 (first on line 3)", 5, 3);
  bad("DuplicateIdBeforeLaterFault", kMonster,
      Doc("<r id=\"5\"/>\n<r id=\"2\"/>\n<r id=\"5\"/>\n<r id=\"6\"><hp>x</hp></r>\n"),
      "duplicate id 5 (first on line 2)", 4, 2);
  bad("Decimal", kMonster, Doc(good + "<r id=\"12\">\n<hp>7.0</hp></r>\n"),
      "row 12: element <hp>: '7.0' is not an integer", 4, 1);
  // An element that is there but empty is an error, while one that is missing gives 0. This
  // differs from text fields, where an empty element is an empty string.
  bad("EmptyInt", kMonster, Doc(good + "<r id=\"12\"><hp/></r>\n"), "row 12: element <hp> is empty", 3, 1);
  bad("BlankInt", kMonster, Doc(good + "<r id=\"12\"><hp>  </hp></r>\n"), "row 12: element <hp> is empty", 3, 1);
  // One above the highest int; the case after it is one below the lowest. IntegerForms shows that
  // the two limits themselves load.
  bad("IntTooBig", kMonster, Doc(good + "<r id=\"12\"><hp>2147483648</hp></r>\n"),
      "row 12: element <hp>: value 2147483648 does not fit in 32 bits", 3, 1);
  bad("IntTooSmall", kMonster, Doc(good + "<r id=\"12\"><hp>-2147483649</hp></r>\n"), "does not fit in 32 bits", 3,
      1);
  // Thirty digits do not fit 64 bits either, so reading into a wider type alone would not be
  // enough to notice the overflow.
  bad("IntHuge", kMonster, Doc(good + "<r id=\"12\"><hp>123456789012345678901234567890</hp></r>\n"),
      "does not fit in 32 bits", 3, 1);
  // The first part completes the case name, the second is the value. The last one is a full-width
  // 1 in UTF-8, which is a digit to Unicode but not to this format.
  const std::pair<const char*, const char*> notIntegers[] = {
      {"TwoNumbers", "1 2"}, {"TwoSigns", "--1"},     {"MixedSigns", "+-1"},
      {"SignOnly", "+"},     {"Hexadecimal", "0x10"}, {"Exponent", "1e3"},
      {"FullWidthDigit", "\xEF\xBC\x91"},
  };
  for (const auto& [name, text] : notIntegers) {
    // The value is expected inside quotes in the message, so the fault has to show the text as it
    // was written.
    bad(std::string("NotInteger") + name, kMonster,
        Doc(good + "<r id=\"12\"><at>" + text + "</at></r>\n"), "row 12: element <at>: '" + std::string(text) + "'",
        3, 1);
  }
  bad("TypeNotInteger", kMapObj, Doc("<r id=\"1\"><type>wall</type></r>\n"), "row 1: element <type>", 2, 0);
  bad("ObjIdNotInteger", kMap, Doc("<r id=\"1\"><objId>abc</objId></r>\n"), "row 1: element <objId>", 2, 0);
  bad("LineCountWithCrLf", kMonster, "<root>\r\n<r id=\"1\"/>\r\n<r id=\"2\"><hp>x</hp></r>\r\n</root>\r\n",
      "row 2: element <hp>", 3, 1);
  return c;
}

// Adds no members: it joins the fixture with the case parameter, so that the table of cases and
// the plain test at the end can share one suite class.
class TableParse : public ConfigTest, public ::testing::WithParamInterface<Case> {};

TEST_P(TableParse, Loads) {
  const Case& tc = GetParam();
  // The map's cells refer to map objects, which always load first.
  if (tc.path == kMap) {
    // Object ids 1 and 2 are the ones MapFields refers to. Other ids used in map cases are meant
    // to name nothing.
    Write(kMapObj, Doc("<r id=\"1\"><type>1</type></r>\n<r id=\"2\"><type>2</type></r>\n"));
    svc.InitMapObjCfg(kMapObj);
  }
  Write(tc.path, tc.text);
  if (tc.fault.empty()) {
    ASSERT_NO_THROW(Load(svc, tc.path));
    tc.check(svc);
    std::vector<std::string> log;
    for (const std::string& line : tc.log) log.push_back(FileOf(tc.path) + ":" + line);
    // Compares the log of the whole run, so for map cases the loading of the map objects has to be
    // silent as well.
    EXPECT_EQ(E().AllLog(), log);
    return;
  }
  try {
    // Only a TableError counts as the expected outcome. An exception of another type is not caught
    // here and fails the test.
    Load(svc, tc.path);
    FAIL() << "loaded without a fault";
  } catch (const TableError& err) {
    EXPECT_EQ(err.file, FileOf(tc.path));
    EXPECT_EQ(err.line, tc.line) << err.what();
    // The case gives only part of the fault, so the wording around it may change. File and line
    // are compared exactly.
    EXPECT_NE(err.fault.find(tc.fault), std::string::npos) << err.what() << "\n  expected: " << tc.fault;
    // what() must be put together from the three members, so code that prints it and code that
    // reads the members tell the same story.
    EXPECT_EQ(std::string(err.what()), err.file + ":" + std::to_string(err.line) + ": " + err.fault);
    // A failed load does not empty the table: the rows stored before the fault can still be read,
    // and their number is part of the rule tested.
    EXPECT_EQ(RowsOf(svc, tc.path), tc.kept);
  }
}

// The names have to be unique over the whole list, including those the loop puts together, such as
// NotIntegerTwoSigns.
INSTANTIATE_TEST_SUITE_P(Rules, TableParse, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });

// A cell finds its map object whatever the ids of that table: a few small
// ones, negative ones, or ones so far apart that no table by id could hold
// them; an id between or beside them names nothing.
TEST_F(TableParse, CellsFindTheirMapObjectsWhateverTheIds) {
  struct IdSet {
    std::vector<int> ids;     // of the map objects
    std::vector<int> absent;  // named by cells, held by no row
  };
  // The sets go from ids close together to the ends of the int range. From -2000000000 to
  // 2000000000 the distance is 4000000000, more than an int holds, so a table size worked out in
  // int would overflow. The second set has an object with id 0, which a cell must find like any
  // other. Id 1 is absent in the last set but present in the first, so an object left over from an
  // earlier load would show.
  const IdSet sets[] = {
      {{1, 2, 3}, {4, 123456}},
      {{-40, -1, 0, 5}, {-41, -2, 4, 6}},
      {{-2000000000, 7, 2000000000}, {8, -1999999999, 1999999999}},
      {{INT32_MIN, INT32_MAX}, {INT32_MIN + 1, INT32_MAX - 1, 1}},
  };
  for (const IdSet& set : sets) {
    SCOPED_TRACE(testing::PrintToString(set.ids));
    std::string objs;
    // The name repeats the id, so a cell that points to the wrong object shows up by content as
    // well as by pointer.
    for (int id : set.ids) objs += "<r id=\"" + std::to_string(id) + "\"><name>o" + std::to_string(id) + "</name></r>\n";
    Write(kMapObj, Doc(objs));
    // Reloads into the same service for each set, so the new objects have to replace those of the
    // set before.
    svc.InitMapObjCfg(kMapObj);
    // One cell for each object, standing on the last one, then one for each
    // id that names nothing.
    std::string cells;
    // Cell ids are handed out in writing order, objects first and then the absent ids. The checks
    // below count from 1 in the same order to find them again.
    int cell = 1;
    for (int id : set.ids) {
      cells += "<r id=\"" + std::to_string(cell++) + "\"><objId>" + std::to_string(id) + "</objId><landId>" +
               std::to_string(set.ids.back()) + "</landId></r>\n";
    }
    // No <landId> is written here, and a missing one gives no note, so each of these cells adds
    // exactly one.
    for (int id : set.absent) {
      cells += "<r id=\"" + std::to_string(cell++) + "\"><objId>" + std::to_string(id) + "</objId></r>\n";
    }
    Write(kMap, Doc(cells));
    // Drops the notes of the sets before, so that the count at the end covers this map alone.
    svc.tableNotes.clear();
    // An id that names nothing is noted but does not stop the load, so the cell itself must still
    // be there.
    ASSERT_NO_THROW(svc.InitMapCfg(kMap));
    cell = 1;
    for (int id : set.ids) {
      const auto m = svc.GetMapCfg(cell++);
      // Tests the cell and its object together, as the lines below use both.
      ASSERT_TRUE(m && m->upObj) << id;
      EXPECT_EQ(m->upObj, svc.GetMapObjCfg(id));
      EXPECT_EQ(m->upObj->name, "o" + std::to_string(id));
      EXPECT_EQ(m->landObj, svc.GetMapObjCfg(set.ids.back()));
    }
    for (int id : set.absent) {
      const auto m = svc.GetMapCfg(cell++);
      ASSERT_TRUE(m);
      EXPECT_FALSE(m->upObj) << id;
    }
    EXPECT_EQ(svc.tableNotes.size(), set.absent.size()) << "each id that names nothing is noted";
  }
}

}  // namespace
}  // namespace cfgtest
