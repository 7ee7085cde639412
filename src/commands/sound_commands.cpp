/*
 * The script's sound commands resolve a path to a node of the sound tree and then change, delete
 * or query its channel. Changes go to the sound engine as queued requests, and a step that depends
 * on an earlier one waits for that request's slot. Channel fields shared with the engine are read
 * and written under globalLock, which is held just for the access and released before a wait or a
 * script result is stored. SOUNDSET loads its file before it applies settings, so the settings
 * meet the new sound.
 */
#include "commands/sound_commands.h"

#include <cstdint>
#include <string>

#include "app/runtime.h"
#include "commands/arguments.h"
#include "commands/command_catalogue.h"
#include "graphics/image_load.h"
#include "graphics/node_tree.h"
#include "resource/error_report.h"
#include "resource/file_lookup.h"
#include "script/compiled_load.h"
#include "shared/message_codes.h"
#include "shared/sjis.h"
#include "sound/sound_engine.h"

namespace tamsel {
namespace {

// SOUNDSET's descriptors.
enum : int {
  kSetPath = 0,
  kSetAudible = 1,
  kSetFile = 2,
  kSetPlay = 3,
  kSetPause = 4,
  kSetFadeTime = 5,
  kSetStart = 6,
  kSetLoopStart = 7,
  kSetEnd = 8,
  kSetPlayLimit = 9,
  kSetVolume = 10,
  kSetPan = 11,
  kSetFrequency = 12,
};

// SOUNDGET's descriptors.
constexpr int kGetLastSelector = 21;
constexpr int kGetFileName = 8;
constexpr int kGetFormat = 9;
constexpr int kGetFirstEarly = 1;  // 1..7: the first present answers
constexpr int kGetLastEarly = 7;
constexpr int kGetResult = 22;

const char* soundExtensionOfCode(uint8_t code) {
  switch (code) {
    case 1: return ".ogg";
    case 2: return ".wav";
    default: return nullptr;
  }
}

// Resolves the path against the sound base path and looks the node up: 0 with
// `node` (null when missing), or -1 after a reported error.
int findSoundNode(Runtime& rt, std::string_view path, std::string& normalised, int& groupFlag, TreeNode*& node) {
  // Cleared first, so the caller sees null on each early return. Without a sound tree the node
  // simply counts as missing.
  node = nullptr;
  groupFlag = resolvePath(rt, path, treeBasePath(rt, TreeBase::Sounds), false, normalised);
  if (groupFlag < 0) return -1;
  if (!rt.sound.root) return 0;
  // A null from findNode can be a plain miss or an error. Only a stop flag raised during this
  // lookup makes it an error; one that was already set does not.
  const bool stopBefore = rt.app.stop;
  node = findNode(rt, rt.sound.root, normalised, groupFlag);
  return !node && rt.app.stop && !stopBefore ? -1 : 0;
}

// Queues a request and returns its slot. A negative slot means it was not queued; the message is
// not fatal, so callers carry on. The argument is cut to 32 bits.
int post(Runtime& rt, TreeNode* node, SoundOp op, int64_t argument) {
  const int slot = postSoundRequest(rt, node, op, static_cast<int32_t>(argument));
  if (slot < 0) report(rt, kSoundQueueFullCode, false);
  return slot;
}

// Finds the sound file: 1 with `found` naming it, 0 when there is none, -1 after a
// reported failure.
int findSoundFile(Runtime& rt, const std::string& name, FileImage& file, std::string& found) {
  const auto& order = rt.settings.soundExtensionOrder;
  return findFileTryingExtensions(rt, name, {".wav", ".ogg"},
                                  {soundExtensionOfCode(order[0]), soundExtensionOfCode(order[1])}, file, found);
}

// Step 5 of SOUNDSET: 1 loaded, 0 no such file (the command ends quietly), -1
// after a reported failure.
int loadSoundFile(Runtime& rt, TreeNode* node, std::string_view givenName) {
  // Runs in a fixed order: unload the old sound, find the file, check its kind, read it, then
  // queue the load. The unload comes before the search, so a missing file still leaves the channel
  // without its former sound.
  SoundChannel& channel = channelOf(node);
  bool busy;
  {
    std::lock_guard<std::mutex> hold(rt.sound.globalLock);
    busy = channel.state != kChannelIdle;
  }
  if (busy) {
    const int slot = post(rt, node, SoundOp::Unload, 0);
    waitSoundRequest(rt, slot);
    // Idle is awaited only after a queued unload, since without one nothing here has asked the
    // channel to become idle.
    if (slot >= 0) waitChannelIdle(rt, node);
  }
  FileImage file;
  std::string found;
  const int where = findSoundFile(rt, normaliseImageName(rt, givenName), file, found);
  if (where <= 0) return where;
  // A kind known from the file entry wins; otherwise the name actually found decides, including
  // the extension that the search added.
  const MediaKind kind = file.mediaKind != MediaKind::Unknown ? file.mediaKind : mediaKindFromName(found);
  if (kind != MediaKind::Wav && kind != MediaKind::OggVorbis) {
    reportAt(rt, kNotASoundCode, true, commandName(rt, kCommandSoundSet), found);
    return -1;
  }
  if (loadFile(rt, file, found, true, false) != kLoadOk) return -1;
  {
    // The format is stored before the load request is queued, so it is already in place when the
    // engine takes the request up.
    std::lock_guard<std::mutex> hold(rt.sound.globalLock);
    channel.format = kind == MediaKind::Wav ? SoundFormat::Wav : SoundFormat::OggVorbis;
  }
  // Calls postSoundRequest directly because post() has no room for a name and data. The bytes are
  // moved into the call, so `file.data` must not be used afterwards.
  const int slot = postSoundRequest(rt, node, SoundOp::Load, 0, found, std::move(file.data));
  if (slot < 0) report(rt, kSoundQueueFullCode, false);
  // Settings posted after this return must apply to the loaded sound, hence the wait.
  waitSoundRequest(rt, slot);
  return 1;
}

// The integer of a present argument whatever its kind; false when the program stops.
bool numberArgument(Runtime& rt, int descriptor, int64_t& value) {
  value = 0;
  return readIntegerOfAnyKind(rt, descriptor, value);
}

int applySoundSettings(Runtime& rt, TreeNode* node) {
  // Each present argument becomes a request, in the order written here and not in descriptor
  // order. If an argument cannot be read the function returns -1, but requests posted before it
  // stay queued.
  int64_t value = 0;
  SoundChannel& channel = channelOf(node);
  if (hasArgument(rt, kSetAudible)) {
    if (!numberArgument(rt, kSetAudible, value)) return -1;
    int32_t volume;
    {
      std::lock_guard<std::mutex> hold(rt.sound.globalLock);
      channel.audible = static_cast<uint8_t>(value);
      // The volume is copied under the lock and posted again unchanged, so that a volume request
      // follows the new audible flag.
      volume = channel.volume;
    }
    post(rt, node, SoundOp::SetVolume, volume);
  }
  const std::pair<int, SoundOp> positions[] = {
      {kSetStart, SoundOp::SetStartPosition}, {kSetLoopStart, SoundOp::SetLoopStart}, {kSetEnd, SoundOp::SetEndPosition}};
  for (const auto& [descriptor, op] : positions) {
    if (!hasArgument(rt, descriptor)) continue;
    if (!numberArgument(rt, descriptor, value)) return -1;
    post(rt, node, op, value);
  }
  if (hasArgument(rt, kSetPlayLimit)) {
    if (!numberArgument(rt, kSetPlayLimit, value)) return -1;
    {
      std::lock_guard<std::mutex> hold(rt.sound.globalLock);
      // The limit is kept in the channel, where SOUNDGET reads it, as well as sent to the engine.
      channel.playLimit = static_cast<int32_t>(value);
    }
    post(rt, node, SoundOp::SetLoops, value);
  }
  const std::pair<int, SoundOp> shaping[] = {{kSetPan, SoundOp::SetPan}, {kSetFrequency, SoundOp::SetFrequency}};
  for (const auto& [descriptor, op] : shaping) {
    if (!hasArgument(rt, descriptor)) continue;
    if (!numberArgument(rt, descriptor, value)) return -1;
    post(rt, node, op, value);
  }
  if (hasArgument(rt, kSetVolume)) {
    if (!numberArgument(rt, kSetVolume, value)) return -1;
    // Together with argument 3 the volume becomes the target of the fade; alone it is set at once.
    // It is posted before the play request below, so the target is already queued when the fade
    // begins.
    post(rt, node, hasArgument(rt, kSetPlay) ? SoundOp::SetFadeTarget : SoundOp::SetVolume, value);
  }
  if (hasArgument(rt, kSetPlay)) {
    int64_t fadeTime = 0;
    if (!numberArgument(rt, kSetPlay, value)) return -1;
    // The fade time is read only when argument 3 is present and defaults to 0.
    if (hasArgument(rt, kSetFadeTime) && !numberArgument(rt, kSetFadeTime, fadeTime)) return -1;
    // Only the value 1 plays; 0, 2 or -1 all fade out and stop. The start is waited for, the
    // fade-out is not.
    if (value == 1) waitSoundRequest(rt, post(rt, node, SoundOp::Play, fadeTime));
    else post(rt, node, SoundOp::FadeOutStop, fadeTime);
  }
  if (hasArgument(rt, kSetPause)) {
    if (!numberArgument(rt, kSetPause, value)) return -1;
    // Comes after play, so a command with both arguments set to 1 starts the sound and then pauses
    // it. Any value other than 1 resumes.
    waitSoundRequest(rt, post(rt, node, SoundOp::Pause, value == 1 ? 1 : 0));
  }
  return 0;
}

// Deletes the node, a group after everything below it, deepest first.
void deleteSoundSubtree(Runtime& rt, TreeNode* node) {
  // Children go first. The loop takes `firstChild` anew each round, so it relies on the recursive
  // call removing that child from the group.
  if (node->isGroup) {
    while (TreeNode* child = node->firstChild) deleteSoundSubtree(rt, child);
  }
  bool loaded;
  {
    std::lock_guard<std::mutex> hold(rt.sound.globalLock);
    loaded = channelOf(node).state != kChannelIdle;
  }
  // With sound disabled nothing is ever loaded, so nothing is posted.
  if (loaded || rt.sound.output != SoundOutput::None) {
    // The engine must be done with the channel before freeSoundNode releases the node, so the
    // unload is waited for and then the idle state.
    const int slot = post(rt, node, SoundOp::Unload, 0);
    waitSoundRequest(rt, slot);
    if (slot >= 0) waitChannelIdle(rt, node);
  }
  freeSoundNode(rt, node);
}

int64_t playPositionMs(const SoundChannel& c) {
  // Multiplying before dividing keeps the fraction of a second: 44100 bytes at 88200 bytes per
  // second give 500 ms, not 0. A rate of 0, as before a format is known, answers 0.
  return c.bytesPerSecond ? c.playedBytes * 1000 / c.bytesPerSecond : 0;
}

int64_t selectorValue(const SoundChannel& c, int selector) {
  // The caller must hold globalLock. Selector 8 is text and must not be passed here, as it would
  // fall into the default and give the byte rate.
  switch (selector) {
    case 1: return c.format != SoundFormat::None ? 1 : 0;
    case 2: return c.audible;
    // Tests a range of states, so it depends on every playing state being numbered from
    // kChannelFadingIn to kChannelFadingOut.
    case 3: return c.state >= kChannelFadingIn && c.state <= kChannelFadingOut ? 1 : 0;
    case 4: return c.paused;
    case 5: return c.volume;
    case 6: return c.pan;
    case 7: return c.frequency;
    case 9: return static_cast<int64_t>(c.format);
    case 10: return c.startPosition;
    case 11: return c.loopStart;
    case 12: return c.endPosition;
    case 13: return c.playLimit;
    case 14: return c.passCount;
    case 15: return playPositionMs(c);
    case 16: return c.length;
    case 17: return c.waveFormat.channels;
    case 18: return c.waveFormat.bitsPerSample;
    case 19: return c.waveFormat.sampleRate;
    default: return c.bytesPerSecond;  // 20, 21
  }
}

void answerSoundGet(Runtime& rt, TreeNode* node, const VariableRef& target) {
  // Selectors 1 to 7 have priority: the lowest one present answers and ends the search. The rest
  // are tried only when none of those is given.
  const SoundChannel& channel = channelOf(node);
  for (int selector = kGetFirstEarly; selector <= kGetLastEarly; ++selector) {
    if (!hasArgument(rt, selector)) continue;
    int64_t value;
    {
      std::lock_guard<std::mutex> hold(rt.sound.globalLock);
      value = selectorValue(channel, selector);
    }
    storeResultInteger(rt, target, value);
    return;
  }
  // Several of the later selectors each write in turn; the last one's value stays.
  int order[kGetLastSelector];
  int count = 0;
  // Format is written before the file name, and 10 to 21 follow. With 8 and 9 both present the
  // name therefore stays; with 8 and 10 the start position does. The list has 14 entries, within
  // the array's 21.
  order[count++] = kGetFormat;
  order[count++] = kGetFileName;
  for (int selector = 10; selector <= kGetLastSelector; ++selector) order[count++] = selector;
  for (int i = 0; i < count && !rt.app.stop; ++i) {
    const int selector = order[i];
    if (!hasArgument(rt, selector)) continue;
    if (selector == kGetFileName) {
      std::string name;
      {
        // The name is copied under the lock, because storing it into the script variable happens
        // after the lock is released.
        std::lock_guard<std::mutex> hold(rt.sound.globalLock);
        name = channel.fileName;
      }
      storeResultText(rt, target, name);
      continue;
    }
    int64_t value;
    {
      std::lock_guard<std::mutex> hold(rt.sound.globalLock);
      value = selectorValue(channel, selector);
    }
    storeResultInteger(rt, target, value);
  }
}

}  // namespace

int commandSoundSet(Runtime& rt) {
  if (readArguments(rt, kCommandSoundSet) != 0) return -1;
  if (!rt.sound.root) return 0;
  std::string path;
  int groupFlag = 0;
  TreeNode* node = nullptr;
  if (findSoundNode(rt, argumentText(rt, kSetPath), path, groupFlag, node) < 0) return -1;
  const bool fileGiven = hasArgument(rt, kSetFile);
  if (groupFlag == kMatchGroup && fileGiven) {
    // A group plays nothing: a file for a group path is refused whether or not
    // the group exists yet.
    reportAt(rt, kSoundFileForGroupCode, true, commandName(rt, kCommandSoundSet));
    return -1;
  }
  if (!node) {
    // A path alone can create a group, but a missing sound is created only when a file is given.
    // Settings for a sound that does not exist are ignored without a message.
    if (groupFlag != kMatchGroup && !fileGiven) return 0;
    node = createSoundNode(rt, path, groupFlag);
    if (!node) return -1;
  }
  if (fileGiven) {
    const std::string name(argumentText(rt, kSetFile));
    const int loaded = loadSoundFile(rt, node, name);
    // With no such file (0) the remaining arguments are skipped and the command succeeds; a node
    // created just above stays in the tree.
    if (loaded <= 0) return loaded;
  }
  return applySoundSettings(rt, node);
}

int commandSoundDel(Runtime& rt) {
  if (readArguments(rt, kCommandSoundDel) != 0) return -1;
  std::string path;
  int groupFlag = 0;
  TreeNode* node = nullptr;
  if (findSoundNode(rt, argumentText(rt, 0), path, groupFlag, node) < 0) return -1;
  // The root and the start group are the engine's; the script may empty them.
  if (!node || node == rt.sound.root) return 0;
  deleteSoundSubtree(rt, node);
  return 0;
}

int commandSoundGet(Runtime& rt) {
  if (readArguments(rt, kCommandSoundGet) != 0) return -1;
  std::string path;
  int groupFlag = 0;
  TreeNode* node = nullptr;
  if (findSoundNode(rt, argumentText(rt, 0), path, groupFlag, node) < 0) return -1;
  // The path is resolved even without a result variable, so a bad path is still reported.
  if (!hasArgument(rt, kGetResult)) return 0;
  const VariableRef target = argumentReference(rt, kGetResult);
  if (rt.app.stop) return -1;
  if (node) answerSoundGet(rt, node, target);
  else storeResultEmpty(rt, target);
  return rt.app.stop ? -1 : 0;
}

}  // namespace tamsel
