#pragma once
// Turns what a World's audio sources play into sound. At the end of every
// frame the graph takes each sounding clip and one-shot as a voice (its gain
// through volume, mixer groups, listener and distance, its pan, rate and loop)
// and mixes the voices into stereo float frames. A sound device pulls those
// frames from its own thread; with no device the graph renders each frame's
// share itself, so a headless run makes the very same sound and can be asked
// what played and how loud. Reached as world.Local<AudioGraph>(); a World
// that never asks for one mixes nothing.
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/WorldSystem.h"

namespace hw {

class AudioClip;
class World;

class AudioGraph final : public WorldSystem {
 public:
  static constexpr int kOrder = 100;
  static constexpr int kDefaultSampleRate = 44100;
  static constexpr int kChannels = 2;

  explicit AudioGraph(World& world) : world_(world) {}

  /// What one clip has done since the records were cleared.
  struct ClipRecord {
    int plays = 0;            ///< Voices started with it.
    std::int64_t frames = 0;  ///< Output frames it sounded in.
    float peak = 0.0f;        ///< Loudest sample it added, after its gain (0..1 for a clip within range).
  };

  /// A device pulls the sound from now on, at its own rate; the graph stops rendering by itself.
  void AttachDevice(int sampleRate);
  /// Back to rendering each frame's share headless.
  void DetachDevice();
  bool deviceAttached() const;
  int sampleRate() const;

  /// Game thread: the voices of this frame from the World's sources.
  void Capture();
  /// Any thread: mixes `frames` interleaved stereo frames into `out`, clamped to -1..1.
  void Render(float* out, int frames);

  /// Keeps every frame rendered headless, for tests and for writing a recording out.
  void KeepOutput(bool keep);
  std::vector<float> output() const;
  std::map<std::string, ClipRecord> played() const;
  /// Loudest output sample since the records were cleared, after clamping.
  float peak() const;
  /// Output samples that had to be clamped.
  std::int64_t clippedSamples() const;
  std::int64_t framesRendered() const;
  int voiceCount() const;
  void ClearRecords();

  void OnEndOfFrame() override;
  int systemOrder() const override { return kOrder; }

 private:
  struct VoiceKey {
    std::int64_t source = 0;
    std::uint32_t serial = 0;
    bool operator==(const VoiceKey&) const = default;
  };
  struct Voice {
    VoiceKey key;
    const AudioClip* clip = nullptr;
    double cursor = 0.0;  ///< Seconds into the clip.
    double rate = 1.0;
    bool loop = false;
    float gainL = 0.0f, gainR = 0.0f;      ///< Reached by the end of the next block.
    float nowL = 0.0f, nowR = 0.0f;        ///< Where the last block ended; ramped towards the gain to avoid clicks.
    bool ended = false;
  };

  std::vector<Voice> CollectVoices();
  void MergeVoices(std::vector<Voice> fresh);
  void MixVoice(Voice& v, float* out, int frames);

  World& world_;
  mutable std::mutex mutex_;
  std::vector<Voice> voices_;
  bool device_ = false;
  int sampleRate_ = kDefaultSampleRate;
  double pendingFrames_ = 0.0;  ///< Headless: the fraction of a frame not rendered yet.
  bool keepOutput_ = false;
  std::vector<float> output_;
  std::vector<float> scratch_;
  std::map<std::string, ClipRecord> played_;
  float peak_ = 0.0f;
  std::int64_t clipped_ = 0;
  std::int64_t framesRendered_ = 0;
};

}  // namespace hw
