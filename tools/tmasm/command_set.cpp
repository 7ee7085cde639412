/*
 * Builds the command-definition file of the standard set in memory and looks names up in it. A
 * table of rows gives ids, names and arguments; buildStandardSet spreads them into vectors where
 * the position is the command id or the descriptor index, fills the gaps with placeholders, and
 * adds the C error texts and the input-code map. standardCommandDefinitions does this once, on its
 * first call, and hands out the same object from then on. The two find functions search whatever
 * definitions they are given, so they work on a file read from a game as well as on the standard
 * set.
 */
#include "command_set.h"

#include <algorithm>
#include <string>
#include <vector>

#include "shared/command_ids.h"
#include "shared/sjis.h"

namespace tamsel::tmasm {
namespace {

// Argument kinds: evaluated as a number, as a string, handed to the handler as
// code (raw), or not read at all.
constexpr uint8_t N = kArgumentNumeric;
// The disassembler's printValue tests values against this kind: an expression that yields a number
// is written in raw form for a string argument, unless it is a bare variable. For N the same test
// turns away text.
constexpr uint8_t S = kArgumentString;
// printValue applies no text-or-number test to this kind. LET needs that, because its target and
// value may be text or numbers depending on the variable assigned to.
constexpr uint8_t R = kArgumentRaw;
// Given to arguments such as `next` of IF and `mark` of MSGEND, and by buildStandardSet to the
// indices that a row leaves out. For MSGEND the disassembler takes the fields of the record itself
// as script number and command index instead of looking for an expression.
constexpr uint8_t U = kArgumentUnread;

// Range checks (0 = none): 1 >= 0, 2 >= 1, 3 0..1, 5 0..3, 6 1..3, 7 0..4,
// 10 0..18, 11 0..256, 13 0..512, 15 1..1024, 20 1..8192, 23 -1..16777215,
// 24 0..16777215.

struct Arg {
  // Records in compiled scripts refer to an argument by this index and not by its name, so
  // renumbering one changes what existing scripts mean. A row may skip indices, but must not
  // repeat one, or the later argument overwrites the earlier.
  int index;  // descriptor index: the argument's identity for the handler
  std::string name;
  uint8_t kind;
  // Defaulted so that numbered() and rows without a check can leave it out: {3, "x", N} gets 0,
  // while {2, "opacity", N, 11} gets check 11, which is 0..256.
  uint8_t range = 0;
};

// One command as the table writes it. The id alone decides where it lands in the file, so the
// order of the rows is free; of two rows with the same id, the later would replace the earlier
// completely.
struct Row {
  int id;
  const char* name;
  // The entries may stand in any order, since each carries its own index. An empty list gives a
  // command without descriptors, as for ELSE.
  std::vector<Arg> arguments;
};

// Arguments `first`..`first + count - 1` named prefix1, prefix2, ...
std::vector<Arg> numbered(int first, int count, const char* prefix, uint8_t kind) {
  // The indices start at `first`, but the names start at 1. For SWITCHSET, numbered(2, 100,
  // "switch", N) gives switch1 at index 2 up to switch100 at index 101, and indices 0 and 1 are
  // left for buildStandardSet to fill.
  std::vector<Arg> out;
  // The range check is left at 0 here, so an argument that needs one has to be written out in the
  // row.
  for (int i = 0; i < count; ++i) out.push_back({first + i, prefix + std::to_string(i + 1), kind});
  return out;
}

// Chains argument lists, so that a row can mix single arguments with numbered() runs. Indices are
// copied as they are, not shifted: the runs must already be placed side by side, as in GOSUB with
// label at 0, int at 1..10, real at 11..20 and str at 21..30.
std::vector<Arg> join(std::initializer_list<std::vector<Arg>> parts) {
  std::vector<Arg> out;
  for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

// One row per command id. Ids missing here (24..27, 45, 68) get a definition
// without arguments, so that positions in the file stay command ids.
std::vector<Row> rows() {
  // The disassembler compares a game's definitions with this set as written bytes. A change here
  // that reaches those bytes therefore makes it report files assembled with the earlier table as
  // having definitions of their own. New arguments belong at unused indices, so that the existing
  // ones keep their meaning.
  return {
      {kCommandArgCheck00, "ARGCHECK00", {}},
      {kCommandLayerDef, "LAYERDEF",
       {{0, "path", S},         {1, "visible", N},      {2, "opacity", N, 11},   {3, "x", N},
        {4, "y", N},            {5, "width", N, 20},    {6, "height", N, 2},     {7, "priority", N},
        {13, "capture", N},     {14, "gpux", N},        {15, "gpuy", N},         {16, "gpuwidth", N},
        {17, "gpuheight", N},   {18, "gpuparam1", N},   {19, "gpuparam2", N},    {20, "gpuparam3", N},
        {21, "spritex", N},     {22, "spritey", N},     {23, "gpulevel", N, 11}, {24, "gpucolour", N},
        {25, "gpubyte", N},     {26, "gputext", S},     {27, "gpushader", N, 11}, {28, "keepbuffer", N, 3},
        {29, "image", S},       {30, "share", S},       {31, "maskimage", S},    {33, "masklevel", N, 11},
        {34, "mask", S},        {35, "masksoftness", N}, {36, "blend", N, 10}}},
      {kCommandLayerDraw, "LAYERDRAW",
       {{0, "source", S},       {1, "dest", S},         {2, "dest2", S},         {4, "param", R},
        {5, "text", S},         {6, "left", N},         {7, "top", N},           {8, "right", N},
        {9, "bottom", N},       {10, "width", N},       {11, "height", N},       {12, "srcleft", N},
        {13, "srctop", N},      {14, "srcright", N},    {15, "srcbottom", N},    {16, "dstwidth", N},
        {17, "dstheight", N},   {18, "scale", N},       {19, "scale20", N},      {20, "scale30", N},
        {21, "scale40", N},     {22, "scale50", N},     {23, "rotate", N},       {25, "saturation", N},
        {26, "tone", N},        {27, "sepia", N},       {28, "paste", N},        {29, "pastescaled", N},
        {30, "crossfade", N},   {31, "diffmask", N},    {32, "eqmask", N},       {33, "trim", N},
        {34, "margins", N},     {35, "brightness", N},  {36, "threshold", N},    {37, "flip", N},
        {38, "mirror", N},      {39, "mosaic", N},      {40, "blur", N},         {41, "shuffle", N},
        {42, "negative", N},    {43, "fillcolour", N},  {44, "fillalpha", N},    {45, "fillargb", N},
        {46, "style", N},       {47, "drawtext", N},    {48, "copyall", N},      {49, "copy", N},
        {50, "swap", N},        {51, "swapall", N},     {52, "sprite", N}}},
      {kCommandLayerDel, "LAYERDEL", {{0, "path", S}}},
      {kCommandLayerGet, "LAYERGET",
       {{0, "path", S},         {1, "exists", N},       {2, "visible", N},       {3, "opacity", N},
        {4, "posx", N},         {5, "posy", N},         {6, "priority", N},      {8, "masklevel", N},
        {9, "mask", N},         {10, "masksoftness", N}, {11, "blend", N},       {12, "width", N},
        {13, "height", N},      {14, "colourat", N},    {15, "alphaat", N},      {16, "pixelat", N},
        {17, "colour", N},      {18, "bounds", N},      {19, "result", N},       {20, "x", N},
        {21, "y", N}}},
      {kCommandClipSet, "CLIPSET", {{0, "set", N}, {1, "text", S}}},
      {kCommandClipGet, "CLIPGET", {{0, "get", N}, {1, "result", N}}},
      {kCommandCsvRead, "CSVREAD", {{0, "file", S}, {1, "line", N}, {2, "result", N}}},
      {kCommandCsvCount, "CSVCOUNT", {{0, "file", S}, {1, "lines", N}, {2, "fields", N}, {3, "result", N}}},
      {kCommandNop09, "NOP09", {}},
      {kCommandMsgBox, "MSGBOX",
       {{0, "text", S},         {1, "caption", S},      {9, "default", S},       {10, "inputresult", N},
        {11, "answer", N},      {13, "okcancel", N},    {14, "yesno", N},        {15, "yesnocancel", N},
        {16, "input", N},       {17, "limit", N},       {18, "button", N, 6},    {19, "icon", N}}},
      {kCommandElseIf, "ELSEIF", {{0, "condition", N}, {1, "next", U}}},
      {kCommandEnd, "END", {{0, "code", N}}},
      {kCommandSwitchSet, "SWITCHSET", numbered(2, 100, "switch", N)},
      {kCommandArgCheck14, "ARGCHECK14", {}},
      {kCommandFileOp, "FILEOP",
       {{0, "path", S},         {1, "destination", S},  {2, "folder", S},        {3, "makefolder", N},
        {4, "copy", N},         {5, "delete", N},       {6, "open", N},          {7, "run", N},
        {8, "parameters", S},   {9, "quality", N},      {10, "layer", S},        {11, "bmp", N},
        {12, "png", N},         {13, "jpeg", N},        {14, "cachegroup", N},   {15, "cachegroup2", N}}},
      {kCommandFileGet, "FILEGET",
       {{0, "folder", S},       {1, "file", S},         {2, "image", S},         {3, "sound", S},
        {4, "exists", N},       {5, "size", N},         {6, "program", N},       {7, "result", N}}},
      {kCommandPlayerOpen, "PLAYEROPEN",
       {{0, "file", S}, {1, "start", N}, {2, "x", N}, {3, "y", N}, {4, "width", N}, {5, "height", N}, {6, "mode", N}}},
      {kCommandPlayerClose, "PLAYERCLOSE", {}},
      {kCommandPlayerGet, "PLAYERGET",
       {{0, "playing", N},      {1, "variable", N},     {2, "x", N},             {3, "y", N},
        {4, "width", N},        {5, "height", N},       {6, "position", N},      {7, "mode", N},
        {8, "status", N},       {9, "result", N}}},
      {kCommandRealDef, "REALDEF", {{0, "variable", R}, {1, "value", R}}},
      {kCommandFontSet, "FONTSET",
       {{0, "slot", N},         {1, "font", N, 2},      {2, "face", S},          {3, "smooth", N},
        {4, "colour", N, 24},   {5, "colour2", N, 23},  {6, "fillmode", N, 3},   {7, "width", N, 11},
        {8, "height", N, 11},   {9, "bold", N, 3}}},
      {kCommandFontGet, "FONTGET",
       {{0, "font", N},         {1, "face", N},         {2, "smooth", N},        {3, "colour", N},
        {4, "colour2", N},      {5, "fillmode", N},     {6, "width", N},         {7, "height", N},
        {8, "bold", N},         {9, "fontcount", N},    {10, "selector10", N},   {11, "fontscript", N},
        {12, "advance", N},     {13, "cellheight", N},  {15, "text", S},         {16, "result", N}}},
      {kCommandFpsSet, "FPSSET", {{0, "fps", N, 2}, {1, "skip", N}}},
      {kCommandGoto, "GOTO", {{0, "label", S}}},
      {kCommandGosub, "GOSUB", join({{{0, "label", S}}, numbered(1, 10, "int", N), numbered(11, 10, "real", R),
                          numbered(21, 10, "str", S)})},
      {kCommandIf, "IF", {{0, "condition", N}, {1, "next", U}, {2, "end", U}}},
      {kCommandElse, "ELSE", {}},
      {kCommandIfBreak, "IFBREAK", {{0, "levels", N}}},
      {kCommandIfRedo, "IFREDO", {{0, "levels", N}}},
      {kCommandIfEnd, "IFEND", {}},
      {kCommandSysSet, "SYSSET", {{0, "keyboard", N}, {1, "joystick", N}, {2, "mouse", N}}},
      {kCommandIntDef, "INTDEF", {{0, "variable", R}, {1, "value", N}}},
      {kCommandNop37, "NOP37", {}},
      {kCommandLabelGet, "LABELGET", {{0, "label", S}, {1, "result", N}, {2, "get", N}}},
      {kCommandLet, "LET", {{0, "target", R}, {1, "value", R}}},
      {kCommandLoad, "LOAD", {{0, "file", S}, {1, "block", N, 15}, {2, "variable", N}, {3, "layer", S}}},
      {kCommandLoop, "LOOP", {{0, "count", N}, {1, "end", U}}},
      {kCommandLoopBreak, "LOOPBREAK", {{0, "levels", N}}},
      {kCommandLoopNext, "LOOPNEXT", {{0, "levels", N}}},
      {kCommandLoopEnd, "LOOPEND", {}},
      {kCommandMath, "MATH",
       {{0, "result", N},       {1, "x", R},            {2, "y", R},             {3, "text", S},
        {4, "sin", N},          {5, "asin", N},         {6, "sinh", N},          {7, "cos", N},
        {8, "acos", N},         {9, "cosh", N},         {10, "tan", N},          {11, "atan", N},
        {12, "atan2", N},       {13, "tanh", N},        {14, "sqrt", N},         {15, "abs", N},
        {16, "exp", N},         {17, "log", N},         {18, "log10", N},        {19, "pow", N},
        {20, "random", N},      {21, "crc", N}}},
      {kCommandProject, "PROJECT", {{0, "integers", N}, {1, "reals", N}}},
      {kCommandMenuItemSet, "MENUITEMSET",
       {{0, "path", S}, {1, "caption", S}, {2, "priority", N}, {3, "present", N}, {4, "enabled", N},
        {5, "checked", N}, {6, "id", N}}},
      {kCommandMenuShow, "MENUSHOW", {{0, "path", S}, {1, "show", N}}},
      {kCommandMenuItemDel, "MENUITEMDEL", {{0, "path", S}}},
      {kCommandMenuItemGet, "MENUITEMGET",
       {{0, "result", N}, {1, "path", S}, {2, "caption", N}, {3, "exists", N}, {4, "priority", N},
        {5, "present", N}, {6, "enabled", N}, {7, "checked", N}, {8, "id", N}}},
      {kCommandArgCheck52, "ARGCHECK52", {}},
      {kCommandArgCheck53, "ARGCHECK53", {}},
      {kCommandArgCheck54, "ARGCHECK54", {}},
      {kCommandCursorSet, "CURSORSET",
       {{0, "mode", N},         {1, "hidedelay", N},    {2, "revealmove", N},    {3, "revealbutton", N},
        {4, "revealwheel", N},  {5, "x", N},            {6, "y", N},             {7, "shape", N},
        {8, "hotx", N},         {9, "hoty", N},         {10, "layer", S}}},
      {kCommandMoviePlay, "MOVIEPLAY",
       {{0, "file", S}, {1, "play", N}, {2, "x", N}, {3, "y", N}, {4, "width", N}, {5, "height", N},
        {6, "volume", N, 11}}},
      {kCommandMovieStop, "MOVIESTOP", {}},
      {kCommandMovieGet, "MOVIEGET",
       {{0, "playing", N}, {1, "x", N}, {2, "y", N}, {3, "width", N}, {4, "height", N}, {5, "volume", N},
        {6, "filekind", S}, {7, "result", N}}},
      {kCommandArgCheck59, "ARGCHECK59", {}},
      {kCommandNop60, "NOP60", {}},
      {kCommandRegGet, "REGGET", {{0, "key", S}, {1, "value", S}, {2, "result", N}}},
      {kCommandReturn, "RETURN", join({numbered(0, 10, "int", N), numbered(10, 10, "real", R), numbered(20, 10, "str", S)})},
      {kCommandNop63, "NOP63", {}},
      {kCommandMessageEnd, "MSGEND", {{0, "mark", U}}},
      {kCommandNop65, "NOP65", {}},
      {kCommandNop66, "NOP66", {}},
      {kCommandNop67, "NOP67", {}},
      {kCommandSave, "SAVE", {{0, "file", S}, {1, "block", N, 15}, {2, "variable", N}, {3, "layer", S}}},
      {kCommandMemSaveClear, "MEMSAVECLEAR", {}},
      {kCommandArgCheck71, "ARGCHECK71", {}},
      {kCommandSoundSet, "SOUNDSET",
       {{0, "path", S},         {1, "audible", N},      {2, "file", S},          {3, "play", N},
        {4, "pause", N},        {5, "fade", N},         {6, "start", N},         {7, "loopstart", N},
        {8, "end", N},          {9, "loops", N},        {10, "volume", N, 11},   {11, "pan", N, 13},
        {12, "frequency", N, 13}}},
      {kCommandSoundDel, "SOUNDDEL", {{0, "path", S}}},
      {kCommandSoundGet, "SOUNDGET",
       {{0, "path", S},         {1, "loaded", N},       {2, "audible", N},       {3, "playing", N},
        {4, "paused", N},       {5, "volume", N},       {6, "pan", N},           {7, "frequency", N},
        {8, "file", N},         {9, "format", N},       {10, "start", N},        {11, "loopstart", N},
        {12, "end", N},         {13, "loops", N},       {14, "passes", N},       {15, "position", N},
        {16, "length", N},      {17, "channels", N},    {18, "bits", N},         {19, "rate", N},
        {20, "bytespersecond", N}, {21, "bytespersecond2", N}, {22, "result", N}}},
      {kCommandStrDef, "STRDEF", {{0, "variable", R}, {1, "value", S}}},
      {kCommandTimerSet, "TIMERSET",
       {{0, "nosaver", N}, {1, "keeprunning", N}, {2, "timer1", N}, {3, "timer2", N}, {4, "timer3", N},
        {5, "timer4", N}}},
      {kCommandTaskSet, "TASKSET", join({{{0, "path", S}, {1, "enabled", N}, {2, "running", N}, {3, "priority", N}},
                            numbered(4, 10, "int", N), numbered(14, 10, "real", R),
                            {{34, "label", S}, {35, "state", S}, {37, "pass", N}}})},
      {kCommandTaskEnd, "TASKEND", {{0, "path", S}}},
      {kCommandTaskGet, "TASKGET",
       {{0, "path", S},         {1, "result", N},       {2, "exists", N},        {3, "enabled", N},
        {4, "running", N},      {5, "priority", N},     {6, "script", N},        {7, "scriptnumber", N},
        {8, "line", N},         {9, "callerscript", N}, {10, "callerscriptnumber", N}, {11, "callerline", N},
        {12, "mark1", N},       {13, "mark2", N},       {16, "ifdepth", N},      {17, "calldepth", N},
        {18, "loopdepth", N},   {19, "state", N}}},
      {kCommandMsgSet, "MSGSET",
       {{0, "layer", S},        {1, "mode", N},         {2, "advance1", N},      {3, "advance2", N},
        {4, "advance3", N},     {5, "advance4", N},     {6, "skip1", N},         {7, "skip2", N},
        {8, "skip3", N},        {9, "skip4", N},        {10, "speed", N},        {11, "newline", N},
        {12, "page", N},        {13, "newline2", N},    {14, "page2", N},        {15, "clickwait", N},
        {16, "clear", N},       {17, "endnewline", N},  {18, "endpage", N},      {19, "endclick", N}}},
      {kCommandMsgGet, "MSGGET",
       {{1, "mode", N}, {2, "penx", N}, {3, "peny", N}, {4, "clickwaiting", N}, {5, "endnewline", N},
        {6, "endpage", N}, {7, "endclick", N}, {8, "result", N}}},
      {kCommandTraySet, "TRAYSET", {{0, "show", N}, {1, "tooltip", S}, {2, "icon", S}, {3, "menu", S}}},
      {kCommandArgCheck83, "ARGCHECK83", {}},
      {kCommandArrayOp, "ARRAYOP",
       {{0, "source", R},       {1, "destination", R},  {2, "delete", N},        {3, "cut", N},
        {4, "start", N},        {5, "count", N},        {6, "convert", N},       {7, "upper", N},
        {8, "mbupper", N},      {9, "lower", N},        {10, "mblower", N},      {11, "fullwidth", N},
        {12, "halfwidth", N},   {13, "resize", N},      {14, "insert", N},       {15, "remove", N}}},
      {kCommandVarGet, "VARGET",
       join({{{0, "variable", R}, {1, "result", N}, {2, "type", N}, {3, "charclass", N}, {4, "dimensions", N}},
             numbered(5, 8, "size", N),
             {{13, "length", N}, {14, "find", N}, {15, "findint", N}, {16, "findreal", R}, {17, "findtext", S},
              {18, "from", N}}})},
      {kCommandTextValue, "TEXTVALUE", {{0, "value", R}}},
      {kCommandWait, "WAIT", {{0, "frames", N}, {1, "ms", N}}},
      {kCommandWinSet, "WINSET",
       {{0, "window", N, 5},    {1, "title", S},        {2, "translucency", N},  {3, "shown", N},
        {4, "x", N},            {5, "y", N},            {6, "zorder", N, 5},     {7, "width", N},
        {8, "height", N},       {9, "aspectwidth", N},  {10, "aspectheight", N}, {11, "foreground", N},
        {12, "maximizebox", N}, {13, "screenmode", N},  {14, "minimize", N},     {15, "maximize", N},
        {16, "canminimize", N}, {17, "canmaximize", N}, {18, "close", N, 5},     {19, "flashcount", N},
        {20, "flashinterval", N}, {21, "layer", S},     {22, "menu", S},         {23, "shape", S},
        {24, "drag", S},        {25, "resizable", N}}},
      {kCommandWinHide, "WINHIDE", {{0, "window", N, 5}}},
      {kCommandWinGet, "WINGET",
       {{0, "window", N, 5},    {1, "result", N},       {2, "exists", N},        {3, "translucency", N},
        {4, "shown", N},        {5, "active", N},       {6, "title", N},         {7, "left", N},
        {8, "top", N},          {10, "width", N},       {11, "height", N},       {12, "clientwidth", N},
        {13, "clientheight", N}, {14, "monitor", N},    {15, "fullscreen", N},   {16, "maximized", N},
        {17, "minimized", N}}},
      {kCommandText, "TEXT", {{0, "text", R}}},
      {kCommandAnimSet, "ANIMSET", {{0, "layer", S}, {1, "file", S}, {2, "frame", N}}},
      {kCommandAnimFree, "ANIMFREE", {}},
      {kCommandAnimGet, "ANIMGET", {{0, "result", N}, {1, "frames", N}, {2, "word1", N}, {3, "word2", N}, {4, "word3", N}}},
  };
}

// Texts of the C library's error numbers 0..36 as this platform numbers them.
constexpr const char* kErrnoTexts[kErrnoTextCount] = {
    "Success", "Operation not permitted", "No such file or directory", "No such process",
    "Interrupted system call", "Input/output error", "No such device or address", "Argument list too long",
    "Exec format error", "Bad file descriptor", "No child processes", "Resource temporarily unavailable",
    "Cannot allocate memory", "Permission denied", "Bad address", "Block device required",
    "Device or resource busy", "File exists", "Invalid cross-device link", "No such device", "Not a directory",
    "Is a directory", "Invalid argument", "Too many open files in system", "Too many open files",
    "Inappropriate ioctl for device", "Text file busy", "File too large", "No space left on device",
    "Illegal seek", "Read-only file system", "Too many links", "Broken pipe",
    "Numerical argument out of domain", "Numerical result out of range", "Resource deadlock avoided",
    "File name too long"};

// Input codes behind the key system variables: entry i serves variables 112 + i,
// 246 + i and 380 + i. First the eight codes of "any key" and the mouse, then the
// sampled keyboard keys in their polling order; unused entries name code 255,
// which is never stepped.
std::array<uint8_t, kInputCodeMapSize> inputCodeMap() {
  std::array<uint8_t, kInputCodeMapSize> map;
  // The array has no defined contents until this line. Zero could not mark an unused entry,
  // because 0 is itself the first code in the list below.
  map.fill(255);
  // The position in this list decides which variables a code serves, so inserting or removing a
  // code in the middle moves every later key to other variables. These first 16 codes take entries
  // 0 to 15; code 13, for example, is entry 10 and serves variables 122, 256 and 390.
  std::vector<int> codes = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 13, 16, 17, 18, 19, 27};
  // Both ends are included: range(32, 40) adds nine codes, entries 16 to 24.
  auto range = [&](int from, int to) {
    for (int code = from; code <= to; ++code) codes.push_back(code);
  };
  range(32, 40);
  range(44, 57);
  // Code 65 lands at entry 39, behind 16 + 9 + 14 earlier codes, and so serves variables 151, 285
  // and 419.
  range(65, 90);
  range(96, 135);
  range(144, 145);
  range(160, 165);
  range(186, 192);
  range(219, 222);
  // This is entry 124, the last one used. A further code appended after it leaves the variables of
  // the existing keys alone.
  codes.push_back(226);
  // The loop runs over the codes and not over the map, so the list, now 125 codes long, must not
  // outgrow kInputCodeMapSize. Entries past the list keep the 255 from the fill.
  for (size_t i = 0; i < codes.size(); ++i) map[i] = static_cast<uint8_t>(codes[i]);
  return map;
}

// Works in two layers: first every position gets a placeholder, then the rows overwrite the
// positions they define. This keeps the vectors free of gaps, which matters because a position is
// the only thing that says which command or argument an entry is.
CommandDefinitionFile buildStandardSet() {
  CommandDefinitionFile file;
  const std::vector<Row> table = rows();
  int last = 0;
  // The highest id sets the size of the file, so a new row with a higher id lengthens it by itself
  // and the ids in between become placeholders.
  for (const Row& row : table) last = std::max(last, row.id);
  file.commands.resize(last + 1);
  // Runs before the rows are applied, or it would wipe out their names. Id 24, which has no row,
  // stays "UNUSED24" with an empty argument list.
  for (int id = 0; id <= last; ++id) file.commands[id].name = "UNUSED" + std::to_string(id);
  for (const Row& row : table) {
    // The reference stays valid through the loop body because the vector got its full size above
    // and is not resized again.
    CommandDefinition& command = file.commands[row.id];
    command.name = row.name;
    int count = 0;
    // The count comes from the highest index, not from the number of arguments listed. LAYERDEF
    // goes up to index 36 and so gets 37 descriptors, although its row names fewer.
    for (const Arg& arg : row.arguments) count = std::max(count, arg.index + 1);
    command.arguments.resize(count);
    // Indices the row skips keep this placeholder. In LAYERDEF these are 8 to 12 and 32, named
    // "reserved8" and so on, with kind U and no range check.
    for (int i = 0; i < count; ++i) command.arguments[i] = {"reserved" + std::to_string(i), U, 0};
    for (const Arg& arg : row.arguments) command.arguments[arg.index] = {arg.name, arg.kind, arg.range};
  }
  // The index is the error number itself, so the order of the texts must not change: entry 2 is
  // "No such file or directory", entry 13 "Permission denied".
  for (int i = 0; i < kErrnoTextCount; ++i) file.errnoTexts[i] = kErrnoTexts[i];
  file.inputCodeMap = inputCodeMap();
  return file;
}

}  // namespace

// The static is built on the first call, and the language guarantees that this happens once even
// when several threads call together. The reference stays valid until the program shuts down, so
// callers may keep it without a copy.
const CommandDefinitionFile& standardCommandDefinitions() {
  static const CommandDefinitionFile file = buildStandardSet();
  return file;
}

// Goes through the commands in id order and returns the first match, so if a game's own file gives
// two commands the same name, the lower id wins. Placeholders take part as well: "unused24" finds
// id 24 in the standard set.
int findCommand(const CommandDefinitionFile& commands, std::string_view name) {
  for (size_t id = 0; id < commands.commands.size(); ++id) {
    if (equalsIgnoreAsciiCase(commands.commands[id].name, name)) return static_cast<int>(id);
  }
  return -1;
}

// The index returned is the one records carry, so it can be stored directly as a record's
// descriptor. As with commands, the first match wins and placeholder names are found too:
// "reserved8" of LAYERDEF gives 8, an argument of kind U.
int findDescriptor(const CommandDefinition& command, std::string_view name) {
  for (size_t i = 0; i < command.arguments.size(); ++i) {
    if (equalsIgnoreAsciiCase(command.arguments[i].name, name)) return static_cast<int>(i);
  }
  // Index 0 is a valid result, so callers must compare with -1 and not test for zero.
  return -1;
}

}  // namespace tamsel::tmasm
