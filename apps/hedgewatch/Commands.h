#pragma once
// The subcommands of `hedgewatch`. Each parses its own flags (argv[0] is the
// subcommand's name) and returns the process exit code.
namespace hw::app {

/// `hedgewatch play`: the game in a window, or a fixed number of frames offscreen.
int RunPlay(int argc, char** argv);

}  // namespace hw::app
