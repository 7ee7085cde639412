#pragma once
// Tiny movie files made with FFmpeg's own encoders: solid-colour pictures and a
// sine tone, for the movie tests and the movie benchmark.

#include <cstdint>
#include <string>
#include <vector>

namespace tamsel::test {

struct MovieRecipe {
  std::string container = "mpeg";     // a muxer name: "mpeg", "avi", "nut", "mp4"...
  std::string videoCodec = "mpeg1video";  // "" for no video
  std::string audioCodec = "mp2";     // "" for no audio
  int width = 64;
  int height = 48;
  int framesPerSecond = 25;
  std::vector<uint32_t> colours;      // one 0xRRGGBB per picture (without texture)
  bool intraOnly = true;              // every picture a key picture at a fine quantiser
  int64_t bitRate = 0;                // with intraOnly false: the video's bit rate
  std::string preset;                 // the encoder's "preset" option, when it has one
  bool texture = false;               // pictures of moving texture instead of solid colours
  int pictureCount = 0;               // with texture: how many pictures
  double toneSeconds = 0.0;           // length of the sound
  double toneHz = 1000.0;
  double toneAmplitude = 0.5;         // of full scale
  int sampleRate = 44100;
};

// Writes the movie to `path`; false (with `error`) when an encoder or the muxer
// is missing or fails.
bool writeMovie(const std::string& path, const MovieRecipe& recipe, std::string& error);

// A whole sound in 16-bit stereo frames: the RMS of the left channel over
// [first, first + count) frames, and how many times it crosses zero upwards.
double rmsOf(const std::vector<int16_t>& stereo, size_t firstFrame, size_t frames);
size_t upwardCrossings(const std::vector<int16_t>& stereo, size_t firstFrame, size_t frames);

}  // namespace tamsel::test
