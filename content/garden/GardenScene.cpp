/*
 * Turns a map's layout file into a garden-defence scene. RegisterMapScene reads the layout and
 * registers a builder; when that runs, it lays the ground first, then the garden points, zones,
 * director, interfaces, plants, props and match end. The order counts, because later steps take or
 * look up what earlier ones made: the evacuation zones go to both the director and the match end.
 * Much of the scene is built switched off, with its references already filled in, and waits to be
 * activated. Several objects are found by name, so renaming one here means changing its lookups
 * too.
 */
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "content/common/InterfaceParts.h"
#include "content/common/StateShownParts.h"
#include "content/garden/GardenContent.h"
#include "content/garden/GardenProps.h"
#include "content/garden/MatchEndContent.h"
#include "content/presentation/PresentationContent.h"
#include "content/maps/MapCatalog.h"
#include "content/maps/MapLayout.h"
#include "content/models/GardenModels.h"
#include "content/models/MapModels.h"
#include "content/plants/PlantContent.h"
#include "content/plants/PlantTemplates.h"
#include "content/plants/PlantingInterface.h"
#include "content/sounds/GameMixer.h"
#include "content/zombies/ZombieTemplates.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/camera/Camera.h"
#include "engine/core/World.h"
#include "engine/mesh/MeshFilter.h"
#include "engine/mesh/MeshRenderer.h"
#include "engine/nav/NavMeshSystem.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/garden/GardenHPUI.h"
#include "game/garden/ShambletZombieSpawn.h"
#include "game/garden/StartRoundScript.h"
#include "game/hud/GardenFirstHints.h"
#include "net/views/NetworkView.h"

namespace hw {

namespace {

// ---------------------------------------------------------------- the map's layout

const Color kSpawnGlow{0.45f, 0.2f, 0.55f};
const Color kGardenPlot{0.55f, 0.4f, 0.22f};
const Color kEvacuation{0.25f, 0.55f, 0.95f, 0.5f};

// ---------------------------------------------------------------- building blocks

GameObject* Shape(World& w, const std::string& name, PrimitiveType shape, Vector3 position, Vector3 scale, Color color,
                  Transform* parent = nullptr) {
  GameObject* g = w.CreateGameObject(name, parent);
  g->transform()->SetPosition(position);
  g->transform()->SetLocalScale(scale);
  g->AddComponent<MeshFilter>()->sharedMesh = Mesh::Primitive(shape);
  g->AddComponent<MeshRenderer>()->color = color;
  return g;
}

/// The model a block of the level is seen as: its box stays for the
/// navigation mesh and the collider, the look is drawn in its place.
std::shared_ptr<const Mesh> BlockLook(World& w, const std::string& look) {
  // These names come from the map file and must match exactly; a name that is none of the four is
  // looked up among the map models.
  if (look == "Hedge") return HedgeMesh(w);
  if (look == "Rock") return RockMesh(w);
  if (look == "Fence") return FenceMesh(w);
  if (look == "Shed") return ShedMesh(w);
  return MapLookMesh(w, look);
}

/// Fixed level geometry: seen, collided with, and cut out of the navigation mesh.
GameObject* StaticBlock(World& w, const MapBlock& b, const MapLayout& map) {
  // The map gives the block's foot, but a box is centred on its position, so it is raised by half
  // its height: a block 2 high on ground at 0.5 has its centre at 1.5.
  const Vector3 base = map.OnGround(b.position);
  GameObject* g = Shape(w, b.name, PrimitiveType::Box, base + Vector3{0.0f, b.size.y * 0.5f, 0.0f}, b.size, b.colour);
  const bool turned = b.heading != 0.0f;
  if (turned) g->transform()->SetRotation(Quaternion::Euler(0.0f, b.heading, 0.0f));
  g->isStatic = true;
  g->AddComponent<BoxCollider>();
  g->GetComponent<MeshRenderer>()->SetEnabled(false);
  // The look is a root object of its own, not a child, so the box's scale does not multiply into
  // it and lookSize can differ from the collision size. It is not marked static either, which
  // keeps it out of the navigation mesh.
  GameObject* look = w.CreateGameObject(b.name + "Look");
  look->transform()->SetPosition(base);
  if (turned) look->transform()->SetRotation(Quaternion::Euler(0.0f, b.heading, 0.0f));
  look->transform()->SetLocalScale(b.lookSize.value_or(b.size));
  look->AddComponent<MeshFilter>()->sharedMesh = BlockLook(w, b.look);
  look->AddComponent<MeshRenderer>()->color = b.colour;
  return g;
}

/// Looks on the ground that nothing walks around: not static, so the navigation mesh ignores them.
void Decor(World& w, const MapDecor& d, const MapLayout& map, Transform* parent) {
  GameObject* g = w.CreateGameObject(d.look, parent);
  g->transform()->SetPosition(map.OnGround(d.position));
  if (d.heading != 0.0f) g->transform()->SetRotation(Quaternion::Euler(0.0f, d.heading, 0.0f));
  g->transform()->SetLocalScale(d.size);
  g->AddComponent<MeshFilter>()->sharedMesh = MapLookMesh(w, d.look);
  g->AddComponent<MeshRenderer>();
}

GameObject* FlatGround(World& w, const MapLayout& map) {
  // The plane primitive is 10 x 10.
  const float scale = map.groundSize / 10.0f;
  GameObject* g = Shape(w, "Ground", PrimitiveType::Plane, {}, {scale, 1.0f, scale}, map.groundColour);
  g->isStatic = true;
  auto* box = g->AddComponent<BoxCollider>();
  // Collider sizes are in the object's local units, so 10 x 10 grows with the scale to cover the
  // plane: at a ground size of 60 the scale is 6 and the box 60 wide. Its centre at -0.5 puts the
  // top face at height 0.
  box->size = {10.0f, 1.0f, 10.0f};
  box->center = {0.0f, -0.5f, 0.0f};
  // Seen as patchy grass in the same tint; the flat plane stays for the navigation mesh.
  g->GetComponent<MeshRenderer>()->SetEnabled(false);
  ModelPart(*g, "GrassLook", GrassMesh(w), {}, map.groundColour);
  return g;
}

/// Raised ground: one height field that is seen, walked on (its triangles are
/// the collider) and cut into the navigation mesh, slopes included.
GameObject* HillyGround(World& w, const MapLayout& map) {
  GameObject* g = w.CreateGameObject("Ground");
  // The height field starts at its corner, so the object is moved back by half the ground's size
  // to put the map's middle at the world origin: for 60 it stands at (-30, 0, -30). The tufts are
  // moved the other way by the same half, which brings them back to the middle.
  const float half = map.groundSize * 0.5f;
  g->transform()->SetPosition({-half, 0.0f, -half});
  g->AddComponent<MeshFilter>()->sharedMesh = TerrainMesh(map);
  g->AddComponent<MeshRenderer>();
  g->AddComponent<MeshCollider>();
  g->isStatic = true;
  // Tufts on the slopes: a child that is not static, so the navigation mesh leaves them out.
  ModelPart(*g, "GrassLook", TerrainTuftsMesh(map), {half, 0.0f, half});
  return g;
}

Text* Label(const std::string& name, Transform* parent, Vector2 anchor, Vector2 position, Vector2 size,
            const std::string& text) {
  Text* label = UiRect(*parent->gameObject(), name, anchor, position, size)->gameObject()->AddComponent<Text>();
  label->SetText(text);
  label->alignment = TextAlignment::Center;
  // Labels take no pointer, so a press on the word "PLANT" goes to the button's image behind it.
  label->raycastTarget = false;
  return label;
}

GameObject* ScreenCanvas(World& w, const std::string& name, int sortingOrder, Transform* parent = nullptr) {
  GameObject* g = w.CreateGameObject(name, parent);
  g->AddComponent<RectTransform>();
  // Higher orders draw on top: garden health 5, match interface 10, hints 15, hero controls 20.
  g->AddComponent<Canvas>()->sortingOrder = sortingOrder;
  g->AddComponent<CanvasScaler>()->uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
  return g;
}

AudioSource* Sound(World& w, const std::string& name, Transform* parent, const AudioClip* clip) {
  auto* source = w.CreateGameObject(name, parent)->AddComponent<AudioSource>();
  // These sources are part of the scene from the start; playing on waking would sound them as soon
  // as their holder is turned on.
  source->playOnAwake = false;
  source->clip = clip;
  return source;
}

// Both banners are entered from any state, so a new wave can cut in on a banner still showing.
// ExitTime(1.0) is one full play of the clip, which makes the banner last 3 seconds before it
// returns to Hidden. That state name must stay one that StateShownParts lists as hidden, or the
// banner's text would stay on screen.
std::shared_ptr<AnimatorController> BannerController() {
  auto c = AnimatorController::Create("WaveBanner");
  c->AddTrigger("FirstWave");
  c->AddTrigger("StartDefWave");
  c->AddState("Hidden", nullptr);
  c->AddState("FirstWaveBanner", AnimationClip::Create("FirstWaveBanner", 3.0f));
  c->AddState("WaveBanner", AnimationClip::Create("WaveBanner", 3.0f));
  c->AddAnyStateTransition("FirstWaveBanner").If("FirstWave");
  c->AddAnyStateTransition("WaveBanner").If("StartDefWave");
  c->AddTransition("FirstWaveBanner", "Hidden").ExitTime(1.0f);
  c->AddTransition("WaveBanner", "Hidden").ExitTime(1.0f);
  return c;
}

std::shared_ptr<AnimatorController> MarkerController() {
  auto c = AnimatorController::Create("PlantMarker");
  c->AddBool("IsVisible");
  c->AddState("Hidden", AnimationClip::Create("MarkerHidden", 0.3f));
  c->AddState("Shown", AnimationClip::Create("MarkerPulse", 1.0f, true));
  c->AddTransition("Hidden", "Shown").If("IsVisible").Duration(0.15f);
  c->AddTransition("Shown", "Hidden").IfNot("IsVisible").Duration(0.3f);
  return c;
}

// ---------------------------------------------------------------- parts of the scene

void BuildLevel(World& w, const MapLayout& map) {
  if (map.flat()) FlatGround(w, map);
  else HillyGround(w, map);
  for (const MapBlock& b : map.obstacles) StaticBlock(w, b, map);
  if (!map.decor.empty()) {
    Transform* holder = w.CreateGameObject("Decor")->transform();
    for (const MapDecor& d : map.decor) Decor(w, d, map, holder);
  }

  GameObject* camera = w.CreateGameObject("Main Camera");
  camera->SetTag("MainCamera");
  camera->transform()->SetPosition(map.cameraPosition);
  // LookAt works from the current position, so the position has to be set first.
  camera->transform()->LookAt(map.cameraLookAt);
  camera->AddComponent<Camera>();
  camera->AddComponent<AudioListener>();
}

std::vector<GameObject*> BuildGardenPoints(World& w, const MapLayout& map) {
  std::vector<GameObject*> points;
  int n = 0;
  for (Vector3 p : map.gardenPoints) {
    GameObject* g = Shape(w, "GardenPos" + std::to_string(n++), PrimitiveType::Cylinder, map.OnGround(p), {2.5f, 0.02f, 2.5f}, kGardenPlot);
    g->GetComponent<MeshFilter>()->sharedMesh = SoilPlotMesh(w);
    g->GetComponent<MeshRenderer>()->color = Color::white();
    g->SetTag("GardenPos");
    points.push_back(g);
  }
  return points;
}

std::vector<GameObject*> BuildEvacuationZones(World& w, const MapLayout& map) {
  std::vector<GameObject*> zones;
  int n = 0;
  for (Vector3 p : map.evacuationZones) {
    GameObject* g = Shape(w, "EvacuationZone" + std::to_string(n++), PrimitiveType::Cylinder, map.OnGround(p), {6.0f, 0.05f, 6.0f}, kEvacuation);
    // A trigger reports who stands in it without blocking them. Its size is in the pad's local
    // units, so the 0.85 below times the pad's scale of 6 makes it 5.1 across, a little less than
    // the pad.
    auto* volume = g->AddComponent<BoxCollider>();
    volume->isTrigger = true;
    volume->size = {0.85f, 80.0f, 0.85f};  // Three metres up from the pad in the pad's scale.
    g->SetActive(false);
    zones.push_back(g);
  }
  return zones;
}

/// The director's own interface: countdown, wave labels, banners.
void BuildDirectorInterface(World& w, ShambletZombieSpawn& d, Transform* parent) {
  GameObject* canvas = ScreenCanvas(w, kMatchInterfaceName, 10, parent);
  d.modeCanvas = canvas;
  canvas->SetActive(false);

  // The top of the screen, from the edge down: the garden's bar and its name
  // (another canvas), then the countdown or, in a wave, the wave's number in
  // the same place; the banner and the perfect-wave notice lower, apart.
  Image* timePanel = UiImage(*canvas, "TimePanel", {0.5f, 1.0f}, {0.0f, -115.0f}, {220.0f, 90.0f}, Color(0, 0, 0, 0.45f));
  d.timeObj = timePanel->gameObject();
  d.timerText = Label("TimerText", timePanel->transform(), {0.5f, 0.5f}, {}, {200.0f, 80.0f}, ":20");
  d.timerText->fontSize = 56.0f;
  Image* wavePanel = UiImage(*canvas, "CurrentWavePanel", {0.5f, 1.0f}, {0.0f, -115.0f}, {420.0f, 90.0f}, Color(0.3f, 0, 0, 0.45f));
  d.currentWaveObj = wavePanel->gameObject();
  wavePanel->gameObject()->SetActive(false);
  d.waveText = Label("WaveText", wavePanel->transform(), {0.5f, 0.5f}, {}, {400.0f, 60.0f}, "WAVE 1");
  d.waveText->enableAutoSizing = true;  // "THE ZOMBIES ARE COMING" on one line
  d.waveText->fontSizeMax = 34.0f;
  d.waveText->enableWordWrapping = false;

  RectTransform* banner = UiRect(*canvas, "WaveBanner", {0.5f, 0.6f}, {}, {900.0f, 160.0f});
  d.waveAnimator = banner->gameObject()->AddComponent<Animator>(BannerController());
  d.waveNameText = Label("WaveNameText", banner->transform(), {0.5f, 0.5f}, {}, {880.0f, 140.0f}, "");
  d.waveNameText->enableAutoSizing = true;  // "SPECIAL WAVE - PYLONADE" fits as "WAVE 2" does
  d.waveNameText->fontSizeMax = 96.0f;
  d.waveNameText->enableWordWrapping = false;
  d.waveNameText->outlineWidth = 0.15f;
  // One banner at a time: the banner shows for its clip and hides after it.
  auto* bannerShown = banner->gameObject()->AddComponent<StateShownParts>();
  bannerShown->animator = d.waveAnimator.get();
  // The label is switched, not the banner itself: the animator and StateShownParts sit on the
  // banner, and turning that off would stop the very checks that bring the text back.
  bannerShown->parts = {d.waveNameText->gameObject()};
  Image* perfect = UiImage(*canvas, "PerfectWaveBanner", {0.5f, 0.4f}, {}, {600.0f, 110.0f}, Color(1.0f, 0.85f, 0.2f, 0.8f));
  Text* perfectText = Label("PerfectWaveText", perfect->transform(), {0.5f, 0.5f}, {}, {580.0f, 100.0f}, "PERFECT WAVE");
  perfectText->fontSize = 56.0f;
  d.perfectWaveObj = perfect->gameObject();
  d.evoUIHolderObj = UiRect(*canvas, "EvacuationUI", {0.5f, 0.78f}, {}, {500.0f, 80.0f})->gameObject();
  // A faint warning wash: a heavier one turned the whole picture murky for the banner's seconds.
  Image* flash = UiImage(*canvas, "WaveStartFlash", {0.5f, 0.5f}, {}, {1920.0f, 1080.0f}, Color(0.6f, 0.05f, 0.0f, 0.08f));
  // The flash covers the whole reference canvas, so as a pointer target it would take the presses
  // meant for whatever lies behind it.
  flash->raycastTarget = false;
  d.startWaveObjs = {flash->gameObject()};
  canvas->AddComponent<StartRoundScript>();
}

void BuildDirectorSounds(World& w, ShambletZombieSpawn& d, Transform* parent) {
  auto& clips = w.Local<AudioClipLibrary>();
  d.firstWave = clips.Add("FirstWaveHorn", 3.5f);
  d.newWave = clips.Add("NewWaveHorn", 2.5f);
  d.waveSource = Sound(w, "WaveSource", parent, d.firstWave);
  d.tickSource = Sound(w, "TickSource", parent, clips.Add("CountdownTick", 0.2f));
  d.melodyClips = {clips.Add("GardenThemeA", 95.0f), clips.Add("GardenThemeB", 110.0f), clips.Add("GardenThemeC", 88.0f)};
  // Starts on the first of the three themes, looping at volume 0, so it stays silent until its
  // volume is raised.
  d.melodySourse = Sound(w, "MusicSource", parent, d.melodyClips.front());
  d.melodySourse->loop = true;
  d.melodySourse->volume = 0.0f;
  d.melodySourse->outputAudioMixerGroup = GameMixer::Music(w);
  d.waveSource->outputAudioMixerGroup = GameMixer::Effects(w);
  d.tickSource->outputAudioMixerGroup = GameMixer::Effects(w);
}

/// The wave director and everything it drives, off until the garden is planted.
void BuildDirector(World& w, const DirectorTunables& t, const std::vector<GameObject*>& zones, const MapLayout& map) {
  GameObject* holder = w.CreateGameObject("SpawnZombies");
  // The holder is turned off before anything is put under it, so the director does not start
  // running while its fields, spawn points and interface are still being filled in below.
  holder->SetActive(false);
  // The zombies' death sound plays from this object's source, found by its name.
  GameObject* manager = w.CreateGameObject("ShambletZombieSpawnManager", holder->transform());
  // A fixed id, the same on every client; the props count up from 200, so the director's 1 stays
  // clear of them.
  manager->AddComponent<NetworkView>()->sceneViewId = kDirectorSceneViewId;
  auto* deathSound = manager->AddComponent<AudioSource>();
  deathSound->playOnAwake = false;
  deathSound->clip = w.Local<AudioClipLibrary>().Add("ZombieDeath", 1.2f);
  deathSound->outputAudioMixerGroup = GameMixer::Effects(w);

  auto* d = manager->AddComponent<ShambletZombieSpawn>();
  d->initialSpawnCount = t.initialSpawnCount;
  d->maxWave = t.maxWave;
  d->initialWaveCooldown = t.initialWaveCooldown;
  d->minWaveCooldown = t.minWaveCooldown;
  d->minDelay = t.minDelay;
  d->maxDelay = t.maxDelay;
  d->fadeDuration = t.fadeDuration;
  d->zombiePrefabs = ZombieSlotNames();

  int n = 0;
  for (Vector3 place : map.zombieSpawns) {
    const Vector3 p = map.OnGround(place);
    GameObject* point = w.CreateGameObject("ZombieSpawnPoint" + std::to_string(n++));
    point->transform()->SetPosition(p);
    // Spawn points face the middle of the field, level.
    point->transform()->LookAt(Vector3{0.0f, p.y, 0.0f});
    d->spawnPositions.push_back(point->transform());
    GameObject* glow = Shape(w, "SpawnGlow", PrimitiveType::Cylinder, p, {2.0f, 0.03f, 2.0f}, kSpawnGlow, point->transform());
    glow->SetActive(false);
    // Filled in step with spawnPositions, so the same index in both lists means the same spawn
    // point and its glow.
    d->mainSpawnPoses.push_back(glow);
  }
  for (GameObject* z : zones) d->evoZones.push_back(z);

  BuildDirectorInterface(w, *d, holder->transform());
  BuildDirectorSounds(w, *d, holder->transform());
}

void BuildGardenHealthDisplay(World& w) {
  GameObject* canvas = ScreenCanvas(w, "GardenHealthCanvas", 5);
  canvas->AddComponent<GardenHPUI>();
  Transform* c = canvas->transform();
  // The back is 8 units wider than the bar, so 4 units of dark show at each end, also when the bar
  // is full.
  UiImage(*canvas, "GardenHealthBack", {0.5f, 1.0f}, {0.0f, -20.0f}, {520.0f, 26.0f}, Color(0, 0, 0, 0.5f));
  Image* bar = UiImage(*canvas, "GardenHealthIBar", {0.5f, 1.0f}, {0.0f, -20.0f}, {512.0f, 20.0f}, Color(0.35f, 0.85f, 0.3f));
  bar->type = Image::Type::Filled;
  bar->fillMethod = Image::FillMethod::Horizontal;
  bar->raycastTarget = false;
  Text* name = Label("GardenHealthLabel", c, {0.5f, 1.0f}, {0.0f, -50.0f}, {300.0f, 24.0f}, "GARDEN");
  name->fontSize = 20.0f;
  canvas->SetActive(false);
}

/// The planting button and its bar, for the local hero's PlantAGarden.
void BuildPlantingInterface(World& w) {
  // The planting panel is added to this canvas later through a search for its name, so this name
  // and the one in RegisterMapScene must agree.
  GameObject* canvas = ScreenCanvas(w, "HeroCanvas", 20);
  Image* buttonImage = UiImage(*canvas, kPlantGardenButtonName, {0.5f, 0.5f}, {}, {140.0f, 140.0f}, Color(0.3f, 0.75f, 0.3f));
  GameObject* button = buttonImage->gameObject();
  button->AddComponent<Button>();
  button->AddComponent<EventTrigger>();
  button->AddComponent<Animator>(MarkerController());
  Label("PlantGardenLabel", button->transform(), {0.5f, 0.5f}, {}, {130.0f, 40.0f}, "PLANT");
  button->SetActive(false);
  Image* progress = UiImage(*canvas, kPlantGardenProgressName, {0.5f, 0.3f}, {}, {300.0f, 18.0f}, Color(0.95f, 0.85f, 0.3f));
  progress->type = Image::Type::Filled;
  progress->fillMethod = Image::FillMethod::Horizontal;
  progress->SetFillAmount(0.0f);
}

/// The first match's hints, low in the middle: clear of the stick, the buttons
/// and the planting bar on either control scheme.
void BuildFirstMatchHints(World& w) {
  GameObject* canvas = ScreenCanvas(w, kHintCanvasName, 15);
  // The hints component sits on the canvas so that it keeps running while the panel it holds is
  // off.
  auto* hints = canvas->AddComponent<GardenFirstHints>();
  Image* panel = UiImage(*canvas, "HintPanel", {0.5f, 0.0f}, {0.0f, 230.0f}, {760.0f, 64.0f}, Color(0.05f, 0.1f, 0.05f, 0.7f));
  panel->raycastTarget = false;
  hints->hintPanel = panel->gameObject();
  hints->hintText = Label("HintText", panel->transform(), {0.5f, 0.5f}, {}, {740.0f, 56.0f}, "");
  hints->hintText->fontSize = 28.0f;
  hints->hintText->enableAutoSizing = true;  // the longest hint still on one line
  hints->hintText->fontSizeMin = 18.0f;
  hints->hintText->fontSizeMax = 28.0f;
  hints->hintText->enableWordWrapping = false;
  hints->hintText->color = Color(1.0f, 0.96f, 0.8f);
  panel->gameObject()->SetActive(false);
}

}  // namespace

bool RegisterMapScene(World& world, const std::string& name, const GardenTunables& tunables) {
  // The layout is read once, at registration. A map that fails to load returns before anything is
  // registered, so no half-made scene is left under its name.
  std::optional<MapLayout> loaded = LoadMapLayout(DefaultMapLayoutPath(name), name, world.log());
  if (!loaded) return false;
  // The builder outlives this call and may run again, so it shares ownership of the layout; const
  // keeps one run from changing what the next one builds.
  auto map = std::make_shared<const MapLayout>(std::move(*loaded));
  world.RegisterScene(name, [tunables, map](World& w) {
    // The navigation mesh is cut from the static blocks once the scene has loaded.
    w.Local<NavMeshSystem>();
    w.Local<EventSystem>();
    BuildLevel(w, *map);
    BuildGardenPoints(w, *map);
    const std::vector<GameObject*> zones = BuildEvacuationZones(w, *map);
    BuildDirector(w, tunables.director, zones, *map);
    BuildGardenHealthDisplay(w);
    BuildPlantingInterface(w);
    BuildFirstMatchHints(w);
    // Read anew on each build of the scene, unlike the map layout and the garden tunables, which
    // keep the values they had at registration.
    const PlantTunables plants = LoadPlantTunables(DefaultPlantDataPath(), w.log());
    if (GameObject* heroCanvas = w.Find("HeroCanvas")) BuildPlantingPanel(*heroCanvas, plants);
    std::vector<PotPoint> pots;
    for (Vector3 p : map->pots) pots.push_back({map->OnGround(p)});
    BuildPotSpawner(w, pots);
    EnsureSeedInventory(w, plants);
    // The spawner's count and waves come from this reading of the file; a tombstone's health and
    // zombies come from the values its template was registered with.
    BuildGardenProps(w, LoadGardenProps(DefaultGardenPropsPath(), w.log()), *map);
    // The match interface is still inactive at this point, hence the search that includes inactive
    // objects.
    BuildMatchEnd(w, zones, w.FindIncludingInactive(kMatchInterfaceName));
    BuildMatchCoins(w);
    BuildPresentation(w);
  });
  // What the scene's end, coins and markers are made from, and where the end leads.
  RegisterMatchEndTemplates(world);
  // These registrations run again for each map that loads, so whatever is added here has to stand
  // being repeated.
  RegisterPresentationTemplates(world);
  RegisterBareMenuScene(world);
  return true;
}

void RegisterGardenScene(World& world, const GardenTunables& tunables) { RegisterMapScene(world, kGardenSceneName, tunables); }

int RegisterMapScenes(World& world, const GardenTunables& tunables) {
  int registered = 0;
  // A map that cannot be registered adds 0 and the loop goes on, so one bad file does not keep the
  // other maps out.
  for (const char* name : kMapNames) registered += RegisterMapScene(world, name, tunables) ? 1 : 0;
  return registered;
}

// The templates are registered before the scenes, which refer to them by name. The garden tunables
// are read once here, and the same values go to the garden template and to every map.
void RegisterGardenContent(World& world, const std::string& dataPath) {
  const GardenTunables tunables = LoadGardenTunables(dataPath, world.log());
  RegisterZombieTemplates(world);
  RegisterGardenPropTemplates(world, LoadGardenProps(DefaultGardenPropsPath(), world.log()));
  RegisterPlantContent(world);
  RegisterGardenTemplate(world, tunables);
  RegisterMapScenes(world, tunables);
}

void RegisterGardenContent(World& world) { RegisterGardenContent(world, DefaultGardenDataPath()); }

}  // namespace hw
