// The assembler and disassembler, and what the engine makes of their output.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>

#include "assembler.h"
#include "reference.h"
#include "disassembler.h"
#include "expression.h"
#include "script/compiled_load.h"
#include "script/evaluator.h"
#include "script/variable_store.h"
#include "support/test_support.h"

namespace tamsel::tmasm {
namespace {

// A game that uses every construct of the language.
const char kGame[] = R"(; every construct once
config screen 800 600
config title "テスト"
config debug 1
config images jpg png
config published 7
error 108180 "no label [%s]\n"

global int score = 3
global real speed = -1.5
global str names[4] = "nobody"
global int board[2, 3] @1500
local int taken in 1 = 9

*SYSTEM_START
score = 5
score += 2 * (3 + 4)
names[1] = "a\\b" + s(score)
speed = speed / 2
board[1, 2] = -score % 4
IF score > 10 && speed <= 2.5
  WAIT frames=3
ELSEIF score == 5
  WAIT ms=100
ELSE
  LOOP 3
    IF score
    IFEND
  LOOPEND
IFEND
LAYERDEF path="W0/bg" image="bg.png" priority=1 x+=5 visible
TEXT "こんにちは、\"世界\"\x81"
MSGEND
GOSUB *SUB 3 "x" 1.5
GOTO *DONE

script "sub.tms"
*SUB
line 200
taken *= 2
RETURN score sys_clock[1]
*DONE
LOOP
  LOOPBREAK
LOOPEND
SAVE file="s" block=1 variable=&score
END 0
)";

std::map<std::string, std::vector<uint8_t>> assembleText(const std::string& text, const std::string& name = "game.tms") {
  std::vector<OutputFile> files;
  std::vector<std::string> errors;
  EXPECT_TRUE(assemble({{name, text}}, files, errors)) << (errors.empty() ? "" : errors[0]);
  std::map<std::string, std::vector<uint8_t>> byName;
  // Removes the 6 characters of "tmbin/", so the keys are bare file names; a test that writes them
  // to disk has to put the folder back.
  for (auto& file : files) byName[file.name.substr(6)] = std::move(file.bytes);
  return byName;
}

std::string disassembleFiles(const std::map<std::string, std::vector<uint8_t>>& files) {
  std::string text, error;
  EXPECT_TRUE(disassemble(files, "game", text, error)) << error;
  return text;
}

TEST(Tmasm, AssembleDisassembleAssembleGivesIdenticalBytes) {
  const auto first = assembleText(kGame);
  ASSERT_EQ(9u, first.size());  // seven start files and two bodies
  const std::string text = disassembleFiles(first);
  // Assembled under another source name, so equal bytes also show that this name does not
  // influence the output.
  const auto second = assembleText(text, "again.tms");
  EXPECT_EQ(first, second) << text;
  // The printed text has to be stable as well, not only the bytes.
  EXPECT_EQ(text, disassembleFiles(second));
}

TEST(Tmasm, DisassemblyReadsAsTheSourceDoes) {
  const std::string text = disassembleFiles(assembleText(kGame));
  // Source names are not kept, so variables print by number, from 1000 in order of declaration:
  // score is v1000, speed v1001, names v1002 and taken v1003, while board has its own @1500.
  // Arguments given by position print with a name made of their type and place: 3 "x" 1.5 becomes
  // int1, str2, real3.
  for (const char* line : {"config title \"テスト\"", "global int v1500[2][3] @1500", "local int v1003 @1003 in 1 = 9",
                           "*SYSTEM_START", "v1000 += 2 * (3 + 4)", "IF v1000 > 10 && v1001 <= 2.5",
                           "  WAIT frames=3", "    IF v1000", "GOSUB *SUB int1=3 str2=\"x\" real3=1.5",
                           "RETURN int1=v1000 int2=sys_clock[1]", "TEXT \"こんにちは、\\\"世界\\\"\\x81\"",
                           "SAVE file=\"s\" block=1 variable=&v1000", "line 200"}) {
    EXPECT_NE(std::string::npos, text.find(line)) << line << "\n" << text;
  }
}

// Compiles one expression with three variables: x (int 1000), r (real 1001), t (text 1002).
CompiledExpression compile(const std::string& text, std::string* error = nullptr) {
  ExpressionContext context;
  context.variables = [](std::string_view name, bool byNumber, VariableInfo& out) {
    // Variables written as a number are not described here; the compiler accepts them all the
    // same, as the $12 < $5000 case below shows.
    if (byNumber) return false;
    // The second number is the type: 1 integer, 2 real, 3 text.
    const std::pair<const char*, VariableInfo> known[] = {{"x", {1000, 1}}, {"r", {1001, 2}}, {"t", {1002, 3}}};
    for (const auto& [n, info] : known) {
      if (name == n) {
        out = info;
        return true;
      }
    }
    return false;
  };
  std::vector<Token> tokens;
  std::string problem;
  CompiledExpression out;
  size_t pos = 0;
  // The steps stop at the first that fails. The expression must also use up every token, so that
  // text left over after a complete expression counts as a mistake.
  const bool ok = tokenize(text, tokens, problem) && compileExpression(tokens, pos, context, out, problem) &&
                  tokens[pos].kind == TokenKind::End;
  // A caller that passes `error` expects mistakes and gets the message; for the others a mistake
  // is a test failure.
  if (error) *error = ok ? "" : problem;
  else EXPECT_TRUE(ok) << text << ": " << problem;
  return out;
}

// Instruction helpers: opcode, operand.
std::string op(char opcode, const std::string& operand = {}) {
  // The operand's length follows the opcode in two bytes, low byte first, of which this helper
  // fills only the first. op('B', "\x01") gives four bytes: B, 1, 0, 1.
  return std::string(1, opcode) + static_cast<char>(operand.size()) + '\0' + operand;
}
std::string le(uint64_t v, int n) {
  std::string out;
  // Lowest byte first: le(300, 2) gives 0x2C 0x01.
  for (int i = 0; i < n; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
  return out;
}
// Always three bytes, the sign and a two-byte number: 1000 becomes $ 0xE8 0x03.
std::string var(uint16_t n) { return "$" + le(n, 2); }

// Operands come before their operator, so grouping shows only in the order: (1 - 2) - 3 subtracts
// after the second operand, 1 - (2 - 3) does both subtractions at the end.
TEST(Tmasm, ExpressionsCompileToPostfixBytecode) {
  double half = 0.5;
  uint64_t halfBits;
  // Copies the bit pattern of 0.5, which the code stores as 8 bytes like an integer.
  std::memcpy(&halfBits, &half, 8);
  // Constants take the smallest form that holds them: -5 one byte, 300 two, -70000 four,
  // 0x100000000 eight. A minus sign directly before a number becomes part of the constant; -x and
  // -(5) keep the negation R as an instruction of its own.
  const struct {
    const char* infix;
    // An indexed variable begins with V instead of H; each subscript but the last ends with a
    // comma, the last with a bracket. x[1, x] and x[r][2] therefore have the same shape.
    std::string code;
    // The type of the result: 1 integer, 2 real, 3 text, and 4 for what s() makes. x * 0.5 is real
    // because one side is; comparisons are integers even between texts.
    uint8_t valueType;
  } cases[] = {
      {"1 + 2 * 3", op('B', "\x01") + op('B', "\x02") + op('B', "\x03") + op('*') + op('+'), 1},
      {"(1 - 2) - 3", op('B', "\x01") + op('B', "\x02") + op('-') + op('B', "\x03") + op('-'), 1},
      {"1 - (2 - 3)", op('B', "\x01") + op('B', "\x02") + op('B', "\x03") + op('-') + op('-'), 1},
      {"-5", op('B', "\xFB"), 1},
      {"-x", op('H', var(1000)) + op('R'), 1},
      {"-(5)", op('B', "\x05") + op('R'), 1},
      {"300", op('W', le(300, 2)), 1},
      {"-70000", op('I', le(static_cast<uint64_t>(-70000), 4)), 1},
      {"0x100000000", op('L', le(0x100000000ull, 8)), 1},
      {"-9223372036854775808", op('L', le(0x8000000000000000ull, 8)), 1},
      {"x * 0.5", op('H', var(1000)) + op('F', le(halfBits, 8)) + op('*'), 2},
      {"x[1, x]", op('V', var(1000)) + op('B', "\x01") + op(',') + op('H', var(1000)) + op(')'), 1},
      {"x[r][2]", op('V', var(1000)) + op('H', var(1001)) + op(',') + op('B', "\x02") + op(')'), 1},
      {"&t", op('v', var(1002)), 1},
      {"t + \"a\\q\"", op('H', var(1002)) + op('M', "\"a\\q\"") + op('+'), 3},
      {"t == 'b\"'", op('H', var(1002)) + op('M', "'b\"'") + op('='), 1},
      {"s(r)", op('H', var(1001)) + op('s'), 4},
      {"i(t) % 7", op('H', var(1002)) + op('i') + op('B', "\x07") + op('%'), 1},
      {"x <= 1 || x >= 2 && x != 3",
       op('H', var(1000)) + op('B', "\x01") + op('S') + op('H', var(1000)) + op('B', "\x02") + op('Z') +
           op('H', var(1000)) + op('B', "\x03") + op('!') + op('&') + op('|'),
       1},
      {"x & 6 | x ^ 1", op('H', var(1000)) + op('B', "\x06") + op('A') + op('H', var(1000)) + op('B', "\x01") +
                            op('^') + op('O'),
       1},
      {"$12 < $5000", op('H', var(12)) + op('H', var(5000)) + op('<'), 1},
  };
  for (const auto& c : cases) {
    const CompiledExpression got = compile(c.infix);
    EXPECT_EQ(c.code, got.code) << c.infix;
    EXPECT_EQ(c.valueType, got.valueType) << c.infix;
    // Decoding and printing gives text that compiles to the same code again.
    const auto node = decodeExpression(got.code);
    // Has to stop the test, since the node is dereferenced below.
    ASSERT_TRUE(node) << c.infix;
    const VariableNamer names = [](uint16_t n) -> std::string {
      // Numbers without a name give an empty text; the $12 < $5000 case checks that these still
      // print as something that compiles.
      return n == 1000 ? "x" : n == 1001 ? "r" : n == 1002 ? "t" : "";
    };
    EXPECT_EQ(c.code, compile(printExpression(*node, names, false)).code) << c.infix;
  }
}

// The second byte of this character equals a backslash. Code that looked at the converted bytes
// one by one would find an escape at the end of the name, just before the line break.
TEST(Tmasm, LabelNamesMayEndInTheBackslashByteOfATwoByteCharacter) {
  const auto files = assembleText("*ソ\nGOTO *ソ\n");  // "ソ" is 0x83 0x5C in Shift-JIS
  const std::string text = disassembleFiles(files);
  EXPECT_NE(std::string::npos, text.find("GOTO *ソ")) << text;
  EXPECT_EQ(files, assembleText(text));
}

// Random instruction sequences (operands of random bytes, lengths sometimes wrong)
// never make the decoder read outside them, and what it accepts prints as text
// that compiles back to the same code.
TEST(Tmasm, DecodingArbitraryCodeIsSafe) {
  const std::string opcodes = "BWILFMHVv),R+-*/%=!<>SZ&|AO^si?";
  // The length is given because the first byte is zero. Quotes, the backslash and $ are included
  // so that random operands sometimes resemble texts and variables.
  const std::string bytes = std::string("\x00\x01\x02\xE8\x03\x83\\\"'a$", 11);
  // A fixed seed gives the same sequences on each run, so a failure can be repeated.
  uint32_t seed = 12345;
  // The low bits of such a generator repeat quickly, so only the upper 16 are used, giving 0 to
  // 65535.
  auto next = [&seed]() { return (seed = seed * 1103515245 + 12345) >> 16; };
  int accepted = 0;
  for (int round = 0; round < 20000; ++round) {
    std::string code;
    const size_t instructions = 1 + next() % 6;
    for (size_t i = 0; i < instructions; ++i) {
      const char opcode = opcodes[next() % opcodes.size()];
      // The length each opcode normally has: 1, 2, 4 or 8 bytes for constants, 3 for variables, 2
      // to 5 for texts, none for operators.
      size_t length = opcode == 'B' ? 1 : opcode == 'W' ? 2 : opcode == 'I' ? 4 : (opcode == 'L' || opcode == 'F') ? 8
                    : (opcode == 'H' || opcode == 'V' || opcode == 'v') ? 3 : opcode == 'M' ? 2 + next() % 4 : 0;
      // About one instruction in eight gets a length of 0 to 4 regardless of its opcode.
      if (next() % 8 == 0) length = next() % 5;
      std::string operand;
      for (size_t k = 0; k < length; ++k) operand += bytes[next() % bytes.size()];
      // Random bytes would seldom start and end with the same quote, so half of the texts are
      // given a matching pair.
      if (opcode == 'M' && length >= 2 && next() % 2) operand.front() = operand.back() = '"';
      code += op(opcode, operand);
    }
    // The + 1 lets the cut fall anywhere from the very start, leaving nothing, to the very end,
    // leaving all.
    if (next() % 4 == 0) code.resize(next() % (code.size() + 1));  // cut anywhere
    const auto node = decodeExpression(code);
    // Rejecting the code is a valid outcome; it only has to happen without harm.
    if (!node) continue;
    ++accepted;
    const std::string text = printExpression(*node, nullptr, false);
    std::string error;
    const CompiledExpression again = compile(text, &error);
    // Text the compiler refuses is passed over; the rest must give back exactly the bytes that
    // were decoded.
    if (error.empty()) {
      EXPECT_EQ(code, again.code) << text;
    }
  }
  // Keeps the test from passing merely because nearly everything was rejected.
  EXPECT_GT(accepted, 100);
}

TEST(Tmasm, ExpressionMistakesAreExplained) {
  const struct {
    const char* infix;
    const char* says;
  } cases[] = {
      {"t + 1", "joins a text and a number"},
      {"t * 2", "needs numbers"},
      {"x[t]", "subscript of x is a text"},
      {"y + 1", "unknown variable y"},
      {"s(t)", "s() converts a number"},
      {"\"a\\\"\"", "backslash cannot hide"},
      {"(1 + 2", "')' expected"},
      {"99999999999999999999", "too large"},
  };
  for (const auto& c : cases) {
    std::string error;
    compile(c.infix, &error);
    // An expression that compiled after all leaves `error` empty, so the search fails and the case
    // is reported.
    EXPECT_NE(std::string::npos, error.find(c.says)) << c.infix << ": " << error;
  }
}

// A mistake is reported where it is found, except for a block left open, which is reported at the
// line that opened it. A LOOPEND that meets an open IF also names the line of that IF.
TEST(Tmasm, SourceMistakesNameTheFileAndLine) {
  const struct {
    const char* source;
    const char* says;
  } cases[] = {
      {"WAIT 1\nFOO x=1\n", "game.tms:2: unknown command FOO"},
      {"WAIT frames=y\n", "game.tms:1: argument frames of WAIT: unknown variable y"},
      {"LAYERDEL path=3\n", "game.tms:1: argument path of LAYERDEL takes a text"},
      {"WAIT millis=3\n", "game.tms:1: WAIT has no argument millis"},
      {"GOTO *NOWHERE\n", "game.tms:1: argument label of GOTO: unknown label *NOWHERE"},
      {"IFEND\n", "game.tms:1: IFEND without an open IF"},
      {"LOOP 2\nIF 1\nLOOPEND\nIFEND\n", "game.tms:3: LOOPEND without an open LOOP (the IF of line 2 is still open)"},
      {"IF 1\nELSE\nELSEIF 1\nIFEND\n", "game.tms:3: ELSEIF after the ELSE of this IF"},
      {"IF 1\n", "game.tms:1: the IF of this line is not closed in its script"},
      {"*A\n*A\nEND\n", "game.tms:2: label *A is already defined at game.tms:1"},
      {"global int a\nglobal str a\nEND\n", "game.tms:2: variable a is already declared at game.tms:1"},
      {"global int n\nn = \"x\"\n", "game.tms:2: a number variable takes a number"},
      {"config size 1 2\n", "game.tms:1: unknown configuration value 'size'"},
      {"TEXT \"a\\q\"\n", "game.tms:1: unknown escape \\q"},
      {"script \"a\" 3\nEND\n", "game.tms:1: script number 3 leaves a gap"},
      {"errors\n", "game.tms:1: write 'errors none' or 'errors default'"},
      {"system_variables\n", "game.tms:1: write 'system_variables off' or 'system_variables on'"},
  };
  for (const auto& c : cases) {
    std::vector<OutputFile> files;
    std::vector<std::string> errors;
    EXPECT_FALSE(assemble({{"game.tms", c.source}}, files, errors)) << c.source;
    // Stops before errors[0] is read from an empty list.
    ASSERT_FALSE(errors.empty()) << c.source;
    // Only the beginning of the first message is compared, so a message may go on with further
    // advice.
    EXPECT_EQ(c.says, errors[0].substr(0, std::strlen(c.says))) << errors[0];
    // One mistake is enough to yield no files at all, even when other lines were correct.
    EXPECT_TRUE(files.empty());
  }
}

// The engine loads what the assembler writes, with the jump targets and label
// depths the executor expects.
TEST(Tmasm, TheEngineLoadsAnAssembledGame) {
  test::TempFolder folder;
  // Puts back the folder name that assembleText() removed.
  for (const auto& [name, bytes] : assembleText(kGame)) folder.write("tmbin/" + name, bytes);
  auto rt = test::headlessRuntime(folder.path());
  // Start-up is not run here; the loaders are called one by one, so the test supplies the key
  // before a body is read.
  rt->script.compiled.bodyKey = scriptBodyKey();
  ASSERT_EQ(0, loadCompiledFiles(*rt));
  // The two loaders report success differently: loadCompiledFiles() with 0, loadScriptBody() with
  // 1.
  ASSERT_EQ(1, loadScriptBody(*rt, 0));
  ASSERT_EQ(1, loadScriptBody(*rt, 1));
  EXPECT_TRUE(rt->errors.reported.empty());
  // Nothing has been executed, so this is the declared value 3, not the 5 that the script's first
  // command assigns.
  EXPECT_EQ(3, readInteger(*rt, 1000, 0));
  // One initial value fills the whole array; element 3 is the last of the four.
  EXPECT_EQ("nobody", readString(*rt, 1002, 3));
  EXPECT_EQ(9, readInteger(*rt, 1003, 0));  // the local of script 1, set when its body loaded
  EXPECT_EQ(6, findVariable(*rt, 1500)->elementCount);
  EXPECT_EQ(kVariableReal, findVariable(*rt, 10)->type);  // system variables are declared
  EXPECT_EQ(7u, rt->script.compiled.publishedCount);

  const ScriptBody& main = *loadedScriptBody(*rt, 0);
  // Records are 12 bytes each and positions count from 1, so record(5, 3) lies 24 bytes after the
  // first record of command 5.
  auto record = [&](int command, int position) { return main.argumentRecords[command] + (position - 1) * 12; };
  // 0 score=5, 1 score+=, 2 names[1]=, 3 speed=, 4 board=, 5 IF, 6 WAIT, 7 ELSE, 8 ELSEIF, 9 WAIT, 10 ELSE,
  // 11 LOOP, 12 IF, 13 IFEND, 14 LOOPEND, 15 IFEND, 16 LAYERDEF, 17 TEXT, 18 MSGEND, 19 GOSUB, 20 GOTO
  EXPECT_EQ(31, main.commandIds[7]);           // the taken branch leaves for the IFEND
  EXPECT_EQ(8u, recordLength(record(5, 2)));   // a false IF tests the ELSEIF
  EXPECT_EQ(15u, recordLength(record(5, 3)));  // and ends at its IFEND
  EXPECT_EQ(11u, recordLength(record(8, 2)));  // a false ELSEIF goes past the ELSE
  EXPECT_EQ(14u, recordLength(record(11, 2))); // the LOOP's LOOPEND
  EXPECT_EQ(0u, recordLength(record(12, 2)));  // an IF without branches
  EXPECT_EQ(13u, recordLength(record(12, 3)));
  EXPECT_EQ(18u, recordLength(record(18, 1))); // MSGEND's mark: its own position

  // GOTO *DONE and GOSUB *SUB were resolved when the body loaded.
  const auto& labels = rt->script.compiled.labels;
  const int32_t done = findLabel(*rt, "DONE");
  const int32_t sub = findLabel(*rt, "SUB");
  // A resolved label is stored as a base plus its index in the record's length field;
  // recordLabelIndex() gives the index back, as the next line checks for GOSUB.
  EXPECT_EQ(kResolvedLabelBase + static_cast<uint32_t>(done), recordLength(record(20, 1)));
  EXPECT_EQ(sub, recordLabelIndex(record(19, 1)));
  EXPECT_EQ(1, labels[done].scriptNumber);
  // In the second script, `taken *= 2` is command 0 and RETURN is 1, so the label after them names
  // 2; labels and `line` are not commands.
  EXPECT_EQ(2, labels[done].commandIndex);
  EXPECT_EQ(0, labels[findLabel(*rt, "SYSTEM_START")].commandIndex);
  EXPECT_EQ(200u, loadedScriptBody(*rt, 1)->lines[0]);

  // The bytecode means what the text says.
  auto evaluate = [&](int command, int position) {
    const uint8_t* r = record(command, position);
    return evaluateInteger(*rt, main.expressions + recordOffset(r), recordLength(r), recordValueType(r));
  };
  // 2 * (3 + 4), the right-hand side alone: the addition to score belongs to the command, not to
  // the expression.
  EXPECT_EQ(14, evaluate(1, 2));
  EXPECT_EQ(-3, evaluate(4, 2));  // -3 % 4 keeps the dividend's sign
  std::vector<char> text(kTextBufferSize);
  const uint8_t* names = record(2, 2);
  // Writes into the caller's buffer, which must have the engine's full text size.
  evaluateString(*rt, text.data(), main.expressions + recordOffset(names), recordLength(names), recordValueType(names));
  // The escaped backslash has become a single one, and s(score) adds the 3 that score still holds.
  EXPECT_STREQ("a\\b3", text.data());
}

TEST(Tmasm, TheProgramWritesAFolderAndPrintsItBack) {
  test::TempFolder work;
  work.write("a.tms", "*SYSTEM_START\nWAIT frames=1\n");
  work.write("b.tms", "global int shared = 4\n*OTHER\nEND code=shared\n");
  const std::string game = work.path() + "/game";
  auto made = test::runProgram("tmasm", {"-o", game, work.path() + "/a.tms", work.path() + "/b.tms"});
  ASSERT_EQ(0, made.exitStatus) << made.standardError;
  // The second source on the command line becomes script 1, with a body file of its own.
  EXPECT_FALSE(work.read("game/tmbin/tmt00001.tbn").empty());
  auto printed = test::runProgram("tmasm", {"--disassemble", game});
  ASSERT_EQ(0, printed.exitStatus) << printed.standardError;
  EXPECT_NE(std::string::npos, printed.standardOutput.find("script \"b.tms\" 1\n*OTHER\nline 3\nEND code=v1000"));

  work.write("bad.tms", "WAIT\nWAIT frames=\"x\"\n");
  auto failed = test::runProgram("tmasm", {"-o", game, work.path() + "/bad.tms"});
  EXPECT_EQ(1, failed.exitStatus);
  EXPECT_NE(std::string::npos, failed.standardError.find("bad.tms:2: argument frames of WAIT takes a number"));
}

TEST(Tmasm, MediaBesideTheSourcesGoIntoTheGameFolder) {
  test::TempFolder work;
  work.write("src/a.tms", "*SYSTEM_START\nWAIT frames=1\n");
  work.write("src/images/bg.png", "png bytes");
  // An extension in capitals counts as media too, and the copy keeps the name's spelling.
  work.write("src/sounds/Click.WAV", "wav bytes");
  work.write("src/notes.txt", "not media");
  // The output lies within the tree that is searched for media, so the tool must leave it out;
  // otherwise it would copy the game into itself, which the check for game/game below would
  // notice.
  const std::string game = work.path() + "/src/game";  // inside the sources' folder
  auto made = test::runProgram("tmasm", {"-o", game, work.path() + "/src/a.tms"});
  ASSERT_EQ(0, made.exitStatus) << made.standardError;
  EXPECT_EQ("png bytes", work.read("src/game/images/bg.png"));
  EXPECT_EQ("wav bytes", work.read("src/game/sounds/Click.WAV"));
  EXPECT_FALSE(std::filesystem::exists(game + "/notes.txt"));
  EXPECT_FALSE(std::filesystem::exists(game + "/game"));
  // A changed image is copied again; --no-assets copies nothing.
  work.write("src/images/bg.png", "new png bytes");
  // Runs again into the folder that already holds the old copy, which has to be replaced rather
  // than kept.
  ASSERT_EQ(0, test::runProgram("tmasm", {"-o", game, work.path() + "/src/a.tms"}).exitStatus);
  EXPECT_EQ("new png bytes", work.read("src/game/images/bg.png"));
  const std::string bare = work.path() + "/bare";
  ASSERT_EQ(0, test::runProgram("tmasm", {"-o", bare, "--no-assets", work.path() + "/src/a.tms"}).exitStatus);
  EXPECT_FALSE(std::filesystem::exists(bare + "/images"));
}

TEST(Tools, EachAnswersVersion) {
  for (const char* tool : {"tmasm", "tpftool", "tmanim"}) {
    const auto result = test::runProgram(tool, {"--version"});
    EXPECT_EQ(0, result.exitStatus) << tool;
    // Compares the whole output, so a tool may print nothing besides its name, the version and a
    // line break.
    EXPECT_EQ(std::string(tool) + " " + TAMSEL_VERSION + "\n", result.standardOutput);
  }
}

TEST(Tmasm, TheReferenceDocsAreUpToDate) {
  // When a command is built or a table changes, rerun the generator:
  //   build/tmasm --reference commands > docs/commands.md
  //   build/tmasm --reference system-variables > docs/system-variables.md
  EXPECT_EQ(commandReference(), test::readWholeFile(test::sourcePath("docs/commands.md")));
  // Both pages are compared byte for byte with what the generator gives now, so a changed table
  // fails here until the page is written anew.
  EXPECT_EQ(systemVariableReference(), test::readWholeFile(test::sourcePath("docs/system-variables.md")));
  const std::string commands = commandReference();
  // These samples catch a generator that leaves something out, which the comparison would miss
  // once the pages had been regenerated from it.
  EXPECT_NE(std::string::npos, commands.find("## MSGBOX\n")) << "every command has a section";
  EXPECT_NE(std::string::npos, commands.find("| `opacity` | 2 | number | 0..256 |"));
  EXPECT_NE(std::string::npos, systemVariableReference().find("| 13 | Enter |"));
}

}  // namespace
}  // namespace tamsel::tmasm
