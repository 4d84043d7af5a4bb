/*
 * Makes and removes scratch folders on disk, and builds Worlds from a seed, a name and a data
 * folder.
 */
#include "tests/support/WorldFixture.h"

#include <atomic>
#include <cstdlib>
#include <unistd.h>

namespace hw::test {

TempDir::TempDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "hwtest-XXXXXX").string();
  // mkdtemp writes the chosen name over the X's, so it needs a writable buffer.
  char* made = mkdtemp(tmpl.data());
  path_ = made ? made : tmpl;
}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::unique_ptr<World> MakeWorld(std::uint64_t seed, const std::string& name, const std::string& dataDir) {
  WorldConfig cfg;
  cfg.seed = seed;
  cfg.name = name;
  cfg.dataDir = dataDir;
  return std::make_unique<World>(cfg);
}

}  // namespace hw::test
