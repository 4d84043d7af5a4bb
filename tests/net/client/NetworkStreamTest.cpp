// The serialisation stream and its bytes: what the owner writes is read back in
// order and type, and damaged input is refused rather than trusted.
#include <gtest/gtest.h>

#include "net/client/NetworkStream.h"

namespace hw {
namespace {

// A default-constructed stream writes, and one built from values reads. The values pass through
// bytes in between, so type and order must survive the encoding and not just the container.
TEST(NetworkStreamTest, ValuesComeBackInOrderAndTypeThroughTheirBytes) {
  NetworkStream out;
  ASSERT_TRUE(out.IsWriting());
  out.SendNext(1.5f);
  out.SendNext(7);
  out.SendNext(Vector3{1, 2, 3});
  out.SendNext(Quaternion::Euler(0, 90, 0));
  out.SendNext("text");
  out.SendNext(true);
  out.SendNext(Color(0.1f, 0.2f, 0.3f, 1.0f));
  auto bytes = EncodeStreamValues(out.values());
  ASSERT_TRUE(bytes.ok()) << bytes.error();
  auto values = DecodeStreamValues(*bytes);
  ASSERT_TRUE(values.ok()) << values.error();

  NetworkStream in(std::move(*values));
  EXPECT_FALSE(in.IsWriting());
  EXPECT_EQ(in.Count(), 7);
  // Reads must follow the order of the sends, because each ReceiveNext takes the next value and
  // checks its type.
  EXPECT_EQ(in.ReceiveNext<float>(), 1.5f);
  EXPECT_EQ(in.ReceiveNext<int>(), 7);
  EXPECT_EQ(in.ReceiveNext<Vector3>(), (Vector3{1, 2, 3}));
  EXPECT_EQ(in.ReceiveNext<Quaternion>(), Quaternion::Euler(0, 90, 0));
  EXPECT_EQ(in.ReceiveNext<std::string>(), "text");
  EXPECT_TRUE(in.ReceiveNext<bool>());
  EXPECT_EQ(in.ReceiveNext<Color>(), Color(0.1f, 0.2f, 0.3f, 1.0f));
  EXPECT_TRUE(in.ok());
}

TEST(NetworkStreamTest, AReadOfTheWrongTypeOrPastTheEndGivesDefaultsAndMarksTheStream) {
  // The int 3 is read as a float, which gives 0.0f and an error. The 4.0f behind it would fit the
  // second read, yet that gives 0.0f too, since a failed stream stays failed.
  NetworkStream wrongType(std::vector<NetValue>{NetValue(3), NetValue(4.0f)});
  EXPECT_EQ(wrongType.ReceiveNext<float>(), 0.0f);
  EXPECT_FALSE(wrongType.ok());
  EXPECT_NE(wrongType.error().find("expected float, got int"), std::string::npos);
  EXPECT_EQ(wrongType.ReceiveNext<float>(), 0.0f) << "after a failure nothing more is read";

  NetworkStream shortStream(std::vector<NetValue>{NetValue(3)});
  // The first read is valid, so the failure below comes only from reading past the last value.
  EXPECT_EQ(shortStream.ReceiveNext<int>(), 3);
  EXPECT_EQ(shortStream.ReceiveNext<int>(), 0);
  EXPECT_FALSE(shortStream.ok());
}

TEST(NetworkStreamTest, SerializeWritesWhenWritingAndReadsWhenReading) {
  float look = 12.0f;
  NetworkStream out;
  out.Serialize(look);
  // TakeValues hands over what was written without encoding it, so this covers the stream class
  // alone. The same Serialize call then fills `received` instead of sending it.
  NetworkStream in(out.TakeValues());
  float received = 0.0f;
  in.Serialize(received);
  EXPECT_EQ(received, 12.0f);
}

TEST(NetworkStreamTest, DamagedBytesAreRefused) {
  auto good = EncodeStreamValues({NetValue(1.0f), NetValue(std::string("abc"))});
  ASSERT_TRUE(good.ok());
  struct Case {
    const char* what;
    net::ByteArray bytes;
  };
  net::ByteArray truncated(good->begin(), good->end() - 2);
  // Holds every value complete plus one byte more, so the decoder has to check that it used up all
  // its input, not just that it found enough.
  net::ByteArray trailing = *good;
  trailing.push_back(0);
  net::ByteArray hugeCount = {0xff, 0xff, 0xff, 0x7f};
  net::ByteArray badTag = {1, 0, 0, 0, 0xee};
  for (const Case& c : {Case{"truncated", truncated}, Case{"trailing", trailing}, Case{"huge count", hugeCount},
                        Case{"unknown tag", badTag}, Case{"empty", {}}}) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(DecodeStreamValues(c.bytes).ok());
  }
}

}  // namespace
}  // namespace hw
