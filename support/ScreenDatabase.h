// The database a screen test runs on: a fresh SQLite demo database of its own, or the Firebird
// test server's database reset to the demo data and held by this test alone. Also the faults a
// test injects into it.
#pragma once

#include <QSqlDatabase>
#include <QStringList>
#include <QVariant>
#include <memory>

#include "host/db/DatabaseUrl.h"

class QLockFile;

namespace rqm::harness {

enum class ScreenDatabaseKind { Sqlite, Firebird };

// RQM_SCREEN_TESTS_DATABASE=firebird runs the screen tests on the Firebird test server
// (RQM_FIREBIRD_URL, started by scripts/firebird.sh); anything else, or nothing, on SQLite.
ScreenDatabaseKind screenDatabaseFromEnvironment();

class ScreenDatabase {
 public:
  // SQLite: a new file in `dir` with the schema and the demo data. Firebird: `firebirdUrl`'s
  // database, locked for this process (other tests share it) and reset to the demo data.
  // Throws Exception when the database cannot be prepared.
  ScreenDatabase(ScreenDatabaseKind kind, const QString& dir, const QString& firebirdUrl = {});
  // Undoes the faults it injected and releases the shared database.
  ~ScreenDatabase();
  ScreenDatabase(const ScreenDatabase&) = delete;
  ScreenDatabase& operator=(const ScreenDatabase&) = delete;

  QString url() const { return url_; }
  db::Dialect dialect() const;
  // The test's own connection, to look into the database or change it behind the screen.
  QSqlDatabase& connection() { return db_; }
  // Fail the test on a database error.
  void exec(const QString& statement, const QVariantList& values = {});
  QVariant scalar(const QString& statement, const QVariantList& values = {});

  // A request or an item line stored directly, behind the screen (support/TestServer.h
  // says what the rows hold). The demo requests use numbers 0000000001 to 0000000005 of 0001
  // and 0000000001 of 0002.
  void addRequest(const QString& branch, const QString& number, const QString& situation,
                  const QString& raiser, const QString& supplier, const QString& type = "001",
                  const QString& day = "2026-12-10");
  void addItem(const QString& branch, const QString& number, const QString& product,
               double quantity, double value);

  // Faults. Every later statement on `table` fails as on a database without it (SQLite only:
  // Firebird cannot rename a table; tests that need it skip on Firebird).
  void renameTable(const QString& table, const QString& newName);
  bool canRenameTables() const;
  // Every insert, update and delete on `table` fails with `message`, raised by a trigger.
  void failWritesTo(const QString& table, const QString& message);

 private:
  void resetToDemoData();

  std::unique_ptr<QLockFile> sharedLock_;
  QString url_;
  QString connectionName_;
  QSqlDatabase db_;
  QStringList undo_;  // statements that remove the injected faults, last first
  int faults_ = 0;
};

}  // namespace rqm::harness
