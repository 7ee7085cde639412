// The compiled-file loaders on small games written by the shared writers.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

#include "compiled_game.h"
#include "script/compiled_load.h"
#include "script/pause_gate.h"
#include "script/system_variables.h"
#include "script/variable_store.h"
#include "shared/checksum.h"

namespace tamsel {
namespace {

using test::CompiledGame;
using test::expressionRecord;
using test::pushByte;
using test::pushText;
using test::targetRecord;

// Looks through the whole list, so a report counts even when others came before it.
bool wasReported(const Runtime& rt, uint32_t code) {
  for (const auto& message : rt.errors.reported) {
    if (message.code == code) return true;
  }
  return false;
}

// A body of three commands: IF 1 (jumping to its IFEND at 2), END, IFEND.
ScriptBodyFile smallBody() {
  ScriptBodyFile body;
  // The last member is the source line: 10, 11 and 12 for the three commands.
  CommandInstance ifCommand{kCommandIf, 0, {}, 10};
  // The condition takes the first 4 bytes of the expression section, so END's expression below
  // starts at offset 4. The other two records are jump targets and add no bytecode.
  ifCommand.arguments = {expressionRecord(body, 0, pushByte(1)), targetRecord(1, 0), targetRecord(2, 2)};
  CommandInstance end{12, 0, {expressionRecord(body, 0, pushByte(3))}, 11};
  CommandInstance ifEnd{kCommandIfEnd, 0, {}, 12};
  body.commands = {ifCommand, end, ifEnd};
  return body;
}

class CompiledLoadTest : public ::testing::Test {
 protected:
  // Writes the game and prepares a runtime, but loads nothing yet, so each test can check the
  // result of the load itself.
  std::unique_ptr<Runtime> load(const CompiledGame& game) {
    game.write(folder);
    auto rt = test::headlessRuntime(folder.path());
    // The body files are written scrambled with this key, and the loader needs the same one to
    // read them.
    rt->script.compiled.bodyKey = scriptBodyKey();
    return rt;
  }
  test::TempFolder folder;
};

TEST_F(CompiledLoadTest, LoadsEveryFileOfASmallGame) {
  CompiledGame game = test::smallCompiledGame();
  game.labels = {{"SYSTEM_START", 0, 0, 0, 0, 0}, {"SUB", 0, 4, 1, 1, 2}};
  auto rt = load(game);
  // The game has no body files here. Starting still succeeds, because bodies are read one at a
  // time by loadScriptBody.
  ASSERT_EQ(0, loadCompiledFiles(*rt));

  ASSERT_EQ(2u, rt->errors.fileTexts.size());
  EXPECT_EQ(900050u, rt->errors.fileTexts[1].code);
  const CompiledState& compiled = rt->script.compiled;
  ASSERT_EQ(100u, compiled.commands.size());
  EXPECT_EQ("IF", compiled.commands[30].name);
  EXPECT_EQ("end", compiled.commands[30].arguments[2].name);
  EXPECT_EQ(3, compiled.commands[30].arguments[2].kind);
  EXPECT_EQ("errno 36", compiled.errnoTexts[36]);
  // The map holds 255 - i, so entry 255 is 0. System variable 387 stands for input code 7 and
  // reads 248.
  EXPECT_EQ(0, compiled.inputCodeMap[255]);
  EXPECT_EQ(255 - 7, readSystemInteger(*rt, 380 + 7, 0));  // the key variables read the map
  EXPECT_EQ(1001u, compiled.variableCount);
  EXPECT_EQ(77u, compiled.publishedCount);
  EXPECT_EQ((std::vector<std::string>{"main.tms", "sub.tms"}), compiled.scriptNames);
  // One slot for each script in the list, although no body has been loaded.
  EXPECT_EQ(2u, compiled.bodies.size());
  EXPECT_FALSE(rt->script.variables.definitions.empty());
  ASSERT_EQ(2u, compiled.labels.size());
  const LabelEntry& sub = compiled.labels[findLabel(*rt, "SUB")];
  EXPECT_EQ(4, sub.commandIndex);
  EXPECT_EQ(1, sub.scriptNumber);
  EXPECT_EQ(1, sub.ifDepth);
  EXPECT_EQ(2, sub.loopDepth);
  // Command 45 has a name but no handler of its own, and gets the default one during the load.
  EXPECT_EQ(unknownCommandHandler, rt->commands.handlers[45]);
  EXPECT_TRUE(rt->errors.reported.empty());
}

TEST_F(CompiledLoadTest, GlobalsStartWithTheGameAndLocalsWithTheirBody) {
  CompiledGame game = test::smallCompiledGame();
  // An empty body is enough: loading it is what brings the script's local variables to life.
  game.bodies[1] = ScriptBodyFile{};
  auto rt = load(game);
  ASSERT_EQ(0, loadCompiledFiles(*rt));
  // The totals give 1001 as the highest number, and entry 0 counts too.
  EXPECT_EQ(1002u, rt->script.variables.table.size());
  EXPECT_EQ(5, readInteger(*rt, 1000, 0));
  // The definition has been read by now, but it belongs to script 1 and must wait for that
  // script's body.
  EXPECT_EQ(kVariableUndefined, findVariable(*rt, 1001)->type);
  // The two loaders report success differently: loadScriptBody returns 1 for success and 0 for
  // failure, loadCompiledFiles 0 for success and 1 for failure.
  ASSERT_EQ(1, loadScriptBody(*rt, 1));
  const ScriptVariable* local = findVariable(*rt, 1001);
  EXPECT_EQ(kVariableString, local->type);
  EXPECT_EQ(6, local->elementCount);
  // The dimensions 2 and 3 make 6 elements, and the initial value must have reached the last of
  // them.
  EXPECT_EQ("abc", readString(*rt, 1001, 5));
}

TEST_F(CompiledLoadTest, FindsLabelsWithEqualHashesByName) {
  // "UEJGTCUO" and "IIWUCOUP" have the same CRC-32.
  ASSERT_EQ(crc32(std::string_view("UEJGTCUO")), crc32(std::string_view("IIWUCOUP")));
  CompiledGame game = test::smallCompiledGame();
  // The two colliding labels have different command indexes, 7 and 9, so finding the wrong one of
  // the pair shows. Another label stands between them in the list given to the writer.
  game.labels = {{"UEJGTCUO", 0, 7, 0, 0, 0}, {"START", 0, 0, 1, 0, 0}, {"IIWUCOUP", 0, 9, 1, 0, 0}};
  auto rt = load(game);
  ASSERT_EQ(0, loadCompiledFiles(*rt));
  const auto& labels = rt->script.compiled.labels;
  EXPECT_EQ(7, labels[findLabel(*rt, "UEJGTCUO")].commandIndex);
  EXPECT_EQ(9, labels[findLabel(*rt, "IIWUCOUP")].commandIndex);
  const int32_t start = findLabel(*rt, "START");
  // Index 0 is a valid result of findLabel; only a negative one means the label was not found.
  ASSERT_GE(start, 0);
  EXPECT_EQ(0, labels[start].commandIndex);  // a label at the very start of a script
  EXPECT_EQ(1, labels[start].scriptNumber);
  EXPECT_EQ(-1, findLabel(*rt, "start"));
  EXPECT_EQ(-1, findLabel(*rt, "NOWHERE"));
}

TEST_F(CompiledLoadTest, ScriptSevenComesFromFile00007AndLoadsOnce) {
  CompiledGame game = test::smallCompiledGame();
  game.list.entries.clear();
  // The list runs from script 7 down to script 0, so names stored by position and not by number
  // would put "s0.tms" at index 7.
  for (uint32_t n = 0; n < 8; ++n) game.list.entries.push_back({7 - n, "s" + std::to_string(7 - n) + ".tms", {}});
  game.bodies[7] = smallBody();
  auto rt = load(game);
  ASSERT_EQ(0, loadCompiledFiles(*rt));
  EXPECT_EQ("s7.tms", rt->script.compiled.scriptNames[7]);
  ASSERT_EQ(1, loadScriptBody(*rt, 7));

  const ScriptBody* body = loadedScriptBody(*rt, 7);
  ASSERT_NE(nullptr, body);
  ASSERT_EQ(3, body->commandCount);
  EXPECT_EQ(kCommandIf, body->commandIds[0]);
  EXPECT_EQ(3, body->argumentCounts[0]);
  EXPECT_EQ(0, body->argumentCounts[2]);
  EXPECT_EQ(11u, body->lines[1]);
  // The third record of IF is its jump target, kept in the length field: command 2, the IFEND.
  EXPECT_EQ(2u, recordLength(body->argumentRecords[0] + 2 * kArgumentRecordSize));
  const uint8_t* endRecord = body->argumentRecords[1];
  // Compares the bytecode itself, which shows that the expression section was unscrambled and that
  // END's offset is counted from the section's start.
  EXPECT_EQ(pushByte(3), std::string(reinterpret_cast<const char*>(body->expressions + recordOffset(endRecord)),
                                     recordLength(endRecord)));
  // The first index selects the row, the second the command: row 0 holds the pause gate, row 1 the
  // command's own handler.
  EXPECT_EQ(pauseGate, body->handlers[0][2]);
  EXPECT_EQ(handlerFor(*rt, body->commandIds[1]), body->handlers[1][1]);

  // A second load succeeds and keeps the same body, so pointers into it stay valid.
  EXPECT_EQ(1, loadScriptBody(*rt, 7));
  EXPECT_EQ(body, loadedScriptBody(*rt, 7));
  // A missing body and a number outside the list fail without a message.
  EXPECT_EQ(0, loadScriptBody(*rt, 3));
  // The list ends at script 7, so 8 is the first number outside it.
  EXPECT_EQ(0, loadScriptBody(*rt, 8));
  EXPECT_TRUE(rt->errors.reported.empty());
}

TEST_F(CompiledLoadTest, LiteralLabelReferencesAreResolvedAtLoad) {
  CompiledGame game = test::smallCompiledGame();
  game.labels = {{"A", 0, 0, 0, 0, 0}, {"B", 0, 0, 0, 0, 0}, {"SUB", 0, 3, 0, 0, 0}};
  ScriptBodyFile body;
  // Reads variable 1000: its number stands low byte first as E8 03. The explicit length 6 keeps
  // the zero byte inside the string.
  const std::string readVariable = std::string("H\x03\x00$\xE8\x03", 6);  // variable 1000
  body.commands = {
      {kCommandGoto, 0, {expressionRecord(body, 0, pushText("SUB"), kValueString)}, 1},
      {kCommandGoto, 0, {expressionRecord(body, 0, readVariable, kValueString)}, 2},
      {kCommandGosub, 0,
       {expressionRecord(body, 1, pushByte(4)), expressionRecord(body, 0, pushText("SUB"), kValueString)}, 3},
      {kCommandGosub, 0, {expressionRecord(body, 0, pushText("NOWHERE"), kValueString)}, 4},
  };
  game.bodies[0] = body;
  auto rt = load(game);
  ASSERT_EQ(0, loadCompiledFiles(*rt));
  ASSERT_EQ(1, loadScriptBody(*rt, 0));
  const ScriptBody* loaded = loadedScriptBody(*rt, 0);
  // The index is asked for and not assumed to be 2, so the test does not depend on how the label
  // table is ordered.
  const int32_t sub = findLabel(*rt, "SUB");
  // A resolved label replaces the expression length with kResolvedLabelBase plus the label's
  // index, which sets it apart from a real length such as the 6 below.
  EXPECT_EQ(kResolvedLabelBase + sub, recordLength(loaded->argumentRecords[0]));
  EXPECT_EQ(6u, recordLength(loaded->argumentRecords[1]));  // built from a variable: looked up when run
  EXPECT_EQ(1, recordValueType(loaded->argumentRecords[2]));  // descriptor 1 is left alone
  // In this GOSUB the label comes second, behind the integer, so the loader has to go by the
  // descriptor and not by the record's position.
  EXPECT_EQ(sub, recordLabelIndex(loaded->argumentRecords[2] + kArgumentRecordSize));
  // A literal label that does not exist gives 0 here, and loading stays silent about it, as the
  // empty report list below confirms.
  EXPECT_EQ(0, recordLabelIndex(loaded->argumentRecords[3]));
  // Load mode must be off again afterwards, so that expressions evaluated later run normally.
  EXPECT_TRUE(rt->script.evaluator.loadMode == false);
  EXPECT_TRUE(rt->errors.reported.empty());
}

TEST_F(CompiledLoadTest, StartOrderFailuresCarryTheirCodes) {
  const struct {
    const char* what;
    // Changes the game before it is written: the files are well formed and only their contents are
    // wrong, unlike the damaged files further down.
    std::function<void(CompiledGame&)> change;
    uint32_t code;  // 0: fails without a message
  } cases[] = {
      {"totals of another version", [](CompiledGame& g) { g.totals.header.version = 465; }, 105000},
      {"script number beyond the list", [](CompiledGame& g) { g.list.entries[1].number = 2; }, 901030},
  };
  // Each case has its own folder and runtime, so neither files nor reports carry over. The list
  // has two entries, which makes number 2 the first one outside it.
  for (const auto& c : cases) {
    test::TempFolder gameFolder;
    CompiledGame game = test::smallCompiledGame();
    c.change(game);
    game.write(gameFolder);
    auto rt = test::headlessRuntime(gameFolder.path());
    EXPECT_EQ(1, loadCompiledFiles(*rt)) << c.what;
    EXPECT_TRUE(wasReported(*rt, c.code)) << c.what;
    EXPECT_TRUE(rt->app.stop) << c.what;
  }
}

TEST_F(CompiledLoadTest, MissingFilesEndTheStartAndOnlyTheLabelsGoUnreported) {
  test::smallCompiledGame().write(folder);
  // Without the label file the start still fails with 1, but nothing is reported.
  std::remove((folder.path() + "/tmbin/tml.tbn").c_str());
  auto rt = test::headlessRuntime(folder.path());
  EXPECT_EQ(1, loadCompiledFiles(*rt));
  EXPECT_TRUE(rt->errors.reported.empty());

  std::remove((folder.path() + "/tmbin/tmc.tbn").c_str());
  // A new runtime is needed because the first one has already been through a load. Now the missing
  // command definitions are reported, although the labels are missing as well.
  auto second = test::headlessRuntime(folder.path());
  EXPECT_EQ(1, loadCompiledFiles(*second));
  EXPECT_TRUE(wasReported(*second, 104060));
}

// Damaged files: each case cuts or changes the bytes of one written file.
struct DamagedFile {
  const char* what;
  const char* file;  // under tmbin/
  // Changes the bytes in place and may shorten them; the file is written back afterwards.
  std::function<void(std::vector<uint8_t>&)> damage;
};

void setU32(std::vector<uint8_t>& bytes, size_t offset, uint32_t value) { writeU32LE(bytes.data() + offset, value); }

// Writes the game with one file damaged and returns a runtime for it.
std::unique_ptr<Runtime> damagedGame(const test::TempFolder& folder, const CompiledGame& game, const DamagedFile& damage) {
  // The whole game is written first and one file then replaced, so the other files are intact and
  // the failure comes from the damaged one.
  game.write(folder);
  const std::string path = std::string("tmbin/") + damage.file;
  const std::string original = folder.read(path);
  std::vector<uint8_t> bytes(original.begin(), original.end());
  damage.damage(bytes);
  folder.write(path, bytes);
  return test::headlessRuntime(folder.path());
}

TEST_F(CompiledLoadTest, DamagedStartFilesEndTheStartWithACode) {
  const DamagedFile cases[] = {
      {"command count beyond the file", "tmc.tbn", [](auto& b) { setU32(b, 8, 0x7FFFFFFF); }},
      {"command name without terminator", "tmc.tbn", [](auto& b) {
         // The count is lowered to 1 first. With 100 commands the shortened file could be refused
         // for its count before the name is reached.
         setU32(b, 8, 1);
         b.resize(20);
       }},
      {"input-code map cut short", "tmc.tbn", [](auto& b) { b.resize(b.size() - 1); }},
      {"totals cut short", "tmt.tbn", [](auto& b) { b.resize(14); }},
      {"variable count beyond 16 bits", "tmt.tbn", [](auto& b) { setU32(b, 8, 0x10000); }},
      {"script count beyond the file", "tmt_list.tbn", [](auto& b) { setU32(b, 8, 1000); }},
      {"script name beyond the file", "tmt_list.tbn", [](auto& b) { setU32(b, 16, 1000); }},
      {"nine dimensions", "tmv.tbn", [](auto& b) { b[10 + 6] = 9; }},
      {"string initial value beyond the file", "tmv.tbn", [](auto& b) { b.resize(b.size() - 1); }},
      {"error text without terminator", "tme.tbn", [](auto& b) { b.resize(b.size() - 1); }},
      {"error count beyond the file", "tme.tbn", [](auto& b) { setU32(b, 8, 200); }},
      {"label count beyond the file", "tml.tbn", [](auto& b) { setU32(b, 8, 3); }},
      {"label name beyond the file", "tml.tbn", [](auto& b) { b[kLabelTableOffset] = 200; }},
  };
  for (const auto& c : cases) {
    test::TempFolder gameFolder;
    CompiledGame game = test::smallCompiledGame();
    // One label is needed so that the label file has an entry for the last two cases to damage: a
    // count of 3 is then too high, and the name length has a byte to overwrite.
    game.labels = {{"A", 0, 0, 0, 0, 0}};
    auto rt = damagedGame(gameFolder, game, c);
    EXPECT_EQ(1, loadCompiledFiles(*rt)) << c.what;
    // Ends the test when nothing was reported, since the next line reads the first report.
    ASSERT_FALSE(rt->errors.reported.empty()) << c.what;
    EXPECT_EQ(kDamagedFileCode, rt->errors.reported[0].code) << c.what;
    EXPECT_TRUE(rt->app.stop) << c.what;
  }
}

TEST_F(CompiledLoadTest, DamagedBodiesAreReportedAndStayUnloaded) {
  // Offsets into the written body: header 32, then three command records of 4 bytes,
  // then the argument records (IF's three, END's one).
  constexpr size_t kCommands = 32, kArguments = 32 + 12;
  const ScriptBodyKey key = scriptBodyKey();
  auto scrambled = [key](std::vector<uint8_t>& b, size_t offset, size_t sectionStart, uint8_t value) {
    // The key repeats every 4 bytes and starts afresh in each section, hence the offset from the
    // section's start. The value is stored scrambled so that the loader sees it plain: kCommands +
    // 5 is combined with key byte 1.
    b[offset] = value ^ key[(offset - sectionStart) & 3];
  };
  // Command records take 4 bytes with the argument count in the second, so kCommands + 5 is END's
  // count. Argument records take 12, so kArguments + 36 is END's record and kArguments + 24 is
  // IF's third. Its jump target 3 is the first index past commands 0 to 2.
  const DamagedFile cases[] = {
      {"header cut short", "tmt00000.tbn", [](auto& b) { b.resize(20); }},
      {"sections beyond the file", "tmt00000.tbn", [](auto& b) { setU32(b, 20, 1000); }},
      {"command count beyond its section", "tmt00000.tbn", [](auto& b) { setU32(b, 8, 4); }},
      {"100 arguments", "tmt00000.tbn", [&](auto& b) { scrambled(b, kCommands + 5, kCommands, 100); }},
      {"arguments beyond their section", "tmt00000.tbn", [&](auto& b) { scrambled(b, kCommands + 5, kCommands, 9); }},
      {"IF with two records", "tmt00000.tbn", [&](auto& b) { scrambled(b, kCommands + 1, kCommands, 2); }},
      {"descriptor beyond the command's", "tmt00000.tbn",
       [&](auto& b) { scrambled(b, kArguments + 36, kArguments, 1); }},
      {"expression outside its section", "tmt00000.tbn",
       [&](auto& b) { scrambled(b, kArguments + 36 + 8, kArguments, 200); }},
      {"jump target outside the script", "tmt00000.tbn",
       [&](auto& b) { scrambled(b, kArguments + 24 + 4, kArguments, 3); }},
  };
  for (const auto& c : cases) {
    test::TempFolder gameFolder;
    CompiledGame game = test::smallCompiledGame();
    game.bodies[0] = smallBody();
    auto rt = damagedGame(gameFolder, game, c);
    // damagedGame leaves the key unset. It has to be the writer's key, or every byte of the
    // scrambled sections would be misread and not just the damaged one.
    rt->script.compiled.bodyKey = key;
    // The start succeeds because only the body is damaged, and bodies are not read until
    // loadScriptBody asks for them.
    ASSERT_EQ(0, loadCompiledFiles(*rt)) << c.what;
    EXPECT_EQ(0, loadScriptBody(*rt, 0)) << c.what;
    EXPECT_EQ(nullptr, loadedScriptBody(*rt, 0)) << c.what;
    ASSERT_EQ(1u, rt->errors.reported.size()) << c.what;
    EXPECT_EQ(kDamagedFileCode, rt->errors.reported[0].code) << c.what;
    // The failure is remembered: a second attempt returns 0 without adding to the single report.
    EXPECT_EQ(0, loadScriptBody(*rt, 0)) << c.what;  // not loaded, not reported again
    EXPECT_EQ(1u, rt->errors.reported.size()) << c.what;
  }
}

TEST_F(CompiledLoadTest, UnknownCommandsGetTheDefaultHandler) {
  CompiledGame game = test::smallCompiledGame();
  ScriptBodyFile body;
  // The game defines commands 0 to 99, so 200 has no definition at all, while 45 has a name but no
  // registered handler. Loading accepts both.
  body.commands = {{45, 0, {}, 1}, {200, 0, {}, 2}};  // unregistered, and beyond the table
  game.bodies[1] = body;
  auto rt = load(game);
  ASSERT_EQ(0, loadCompiledFiles(*rt));
  ASSERT_EQ(1, loadScriptBody(*rt, 1));
  const ScriptBody* loaded = loadedScriptBody(*rt, 1);
  EXPECT_EQ(unknownCommandHandler, loaded->handlers[1][0]);
  EXPECT_EQ(unknownCommandHandler, loaded->handlers[1][1]);
  // The error appears only when the handler runs: it reports 900050, raises the stop flag and
  // returns -1.
  EXPECT_EQ(-1, unknownCommandHandler(*rt));
  EXPECT_TRUE(wasReported(*rt, 900050));
  EXPECT_TRUE(rt->app.stop);
}

}  // namespace
}  // namespace tamsel
