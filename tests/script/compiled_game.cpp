/*
 * Puts a small compiled game together in memory and writes it out as the binary files the loaders
 * read. Tests take the game from smallCompiledGame, change its tables or add bodies, and then call
 * write. Argument records refer to bytecode by offset into their body's expression section, so
 * expressionRecord must be given the same body the record ends up in.
 */
#include "compiled_game.h"

namespace tamsel::test {

void CompiledGame::write(const TempFolder& folder) const {
  folder.write("tmbin/tmcfg.tbn", writeConfiguration(configuration));
  folder.write("tmbin/tme.tbn", writeErrorTexts(errors));
  folder.write("tmbin/tmc.tbn", writeCommandDefinitions(commands));
  folder.write("tmbin/tmt.tbn", writeScriptTotals(totals));
  folder.write("tmbin/tmt_list.tbn", writeScriptList(list));
  folder.write("tmbin/tmv.tbn", writeVariables(variables));
  folder.write("tmbin/tml.tbn", writeLabels(buildLabelFile(labels)));
  for (const auto& [number, body] : bodies) {
    std::string name = scriptBodyFileName(number);
    // The name comes with a backslash after the folder, which is turned into "/" for the test
    // folder. A name without one would make replace throw.
    name.replace(name.find('\\'), 1, "/");
    folder.write(name, writeScriptBodyFile(body, scriptBodyKey()));
  }
}

CompiledGame smallCompiledGame() {
  CompiledGame game;
  game.errors.entries = {{101000, "range %s %s"}, {900050, "unknown command %s"}};
  game.commands.commands.resize(100);
  for (size_t id = 0; id < game.commands.commands.size(); ++id) {
    game.commands.commands[id].name = "CMD" + std::to_string(id);
  }
  auto define = [&](int id, const char* name, std::vector<ArgumentDescriptor> arguments) {
    game.commands.commands[id] = {name, std::move(arguments)};
  };
  define(11, "ELSEIF", {{"condition", 0, 0}, {"next", 3, 0}});
  define(12, "END", {{"code", 0, 0}});
  define(28, "GOTO", {{"label", 1, 0}});
  define(29, "GOSUB", {{"label", 1, 0}, {"int1", 0, 0}});
  define(30, "IF", {{"condition", 0, 0}, {"next", 3, 0}, {"end", 3, 0}});
  define(41, "LOOP", {{"count", 0, 0}, {"end", 3, 0}});
  define(64, "MSGEND", {{"mark", 3, 0}});
  for (int i = 0; i < kErrnoTextCount; ++i) game.commands.errnoTexts[i] = "errno " + std::to_string(i);
  // The map is reversed, 0 giving 255 and 255 giving 0, so a loader that leaves codes unmapped is
  // noticed.
  for (int i = 0; i < kInputCodeMapSize; ++i) game.commands.inputCodeMap[i] = static_cast<uint8_t>(255 - i);
  // The highest variable number, not the number of definitions: the table gets 1002 entries, 0 to
  // 1001.
  game.totals.variableCount = 1001;
  game.totals.publishedCount = 77;
  game.list.entries = {{0, "main.tms", {}}, {1, "sub.tms", {}}};
  VariableDefinition counter;
  counter.number = 1000;
  counter.integerValue = 5;
  // Local to script 1, so it stays undefined until that script's body is loaded.
  VariableDefinition name;
  name.scope = 2;
  name.scriptNumber = 1;
  name.number = 1001;
  name.type = 3;
  name.dimensions = {2, 3};
  name.initialExpression = pushText("abc");
  game.variables.definitions = {counter, name};
  return game;
}

ArgumentRecordData expressionRecord(ScriptBodyFile& body, uint8_t descriptor, const std::string& code,
                                    uint8_t valueType) {
  ArgumentRecordData record;
  record.descriptor = descriptor;
  record.valueType = valueType;
  // Taken before the code is appended: after one pushByte of 4 bytes the next record gets offset
  // 4.
  record.offset = static_cast<uint32_t>(body.expressions.size());
  record.length = static_cast<uint32_t>(code.size());
  body.expressions.insert(body.expressions.end(), code.begin(), code.end());
  return record;
}

ArgumentRecordData targetRecord(uint8_t descriptor, uint32_t commandIndex) {
  ArgumentRecordData record;
  record.descriptor = descriptor;
  // The length field carries the command index, as there is no expression to measure.
  record.length = commandIndex;
  return record;
}

// The length 3 is given explicitly because the bytes contain a zero, which would end the literal
// early.
std::string pushByte(int8_t value) { return std::string("B\x01\x00", 3) + static_cast<char>(value); }

std::string pushText(const std::string& text) {
  // Counts the two quotes: "abc" has length 5, stored low byte first, and 8 bytes of code in all.
  const size_t length = text.size() + 2;
  std::string code = "M";
  code += static_cast<char>(length & 0xFF);
  code += static_cast<char>(length >> 8);
  return code + '"' + text + '"';
}

}  // namespace tamsel::test
