// Pictures from outside bytes: what decodes, what is refused before any pixel
// is decoded, and bytes that would make the decoder allocate what they claim.
#include "engine/ui/ImageConversion.h"

#include <gtest/gtest.h>

#include <string>

namespace hw {
namespace {

/// A 5x5 RGBA PNG: signature, IHDR, one IDAT of 18 bytes, IEND.
const unsigned char kPng5x5[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00,
    0x00, 0x00, 0x05, 0x00, 0x00, 0x00, 0x05, 0x08, 0x06, 0x00, 0x00, 0x00, 0x8d, 0x6f, 0x26, 0xe5, 0x00,
    0x00, 0x00, 0x12, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0x38, 0x11, 0xa0, 0xf1, 0x1f, 0x1d, 0x33,
    0xd0, 0x40, 0x10, 0x00, 0x7e, 0xf3, 0x38, 0x28, 0xa8, 0x19, 0x54, 0x86, 0x00, 0x00, 0x00, 0x00, 0x49,
    0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
constexpr std::size_t kIdatLengthAt = 33;

std::string Png5x5() { return std::string(reinterpret_cast<const char*>(kPng5x5), sizeof kPng5x5); }

std::string WithIdatLength(std::uint32_t length) {
  std::string bytes = Png5x5();
  for (int i = 0; i < 4; ++i) bytes[kIdatLengthAt + i] = static_cast<char>((length >> (24 - 8 * i)) & 0xff);
  return bytes;
}

TEST(DecodePicture, DecodesSmallPicturesAndRefusesTheRestBeforeDecoding) {
  struct Case {
    const char* name;
    std::string bytes;
    int maxSide;
    PictureDecode::Outcome outcome;
    const char* errorPart;  ///< In the error text, for NotAPicture.
  };
  const Case cases[] = {
      {"a real 5x5 picture", Png5x5(), 256, PictureDecode::Outcome::Decoded, ""},
      {"wider than allowed", Png5x5(), 4, PictureDecode::Outcome::TooLarge, ""},
      {"no bytes", "", 256, PictureDecode::Outcome::NotAPicture, "пустой ответ"},
      {"text", "<html>not found</html>", 256, PictureDecode::Outcome::NotAPicture, "не картинка"},
      // A chunk that claims a gigabyte in a 75-byte file: the decoder would allocate the claim first.
      {"a chunk claiming 1.2 GB", WithIdatLength(0x49450012u), 256, PictureDecode::Outcome::NotAPicture,
       "длиннее файла"},
      {"a chunk one byte past the end", WithIdatLength(0x12 + 12 + 1), 256, PictureDecode::Outcome::NotAPicture,
       "длиннее файла"},
      {"cut inside its header", Png5x5().substr(0, 20), 256, PictureDecode::Outcome::NotAPicture, "не картинка"},
  };
  for (const Case& c : cases) {
    const PictureDecode got = DecodePicture(c.bytes, c.maxSide, c.maxSide, "avatar");
    EXPECT_EQ(got.outcome, c.outcome) << c.name << ": " << got.error;
    if (c.outcome == PictureDecode::Outcome::Decoded) {
      ASSERT_TRUE(got.texture) << c.name;
      EXPECT_EQ(got.texture->width, 5);
      EXPECT_EQ(got.texture->rgba.size(), 5u * 5u * 4u);
    } else {
      EXPECT_FALSE(got.texture) << c.name;
    }
    if (c.outcome == PictureDecode::Outcome::TooLarge) {
      EXPECT_EQ(got.width, 5) << c.name;
    }
    EXPECT_NE(got.error.find(c.errorPart), std::string::npos) << c.name << ": " << got.error;
  }
}

}  // namespace
}  // namespace hw
