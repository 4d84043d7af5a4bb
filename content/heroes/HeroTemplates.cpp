#include "content/heroes/HeroTemplates.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "content/common/ContentParts.h"
#include "content/plants/PlantingInterface.h"
#include "content/garden/GardenContent.h"
#include "content/heroes/HeroAbilities.h"
#include "content/heroes/HeroAnimator.h"
#include "content/heroes/HeroCombat.h"
#include "content/common/InterfaceParts.h"
#include "content/heroes/ProjectileTemplates.h"
#include "content/models/HeroModels.h"
#include "content/models/Icons.h"
#include "content/sounds/WorldSound.h"
#include "content/zombies/ZombieTemplates.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/camera/Camera.h"
#include "engine/core/World.h"
#include "engine/mesh/MeshFilter.h"
#include "engine/mesh/MeshRenderer.h"
#include "engine/physics/CharacterController.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/garden/PlantAGarden.h"
#include "game/heroes/camera/CameraController.h"
#include "game/heroes/camera/CameraShake.h"
#include "game/heroes/camera/CameraTouchArea.h"
#include "game/heroes/camera/EnemyCrosshairController.h"
#include "game/heroes/camera/MultiplierCrosshairController.h"
#include "game/heroes/camera/PlayerSetup.h"
#include "game/heroes/movement/IsPCControls.h"
#include "game/heroes/movement/JoystickController.h"
#include "game/heroes/movement/PlayerController.h"
#include "net/views/AnimatorView.h"
#include "net/views/NetworkView.h"
#include "net/views/TransformView.h"

namespace hw {

namespace {

constexpr unsigned kGroundLayers = Layers::Mask(Layers::Default);
constexpr int kInterfaceSortingOrder = 15;
constexpr float kHeroCameraDepth = 1.0f;  ///< Draws over the scene's overview camera.
/// How far below the feet the ground probe reaches. A hero standing on its
/// skin (0.08) touches the ground, and a falling one counts as landed only
/// within 0.17 of it, so a jump on level ground lands level: a probe centred
/// at the feet would report the landing 0.4 up and pay the higher-platform
/// bonus after every jump. With a capsule radius up to 0.4 the probe still
/// reaches a 60-degree face under the capsule, where the slide needs it.
constexpr float kGroundProbeReach = 0.17f;

// The rig's frames. The look pivot pitches about its local z, so its rig is
// turned a quarter right: +x points behind the hero and +z to its right. The
// spine bends about its local z with +x forward; the neck turns about its
// local x, which points down.
const Quaternion kPivotRigRotation = Quaternion::Euler(0.0f, 90.0f, 0.0f);
const Quaternion kCameraInPivot = Quaternion::Euler(0.0f, -90.0f, 0.0f);
const Quaternion kSpineRestRotation = Quaternion::Euler(0.0f, -90.0f, 0.0f);
const Quaternion kNeckRestRotation = Quaternion::Euler(0.0f, 0.0f, -90.0f);

GameObject* Child(GameObject& parent, const std::string& name, Vector3 localPosition) {
  GameObject* g = parent.world().CreateGameObject(name, parent.transform());
  g->transform()->SetLocalPosition(localPosition);
  return g;
}

/// A child whose world rotation is `rotation` while the hero stands unturned.
GameObject* Frame(GameObject& parent, const std::string& name, Vector3 localPosition, Quaternion rotation) {
  GameObject* g = Child(parent, name, localPosition);
  g->transform()->SetRotation(rotation);
  return g;
}

// ---------------------------------------------------------------- body

struct Bones {
  Transform* spine = nullptr;
  Transform* neck = nullptr;
  Transform* firePoint = nullptr;
};

/// Upright model frames inside the rig's bones, which are turned (see above).
const Quaternion kUprightInSpine = Quaternion::Euler(0.0f, 90.0f, 0.0f);
const Quaternion kUprightInNeck = Quaternion::Euler(0.0f, 0.0f, 90.0f);

Bones BuildBody(GameObject& root, const std::string& name, const HeroLookData& look, Animator* animator) {
  World& w = root.world();
  const float s = look.scale;
  const HeroShape shape = HeroShapeOf(name);
  const HeroLookColors colors{look.bodyColor, look.headColor, look.accentColor, s};
  GameObject* body = ModelPart(root, "Body", HeroBodyMesh(w, name, shape, colors));
  Animate(*body, animator, {Bob("Locomotion", Vector3::up(), 0.05f * s, 2.0f, 0.0f, "Y"),
                            Hold("Airborne", Vector3::right(), -8.0f, 0.2f)});
  GameObject* spineRest = Frame(root, "SpineRest", {0.0f, 0.9f * s, 0.0f}, kSpineRestRotation);
  GameObject* spine = Child(*spineRest, "Spine", {});
  GameObject* chest = ModelPart(*spine, "Chest", HeroChestMesh(w, name, shape, colors), {}, Color::white(), kUprightInSpine);
  Animate(*chest, animator, {Swing("Locomotion", Vector3::forward(), 4.0f, 1.0f, 0.0f, "Y")});
  GameObject* neckRest = Child(*spine, "NeckRest", {0.0f, 0.55f * s, 0.0f});
  neckRest->transform()->SetRotation(kNeckRestRotation);
  GameObject* neck = Child(*neckRest, "Neck", {});
  // In the neck's frame -x is up and +z is forward.
  GameObject* head = ModelPart(*neck, "Head", HeroHeadMesh(w, name, shape, colors), {}, Color::white(), kUprightInNeck);
  MotionRule recoil = Swing("UpperBody.Shoot", Vector3::right(), -7.0f, 0.5f);
  recoil.layer = HeroAnim::kUpperBodyLayer;
  MotionRule reload = Swing("UpperBody.Recharge", Vector3::right(), 16.0f, 1.0f);
  reload.layer = HeroAnim::kUpperBodyLayer;
  Animate(*head, animator, {recoil, reload, Swing("Locomotion", Vector3::forward(), 3.0f, 1.0f, 0.25f, "Y")});
  const Vector3 snoutAt = shape == HeroShape::Sunflower ? Vector3{-0.22f * s, 0.0f, 0.12f * s}
                          : shape == HeroShape::Cactus  ? Vector3{-0.12f * s, 0.0f, 0.3f * s}
                                                        : Vector3{-0.2f * s, 0.0f, 0.38f * s};
  GameObject* snout = ModelPart(*neck, "Snout", HeroSnoutMesh(w, name, shape, colors), snoutAt, Color::white(), kUprightInNeck);
  MotionRule kick = Bob("UpperBody.Shoot", Vector3::back(), 0.06f * s, 0.5f);
  kick.layer = HeroAnim::kUpperBodyLayer;
  Animate(*snout, animator, {kick});
  GameObject* firePoint = Child(*neck, "FirePoint", {-0.2f * s, 0.0f, 0.58f * s});
  firePoint->transform()->SetRotation(Quaternion::identity());
  return {spine->transform(), neck->transform(), firePoint->transform()};
}

CharacterController* AddMover(GameObject& root, const HeroMovementData& m) {
  auto* mover = root.AddComponent<CharacterController>();
  mover->height = m.capsuleHeight;
  mover->radius = m.capsuleRadius;
  mover->center = {0.0f, m.capsuleHeight * 0.5f, 0.0f};
  mover->slopeLimit = m.slopeLimit;
  mover->stepOffset = m.stepOffset;
  return mover;
}

// ---------------------------------------------------------------- camera rig

struct CameraRigParts {
  Transform* pivot = nullptr;
  Transform* holder = nullptr;
  Camera* camera = nullptr;
  CameraShake* shake = nullptr;
};

CameraRigParts BuildCameraRig(GameObject& root, const HeroCameraData& c) {
  GameObject* rig = Frame(root, "CameraRig", {0.0f, c.pivotHeight, 0.0f}, kPivotRigRotation);
  GameObject* pivot = Child(*rig, "CameraPivot", {});
  GameObject* holder = Child(*pivot, "CameraHolder", c.defaultLocalPos);
  holder->transform()->SetLocalRotation(kCameraInPivot);
  GameObject* eye = Child(*holder, "HeroCamera", {});
  eye->SetTag("Camera");
  auto* camera = eye->AddComponent<Camera>();
  camera->depth = kHeroCameraDepth;
  camera->SetFieldOfView(c.fieldOfView);
  auto* shake = eye->AddComponent<CameraShake>();
  eye->AddComponent<AudioListener>();
  return {pivot->transform(), holder->transform(), camera, shake};
}

CameraController* AddLook(GameObject& root, const HeroCameraData& c, const CameraRigParts& rig, const Bones& bones,
                          Animator* animator) {
  auto* look = root.AddComponent<CameraController>();
  look->player = root.transform();
  look->cameraPivot = rig.pivot;
  look->cameraMain = rig.holder;
  look->neck = bones.neck;
  look->spine = bones.spine;
  look->animator = animator;
  look->horizontalSensitivity = c.horizontalSensitivity;
  look->verticalSensitivity = c.verticalSensitivity;
  look->verticalAngleLimit = c.verticalAngleLimit;
  look->isHaveNeck = c.isHaveNeck;
  look->maxNeckYaw = c.maxNeckYaw;
  look->neckReturnSpeed = c.neckReturnSpeed;
  look->collisionRadius = c.collisionRadius;
  look->collisionLayers = kGroundLayers;
  look->smoothSpeed = c.smoothSpeed;
  look->isHaveSpine = c.isHaveSpine;
  look->maxSpineRotation = c.maxSpineRotation;
  look->defaultLocalPos = c.defaultLocalPos;
  look->startGradus = c.startGradus;
  return look;
}

// ---------------------------------------------------------------- interface

struct InterfaceParts {
  GameObject* canvas = nullptr;
  MultiplierCrosshairController* crosshair = nullptr;
  JoystickController* joystick = nullptr;
};

/// The crosshair: four bars that spread out and a centre dot, tinted red over an enemy.
MultiplierCrosshairController* BuildCrosshair(GameObject& canvas, Camera* camera) {
  GameObject* centre = UiRect(canvas, "Crosshair", {0.5f, 0.5f}, {}, {8.0f, 8.0f})->gameObject();
  auto* spread = centre->AddComponent<MultiplierCrosshairController>();
  auto* tint = centre->AddComponent<EnemyCrosshairController>();
  tint->playerCamera = camera;
  tint->enemyLayer = Layers::Mask(kZombieLayer);
  tint->obstacleLayer = kGroundLayers;
  struct Bar {
    const char* name;
    Vector2 direction;
    Vector2 size;
  };
  const Bar bars[] = {{"CrosshairTop", {0, 1}, {3, 12}},
                      {"CrosshairBottom", {0, -1}, {3, 12}},
                      {"CrosshairLeft", {-1, 0}, {12, 3}},
                      {"CrosshairRight", {1, 0}, {12, 3}}};
  for (const Bar& b : bars) {
    Image* image = UiImage(*centre, b.name, {0.5f, 0.5f}, b.direction * spread->baseSize, b.size, Color::white());
    image->raycastTarget = false;
    spread->crosshairParts.push_back({image->GetComponent<RectTransform>(), b.direction});
    tint->crosshairsColorImages.push_back(image);
  }
  Image* dot = UiImage(*centre, "CrosshairDot", {0.5f, 0.5f}, {}, {3.0f, 3.0f}, Color::white());
  dot->raycastTarget = false;
  tint->crosshairsColorImages.push_back(dot);
  return spread;
}

InterfaceParts BuildInterface(GameObject& root, Camera* camera) {
  GameObject* canvas = Child(root, "HeroInterface", {});
  canvas->AddComponent<RectTransform>();
  canvas->AddComponent<Canvas>()->sortingOrder = kInterfaceSortingOrder;
  canvas->AddComponent<CanvasScaler>()->uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
  // The look area lies under every control, so the controls take their presses first.
  RectTransform* lookArea = UiRect(*canvas, "LookArea", {0.5f, 0.5f}, {}, {});
  lookArea->anchorMin = {0.0f, 0.0f};
  lookArea->anchorMax = {1.0f, 1.0f};
  lookArea->gameObject()->AddComponent<Image>()->color = Color(0.0f, 0.0f, 0.0f, 0.0f);
  lookArea->gameObject()->AddComponent<CameraTouchArea>();
  InterfaceParts parts;
  parts.canvas = canvas;
  parts.crosshair = BuildCrosshair(*canvas, camera);
  parts.joystick = BuildJoystick(*canvas, "JoystickBackground", "JoystickHandle");
  return parts;
}

void BuildJumpButton(GameObject& canvas, PlayerController* movement) {
  Image* image = UiImage(canvas, "JumpButton", {1.0f, 0.0f}, {-170.0f, 170.0f}, {130.0f, 130.0f},
                         Color(1.0f, 1.0f, 1.0f, 0.35f));
  UiLabel(*image->gameObject(), "JumpButtonLabel", {0.5f, 0.5f}, {}, {130.0f, 40.0f}, "JUMP", 24.0f);
  Ref<PlayerController> target(movement);
  image->gameObject()->AddComponent<Button>()->onClick.AddPersistentListener([target] {
    if (target) target->Jump();
  });
}

// ---------------------------------------------------------------- behaviours

PlayerController* AddMovement(GameObject& root, const HeroMovementData& m) {
  auto* move = root.AddComponent<PlayerController>();
  move->moveSpeed = m.moveSpeed;
  move->gravity = m.gravity;
  move->jumpHeight = m.jumpHeight;
  move->acceleration = m.acceleration;
  move->deceleration = m.deceleration;
  move->airControlForce = m.airControlForce;
  move->slideSpeed = m.slideSpeed;
  move->groundDistance = m.groundDistance;
  move->groundCheckDelay = m.groundCheckDelay;
  move->jumpSpeedMultiplier = m.jumpSpeedMultiplier;
  move->landingSlowdownPercent = m.landingSlowdownPercent;
  move->highPlatformBonusPercent = m.highPlatformBonusPercent;
  move->isHaveNeckRotate = m.isHaveNeckRotate;
  move->groundMask = kGroundLayers;
  return move;
}

void AddHeroSounds(World& w, const std::string& hero, PlayerController& move) {
  auto& clips = w.Local<AudioClipLibrary>();
  move.spawnAudioClips = {clips.Add(hero + "Spawn", 1.2f)};
  move.jumpAudioClips = {clips.Add("HeroJump1", 0.35f), clips.Add("HeroJump2", 0.35f)};
}

/// The garden mode's planting button lives in the map; a hero built elsewhere plants nothing.
/// The marker floats over the point as the hero's own camera sees it: the map's
/// overview camera is the scene's main camera but draws underneath the hero's.
void AddPlanting(GameObject& root, Camera* heroCamera) {
  auto* planting = root.AddComponent<PlantAGarden>();
  planting->gardenPrefab = kGardenTemplateName;
  planting->mainCamera = heroCamera;
  World& w = root.world();
  if (GameObject* button = w.FindIncludingInactive(kPlantGardenButtonName)) planting->interactButton = button->GetComponent<Button>();
  if (GameObject* bar = w.FindIncludingInactive(kPlantGardenProgressName)) planting->progressBar = bar->GetComponent<Image>();
}

/// The touch stick and buttons are round, as a thumb meets them; one disc per World.
void RoundTouchControls(GameObject& canvas) {
  struct TouchDisc {
    std::shared_ptr<const Sprite> sprite;
  };
  auto& disc = canvas.world().Local<TouchDisc>();
  if (!disc.sprite) disc.sprite = DiscIcon("TouchDisc", 128);
  std::vector<std::string> names(std::begin(kTouchControlNames), std::end(kTouchControlNames));
  names.push_back("JoystickHandle");
  for (const std::string& name : names) {
    for (Image* image : canvas.GetComponentsInChildren<Image>(true)) {
      if (image->gameObject()->name() == name) image->sprite = disc.sprite;
    }
  }
}

/// Keys and the mouse do what the stick and the on-screen buttons do; on the
/// desktop the buttons stay built (bots and tests may press them) but unseen.
void HideTouchControls(GameObject& canvas) {
  for (const char* name : kTouchControlNames) {
    if (Transform* control = canvas.transform()->Find(name)) control->gameObject()->SetActive(false);
  }
}

}  // namespace

JoystickController* BuildJoystick(GameObject& canvas, const std::string& backgroundName, const std::string& handleName) {
  Image* background = UiImage(canvas, backgroundName, {0.0f, 0.0f}, {210.0f, 210.0f}, {240.0f, 240.0f},
                              Color(1.0f, 1.0f, 1.0f, 0.2f));
  Image* handle = UiImage(*background->gameObject(), handleName, {0.5f, 0.5f}, {}, {100.0f, 100.0f},
                          Color(1.0f, 1.0f, 1.0f, 0.55f));
  handle->raycastTarget = false;
  auto* stick = background->gameObject()->AddComponent<JoystickController>();
  stick->joystickBackground = background->GetComponent<RectTransform>();
  stick->joystickHandle = handle->GetComponent<RectTransform>();
  return stick;
}


HeroRig BuildHero(GameObject& root, const HeroDefinition& hero) {
  World& w = root.world();
  root.SetTag(kHeroTag);
  HeroRig rig;
  rig.root = &root;
  // First, so that a remote copy is stripped before its other behaviours start.
  root.AddComponent<PlayerSetup>();
  rig.view = root.AddComponent<NetworkView>();
  auto* pose = root.AddComponent<TransformView>();
  pose->synchronizeRotation = false;  // The look stream carries the heading.
  rig.mover = AddMover(root, hero.movement);
  rig.animator = root.AddComponent<Animator>(MakeHeroController(hero.templateName, hero.animation));
  auto* animation = root.AddComponent<AnimatorView>();
  animation->synchronizedParameters = HeroAnimatorParameters();
  rig.audioSource = AddWorldSound(root);

  const float probeHeight = std::max(hero.movement.groundDistance - kGroundProbeReach, 0.0f);
  GameObject* feet = Child(root, "GroundCheck", {0.0f, probeHeight, 0.0f});
  const Bones bones = BuildBody(root, hero.templateName, hero.look, rig.animator);
  const CameraRigParts cameraRig = BuildCameraRig(root, hero.camera);
  rig.camera = cameraRig.camera;
  rig.shake = cameraRig.shake;
  rig.firePoint = bones.firePoint;
  rig.head = bones.neck;

  rig.movement = AddMovement(root, hero.movement);
  rig.look = AddLook(root, hero.camera, cameraRig, bones, rig.animator);
  rig.view->ObservedComponents = {pose, rig.look, animation};
  AddPlanting(root, rig.camera);
  AddPlantSystem(root, rig.camera);

  const InterfaceParts ui = BuildInterface(root, rig.camera);
  ui.canvas->transform()->Find("LookArea")->gameObject()->GetComponent<CameraTouchArea>()->cameraController = rig.look;
  BuildJumpButton(*ui.canvas, rig.movement);
  rig.crosshair = ui.crosshair;
  rig.interfaceRoot = ui.canvas->transform();

  PlayerController& move = *rig.movement;
  move.joystick = ui.joystick;
  move.controller = rig.mover;
  move.playerCamera = rig.camera;
  move.animator = rig.animator;
  move.cameraController = rig.look;
  move.crosshairController = rig.crosshair;
  move.groundCheck = feet->transform();
  move.audioSource = rig.audioSource;
  AddHeroSounds(w, hero.templateName, move);

  root.SetLayerRecursively(kHeroLayer);
  // The interface stays on the interface layer, the camera's view on the default one.
  ui.canvas->SetLayerRecursively(Layers::UI);
  AddHeroCombat(rig, hero);
  RoundTouchControls(*ui.canvas);
  if (IsPCControls::ReadFrom(w)) HideTouchControls(*ui.canvas);
  return rig;
}

std::vector<std::string> RegisterHeroTemplates(World& world, const std::string& dataPath) {
  RegisterProjectileTemplates(world);
  std::vector<std::string> names;
  for (HeroDefinition& hero : LoadHeroes(dataPath, world.log())) {
    names.push_back(hero.templateName);
    auto shared = std::make_shared<const HeroDefinition>(std::move(hero));
    world.RegisterTemplate(shared->templateName, [shared](GameObject& root) { BuildHero(root, *shared); });
  }
  // The heroes with abilities (listed by RegisterAbilityHeroTemplates), and the things their abilities make.
  RegisterAbilityHeroTemplates(world, dataPath);
  return names;
}

std::vector<std::string> RegisterHeroTemplates(World& world) { return RegisterHeroTemplates(world, DefaultHeroDataPath()); }

IsPCControls& EnsureControlScheme(World& world, bool desktop) {
  IsPCControls* flag = world.FindObjectOfType<IsPCControls>(true);
  if (!flag) flag = world.CreateGameObject("IsPCControls")->AddComponent<IsPCControls>();
  flag->isPcControls = desktop;
  return *flag;
}

}  // namespace hw
