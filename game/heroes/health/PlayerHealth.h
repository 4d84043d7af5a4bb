#pragma once
// The hit points of one hero. In a room the master client is the authority:
// every damage request goes to it, it subtracts, and it tells everyone either
// the new health or the death. The owner's interface shows the health (number,
// heart, low-health vignette); the owner's player properties carry team, hero
// and health for the scoreboard; the last attacker's kind picks the kill
// reward; a dead hero is removed everywhere by its owner and comes back as a
// new hero object.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Color.h"
#include "game/common/DamageReceiver.h"
#include "game/common/RemoteOperation.h"
#include "game/common/RewardEvents.h"
#include "net/client/RelayCallbacks.h"

namespace hw {

class Animator;
class AudioClip;
class AudioSource;
class CharacterController;
class DieManager;
class GameObject;
class Image;
class NetworkView;
class PlayerController;
class ShootController;
class TakeDamageTextScript;
class Text;
struct NetworkMessageInfo;
struct Sprite;

class PlayerHealth : public RemoteReceiver, public DamageReceiver, public RelayCallbacks {
 public:
  /// Who hit the hero last.
  enum class State { player = 0, potted = 1 };

  // ---- Remote operations ----
  /// A hit from any client, applied by the master.
  using TakeDamageOp = RemoteOperation<"TakeDamage_Rpc", RemoteSender::Anyone, RpcTarget::MasterClient, float, int>;
  using SyncDamageAndHealthOp = RemoteOperation<"SyncDamageAndHealth_RPC", RemoteSender::Master, RpcTarget::All, float>;
  using DieOp = RemoteOperation<"Die_RPC", RemoteSender::Master, RpcTarget::All, int>;
  /// Anyone may ask for the removal; it happens only for a hero the master declared dead, on its owner.
  using DestroyObjectOp = RemoteOperation<"DestroyObject_RPC", RemoteSender::Anyone, RpcTarget::All>;
  /// The attacker's kind, set by whichever client's shot or zombie struck.
  using SetStateOp = RemoteOperation<"SetState_RPC", RemoteSender::Master, RpcTarget::All, State>;

  // ---- Health ----
  bool isZombie = false;              ///< This hero is on the zombie team.
  float maxPlayerHealth = 100.0f;     ///< [Limit: > 0]
  float playerHealth = 0.0f;          ///< [Limit: 0..maxPlayerHealth] once shown.
  float mashtabeHeal = 1.0f;          ///< Health over maximum at the last interface update.

  // ---- Pain ----
  std::vector<std::string> takeDamageString;      ///< Animator triggers; one at random per non-lethal hit.
  std::vector<const AudioClip*> TakeDamageSounds;  ///< One at random per non-lethal hit.
  Ref<AudioSource> audioSource;
  Ref<Animator> playerAnimator;

  // ---- Owner's interface ----
  Ref<Text> healthText;
  Ref<Image> heartImage;
  std::vector<std::shared_ptr<const Sprite>> heartSprites;  ///< Healthy, hurt, critical.
  Ref<Animator> vignetteAnimator;     ///< Integer "StateHP"; its object is the vignette.
  Ref<GameObject> hpCanvasObj;        ///< Overhead bar shown to the master.
  Ref<Image> hpCanvasBar;
  Ref<TakeDamageTextScript> takeDamageTextScript;  ///< Its floating numbers; the hero's own when empty.

  // ---- Switched off at death ----
  Ref<PlayerController> playerController;
  Ref<ShootController> shootController;
  Ref<CharacterController> characterController;

  // ---- Scoreboard ----
  std::string characterName = "Pipwick";  ///< Player property "Char".
  std::string teamName = "Plants";        ///< Player property "Team".
  std::shared_ptr<const Sprite> characterIcon;  ///< For the offline scoreboard row.

  // ---- Death ----
  State currentState = State::player;
  int coinsReward = 10;
  std::string killNotification;
  bool isDie = false;

  static constexpr const char* kTeamKey = "Team";
  static constexpr const char* kCharKey = "Char";
  static constexpr const char* kHealthKey = "HP";
  static constexpr const char* kMaxHealthKey = "MaxHP";

  void Awake() override;
  void Start() override;

  // ---- Damage ----
  void TakeDamage(float damage, int damageDealerID);
  void TakeDamage_Rpc(float damage, int damageDealerID, const NetworkMessageInfo& info);
  void SyncDamageAndHealth_RPC(float actualHealth);
  /// A mirror takes its owner's "HP" as the master wrote it: a later joiner's
  /// copy of a hurt hero starts hurt.
  void OnPlayerPropertiesUpdate(Player& targetPlayer, const Properties& changedProps) override;
  /// The alone step: subtract, redraw and, at zero, the death and removal.
  void TakeDamage_Offline(float damage, int damageDealerID);
  /// The attacker's kind first, then the damage; every hit but a bite shows its number.
  void ReceiveDamage(const DamageHit& hit) override;
  const char* DamageKind() const override { return "hero"; }

  // ---- Attacker kind ----
  void SetState(State newState);
  void SetState_RPC(State newState);

  // ---- Death ----
  void Die_RPC(int damageDealerID);
  void Die_Offline(int damageDealerID);
  void DestroyObject_RPC(const NetworkMessageInfo& info);

  // ---- Interface ----
  void SetColorTextDamage(Color color, Color outlineColor, float damage);
  /// Keeps the health within 0..maximum and redraws the number, heart and vignette.
  void UpdateUI();
  float GetHealthPercentage() const;
  void DisableGamePlayScripts();
  void EnableGamePlayScripts();

  /// The heart sprite (0 healthy, 1 hurt, 2 critical) for a health ratio.
  static int HeartStageFor(float ratio);

 private:
  /// Takes a usable "HP" from the owner's properties; true when it did.
  bool AdoptOwnersHealth(const Properties& properties);
  void AdoptRoomsHealth();
  NetworkView* view() const;
  bool IsOwnedHere() const;
  void PublishPlayerProperties();
  void ShowOverheadBar();
  void PlayPain();
  void GameplayScriptsEnabled(bool on);

  Ref<DieManager> dieManager_;

 public:
  /// Every operation above with its receiver: registered in Awake, checked by the tests.
  using RemoteOperations = RemoteReceivers<ReceivedBy<TakeDamageOp, &PlayerHealth::TakeDamage_Rpc>,
                                           ReceivedBy<SyncDamageAndHealthOp, &PlayerHealth::SyncDamageAndHealth_RPC>,
                                           ReceivedBy<DieOp, &PlayerHealth::Die_RPC>,
                                           ReceivedBy<DestroyObjectOp, &PlayerHealth::DestroyObject_RPC>,
                                           ReceivedBy<SetStateOp, &PlayerHealth::SetState_RPC>>;
};

}  // namespace hw
