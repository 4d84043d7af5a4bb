#pragma once
// How the server programs (hedgewatch-relay, hedgewatch-backend) take their
// settings: flags parsed with CLI11, then the config file, the flags over it
// and the settings' own checks. Every bad setting prints "program: reason" on
// stderr and ends the program with exit code 2; --help ends it with 0.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace hw::app {

inline constexpr int kBadSettingsExit = 2;

/// Prints "program: message" on stderr and returns `code`.
inline int Fail(const char* program, const std::string& message, int code = kBadSettingsExit) {
  std::fprintf(stderr, "%s: %s\n", program, message.c_str());
  return code;
}

/// Parses the command line: nothing to go on, or the exit code (0 after --help, 2 for a bad flag).
inline std::optional<int> ParseCommandLine(CLI::App& app, int argc, char** argv) {
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // --help is a "parse error" that exits 0; every real one is a bad setting.
    return app.exit(e) == 0 ? 0 : kBadSettingsExit;
  }
  return std::nullopt;
}

/// The steps that turn a config file and flags into settings; each says what is wrong, or nothing.
template <class Settings>
struct SettingsSteps {
  /// Reads the config file into the settings (called only when a file is given).
  std::function<std::string(const std::string& path, Settings&)> applyFile;
  /// Puts the flags over it.
  std::function<std::string(Settings&)> applyFlags;
  /// Every problem of the whole.
  std::function<std::vector<std::string>(const Settings&)> validate;
};

/// Runs the steps in order: nothing when the settings are good, else the exit code after
/// every problem has been printed.
template <class Settings>
std::optional<int> LoadSettings(const char* program, const std::string& configPath, Settings& settings,
                                const SettingsSteps<Settings>& steps) {
  if (!configPath.empty() && steps.applyFile) {
    if (std::string problem = steps.applyFile(configPath, settings); !problem.empty()) return Fail(program, problem);
  }
  if (steps.applyFlags) {
    if (std::string problem = steps.applyFlags(settings); !problem.empty()) return Fail(program, problem);
  }
  if (steps.validate) {
    const std::vector<std::string> problems = steps.validate(settings);
    for (const std::string& p : problems) Fail(program, p);
    if (!problems.empty()) return kBadSettingsExit;
  }
  return std::nullopt;
}

}  // namespace hw::app
