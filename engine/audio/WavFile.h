#pragma once
// Sound written out as a 16-bit PCM WAV file: recordings of the audio graph
// kept for listening to (HW_SOUND_DIR in the sound tests) and checked by tools.
#include <string>
#include <vector>

namespace hw {

class WavFile {
 public:
  /// `samples` interleaved, `channels` a frame, each clamped to -1..1. False and `error` set
  /// when the file cannot be written whole.
  static bool Write(const std::string& path, const std::vector<float>& samples, int channels, int sampleRate,
                    std::string& error);
};

}  // namespace hw
