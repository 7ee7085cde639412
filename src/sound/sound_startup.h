#pragma once
// The sound engine's part of start-up and shut-down.

namespace tamsel {

struct Runtime;

void registerSoundTables(Runtime& rt);
void openSoundDevice(Runtime& rt);
void startSoundThread(Runtime& rt);

// Waits until the sound thread has finished, then releases the device.
void stopSound(Runtime& rt);

}  // namespace tamsel
