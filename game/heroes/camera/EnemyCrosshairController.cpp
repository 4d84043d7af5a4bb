/*
 * Casts one ray a frame through the camera's centre and tints the crosshair images by what it hits
 * first.
 */
#include "game/heroes/camera/EnemyCrosshairController.h"

#include "engine/camera/Camera.h"
#include "engine/physics/Physics.h"
#include "engine/ui/Image.h"

namespace hw {

void EnemyCrosshairController::Update() {
  if (!playerCamera) return;
  const Ray ray = playerCamera->CenterRay();
  RaycastHit hit;
  // Both layers share the mask so that a nearer obstacle takes the hit; the layer test then tells
  // the two apart.
  onEnemy_ = Physics::Raycast(world(), ray.origin, ray.direction, hit, rayDistance, enemyLayer | obstacleLayer) &&
             hit.collider && (Layers::Mask(hit.collider->gameObject()->layer()) & enemyLayer) != 0u;
  const Color tint = (onEnemy_ ? redColor : whiteColor).ToColor();
  for (const Ref<Image>& image : crosshairsColorImages) {
    if (image) image->color = tint;
  }
}

}  // namespace hw
