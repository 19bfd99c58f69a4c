// Copies SQLite's write-ahead log back into the database file from a thread and connection of
// its own, so that the commits of the connection it watches do not: that connection's
// auto-checkpoint, run inside its COMMIT and so inside the writer's lock, is replaced by a
// PASSIVE checkpoint here, which neither waits for a writer nor blocks one.
//
// The log is still started again from its beginning by the RESTART checkpoint that every 200th
// commit runs under the writer's lock (SqliteBackend::afterCommit), which now finds little left
// to copy: that keeps the file bounded.
#pragma once

#include <QString>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

struct sqlite3;

namespace rqm::appserver {

class WalCheckpointer {
 public:
  // `path`: the database file; a checkpoint is run once the log holds `pages` frames since the
  // last one began.
  explicit WalCheckpointer(QString path, int pages = 1000);
  WalCheckpointer(const WalCheckpointer&) = delete;
  WalCheckpointer& operator=(const WalCheckpointer&) = delete;
  ~WalCheckpointer();

  // Takes over `writer`'s checkpoints; this must outlive the connection.
  void watch(sqlite3* writer);

  // The checkpoints run so far, for tests.
  int checkpoints() const { return checkpoints_.load(); }

 private:
  static int onCommit(void* self, sqlite3* db, const char* schema, int frames);
  void run();

  const QString path_;
  const int pages_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool due_ = false;
  bool stopping_ = false;
  std::atomic<int> checkpoints_{0};
  std::atomic<int> framesAtLast_{0};
  std::thread thread_;
};

}  // namespace rqm::appserver
