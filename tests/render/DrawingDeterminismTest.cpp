// Drawing only reads the World: a match stepped with the window attached hashes
// the same, frame by frame, as one stepped headless.
#include <gtest/gtest.h>

#include "content/garden/GardenContent.h"
#include "content/heroes/HeroTemplates.h"
#include "game/garden/GardenHealth.h"
#include "engine/mesh/Mesh.h"
#include "engine/ui/EventTrigger.h"
#include "tests/render/RenderTestSupport.h"
#include "tests/support/WorldFixture.h"

namespace hw::test {
namespace {

/// Wanders at random and now and then hides: draws from the World's generator every frame.
class Wanderer : public Component {
 public:
  void Update() override {
    Vector3 p = transform()->position();
    p.x += world().random().Range(-0.2f, 0.2f);
    p.z += world().random().Range(-0.2f, 0.2f);
    transform()->SetPosition(p);
    transform()->Rotate({0, world().random().Range(0.0f, 10.0f), 0});
    if (world().random().Index(30) == 0) {
      GameObject* look = transform()->childCount() > 0 ? transform()->GetChild(0)->gameObject() : nullptr;
      if (look) look->SetActive(!look->activeSelf());
    }
  }
};

void BuildScene(World& w) {
  AddShape(w, "Ground", Mesh::Plane(), {0.3f, 0.6f, 0.3f}, {0, 0, 0}, {3, 1, 3});
  for (int i = 0; i < 20; ++i) {
    GameObject* zombie = w.CreateGameObject("Zombie");
    zombie->transform()->SetPosition({static_cast<float>(i % 5) * 2.0f, 0, static_cast<float>(i / 5) * 2.0f});
    zombie->AddComponent<Wanderer>();
    GameObject* look = AddShape(w, "Body", Mesh::Capsule(), {0.5f, 0.6f, 0.4f}, {}, {0.5f, 0.9f, 0.5f});
    look->transform()->SetParent(zombie->transform(), false);
  }
}

std::vector<std::uint64_t> Hashes(World& w, int frames, render::GameView* view) {
  std::vector<std::uint64_t> out;
  for (int i = 0; i < frames; ++i) {
    if (view) view->PollEvents(w);
    w.Step(kFrame);
    if (view) {
      view->Draw(w);
      view->Present();
    }
    out.push_back(w.StateHash());
  }
  return out;
}

TEST(DrawingDeterminismTest, SameHashesWithAndWithoutTheWindow) {
  auto headless = MakeWorld(42, "headless");
  auto windowed = MakeWorld(42, "windowed");
  BuildScene(*headless);
  BuildScene(*windowed);
  auto view = OpenTestView();
  ASSERT_NE(view, nullptr);

  const auto expected = Hashes(*headless, 90, nullptr);
  const auto drawn = Hashes(*windowed, 90, view.get());
  EXPECT_EQ(drawn, expected);
  EXPECT_EQ(windowed->StateHash(), headless->StateHash());
}

/// The Garden map with a hero on the first garden point holding the planting button.
void BuildGardenMatch(World& w) {
  RegisterGardenContent(w);
  RegisterHeroTemplates(w);
  ASSERT_TRUE(w.LoadSceneNow(kGardenSceneName));
  EnsureControlScheme(w, true);
  const Vector3 point = w.FindIncludingInactive("GardenPos0")->transform()->position();
  w.Instantiate(kDefaultHeroTemplate, point, Quaternion::identity());
  w.StepFrames(5, kFrame);
  PointerEventData press;
  w.FindIncludingInactive(kPlantGardenButtonName)->GetComponent<EventTrigger>()->OnPointerDown(press);
}

TEST(DrawingDeterminismTest, TheGardenMatchHashesTheSameWithTheWindowAtItsDefaultSize) {
  // The window's default size is the headless Screen's, so the interface lays out the same.
  auto headless = MakeWorld(9, "headless");
  auto windowed = MakeWorld(9, "windowed");
  BuildGardenMatch(*headless);
  BuildGardenMatch(*windowed);
  render::GameViewSettings settings;
  settings.window.vsync = false;
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  std::string error;
  auto view = render::GameView::Open(settings, error);
  ASSERT_NE(view, nullptr) << error;

  const auto expected = Hashes(*headless, 240, nullptr);
  const auto drawn = Hashes(*windowed, 240, view.get());
  EXPECT_EQ(drawn, expected);
  EXPECT_NE(windowed->FindObjectOfType<GardenHealth>(), nullptr) << "the match got going: the garden stands";
}

}  // namespace
}  // namespace hw::test
