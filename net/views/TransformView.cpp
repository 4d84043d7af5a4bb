/*
 * Streams a pose and lets remote copies glide to it. Write and Read handle the same optional
 * fields in the same order, so both ends need equal synchronize flags. Read stores a target and
 * the gap to it, and Update closes that gap over the following frames; scale skips the glide and
 * is applied on arrival. After enabling, firstTake_ holds Update back until a received pose has
 * placed the copy.
 */
#include "net/views/TransformView.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "net/client/NetworkStream.h"
#include "net/client/RelayClient.h"
#include "net/views/NetworkView.h"

namespace hw {

void TransformView::Awake() { view_ = GetComponent<NetworkView>(); }

void TransformView::OnEnable() {
  firstTake_ = true;
  // Starting from the current position makes the first movement sent cover only the motion since
  // enabling, not the way from the origin.
  storedPosition_ = networkPosition_ = Position();
  networkRotation_ = Rotation();
}

Vector3 TransformView::Position() const { return useLocal ? transform()->localPosition() : transform()->position(); }

Quaternion TransformView::Rotation() const { return useLocal ? transform()->localRotation() : transform()->rotation(); }

void TransformView::SetPose(Vector3 p, Quaternion q) {
  if (useLocal) {
    if (synchronizePosition) transform()->SetLocalPosition(p);
    if (synchronizeRotation) transform()->SetLocalRotation(q);
  } else {
    if (synchronizePosition) transform()->SetPosition(p);
    if (synchronizeRotation) transform()->SetRotation(q);
  }
}

float TransformView::SendInterval() const {
  // A rate of 10 gives 0.1 s; the floor of 1 keeps a zero or negative rate out of the division.
  return 1.0f / static_cast<float>(std::max(1, world().Local<RelayClient>().SerializationRate));
}

void TransformView::Update() {
  if (!view_ || view_->IsMine() || firstTake_) return;
  // Cover the whole gap in one send interval: the next update arrives about then.
  const float step = world().time().deltaTime / SendInterval();
  // distance_ is the gap measured on arrival, not what remains, so the speed is constant: a 2 m
  // gap at 10 updates a second and 0.02 s frames moves 0.4 m a frame and closes in five.
  const Vector3 p = Vector3::MoveTowards(Position(), networkPosition_, distance_ * step);
  const Quaternion q = Quaternion::RotateTowards(Rotation(), networkRotation_, angle_ * step);
  SetPose(p, q);
}

void TransformView::OnSerializeView(NetworkStream& stream, const NetworkMessageInfo& info) {
  if (stream.IsWriting()) Write(stream);
  else Read(stream, info);
}

void TransformView::Write(NetworkStream& stream) {
  if (synchronizePosition) {
    const Vector3 p = Position();
    stream.SendNext(p);
    stream.SendNext(p - storedPosition_);  // Movement over the last send interval.
    storedPosition_ = p;
  }
  if (synchronizeRotation) stream.SendNext(Rotation());
  if (synchronizeScale) stream.SendNext(transform()->localScale());
}

void TransformView::Read(NetworkStream& stream, const NetworkMessageInfo& info) {
  if (synchronizePosition) {
    networkPosition_ = stream.ReceiveNext<Vector3>();
    const Vector3 moved = stream.ReceiveNext<Vector3>();
    const double age = world().Local<RelayClient>().ServerTime() - info.SentServerTime;
    // A message that seems to come from the future counts as age 0.
    const float lag = std::clamp(static_cast<float>(age), 0.0f, maxExtrapolation);
    // With 0.5 m moved per 0.1 s interval, a message 0.05 s old pushes the target 0.25 m ahead.
    networkPosition_ += moved * (lag / SendInterval());
  }
  if (synchronizeRotation) networkRotation_ = stream.ReceiveNext<Quaternion>();
  if (synchronizeScale) transform()->SetLocalScale(stream.ReceiveNext<Vector3>());
  // A failed read returns before firstTake_ is cleared, so it cannot count as the first pose.
  if (!stream.ok()) return;
  const float gap = Vector3::Distance(Position(), networkPosition_);
  if (firstTake_ || gap > teleportDistance) {
    SetPose(networkPosition_, networkRotation_);
    firstTake_ = false;
    // The copy is already at the target, so Update has nothing to close until the next update.
    distance_ = angle_ = 0.0f;
    return;
  }
  distance_ = gap;
  angle_ = Quaternion::Angle(Rotation(), networkRotation_);
}

}  // namespace hw
