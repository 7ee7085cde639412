// A 20-second 1280 x 720, 30 fps H.264 clip decoded and presented as fast as it
// goes (every picture drawn into a screen-sized layer and presented headless),
// against decoding the same clip with FFmpeg's libraries alone. CPU time is the
// process's (the decoding threads count); divide by 20 for CPU time per second
// of movie. The clip is made once per run with libx264 when the installed
// libavcodec has it, else with the MPEG-4 part 2 encoder (the label says which).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include "media/movie_files.h"
#include "platform/files.h"
#include "platform/headless/headless_backend.h"
#include "platform/movie/ffmpeg_movie.h"
#include "platform/platform.h"

namespace {

constexpr int kWidth = 1280, kHeight = 720, kRate = 30, kSeconds = 20;

struct Clip {
  std::string path;
  std::string codec;
};

const Clip& clip() {
  static const Clip made = [] {
    Clip c;
    const std::string folder = tamsel::makeTemporaryFolder("tamsel-movie-bench");
    c.path = folder + "/clip.mkv";
    tamsel::test::MovieRecipe recipe;
    recipe.container = "matroska";
    recipe.audioCodec.clear();
    recipe.width = kWidth;
    recipe.height = kHeight;
    recipe.framesPerSecond = kRate;
    recipe.texture = true;
    recipe.pictureCount = kRate * kSeconds;
    recipe.intraOnly = false;
    recipe.bitRate = 4'000'000;
    const bool x264 = avcodec_find_encoder_by_name("libx264") != nullptr;
    recipe.videoCodec = x264 ? "libx264" : "mpeg4";
    recipe.preset = x264 ? "veryfast" : "";
    c.codec = recipe.videoCodec;
    std::string error;
    if (!tamsel::test::writeMovie(c.path, recipe, error)) std::fprintf(stderr, "movie_bench: %s\n", error.c_str());
    return c;
  }();
  return made;
}

void BM_DecodeWithFFmpegAlone(benchmark::State& state) {
  const Clip& c = clip();
  state.SetLabel(c.codec);
  int64_t pictures = 0;
  for (auto _ : state) {
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, c.path.c_str(), nullptr, nullptr) < 0) {
      state.SkipWithError("cannot open the clip");
      return;
    }
    avformat_find_stream_info(format, nullptr);
    const AVCodec* codec = nullptr;
    const int index = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    AVCodecContext* context = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(context, format->streams[index]->codecpar);
    context->thread_count = 0;  // as the engine's decoder has it
    avcodec_open2(context, codec, nullptr);
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    auto receive = [&] {
      while (avcodec_receive_frame(context, frame) == 0) {
        ++pictures;
        av_frame_unref(frame);
      }
    };
    while (av_read_frame(format, packet) >= 0) {
      if (packet->stream_index == index) {
        avcodec_send_packet(context, packet);
        receive();
      }
      av_packet_unref(packet);
    }
    avcodec_send_packet(context, nullptr);
    receive();
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&context);
    avformat_close_input(&format);
  }
  state.counters["pictures"] = benchmark::Counter(static_cast<double>(pictures), benchmark::Counter::kAvgIterations);
}

// The engine's path: the movie area's decoding thread and queue, each picture
// converted into a screen-sized layer and presented by the headless backend.
void BM_DecodeAndPresentThroughTheEngine(benchmark::State& state) {
  const Clip& c = clip();
  state.SetLabel(c.codec);
  tamsel::Platform platform;
  platform.backend = &tamsel::headlessBackend();
  std::string error;
  platform.backend->start(platform, error);
  tamsel::WindowRequest window;
  window.width = kWidth;
  window.height = kHeight;
  platform.backend->video->createWindow(platform, 0, window, error);
  std::vector<uint8_t> layer(static_cast<size_t>(kWidth) * kHeight * 4 + kWidth * 4 + 4);
  const tamsel::MovieArea& area = tamsel::movie::kMovieArea;
  int64_t pictures = 0;
  for (auto _ : state) {
    tamsel::MovieDecoder* decoder = area.openMovie(c.path, 0, true, error);
    if (!decoder) {
      state.SkipWithError(error.c_str());
      break;
    }
    // Lockstep and one look per picture: every picture is drawn, none dropped.
    for (int64_t i = 0; i < kRate * kSeconds; ++i) {
      const int64_t ms = (i * 1000 + kRate - 1) / kRate;
      if (!area.drawFrame(decoder, ms, layer.data(), kWidth, kHeight, kWidth * 4, false)) continue;
      ++pictures;
      tamsel::PresentRequest present;
      present.pixels = layer.data();
      present.width = present.dstWidth = kWidth;
      present.height = present.dstHeight = kHeight;
      present.stride = kWidth * 4;
      platform.backend->video->present(platform, 0, present);
    }
    benchmark::DoNotOptimize(area.movieFinished(decoder, kSeconds * 1000 + 100));
    area.closeMovie(decoder);
  }
  state.counters["pictures"] = benchmark::Counter(static_cast<double>(pictures), benchmark::Counter::kAvgIterations);
  platform.backend->stop(platform);
}

BENCHMARK(BM_DecodeWithFFmpegAlone)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_DecodeAndPresentThroughTheEngine)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
