/*
 * Turns a channel's file image in memory into PCM, half a ring at a time. openStream comes first
 * and sizes the ring, the buffers and the voice; seekStream then sets the position, fillHalf is
 * called again and again, and releaseStream ends it. Their shared state lives in the SoundChannel:
 * decodedBytes is the position in the sound's time, pcmPosition where the data is read next (a
 * byte offset for WAV, a sample for Ogg), and carryBytes the surplus one fill hands to the next.
 * Ogg data reaches vorbisfile through callbacks that read the image.
 */
#include "sound/sound_stream.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "sound/sound_channel.h"
#include "sound/wav_format.h"

namespace tamsel {

OggDecoder::OggDecoder() = default;

OggDecoder::~OggDecoder() {
  if (open) ov_clear(file.get());
}

namespace {

// Smaller Ogg reads than this are taken as the end of the data: the decoder
// would return nothing useful for a fraction of a frame.
constexpr int32_t kSmallestOggRead = 32;
// Largest single read. One may begin a byte short of the half and run 4095 bytes over, so
// kCarryBytes must have room for that.
constexpr int32_t kChunkBytes = 4096;
constexpr int32_t kSeekBackFromEndMs = 10;
// No hardware buffer was ever this large; larger formats are refused like a
// buffer the device cannot create.
constexpr int64_t kLargestRing = 0x0FFFFFFF;

// --- memory callbacks over the channel's file image ---

size_t readImage(void* destination, size_t size, size_t count, void* source) {
  OggDecoder& d = *static_cast<OggDecoder*>(source);
  const int64_t imageSize = static_cast<int64_t>(d.image->size());
  // seekImage does not check the offset, so a cursor outside the image is caught here and reads as
  // end of data.
  if (d.readCursor < 0 || d.readCursor >= imageSize || size == 0) return 0;
  const size_t wanted = size * count;
  const size_t n = std::min<size_t>(wanted, static_cast<size_t>(imageSize - d.readCursor));
  std::memcpy(destination, d.image->data() + d.readCursor, n);
  d.readCursor += static_cast<int64_t>(n);
  return n / size;
}

int seekImage(void* source, ogg_int64_t offset, int origin) {
  OggDecoder& d = *static_cast<OggDecoder*>(source);
  switch (origin) {
    case SEEK_SET: d.readCursor = offset; break;
    case SEEK_CUR: d.readCursor += offset; break;
    case SEEK_END: d.readCursor = static_cast<int64_t>(d.image->size()) + offset; break;
    default: return -1;
  }
  return 0;
}

int closeImage(void*) { return 1; }

long tellImage(void* source) { return static_cast<long>(static_cast<OggDecoder*>(source)->readCursor); }

const ov_callbacks kImageCallbacks = {readImage, seekImage, closeImage, tellImage};

void closeOgg(OggDecoder& d) {
  if (d.open) ov_clear(d.file.get());
  d.open = false;
}

// Opens the decoder on the image from its start; false when vorbisfile refuses it.
bool openOgg(SoundChannel& channel) {
  OggDecoder& d = channel.ogg;
  closeOgg(d);
  if (!d.file) d.file = std::make_unique<OggVorbis_File>();
  // The decoder holds a pointer, not a copy, so fileData must stay in place while it is open.
  d.image = &channel.fileData;
  d.readCursor = 0;
  if (ov_open_callbacks(&d, d.file.get(), nullptr, 0, kImageCallbacks) != 0) return false;
  d.open = true;
  return true;
}

int probeOgg(SoundChannel& channel, bool keepEndPosition) {
  if (!openOgg(channel)) return -kOggNotRecognised;
  OggVorbis_File* file = channel.ogg.file.get();
  int code = 0;
  const vorbis_info* info = nullptr;
  if (!ov_seekable(file)) code = kOggNotSeekable;
  else if (ov_streams(file) > 1) code = kOggChained;
  else if (!(info = ov_info(file, -1)) || info->channels <= 0 || info->rate <= 0) code = kOggNoInfo;
  if (code == 0) {
    const double seconds = ov_time_total(file, -1);
    channel.length = seconds > 0 ? static_cast<int64_t>(seconds * 1000.0) : 0;
    if (!keepEndPosition) channel.endPosition = static_cast<int32_t>(std::min<int64_t>(channel.length, INT32_MAX));
    WaveFormat& f = channel.waveFormat;
    // Describes what fillHalf asks ov_read for, 16-bit samples: stereo at 44100 gives a block of 4
    // bytes and 176400 bytes per second.
    f.formatTag = 1;
    f.channels = static_cast<uint16_t>(std::min(info->channels, 0xFFFF));
    f.sampleRate = static_cast<uint32_t>(info->rate);
    f.blockAlign = static_cast<uint16_t>(std::min(info->channels * 2, 0xFFFF));
    f.bitsPerSample = 16;
    f.averageBytesPerSecond = f.sampleRate * f.blockAlign;
  }
  // Closed only after info has been copied, since it points into the decoder. seekStream opens it
  // again for playing.
  closeOgg(channel.ogg);
  return -code;
}

int probeWav(SoundChannel& channel, bool keepEndPosition) {
  WavInfo info;
  const int code = parseWav(channel.fileData.data(), channel.fileData.size(), info);
  if (code != 0) return -code;
  channel.waveFormat = info.format;
  channel.length = static_cast<int64_t>(info.dataBytes) * 1000 /
                   (static_cast<int64_t>(info.format.blockAlign) * static_cast<int64_t>(info.format.sampleRate));
  if (!keepEndPosition) channel.endPosition = static_cast<int32_t>(std::min<int64_t>(channel.length, INT32_MAX));
  channel.wavDataOffset = info.dataOffset;
  channel.wavDataBytes = static_cast<int64_t>(info.dataBytes);
  return 0;
}

bool allocate(std::vector<uint8_t>& buffer, size_t bytes) {
  // Failure becomes false, so openStream can return its own error code instead of throwing.
  try {
    buffer.assign(bytes, 0);
    return true;
  } catch (const std::bad_alloc&) {
    buffer = {};
    return false;
  }
}

int64_t roundDown(int64_t value, int64_t unit) { return value - value % unit; }

}  // namespace

int openStream(SoundChannel& channel, Mixer* mixer, bool keepEndPosition) {
  const bool ogg = channel.format == SoundFormat::OggVorbis;
  const int probed = ogg ? probeOgg(channel, keepEndPosition) : probeWav(channel, keepEndPosition);
  if (probed != 0) return probed;
  const WaveFormat& f = channel.waveFormat;
  channel.bytesPerSecond = static_cast<int64_t>(f.sampleRate) * f.blockAlign;
  if (2 * channel.bytesPerSecond > kLargestRing) return -(ogg ? kOggBufferCreation : kWavBufferCreation);
  // The ring holds two seconds and each half one: 176400 bytes per second make 352800 bytes.
  channel.bufferBytes = static_cast<int32_t>(2 * channel.bytesPerSecond);

  if (!channel.carryBuffer.empty()) return -(ogg ? kCarryBufferPresent : kWavCarryBufferPresent);
  if (!allocate(channel.carryBuffer, kCarryBytes)) return -(ogg ? kCarryBufferMemory : kWavCarryBufferMemory);
  if (!channel.decodeBuffer.empty()) return -(ogg ? kDecodeBufferPresent : kWavDecodeBufferPresent);
  if (!allocate(channel.decodeBuffer, static_cast<size_t>(channel.bufferBytes / 2 + kCarryBytes))) {
    return -(ogg ? kDecodeBufferMemory : kWavDecodeBufferMemory);
  }
  if (mixer) {
    const VoiceFormat voice{f.channels, f.bitsPerSample, f.blockAlign, static_cast<int32_t>(f.sampleRate)};
    channel.voice = createVoice(*mixer, voice, channel.bufferBytes);
    if (channel.voice == 0) return -(ogg ? kOggBufferCreation : kWavBufferCreation);
  }
  return 0;
}

void releaseStream(SoundChannel& channel, Mixer* mixer) {
  if (mixer && channel.voice) releaseVoice(*mixer, channel.voice);
  channel.voice = 0;
  channel.decodeBuffer = {};
  channel.carryBuffer = {};
  channel.carryBytes = 0;
  closeOgg(channel.ogg);
}

int seekStream(SoundChannel& channel, int32_t ms) {
  // With a length of 5000, 6000 becomes 4990. A file shorter than 10 ms goes negative here and so
  // gets a little silence before its data.
  if (ms >= channel.length) ms = static_cast<int32_t>(channel.length - kSeekBackFromEndMs);
  const int64_t bytesPerSecond = channel.bytesPerSecond;
  const int64_t blockAlign = std::max<int64_t>(channel.waveFormat.blockAlign, 1);
  if (ms < 0) {
    // At 176400 bytes per second, -500 ms add 88200 bytes of silence and put decodedBytes at
    // -88200, which reaches 0 just as the data begins. Whole blocks keep the channels in their
    // places.
    channel.silenceBytes = roundDown(channel.silenceBytes + -static_cast<int64_t>(ms) * bytesPerSecond / 1000,
                                     blockAlign);
  }
  channel.decodedBytes = static_cast<int64_t>(ms) * bytesPerSecond / 1000;
  const int64_t dataMs = std::max<int32_t>(ms, 0);
  if (channel.format == SoundFormat::OggVorbis) {
    if (!openOgg(channel)) return -kOggReopenForSeek;
    if (ov_time_seek(channel.ogg.file.get(), static_cast<double>(dataMs) / 1000.0) != 0) return -kOggSeek;
    channel.pcmPosition = ov_pcm_tell(channel.ogg.file.get());
  } else {
    const int64_t limit = std::max<int64_t>(channel.wavDataBytes - blockAlign, 0);
    channel.pcmPosition = std::min(roundDown(dataMs * bytesPerSecond / 1000, blockAlign), limit);
  }
  return 0;
}

// Data goes into the buffer in order: the carry of the last fill, silence still owed, then decoded
// chunks, wrapping to the loop start at the end position until the half is full. r counts the
// bytes in the buffer, s those added since the fill began or last wrapped, the carry left out.
int fillHalf(SoundChannel& channel, Mixer* mixer) {
  const bool ogg = channel.format == SoundFormat::OggVorbis;
  const int32_t half = channel.bufferBytes / 2;
  if (channel.decodeBuffer.size() < static_cast<size_t>(half + kCarryBytes)) return -kSoundNoBuffer;
  OggVorbis_File* file = channel.ogg.file.get();
  // The decoder stays open between refills; it is reopened only after a pause or
  // a seek closed it.
  if (ogg && !channel.ogg.open) {
    if (!openOgg(channel)) return -kOggReopenForFill;
    file = channel.ogg.file.get();
    if (ov_pcm_seek(file, channel.pcmPosition) != 0) return -kOggSeekForFill;
  }
  uint8_t* buffer = channel.decodeBuffer.data();
  const int64_t blockAlign = std::max<int64_t>(channel.waveFormat.blockAlign, 1);
  std::memcpy(buffer, channel.carryBuffer.data(), static_cast<size_t>(channel.carryBytes));
  int64_t r = channel.carryBytes;
  int64_t s = 0;
  // A pass that yields nothing twice in a row (an end position at or before the
  // loop start) would loop for ever: the rest of the half stays silent instead.
  int emptyWraps = 0;
  while (r < half) {
    if (channel.silenceBytes > 0) {
      const int64_t n = std::min<int64_t>(channel.silenceBytes, half - r);
      std::memset(buffer + r, 0, static_cast<size_t>(n));
      channel.silenceBytes -= n;
      r += n;
      s += n;
      continue;
    }
    const int64_t end = static_cast<int64_t>(channel.endPosition) * channel.bytesPerSecond / 1000;
    const int64_t at = channel.decodedBytes + s;
    // Near the end position the chunk shrinks to the whole blocks left: with 2002 bytes to go and
    // blocks of 4, 2000. At or past the end it is 0, which ends the pass below.
    int64_t chunk = at + kChunkBytes < end ? kChunkBytes : std::max<int64_t>(roundDown(end - at, blockAlign), 0);
    int64_t got = 0;
    if (ogg) {
      if (chunk >= kSmallestOggRead) {
        int section = 0;
        // The arguments ask for little-endian, 2-byte, signed samples. ov_read may return less
        // than asked, and the loop then goes round again.
        const long n = ov_read(file, reinterpret_cast<char*>(buffer + r), static_cast<int>(chunk), 0, 2, 1, &section);
        if (n < 0) {
          channel.decodeBuffer = {};
          closeOgg(channel.ogg);
          return n == OV_HOLE ? -kOggHole : n == OV_EBADLINK ? -kOggBadStream : static_cast<int>(n);
        }
        got = n;
      }
    } else {
      chunk = std::min(chunk, std::max<int64_t>(channel.wavDataBytes - channel.pcmPosition, 0));
      std::memcpy(buffer + r, channel.fileData.data() + channel.wavDataOffset + channel.pcmPosition,
                  static_cast<size_t>(chunk));
      channel.pcmPosition += chunk;
      got = chunk;
    }
    r += got;
    s += got;
    if (got > 0) {
      emptyWraps = 0;
      continue;
    }
    // 1 marks the last pass: the half is padded out, and the voice plays silence until
    // trackPositions or a request stops the channel.
    if (channel.loopsLeft == 1 || ++emptyWraps > 1) {
      std::memset(buffer + r, 0, static_cast<size_t>(half - r));
      r = half;
      break;
    }
    channel.loopsLeft = std::max(channel.loopsLeft - 1, 0);
    // Decoding runs ahead of what is heard, so the bounds of this wrap are saved for
    // trackPositions, which reaches them later.
    channel.trackerEnd = channel.endPosition;
    channel.trackerLoopStart = channel.loopStart;
    if (channel.loopStart >= channel.endPosition) channel.loopStart = 0;
    const int seek = seekStream(channel, channel.loopStart);
    if (seek != 0) return ogg ? -kOggSeek : seek;
    file = channel.ogg.file.get();
    // seekStream has set decodedBytes to the loop start, so s counts from there; r runs on, and
    // the loop joins within the same half.
    s = 0;
  }
  channel.decodedBytes += s;
  // Kept so that a decoder closed in the meantime can be reopened at this sample.
  if (ogg && channel.ogg.open) channel.pcmPosition = ov_pcm_tell(file);
  // Bytes past the half open the next fill; they are already counted in decodedBytes.
  channel.carryBytes = static_cast<int32_t>(r - half);
  if (channel.carryBytes > 0) {
    std::memcpy(channel.carryBuffer.data(), buffer + half, static_cast<size_t>(channel.carryBytes));
  }
  if (mixer && channel.voice && !writeVoice(*mixer, channel.voice, channel.writeOffset, buffer, half)) {
    return -kBufferWrite;
  }
  return 0;
}

}  // namespace tamsel
