// The sound tree: nodes with their records and the effective volume through the
// groups.
#include <new>

#include "app/runtime.h"
#include "sound/sound_engine.h"
#include "sound/sound_laws.h"
#include "sound/sound_stream.h"

namespace tamsel {
namespace {

void releaseRecord(void* context, TreeNode* node) {
  Runtime& rt = *static_cast<Runtime*>(context);
  if (!node->payload) return;
  releaseStream(channelOf(node), &rt.sound.mixer);
  delete node->payloadAs<SoundChannel>();
  node->payload = nullptr;
}

}  // namespace

int32_t effectiveVolume(TreeNode* node) {
  const SoundChannel& own = channelOf(node);
  int32_t volume = own.audible ? own.volume : 0;
  for (TreeNode* up = node->parent; up && up->payload; up = up->parent) {
    const SoundChannel& group = channelOf(up);
    volume = volume * (group.audible ? group.volume : 0) >> 8;
  }
  return volume;
}

bool pausedByScript(TreeNode* node) {
  for (TreeNode* n = node; n && n->payload; n = n->parent) {
    if (channelOf(n).paused) return true;
  }
  return false;
}

bool audibleChain(TreeNode* node) {
  for (TreeNode* n = node; n && n->payload; n = n->parent) {
    if (!channelOf(n).audible) return false;
  }
  return true;
}

void applyVolume(Runtime& rt, TreeNode* node) {
  forEachChannel(node, [&](TreeNode* channelNode, const SoundChannel& channel) {
    if (channel.voice) setVoiceAttenuation(rt.sound.mixer, channel.voice, volumeAttenuation(effectiveVolume(channelNode)));
  });
}

void applyPanAndFrequency(Runtime& rt, SoundChannel& channel) {
  if (!channel.voice) return;
  setVoicePan(rt.sound.mixer, channel.voice, panValue(channel.pan));
  setVoiceRate(rt.sound.mixer, channel.voice,
               static_cast<uint32_t>(playbackRate(channel.frequency, static_cast<int32_t>(channel.waveFormat.sampleRate))));
}

TreeNode* createSoundNode(Runtime& rt, std::string_view path, int groupFlag) {
  // Out of memory here ends the program like any allocation failure would.
  SoundChannel* record = new SoundChannel();
  std::lock_guard<std::mutex> hold(rt.sound.globalLock);
  // A new node goes after its siblings.
  TreeNode* node = createNode(rt, rt.sound.root, path, groupFlag, 1);
  if (!node) {
    delete record;
    return nullptr;
  }
  node->payload = record;
  return node;
}

void freeSoundNode(Runtime& rt, TreeNode* node) {
  SoundState& sound = rt.sound;
  std::lock_guard<std::mutex> hold(sound.globalLock);
  // Requests still queued for the node (a wait cut short by the program's end)
  // find it missing and are skipped.
  for (int i = sound.readIndex; i != sound.writeIndex; i = (i + 1) % kSoundQueueSlots) {
    if (sound.queue[i].node == node) sound.queue[i].node = nullptr;
  }
  unlinkNode(node);
  releaseRecord(&rt, node);
  freeNode(node);
}

void destroySoundTree(Runtime& rt) {
  if (!rt.sound.root) return;
  destroyTree(rt.sound.root, releaseRecord, &rt);
  rt.sound.root = nullptr;
}

}  // namespace tamsel
