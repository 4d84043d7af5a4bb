/*
 * Turns projectile entries from JSON text into templates that a World can build on demand.
 * Registration reads the data file, parses it into definitions, and registers one builder for each
 * definition under its template name. It also registers the splash that every projectile built
 * here names as its hit effect. Input that can't be used yields an empty list and an error in the
 * log, so callers get no projectile names, but the splash and the collision rule are still set up.
 */
#include "content/heroes/ProjectileTemplates.h"

#include <memory>

#include "content/common/DataFile.h"
#include "content/models/EffectModels.h"
#include "content/zombies/ZombieTemplates.h"
#include "engine/core/World.h"
#include "engine/fx/LookEffect.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/fx/TrailRenderer.h"
#include "engine/mesh/MeshFilter.h"
#include "engine/mesh/MeshRenderer.h"
#include "engine/physics/Physics.h"
#include "game/projectiles/PeaProjectile.h"

namespace hw {

namespace {

using Json = nlohmann::json;

constexpr float kTrailSeconds = 0.25f;
constexpr float kSplashSeconds = 0.35f;
constexpr float kSparkSeconds = 0.12f;

// The order matters for the two damage values: the minimum is read first because it becomes the
// lower limit of the maximum. With minSphereDamage read as 20, the range given for maxSphereDamage
// starts at 20.
void ReadProjectile(DataSectionReader& r, ProjectileDefinition& p) {
  r.Number("radius", p.radius, kPositive);
  r.Colour("color", p.color);
  r.Flag("useGravity", p.useGravity);
  r.Flag("trail", p.trail);
  r.Flag("isSphereDamage", p.isSphereDamage);
  r.Number("minSphereDamage", p.minSphereDamage, kNonNegative);
  r.Number("maxSphereDamage", p.maxSphereDamage, {p.minSphereDamage, kNoUpperLimit});
  r.Number("sphereRadius", p.sphereRadius, kNonNegative);
}

std::vector<ProjectileDefinition> ReadProjectiles(const Json& doc, const std::string& where, Log& log) {
  // The key is tested before it is indexed, since operator[] on a const JSON object must not be
  // given a missing key.
  if (!doc.is_object() || !doc.contains("projectiles") || !doc["projectiles"].is_array()) {
    log.Error(where + ": expected {\"projectiles\": [ ... ]}; there are no projectiles");
    return {};
  }
  auto read = [&log](const Json& entry, const std::string& named, bool, ProjectileDefinition& p) {
    DataSectionReader reader(entry, named, log);
    ReadProjectile(reader, p);
  };
  // One default-constructed definition serves as the list of type defaults.
  const std::vector<ProjectileDefinition> typeDefaults(1);
  return ReadNamedEntries(doc["projectiles"], where, "projectile", typeDefaults, read, log);
}

void BuildProjectile(GameObject& root, const ProjectileDefinition& p) {
  root.SetLayer(kProjectileLayer);
  // The collider's local radius is 0.5, so scaling by twice the wanted radius gives the right
  // size: a radius of 0.2 scales by 0.4, and 0.5 x 0.4 = 0.2.
  root.transform()->SetLocalScale(Vector3::one() * (2.0f * p.radius));
  root.AddComponent<SphereCollider>()->radius = 0.5f;
  auto* body = root.AddComponent<Rigidbody>();
  body->mass = 1.0f;
  body->useGravity = p.useGravity;
  body->collisionDetectionMode = CollisionDetectionMode::Continuous;
  root.AddComponent<MeshFilter>()->sharedMesh = Mesh::Primitive(PrimitiveType::Sphere);
  auto* look = root.AddComponent<MeshRenderer>();
  look->color = p.color;
  look->unlit = true;  // a shot glows, so it reads in flight against grass and sky
  auto* pea = root.AddComponent<PeaProjectile>();
  pea->hitEffect = kPeaSplashTemplate;
  pea->isSphereDamage = p.isSphereDamage;
  pea->minSphereDamage = p.minSphereDamage;
  pea->maxSphereDamage = p.maxSphereDamage;
  pea->sphereRadius = p.sphereRadius;
  pea->zombieLayer = Layers::Mask(kZombieLayer);
  // Everything below is for the trail alone; anything all projectiles need must be set above this
  // return.
  if (!p.trail) return;
  GameObject* trail = root.world().CreateGameObject("Trail", root.transform());
  trail->SetLayer(kProjectileLayer);
  auto* line = trail->AddComponent<TrailRenderer>();
  line->time = kTrailSeconds;
  line->startWidth = p.radius * 2.5f;
  line->startColor = p.color;
  // The same colour at zero alpha, so the tail fades out without shifting hue.
  line->endColor = Color(p.color.r, p.color.g, p.color.b, 0.0f);
  pea->isHaveTrailParent = true;
  pea->trail = trail->transform();
  pea->trailObj = trail;
}

void BuildSplash(GameObject& root) {
  root.SetLayer(kProjectileLayer);
  auto* burst = root.AddComponent<ParticleSystem>();
  burst->main.loop = false;
  burst->main.duration = kSplashSeconds;
  burst->main.startLifetime = kSplashSeconds;
  burst->main.startSpeed = 3.0f;
  burst->main.startSize = 0.22f;  // big enough to read as a hit from across the garden
  burst->main.gravityModifier = 0.6f;
  burst->main.startColor = Color(0.7f, 1.0f, 0.45f);
  // The splash removes itself when its particles stop, and the spark, being its child, goes with
  // it.
  burst->main.stopAction = ParticleSystemStopAction::Destroy;
  // With no steady emission, the 12 particles released at time zero are the whole splash.
  burst->emission.rateOverTime = 0.0f;
  burst->emission.bursts = {{0.0f, 12}};
  // A white-hot spark where it struck, for the first tenth of a second.
  GameObject* spark = ModelPart(root, "Spark", FireballMesh(root.world()));
  spark->transform()->SetLocalScale(Vector3::one() * 0.8f);
  spark->GetComponent<MeshRenderer>()->unlit = true;
  auto* flash = spark->AddComponent<LookEffect>();
  flash->pulseSeconds = kSparkSeconds;
  flash->pulseScaleFrom = 0.5f;
  flash->pulseAlphaTo = 0.3f;
  // Started last, once the pulse's length, scale and alpha are set.
  flash->Pulse();
}

}  // namespace

std::vector<ProjectileDefinition> ParseProjectiles(const std::string& text, const std::string& where, Log& log) {
  // The false turns exceptions off, so malformed text comes back as a discarded value, tested
  // next.
  const Json doc = Json::parse(text, nullptr, false);
  if (doc.is_discarded()) {
    log.Error(where + ": not valid JSON; there are no projectiles");
    return {};
  }
  return ReadProjectiles(doc, where, log);
}

std::string DefaultProjectileDataPath() { return ContentDataPath("heroes/projectiles.json"); }

std::vector<std::string> RegisterProjectileTemplates(World& world, const std::string& dataPath) {
  const std::optional<std::string> text =
      ReadDataFile(dataPath, "projectile", "there are no projectiles", world.log());
  const std::vector<ProjectileDefinition> list =
      text ? ParseProjectiles(*text, dataPath, world.log()) : std::vector<ProjectileDefinition>{};
  // Shots fired close together pass through one another instead of colliding.
  Physics::IgnoreLayerCollision(world, kProjectileLayer, kProjectileLayer);
  world.RegisterTemplate(kPeaSplashTemplate, BuildSplash);
  std::vector<std::string> names;
  for (const ProjectileDefinition& p : list) {
    names.push_back(p.templateName);
    // The definition is captured by value because the list is gone once this function returns,
    // while the builder may run much later.
    world.RegisterTemplate(p.templateName, [p](GameObject& root) { BuildProjectile(root, p); });
  }
  return names;
}

std::vector<std::string> RegisterProjectileTemplates(World& world) {
  return RegisterProjectileTemplates(world, DefaultProjectileDataPath());
}

}  // namespace hw
