/*
 * Turns the playing audio sources into voices once a frame and mixes those voices into interleaved
 * left and right samples. OnEndOfFrame calls Capture, which gathers fresh voices and merges them
 * with the ones already sounding. With a device attached the frame stops there and Render is left
 * to be called from outside; without one, the frame renders as many samples as its game time
 * covers. Voices, records and output settings are shared between these paths under mutex_, and
 * MergeVoices and MixVoice rely on their caller holding it.
 */
#include "engine/audio/AudioGraph.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/World.h"

namespace hw {
namespace {

/// Balance pan: the centre keeps both sides at full gain, and moving one way only lowers the other side.
void PanGains(float gain, float pan, float& left, float& right) {
  // Gain 0.8 with pan 0.5 gives left 0.4 and right 0.8; pan -1 silences the right side entirely.
  left = gain * (pan > 0.0f ? 1.0f - pan : 1.0f);
  right = gain * (pan < 0.0f ? 1.0f + pan : 1.0f);
}

}  // namespace

void AudioGraph::AttachDevice(int sampleRate) {
  std::lock_guard lock(mutex_);
  device_ = true;
  sampleRate_ = sampleRate > 0 ? sampleRate : kDefaultSampleRate;
  // Drops the fraction of a frame left over from rendering by game time, so it does not turn up
  // again after a later detach.
  pendingFrames_ = 0.0;
}

void AudioGraph::DetachDevice() {
  std::lock_guard lock(mutex_);
  // The sample rate stays as the device set it, so rendering by game time continues at that rate.
  device_ = false;
}

bool AudioGraph::deviceAttached() const {
  std::lock_guard lock(mutex_);
  return device_;
}

int AudioGraph::sampleRate() const {
  std::lock_guard lock(mutex_);
  return sampleRate_;
}

std::vector<AudioGraph::Voice> AudioGraph::CollectVoices() {
  std::vector<Voice> fresh;
  auto* system = world_.TryLocal<AudioSystem>();
  if (!system) return fresh;
  auto& library = world_.Local<AudioClipLibrary>();
  // A clip played before the frame that counted its time is already a frame in by the
  // graph's first look; it is heard from that much earlier, so no attack is lost.
  const double frameTime = world_.time().deltaTime;
  const AudioListener* listener = AudioListener::main(world_);
  system->ForEachSource([&](const AudioSource& s) {
    if (!s.isActiveAndEnabled() || s.isPaused()) return;
    const bool clipSounding = s.clipSounding();
    if (!clipSounding && s.oneShots().empty()) return;
    const float gain = s.effectiveVolume(listener);
    const float pan = s.effectivePan(listener);
    auto add = [&](const AudioClip* clip, std::uint32_t serial, double cursor, bool loop, float scale) {
      library.EnsureSamples(clip);
      Voice v;
      // MergeVoices matches voices on this key from frame to frame, so one-shots of the same
      // source with different serials are followed separately.
      v.key = {s.GetInstanceID(), serial};
      v.clip = clip;
      v.rate = s.playbackRate();
      // The step back is scaled by the rate because the cursor counts clip seconds. At rate 1.5
      // and a 0.02 s frame it is 0.03, so a cursor of 0.02 is held at 0.
      v.cursor = std::max(0.0, cursor - frameTime * v.rate);
      v.loop = loop;
      PanGains(gain * scale, pan, v.gainL, v.gainR);
      fresh.push_back(v);
    };
    if (clipSounding) add(s.clip, s.playSerial(), s.time(), s.loop, 1.0f);
    for (const auto& shot : s.oneShots()) add(shot.clip, shot.serial, shot.elapsed, false, shot.volumeScale);
  });
  return fresh;
}

void AudioGraph::MergeVoices(std::vector<Voice> fresh) {
  // A voice already sounding keeps its own cursor, so the sound runs on smoothly between
  // frames; only its gain, rate and loop follow the source. New voices start where the source is.
  for (Voice& v : fresh) {
    auto it = std::find_if(voices_.begin(), voices_.end(), [&](const Voice& old) { return old.key == v.key; });
    if (it != voices_.end() && it->clip == v.clip) {
      v.cursor = it->cursor;
      v.nowL = it->nowL;
      v.nowR = it->nowR;
      // Carried over so that a voice that has run out stays silent while its source is still
      // listed with the same key and clip.
      v.ended = it->ended;
    } else {
      // A new voice starts at its full gain. MixVoice ramps from nowL and nowR, and a ramp up from
      // zero would soften the attack.
      v.nowL = v.gainL;
      v.nowR = v.gainR;
      if (v.clip) played_[v.clip->name()].plays++;
    }
  }
  // The graph hears a clip a frame behind the source's clock, so a clip that ran its length
  // this frame still has its last frame to sound; a voice that far from its end is let finish.
  const double frameTime = world_.time().deltaTime;
  for (const Voice& old : voices_) {
    if (old.ended || old.loop || !old.clip) continue;
    const bool kept = std::any_of(fresh.begin(), fresh.end(), [&](const Voice& v) { return v.key == old.key; });
    // Time left as heard, not in clip seconds; the floor on the rate avoids dividing by zero. A 1
    // s clip at rate 2 with its cursor at 0.96 has 0.02 s left, within the 0.025 s allowed at 60
    // frames a second, so it finishes. A voice stopped further from its end is cut.
    const double left = (old.clip->length() - old.cursor) / std::max(old.rate, 1e-6);
    if (!kept && left <= frameTime * 1.5 + 1e-6) fresh.push_back(old);
  }
  voices_ = std::move(fresh);
}

void AudioGraph::Capture() {
  // Gathered before the lock is taken, so reading the sources and synthesizing samples does not
  // hold up a Render on another thread.
  std::vector<Voice> fresh = CollectVoices();
  std::lock_guard lock(mutex_);
  MergeVoices(std::move(fresh));
}

void AudioGraph::MixVoice(Voice& v, float* out, int frames) {
  if (v.ended || !v.clip || frames <= 0) return;
  const double length = v.clip->length();
  // Clip seconds per output frame, so the clip's own sample rate plays no part here; SampleAt
  // converts the time.
  const double step = v.rate / sampleRate_;
  // Gain changes are spread over the block to avoid a click: from 0.2 to 1.0 over 400 frames is
  // 0.002 a frame.
  const float stepL = (v.gainL - v.nowL) / static_cast<float>(frames);
  const float stepR = (v.gainR - v.nowR) / static_cast<float>(frames);
  ClipRecord& record = played_[v.clip->name()];
  float peak = record.peak;
  int sounded = 0;
  for (int i = 0; i < frames; ++i) {
    if (v.cursor >= length) {
      // A looping clip of zero length ends too, since the fmod below would give NaN for it.
      if (!v.loop || length <= 0.0) {
        v.ended = true;
        break;
      }
      // Keeps the overshoot, so the loop stays in time: 2.01 in a 2 s clip continues at 0.01.
      v.cursor = std::fmod(v.cursor, length);
    }
    const float sample = v.clip->SampleAt(v.cursor);
    const float left = v.nowL + stepL * static_cast<float>(i);
    const float right = v.nowR + stepR * static_cast<float>(i);
    out[2 * i] += sample * left;
    out[2 * i + 1] += sample * right;
    peak = std::max(peak, std::fabs(sample) * std::max(left, right));
    v.cursor += step;
    ++sounded;
  }
  v.nowL = v.gainL;
  v.nowR = v.gainR;
  record.frames += sounded;
  record.peak = peak;
}

void AudioGraph::Render(float* out, int frames) {
  if (!out || frames <= 0) return;
  // MixVoice adds to the buffer, so it has to start from silence.
  std::fill(out, out + static_cast<std::ptrdiff_t>(frames) * kChannels, 0.0f);
  std::lock_guard lock(mutex_);
  for (Voice& v : voices_) MixVoice(v, out, frames);
  for (int i = 0; i < frames * kChannels; ++i) {
    const float a = std::fabs(out[i]);
    if (a > 1.0f) {
      // Counts single samples, so a frame too loud on both sides adds two.
      ++clipped_;
      out[i] = out[i] > 0.0f ? 1.0f : -1.0f;
    }
    peak_ = std::max(peak_, std::min(a, 1.0f));
  }
  framesRendered_ += frames;
  if (keepOutput_ && !device_) output_.insert(output_.end(), out, out + frames * kChannels);
}

void AudioGraph::OnEndOfFrame() {
  Capture();
  int frames = 0;
  {
    std::lock_guard lock(mutex_);
    // The voices are captured by now, and rendering here as well would move their cursors a second
    // time.
    if (device_) return;
    pendingFrames_ += static_cast<double>(world_.time().deltaTime) * sampleRate_;
    // The fraction is carried to the next frame. At 22050 Hz a 0.016 s frame is 352.8: 352 are
    // rendered now and 353 next time, from 353.6.
    frames = static_cast<int>(pendingFrames_);
    pendingFrames_ -= frames;
  }
  if (frames <= 0) return;
  scratch_.resize(static_cast<std::size_t>(frames) * kChannels);
  // Called after the block above has released the lock, because Render takes mutex_ itself.
  Render(scratch_.data(), frames);
}

void AudioGraph::KeepOutput(bool keep) {
  std::lock_guard lock(mutex_);
  keepOutput_ = keep;
  if (!keep) output_.clear();
}

std::vector<float> AudioGraph::output() const {
  std::lock_guard lock(mutex_);
  return output_;
}

std::map<std::string, AudioGraph::ClipRecord> AudioGraph::played() const {
  std::lock_guard lock(mutex_);
  return played_;
}

float AudioGraph::peak() const {
  std::lock_guard lock(mutex_);
  return peak_;
}

std::int64_t AudioGraph::clippedSamples() const {
  std::lock_guard lock(mutex_);
  return clipped_;
}

std::int64_t AudioGraph::framesRendered() const {
  std::lock_guard lock(mutex_);
  return framesRendered_;
}

int AudioGraph::voiceCount() const {
  std::lock_guard lock(mutex_);
  // Ended voices stay in the list until the next merge, so they are left out of the count.
  return static_cast<int>(std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) { return !v.ended; }));
}

// Leaves the voices alone. One that is still sounding gets a new record at its next mix, with
// frames and peak but no play counted, since plays are counted when a voice starts.
void AudioGraph::ClearRecords() {
  std::lock_guard lock(mutex_);
  played_.clear();
  output_.clear();
  peak_ = 0.0f;
  clipped_ = 0;
  framesRendered_ = 0;
}

}  // namespace hw
