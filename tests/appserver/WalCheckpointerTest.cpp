// The write-ahead log of the groups' connection is copied back by a connection of its own, not
// by the writer's commits.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include "appserver/sql/WalCheckpointer.h"

namespace rqm::testing {
namespace {

void exec(sqlite3* db, const char* statement) {
  char* error = nullptr;
  ASSERT_EQ(sqlite3_exec(db, statement, nullptr, nullptr, &error), SQLITE_OK) << error;
}

TEST(WalCheckpointerTest, CommitsLeaveTheCopyingToItsOwnConnection) {
  QTemporaryDir dir;
  const QString path = dir.filePath("wal.db");
  sqlite3* writer = nullptr;
  ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &writer), SQLITE_OK);
  exec(writer, "PRAGMA journal_mode = WAL");
  exec(writer, "CREATE TABLE T (K INTEGER PRIMARY KEY, V BLOB)");
  const qint64 before = QFileInfo(path).size();
  {
    appserver::WalCheckpointer checkpointer(path, 100);
    checkpointer.watch(writer);
    // Each commit writes a page or more of its own: 300 commits pass the 100 frames thrice.
    for (int i = 0; i < 300; ++i)
      exec(writer, "INSERT INTO T (V) VALUES (zeroblob(3000))");
    for (int wait = 0; wait < 500 && checkpointer.checkpoints() == 0; ++wait)
      QThread::msleep(10);
    EXPECT_GE(checkpointer.checkpoints(), 1);
    // The rows reached the database file, though the writer's own auto-checkpoint (at 1000
    // frames) never ran.
    for (int wait = 0; wait < 500 && QFileInfo(path).size() < before + 100 * 3000; ++wait)
      QThread::msleep(10);
    EXPECT_GE(QFileInfo(path).size(), before + 100 * 3000);
    sqlite3_close(writer);
  }
}

}  // namespace
}  // namespace rqm::testing
