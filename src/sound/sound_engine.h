#pragma once
// The sound engine as the sound commands and the frame see it, and the pieces its
// own files share: the tree of channels, the request queue, one pass of the sound
// thread.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/node_tree.h"
#include "sound/sound_channel.h"
#include "sound/sound_state.h"
#include "shared/engine_texts.h"

namespace tamsel {

struct Runtime;

// --- main thread ------------------------------------------------------------------

// Posts a request under the global lock: the slot's index, or -1 when the queue
// is full (the caller reports it); the request is then dropped, not the ones
// already waiting.
int postSoundRequest(Runtime& rt, TreeNode* node, SoundOp op, int32_t argument, std::string text = {},
                     std::vector<uint8_t> image = {});
// Waits without the lock until the request in `slot` is done (nothing for -1).
void waitSoundRequest(Runtime& rt, int slot);
// Waits until the channel of `node` is idle.
void waitChannelIdle(Runtime& rt, TreeNode* node);

// The record of a sound node (groups have one too).
inline SoundChannel& channelOf(const TreeNode* node) { return *node->payloadAs<SoundChannel>(); }

// Calls visit(node, channel) for `node` when it is a channel, else for every
// channel below it, in child order.
template <typename Visit>
void forEachChannel(TreeNode* node, Visit visit) {
  if (!node) return;
  if (!node->isGroup) {
    if (node->payload) visit(node, channelOf(node));
    return;
  }
  for (TreeNode* child = node->firstChild; child; child = child->next) forEachChannel(child, visit);
}

// Creates the node at the normalised path with a fresh record; null after a
// reported failure (a missing group on the way, memory).
TreeNode* createSoundNode(Runtime& rt, std::string_view path, int groupFlag);
// Unlinks and frees a node whose channel is idle, with its record; its children
// must be gone.
void freeSoundNode(Runtime& rt, TreeNode* node);
// Frees the whole tree and every channel's buffers (the sound thread has ended).
void destroySoundTree(Runtime& rt);

// --- inside the engine (global lock held) -------------------------------------

void fillSoundOpTable(SoundState& sound);
// One pass: activation pause, queued requests, fades, positions, refills. 0, or a
// negative error code that ends the program.
int runSoundPass(Runtime& rt);

// Effective volume: the channel's own through every ancestor group's factor.
int32_t effectiveVolume(TreeNode* node);
// Whether the node or an ancestor is paused by the script.
bool pausedByScript(TreeNode* node);
// Whether the node and every ancestor is audible.
bool audibleChain(TreeNode* node);
void applyVolume(Runtime& rt, TreeNode* node);        // the node, or every channel below a group
void applyPanAndFrequency(Runtime& rt, SoundChannel& channel);

// Playing from the start position: opens the stream when `reopen`, fills the
// first half and starts the voice silent.
int startChannel(Runtime& rt, SoundChannel& channel, bool reopen);
// Silences the channel and releases its voice and decode buffers; state 0.
void stopChannel(Runtime& rt, SoundChannel& channel);
void pauseSubtree(Runtime& rt, TreeNode* node);
int resumeSubtree(Runtime& rt, TreeNode* node);

// The text of the error box for a sound error code (UTF-8).
std::string soundErrorText(int code, Language language);

}  // namespace tamsel
