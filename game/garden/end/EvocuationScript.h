#pragma once
// One evacuation zone. The director switches the chosen zone on; it counts
// down `timeToLeave` and, once that has run out, the first player whose own
// hero stands in it ends the match for everybody: every camera gives way to
// the departure camera, every canvas goes dark, the departure plays for 7 s,
// then the win panel shows and the match's coins are settled.
//
// In a room the match's end is the master's to call: the master whose own hero
// is in the zone tells everybody with Leave_RPC; any other client whose hero
// is in it ends its own match at once and asks the master (AskLeave_RPC),
// which ends the match for everybody only when its own copy of the zone is
// open and the asker's hero stands in it (within the position stream's lag).
// A Leave_RPC from anyone but the master is refused; each client ends once.
// An ask that the master may not have answered (it left with the ask on its
// way, or the asker itself became master before the relay passed the ask on)
// is asked again of each new master, and a new master that asked answers its
// own ask.
#include <memory>

#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "game/common/RemoteOperation.h"

namespace hw {

class Animator;
class Collider;
class MasterSwitchHook;
class Player;

class EvocuationScript : public RemoteReceiver {
 public:
  /// The master ends the match for everybody; the argument is the actor whose hero left.
  using LeaveOp = RemoteOperation<"Leave_RPC", RemoteSender::Master, RpcTarget::All, int>;
  /// A client whose hero reached the open zone asks the master to end the match.
  using AskLeaveOp = RemoteOperation<"AskLeave_RPC", RemoteSender::Anyone, RpcTarget::MasterClient>;
  using RemoteOperations = RemoteOperationList<LeaveOp, AskLeaveOp>;

  /// Seconds of the departure before the win panel.
  static constexpr float kDepartureSeconds = 7.0f;
  /// How far a sender's hero may stand outside this client's copy of the zone:
  /// its streamed position trails the real one.
  static constexpr float kSenderPositionSlack = 1.5f;
  /// How much of the arrival time may still be left on this client when a
  /// leave arrives: every copy of the zone opened on the same message.
  static constexpr float kSenderClockSlack = 1.0f;
  /// Room property, the master's: the relay's time at which the open zone can be used.
  /// A player who joins after the zone opened runs its clock to the same end.
  static constexpr const char* kClockEndKey = "EvacuationClockEnd";

  float timeToLeave = 60.0f;   ///< Seconds from the opening until the zone can be used. [Limit: >= 0]
  float currentTime = 0.0f;    ///< Seconds left.
  bool isCanTime = true;       ///< The countdown runs; cleared when the match ends.
  bool isInZONE = false;       ///< This client's own hero is inside.

  Ref<GameObject> leaveAnimCamera;  ///< The departure camera, off until the end.
  Ref<GameObject> defPanelOnUI;     ///< The in-match interface panel.
  Ref<GameObject> winPanelOnUI;
  Ref<Animator> animator;           ///< The departure, bool "End".
  Ref<GameObject> mainCanvas;       ///< The canvas that holds the win panel.

  void Leave();
  void Leave_RPC(int leaverActor, const NetworkMessageInfo& info);
  void AskLeave_RPC(const NetworkMessageInfo& info);
  void Leave_Offline();

  bool isGameEnded() const { return isGameEnded_; }
  /// The arrival time has run out.
  bool isOpen() const { return opened_ && currentTime <= 0.0f; }

  EvocuationScript();
  ~EvocuationScript() override;

  void Awake() override;
  void OnDestroy() override;
  void OnEnable() override;
  void Update() override;
  void OnTriggerEnter(Collider* other) override;
  void OnTriggerExit(Collider* other) override;

 private:
  Routine EndRoutine();
  /// The hero `other` belongs to when it is this client's own; else null.
  GameObject* OwnHero(Collider* other) const;
  /// The hero of `sender` on this client, when it stands in this zone.
  bool HeroOfStandsInZone(const Player* sender) const;
  void SwitchToDepartureCamera();
  void RecordLeave(int leaverActor);
  /// The master publishes when its zone can be used; anyone else takes the time left from it.
  void ShareClock();
  /// Ends the match on this client for the hero of `leaverActor`.
  void EndFor(int leaverActor);
  /// The master changed while this client's ask was unanswered.
  void AskAgain();
  /// As master now, ends the match for everybody for this client's own ask.
  void AnswerOwnAsk();

  bool isGameEnded_ = false;
  bool leaving_ = false;   ///< The departure has begun on this client.
  bool opened_ = false;
  Ref<GameObject> ownHero_;
  bool askPending_ = false;  ///< This client asked the master and no Leave_RPC has come back.
  std::unique_ptr<MasterSwitchHook> masterSwitch_;
};

}  // namespace hw
