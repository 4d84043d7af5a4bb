/*
 * Builds a whole WAV file in memory and writes it in one go. The arguments are checked first, then
 * a 44-byte header and the samples go into a buffer through helpers that store the low byte first,
 * as RIFF wants whatever the machine's own byte order. The file is opened only when the buffer is
 * complete, so rejected arguments leave an existing file untouched.
 */
#include "engine/audio/WavFile.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>

namespace hw {
namespace {

void PutU32(std::vector<unsigned char>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}
void PutU16(std::vector<unsigned char>& out, std::uint16_t v) {
  out.push_back(static_cast<unsigned char>(v));
  out.push_back(static_cast<unsigned char>(v >> 8));
}
void PutTag(std::vector<unsigned char>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

}  // namespace

bool WavFile::Write(const std::string& path, const std::vector<float>& samples, int channels, int sampleRate,
                    std::string& error) {
  if (channels < 1 || channels > 8 || sampleRate < 1 || samples.size() % static_cast<std::size_t>(channels) != 0) {
    error = "a WAV file needs 1 to 8 channels, a positive rate and whole frames";
    return false;
  }
  const auto dataBytes = static_cast<std::uint64_t>(samples.size()) * 2;
  // The RIFF size field has 32 bits and must hold 36 bytes of header as well as the data.
  if (dataBytes > 0xFFFFFFFFull - 36) {
    error = "too much sound for one WAV file";
    return false;
  }
  std::vector<unsigned char> bytes;
  bytes.reserve(44 + dataBytes);
  PutTag(bytes, "RIFF");
  PutU32(bytes, static_cast<std::uint32_t>(36 + dataBytes));
  PutTag(bytes, "WAVE");
  PutTag(bytes, "fmt ");
  PutU32(bytes, 16);
  PutU16(bytes, 1);  // PCM
  PutU16(bytes, static_cast<std::uint16_t>(channels));
  PutU32(bytes, static_cast<std::uint32_t>(sampleRate));
  // Bytes per second: 44100 stereo frames of 4 bytes each give 176400.
  PutU32(bytes, static_cast<std::uint32_t>(sampleRate * channels * 2));
  PutU16(bytes, static_cast<std::uint16_t>(channels * 2));
  PutU16(bytes, 16);
  PutTag(bytes, "data");
  PutU32(bytes, static_cast<std::uint32_t>(dataBytes));
  for (float s : samples) {
    // NaN and infinity become silence, because lround has no defined result for them.
    const float clamped = std::isfinite(s) ? std::clamp(s, -1.0f, 1.0f) : 0.0f;
    PutU16(bytes, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(clamped * 32767.0f))));
  }
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
  if (!file) {
    error = "cannot open " + path + " for writing";
    return false;
  }
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size();
  // Closing by hand reveals errors that surface only when buffered bytes are flushed, and
  // release() keeps the unique_ptr from closing the file again. The close comes first in the test
  // so that it also happens after a short write.
  if (std::fclose(file.release()) != 0 || !written) {
    error = "could not write " + path + " whole";
    return false;
  }
  return true;
}

}  // namespace hw
