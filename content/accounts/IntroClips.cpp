/*
 * Builds the intro's disclaimer texts and two title-card clips by laying a JSON file over built-in
 * values. LoadIntro starts from a complete built-in intro and overwrites only what reads well, so
 * each failure path still returns something playable. ReadClip changes the clips in place through
 * the pointers that BuiltInIntro filled.
 */
#include "content/accounts/IntroClips.h"

#include <nlohmann/json.hpp>

#include "content/common/DataFile.h"

namespace hw {

namespace {

using Json = nlohmann::json;

std::shared_ptr<VideoClip> Clip(const std::string& name, std::vector<TitleCard> cards) {
  auto clip = std::make_shared<VideoClip>();
  clip->name = name;
  clip->cards = std::move(cards);
  return clip;
}

// Starts from TitleCard's own defaults, so a key left out of a file's card does not inherit from
// the built-in card at the same position.
void ReadCard(DataSectionReader& r, TitleCard& card) {
  r.Text("title", card.title, true);
  r.Text("subtitle", card.subtitle, true);
  r.Number("seconds", card.seconds, kPositive);
  r.Colour("background", card.background);
  r.Colour("text", card.textColor);
  r.Number("titleSize", card.titleSize, ValueRange{8.0f, 400.0f});
  r.Number("subtitleSize", card.subtitleSize, ValueRange{8.0f, 400.0f});
}

/// The clip named `clip->name` in the file's list replaces the built-in cards when it has any.
void ReadClip(const Json& clips, const std::string& where, VideoClip& clip, Log& log) {
  for (size_t i = 0; i < clips.size(); ++i) {
    const Json& entry = clips[i];
    if (!entry.is_object() || entry.value("name", std::string()) != clip.name) continue;
    const std::string at = where + " clip \"" + clip.name + "\"";
    DataSectionReader reader(entry, at, log);
    // Applied before the cards are looked at, so a new fade time holds even when the cards are
    // missing or refused and the built-in ones stay.
    reader.Number("cardFadeSeconds", clip.cardFadeSeconds, kNonNegative);
    const Json* cards = reader.Field("cards");
    if (!cards) return;
    if (!cards->is_array() || cards->empty()) {
      reader.Bad("cards", "a list of at least one card");
      return;
    }
    std::vector<TitleCard> read;
    for (size_t c = 0; c < cards->size(); ++c) {
      if (!(*cards)[c].is_object()) {
        log.Error(at + " card " + std::to_string(c) + ": a card must be an object; skipped");
        continue;
      }
      TitleCard card;
      DataSectionReader cardReader((*cards)[c], at + " card " + std::to_string(c), log);
      ReadCard(cardReader, card);
      read.push_back(std::move(card));
    }
    // The list is replaced whole, never merged: of three entries with a string at index 1, cards 0
    // and 2 remain. If none is an object, the built-in cards stay. The return below means a later
    // entry of the same name is not read.
    if (!read.empty()) clip.cards = std::move(read);
    return;
  }
}

}  // namespace

// Makes new clips on each call, so LoadIntro may edit them without altering an intro handed out
// earlier.
IntroData BuiltInIntro() {
  IntroData intro;
  intro.intro1 = Clip("intro1", {{"Студия Hedgewatch", "представляет", 2.5f, Color(0.05f, 0.12f, 0.06f),
                                  Color(0.85f, 0.95f, 0.7f), 72.0f, 34.0f},
                                 {"HEDGEWATCH", "Оборона сада", 3.0f, Color(0.12f, 0.3f, 0.1f),
                                  Color(1.0f, 0.93f, 0.45f), 120.0f, 44.0f}});
  intro.intro2 = Clip("intro2", {{"Волна за волной", "зомби идут к вашему саду", 2.5f, Color(0.18f, 0.08f, 0.2f),
                                  Color(0.8f, 1.0f, 0.75f), 80.0f, 38.0f},
                                 {"Доберитесь до эвакуации", "удачи, садовник!", 2.5f, Color(0.25f, 0.15f, 0.05f),
                                  Color(1.0f, 0.9f, 0.6f), 80.0f, 38.0f}});
  return intro;
}

IntroData LoadIntro(const std::string& path, Log& log) {
  IntroData intro = BuiltInIntro();
  const auto text = ReadDataFile(path, "intro", "the built-in intro plays", log);
  if (!text) return intro;
  // With exceptions off, a syntax error yields a discarded value, which is not an object either,
  // so one check covers both cases.
  const Json j = Json::parse(*text, nullptr, false);
  if (!j.is_object()) {
    log.Error(path + ": the intro data file is not a JSON object; the built-in intro plays");
    return intro;
  }
  ReadSection(j, "disclaimer", path, intro, [](DataSectionReader& r, IntroData& out) {
    r.Text("title", out.disclaimerTitle, true);
    r.Text("text", out.disclaimerText);
  }, log);
  if (j.contains("clips")) {
    if (!j["clips"].is_array()) {
      log.Error(path + ": \"clips\" must be a list; the built-in clips play");
    } else {
      ReadClip(j["clips"], path, *intro.intro1, log);
      ReadClip(j["clips"], path, *intro.intro2, log);
    }
  }
  return intro;
}

IntroData LoadIntro(Log& log) { return LoadIntro(ContentDataPath("accounts/intro.json"), log); }

}  // namespace hw
