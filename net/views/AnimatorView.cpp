/*
 * Writes and reads an Animator's chosen parameters and layer weights as a bare run of values, with
 * no names or counts among them. Writer and reader therefore walk the same two lists in the same
 * order and skip by the same tests, so both ends need equal lists and matching controllers. The
 * view is on the relay client's list only while enabled. Triggers gather in firedTriggers_ between
 * writes and are cleared after each one.
 */
#include "net/views/AnimatorView.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "net/client/NetworkStream.h"
#include "net/client/RelayClient.h"
#include "net/views/NetworkView.h"

namespace hw {

using PT = AnimatorControllerParameterType;

void AnimatorView::Awake() {
  animator_ = GetComponent<Animator>();
  view_ = GetComponent<NetworkView>();
}

void AnimatorView::OnEnable() { world().Local<RelayClient>().AddAnimatorView(this); }

void AnimatorView::OnDisable() { world().Local<RelayClient>().RemoveAnimatorView(this); }

bool AnimatorView::Known(const std::string& name, PT& type) const {
  if (!animator_ || !animator_->hasController()) return false;
  const auto& controller = *animator_->runtimeAnimatorController();
  const int i = controller.FindParameter(name);
  if (i < 0) return false;
  type = controller.parameters[static_cast<size_t>(i)].type;
  return true;
}

// Acts only on the controlling client. The set keeps one entry per name, so a trigger seen set in
// three frames still goes out as a single true.
void AnimatorView::SampleTriggers() {
  if (!view_ || !view_->IsMine()) return;
  PT type;
  for (const std::string& name : synchronizedParameters) {
    if (Known(name, type) && type == PT::Trigger && animator_->IsTriggerSet(name)) firedTriggers_.insert(name);
  }
}

void AnimatorView::OnSerializeView(NetworkStream& stream, const NetworkMessageInfo&) {
  // Looks once more, so a trigger set after the last per-frame look still makes this update.
  if (stream.IsWriting()) SampleTriggers();
  PT type;
  for (const std::string& name : synchronizedParameters) {
    // A skipped name neither sends nor consumes a value, which keeps the two ends in step.
    if (!Known(name, type)) continue;
    if (stream.IsWriting()) WriteParameter(stream, name, type);
    else ReadParameter(stream, name, type);
  }
  for (int layer : synchronizedLayers) {
    if (!animator_ || layer < 0 || layer >= animator_->layerCount()) continue;
    if (stream.IsWriting()) stream.SendNext(animator_->GetLayerWeight(layer));
    else animator_->SetLayerWeight(layer, stream.ReceiveNext<float>());
  }
  if (stream.IsWriting()) firedTriggers_.clear();
}

void AnimatorView::WriteParameter(NetworkStream& stream, const std::string& name, PT type) {
  switch (type) {
    case PT::Float: stream.SendNext(animator_->GetFloat(name)); break;
    case PT::Int: stream.SendNext(animator_->GetInteger(name)); break;
    case PT::Bool: stream.SendNext(animator_->GetBool(name)); break;
    case PT::Trigger: stream.SendNext(firedTriggers_.count(name) != 0); break;
  }
}

void AnimatorView::ReadParameter(NetworkStream& stream, const std::string& name, PT type) {
  switch (type) {
    case PT::Float: animator_->SetFloat(name, stream.ReceiveNext<float>()); break;
    case PT::Int: animator_->SetInteger(name, stream.ReceiveNext<int>()); break;
    case PT::Bool: animator_->SetBool(name, stream.ReceiveNext<bool>()); break;
    case PT::Trigger:
      // The bool is consumed either way; false leaves a trigger already set on the copy alone.
      if (stream.ReceiveNext<bool>()) animator_->SetTrigger(name);
      break;
  }
}

}  // namespace hw
