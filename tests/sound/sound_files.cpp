/*
 * Builds sound files as byte vectors, so tests need no files on disk. The WAV side works in
 * layers: frames are generated as little-endian 16-bit samples, then wrapped in a header whose
 * derived fields are worked out from channels, rate and bits. The Ogg side runs a sine through the
 * libvorbis encoder, packs its packets into libogg pages and appends each finished page to the
 * result.
 */
#include "sound/sound_files.h"

#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstring>

#include "sound/wav_format.h"

namespace tamsel::test {
namespace {

void put16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

void appendPage(std::vector<uint8_t>& out, const ogg_page& page) {
  out.insert(out.end(), page.header, page.header + page.header_len);
  out.insert(out.end(), page.body, page.body + page.body_len);
}

}  // namespace

std::vector<uint8_t> wavImage(uint16_t channels, uint32_t rate, uint16_t bits, const std::vector<uint8_t>& data,
                              uint16_t formatTag) {
  // Bytes in one frame over all channels: 2 channels of 16 bits give 4, and at 44100 Hz a byte
  // rate of 176400.
  const uint16_t blockAlign = static_cast<uint16_t>(channels * bits / 8);
  std::vector<uint8_t> out =
      wavHeader({formatTag, channels, rate, rate * blockAlign, blockAlign, bits}, static_cast<uint32_t>(data.size()));
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

std::vector<uint8_t> rampFrames(int frames) {
  std::vector<uint8_t> out;
  out.reserve(static_cast<size_t>(frames) * 4);
  for (int i = 0; i < frames; ++i) {
    const int16_t left = rampSample(i);
    put16(out, static_cast<uint16_t>(left));
    // Samples lie between 1 and 30000, so the negation fits in 16 bits.
    put16(out, static_cast<uint16_t>(static_cast<int16_t>(-left)));
  }
  return out;
}

// Multiplying before dividing keeps the 44.1 frames per millisecond exact for multiples of 10: 300
// ms give 13230 frames.
std::vector<uint8_t> rampWav(int milliseconds) { return wavImage(2, 44100, 16, rampFrames(milliseconds * 441 / 10)); }

std::vector<uint8_t> oggTone(double seconds, int rate, int channels, double hertz, int serial) {
  std::vector<uint8_t> out;
  vorbis_info info;
  vorbis_info_init(&info);
  vorbis_encode_init_vbr(&info, channels, rate, 0.4f);
  vorbis_comment comment;
  vorbis_comment_init(&comment);
  vorbis_dsp_state dsp;
  vorbis_analysis_init(&dsp, &info);
  vorbis_block block;
  vorbis_block_init(&dsp, &block);
  ogg_stream_state stream;
  ogg_stream_init(&stream, serial);
  ogg_packet header, commentPacket, codebooks;
  vorbis_analysis_headerout(&dsp, &comment, &header, &commentPacket, &codebooks);
  ogg_stream_packetin(&stream, &header);
  ogg_stream_packetin(&stream, &commentPacket);
  ogg_stream_packetin(&stream, &codebooks);
  // Flushing here closes the header pages, because Vorbis audio has to begin on a fresh page.
  ogg_page page;
  while (ogg_stream_flush(&stream, &page)) appendPage(out, page);

  const long total = static_cast<long>(seconds * rate);
  const long step = 1024;
  bool ended = false;
  for (long at = 0; !ended;) {
    const long n = at < total ? std::min(step, total - at) : 0;
    if (n > 0) {
      float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(n));
      for (long i = 0; i < n; ++i) {
        // The phase comes from the absolute position, so the sine runs on without a jump between
        // blocks of 1024.
        const float value = 0.5f * static_cast<float>(std::sin(2.0 * M_PI * hertz * (at + i) / rate));
        for (int c = 0; c < channels; ++c) buffer[c][i] = value;
      }
      vorbis_analysis_wrote(&dsp, static_cast<int>(n));
      at += n;
    } else {
      // Writing zero samples tells the encoder that the input is over; it then marks its last
      // packet as the end of the stream.
      vorbis_analysis_wrote(&dsp, 0);
    }
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
      vorbis_analysis(&block, nullptr);
      vorbis_bitrate_addblock(&block);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
        ogg_stream_packetin(&stream, &packet);
        while (ogg_stream_pageout(&stream, &page)) {
          appendPage(out, page);
          if (ogg_page_eos(&page)) ended = true;
        }
      }
    }
    // If the end was signalled but no page carried the end mark, flush what remains and stop, or
    // the loop would not finish.
    if (n == 0 && !ended) {
      while (ogg_stream_flush(&stream, &page)) appendPage(out, page);
      ended = true;
    }
  }
  // The info structure is cleared last because the encoder state refers to it.
  ogg_stream_clear(&stream);
  vorbis_block_clear(&block);
  vorbis_dsp_clear(&dsp);
  vorbis_comment_clear(&comment);
  vorbis_info_clear(&info);
  return out;
}

}  // namespace tamsel::test
