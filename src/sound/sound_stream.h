#pragma once
// Turning a channel's file image into the PCM its ring plays: opening the stream
// (Ogg Vorbis through vorbisfile over the image in memory, or PCM WAV), seeking by
// milliseconds, and decoding exactly half a ring per refill with the end position,
// the loop start, the loop count and leading silence.
//
// Every function returns 0 or a negative error code of the sound engine (the
// sound thread shows it and ends the program). They run under the global lock.

#include <cstdint>

namespace tamsel {

struct Mixer;
struct SoundChannel;

// Error codes (positive; returned negated).
constexpr int kSoundNoBuffer = 1010;
constexpr int kOggNotRecognised = 1030;
constexpr int kOggNotSeekable = 1040;
constexpr int kOggChained = 1045;
constexpr int kOggNoInfo = 1050;
constexpr int kCarryBufferPresent = 1060;
constexpr int kCarryBufferMemory = 1070;
constexpr int kDecodeBufferPresent = 1080;
constexpr int kDecodeBufferMemory = 1090;
constexpr int kOggBufferCreation = 1120;
constexpr int kOggReopenForSeek = 2010;
constexpr int kOggSeek = 2020;
constexpr int kOggReopenForFill = 3010;
constexpr int kOggSeekForFill = 3020;
constexpr int kBufferWrite = 3030;
constexpr int kOggHole = 90001;
constexpr int kOggBadStream = 90002;
constexpr int kWavCarryBufferPresent = 10500;
constexpr int kWavCarryBufferMemory = 10510;
constexpr int kWavDecodeBufferPresent = 10520;
constexpr int kWavDecodeBufferMemory = 10530;
constexpr int kWavBufferCreation = 10560;

// Probes the channel's file image by its format: length, end position (unless
// `keepEndPosition`), output format, bytes per second, ring size; allocates the
// decode buffers and, with a mixer, the channel's voice.
int openStream(SoundChannel& channel, Mixer* mixer, bool keepEndPosition = false);

// Releases the voice, the decode buffers and the decoder; the file image stays.
void releaseStream(SoundChannel& channel, Mixer* mixer);

// Positions the stream at `ms`: at or beyond the length 10 ms before the end;
// negative values insert silence and start the data at 0.
int seekStream(SoundChannel& channel, int32_t ms);

// Decodes half a ring into the decode buffer and writes it into the voice at
// `writeOffset` (no voice: the decode buffer alone holds it).
int fillHalf(SoundChannel& channel, Mixer* mixer);

}  // namespace tamsel
