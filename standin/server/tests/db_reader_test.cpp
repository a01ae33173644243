// A long read on the server's own reading connection: it must not queue the shared connection's requests, and
// it reads one consistent snapshot while they write.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <future>
#include <thread>

#include "db.h"

namespace fs = std::filesystem;
using qiro::Db;
using qiro::json;

namespace {
fs::path temp_db() {
  fs::path dir = fs::temp_directory_path() / ("qiro-reader-" + std::to_string(::getpid()) + "-" +
                                              std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
  fs::create_directories(dir);
  return dir / "qiro.db";
}
int64_t count(Db& db) { return db.one("SELECT count(*) AS n FROM t")["n"].get<int64_t>(); }
}  // namespace

TEST(DbReader, ReadsItsSnapshotWithoutTheSharedLockWhileTheSharedConnectionWrites) {
  const fs::path file = temp_db();
  {
    Db db(file);
    db.exec("CREATE TABLE t (id INTEGER PRIMARY KEY, v TEXT)");
    for (int i = 0; i < 3; i++) db.run("INSERT INTO t (v) VALUES (?)", {"a"});
    auto r = db.reader();
    ASSERT_NE(r, nullptr);
    r->exec("BEGIN");
    EXPECT_EQ(count(*r), 3);

    // Another request holds the shared connection (as a long transaction would): the reader still answers.
    std::promise<void> held, release;
    std::thread holder([&] {
      std::lock_guard<std::recursive_mutex> lk(db.mutex());
      held.set_value();
      release.get_future().wait();
    });
    held.get_future().wait();
    auto read = std::async(std::launch::async, [&] { return r->one("SELECT max(id) AS m FROM t")["m"].get<int64_t>(); });
    EXPECT_EQ(read.wait_for(std::chrono::seconds(5)), std::future_status::ready) << "the reader waited for the shared lock";
    EXPECT_EQ(read.get(), 3);
    release.set_value();
    holder.join();

    // Writes meanwhile go through and are seen by the shared connection, not inside the reader's snapshot.
    db.run("INSERT INTO t (v) VALUES (?)", {"b"});
    EXPECT_EQ(count(db), 4);
    EXPECT_EQ(count(*r), 3);
    r->exec("COMMIT");
    EXPECT_EQ(count(*r), 4);
    // It only reads.
    EXPECT_THROW(r->run("INSERT INTO t (v) VALUES (?)", {"c"}), qiro::DbError);
  }
  fs::remove_all(file.parent_path());
}

TEST(DbReader, NoneWithoutAFileOfItsOwn) {
  Db mem(":memory:");
  EXPECT_EQ(mem.reader(), nullptr);
  Db temp("");
  EXPECT_EQ(temp.reader(), nullptr);
}
