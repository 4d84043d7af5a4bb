/*
 * Serves avatar sprites by web address from a map with one entry per address, whose state decides
 * what an ask gets. Get answers at once from a settled entry, queues the callback on a running
 * download, or resets the entry and starts a new one. Finish settles the entry and then calls the
 * queued callbacks. Clear drops the map and raises the generation number, so replies to earlier
 * downloads are ignored.
 */
#include "game/accounts/AvatarCache.h"

#include "engine/core/World.h"
#include "engine/ui/ImageConversion.h"

namespace hw {

namespace {
std::string SizeText(int width, int height) { return std::to_string(width) + "x" + std::to_string(height); }
}  // namespace

std::shared_ptr<const Sprite> AvatarCache::Kept(const std::string& url) const {
  auto it = entries_.find(url);
  return it != entries_.end() && it->second.state == Entry::State::Ready ? it->second.sprite : nullptr;
}

void AvatarCache::Get(const std::string& url, Done done) {
  if (url.empty()) {
    if (done) done(nullptr);
    return;
  }
  if (!IsWebAddress(url)) {
    world_.log().Warning("Введен некорректный URL адрес.");
    if (done) done(nullptr);
    return;
  }
  auto it = entries_.find(url);
  const double now = world_.time().realtimeSinceStartup;
  if (it != entries_.end()) {
    Entry& e = it->second;
    switch (e.state) {
      case Entry::State::Downloading:
        if (done) e.waiters.push_back(std::move(done));
        return;
      case Entry::State::Ready:
      // A refused entry never got a sprite, so this hands out null for it, and the address is not
      // downloaded again until Clear.
      case Entry::State::Refused:
        if (done) done(e.sprite);
        return;
      case Entry::State::Unreachable:
        // No timer retries; an ask does. After a failure at 100 s, asks get null until 130 s, and
        // the next one starts a new download.
        if (now < e.retryAt) {
          if (done) done(nullptr);
          return;
        }
        break;
    }
  }
  Entry& e = entries_[url];
  e = Entry{};
  // Queued before the download starts, so the entry already holds its waiter when Finish looks it
  // up.
  if (done) e.waiters.push_back(std::move(done));
  Download(url);
}

void AvatarCache::Download(const std::string& url) {
  ++downloads_;
  const int generation = generation_;
  world_.Local<WebRequests>().Get(url, limits, [this, url, generation](const WebResponse& response) {
    if (generation != generation_) return;  // cleared meanwhile: the result belongs to nobody now
    Finish(url, response);
  });
}

void AvatarCache::Finish(const std::string& url, const WebResponse& response) {
  auto it = entries_.find(url);
  if (it == entries_.end()) return;
  Entry& e = it->second;
  if (!response.ok) {
    world_.log().Warning("Не удалось скачать картинку по ссылке: " + response.error);
    e.state = Entry::State::Unreachable;
    e.retryAt = world_.time().realtimeSinceStartup + kRetrySeconds;
  } else {
    const PictureDecode picture = DecodePicture(response.body, kMaxSide, kMaxSide, url);
    if (picture.outcome == PictureDecode::Outcome::TooLarge) {
      world_.log().Warning("Картинка слишком большая! Размер: " + SizeText(picture.width, picture.height) +
                           ". Максимум 256x256.");
      e.state = Entry::State::Refused;
    } else if (!picture.ok()) {
      world_.log().Warning("Не удалось скачать картинку по ссылке: " + picture.error);
      e.state = Entry::State::Refused;
    } else {
      world_.log().Info("Аватарка успешно проверена! Размер: " + SizeText(picture.width, picture.height));
      e.state = Entry::State::Ready;
      const Rect whole(0.0f, 0.0f, static_cast<float>(picture.width), static_cast<float>(picture.height));
      e.sprite = Sprite::Create(picture.texture, whole, {0.5f, 0.5f});
    }
  }
  // The queue and the sprite are taken out first because a callback may call Clear, which destroys
  // the entry `e` refers to.
  std::vector<Done> waiters = std::move(e.waiters);
  e.waiters.clear();
  const std::shared_ptr<const Sprite> sprite = e.sprite;
  for (Done& w : waiters)
    if (w) w(sprite);
}

void AvatarCache::Clear() {
  ++generation_;
  std::map<std::string, Entry> dropped;
  // Swapped out before the callbacks run, so a callback that calls Get adds to the new map, not to
  // the one being walked.
  dropped.swap(entries_);
  // Whoever waited hears "none": the picture they asked for is no longer this player's to show.
  for (auto& [url, e] : dropped)
    for (Done& w : e.waiters)
      if (w) w(nullptr);
}

}  // namespace hw
