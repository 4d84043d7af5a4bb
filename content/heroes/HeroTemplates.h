#pragma once
// The shooter heroes' templates, built from content/heroes/heroes.json.
//
//   root (tag "Player", layer kHeroLayer): PlayerSetup, NetworkView (streams
//        the pose, the look and the animator), TransformView,
//        CharacterController, Animator, AnimatorView, AudioSource,
//        PlayerController, CameraController, PlantAGarden
//   ├ GroundCheck                       the ground probe's centre, at the feet
//   ├ Body                              the lower body's mesh
//   ├ SpineRest/Spine                   the spine bone, bent with the look
//   │   ├ Chest                         mesh
//   │   └ NeckRest/Neck                 the free-look neck
//   │       ├ Head, Snout               meshes
//   │       └ FirePoint                 the muzzle, at the snout's tip
//   ├ CameraRig/CameraPivot             yaw and pitch of the look
//   │   └ CameraHolder                  placed by CameraController
//   │       └ HeroCamera                Camera, CameraShake, AudioListener (tag "Camera")
//   └ HeroInterface                     the owner's canvas: look area, crosshair, stick, jump button
//
// The weapon and the health are added by AddHeroCombat (HeroCombat.h).
#include <string>
#include <vector>

#include "content/heroes/HeroData.h"

namespace hw {

class Animator;
class AudioSource;
class Camera;
class CameraController;
class CameraShake;
class CharacterController;
class GameObject;
class IsPCControls;
class JoystickController;
class MultiplierCrosshairController;
class NetworkView;
class PlayerController;
class Transform;
class World;

/// The physics layer of plant heroes.
inline constexpr int kHeroLayer = 8;
inline constexpr const char* kHeroTag = "Player";
/// The name of the hero that plays when nothing else is chosen.
inline constexpr const char* kDefaultHeroTemplate = "Pipwick";
/// The hero interface's on-screen stick and buttons, hidden on the desktop scheme.
inline constexpr const char* kTouchControlNames[] = {"JoystickBackground", "JumpButton", "FireButton", "AimButton",
                                                      "ReloadButton"};

/// The parts of one hero that its weapon, health and abilities link to.
struct HeroRig {
  GameObject* root = nullptr;
  NetworkView* view = nullptr;
  CharacterController* mover = nullptr;
  Animator* animator = nullptr;
  AudioSource* audioSource = nullptr;
  PlayerController* movement = nullptr;
  CameraController* look = nullptr;
  Camera* camera = nullptr;
  CameraShake* shake = nullptr;
  MultiplierCrosshairController* crosshair = nullptr;
  Transform* firePoint = nullptr;
  Transform* head = nullptr;
  Transform* interfaceRoot = nullptr;  ///< The hero's canvas; buttons and labels go under it.
};

/// Registers one template per hero of the data file at `dataPath` (a missing
/// or malformed file is logged as an error and the built-in heroes are used);
/// returns the template names in file order.
std::vector<std::string> RegisterHeroTemplates(World& world, const std::string& dataPath);
/// The same with the data file shipped in the source tree.
std::vector<std::string> RegisterHeroTemplates(World& world);
/// Builds one hero under `root`, as its template does.
HeroRig BuildHero(GameObject& root, const HeroDefinition& hero);
/// A thumb stick in the bottom-left corner of `canvas`: a faint disc and the
/// handle that follows the thumb, as the hero's and the drone's sticks look.
JoystickController* BuildJoystick(GameObject& canvas, const std::string& backgroundName, const std::string& handleName);

/// The scene's control-scheme flag, made when the scene has none.
IsPCControls& EnsureControlScheme(World& world, bool desktop);

}  // namespace hw
