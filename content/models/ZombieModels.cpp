/*
 * Builds a zombie as a tree of mesh parts and joints under a hips object, and gives the moving
 * ones motion rules keyed to the animator's state names. Meshes are requested through SharedMesh
 * by name, each with a function that builds its geometry. The jacket is plain white and takes its
 * colour when the part is placed, while skin, shirt and shoes carry their colours in the mesh.
 * BuildZombieLook joins it all: rules on the hips carry the whole body, and rules on the head, hip
 * and shoulder joints add to that.
 */
#include "content/models/ZombieModels.h"

#include "content/zombies/ZombieAnimators.h"
#include "engine/core/World.h"
#include "engine/mesh/MeshRenderer.h"

namespace hw {

namespace {

using Palette::kZombieSkin;
const Color kShirt{0.86f, 0.84f, 0.74f};
const Color kTie{0.62f, 0.08f, 0.1f};
const Color kTrousers{0.22f, 0.2f, 0.24f};
const Color kShoe{0.12f, 0.09f, 0.07f};
const Color kMouth{0.22f, 0.05f, 0.06f};
const Color kTooth{0.9f, 0.88f, 0.7f};
const Color kHair{0.2f, 0.18f, 0.16f};

const Vector3 kRight = Vector3::right();

// Copies the names into strings, as the rule helpers are fed from a std::string loop.
std::vector<std::string> DeathStates() { return {ZombieAnim::kDeathBools.begin(), ZombieAnim::kDeathBools.end()}; }

/// The zombie falls in any of its deaths: hips sink and tip backwards.
std::vector<MotionRule> HipsMotion() {
  std::vector<MotionRule> rules;
  int n = 0;
  // The tilt alternates with the position in the list: the first death gets -80, the second 80,
  // the third -80. Reordering kDeathBools therefore changes which way a given death falls.
  for (const std::string& death : DeathStates()) rules.push_back(Sink(death, 0.55f, n++ % 2 ? 80.0f : -80.0f, Vector3::down()));
  // Being eaten uses a larger sink than the deaths, 0.8 against 0.55, but a smaller tilt, 30
  // against 80.
  rules.push_back(Sink("Eaten", 0.8f, 30.0f));
  rules.push_back(Bob("Locomotion", Vector3::up(), 0.06f, 2.0f, 0.0f, "Y"));
  rules.push_back(Swing("Taunt", Vector3::forward(), 12.0f, 3.0f));
  rules.push_back(Hold("Hit", kRight, -12.0f, 0.2f));
  return rules;
}

// Rules for one shoulder. Only the swings take `phase`, so the two arms alternate in the walk and
// the taunt, while the attack and defend holds move both arms together. Attack and defend turn
// about the same axis with opposite signs, -55 and 40.
std::vector<MotionRule> ArmMotion(float phase) {
  std::vector<MotionRule> rules;
  for (const std::string& attack : ZombieAnim::kAttackTriggers) rules.push_back(Hold(attack, kRight, -55.0f, 0.5f));
  rules.push_back(Swing("Taunt", kRight, 70.0f, 3.0f, phase));
  rules.push_back(Hold("Defend", kRight, 40.0f, 0.3f));
  rules.push_back(Swing("Locomotion", kRight, 14.0f, 1.0f, phase, "Y"));
  return rules;
}

// The jacket's tube spans y 0.43 to 1.13 and the shoulder box 1.10 to 1.26, so they overlap by
// 0.03 and no gap shows between them.
std::shared_ptr<const Mesh> TorsoMesh(World& w) {
  return SharedMesh(w, "ZombieTorso", [] {
    // A hunched jacket, wider at the shoulders; white so the kind's colour tints it.
    return MeshBuilder()
        .Tube({0.0f, 0.78f, 0.0f}, 0.5f, 0.62f, 0.7f, Color::white(), 7)
        .Box({0.0f, 1.18f, -0.02f}, {0.66f, 0.16f, 0.36f}, Color::white())
        .Build("ZombieTorso");
  });
}

// The tie pieces sit 0.012 further forward than the shirt at the same thickness, so their front is
// at z 0.032 against the shirt's 0.02. At equal depth the two faces would coincide and flicker.
std::shared_ptr<const Mesh> ShirtMesh(World& w) {
  return SharedMesh(w, "ZombieShirt", [] {
    return MeshBuilder()
        .Box({0.0f, 0.95f, 0.0f}, {0.2f, 0.5f, 0.04f}, kShirt)
        .Box({0.0f, 0.96f, 0.012f}, {0.07f, 0.42f, 0.04f}, kTie, Quaternion::Euler(0, 0, 3.0f))
        .Box({0.0f, 0.72f, 0.012f}, {0.1f, 0.08f, 0.04f}, kTie, Quaternion::Euler(0, 0, 45.0f))
        .Build("ZombieShirt");
  });
}

// Modelled downwards from its origin, so turning the joint that carries it swings the leg from the
// top and not about its middle.
std::shared_ptr<const Mesh> LegMesh(World& w) {
  return SharedMesh(w, "ZombieLeg", [] {
    // From the hip joint down: trouser leg, then a shoe pointing forward.
    return MeshBuilder()
        .Tube({0.0f, -0.25f, 0.0f}, 0.17f, 0.2f, 0.5f, kTrousers, 6)
        .Box({0.0f, -0.52f, 0.06f}, {0.17f, 0.09f, 0.3f}, kShoe)
        .Build("ZombieLeg");
  });
}

}  // namespace

// Face details are layered by small steps in z. The left eye ends at 0.18 + 0.05 = 0.23 and its
// pupil at 0.225 + 0.015 = 0.24; the mouth ends at 0.21 and the teeth at 0.215. Moving or resizing
// an eye means moving its pupil too, or the pupil sinks into the white.
std::shared_ptr<const Mesh> ZombieHeadMesh(World& w) {
  return SharedMesh(w, "ZombieHead", [] {
    // Eyes bulge unevenly; the jaw hangs open.
    return MeshBuilder()
        .Ball({0.0f, 0.0f, 0.0f}, {0.42f, 0.46f, 0.42f}, kZombieSkin, 8)
        .Box({0.0f, -0.2f, 0.05f}, {0.26f, 0.12f, 0.26f}, kZombieSkin)
        .Ball({-0.09f, 0.05f, 0.18f}, {0.13f, 0.13f, 0.1f}, Palette::kEyeWhite, 6)
        .Ball({0.1f, 0.07f, 0.18f}, {0.1f, 0.1f, 0.08f}, Palette::kEyeWhite, 6)
        .Ball({-0.09f, 0.05f, 0.225f}, {0.05f, 0.05f, 0.03f}, Palette::kPupil, 5)
        .Ball({0.1f, 0.07f, 0.215f}, {0.04f, 0.04f, 0.03f}, Palette::kPupil, 5)
        .Box({0.0f, -0.12f, 0.18f}, {0.16f, 0.08f, 0.06f}, kMouth)
        .Box({-0.03f, -0.09f, 0.205f}, {0.035f, 0.035f, 0.02f}, kTooth)
        .Box({0.035f, -0.09f, 0.205f}, {0.035f, 0.035f, 0.02f}, kTooth)
        .Box({0.0f, 0.21f, -0.04f}, {0.3f, 0.06f, 0.3f}, kHair, Quaternion::Euler(-8.0f, 0, 0))
        .Build("ZombieHead");
  });
}

// The tubes are turned 90 degrees about x, so their length runs along z. Sleeve (-0.01 to 0.41),
// wrist (0.39 to 0.55) and palm (0.53 to 0.63) each overlap the next by 0.02, which keeps the arm
// closed.
std::shared_ptr<const Mesh> ZombieArmMesh(World& w) {
  return SharedMesh(w, "ZombieArm", [] {
    // From the shoulder forwards along +z: a ragged sleeve, then the hand.
    return MeshBuilder()
        .Tube({0.0f, 0.0f, 0.2f}, 0.16f, 0.13f, 0.42f, Color(0.42f, 0.34f, 0.26f), 6, Quaternion::Euler(90.0f, 0, 0))
        .Tube({0.0f, 0.0f, 0.47f}, 0.09f, 0.08f, 0.16f, kZombieSkin, 6, Quaternion::Euler(90.0f, 0, 0))
        .Box({0.0f, -0.01f, 0.58f}, {0.1f, 0.04f, 0.1f}, kZombieSkin)
        .Build("ZombieArm");
  });
}

std::shared_ptr<const Mesh> TrafficConeMesh(World& w) {
  return SharedMesh(w, "TrafficCone", [] {
    // The pieces stack without gaps: base 0 to 0.06, then tubes to 0.38, 0.56 and 1.0. Each tube
    // starts at the width where the one below ends (0.58, then 0.4), so a change to one piece has
    // to be carried into its neighbour.
    return MeshBuilder()
        .Box({0.0f, 0.03f, 0.0f}, {0.9f, 0.06f, 0.9f}, Color(0.8f, 0.8f, 0.8f))
        .Tube({0.0f, 0.22f, 0.0f}, 0.78f, 0.58f, 0.32f, Color(0.82f, 0.82f, 0.82f), 10)
        .Tube({0.0f, 0.47f, 0.0f}, 0.58f, 0.4f, 0.18f, Color::white(), 10)
        .Tube({0.0f, 0.78f, 0.0f}, 0.4f, 0.06f, 0.44f, Color(0.82f, 0.82f, 0.82f), 10)
        .Build("TrafficCone");
  });
}

std::shared_ptr<const Mesh> ScreenDoorMesh(World& w) {
  return SharedMesh(w, "ScreenDoor", [] {
    MeshBuilder b;
    const Color frame{0.75f, 0.75f, 0.78f}, mesh{1.0f, 1.0f, 1.0f}, handle{0.35f, 0.3f, 0.2f};
    // The mesh panel is half as deep as the frame, so the frame stands out on both faces.
    b.Box({0.0f, 0.0f, 0.0f}, {0.9f, 0.9f, 0.5f}, mesh);
    b.Box({-0.47f, 0.0f, 0.0f}, {0.08f, 1.0f, 1.0f}, frame).Box({0.47f, 0.0f, 0.0f}, {0.08f, 1.0f, 1.0f}, frame);
    b.Box({0.0f, 0.47f, 0.0f}, {1.0f, 0.06f, 1.0f}, frame).Box({0.0f, -0.47f, 0.0f}, {1.0f, 0.06f, 1.0f}, frame);
    b.Box({0.0f, 0.0f, 0.0f}, {1.0f, 0.05f, 1.0f}, frame);
    // The handle runs from z 0.4 to 1.4: it starts inside the frame, whose face is at 0.5, and
    // sticks out 0.9 beyond it on the +z side only. Depth here is in units of the door's own
    // scaled thickness.
    b.Box({0.36f, 0.02f, 0.9f}, {0.08f, 0.04f, 1.0f}, handle);
    return b.Build("ScreenDoor");
  });
}

// Here x is the thickness. The emblem's parts are 1.6 long in x against the cloth's 1.0 and the
// strip's 1.2, so they pass right through and show on both faces.
std::shared_ptr<const Mesh> FlagClothMesh(World& w) {
  return SharedMesh(w, "FlagCloth", [] {
    const Color cloth = Color::white(), emblem{0.95f, 0.9f, 0.8f};
    return MeshBuilder()
        .Box({0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}, Color(0.75f, 0.75f, 0.75f))
        .Box({0.0f, 0.0f, 0.22f}, {1.2f, 0.95f, 0.2f}, cloth, Quaternion::Euler(0, 0, 0))
        .Ball({0.0f, 0.05f, 0.05f}, {1.6f, 0.38f, 0.3f}, emblem, 6)
        .Box({0.0f, -0.15f, 0.05f}, {1.6f, 0.12f, 0.22f}, emblem)
        .Build("FlagCloth");
  });
}

// The pole is centred on its origin, from y -0.5 to 0.5, with the knob overlapping its top end.
std::shared_ptr<const Mesh> FlagPoleMesh(World& w) {
  return SharedMesh(w, "FlagPole", [] {
    return MeshBuilder()
        .Tube({0.0f, 0.0f, 0.0f}, 0.05f, 0.04f, 1.0f, Palette::kWood, 5)
        .Ball({0.0f, 0.52f, 0.0f}, {0.08f, 0.08f, 0.08f}, Color(0.8f, 0.7f, 0.3f), 5)
        .Build("FlagPole");
  });
}

// Every part hangs directly or indirectly under `hips`, so moving or tipping the hips takes the
// whole body along. The returned `arm` stays null for an armless zombie, so callers must test it.
ZombieLookParts BuildZombieLook(GameObject& hips, Animator* animator, Color jacket, bool armless, bool gremlet) {
  World& w = hips.world();
  Animate(hips, animator, HipsMotion());
  ZombieLookParts parts;
  parts.torso = ModelPart(hips, "Torso", TorsoMesh(w), {}, jacket);
  ModelPart(*parts.torso, "Shirt", ShirtMesh(w), {0.0f, 0.0f, 0.255f});
  parts.head = ModelPart(hips, "Head", ZombieHeadMesh(w), {0.0f, 1.5f, 0.06f}, Color::white(),
                         Quaternion::Euler(8.0f, 0.0f, -6.0f));
  // The walking sway has phase 0.25, halfway between the legs' 0 and 0.5.
  Animate(*parts.head, animator, {Swing("Taunt", Vector3::forward(), 18.0f, 3.0f), Hold("Hit", kRight, -20.0f, 0.2f),
                                  Swing("Locomotion", Vector3::forward(), 5.0f, 1.0f, 0.25f, "Y")});
  for (int side = 0; side < 2; ++side) {
    const float x = side == 0 ? -0.13f : 0.13f;
    // The joint is 0.55 up and the shoe's sole is 0.565 below the joint, so the feet stand at
    // about the hips object's own y 0.
    GameObject* hip = ModelJoint(hips, side == 0 ? "LeftHip" : "RightHip", {x, 0.55f, 0.0f});
    // The left leg has phase 0 and the right 0.5, the reverse of the arms, so each arm swings in
    // step with the opposite leg.
    Animate(*hip, animator, {Swing("Locomotion", kRight, 28.0f, 1.0f, side * 0.5f, "Y"),
                             Swing("Taunt", kRight, 10.0f, 3.0f, side * 0.5f)});
    ModelPart(*hip, "Leg", LegMesh(w));
  }
  if (gremlet) {
    // The small exploder: a lit fuse on its crown and a bomb belly.
    ModelPart(*parts.torso, "Bomb", SharedMesh(w, "GremletBomb", [] {
      return MeshBuilder()
          .Ball({0.0f, 0.8f, 0.28f}, {0.42f, 0.42f, 0.32f}, Color(0.15f, 0.15f, 0.17f), 8)
          .Box({0.0f, 0.8f, 0.44f}, {0.3f, 0.06f, 0.04f}, Color(0.85f, 0.2f, 0.1f))
          .Build("GremletBomb");
    }));
    // The fuse covers y 0.20 to 0.34 on the head and the spark 0.29 to 0.43, so the spark sits
    // around the fuse's tip. Both are children of the head and follow its sway.
    GameObject* spark = ModelPart(*parts.head, "FuseSpark", SharedMesh(w, "FuseSpark", [] {
      return MeshBuilder().Ball({}, {0.14f, 0.14f, 0.14f}, Color(1.0f, 0.85f, 0.3f), 5).Build("FuseSpark");
    }), {0.0f, 0.36f, 0.0f});
    // Unlit, so that scene lighting does not darken the spark.
    spark->GetComponent<MeshRenderer>()->unlit = true;
    ModelPart(*parts.head, "Fuse", SharedMesh(w, "Fuse", [] {
      return MeshBuilder().Tube({}, 0.03f, 0.03f, 0.14f, Color(0.3f, 0.25f, 0.2f), 4).Build("Fuse");
    }), {0.0f, 0.27f, 0.0f});
    Animate(*spark, animator, {Bob("", Vector3::up(), 0.03f, 6.0f)});
  }
  // Arms reach forward, a zombie's first sign; they strike in the attack and flail in the taunt.
  const Quaternion reach = Quaternion::Euler(-8.0f, 0.0f, 0.0f);
  // The left arm is built for every zombie, armless or not, and is not handed back in the parts.
  GameObject* leftShoulder = ModelJoint(hips, "LeftShoulder", {-0.36f, 1.2f, 0.02f}, reach);
  Animate(*leftShoulder, animator, ArmMotion(0.5f));
  ModelPart(*leftShoulder, "LeftArm", ZombieArmMesh(w));
  // An armless zombie gets no right shoulder joint either.
  if (!armless) {
    GameObject* rightShoulder = ModelJoint(hips, "RightShoulder", {0.36f, 1.2f, 0.02f}, reach);
    Animate(*rightShoulder, animator, ArmMotion(0.0f));
    parts.arm = ModelPart(*rightShoulder, "Arm", ZombieArmMesh(w));
  }
  return parts;
}

}  // namespace hw
