#include "appserver/sql/WalCheckpointer.h"

#include <sqlite3.h>
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcAppServer)

namespace rqm::appserver {

WalCheckpointer::WalCheckpointer(QString path, int pages)
    : path_(std::move(path)), pages_(pages), thread_([this] { run(); }) {}

WalCheckpointer::~WalCheckpointer() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

void WalCheckpointer::watch(sqlite3* writer) {
  // Replaces the connection's auto-checkpoint, which is itself a commit hook of this kind.
  sqlite3_wal_hook(writer, &WalCheckpointer::onCommit, this);
}

int WalCheckpointer::onCommit(void* self, sqlite3*, const char*, int frames) {
  // Called in the writer's COMMIT: only a flag and a wake-up here.
  auto* checkpointer = static_cast<WalCheckpointer*>(self);
  int last = checkpointer->framesAtLast_.load(std::memory_order_relaxed);
  if (frames < last) last = 0;  // the log started again from its beginning
  checkpointer->framesAtLast_.store(last, std::memory_order_relaxed);
  if (frames - last < checkpointer->pages_) return SQLITE_OK;
  checkpointer->framesAtLast_.store(frames, std::memory_order_relaxed);
  {
    std::lock_guard lock(checkpointer->mutex_);
    checkpointer->due_ = true;
  }
  checkpointer->wake_.notify_one();
  return SQLITE_OK;
}

void WalCheckpointer::run() {
  sqlite3* db = nullptr;
  bool warned = false;
  for (;;) {
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [&] { return due_ || stopping_; });
      if (stopping_) break;
      due_ = false;
    }
    // Opened once the writer has committed: the file exists by then.
    if (!db && sqlite3_open_v2(path_.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) !=
                   SQLITE_OK) {
      if (!warned)
        qCWarning(lcAppServer).noquote()
            << "no checkpoint connection on" << path_ << ":" << sqlite3_errmsg(db)
            << "(the log is copied back only by the writer's periodic RESTART)";
      warned = true;
      sqlite3_close(db);
      db = nullptr;
      continue;
    }
    int logFrames = 0, copied = 0;
    // A reader still on older frames, or a RESTART of the writer's at the same time: the next
    // one copies the rest.
    sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, &logFrames, &copied);
    if (logFrames < 0) {
      // A connection finds the log when it first reads; until then it checkpoints nothing.
      sqlite3_exec(db, "SELECT COUNT(*) FROM sqlite_master", nullptr, nullptr, nullptr);
      sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, &logFrames, &copied);
    }
    checkpoints_.fetch_add(1);
  }
  sqlite3_close(db);
}

}  // namespace rqm::appserver
