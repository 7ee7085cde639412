#include "platform/movie/ffmpeg_movie.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/dict.h>
#include <libavutil/log.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace tamsel {

// How much the decoder keeps ready. It rests once it holds enough of both kinds
// (soft limits), or too much of either (hard limits: a file whose sound and
// pictures lie far apart must not fill the memory).
constexpr size_t kPicturesSoft = 6;
constexpr size_t kPicturesHard = 24;
constexpr int kSoundSoftSeconds = 1;
constexpr int kSoundHardSeconds = 4;
// Isolated damaged packets are skipped, as players do; this many in a row end
// the movie.
constexpr int kMaxConsecutiveErrors = 8;
// A damaged timestamp must not hold a picture on screen for ever: no picture comes
// later than this after the one before it.
constexpr int64_t kMaxPictureGapMs = 10000;

struct QueuedPicture {
  AVFrame* frame = nullptr;
  int64_t ms = 0;
};

struct MovieDecoder {
  bool lockstep = false;
  MovieInfo info;
  AVFormatContext* format = nullptr;
  int64_t formatStart = 0;  // the container's start time, in AV_TIME_BASE units

  int videoIndex = -1;
  AVCodecContext* video = nullptr;
  AVRational videoTimeBase{1, 1000};
  int64_t pictureMs = 40;      // nominal duration of one picture
  int64_t lastPictureMs = -1;  // decoder thread

  int audioIndex = -1;
  AVCodecContext* audio = nullptr;
  int audioRate = 0;
  SwrContext* resampler = nullptr;  // decoder thread
  AVChannelLayout resamplerInput{};
  int resamplerInputRate = 0;
  int resamplerInputFormat = -1;
  std::vector<int16_t> converted;   // decoder thread scratch

  std::thread thread;
  std::atomic<bool> quit{false};
  std::mutex lock;
  std::condition_variable changed;
  // Under `lock`:
  std::deque<QueuedPicture> pictures;
  std::vector<int16_t> sound;  // interleaved stereo; frames before soundRead are taken
  size_t soundRead = 0;
  bool ended = false;
  bool parked = false;         // the decoder rests until something is taken

  // The thread that draws:
  AVFrame* current = nullptr;
  int64_t currentMs = 0;
  SwsContext* scaler = nullptr;
};

namespace movie {
namespace {

size_t soundFrames(const MovieDecoder& m) { return (m.sound.size() - m.soundRead) / 2; }

// Under the lock: whether the decoder holds all it may hold ahead.
bool holdsEnough(const MovieDecoder& m) {
  const size_t pictures = m.pictures.size();
  const size_t frames = soundFrames(m);
  const size_t soundSoft = static_cast<size_t>(m.audioRate) * kSoundSoftSeconds;
  const size_t soundHard = static_cast<size_t>(m.audioRate) * kSoundHardSeconds;
  const bool picturesEnough = !m.video || pictures >= kPicturesSoft;
  const bool soundEnough = !m.audio || frames >= soundSoft;
  return (picturesEnough && soundEnough) || pictures >= kPicturesHard || (m.audio && frames >= soundHard);
}

// Under the lock: the decoder will produce nothing more until something is taken.
bool decoderIdle(const MovieDecoder& m) { return m.ended || (m.parked && holdsEnough(m)); }

int interruptRead(void* context) { return static_cast<MovieDecoder*>(context)->quit.load() ? 1 : 0; }

void pushPicture(MovieDecoder& m, AVFrame* decoded) {
  const int64_t pts = decoded->best_effort_timestamp;
  int64_t ms;
  if (pts == AV_NOPTS_VALUE) {
    ms = m.lastPictureMs < 0 ? 0 : m.lastPictureMs + m.pictureMs;
  } else {
    ms = av_rescale_q(pts, m.videoTimeBase, AVRational{1, 1000}) - m.formatStart / 1000;
  }
  if (m.lastPictureMs >= 0) ms = std::clamp(ms, m.lastPictureMs, m.lastPictureMs + kMaxPictureGapMs);
  ms = std::max<int64_t>(ms, 0);
  m.lastPictureMs = ms;
  AVFrame* kept = av_frame_clone(decoded);
  if (!kept) return;
  std::lock_guard<std::mutex> guard(m.lock);
  m.pictures.push_back({kept, ms});
  m.changed.notify_all();
}

bool prepareResampler(MovieDecoder& m, const AVFrame* decoded) {
  AVChannelLayout input{};
  if (decoded->ch_layout.nb_channels > 0) {
    if (av_channel_layout_copy(&input, &decoded->ch_layout) < 0) return false;
  } else {
    av_channel_layout_default(&input, std::max(1, m.audio->ch_layout.nb_channels));
  }
  if (m.resampler && m.resamplerInputRate == decoded->sample_rate && m.resamplerInputFormat == decoded->format &&
      av_channel_layout_compare(&input, &m.resamplerInput) == 0) {
    av_channel_layout_uninit(&input);
    return true;
  }
  swr_free(&m.resampler);
  av_channel_layout_uninit(&m.resamplerInput);
  AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
  const bool made = swr_alloc_set_opts2(&m.resampler, &stereo, AV_SAMPLE_FMT_S16, m.audioRate, &input,
                                        static_cast<AVSampleFormat>(decoded->format), decoded->sample_rate, 0,
                                        nullptr) >= 0 &&
                    swr_init(m.resampler) >= 0;
  m.resamplerInput = input;
  m.resamplerInputRate = decoded->sample_rate;
  m.resamplerInputFormat = decoded->format;
  if (!made) swr_free(&m.resampler);
  return made;
}

// Converts `decoded` (null: what the resampler still holds) and appends it.
void pushSound(MovieDecoder& m, const AVFrame* decoded) {
  if (decoded && (decoded->sample_rate <= 0 || !prepareResampler(m, decoded))) return;
  if (!m.resampler) return;
  const int inputFrames = decoded ? decoded->nb_samples : 0;
  const int room = swr_get_out_samples(m.resampler, inputFrames);
  if (room <= 0) return;
  m.converted.resize(static_cast<size_t>(room) * 2);
  uint8_t* out[1] = {reinterpret_cast<uint8_t*>(m.converted.data())};
  const int made = swr_convert(m.resampler, out, room, decoded ? const_cast<const uint8_t**>(decoded->extended_data) : nullptr,
                               inputFrames);
  if (made <= 0) return;
  std::lock_guard<std::mutex> guard(m.lock);
  if (m.soundRead > m.sound.size() / 2) {
    m.sound.erase(m.sound.begin(), m.sound.begin() + static_cast<std::ptrdiff_t>(m.soundRead));
    m.soundRead = 0;
  }
  m.sound.insert(m.sound.end(), m.converted.begin(), m.converted.begin() + made * 2);
  m.changed.notify_all();
}

// Sends one packet (null: the end of the stream) and takes every frame it gives.
// False when the decoder reported an error.
bool decodePacket(MovieDecoder& m, AVCodecContext* codec, const AVPacket* packet, AVFrame* decoded) {
  const int sent = avcodec_send_packet(codec, packet);
  if (sent < 0 && sent != AVERROR(EAGAIN) && sent != AVERROR_EOF) return false;
  for (;;) {
    const int received = avcodec_receive_frame(codec, decoded);
    if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) return true;
    if (received < 0) return false;
    if (codec == m.video) pushPicture(m, decoded);
    else pushSound(m, decoded);
    av_frame_unref(decoded);
  }
}

void decodeLoop(MovieDecoder& m) {
  AVPacket* packet = av_packet_alloc();
  AVFrame* decoded = av_frame_alloc();
  int errors = 0;
  while (packet && decoded && !m.quit) {
    {
      std::unique_lock<std::mutex> guard(m.lock);
      while (!m.quit && holdsEnough(m)) {
        m.parked = true;
        m.changed.notify_all();
        m.changed.wait(guard);
      }
      m.parked = false;
    }
    if (m.quit) break;
    if (av_read_frame(m.format, packet) < 0) {
      // The end of the file (or an unreadable rest of it): what the decoders hold
      // still comes out.
      if (m.video) decodePacket(m, m.video, nullptr, decoded);
      if (m.audio) {
        decodePacket(m, m.audio, nullptr, decoded);
        pushSound(m, nullptr);
      }
      break;
    }
    AVCodecContext* codec = packet->stream_index == m.videoIndex   ? m.video
                            : packet->stream_index == m.audioIndex ? m.audio
                                                                   : nullptr;
    const bool decodedWell = !codec || decodePacket(m, codec, packet, decoded);
    av_packet_unref(packet);
    errors = decodedWell ? 0 : errors + 1;
    if (errors >= kMaxConsecutiveErrors) break;
  }
  av_frame_free(&decoded);
  av_packet_free(&packet);
  std::lock_guard<std::mutex> guard(m.lock);
  m.ended = true;
  m.changed.notify_all();
}

AVCodecContext* openDecoder(AVFormatContext* format, AVMediaType type, int& index) {
  const AVCodec* codec = nullptr;
  index = av_find_best_stream(format, type, -1, -1, &codec, 0);
  if (index < 0 || !codec) {
    index = -1;
    return nullptr;
  }
  AVCodecContext* context = avcodec_alloc_context3(codec);
  if (context && avcodec_parameters_to_context(context, format->streams[index]->codecpar) >= 0) {
    context->thread_count = 0;  // as many as the machine offers
    if (avcodec_open2(context, codec, nullptr) >= 0) return context;
  }
  avcodec_free_context(&context);
  index = -1;
  return nullptr;
}

void freeDecoder(MovieDecoder* m) {
  for (QueuedPicture& p : m->pictures) av_frame_free(&p.frame);
  av_frame_free(&m->current);
  sws_freeContext(m->scaler);
  swr_free(&m->resampler);
  av_channel_layout_uninit(&m->resamplerInput);
  avcodec_free_context(&m->video);
  avcodec_free_context(&m->audio);
  avformat_close_input(&m->format);
  delete m;
}

MovieDecoder* openMovie(const std::string& pathUtf8, int audioRate, bool lockstep, std::string& errorUtf8) {
  static std::once_flag quietLog;
  // Damaged files are this engine's outside input: it says what failed itself.
  std::call_once(quietLog, [] { av_log_set_level(AV_LOG_QUIET); });

  auto* m = new MovieDecoder();
  m->lockstep = lockstep;
  m->format = avformat_alloc_context();
  if (!m->format) {
    errorUtf8 = "out of memory";
    freeDecoder(m);
    return nullptr;
  }
  m->format->interrupt_callback = {interruptRead, m};
  // The file and nothing else: no name read as a protocol, and no playlist inside
  // a damaged or hostile file sends the demuxer to the network.
  AVDictionary* options = nullptr;
  av_dict_set(&options, "protocol_whitelist", "file", 0);
  const std::string url = "file:" + pathUtf8;
  const int opened = avformat_open_input(&m->format, url.c_str(), nullptr, &options);
  av_dict_free(&options);
  if (opened < 0) {
    errorUtf8 = "not a movie file";
    freeDecoder(m);
    return nullptr;
  }
  if (avformat_find_stream_info(m->format, nullptr) < 0) {
    errorUtf8 = "no streams found";
    freeDecoder(m);
    return nullptr;
  }
  m->formatStart = m->format->start_time == AV_NOPTS_VALUE ? 0 : m->format->start_time;
  m->video = openDecoder(m->format, AVMEDIA_TYPE_VIDEO, m->videoIndex);
  if (audioRate > 0) {
    m->audio = openDecoder(m->format, AVMEDIA_TYPE_AUDIO, m->audioIndex);
    m->audioRate = audioRate;
  }
  if (!m->video && !m->audio) {
    errorUtf8 = "no stream that can be decoded";
    freeDecoder(m);
    return nullptr;
  }
  if (m->video) {
    const AVStream* stream = m->format->streams[m->videoIndex];
    m->videoTimeBase = stream->time_base;
    const AVRational rate = av_guess_frame_rate(m->format, const_cast<AVStream*>(stream), nullptr);
    if (rate.num > 0 && rate.den > 0) m->pictureMs = std::clamp<int64_t>(av_rescale(1000, rate.den, rate.num), 1, 1000);
    m->info.width = m->video->width;
    m->info.height = m->video->height;
  }
  m->info.hasVideo = m->video != nullptr;
  m->info.hasAudio = m->audio != nullptr;
  for (unsigned i = 0; i < m->format->nb_streams; ++i) {
    if (static_cast<int>(i) != m->videoIndex && static_cast<int>(i) != m->audioIndex) {
      m->format->streams[i]->discard = AVDISCARD_ALL;
    }
  }
  m->thread = std::thread(decodeLoop, std::ref(*m));
  return m;
}

void closeMovie(MovieDecoder* m) {
  if (!m) return;
  {
    std::lock_guard<std::mutex> guard(m->lock);
    m->quit = true;
    m->changed.notify_all();
  }
  if (m->thread.joinable()) m->thread.join();
  freeDecoder(m);
}

MovieInfo movieInfo(MovieDecoder* m) { return m->info; }

// Under the lock: makes the picture due at `ms` current, waiting for it in
// lockstep. True when the current picture changed.
bool advancePictures(MovieDecoder& m, std::unique_lock<std::mutex>& guard, int64_t ms) {
  if (!m.video) return false;
  bool moved = false;
  for (;;) {
    while (!m.pictures.empty() && m.pictures.front().ms <= ms) {
      av_frame_free(&m.current);
      m.current = m.pictures.front().frame;
      m.currentMs = m.pictures.front().ms;
      m.pictures.pop_front();
      moved = true;
      m.changed.notify_all();
    }
    if (!m.pictures.empty() || !m.lockstep || decoderIdle(m)) return moved;
    m.changed.wait(guard);
  }
}

bool drawFrame(MovieDecoder* m, int64_t ms, uint8_t* bgra, int width, int height, int stride, bool redraw) {
  bool moved;
  {
    std::unique_lock<std::mutex> guard(m->lock);
    moved = advancePictures(*m, guard, ms);
  }
  const AVFrame* picture = m->current;
  if (!picture || (!moved && !redraw) || !bgra || width <= 0 || height <= 0) return false;
  m->scaler = sws_getCachedContext(m->scaler, picture->width, picture->height,
                                   static_cast<AVPixelFormat>(picture->format), width, height, AV_PIX_FMT_BGRA,
                                   SWS_BILINEAR, nullptr, nullptr, nullptr);
  if (!m->scaler) return false;
  uint8_t* planes[4] = {bgra, nullptr, nullptr, nullptr};
  const int strides[4] = {stride, 0, 0, 0};
  return sws_scale(m->scaler, picture->data, picture->linesize, 0, picture->height, planes, strides) > 0;
}

int pullAudio(MovieDecoder* m, int16_t* stereo, int frames) {
  std::unique_lock<std::mutex> guard(m->lock);
  if (m->lockstep && m->audio) {
    m->changed.wait(guard, [&] { return soundFrames(*m) >= static_cast<size_t>(frames) || decoderIdle(*m); });
  }
  const int taken = static_cast<int>(std::min(soundFrames(*m), static_cast<size_t>(std::max(frames, 0))));
  if (taken > 0) {
    std::memcpy(stereo, m->sound.data() + m->soundRead, static_cast<size_t>(taken) * 2 * sizeof(int16_t));
    m->soundRead += static_cast<size_t>(taken) * 2;
  }
  if (frames > taken) std::memset(stereo + taken * 2, 0, static_cast<size_t>(frames - taken) * 2 * sizeof(int16_t));
  if (taken > 0) m->changed.notify_all();
  return taken;
}

bool movieFinished(MovieDecoder* m, int64_t ms) {
  std::unique_lock<std::mutex> guard(m->lock);
  advancePictures(*m, guard, ms);
  if (m->lockstep) m->changed.wait(guard, [&] { return decoderIdle(*m); });
  if (!m->ended || !m->pictures.empty() || soundFrames(*m) > 0) return false;
  return !m->current || ms >= m->currentMs + m->pictureMs;
}

}  // namespace

const MovieArea kMovieArea = {
    .openMovie = openMovie,
    .closeMovie = closeMovie,
    .movieInfo = movieInfo,
    .drawFrame = drawFrame,
    .pullAudio = pullAudio,
    .movieFinished = movieFinished,
};

}  // namespace movie
}  // namespace tamsel
