#pragma once
// The intro of the start-up scene as data: the disclaimer's texts and the two
// title-card clips, read from content/accounts/intro.json (built-in values
// when the file is missing; a bad value is an error that keeps its built-in).
#include <memory>
#include <string>

#include "engine/core/Log.h"
#include "engine/fx/VideoClip.h"

namespace hw {

struct IntroData {
  std::string disclaimerTitle = "Внимание";
  std::string disclaimerText = "Все персонажи и события игры вымышлены, любые совпадения случайны.";
  std::shared_ptr<VideoClip> intro1;
  std::shared_ptr<VideoClip> intro2;
};

/// The built-in intro.
IntroData BuiltInIntro();
/// The intro of the data file at `path`, over the built-in one.
IntroData LoadIntro(const std::string& path, Log& log);
/// The intro of the shipped data file.
IntroData LoadIntro(Log& log);

}  // namespace hw
