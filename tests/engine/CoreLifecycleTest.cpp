/*
 * Steps a fresh fixture world once, to show the fixture itself runs.
 */
#include "tests/support/WorldFixture.h"

namespace hw::test {
namespace {
TEST_F(WorldFixture, Smoke) { StepFrames(1); }
}
}  // namespace hw::test
