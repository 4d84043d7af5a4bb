// The room-by-name screen: it waits for the lobby before its fields take
// input, creates and joins rooms by name, and brings the room onto the map
// through the master's synchronised load only: a joiner never loads the map
// itself, and rooms the matchmaking joins are none of its business.
#include "game/online/MultiMainScript.h"

#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "game/trace/MatchTrace.h"
#include "net/client/RelayClient.h"
#include "tests/support/NetTestbed.h"

namespace hw::test {
namespace {

struct Screen {
  MultiMainScript* script = nullptr;
  InputField* create = nullptr;
  InputField* join = nullptr;
};

// The fixture never connects a client itself. Bringing it to the relay and into the lobby is the
// script's work, so tests wait for InLobby before using the screen.
class MultiMainScriptTest : public ::testing::Test {
 protected:
  MultiMainScriptTest() {
    net_.RegisterScene("MenuScene", [](World&) {});
    net_.RegisterScene("Garden", [](World&) {});
  }
  Screen AddPlayer() {
    World& w = net_.AddWorld();
    w.LoadSceneNow("MenuScene");
    Screen s;
    GameObject* root = w.CreateGameObject("RoomByName");
    s.create = w.CreateGameObject("CreateInput", root->transform())->AddComponent<InputField>();
    s.join = w.CreateGameObject("JoinInput", root->transform())->AddComponent<InputField>();
    // statusText is left unset here and only the first test gives one, so the other tests also run
    // the script without a status line.
    s.script = root->AddComponent<MultiMainScript>();
    s.script->createInput = s.create;
    s.script->joinInput = s.join;
    s.script->nameScene = "Garden";
    return s;
  }
  // Names of the loads traced on one client, in order. The fixture's own LoadSceneNow into the
  // menu does not appear among them, as the expected lists show.
  std::vector<std::string> Loads(int i) {
    std::vector<std::string> out;
    for (const auto& e : net_.world(i).Local<MatchTrace>().Named("level_load")) out.push_back(e["name"]);
    return out;
  }
  /// The screen has its lobby: fields usable from here on.
  bool InLobby(int i) { return net_.client(i).InLobby(); }
  NetTestbed net_;
};

TEST_F(MultiMainScriptTest, TheFieldsWaitForTheLobbyAndACreateBeforeItOnlyWarns) {
  Screen s = AddPlayer();
  s.script->statusText = net_.world(0).CreateGameObject("Status")->AddComponent<Text>();
  // Steps this World alone and not the testbed, to look at the screen before it has its lobby.
  net_.world(0).StepFrames(1, kFrame);
  EXPECT_EQ(s.script->statusText->text, "Подключение к серверу...");
  EXPECT_FALSE(s.create->interactable);
  EXPECT_FALSE(s.join->interactable);
  // Calls the script directly, since the fields being closed to input does not stop a call from
  // code.
  s.script->CreateRoom();
  s.script->JoinRoom();
  EXPECT_TRUE(net_.world(0).log().Contains(LogLevel::Warning, "Not connected to Master Server yet. Cannot create room."));
  EXPECT_TRUE(net_.world(0).log().Contains(LogLevel::Warning, "Not connected to Master Server yet. Cannot join room."));
  ASSERT_TRUE(net_.StepUntil([&] { return InLobby(0) && s.create->interactable; }));
  EXPECT_TRUE(s.script->isConnectedToMaster);
  EXPECT_TRUE(s.join->interactable);
  EXPECT_EQ(s.script->statusText->text, "Введите название комнаты");
  // The early create was dropped rather than kept for later: the lobby is reached and still no
  // room has been made.
  EXPECT_FALSE(net_.client(0).InRoom());
}

TEST_F(MultiMainScriptTest, AJoinerComesOntoTheMapOnlyThroughTheMastersSynchronisedLoad) {
  Screen master = AddPlayer();
  Screen joiner = AddPlayer();
  ASSERT_TRUE(net_.StepUntil([&] { return InLobby(0) && InLobby(1); }));
  EXPECT_TRUE(master.create->interactable && joiner.join->interactable);
  master.create->SetText("огород");
  master.script->CreateRoom();
  // The room must exist before the joiner asks for it by name. The master is already on the map by
  // then, so this also covers a client that joins after the load.
  ASSERT_TRUE(net_.StepUntil([&] { return net_.world(0).activeSceneName() == "Garden"; }));
  joiner.join->SetText("огород");
  joiner.script->JoinRoom();
  ASSERT_TRUE(net_.StepUntil([&] { return net_.world(1).activeSceneName() == "Garden"; }));
  EXPECT_TRUE(net_.client(1).InRoom());
  EXPECT_EQ(net_.client(1).CurrentRoom()->Name(), "огород");
  EXPECT_EQ(Loads(0), std::vector<std::string>{"Garden"}) << "the master loads";
  // The joiner's active scene is Garden and yet its list is empty, which tells a synchronised load
  // apart from one the script started.
  EXPECT_EQ(Loads(1), std::vector<std::string>()) << "the joiner never loads the map itself";
  const auto joined = net_.world(1).Local<MatchTrace>().Named("room_joined");
  ASSERT_EQ(joined.size(), 1u);
  EXPECT_EQ(joined[0]["room"], "огород");
  EXPECT_EQ(joined[0]["master"], false);
}

TEST_F(MultiMainScriptTest, ARoomItDidNotAskForLoadsNothingAndFailuresOnlyLog) {
  Screen s = AddPlayer();
  ASSERT_TRUE(net_.StepUntil([&] { return InLobby(0); }));
  // Somebody else on this client (the matchmaking) joins a room.
  net_.client(0).CreateRoom("elsewhere");
  ASSERT_TRUE(net_.StepUntil([&] { return net_.client(0).InRoom(); }));
  // Creating the room made this client its master, so only the script not having asked for it
  // keeps the map from loading. The extra steps give a wrong load time to show.
  net_.Step(10);
  EXPECT_EQ(net_.world(0).activeSceneName(), "MenuScene");
  net_.client(0).LeaveRoom(false);
  // The join needs a client that is ready again; sent too early it would only warn and never reach
  // the relay.
  ASSERT_TRUE(net_.StepUntil([&] { return net_.client(0).IsConnectedAndReady() && !net_.client(0).InRoom(); }));
  s.join->SetText("nobody-here");
  s.script->JoinRoom();
  // No longer awaiting a room means the refusal has come back and been handled, so the log and the
  // fields can be checked.
  ASSERT_TRUE(net_.StepUntil([&] { return !s.script->awaitingRoom(); }));
  EXPECT_TRUE(net_.world(0).log().Contains(LogLevel::Error, "MultiMainScript: Join Room failed with error code"));
  EXPECT_TRUE(s.join->interactable) << "the fields stay usable";
  EXPECT_EQ(net_.world(0).activeSceneName(), "MenuScene");
}

}  // namespace
}  // namespace hw::test
