/*
 * Works out how loud a mixer group lets sound through, and keeps the named parameters that can
 * override a group's decibels. Gains are computed on each query by walking from the group up
 * through its parents, so a changed parameter counts from the next query on. Groups and mixers are
 * only ever appended to deques, so pointers and references handed out stay valid while their owner
 * lives.
 */
#include "engine/audio/AudioMixer.h"

#include <cmath>

#include "engine/math/Mathf.h"

namespace hw {

std::string AudioMixerGroup::path() const { return parent_ ? parent_->path() + "/" + name_ : name_; }

float AudioMixerGroup::VolumeDb() const {
  float db = volumeDb;
  // GetFloat leaves db alone for a name that is not exposed, so volumeDb still stands then.
  if (!volumeParameter.empty()) mixer_->GetFloat(volumeParameter, db);
  return db;
}

float AudioMixerGroup::EffectiveVolumeLinear() const {
  float gain = 1.0f;
  for (const AudioMixerGroup* g = this; g; g = g->parent_) gain *= AudioMixer::DbToLinear(g->VolumeDb());
  return gain;
}

AudioMixer::AudioMixer(std::string name) : name_(std::move(name)) { groups_.emplace_back(this, "Master", nullptr); }

AudioMixerGroup* AudioMixer::AddGroup(const std::string& name, AudioMixerGroup* parent) {
  // A parent from another mixer is replaced by the master, which keeps a group's chain within one
  // mixer.
  if (!parent || parent->audioMixer() != this) parent = master();
  groups_.emplace_back(this, name, parent);
  return &groups_.back();
}

AudioMixerGroup* AudioMixer::FindGroup(const std::string& nameOrPath) {
  for (auto& g : groups_) {
    if (g.name() == nameOrPath || g.path() == nameOrPath) return &g;
  }
  return nullptr;
}

void AudioMixer::ExposeParameter(const std::string& name, float defaultValue) {
  Parameter& p = params_[name];
  p.defaultValue = defaultValue;
  // Exposing a name again changes its default but keeps a value given by SetFloat.
  if (!p.set) p.value = defaultValue;
}

bool AudioMixer::SetFloat(const std::string& name, float value) {
  auto it = params_.find(name);
  if (it == params_.end() || !std::isfinite(value)) return false;
  it->second.value = value;
  it->second.set = true;
  return true;
}

bool AudioMixer::GetFloat(const std::string& name, float& value) const {
  auto it = params_.find(name);
  if (it == params_.end()) return false;
  value = it->second.value;
  return true;
}

bool AudioMixer::ClearFloat(const std::string& name) {
  auto it = params_.find(name);
  if (it == params_.end()) return false;
  it->second.value = it->second.defaultValue;
  it->second.set = false;
  return true;
}

float AudioMixer::DbToLinear(float db) {
  if (db <= kSilenceDb) return 0.0f;
  // -20 dB gives 0.1 and 0 dB gives 1; from 20 dB up the gain stays at 10.
  return std::pow(10.0f, Mathf::Clamp(db, kSilenceDb, kMaxDb) / 20.0f);
}

AudioMixer& AudioMixerRegistry::Get(const std::string& name) {
  if (AudioMixer* m = Find(name)) return *m;
  mixers_.emplace_back(name);
  return mixers_.back();
}

AudioMixer* AudioMixerRegistry::Find(const std::string& name) {
  for (auto& m : mixers_) if (m.name() == name) return &m;
  return nullptr;
}

}  // namespace hw
