// `hedgewatch <subcommand> [flags]`: hands over to the subcommand's own parser.
#include <cstdio>
#include <cstring>
#include <string>

#include "apps/hedgewatch/Commands.h"
#ifdef HW_WITH_SIM
#include "apps/hedgewatch/SimCommand.h"
#endif

namespace {

struct Subcommand {
  const char* name;
  const char* summary;
  int (*run)(int argc, char** argv);
};

// Drives both the lookup in main and the usage text, so a new entry appears in both. "sim" is
// present just in builds that define HW_WITH_SIM.
const Subcommand kSubcommands[] = {
    {"play", "the game in a window (offscreen frames and a screenshot with --frames)", &hw::app::RunPlay},
#ifdef HW_WITH_SIM
    {"sim", "whole matches headless, played by bot heroes (alone or in one room)", &hw::app::RunSim},
#endif
};

// The caller picks the stream: stdout when help was asked for, stderr after a mistake.
void PrintUsage(std::FILE* to) {
  std::fprintf(to, "usage: hedgewatch <command> [flags]   (hedgewatch <command> --help for its flags)\n\ncommands:\n");
  for (const Subcommand& s : kSubcommands) std::fprintf(to, "  %-6s %s\n", s.name, s.summary);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    PrintUsage(stderr);
    return 2;
  }
  const std::string name = argv[1];
  if (name == "--help" || name == "-h" || name == "help") {
    PrintUsage(stdout);
    return 0;
  }
  for (const Subcommand& s : kSubcommands) {
    // Shifts the arguments by one, so the subcommand finds its own name in argv[0]: "hedgewatch
    // sim --seed 3" arrives as three arguments starting with "sim".
    if (name == s.name) return s.run(argc - 1, argv + 1);
  }
  std::fprintf(stderr, "hedgewatch: unknown command '%s'\n", name.c_str());
  PrintUsage(stderr);
  return 2;
}
