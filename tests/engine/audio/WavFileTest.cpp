/*
 * Checks WAV writing by reading the finished file back as raw bytes and comparing header fields
 * and samples at their fixed offsets. A second test feeds the writer targets and sample layouts it
 * has to refuse, expecting false instead of a partial success.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "engine/audio/WavFile.h"
#include "tests/support/WorldFixture.h"

namespace hw::test {
namespace {

// Copies the bytes because an offset into a char buffer need not be aligned for a wider type. The
// value is in the host's byte order, which matches the file's on a little-endian machine. The
// caller makes sure that four bytes exist at the offset.
std::uint32_t U32(const std::vector<char>& b, std::size_t at) {
  std::uint32_t v = 0;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}
std::int16_t S16(const std::vector<char>& b, std::size_t at) {
  std::int16_t v = 0;
  std::memcpy(&v, b.data() + at, 2);
  return v;
}

TEST(WavFileTest, WritesStereoPcmThatReadsBack) {
  TempDir dir;
  const std::string path = dir.path() + "/out.wav";
  std::string error;
  // Out-of-range and non-finite samples are written as full scale and silence.
  ASSERT_TRUE(WavFile::Write(path, {0.0f, 0.5f, -1.0f, 1.0f, 2.0f, -3.0f, NAN, 0.25f}, 2, 44100, error)) << error;
  std::ifstream in(path, std::ios::binary);
  const std::vector<char> b{std::istreambuf_iterator<char>(in), {}};
  // 44 header bytes plus 8 samples of 2 bytes. It is an ASSERT because the reads below go to fixed
  // offsets without checking the size.
  ASSERT_EQ(b.size(), 44u + 16u);
  EXPECT_EQ(std::string(b.data(), 4), "RIFF");
  // The RIFF size leaves out its own 8-byte chunk header: 60 - 8 = 52.
  EXPECT_EQ(U32(b, 4), 36u + 16u);
  EXPECT_EQ(std::string(b.data() + 8, 8), "WAVEfmt ");
  EXPECT_EQ(U32(b, 24), 44100u);
  // Bytes per second: 44100 frames of 2 channels with 2 bytes each.
  EXPECT_EQ(U32(b, 28), 44100u * 4);
  EXPECT_EQ(std::string(b.data() + 36, 4), "data");
  EXPECT_EQ(U32(b, 40), 16u);
  // Samples are scaled by 32767 and rounded: 0.5 gives 16383.5, written as 16384. Negative full
  // scale is -32767, so -32768 is not used.
  const std::int16_t expected[] = {0, 16384, -32767, 32767, 32767, -32767, 0, 8192};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(S16(b, 44 + 2 * static_cast<std::size_t>(i)), expected[i]) << i;
}

TEST(WavFileTest, RefusesWhatItCannotWriteWhole) {
  std::string error;
  // On Linux this device can be opened but every write to it fails as if the disk were full, so
  // the error shows up only while writing or flushing.
  EXPECT_FALSE(WavFile::Write("/dev/full", std::vector<float>(4096, 0.1f), 1, 22050, error));
  EXPECT_NE(error.find("/dev/full"), std::string::npos);
  EXPECT_FALSE(WavFile::Write("/nonexistent-dir/x.wav", {0.0f}, 1, 22050, error));
  EXPECT_FALSE(WavFile::Write("/tmp/never.wav", {0.0f, 0.0f, 0.0f}, 2, 22050, error)) << "half a frame";
  EXPECT_FALSE(WavFile::Write("/tmp/never.wav", {0.0f}, 0, 22050, error));
}

}  // namespace
}  // namespace hw::test
