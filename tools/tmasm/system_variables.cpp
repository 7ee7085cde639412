/*
 * Holds the table of system variables that gives each number its name, type and element count. The
 * table is built once, on first use, from a fixed list plus key and joystick entries; the key
 * names come from the input-code map of the standard command definitions. Both lookups and the
 * exported variable definitions go through that one table, so they agree with each other.
 */
#include "system_variables.h"

#include "command_set.h"

namespace tamsel::tmasm {
namespace {

// Type codes; the reference text uses them as an index: 1 integer, 2 real, 3 text.
constexpr uint8_t I = 1, F = 2, T = 3;

// The last number of an entry counts elements from 0: sys_clock has 5 for elements 0..4, and
// sys_param has 11 so that index 10 is valid.
std::vector<SystemVariable> build() {
  std::vector<SystemVariable> v = {
      {0, "sys_datetime", I, 16},        {1, "sys_clock", I, 5},           {2, "sys_os", I},
      {3, "sys_directx", I},             {4, "sys_soundenabled", I},       {5, "sys_memorytotal", I},
      {6, "sys_memoryload", I},          {7, "sys_memoryfree", I},         {9, "sys_readonlyfolder", I},
      {10, "sys_pi", F},                 {11, "sys_debug", I},             {12, "sys_arguments", T, 9},
      {13, "sys_argumentcount", I},      {14, "sys_dropfile", T, 65536},   {15, "sys_dropcount", I},
      {48, "sys_loopcounter", I},        {49, "sys_999", I},               {50, "sys_param", I, 11},
      {51, "sys_realparam", F, 11},      {52, "sys_strparam", T, 11},      {54, "sys_result", I, 11},
      {55, "sys_realresult", F, 11},     {56, "sys_strresult", T, 11},     {58, "sys_startparam", I, 11},
      {59, "sys_realstartparam", F, 11}, {60, "sys_strstartparam", T, 11}, {71, "sys_gamefolder", T},
      {72, "sys_workfolder", T},         {73, "sys_savefolder", T},        {74, "sys_appdata", T},
      {75, "sys_documents", T},          {76, "sys_version", I},           {79, "sys_colourdepth", I},
      {80, "sys_desktopwidth", I},       {81, "sys_desktopheight", I},     {82, "sys_maximizerequest", I},
      {83, "sys_minimizerequest", I},    {84, "sys_closerequest", I},      {85, "sys_titledoubleclick", I},
      {86, "sys_usersetting", I},        {87, "sys_messagetext", T},       {88, "sys_messagesteps", T},
      {89, "sys_publishedcount", I},     {90, "sys_taskname", T},          {91, "sys_taskcount", I},
      {92, "sys_char", T, 256},          {93, "sys_layerroot", T},         {94, "sys_soundroot", T},
      {95, "sys_taskroot", T},           {96, "sys_menuroot", T},          {97, "sys_menucommand", I},
      {98, "sys_mousex", I},             {99, "sys_mousex_main", I},       {100, "sys_mousex_sub1", I},
      {101, "sys_mousex_sub2", I},       {102, "sys_mousex_sub3", I},      {103, "sys_mousey", I},
      {104, "sys_mousey_main", I},       {105, "sys_mousey_sub1", I},      {106, "sys_mousey_sub2", I},
      {107, "sys_mousey_sub3", I},       {109, "sys_input", I, 1024},      {110, "sys_lastkey", I},
      {111, "sys_lastbutton", I},
  };
  // The key variables follow the input-code map: entry i is read through 112 + i
  // (state), 246 + i (presses) and 380 + i (the code itself); named by that code.
  const auto& map = standardCommandDefinitions().inputCodeMap;
  // Code 255 gives an entry without a name: its number stays in the table, but it cannot be found
  // by name. If map[5] were 13, numbers 117, 251 and 385 would be sys_keystate13, sys_keypresses13
  // and sys_keycode13.
  auto key = [&](int number, int entry, const char* prefix) {
    const int code = map[entry];
    v.push_back({static_cast<uint16_t>(number), code == 255 ? "" : prefix + std::to_string(code), I});
  };
  // The states take 129 entries and end at 240, just before the joystick states at 241. The other
  // two groups take 128 and end at 373 and 507, below the joystick numbers 375 and 508. The map
  // therefore needs at least 129 entries.
  for (int i = 0; i <= 128; ++i) key(112 + i, i, "sys_keystate");
  for (int i = 0; i < 128; ++i) key(246 + i, i, "sys_keypresses");
  for (int i = 0; i < 128; ++i) key(380 + i, i, "sys_keycode");
  const char* directions[] = {"up", "down", "left", "right"};
  for (int d = 0; d < 4; ++d) {
    // One element for each of 16 joysticks; the four directions take 241..244, 375..378 and
    // 508..511.
    v.push_back({static_cast<uint16_t>(241 + d), std::string("sys_joystate_") + directions[d], I, 16});
    v.push_back({static_cast<uint16_t>(375 + d), std::string("sys_joypresses_") + directions[d], I, 16});
    v.push_back({static_cast<uint16_t>(508 + d), std::string("sys_joycode_") + directions[d], I, 16});
  }
  // 512 elements are 16 joysticks x 32 buttons: element 35 is button 3 of joystick 1.
  v.push_back({245, "sys_joybuttonstate", I, 512});
  v.push_back({379, "sys_joybuttonpresses", I, 512});
  v.push_back({512, "sys_joybuttoncode", I, 512});
  return v;
}

}  // namespace

// The static table is filled by the first call and not changed later, so the pointers the lookups
// return stay valid until the program ends.
const std::vector<SystemVariable>& systemVariables() {
  static const std::vector<SystemVariable> table = build();
  return table;
}

const SystemVariable* findSystemVariable(std::string_view name) {
  for (const SystemVariable& variable : systemVariables()) {
    // Unnamed key entries are skipped, or an empty name would match the first of them. The
    // comparison is case-sensitive, and if two entries share a name the earlier one is found.
    if (!variable.name.empty() && variable.name == name) return &variable;
  }
  return nullptr;
}

// Unlike the lookup by name, this also finds unnamed entries. Numbers the table leaves out, such
// as 8, give nullptr.
const SystemVariable* findSystemVariable(uint16_t number) {
  for (const SystemVariable& variable : systemVariables()) {
    if (variable.number == number) return &variable;
  }
  return nullptr;
}

// Unnamed entries are exported too. A variable with an element count of 0 gets no dimensions.
std::vector<VariableDefinition> systemVariableDefinitions() {
  std::vector<VariableDefinition> out;
  for (const SystemVariable& variable : systemVariables()) {
    VariableDefinition definition;
    definition.scope = 1;
    definition.number = variable.number;
    definition.type = variable.type;
    if (variable.elements > 0) definition.dimensions = {variable.elements};
    // The length is passed because the third byte is zero; without it the string would end after
    // two bytes.
    if (variable.type == T) definition.initialExpression = std::string("M\x02\x00\"\"", 5);
    out.push_back(std::move(definition));
  }
  return out;
}

}  // namespace tamsel::tmasm
