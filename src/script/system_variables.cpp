/*
 * Maps system variable numbers to small reader and store functions that fetch their values from
 * the runtime when called. The compiler builds one table indexed by number, first from the rows,
 * then from the blocks of keys that go through the input-code map. The access functions at the end
 * look a number up, test the function pointer for the wanted type and call it. A missing reader
 * gives 0, 0.0 or "", a missing store gives -1. No value is cached here, so a script sees the
 * state as it is at the moment of each read.
 */
#include "script/system_variables.h"

#include <array>
#include <string_view>
#include <utility>

#include "app/runtime.h"
#include "platform/machine.h"
#include "platform/text_encoding.h"
#include "script/task_variables.h"
#include "shared/text_format.h"

namespace tamsel {
namespace {

// One past the highest number: user variables start at 1000, so the two ranges never meet.
constexpr uint32_t kSystemVariableCount = 1000;

// Host folders are UTF-8; scripts see Shift-JIS. A folder ends in "/" so that a
// script can append a file name.
size_t copyFolder(const std::string& utf8, char* out, size_t capacity) {
  // The last character is tested after the conversion. That works on bytes because '/' (0x2F)
  // never occurs as the second byte of a Shift-JIS character. An empty folder stays empty, since
  // adding the separator would turn it into the root "/".
  std::string text = utf8ToCp932(utf8);
  if (!text.empty() && text.back() != '/') text += '/';
  return copyText(text, out, capacity);
}

// --- integers ---------------------------------------------------------------------

// Date and time: elements 0..7 now, 8..15 the start time (year, month, day, day of
// the week, hour, minute, second, millisecond).
int64_t dateAndTime(Runtime& rt, int64_t element) {
  // The range check must come before the remainder below, which would be negative for a negative
  // element. Element 13 takes the start time and 13 % 8 = 5, its minute. The current time is
  // fetched anew for each read, so two fields read one after the other can lie on both sides of a
  // change of minute.
  if (element < 0 || element > 15) return 0;
  const LocalTime t = element < 8 ? localTimeNow() : rt.app.startTime;
  const int fields[8] = {t.year, t.month, t.day, t.weekday, t.hour, t.minute, t.second, t.millisecond};
  return fields[element % 8];
}

// Element 0: the millisecond clock; 1..4: the script timers.
int64_t clockAndTimers(Runtime& rt, int64_t element) {
  return element == 0 ? static_cast<int64_t>(platformNow(rt.platform)) : scriptTimerValue(rt, element);
}

// The table wants one signature for all integer readers, so those that hold a single value take an
// element and ignore it: each element reads the same.
int64_t osCode(Runtime& rt, int64_t) { return rt.app.osCode; }
int64_t soundEnabled(Runtime& rt, int64_t) { return rt.settings.soundEnabled ? 1 : 0; }
// Inverted on purpose of the variable's sense: it reads 1 when the folder cannot be written.
int64_t gameFolderReadOnly(Runtime& rt, int64_t) { return rt.app.gameFolderWritable ? 0 : 1; }
int64_t debugMode(Runtime& rt, int64_t) { return rt.settings.debugMode ? 1 : 0; }
int64_t argumentCount(Runtime& rt, int64_t) { return rt.app.argumentCount; }
int64_t constant999(Runtime&, int64_t) { return 999; }
int64_t compilerVersion(Runtime&, int64_t) { return 466; }
int64_t desktopDepth(Runtime& rt, int64_t) { return rt.app.desktop.bitsPerPixel; }
int64_t desktopWidth(Runtime& rt, int64_t) { return rt.app.desktop.width; }
int64_t desktopHeight(Runtime& rt, int64_t) { return rt.app.desktop.height; }
int64_t userSlot10(Runtime& rt, int64_t) { return rt.settings.publishedUserValue; }
int64_t publishedCount(Runtime& rt, int64_t) { return rt.script.compiled.publishedCount; }

// Physical memory (5 total bytes, 6 load in percent, 7 available bytes).
int64_t totalMemory(Runtime&, int64_t) { return static_cast<int64_t>(memoryStatus().totalBytes); }
// Each of the three memory variables asks for the status again, so values read one after another
// need not belong to the same moment.
int64_t memoryLoad(Runtime&, int64_t) { return memoryStatus().loadPercent; }
int64_t availableMemory(Runtime&, int64_t) { return static_cast<int64_t>(memoryStatus().availableBytes); }

// Cursor position in window 0..3 from the last input snapshot.
template <int Window>
int64_t cursorX(Runtime& rt, int64_t) { return rt.display.windows[Window].mouseX; }
// The window is a template argument, so that each window has its own plain function for the table.
// Numbers 98 and 99 both read window 0's x, and 103 and 104 both its y.
template <int Window>
int64_t cursorY(Runtime& rt, int64_t) { return rt.display.windows[Window].mouseY; }

// Values the window events keep, which scripts read and reset: the window requests
// (82..85), the last menu command (97), key (110) and mouse button (111).
int64_t& maximizeRequest(Runtime& rt) { return rt.display.maximizeRequest; }
int64_t& minimizeRequest(Runtime& rt) { return rt.display.minimizeRequest; }
int64_t& closeRequest(Runtime& rt) { return rt.display.closeRequest; }
int64_t& titleDoubleClick(Runtime& rt) { return rt.display.titleDoubleClick; }
int64_t& lastMenuCommand(Runtime& rt) { return rt.app.input.lastMenuCommand; }
// The accessor is a template argument and returns a reference, so one accessor serves both the
// reader and the store of a value.
template <int64_t& (*Value)(Runtime&)>
int64_t readValue(Runtime& rt, int64_t) { return Value(rt); }
template <int64_t& (*Value)(Runtime&)>
int storeValue(Runtime& rt, int64_t, int64_t value) {
  Value(rt) = value;
  return 0;
}
int64_t lastKeyCode(Runtime& rt, int64_t) { return rt.app.input.lastKeyCode; }
// Keeps the low 32 bits only: storing 4294967297 leaves 1. The mouse button store below does the
// same.
int storeLastKeyCode(Runtime& rt, int64_t, int64_t value) {
  rt.app.input.lastKeyCode = static_cast<int32_t>(value);
  return 0;
}
int64_t lastMouseButton(Runtime& rt, int64_t) { return rt.app.input.lastMouseButton; }
int storeLastMouseButton(Runtime& rt, int64_t, int64_t value) {
  rt.app.input.lastMouseButton = static_cast<int32_t>(value);
  return 0;
}

// Dropped files: the count (15; a smaller count forgets the names beyond it) and the
// names by element (14).
int64_t droppedCount(Runtime& rt, int64_t) { return static_cast<int64_t>(rt.app.input.droppedFiles.size()); }
// Can only shorten the list. With 5 files, storing 2 keeps the first two, 9 changes nothing and -1
// empties the list; the test for a positive value keeps a negative one from becoming a huge size.
// It returns 0 in each case, so a count that is too large is no error.
int storeDroppedCount(Runtime& rt, int64_t, int64_t value) {
  auto& files = rt.app.input.droppedFiles;
  if (value < static_cast<int64_t>(files.size())) files.resize(value > 0 ? static_cast<size_t>(value) : 0);
  return 0;
}
size_t droppedFile(Runtime& rt, int64_t element, char* out, size_t capacity) {
  const auto& files = rt.app.input.droppedFiles;
  const bool exists = element >= 0 && element < static_cast<int64_t>(files.size());
  return copyText(exists ? std::string_view(files[static_cast<size_t>(element)]) : "", out, capacity);
}

// Input states: 109 by input code (element 1..1023); 241..244 a direction and 245 a
// button of a joystick, 375..379 their press counters. An element outside its range
// reads 0 and takes no value.
int64_t codeOfElement(int64_t element) { return element >= 1 && element < kInputCodeCount ? element : -1; }
// The code functions turn an element into an index for the counter arrays, with -1 for an element
// out of range. Whoever calls them must test for -1 before indexing.
template <int Direction>
int64_t codeOfJoystickDirection(int64_t joystick) {
  return joystick >= 0 && joystick < kMaxJoysticks ? kJoystickCodeBase + kJoystickCodesEach * joystick + Direction
                                                   : -1;
}
// Buttons are numbered through all joysticks, 32 to each, and their codes follow the four
// direction codes. Element 35 is button 3 of joystick 1: 35 / 32 = 1 and 35 % 32 = 3.
int64_t codeOfJoystickButton(int64_t element) {
  return element >= 0 && element < kMaxJoysticks * 32
             ? kJoystickCodeBase + 4 + kJoystickCodesEach * (element / 32) + element % 32
             : -1;
}
// One body serves each combination of code function and counter array; both are fixed at compile
// time, which leaves a plain function for the table.
template <int64_t (*Code)(int64_t), bool Presses>
int64_t inputCounter(Runtime& rt, int64_t element) {
  const int64_t code = Code(element);
  if (code < 0) return 0;
  return Presses ? rt.app.input.pressCounter[code] : rt.app.input.stateCounter[code];
}
// Returns 0 even when the element is out of range and nothing was written, so the caller cannot
// tell this from a real store. A variable without a store gives -1 instead.
template <int64_t (*Code)(int64_t), bool Presses>
int storeInputCounter(Runtime& rt, int64_t element, int64_t value) {
  const int64_t code = Code(element);
  // The conditional names the chosen array element itself, not a copy, so the assignment writes
  // into the counter.
  if (code >= 0) (Presses ? rt.app.input.pressCounter[code] : rt.app.input.stateCounter[code]) = value;
  return 0;
}
template <int64_t (*Code)(int64_t), bool Presses>
constexpr SystemVariableFunctions counterRow() {
  return {.integer = inputCounter<Code, Presses>, .storeInteger = storeInputCounter<Code, Presses>};
}

// Keys by the input-code map of the compiled files: variable 112 + i is the state
// counter, 246 + i the press counter and 380 + i the input code of map entry i.
template <size_t Entry, bool Presses>
int64_t mappedCounter(Runtime& rt, int64_t) {
  // The map is consulted at each read, not when the table is built, so the constant table works
  // with whatever map the compiled files bring. For variable 117, Entry is 5; if that entry holds
  // code 40, the result is the state counter that element 40 of variable 109 reads too.
  const uint8_t code = rt.script.compiled.inputCodeMap[Entry];
  return Presses ? rt.app.input.pressCounter[code] : rt.app.input.stateCounter[code];
}
template <size_t Entry, bool Presses>
int storeMappedCounter(Runtime& rt, int64_t, int64_t value) {
  // Writes the counter of the input code, not one belonging to the entry. Map entries with the
  // same code therefore change together, as does the matching element of variable 109.
  const uint8_t code = rt.script.compiled.inputCodeMap[Entry];
  (Presses ? rt.app.input.pressCounter[code] : rt.app.input.stateCounter[code]) = value;
  return 0;
}
template <size_t Entry>
int64_t mappedCode(Runtime& rt, int64_t) { return rt.script.compiled.inputCodeMap[Entry]; }

// Expands the index sequence into one reader and one store for each map entry. The entry has to be
// part of the function because the table passes only the element at run time.
template <bool Presses, size_t... Entry>
constexpr std::array<SystemVariableFunctions, sizeof...(Entry)> mappedCounters(std::index_sequence<Entry...>) {
  return {SystemVariableFunctions{.integer = mappedCounter<Entry, Presses>,
                                  .storeInteger = storeMappedCounter<Entry, Presses>}...};
}
// These rows get no store, so assigning to a mapped code is refused with -1.
template <size_t... Entry>
constexpr std::array<SystemVariableFunctions, sizeof...(Entry)> mappedCodes(std::index_sequence<Entry...>) {
  return {SystemVariableFunctions{.integer = mappedCode<Entry>}...};
}

// A run of consecutive numbers starting at `first`. It only points at its functions, which stay
// valid because the arrays below live as long as the program.
struct MappedBlock {
  uint32_t first;
  const SystemVariableFunctions* functions;
  uint32_t count;
};
constexpr auto kMappedStates = mappedCounters<false>(std::make_index_sequence<129>());   // 112..240
constexpr auto kMappedPresses = mappedCounters<true>(std::make_index_sequence<129>());   // 246..374
// One entry fewer than the two above: 380 + 127 = 507, and 508 already belongs to the joystick
// codes. A 129th entry would replace that row, since the blocks are written after the rows.
constexpr auto kMappedCodes = mappedCodes(std::make_index_sequence<128>());              // 380..507
constexpr MappedBlock kMappedBlocks[] = {
    {112, kMappedStates.data(), kMappedStates.size()},
    {246, kMappedPresses.data(), kMappedPresses.size()},
    {380, kMappedCodes.data(), kMappedCodes.size()},
};

// Input codes of joystick directions (508..511) and buttons (512).
template <uint32_t Direction>
int64_t joystickDirectionCode(Runtime&, int64_t joystick) { return 384 + 36 * joystick + Direction; }
// The same split as for button states, with the numbers written out: element 35 gives 388 + 36 * 1
// + 3 = 427. It only computes a code and does not look at any joystick.
int64_t joystickButtonCode(Runtime&, int64_t element) { return 388 + 36 * (element / 32) + element % 32; }

// --- reals ------------------------------------------------------------------------

double pi(Runtime&, int64_t) { return 3.141592653589793; }

// --- texts ------------------------------------------------------------------------

size_t commandLine(Runtime& rt, int64_t element, char* out, size_t capacity) {
  // Nine arguments can be read, elements 0 to 8; the check keeps other elements from indexing the
  // list, and they read as "".
  return copyText(element >= 0 && element <= 8 ? std::string_view(rt.app.arguments[element]) : "", out, capacity);
}
size_t gameFolder(Runtime& rt, int64_t, char* out, size_t capacity) {
  return copyFolder(rt.app.gameFolder, out, capacity);
}
size_t workFolder(Runtime& rt, int64_t, char* out, size_t capacity) {
  return copyFolder(rt.app.workFolder, out, capacity);
}
// The pending message's text and its step codes, zero-terminated in the display.
size_t messageText(Runtime& rt, int64_t, char* out, size_t capacity) {
  const MessageState& m = rt.commands.message;
  // The length comes from the message state, so the text is not searched for a terminator.
  return copyText(std::string_view(m.text.data(), static_cast<size_t>(m.textLength)), out, capacity);
}
size_t messageStepCodes(Runtime& rt, int64_t, char* out, size_t capacity) {
  const MessageState& m = rt.commands.message;
  std::string codes;
  // One byte for each step, in step order, so position i of the text belongs to step i.
  for (int32_t i = 0; i < m.stepCount; ++i) codes += static_cast<char>(m.steps[static_cast<size_t>(i)].code);
  return copyText(codes, out, capacity);
}
size_t saveFolder(Runtime&, int64_t, char* out, size_t capacity) { return copyText("save\\", out, capacity); }
// Converted but, unlike the game and work folders, not passed through copyFolder: no "/" is added
// here. The documents folder is handled the same way.
size_t applicationDataFolder(Runtime& rt, int64_t, char* out, size_t capacity) {
  return copyText(utf8ToCp932(rt.app.applicationDataFolder), out, capacity);
}
size_t documentsFolder(Runtime& rt, int64_t, char* out, size_t capacity) {
  return copyText(utf8ToCp932(rt.app.documentsFolder), out, capacity);
}
// Only the low byte of the element counts: 321 gives the same character as 65, "A", and -1 gives
// byte 255. Byte 0 becomes an empty text, as it would otherwise be a terminator inside the result.
size_t byteCharacter(Runtime&, int64_t element, char* out, size_t capacity) {
  const char byte = static_cast<char>(element & 0xFF);
  return copyText(std::string_view(&byte, byte == 0 ? 0 : 1), out, capacity);
}
template <TreeBase Tree>
size_t basePath(Runtime& rt, int64_t, char* out, size_t capacity) {
  return copyText(treeBasePath(rt, Tree), out, capacity);
}
// Replaces the whole path through the same reference the reader uses, so the next read shows the
// new text. Only the layer and menu rows use this store; the sound and task paths can be read but
// not assigned.
template <TreeBase Tree>
int storeBasePath(Runtime& rt, int64_t, const std::string& text) {
  treeBasePath(rt, Tree) = text;
  return 0;
}

// Values scripts may assign whose owners do not keep them yet: accepted, dropped.
int acceptText(Runtime&, int64_t, const std::string&) { return 0; }

// --- the table ----------------------------------------------------------------------

struct Row {
  // Both ends are included; a single number has the same value in `first` and `last`.
  uint16_t first;
  uint16_t last;
  // A row names only the functions its variable has. The others keep their defaults, and the
  // access functions take a null pointer to mean that the variable has no such type or cannot be
  // assigned.
  SystemVariableFunctions functions;
};

// One row per number or range. Numbers without a row read as 0, 0.0 or "".
// Still unwired (their owners keep no such state yet): 3 (graphics interface
// version). 87 and 88 accept a text but keep the message as it is. 53 and 57 are
// not defined. The keys of the input-code map (112..240, 246..374, 380..507) follow the table below.
constexpr Row kRows[] = {
    {0, 0, {.integer = dateAndTime}},
    {1, 1, {.integer = clockAndTimers}},
    {2, 2, {.integer = osCode}},
    {4, 4, {.integer = soundEnabled}},
    {5, 5, {.integer = totalMemory}},
    {6, 6, {.integer = memoryLoad}},
    {7, 7, {.integer = availableMemory}},
    {9, 9, {.integer = gameFolderReadOnly}},
    {10, 10, {.real = pi}},
    {11, 11, {.integer = debugMode}},
    {12, 12, {.text = commandLine}},
    {13, 13, {.integer = argumentCount}},
    {14, 14, {.text = droppedFile}},
    {15, 15, {.integer = droppedCount, .storeInteger = storeDroppedCount}},
    {48, 48, {.integer = innermostLoopCounter}},
    {49, 49, {.integer = constant999}},
    {50, 50, {.integer = integerParameter}},
    {51, 51, {.real = realParameter}},
    {52, 52, {.text = textParameter}},
    {54, 54, {.integer = integerResult}},
    {55, 55, {.real = realResult}},
    {56, 56, {.text = textResult}},
    {58, 58, {.integer = integerStartParameter}},
    {59, 59, {.real = realStartParameter}},
    {60, 60, {.text = textStartParameter}},
    {71, 71, {.text = gameFolder}},
    {72, 72, {.text = workFolder}},
    {73, 73, {.text = saveFolder}},
    {74, 74, {.text = applicationDataFolder}},
    {75, 75, {.text = documentsFolder}},
    {76, 76, {.integer = compilerVersion}},
    {79, 79, {.integer = desktopDepth}},
    {80, 80, {.integer = desktopWidth}},
    {81, 81, {.integer = desktopHeight}},
    {82, 82, {.integer = readValue<maximizeRequest>, .storeInteger = storeValue<maximizeRequest>}},
    {83, 83, {.integer = readValue<minimizeRequest>, .storeInteger = storeValue<minimizeRequest>}},
    {84, 84, {.integer = readValue<closeRequest>, .storeInteger = storeValue<closeRequest>}},
    {85, 85, {.integer = readValue<titleDoubleClick>, .storeInteger = storeValue<titleDoubleClick>}},
    {86, 86, {.integer = userSlot10}},
    {87, 87, {.text = messageText, .storeText = acceptText}},
    {88, 88, {.text = messageStepCodes, .storeText = acceptText}},
    {89, 89, {.integer = publishedCount}},
    {90, 90, {.text = runningTaskName}},
    {91, 91, {.integer = rootTaskCount}},
    {92, 92, {.text = byteCharacter}},
    {93, 93, {.text = basePath<TreeBase::Layers>, .storeText = storeBasePath<TreeBase::Layers>}},
    {94, 94, {.text = basePath<TreeBase::Sounds>}},
    {95, 95, {.text = basePath<TreeBase::Tasks>}},
    {96, 96, {.text = basePath<TreeBase::Menus>, .storeText = storeBasePath<TreeBase::Menus>}},
    {97, 97, {.integer = readValue<lastMenuCommand>, .storeInteger = storeValue<lastMenuCommand>}},
    {98, 99, {.integer = cursorX<0>}},
    {100, 100, {.integer = cursorX<1>}},
    {101, 101, {.integer = cursorX<2>}},
    {102, 102, {.integer = cursorX<3>}},
    {103, 104, {.integer = cursorY<0>}},
    {105, 105, {.integer = cursorY<1>}},
    {106, 106, {.integer = cursorY<2>}},
    {107, 107, {.integer = cursorY<3>}},
    {109, 109, counterRow<codeOfElement, false>()},
    {110, 110, {.integer = lastKeyCode, .storeInteger = storeLastKeyCode}},
    {111, 111, {.integer = lastMouseButton, .storeInteger = storeLastMouseButton}},
    {241, 241, counterRow<codeOfJoystickDirection<0>, false>()},
    {242, 242, counterRow<codeOfJoystickDirection<1>, false>()},
    {243, 243, counterRow<codeOfJoystickDirection<2>, false>()},
    {244, 244, counterRow<codeOfJoystickDirection<3>, false>()},
    {245, 245, counterRow<codeOfJoystickButton, false>()},
    {375, 375, counterRow<codeOfJoystickDirection<0>, true>()},
    {376, 376, counterRow<codeOfJoystickDirection<1>, true>()},
    {377, 377, counterRow<codeOfJoystickDirection<2>, true>()},
    {378, 378, counterRow<codeOfJoystickDirection<3>, true>()},
    {379, 379, counterRow<codeOfJoystickButton, true>()},
    {508, 508, {.integer = joystickDirectionCode<0>}},
    {509, 509, {.integer = joystickDirectionCode<1>}},
    {510, 510, {.integer = joystickDirectionCode<2>}},
    {511, 511, {.integer = joystickDirectionCode<3>}},
    {512, 512, {.integer = joystickButtonCode}},
};

// Later entries overwrite earlier ones without notice, both among the rows and where a block meets
// a row. At present the blocks fit exactly into the gaps the rows leave, so the order changes
// nothing; a new row inside 112..240, 246..374 or 380..507 would be lost.
constexpr std::array<SystemVariableFunctions, kSystemVariableCount> buildTable() {
  std::array<SystemVariableFunctions, kSystemVariableCount> table{};
  for (const Row& row : kRows) {
    for (uint32_t n = row.first; n <= row.last; ++n) table[n] = row.functions;
  }
  for (const MappedBlock& block : kMappedBlocks) {
    // The position in the block gives the number: i = 5 in the block at 246 fills variable 251,
    // which reads the press counter of map entry 5.
    for (uint32_t i = 0; i < block.count; ++i) table[block.first + i] = block.functions[i];
  }
  return table;
}

// Being a constant expression, the table is ready before any start-up code runs, and a row with a
// number above 999 stops the build instead of writing past the end.
constexpr std::array<SystemVariableFunctions, kSystemVariableCount> kTable = buildTable();

// Stands in for numbers beyond the table, so that systemVariable can return a reference for any
// number; it has no functions.
const SystemVariableFunctions kNone{};

}  // namespace

// The reference is valid for the whole run, but each function in it may be null and must be tested
// before a call.
const SystemVariableFunctions& systemVariable(uint32_t number) {
  return number < kSystemVariableCount ? kTable[number] : kNone;
}

// Types are not converted into each other: variable 10 has only a real reader, so its integer
// value is 0, not 3.
int64_t readSystemInteger(Runtime& rt, uint32_t number, int64_t element) {
  const SystemIntegerFunction f = systemVariable(number).integer;
  return f ? f(rt, element) : 0;
}

double readSystemReal(Runtime& rt, uint32_t number, int64_t element) {
  const SystemRealFunction f = systemVariable(number).real;
  return f ? f(rt, element) : 0.0;
}

// `out` needs room for at least one byte, because the empty text is written without looking at
// `capacity`.
size_t readSystemText(Runtime& rt, uint32_t number, int64_t element, char* out, size_t capacity) {
  const SystemTextFunction f = systemVariable(number).text;
  if (f) return f(rt, element, out, capacity);
  out[0] = 0;
  return 0;
}

// -1 means the variable takes no integer, as with 13; 0 means its store ran, as with 15, even if
// the store then left everything as it was.
int storeSystemInteger(Runtime& rt, uint32_t number, int64_t element, int64_t value) {
  const SystemIntegerStore f = systemVariable(number).storeInteger;
  return f ? f(rt, element, value) : -1;
}

// A result of 0 does not prove a change: 87 and 88 accept a text and drop it, while 93 and 96 keep
// it.
int storeSystemText(Runtime& rt, uint32_t number, int64_t element, const std::string& text) {
  const SystemTextStore f = systemVariable(number).storeText;
  return f ? f(rt, element, text) : -1;
}

}  // namespace tamsel
