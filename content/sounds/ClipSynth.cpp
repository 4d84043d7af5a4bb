#include "content/sounds/ClipSynth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "engine/audio/AudioClip.h"
#include "engine/core/World.h"

namespace hw {
namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

/// Noise of the clip's own: the same seed always gives the same sound.
class Noise {
 public:
  explicit Noise(std::uint64_t seed) : state_(seed ? seed : 0x9E3779B97F4A7C15ull) {}
  float Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    return static_cast<float>(static_cast<double>(state_ >> 11) / 9007199254740992.0 * 2.0 - 1.0);
  }

 private:
  std::uint64_t state_;
};

/// One-pole low-pass: `cutoff` in Hz. Colours noise from hiss towards thump.
class LowPass {
 public:
  LowPass(double cutoff, int frequency) : a_(1.0 - std::exp(-kTwoPi * cutoff / frequency)) {}
  float operator()(float x) {
    y_ += a_ * (x - y_);
    return static_cast<float>(y_);
  }

 private:
  double a_;
  double y_ = 0.0;
};

/// Rises over `attack` seconds, then falls by e every `decay` seconds.
float Envelope(double t, double attack, double decay) {
  if (t < attack) return static_cast<float>(t / attack);
  return static_cast<float>(std::exp(-(t - attack) / decay));
}

/// Fades the last `seconds` of a clip to nothing, so a clip never ends on a click.
float Tail(double t, double length, double seconds) {
  const double left = length - t;
  return left >= seconds ? 1.0f : static_cast<float>(std::max(0.0, left / seconds));
}

float Square(double phase, double duty = 0.5) { return std::fmod(phase, 1.0) < duty ? 1.0f : -1.0f; }
float Triangle(double phase) { return static_cast<float>(4.0 * std::fabs(std::fmod(phase, 1.0) - 0.5) - 1.0); }
float Saw(double phase) { return static_cast<float>(2.0 * std::fmod(phase, 1.0) - 1.0); }

/// A tone whose pitch moves as `hz(t)` says; the phase is summed so a sweep stays smooth.
struct Sweep {
  double phase = 0.0;
  double Step(double hz, int frequency) {
    phase += hz / frequency;
    return phase;
  }
};

struct Recipe {
  const std::string& name;
  double length;
  int frequency;
  std::uint64_t seed;
  bool far;  ///< The distant variant: duller and with a longer tail.
};

std::vector<float> Frames(const Recipe& r) {
  return std::vector<float>(static_cast<std::size_t>(std::max(1L, std::lround(r.length * r.frequency))), 0.0f);
}

template <class F> void Fill(std::vector<float>& out, const Recipe& r, F&& sample) {
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = sample(static_cast<double>(i) / r.frequency);
}

std::vector<float> MakeShot(const Recipe& r) {
  // A crack of noise over a tone that drops fast: a pop, a thwack, a zap.
  Noise noise(r.seed);
  LowPass tone(r.far ? 900.0 : 4000.0, r.frequency);
  Sweep sweep;
  const double start = 700.0 + static_cast<double>(r.seed % 400);
  const double decay = r.far ? 0.09 : 0.045;
  std::vector<float> out = Frames(r);
  Fill(out, r, [&](double t) {
    const double hz = 120.0 + (start - 120.0) * std::exp(-t / 0.03);
    const float body = static_cast<float>(std::sin(kTwoPi * sweep.Step(hz, r.frequency)));
    const float crack = tone(noise.Next());
    return (0.6f * body * Envelope(t, 0.002, decay) + crack * Envelope(t, 0.001, decay * 0.6)) * Tail(t, r.length, 0.02);
  });
  return out;
}

std::vector<float> MakeHit(const Recipe& r) {
  // A dull thump: low noise and a low tone, both short.
  Noise noise(r.seed);
  LowPass dull(700.0, r.frequency);
  Sweep sweep;
  std::vector<float> out = Frames(r);
  Fill(out, r, [&](double t) {
    const double hz = 90.0 + 140.0 * std::exp(-t / 0.05);
    const float thump = static_cast<float>(std::sin(kTwoPi * sweep.Step(hz, r.frequency)));
    return (0.8f * thump * Envelope(t, 0.003, 0.07) + 1.5f * dull(noise.Next()) * Envelope(t, 0.001, 0.04)) *
           Tail(t, r.length, 0.03);
  });
  return out;
}

std::vector<float> MakeVoice(const Recipe& r, bool dying) {
  // A taunt rises and falls with a wobble; a death slides down and fades.
  Sweep sweep;
  const double base = 220.0 + static_cast<double>(r.seed % 160);
  std::vector<float> out = Frames(r);
  Fill(out, r, [&](double t) {
    const double u = t / r.length;
    const double contour = dying ? 1.6 - 1.25 * u : 1.0 + 0.8 * std::sin(std::numbers::pi * u) - 0.2 * u;
    const double wobble = 1.0 + (dying ? 0.06 : 0.03) * std::sin(kTwoPi * (dying ? 7.0 : 5.5) * t);
    const double phase = sweep.Step(base * contour * wobble, r.frequency);
    const float tone = 0.6f * Square(phase, 0.3) + 0.4f * Triangle(phase * 2.0);
    const float env = dying ? Envelope(t, 0.02, r.length * 0.45) : Envelope(t, 0.03, r.length * 0.6);
    return tone * env * Tail(t, r.length, 0.05);
  });
  return out;
}

std::vector<float> MakeTick(const Recipe& r) {
  // A short, bright click and silence after it.
  Noise noise(r.seed);
  std::vector<float> out = Frames(r);
  Fill(out, r, [&](double t) {
    const float click = static_cast<float>(std::sin(kTwoPi * 2200.0 * t)) + 0.3f * noise.Next();
    return click * Envelope(t, 0.0005, 0.006);
  });
  return out;
}

std::vector<float> MakeHorn(const Recipe& r) {
  // A brass call: a saw-tooth chord swelling in and holding, with a slow vibrato.
  const std::array<double, 3> chord = {1.0, 1.5, 2.0};
  const double root = 146.83;  // D3
  LowPass mellow(1800.0, r.frequency);
  std::vector<float> out = Frames(r);
  Fill(out, r, [&](double t) {
    const double vib = 1.0 + 0.008 * std::sin(kTwoPi * 5.0 * t);
    float sum = 0.0f;
    for (double ratio : chord) sum += Saw(root * ratio * vib * t) / 3.0f;
    const float swell = static_cast<float>(std::min(1.0, t / 0.15));
    return mellow(sum) * swell * Tail(t, r.length, 0.6);
  });
  return out;
}

std::vector<float> MakeExplosion(const Recipe& r) {
  // A long rumble: low noise falling away under a tone that sinks.
  Noise noise(r.seed);
  LowPass rumble(r.far ? 250.0 : 600.0, r.frequency);
  Sweep sweep;
  std::vector<float> out = Frames(r);
  Fill(out, r, [&](double t) {
    const double hz = 40.0 + 80.0 * std::exp(-t / 0.2);
    const float low = static_cast<float>(std::sin(kTwoPi * sweep.Step(hz, r.frequency)));
    const float decay = Envelope(t, 0.005, r.length * 0.3);
    return (3.0f * rumble(noise.Next()) + 0.5f * low) * decay * Tail(t, r.length, 0.1);
  });
  return out;
}

std::vector<float> MakeHiss(const Recipe& r) {
  // Bright noise (noise less its low part) swelling and easing off: fumes, fizz, a swish.
  Noise noise(r.seed);
  LowPass low(1500.0, r.frequency);
  std::vector<float> out = Frames(r);
  Fill(out, r, [&](double t) {
    const float n = noise.Next();
    const float bright = n - low(n);
    const double u = t / r.length;
    return bright * static_cast<float>(std::sin(std::numbers::pi * u)) * Tail(t, r.length, 0.02);
  });
  return out;
}

std::vector<float> MakeJump(const Recipe& r) {
  // A rising blip.
  Sweep sweep;
  const double from = 260.0 + static_cast<double>(r.seed % 80);
  std::vector<float> out = Frames(r);
  Fill(out, r, [&](double t) {
    const double u = std::min(1.0, t / r.length);
    const double phase = sweep.Step(from * (1.0 + 1.8 * u), r.frequency);
    return Square(phase, 0.25) * Envelope(t, 0.005, r.length * 0.35) * Tail(t, r.length, 0.03);
  });
  return out;
}

std::vector<float> MakeReload(const Recipe& r) {
  // Two mechanical clicks: the magazine out, then in.
  Noise noise(r.seed);
  LowPass body(2500.0, r.frequency);
  std::vector<float> out = Frames(r);
  Fill(out, r, [&](double t) {
    const double second = r.length * 0.55;
    const double since = t < second ? t - r.length * 0.1 : t - second;
    if (since < 0.0) return 0.0f;
    return body(noise.Next()) * 2.0f * Envelope(since, 0.0005, 0.012);
  });
  return out;
}

std::vector<float> MakeHum(const Recipe& r) {
  // A steady low hum that swells slowly: a charging shot.
  std::vector<float> out = Frames(r);
  Fill(out, r, [&](double t) {
    const double u = t / r.length;
    const double hz = 110.0 * (1.0 + 0.5 * u);
    const float tone = static_cast<float>(std::sin(kTwoPi * hz * t) + 0.4 * std::sin(kTwoPi * 2.0 * hz * t));
    return tone * static_cast<float>(0.3 + 0.7 * u) * static_cast<float>(std::min(1.0, t / 0.05)) * Tail(t, r.length, 0.05);
  });
  return out;
}

std::vector<float> MakeBlip(const Recipe& r) {
  // Two quick tones: an interface-like acknowledgement.
  std::vector<float> out = Frames(r);
  const double hz = 520.0 + static_cast<double>(r.seed % 300);
  Fill(out, r, [&](double t) {
    const double pitch = t < r.length * 0.4 ? hz : hz * 1.5;
    return static_cast<float>(std::sin(kTwoPi * pitch * t)) * Envelope(t, 0.003, r.length * 0.4) * Tail(t, r.length, 0.02);
  });
  return out;
}

/// One phrase of chiptune: a triangle bass, a square lead over a pentatonic scale and a noise hat,
/// sixteen steps a bar at 128 beats a minute. The seed picks the tune; the clip repeats it.
std::vector<float> MakeMusic(const Recipe& r) {
  constexpr int kBars = 4;
  constexpr int kStepsPerBar = 16;
  constexpr double kStep = 60.0 / 128.0 / 4.0;
  constexpr std::array<int, 10> kScale = {0, 2, 4, 7, 9, 12, 14, 16, 19, 21};
  constexpr std::array<int, kBars> kBassRoots = {0, -5, -3, -7};  // I V vi IV, as semitones from the root
  Noise pick(r.seed);
  std::array<int, kBars * kStepsPerBar> lead{};
  int degree = 4;
  for (int& note : lead) {
    const float p = pick.Next();
    degree = std::clamp(degree + static_cast<int>(std::lround(p * 2.5f)), 0, static_cast<int>(kScale.size()) - 1);
    note = p > 0.55f ? -1 : kScale[static_cast<std::size_t>(degree)];  // some steps rest
  }
  const double rootHz = 196.0 * std::pow(2.0, static_cast<double>(r.seed % 5) / 12.0);
  const double phraseLength = kBars * kStepsPerBar * kStep;
  Recipe phrase = r;
  phrase.length = std::min(r.length, phraseLength);
  Noise hat(r.seed ^ 0xA5A5A5A5ull);
  LowPass hatBody(6000.0, r.frequency);
  std::vector<float> out = Frames(phrase);
  Fill(out, phrase, [&](double t) {
    const int step = std::min(static_cast<int>(t / kStep), kBars * kStepsPerBar - 1);
    const double inStep = t - step * kStep;
    const int bar = step / kStepsPerBar;
    const double bassHz = rootHz / 2.0 * std::pow(2.0, kBassRoots[static_cast<std::size_t>(bar)] / 12.0);
    const double inBeat = std::fmod(t, kStep * 2.0);
    float s = 0.45f * Triangle(bassHz * t) * Envelope(inBeat, 0.004, 0.18);
    const int note = lead[static_cast<std::size_t>(step)];
    if (note >= 0) s += 0.22f * Square(rootHz * std::pow(2.0, note / 12.0) * t, 0.25) * Envelope(inStep, 0.003, 0.09);
    if (step % 2 == 1) {
      const float n = hat.Next();
      s += 0.2f * (n - hatBody(n)) * Envelope(inStep, 0.0005, 0.015);
    }
    return s;
  });
  return out;
}

bool Has(const std::string& name, std::initializer_list<const char*> words) {
  return std::any_of(words.begin(), words.end(), [&](const char* w) { return name.find(w) != std::string::npos; });
}

void Normalise(std::vector<float>& samples, float peak) {
  float top = 0.0f;
  for (float s : samples) top = std::max(top, std::fabs(s));
  if (top <= 0.0f) return;
  const float scale = peak / top;
  for (float& s : samples) s *= scale;
}

}  // namespace

ClipSound ClipSynth::SoundOf(const std::string& n) {
  if (Has(n, {"Theme", "Music", "Melody"})) return ClipSound::Music;
  if (Has(n, {"Tick"})) return ClipSound::Tick;
  if (Has(n, {"Horn"})) return ClipSound::Horn;
  if (Has(n, {"Death", "Wilt", "Die"})) return ClipSound::Death;
  if (Has(n, {"Reload"}) && !Has(n, {"Voice"})) return ClipSound::Reload;
  if (Has(n, {"Taunt", "Voice", "Laugh", "Groan"})) return ClipSound::Taunt;
  if (Has(n, {"Boom", "Blast", "Burst", "Explo"})) return ClipSound::Explosion;
  if (Has(n, {"Hurt", "Hit", "Bite", "Crumble", "Punch", "Thwack"})) return ClipSound::Hit;
  if (Has(n, {"Shot", "Pop", "Zap", "Fire", "Shoot"})) return ClipSound::Shot;
  if (Has(n, {"Hiss", "Fizz", "Swish", "Fume"})) return ClipSound::Hiss;
  if (Has(n, {"Jump", "Spawn", "Potted"})) return ClipSound::Jump;
  if (Has(n, {"Hum", "Charge"})) return ClipSound::Hum;
  return ClipSound::Blip;
}

float ClipSynth::TargetPeak(ClipSound sound) {
  switch (sound) {
    case ClipSound::Music: return 0.35f;  // under everything else
    case ClipSound::Tick: return 0.5f;
    case ClipSound::Hum:
    case ClipSound::Hiss:
    case ClipSound::Blip: return 0.45f;
    case ClipSound::Explosion:
    case ClipSound::Horn: return 0.8f;
    default: return 0.7f;
  }
}

std::uint64_t ClipSynth::SeedOf(const std::string& clipName) {
  std::uint64_t h = 1469598103934665603ull;  // FNV-1a
  for (unsigned char c : clipName) h = (h ^ c) * 1099511628211ull;
  return h;
}

std::vector<float> ClipSynth::Synthesize(const std::string& clipName, float lengthSeconds, int frequency) {
  if (!(lengthSeconds > 0.0f) || frequency < 1) return {};
  const ClipSound sound = SoundOf(clipName);
  const Recipe r{clipName, static_cast<double>(lengthSeconds), frequency, SeedOf(clipName), Has(clipName, {"Far", "Distant"})};
  std::vector<float> samples;
  switch (sound) {
    case ClipSound::Shot: samples = MakeShot(r); break;
    case ClipSound::Hit: samples = MakeHit(r); break;
    case ClipSound::Taunt: samples = MakeVoice(r, false); break;
    case ClipSound::Death: samples = MakeVoice(r, true); break;
    case ClipSound::Tick: samples = MakeTick(r); break;
    case ClipSound::Music: samples = MakeMusic(r); break;
    case ClipSound::Horn: samples = MakeHorn(r); break;
    case ClipSound::Explosion: samples = MakeExplosion(r); break;
    case ClipSound::Hiss: samples = MakeHiss(r); break;
    case ClipSound::Jump: samples = MakeJump(r); break;
    case ClipSound::Reload: samples = MakeReload(r); break;
    case ClipSound::Hum: samples = MakeHum(r); break;
    case ClipSound::Blip: samples = MakeBlip(r); break;
  }
  Normalise(samples, TargetPeak(sound) * (r.far ? 0.6f : 1.0f));
  return samples;
}

void ClipSynth::Install(World& world) {
  world.Local<AudioClipLibrary>().SetSynthesizer(
      [](const std::string& name, float length, int frequency) { return Synthesize(name, length, frequency); }, kFrequency);
}

}  // namespace hw
