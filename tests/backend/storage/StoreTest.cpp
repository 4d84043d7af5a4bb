// Both stores behind one interface: the same cases on SQLite and PostgreSQL.
#include <gtest/gtest.h>

#include <thread>

#include "backend/storage/Store.h"
#include "tests/backend/PostgresCluster.h"
#include "tests/support/WorldFixture.h"

namespace hw::test {
namespace {

using backend::Documents;

// The parameter is "sqlite" or "postgres". Each case opens a database of its own, so no case sees
// rows left by another.
class StoreTest : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    std::string database = dir_.path() + "/store.sqlite";
    if (GetParam() == "postgres") {
      HW_REQUIRE_POSTGRES(pg);
      // The process id keeps test processes running side by side apart, and the counter does the
      // same for the cases within one: store_test_4711_1, then store_test_4711_2.
      static int n = 0;
      database = pg->NewDatabase("store_test_" + std::to_string(getpid()) + "_" + std::to_string(++n));
      ASSERT_FALSE(database.empty()) << "createdb failed";
    }
    database_ = database;
    auto store = backend::OpenStore({database, true, 4});
    ASSERT_TRUE(store.ok()) << store.error();
    store_ = std::move(*store);
  }
  // Members are destroyed in reverse order, so the store goes before the directory that holds its
  // SQLite file.
  TempDir dir_;
  std::string database_;
  std::unique_ptr<backend::Store> store_;
};

TEST_P(StoreTest, AccountsSessionsConfigAndPush) {
  ASSERT_TRUE(*store_->InsertAccount({"u1", "a@b.co", "hash", 10}));
  // There are two layers here: the call itself succeeds, and the false inside it says that the
  // address is taken.
  EXPECT_FALSE(*store_->InsertAccount({"u2", "a@b.co", "hash", 11})) << "one account per e-mail";
  EXPECT_EQ((*store_->FindAccountByEmail("a@b.co"))->uid, "u1");
  EXPECT_FALSE(store_->FindAccountByUid("u2")->has_value());
  ASSERT_TRUE(store_->InsertSession({"h1", "u1", 100}).ok());
  ASSERT_TRUE(store_->InsertSession({"h2", "u1", 300}).ok());
  // With the limit at 200, the session that ends at 100 goes and the one that ends at 300 stays.
  ASSERT_TRUE(store_->DeleteExpiredSessions(200).ok());
  EXPECT_FALSE(store_->FindSession("h1")->has_value());
  EXPECT_EQ((*store_->FindSession("h2"))->expiresMillis, 300);
  ASSERT_TRUE(store_->WriteConfig("k", "v1").ok());
  // A second write to the same key replaces the value instead of failing as a duplicate.
  ASSERT_TRUE(store_->WriteConfig("k", "v2").ok());
  EXPECT_EQ(store_->ReadConfig()->at("k"), "v2");
  const auto first = *store_->InsertPush({0, "u1", "t1", "b1", 5});
  const auto second = *store_->InsertPush({0, "u1", "t2", "b2", 6});
  // Ids must grow with each insert, because readers ask for the messages after the last id they
  // saw.
  EXPECT_GT(second, first);
  EXPECT_EQ(*store_->LatestPushId(), second);
  // The bound is exclusive: asking after the first id leaves out "t1" and returns only "t2".
  auto after = *store_->PushAfter("u1", first, 10);
  ASSERT_EQ(after.size(), 1u);
  EXPECT_EQ(after[0].title, "t2");
  // Text with quotes and SQL in it is data, in every column.
  const std::string odd = "x'); DROP TABLE accounts; --\"\\";
  ASSERT_TRUE(*store_->InsertAccount({odd, odd + "@b.co", odd, 1}));
  EXPECT_EQ((*store_->FindAccountByUid(odd))->passwordHash, odd);
  // Two accounts, "u1" and the odd one; the refused "u2" left no row.
  EXPECT_EQ(store_->ListAccounts()->size(), 2u);
}

TEST_P(StoreTest, UpdatesAreAllOrNothingAndSerialised) {
  // Writes one document in an update of its own; returning an ok Status is what commits it.
  auto put = [&](const std::string& key, std::string body) {
    return store_->UpdateDocuments({key}, [&](Documents& d) {
      d[key] = body;
      return net::Status{};
    });
  };
  ASSERT_TRUE(put("users/a", "1").ok());
  // Both documents are changed before the error is returned, so a store that wrote them as it went
  // would show a "2" below.
  auto failed = store_->UpdateDocuments({"users/a", "users/b"}, [](Documents& d) {
    d["users/a"] = "2";
    d["users/b"] = "2";
    return net::Status(net::Error{"refused"});
  });
  EXPECT_FALSE(failed.ok());
  EXPECT_EQ(**store_->ReadDocument("users/a"), "1");
  EXPECT_FALSE(store_->ReadDocument("users/b")->has_value());

  // Increments from many threads at once: none is lost, and the refused
  // updates among them (committed in the same group on SQLite) leave nothing.
  std::vector<std::thread> threads;
  // 4 threads with 25 increments each must end at exactly 100.
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 25; ++i) {
        auto refused = store_->UpdateDocuments({"users/refused"}, [](Documents& d) {
          d["users/refused"] = "1";
          return net::Status(net::Error{"no"});
        });
        EXPECT_FALSE(refused.ok());
        auto s = store_->UpdateDocuments({"users/counter"}, [](Documents& d) {
          // A document that does not exist yet arrives as an empty optional, so counting starts at
          // 0. Read and write sit in one callback: if two updates overlapped, both could read 7
          // and both write 8, and the total would fall short.
          const int n = d["users/counter"] ? std::stoi(*d["users/counter"]) : 0;
          d["users/counter"] = std::to_string(n + 1);
          return net::Status{};
        });
        EXPECT_TRUE(s.ok()) << s.error();
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(**store_->ReadDocument("users/counter"), "100");
  EXPECT_FALSE(store_->ReadDocument("users/refused")->has_value());
  // Setting a document to nullopt deletes it.
  ASSERT_TRUE(store_->UpdateDocuments({"users/a"}, [](Documents& d) {
                      d["users/a"] = std::nullopt;
                      return net::Status{};
                    }).ok());
  EXPECT_FALSE(store_->ReadDocument("users/a")->has_value());
}

// The lambda puts the parameter into the test name, so a failure shows which store it came from.
INSTANTIATE_TEST_SUITE_P(Stores, StoreTest, ::testing::Values("sqlite", "postgres"),
                         [](const auto& info) { return info.param; });

TEST(OpenStoreTest, TellsTheStoresApartAndReportsFailures) {
  EXPECT_TRUE(backend::IsPostgresConnection("postgresql://u@h/db"));
  EXPECT_TRUE(backend::IsPostgresConnection("host=127.0.0.1 dbname=x"));
  EXPECT_FALSE(backend::IsPostgresConnection("/var/lib/hedgewatch/backend.sqlite"));
  EXPECT_FALSE(backend::OpenStore({"/proc/no/such/dir/x.sqlite", true, 1}).ok());
  // Port 1 is expected to have no server, and connect_timeout keeps the attempt to about 2 s if
  // nothing answers.
  auto pg = backend::OpenStore({"host=127.0.0.1 port=1 dbname=x connect_timeout=2", true, 1});
  ASSERT_FALSE(pg.ok());
  EXPECT_NE(pg.error().find("cannot connect to PostgreSQL"), std::string::npos);
}

}  // namespace
}  // namespace hw::test
