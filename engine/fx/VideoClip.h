#pragma once
// A short film made of title cards: each card holds a line of text (and an
// optional smaller line below it) on a coloured ground for a number of
// seconds, fading in and out at its edges. The game's intro clips are made of
// these, so they need no video files and no decoder; a VideoPlayer shows the
// card of its time on an image and two labels of the interface.
#include <string>
#include <vector>

#include "engine/math/Color.h"

namespace hw {

struct TitleCard {
  std::string title;
  std::string subtitle;
  float seconds = 2.0f;  ///< [Limit: > 0]
  Color background = Color::black();
  Color textColor = Color::white();
  float titleSize = 64.0f;
  float subtitleSize = 30.0f;
};

struct VideoClip {
  std::string name;
  std::vector<TitleCard> cards;
  /// Seconds each card takes to fade in from, and out to, its ground.
  float cardFadeSeconds = 0.35f;
  /// Off: the clip plays and ends as usual but reports no length (a stream).
  bool reportsLength = true;

  /// The sum of the cards' seconds (cards with no positive length count 0).
  double Duration() const {
    double total = 0.0;
    for (const TitleCard& card : cards)
      if (card.seconds > 0.0f) total += card.seconds;
    return total;
  }
};

}  // namespace hw
