// Writes the demo game's sounds into the folder given on the command line, made
// here like its images:
//   music.wav  a looping eight-bar tune, 22050 Hz mono, 16-bit
//   click.wav  a short rising blip for clicks and keys, 22050 Hz mono, 16-bit

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/files.h"
#include "sound/wav_format.h"

namespace {

constexpr int kRate = 22050;

std::vector<uint8_t> wavOf(const std::vector<float>& samples) {
  const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
  std::vector<uint8_t> out = tamsel::wavHeader({1, 1, kRate, kRate * 2, 2, 16}, dataBytes);
  for (float s : samples) {
    const auto v = static_cast<uint16_t>(static_cast<int16_t>(std::lround(s * 32767.0f)));
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
  }
  return out;
}

// A soft plucked note: a sine with its octave, decaying.
void addNote(std::vector<float>& out, double start, double length, double hertz, float level) {
  const size_t first = static_cast<size_t>(start * kRate);
  const size_t count = static_cast<size_t>(length * kRate);
  if (out.size() < first + count) out.resize(first + count, 0.0f);
  for (size_t i = 0; i < count; ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double envelope = std::exp(-3.0 * t / length) * std::min(1.0, t * 200.0);
    const double wave = std::sin(2 * M_PI * hertz * t) + 0.3 * std::sin(4 * M_PI * hertz * t);
    out[first + i] += static_cast<float>(level * envelope * wave);
  }
}

std::vector<float> music() {
  // Semitones above A3 for the melody, one per beat, and a bass note per bar.
  const int melody[32] = {3, 7, 10, 7, 12, 10, 7, 5, 3, 7, 10, 15, 14, 10, 7, 10,
                          8, 12, 15, 12, 17, 15, 12, 10, 7, 10, 14, 12, 10, 7, 5, 3};
  const int bass[8] = {-9, -9, -4, -4, -1, -1, -9, -9};
  const double beat = 0.25;
  std::vector<float> out;
  for (int i = 0; i < 32; ++i) addNote(out, i * beat, beat * 1.8, 220.0 * std::pow(2.0, melody[i] / 12.0), 0.22f);
  for (int bar = 0; bar < 8; ++bar) addNote(out, bar * 4 * beat, 4 * beat, 110.0 * std::pow(2.0, bass[bar] / 12.0), 0.25f);
  out.resize(static_cast<size_t>(32 * beat * kRate));  // loops on the beat
  return out;
}

std::vector<float> click() {
  std::vector<float> out(static_cast<size_t>(0.12 * kRate));
  double phase = 0;
  for (size_t i = 0; i < out.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    phase += 2 * M_PI * (660.0 + 2400.0 * t) / kRate;
    out[i] = static_cast<float>(0.5 * std::exp(-30.0 * t) * std::sin(phase));
  }
  return out;
}

bool save(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && written;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_demo_sounds FOLDER\n");
    return 64;
  }
  const std::string folder = argv[1];
  if (!tamsel::makeDirectories(folder)) {
    std::fprintf(stderr, "make_demo_sounds: cannot create %s\n", folder.c_str());
    return 73;
  }
  if (!save(folder + "/music.wav", wavOf(music())) || !save(folder + "/click.wav", wavOf(click()))) {
    std::fprintf(stderr, "make_demo_sounds: cannot write the sounds into %s\n", folder.c_str());
    return 74;
  }
  return 0;
}
