// The player profile: the fresh profile, saving to PlayerStats/<uid> and the
// local copy, the refusals, avatar pictures over HTTP (checked, capped,
// downloaded once per address), publishing to a room, and a second user of
// the device who finds nothing of the first.
#include <thread>

#include "engine/ui/Sprite.h"
#include "game/accounts/AvatarCache.h"
#include "engine/platform/NetworkReachability.h"
#include "game/accounts/PlayerProfileManager.h"
#include "game/accounts/RelayLobbyManager.h"
#include "game/trace/MatchTrace.h"
#include "net/client/Player.h"
#include "net/client/RelayClient.h"
#include "tests/game/accounts/AccountsKit.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/TestPictures.h"

namespace hw::test {
namespace {

// Drives the profile manager against an embedded backend and a local HTTP server, and checks its
// answers, the stored record, the preferences and the request counts. Saves and avatar downloads
// answer through callbacks while the World steps, so Save and Avatar step until the answer is in
// and return it. A test signs up first if it needs a user, then calls StartProfile, which waits
// for the backend. The avatar tests set the server's replies before asking, because the outcome
// for an address is remembered.
class PlayerProfileManagerTest : public AccountsFixture {
 protected:
  PlayerProfileManager* StartProfile(World& world) {
    auto* profile = world.CreateGameObject("Profile")->AddComponent<PlayerProfileManager>();
    EXPECT_TRUE(StepUntil(world, [&] { return world.Local<backend::BackendClient>().configured(); }));
    world.StepSeconds(0.2f, kFrame);  // the manager picks the backend up
    return profile;
  }
  std::optional<bool> Save(World& world, PlayerProfileManager& profile, const std::string& name, int index,
                           const std::string& url) {
    // Empty until the callback runs, so a save that never answers differs from a refused one and
    // matches neither true nor false.
    std::optional<bool> saved;
    profile.TryUpdateProfile(name, index, url, [&](bool ok) { saved = ok; });
    EXPECT_TRUE(StepUntil(world, [&] { return saved.has_value(); }));
    return saved;
  }
  /// The picture at `url` as the manager gives it, or null.
  std::shared_ptr<const Sprite> Avatar(World& world, PlayerProfileManager& profile, const std::string& url) {
    // Kept apart from the picture, since null is a valid answer and would look like no answer yet.
    bool done = false;
    std::shared_ptr<const Sprite> picture;
    profile.TryValidateAndDownloadAvatar(url, [&](std::shared_ptr<const Sprite> p) {
      picture = std::move(p);
      done = true;
    });
    EXPECT_TRUE(StepUntil(world, [&] { return done; }));
    return picture;
  }
  // Counts requests per path, which is how the tests tell a cached answer from a new download.
  LocalHttpServer http_;
};

TEST_F(PlayerProfileManagerTest, AFreshProfileAndItsFirstSave) {
  auto world = EmbeddedWorld("w");
  const std::string uid = SignUp(*world, "first@example.com");
  PlayerProfileManager* profile = StartProfile(*world);
  EXPECT_EQ(profile->CurrentUsername(), "Player");
  // The placeholder stands until the first save puts the account's uid in its place.
  EXPECT_EQ(profile->CurrentCustomId(), "Генерируется...");
  EXPECT_EQ(profile->CurrentAvatarIndex(), 0);
  EXPECT_EQ(profile->CurrentAvatarUrl(), "");
  EXPECT_TRUE(profile->IsUserLoggedIn());

  EXPECT_EQ(Save(*world, *profile, "Тыквенный", 2, "https://example.com/a.png"), true);
  EXPECT_EQ(profile->CurrentUsername(), "Тыквенный");
  EXPECT_EQ(profile->CurrentCustomId(), uid);
  EXPECT_EQ(profile->CurrentAvatarIndex(), 2);
  // The record lies under the account's uid, not under the chosen name.
  const backend::DataSnapshot stored = Read(*world, "PlayerStats/" + uid);
  ASSERT_TRUE(stored.exists);
  EXPECT_EQ(stored.value, backend::Json({{"username", "Тыквенный"}, {"customId", uid}, {"avatarIndex", 2},
                                         {"authUid", uid}, {"avatarUrl", "https://example.com/a.png"}}));
  // Fixes the exact text, including the order of the keys. The uid goes in twice, as customId and
  // as authUid.
  EXPECT_EQ(PlayerProfileManager::PlayerDataJson("n", "u", 1, ""),
            R"({"username":"n","customId":"u","avatarIndex":1,"authUid":"u","avatarUrl":""})");
  EXPECT_EQ(world->prefs().GetString("Local_Username"), "Тыквенный");
  EXPECT_EQ(world->prefs().GetString("Local_CustomId"), uid);
  EXPECT_EQ(world->prefs().GetInt("Local_AvatarIndex"), 2);
  EXPECT_EQ(world->prefs().GetString("Local_AvatarUrl"), "https://example.com/a.png");
  const auto saved = world->Local<MatchTrace>().Named("profile_saved");
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved[0]["username"], "Тыквенный");
  EXPECT_EQ(saved[0]["avatarIndex"], 2);

  // A later run of the game on the same device shows the copy it kept.
  auto again = MakeWorld(1, "again", dir_.path() + "/w");
  auto* reloaded = again->CreateGameObject("Profile")->AddComponent<PlayerProfileManager>();
  // No frame is stepped and no backend is configured here: the copy is read as the component is
  // added.
  EXPECT_EQ(reloaded->CurrentUsername(), "Тыквенный");
  EXPECT_EQ(reloaded->CurrentCustomId(), uid);
}

TEST_F(PlayerProfileManagerTest, ASecondManagerDestroysItself) {
  auto world = EmbeddedWorld("w");
  PlayerProfileManager* first = StartProfile(*world);
  // The duplicate may exist until the frames below have run, so the count is taken after them.
  world->CreateGameObject("Second")->AddComponent<PlayerProfileManager>();
  world->StepFrames(2, kFrame);
  EXPECT_EQ(PlayerProfileManager::Instance(*world), first);
  EXPECT_EQ(world->FindObjectsOfType<PlayerProfileManager>().size(), 1u);
}

TEST_F(PlayerProfileManagerTest, SavingIsRefusedOfflineAndSignedOutAndNothingIsKept) {
  struct Case {
    const char* what;
    bool signedIn;
    bool online;
  };
  // Each case breaks one condition and keeps the other, so either alone must be enough to refuse.
  for (const Case c : {Case{"offline", true, false}, Case{"signed out", false, true}}) {
    SCOPED_TRACE(c.what);
    auto world = EmbeddedWorld(c.what);
    std::string uid;
    if (c.signedIn) uid = SignUp(*world, std::string(c.what[0] == 'o' ? "off" : "out") + "@example.com");
    PlayerProfileManager* profile = StartProfile(*world);
    // Set after sign-up and start, so that the save is the first step to meet the lost network.
    world->Local<NetworkReachability>().SetOverride(c.online ? NetworkReachabilityState::ReachableViaLocalAreaNetwork
                                                               : NetworkReachabilityState::NotReachable);
    // The refusal has to be reported as false; a missing answer would fail here.
    EXPECT_EQ(Save(*world, *profile, "Имя", 1, ""), false);
    EXPECT_EQ(profile->CurrentUsername(), "Player");
    EXPECT_FALSE(world->prefs().HasKey("Local_Username"));
    if (c.signedIn) {
      // Back online before reading, so that the check sees the database and not the missing
      // network.
      world->Local<NetworkReachability>().SetOverride(NetworkReachabilityState::ReachableViaLocalAreaNetwork);
      EXPECT_FALSE(Read(*world, "PlayerStats/" + uid).exists);
    }
  }
}

TEST_F(PlayerProfileManagerTest, AvatarPicturesAreCheckedBeforeUse) {
  auto world = EmbeddedWorld("w");
  PlayerProfileManager* profile = StartProfile(*world);
  // Leaves room for the largest allowed picture: 256 x 256 at four bytes a pixel is 262,144 bytes,
  // below the limit of 307,200. The 400 KB reply goes over it.
  world->Local<AvatarCache>().limits.maxBytes = 300 * 1024;
  world->Local<AvatarCache>().limits.totalTimeoutMillis = 1500;
  http_.Set("/256x256.bmp", {200, BmpPicture(256, 256)});
  // One pixel too wide, and the next one pixel too tall: both sides are checked against 256.
  http_.Set("/257x256.bmp", {200, BmpPicture(257, 256)});
  http_.Set("/256x257.bmp", {200, BmpPicture(256, 257)});
  http_.Set("/1x1.bmp", {200, BmpPicture(1, 1)});
  http_.Set("/text", {200, "<html>not a picture</html>", "text/html"});
  http_.Set("/huge", {200, std::string(400 * 1024, 'x')});
  // Answers after 4 s, well past the total limit of 1.5 s set above.
  http_.Set("/slow.bmp", {200, BmpPicture(8, 8), "image/bmp", 4000});
  struct Case {
    std::string url;
    bool accepted;
    // A part of the expected log line. For the slow reply it stops at the colon, because the
    // wording of a timeout is left open.
    const char* logged;
  };
  const Case cases[] = {
      {http_.Url("/256x256.bmp"), true, "Аватарка успешно проверена! Размер: 256x256"},
      {http_.Url("/1x1.bmp"), true, "Аватарка успешно проверена! Размер: 1x1"},
      {http_.Url("/257x256.bmp"), false, "Картинка слишком большая! Размер: 257x256. Максимум 256x256."},
      {http_.Url("/256x257.bmp"), false, "Картинка слишком большая! Размер: 256x257. Максимум 256x256."},
      {http_.Url("/text"), false, "Не удалось скачать картинку по ссылке: не картинка"},
      {http_.Url("/missing.png"), false, "Не удалось скачать картинку по ссылке: HTTP 404"},
      {http_.Url("/huge"), false, "Не удалось скачать картинку по ссылке: ответ больше"},
      {http_.Url("/slow.bmp"), false, "Не удалось скачать картинку по ссылке: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    // Emptied so that the message found below comes from this address and not an earlier one.
    world->log().Clear();
    const auto picture = Avatar(*world, *profile, c.url);
    EXPECT_EQ(picture != nullptr, c.accepted);
    EXPECT_TRUE(world->log().Contains(c.logged));
    if (picture) {
      ASSERT_TRUE(picture->texture);
      // The sprite covers the full width of its texture, and its pivot is at the middle.
      EXPECT_EQ(picture->rect.width, static_cast<float>(picture->texture->width));
      EXPECT_EQ(picture->pivot.x, 0.5f);
      // Four bytes for each pixel; index 1 below is therefore the green of the first one.
      EXPECT_EQ(picture->texture->rgba.size(), static_cast<size_t>(picture->texture->width * picture->texture->height * 4));
      EXPECT_EQ(picture->texture->rgba[1], 160) << "the picture's own pixels (green)";
    }
  }
}

TEST_F(PlayerProfileManagerTest, AnAddressThatIsNotHttpIsRefusedWithoutARequest) {
  auto world = EmbeddedWorld("w");
  PlayerProfileManager* profile = StartProfile(*world);
  // Host and port of the running server without the scheme. Most addresses below point there, so a
  // request sent in spite of the refusal could show up in the server's count.
  const std::string port = http_.Url("").substr(std::string("http://").size());
  // The scheme must match exactly: capitals and a leading space are refused too, although the rest
  // of the address would work.
  for (const std::string& url : std::vector<std::string>{"ftp://" + port + "/a.bmp", "file:///etc/passwd", "HTTP://" + port + "/a.bmp",
                                "gopher://" + port + "/", " http://" + port + "/a.bmp"}) {
    SCOPED_TRACE(url);
    world->log().Clear();
    EXPECT_EQ(Avatar(*world, *profile, url), nullptr);
    EXPECT_TRUE(world->log().Contains(LogLevel::Warning, "Введен некорректный URL адрес."));
  }
  // The empty address gives null as well; this case does not look at the log.
  EXPECT_EQ(Avatar(*world, *profile, ""), nullptr);
  EXPECT_EQ(http_.TotalRequests(), 0);
  EXPECT_EQ(world->Local<AvatarCache>().downloads(), 0);
}

TEST_F(PlayerProfileManagerTest, AnAvatarIsDownloadedOncePerAddressAndOffTheMainThread) {
  auto world = EmbeddedWorld("w");
  PlayerProfileManager* profile = StartProfile(*world);
  // The 100 ms delay keeps the first download running while the second ask comes in.
  http_.Set("/a.bmp", {200, BmpPicture(32, 32), "image/bmp", 100});
  const std::string url = http_.Url("/a.bmp");
  const auto main = std::this_thread::get_id();
  int answers = 0;
  std::shared_ptr<const Sprite> first, second;
  // Two asks while the download runs (the editor and a scoreboard row) share it, and the answer
  // comes in a frame on the World's own thread.
  profile->TryValidateAndDownloadAvatar(url, [&](auto p) { first = p; ++answers; EXPECT_EQ(std::this_thread::get_id(), main); });
  profile->TryValidateAndDownloadAvatar(url, [&](auto p) { second = p; ++answers; });
  EXPECT_EQ(answers, 0) << "not inside the call";
  ASSERT_TRUE(StepUntil(*world, [&] { return answers == 2; }));
  ASSERT_TRUE(first);
  // The same object, not two equal pictures: both callers share one download and one sprite.
  EXPECT_EQ(first, second);
  // A row that redraws on every health change asks again and again: no new request.
  for (int i = 0; i < 20; ++i) EXPECT_EQ(Avatar(*world, *profile, url), first);
  EXPECT_EQ(http_.Requests("/a.bmp"), 1);

  // A picture that failed its check is not asked for again either.
  http_.Set("/big.bmp", {200, BmpPicture(300, 10)});
  EXPECT_EQ(Avatar(*world, *profile, http_.Url("/big.bmp")), nullptr);
  EXPECT_EQ(Avatar(*world, *profile, http_.Url("/big.bmp")), nullptr);
  EXPECT_EQ(http_.Requests("/big.bmp"), 1);

  // An address that could not be reached is tried again, but only after a while.
  EXPECT_EQ(Avatar(*world, *profile, http_.Url("/later.bmp")), nullptr);
  http_.Set("/later.bmp", {200, BmpPicture(4, 4)});
  // The picture is there now, but the failure is still fresh: the answer stays null without a
  // request.
  EXPECT_EQ(Avatar(*world, *profile, http_.Url("/later.bmp")), nullptr);
  EXPECT_EQ(http_.Requests("/later.bmp"), 1);
  // Goes one second past the retry time, in half-second steps to keep the number of frames low.
  world->StepSeconds(static_cast<float>(AvatarCache::kRetrySeconds) + 1.0f, 0.5f);
  EXPECT_NE(Avatar(*world, *profile, http_.Url("/later.bmp")), nullptr);
  // Two in all: the failed one and the retry.
  EXPECT_EQ(http_.Requests("/later.bmp"), 2);
}

TEST_F(PlayerProfileManagerTest, AnotherUserOfTheDeviceFindsNothingOfTheFirst) {
  auto world = EmbeddedWorld("w");
  const std::string first = SignUp(*world, "first@example.com");
  PlayerProfileManager* profile = StartProfile(*world);
  http_.Set("/me.bmp", {200, BmpPicture(16, 16)});
  const std::string url = http_.Url("/me.bmp");
  // Puts the picture in the cache, so that its absence after the sign-out means something.
  ASSERT_NE(Avatar(*world, *profile, url), nullptr);
  ASSERT_EQ(Save(*world, *profile, "Первый", 3, url), true);

  // Signing out must clear three places: the preferences, the values the manager holds and the
  // cached picture. The checks below take them in turn.
  world->Local<backend::BackendClient>().SignOut();
  world->StepFrames(2, kFrame);
  for (const char* key : {"Local_Username", "Local_CustomId", "Local_AvatarIndex", "Local_AvatarUrl"})
    EXPECT_FALSE(world->prefs().HasKey(key)) << key;
  EXPECT_EQ(profile->CurrentUsername(), "Player");
  EXPECT_EQ(profile->CurrentCustomId(), "Генерируется...");
  EXPECT_EQ(profile->CurrentAvatarUrl(), "");
  EXPECT_EQ(world->Local<AvatarCache>().Kept(url), nullptr);

  const std::string second = SignUp(*world, "second@example.com");
  world->StepFrames(2, kFrame);
  EXPECT_EQ(profile->CurrentUsername(), "Player");
  // The second user saves over the fresh defaults on the same manager, which has to take up the
  // new uid.
  EXPECT_EQ(Save(*world, *profile, "Второй", 1, ""), true);
  EXPECT_EQ(profile->CurrentCustomId(), second);
  EXPECT_EQ(Read(*world, "PlayerStats/" + second).value["username"], "Второй");
  // The error must be a refusal: an empty result alone could also mean that the record was lost.
  EXPECT_EQ(Read(*world, "PlayerStats/" + first).error, backend::BackendError::PermissionDenied)
      << "the first user's profile is not the second's to read";
}

TEST_F(PlayerProfileManagerTest, ACopyKeptByAnotherAccountIsDroppedWhenTheGameStarts) {
  auto world = EmbeddedWorld("w");
  // Written before the manager exists, to look like a copy left by an earlier run. The custom id
  // differs from the uid that signs up below, which marks the copy as another account's.
  world->prefs().SetString("Local_Username", "Чужой");
  world->prefs().SetString("Local_CustomId", "someone-else");
  world->prefs().SetString("Local_AvatarUrl", "https://example.com/x.png");
  SignUp(*world, "me@example.com");
  PlayerProfileManager* profile = StartProfile(*world);
  // The copy has to be gone once the signed-in user is known, from memory and from the
  // preferences.
  world->StepFrames(2, kFrame);
  EXPECT_EQ(profile->CurrentUsername(), "Player");
  EXPECT_EQ(profile->CurrentAvatarUrl(), "");
  EXPECT_FALSE(world->prefs().HasKey("Local_Username"));
}

TEST_F(PlayerProfileManagerTest, EnteringARoomPublishesTheProfile) {
  auto world = EmbeddedWorld("w");
  SignUp(*world, "room@example.com");
  PlayerProfileManager* profile = StartProfile(*world);
  // Shares the manager's object and is added before the room is entered.
  profile->gameObject()->AddComponent<RelayLobbyManager>();
  ASSERT_EQ(Save(*world, *profile, "Гороховый", 4, "https://example.com/p.png"), true);
  RelayClient& relay = world->Local<RelayClient>();
  // Offline mode lets a room be created without a relay server.
  relay.SetOfflineMode(true);
  ASSERT_TRUE(relay.CreateRoom("solo"));
  world->StepFrames(3, kFrame);
  ASSERT_TRUE(relay.InRoom());
  const Properties& props = relay.LocalPlayer()->CustomProperties();
  // Asserted first because at() below throws for a missing key and would hide which one was
  // absent.
  ASSERT_TRUE(props.count("Username") && props.count("AvatarIndex") && props.count("AvatarUrl"));
  EXPECT_EQ(props.at("Username").as<std::string>(), "Гороховый");
  // Read as a 32-bit integer, the type under which the index is published.
  EXPECT_EQ(props.at("AvatarIndex").as<std::int32_t>(), 4);
  EXPECT_EQ(props.at("AvatarUrl").as<std::string>(), "https://example.com/p.png");
  EXPECT_TRUE(world->log().Contains("Синхронизация аватарки с комнатой..."));
}

}  // namespace
}  // namespace hw::test
