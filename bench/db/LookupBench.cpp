// The supplier lookups with 100,000 suppliers and 100,000 clients: the registration-number check
// and the whole list, through the lookup query and through a bare prepared statement of the
// same text on the same driver. The check runs the indexed form of a given code; beside it, the
// same check with the dialect's "NVL(:P, column)" text, which no index serves. SQLite always;
// Firebird when RQM_BENCH_FIREBIRD_URL names a database (bench/db/run.sh starts a server and makes
// one).
#include <benchmark/benchmark.h>

#include <QDir>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>

#include "bench/Ratios.h"
#include "bench/Smoke.h"
#include "db/LargeDataSet.h"
#include "db/Schema.h"
#include "host/data/Exceptions.h"
#include "host/db/FirebirdStatements.h"
#include "host/db/StatementParameters.h"
#include "host/db/dtmDBGeral.h"
#include "screen/SoliSupriQueries.h"

using rqm::db::Dialect;

namespace {

const int kRows = rqm::bench::sized(100000, 970);
constexpr int kNumbersUsed = 97;  // registration numbers cycled through by the check

// A database with the demo data and the large data set.
std::unique_ptr<dtmDBGeral> prepare(const QString& url) {
  auto db = std::make_unique<dtmDBGeral>(url);
  if (!rqm::schema::hasSchema(*db)) {
    std::fprintf(stderr, "filling %s ...\n", qPrintable(db->Url().display()));
    rqm::schema::createSchema(*db, true);
    rqm::schema::generateLargeDataSet(*db, {kRows, kRows, 0, 0});
  }
  return db;
}

QString number(int64_t iteration) {
  return rqm::schema::generatedSupplierNumber(1 + int(iteration % kNumbersUsed) *
                                                      (kRows / kNumbersUsed));
}

// `anyValueText`: the check with the dialect's own text instead of the indexed form.
void registrationCheck(benchmark::State& state, dtmDBGeral* db, bool anyValueText) {
  TSoliSupriQueries queries(db);
  TADOIBQuery& q = queries.qryFornecedor;
  if (anyValueText) q.GivenParam.clear();
  int64_t i = 0;
  for (auto _ : state) {
    q.Close();
    q.ParamByName(QStringLiteral("P_CDFORNECED"))->SetAsString(number(i++));
    q.Open();
    if (q.IsEmpty()) state.SkipWithError("number not found");
    benchmark::DoNotOptimize(q.FieldByName(QStringLiteral("CDFORNECED"))->AsString());
  }
}

void registrationCheckComponent(benchmark::State& state, dtmDBGeral* db) {
  registrationCheck(state, db, false);
}

void registrationCheckAnyValueText(benchmark::State& state, dtmDBGeral* db) {
  registrationCheck(state, db, true);
}

// A statement text, prepared once, every column read as the component reads it.
QSqlQuery bareStatement(dtmDBGeral* db, const QString& text) {
  const auto positional = rqm::db::toPositional(text);
  QSqlQuery query(db->Database());
  query.setForwardOnly(true);
  if (!query.prepare(positional.text)) throw Exception(QStringLiteral("prepare failed"));
  return query;
}

QString dialectText(dtmDBGeral* db) {
  TSoliSupriQueries queries(db);
  return queries.qryFornecedor.TextFor(db->Dialect());
}

QString indexedText(dtmDBGeral* db) {
  TSoliSupriQueries queries(db);
  return queries.qryFornecedor.SQL_GIVEN;
}

int64_t readAll(QSqlQuery& query) {
  int64_t rows = 0;
  while (query.next()) {
    for (int c = 0; c < 5; ++c) {
      const QVariant value = query.value(c);
      benchmark::DoNotOptimize(value.isNull() ? QString() : value.toString());
    }
    ++rows;
  }
  return rows;
}

// The bare indexed point query: the floor for a check by a given code.
void registrationCheckBare(benchmark::State& state, dtmDBGeral* db) {
  QSqlQuery query = bareStatement(db, indexedText(db));
  int64_t i = 0;
  for (auto _ : state) {
    query.bindValue(0, number(i++));
    if (!query.exec() || readAll(query) != 1) state.SkipWithError("number not found");
    query.finish();
  }
}

// On Firebird, the same point query through the client interface: prepared once, run in one
// read-only read-committed transaction kept open, every column read. The floor of the lookup
// component, which runs so; the Qt driver's bare query above also starts and ends a
// transaction per run.
void registrationCheckBareClientInterface(benchmark::State& state, dtmDBGeral* db) {
  QSqlDatabase connection = db->Database();
  rqm::db::firebird::Connection statements(connection);
  const QString text = rqm::db::toPositional(indexedText(db)).text;
  int64_t i = 0;
  for (auto _ : state) {
    rqm::db::firebird::Cursor rows = statements.run(text, {number(i++)});
    int64_t found = 0;
    while (rows.next()) {
      for (int c = 0; c < 5; ++c) {
        const QVariant value = rows.value(c);
        benchmark::DoNotOptimize(value.isNull() ? QString() : value.toString());
      }
      ++found;
    }
    if (found != 1) state.SkipWithError("number not found");
  }
}

void supplierListComponent(benchmark::State& state, dtmDBGeral* db) {
  TSoliSupriQueries queries(db);
  TADOIBQuery& q = queries.qryFornecedor;
  for (auto _ : state) {
    q.Close();
    q.ParamByName(QStringLiteral("P_CDFORNECED"))->SetAsString(QString());
    q.Open();
    if (q.RecordCount() != kRows + 5) state.SkipWithError("wrong number of rows");
  }
}

void supplierListBare(benchmark::State& state, dtmDBGeral* db) {
  QSqlQuery query = bareStatement(db, dialectText(db));
  for (auto _ : state) {
    query.bindValue(0, QVariant(QMetaType::fromType<QString>()));
    if (!query.exec() || readAll(query) != kRows + 5) state.SkipWithError("wrong number of rows");
    query.finish();
  }
}

void registerAll(const char* dialect, dtmDBGeral* db) {
  struct Entry {
    const char* name;
    void (*run)(benchmark::State&, dtmDBGeral*);
  };
  const Entry entries[] = {{"RegistrationCheck/Component", registrationCheckComponent},
                           {"RegistrationCheck/Bare", registrationCheckBare},
                           {"RegistrationCheck/AnyValueText", registrationCheckAnyValueText},
                           {"SupplierList/Component", supplierListComponent},
                           {"SupplierList/Bare", supplierListBare}};
  const auto add = [&](const Entry& e) {
    benchmark::RegisterBenchmark((std::string(dialect) + "/" + e.name).c_str(), e.run, db)
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(rqm::bench::repetitions(7))
        ->ReportAggregatesOnly(true);
  };
  for (const Entry& e : entries)
    add(e);
  if (db->Dialect() == Dialect::InterBase)
    add({"RegistrationCheck/BareClientInterface", registrationCheckBareClientInterface});
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  try {
    QTemporaryDir dir;
    const QString sqlitePath =
        qEnvironmentVariable("RQM_BENCH_SQLITE_FILE", dir.filePath(QStringLiteral("bench.db")));
    auto sqlite = prepare(QStringLiteral("sqlite:") + sqlitePath);
    registerAll("Sqlite", sqlite.get());
    std::unique_ptr<dtmDBGeral> firebird;
    const QString firebirdUrl = qEnvironmentVariable("RQM_BENCH_FIREBIRD_URL");
    if (!firebirdUrl.isEmpty()) {
      firebird = prepare(firebirdUrl);
      registerAll("Firebird", firebird.get());
    } else {
      std::fprintf(stderr, "RQM_BENCH_FIREBIRD_URL is not set: SQLite only\n");
    }
    std::vector<rqm::bench::RatioReporter::Ratio> ratios;
    for (const char* dialect : {"Sqlite", "Firebird"}) {
      const std::string d = dialect;
      ratios.push_back(
          {d + "/RegistrationCheck/Component", d + "/RegistrationCheck/Bare", "<= 1.2x"});
      ratios.push_back({d + "/RegistrationCheck/Component",
                        d + "/RegistrationCheck/BareClientInterface", "<= 1.2x"});
      ratios.push_back({d + "/SupplierList/Component", d + "/SupplierList/Bare", "none"});
    }
    rqm::bench::RatioReporter reporter(std::move(ratios));
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
  } catch (const Exception& e) {
    std::fprintf(stderr, "db_bench: %s\n", qPrintable(e.Message()));
    return 1;
  }
  return 0;
}
