/*
 * Sets up the real garden map with a bare planting hero, in steps that build on each other:
 * content is registered, the scene loaded, a planter made and linked, and the planting button then
 * pressed through its event trigger.
 */
#include "tests/content/garden/GardenContentKit.h"

#include <gtest/gtest.h>

#include "content/garden/GardenContent.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/Image.h"
#include "net/views/NetworkView.h"

namespace hw::test {

void RegisterGardenTestContent(World& w) {
  RegisterGardenContent(w);
  w.RegisterTemplate(kPlanterTemplate, [](GameObject& root) {
    root.SetTag("Player");
    root.AddComponent<NetworkView>();
    root.AddComponent<PlantAGarden>()->gardenPrefab = kGardenTemplateName;
  });
}

void LoadGarden(World& w) {
  RegisterGardenTestContent(w);
  // A failed ASSERT leaves only this function; the calling test goes on.
  ASSERT_TRUE(w.LoadSceneNow(kGardenSceneName));
}

PlantAGarden& LinkPlanter(GameObject& planter) {
  World& w = planter.world();
  auto* plant = planter.GetComponent<PlantAGarden>();
  // Needs the scene loaded, as both parts are looked up there by name.
  plant->interactButton = w.FindIncludingInactive(kPlantGardenButtonName)->GetComponent<Button>();
  plant->progressBar = w.FindIncludingInactive(kPlantGardenProgressName)->GetComponent<Image>();
  return *plant;
}

void PressPlantButton(World& w, bool down) {
  PointerEventData e;
  auto* trigger = w.FindIncludingInactive(kPlantGardenButtonName)->GetComponent<EventTrigger>();
  ASSERT_NE(trigger, nullptr);
  if (down) trigger->OnPointerDown(e);
  else trigger->OnPointerUp(e);
}

}  // namespace hw::test
