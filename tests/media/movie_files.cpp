/*
 * Encodes a small test movie from a recipe and measures sound that has been decoded again.
 * writeMovie opens the encoders and their streams, writes the header, then feeds pictures and tone
 * blocks in time order through drain, which passes finished packets to the muxer. The encoders are
 * flushed before the trailer is written, an order the container needs. A Muxing object holds the
 * shared FFmpeg state and releases it on every return.
 */
#include "media/movie_files.h"

#include <cmath>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
}

namespace tamsel::test {
namespace {

// Owns the contexts and the one packet reused for all output. The two streams belong to the format
// context and are freed with it, so the destructor leaves them alone.
struct Muxing {
  AVFormatContext* format = nullptr;
  AVCodecContext* video = nullptr;
  AVCodecContext* audio = nullptr;
  AVStream* videoStream = nullptr;
  AVStream* audioStream = nullptr;
  AVPacket* packet = av_packet_alloc();

  ~Muxing() {
    avcodec_free_context(&video);
    avcodec_free_context(&audio);
    // The file must be closed before the context that holds its handle is freed. Formats flagged
    // AVFMT_NOFILE do their own I/O, so their handle is not touched.
    if (format && !(format->oformat->flags & AVFMT_NOFILE)) avio_closep(&format->pb);
    avformat_free_context(format);
    av_packet_free(&packet);
  }
};

// On success the caller owns the returned encoder and the stream has been added to the muxer. On
// failure it returns null with the error set and no stream added.
AVCodecContext* openEncoder(Muxing& m, const std::string& name, AVStream*& stream, const MovieRecipe& r,
                            std::string& error) {
  const AVCodec* codec = avcodec_find_encoder_by_name(name.c_str());
  if (!codec) {
    error = "no encoder " + name;
    return nullptr;
  }
  AVCodecContext* c = avcodec_alloc_context3(codec);
  if (codec->type == AVMEDIA_TYPE_VIDEO) {
    c->width = r.width;
    c->height = r.height;
    c->time_base = {1, r.framesPerSecond};
    c->framerate = {r.framesPerSecond, 1};
    c->pix_fmt = AV_PIX_FMT_YUV420P;
    // No prediction between pictures, with a fixed quantiser of 2 converted to FFmpeg's lambda
    // units. Solid colours then survive encoding closely enough to be compared.
    if (r.intraOnly) {
      c->gop_size = 0;
      c->max_b_frames = 0;
      c->flags |= AV_CODEC_FLAG_QSCALE;
      c->global_quality = FF_QP2LAMBDA * 2;
    } else {
      c->bit_rate = r.bitRate;
      c->gop_size = r.framesPerSecond * 2;
    }
    // The result is ignored, so an encoder without this option still opens.
    if (!r.preset.empty()) av_opt_set(c->priv_data, "preset", r.preset.c_str(), 0);
  } else {
    c->sample_rate = r.sampleRate;
    // The encoder's first listed format decides whether the tone is later written interleaved or
    // as one plane per channel.
    c->sample_fmt = codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_S16;
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    av_channel_layout_copy(&c->ch_layout, &stereo);
    c->bit_rate = 192000;
    c->time_base = {1, r.sampleRate};
  }
  // Some containers keep the codec headers in their own header rather than in the packets. The
  // encoder has to know this before it is opened.
  if (m.format->oformat->flags & AVFMT_GLOBALHEADER) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  if (avcodec_open2(c, codec, nullptr) < 0) {
    error = "cannot open encoder " + name;
    avcodec_free_context(&c);
    return nullptr;
  }
  stream = avformat_new_stream(m.format, nullptr);
  // Copied after opening, because only then does the encoder hold its final parameters and any
  // extra header data.
  avcodec_parameters_from_context(stream->codecpar, c);
  stream->time_base = c->time_base;
  return c;
}

// Sends one frame and writes every packet that is ready; a null frame tells the encoder to give up
// what it still holds. One frame may yield no packet or several.
bool drain(Muxing& m, AVCodecContext* c, AVStream* stream, const AVFrame* frame) {
  if (avcodec_send_frame(c, frame) < 0) return false;
  while (avcodec_receive_packet(c, m.packet) == 0) {
    // Writing the header may change the stream's time base, so timestamps are converted from the
    // encoder's units each time.
    av_packet_rescale_ts(m.packet, c->time_base, stream->time_base);
    m.packet->stream_index = stream->index;
    // The muxer takes over the packet's data and leaves the packet blank, ready for the next
    // receive.
    if (av_interleaved_write_frame(m.format, m.packet) < 0) return false;
  }
  return true;
}

void fillPicture(AVFrame* f, uint32_t rgb) {
  const double r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
  // Limited range BT.601 conversion: pure red 0xFF0000 gives y 82, u 90 and v 240.
  const auto y = static_cast<uint8_t>(std::lround(16 + 0.257 * r + 0.504 * g + 0.098 * b));
  const auto u = static_cast<uint8_t>(std::lround(128 - 0.148 * r - 0.291 * g + 0.439 * b));
  const auto v = static_cast<uint8_t>(std::lround(128 + 0.439 * r - 0.368 * g - 0.071 * b));
  // Rows advance by linesize, which can exceed the width because of padding. The chroma planes are
  // half size in both directions, rounded up for odd sizes.
  for (int row = 0; row < f->height; ++row) std::fill_n(f->data[0] + row * f->linesize[0], f->width, y);
  for (int row = 0; row < (f->height + 1) / 2; ++row) {
    std::fill_n(f->data[1] + row * f->linesize[1], (f->width + 1) / 2, u);
    std::fill_n(f->data[2] + row * f->linesize[2], (f->width + 1) / 2, v);
  }
}

// A diagonal gradient that scrolls, under a grain that changes every picture:
// work for a decoder like that of filmed footage.
void fillTexture(AVFrame* f, int index) {
  // Seeding from the index makes each picture's grain differ from the last yet repeat in every
  // run.
  uint32_t seed = static_cast<uint32_t>(index) * 2654435761u + 1;
  for (int row = 0; row < f->height; ++row) {
    uint8_t* y = f->data[0] + row * f->linesize[0];
    for (int x = 0; x < f->width; ++x) {
      seed = seed * 1664525u + 1013904223u;
      // The gradient gives 0 to 127 and the grain 0 to 15, so luma stays within 40 to 182 and
      // never wraps. Chroma below stays within 96 to 159.
      y[x] = static_cast<uint8_t>(((x + row + index * 4) & 0xFF) / 2 + 40 + ((seed >> 28) & 0x0F));
    }
  }
  for (int row = 0; row < (f->height + 1) / 2; ++row) {
    for (int x = 0; x < (f->width + 1) / 2; ++x) {
      f->data[1][row * f->linesize[1] + x] = static_cast<uint8_t>(128 + ((x - index) & 0x3F) - 32);
      f->data[2][row * f->linesize[2] + x] = static_cast<uint8_t>(128 + ((row + index) & 0x3F) - 32);
    }
  }
}

}  // namespace

bool writeMovie(const std::string& path, const MovieRecipe& r, std::string& error) {
  av_log_set_level(AV_LOG_ERROR);
  Muxing m;
  if (avformat_alloc_output_context2(&m.format, nullptr, r.container.c_str(), path.c_str()) < 0) {
    error = "no muxer " + r.container;
    return false;
  }
  // An empty codec name leaves the encoder null, and the later steps use that to skip the track.
  if (!r.videoCodec.empty() && !(m.video = openEncoder(m, r.videoCodec, m.videoStream, r, error))) return false;
  if (!r.audioCodec.empty() && !(m.audio = openEncoder(m, r.audioCodec, m.audioStream, r, error))) return false;
  if (avio_open(&m.format->pb, path.c_str(), AVIO_FLAG_WRITE) < 0 || avformat_write_header(m.format, nullptr) < 0) {
    error = "cannot write " + path;
    return false;
  }
  AVFrame* picture = av_frame_alloc();
  AVFrame* sound = av_frame_alloc();
  if (m.video) {
    picture->format = m.video->pix_fmt;
    picture->width = r.width;
    picture->height = r.height;
    av_frame_get_buffer(picture, 0);
  }
  int64_t soundDone = 0;
  // Counted in sample frames: 0.4 s at 44100 Hz is 17640.
  const int64_t soundTotal = std::llround(r.toneSeconds * r.sampleRate);
  if (m.audio) {
    sound->format = m.audio->sample_fmt;
    sound->sample_rate = r.sampleRate;
    av_channel_layout_copy(&sound->ch_layout, &m.audio->ch_layout);
    // Encoders with a fixed block size must get exactly that many samples. PCM reports 0 and
    // accepts any size, hence the 1024.
    sound->nb_samples = m.audio->frame_size > 0 ? m.audio->frame_size : 1024;
    av_frame_get_buffer(sound, 0);
  }
  bool ok = true;
  const size_t pictures = !m.video ? 0 : r.texture ? static_cast<size_t>(r.pictureCount) : r.colours.size();
  size_t next = 0;
  // Pictures and sound interleaved by time, as a muxer likes them.
  while (ok && (next < pictures || (m.audio && soundDone < soundTotal))) {
    // A finished track gets a time far beyond any real one, so the other always goes next. At 25
    // pictures per second and 1152 sample blocks the order starts picture 0, sound at 0 and 26 ms,
    // then picture 1 at 40 ms.
    const double pictureTime = next < pictures ? static_cast<double>(next) / r.framesPerSecond : 1e18;
    const double soundTime = m.audio && soundDone < soundTotal ? static_cast<double>(soundDone) / r.sampleRate : 1e18;
    if (pictureTime <= soundTime) {
      // The encoder may still hold a reference to the previous contents, so the frame gets its own
      // buffer before it is overwritten.
      av_frame_make_writable(picture);
      if (r.texture) fillTexture(picture, static_cast<int>(next));
      else fillPicture(picture, r.colours[next]);
      picture->pts = static_cast<int64_t>(next++);
      ok = drain(m, m.video, m.videoStream, picture);
    } else {
      av_frame_make_writable(sound);
      for (int i = 0; i < sound->nb_samples; ++i) {
        const double t = static_cast<double>(soundDone + i) / r.sampleRate;
        // Past the end of the tone the last block is filled with silence to keep its full size.
        const auto s = static_cast<int16_t>(soundDone + i < soundTotal
                                                ? std::lround(r.toneAmplitude * 32767 * std::sin(2 * M_PI * r.toneHz * t))
                                                : 0);
        auto* planar = reinterpret_cast<int16_t*>(sound->data[0]);
        if (sound->format == AV_SAMPLE_FMT_S16) {
          planar[2 * i] = s;
          planar[2 * i + 1] = s;
        } else if (sound->format == AV_SAMPLE_FMT_S16P) {
          planar[i] = s;
          reinterpret_cast<int16_t*>(sound->data[1])[i] = s;
        }
      }
      // Timestamps count samples here and pictures above, matching each encoder's time base.
      sound->pts = soundDone;
      soundDone += sound->nb_samples;
      ok = drain(m, m.audio, m.audioStream, sound);
    }
  }
  if (ok && m.video) ok = drain(m, m.video, m.videoStream, nullptr);
  if (ok && m.audio) ok = drain(m, m.audio, m.audioStream, nullptr);
  av_frame_free(&picture);
  av_frame_free(&sound);
  if (!ok || av_write_trailer(m.format) < 0) {
    error = "encoding failed";
    return false;
  }
  return true;
}

// Reads the left sample of each frame and stops early if the sound is shorter than asked. An empty
// range gives 0.
double rmsOf(const std::vector<int16_t>& stereo, size_t firstFrame, size_t frames) {
  double sum = 0;
  size_t counted = 0;
  for (size_t f = firstFrame; f < firstFrame + frames && 2 * f < stereo.size(); ++f, ++counted) {
    sum += static_cast<double>(stereo[2 * f]) * stereo[2 * f];
  }
  return counted ? std::sqrt(sum / static_cast<double>(counted)) : 0.0;
}

size_t upwardCrossings(const std::vector<int16_t>& stereo, size_t firstFrame, size_t frames) {
  size_t crossings = 0;
  // Begins at the second frame, as each is compared with the one before. A sample of exactly 0
  // after a negative one counts, and the positive one after it does not, so a crossing is counted
  // once.
  for (size_t f = firstFrame + 1; f < firstFrame + frames && 2 * f < stereo.size(); ++f) {
    if (stereo[2 * (f - 1)] < 0 && stereo[2 * f] >= 0) ++crossings;
  }
  return crossings;
}

}  // namespace tamsel::test
