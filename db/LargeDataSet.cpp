/*
 * Fills a database that already holds the demo data with generated suppliers, clients, products
 * and requests. Every row is computed from its index, so equal sizes give equal rows except for
 * the dates, which count back from today. The entry point checks for the demo data, opens one
 * transaction and calls the add functions in turn, products before the request lines that name
 * them. Each of them prepares its statements once in an Inserter and reuses them per row; any
 * failure throws, which rolls everything back.
 */
#include "db/LargeDataSet.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include "host/data/Exceptions.h"
#include "host/db/SqlConnection.h"
#include "host/db/dtmDBGeral.h"

namespace rqm::schema {

using db::databaseMessage;
using db::Dialect;

namespace {

// All generated requests belong to this branch, which the demo data must supply; requireDemoData
// checks for it.
constexpr const char* kRequestBranch = "0005";
const char* const kSituations[] = {"P", "A", "L", "C"};
const char* const kOperators[] = {"ADMIN", "ANA", "CARLOS", "JOAO", "MARIA"};
// Eighteen words give only 324 pairs, so corporateName adds the index to keep names unique.
const char* const kWords[] = {"Alfa",     "Brasil",    "Central", "Delta",  "Estrela", "Forte",
                              "Global",   "Horizonte", "Ideal",   "Jardim", "Litoral", "Moderna",
                              "Nacional", "Oeste",     "Primus",  "Real",   "Sul",     "Tropical"};

// A statement prepared once and executed per row, turning database errors into Exception.
class Inserter {
 public:
  Inserter(QSqlDatabase& db, const QString& statement) : query_(db) {
    if (!query_.prepare(statement))
      throw Exception(
          QStringLiteral("%1\nin: %2").arg(databaseMessage(query_.lastError()), statement));
  }
  // Values bind by position, so their order must follow the question marks of the statement.
  void run(const QVariantList& values) {
    for (int i = 0; i < values.size(); ++i)
      query_.bindValue(i, values[i]);
    if (!query_.exec()) throw Exception(databaseMessage(query_.lastError()));
  }

 private:
  QSqlQuery query_;
};

// code('G', 42) gives "G000000042". The zero padding makes text order match numeric order up to
// nine digits.
QString code(char prefix, int index) {
  return QLatin1Char(prefix) + QStringLiteral("%1").arg(index, 9, 10, QLatin1Char('0'));
}

// A corporate name that sorts in another order than the codes.
QString corporateName(int index, const char* kind) {
  const int n = int(std::size(kWords));
  // Multiplicative hashing: the unsigned product wraps modulo 2^32 and scatters neighbouring
  // indexes. Index 1 gives 2654435761, whose remainder by 18 is 7 and whose quotient leaves 17, so
  // the name starts "Horizonte Tropical"; index 2 starts "Litoral Alfa".
  const unsigned scrambled = unsigned(index) * 2654435761u;
  return QStringLiteral("%1 %2 %3 %4")
      .arg(QLatin1String(kWords[scrambled % n]), QLatin1String(kWords[(scrambled / n) % n]),
           QLatin1String(kind))
      .arg(index);
}

// SQLite has no date type, so it gets fixed-width ISO text, which also sorts by time; other
// dialects bind the QDateTime itself.
QVariant dateValue(Dialect dialect, const QDateTime& value) {
  if (dialect == Dialect::Sqlite) return value.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
  return value;
}

// Runs before the transaction opens. A failed query, such as one on a missing table, and a missing
// branch both end in the same message.
void requireDemoData(QSqlDatabase& db) {
  QSqlQuery query(db);
  if (!query.exec(QStringLiteral("SELECT COUNT(*) FROM FILIAL WHERE CDFILIAL = '%1'")
                      .arg(QLatin1String(kRequestBranch))) ||
      !query.next() || query.value(0).toInt() != 1)
    throw Exception(
        QStringLiteral("The large data set goes on top of the demo data; create the "
                       "database with the demo data first."));
}

void addSuppliers(QSqlDatabase& db, int count) {
  Inserter insert(db, QStringLiteral("INSERT INTO FORNECEDOR (CDFORNECED, NRINSJURFORN, "
                                     "NMRAZSOCFORN, NMFANTFORN, IDTPIJURFORN, DSEMAILFORN) "
                                     "VALUES (?, ?, ?, ?, ?, ?)"));
  for (int i = 1; i <= count; ++i) {
    // Even indexes are legal persons; generatedSupplierNumber uses the same parity, so type and
    // number length agree.
    const bool legal = i % 2 == 0;
    insert.run({code('G', i), generatedSupplierNumber(i), corporateName(i, legal ? "Ltda" : "ME"),
                QStringLiteral("Fornecedor %1").arg(i), QLatin1String(legal ? "J" : "F"),
                QStringLiteral("fornecedor%1@example.com").arg(i)});
  }
}

void addClients(QSqlDatabase& db, int count) {
  Inserter insert(db, QStringLiteral("INSERT INTO CLIENTE (CDCLIENTE, NRINSJURCLIE, IDTPIJURCLIE, "
                                     "NMRAZSOCCLIE, NMFANTCLIE) VALUES (?, ?, ?, ?, ?)"));
  for (int i = 1; i <= count; ++i) {
    const bool legal = i % 2 == 0;
    // Client 1 gets the 11-digit "50000000001" and client 2 the 14-digit "60000000000002". The
    // leading 5 and 6 keep them apart from supplier numbers, which start with 7 and 8.
    insert.run({code('H', i),
                legal ? QStringLiteral("6%1").arg(i, 13, 10, QLatin1Char('0'))
                      : QStringLiteral("5%1").arg(i, 10, 10, QLatin1Char('0')),
                QLatin1String(legal ? "J" : "F"), corporateName(i, legal ? "S.A." : "Cliente"),
                QStringLiteral("Cliente %1").arg(i)});
  }
}

// Writes three rows per product: the product, its subgroup link and its limit for supply type
// '001', the type the generated requests use.
void addProducts(QSqlDatabase& db, int count) {
  Inserter product(db, QStringLiteral("INSERT INTO PRODUTO (CDPRODUTO, CDARVPROD, NMPRODUTO, "
                                      "SGUNIDADE) VALUES (?, ?, ?, 'UN')"));
  Inserter group(db, QStringLiteral("INSERT INTO PRSUBGRPROD (CDPRODUTO, CDGRUPPROD, CDSUBGRPROD) "
                                    "VALUES (?, '0010', '0001')"));
  Inserter limit(db, QStringLiteral("INSERT INTO PRODTIPOSUPRI (CDTIPOSUPRI, CDPRODUTO, "
                                    "VRLIMITEPROD) VALUES ('001', ?, ?)"));
  for (int i = 1; i <= count; ++i) {
    product.run({code('P', i), QStringLiteral("09%1").arg(i, 5, 10, QLatin1Char('0')),
                 QStringLiteral("Produto gerado %1").arg(i)});
    group.run({code('P', i)});
    // The limit of product i is 100 + i, the same amount addRequests puts on line i, so generated
    // lines sit exactly at their limit.
    limit.run({code('P', i), 100.0 + i});
  }
}

// Expects products 1 to linesPerRequest to exist, because line j of every request names product j.
void addRequests(QSqlDatabase& db, Dialect dialect, const LargeDataSetSize& size) {
  Inserter request(
      db, QStringLiteral("INSERT INTO SOLISUPRI (CDFILISOLI, NRSOLISUPRI, CDFILAPROVSOLI, "
                         "IDSITUSOLISUP, CDCENTCUST, IDACERTOSOLISUP, CDTIPOSUPRI, CDOPERSOLI, "
                         "DTSOLISUPRI, CDFORNBENEF, DTINIUTILIZASUP, DTFINUTILIZASUP, "
                         "IDFATURASOLISUP, DSOBSSOLISUP, IDREEMBSOLISUPR, IDTPRECSOLISUPR) "
                         "VALUES (?, ?, '0001', ?, '0100', 'S', '001', ?, ?, ?, ?, ?, 'N', ?, "
                         "'N', 'D')"));
  Inserter line(db, QStringLiteral("INSERT INTO ITEMSOLISUPRI (CDFILISOLI, NRSOLISUPRI, "
                                   "CDPRODSOLISUP, QTPRODSOLISUP, NMFORNSOLISUP, VRLIMITESOLISUP, "
                                   "VRITEMSOLISUP, VRTOTAL, IDREEMBVRPROD) "
                                   "VALUES (?, ?, ?, ?, ?, ?, ?, ?, 'N')"));
  const QString branch = QLatin1String(kRequestBranch);
  const QDateTime now = QDateTime::currentDateTime();
  const QDateTime base(now.date(), QTime(8, 0));
  for (int i = 1; i <= size.requests; ++i) {
    const QString number = QStringLiteral("%1").arg(i, 10, 10, QLatin1Char('0'));
    // Spreads requests over 365 days and from 08:00 to 17:59. Request 1 falls on yesterday at
    // 08:01, request 365 on today at 14:05.
    const QDateTime raised = base.addDays(-(i % 365)).addSecs(60 * (i % 600));
    // Cycles through the generated suppliers: with three of them, request 3 takes number 1. With
    // none, the fixed code avoids a modulo by zero.
    const QString supplier =
        size.suppliers > 0 ? code('G', 1 + i % size.suppliers) : QStringLiteral("F0001");
    // Four situations and five operators share no factor, so any 20 consecutive requests cover
    // every pairing.
    request.run({branch, number, QLatin1String(kSituations[i % 4]),
                 QLatin1String(kOperators[i % std::size(kOperators)]), dateValue(dialect, raised),
                 supplier, dateValue(dialect, raised.addDays(2)),
                 dateValue(dialect, raised.addDays(5)),
                 QStringLiteral("Solicitação gerada %1").arg(i)});
    for (int j = 1; j <= size.linesPerRequest; ++j) {
      const double quantity = 1 + (i + j) % 5;
      const double value = 100.0 + j;
      line.run({branch, number, code('P', j), quantity, QStringLiteral("Fornecedor %1").arg(j),
                value, value, quantity * value});
    }
  }
  Inserter sequence(db, QStringLiteral("INSERT INTO SEQSOLISUPRI (CDFILISOLI, NRULTSOLI) "
                                       "VALUES (?, ?)"));
  // Stores the last generated number as the branch's counter, in step with the rows above.
  sequence.run({branch, size.requests});
}

}  // namespace

QString generatedSupplierNumber(int index) {
  // Index 2 gives "80000000000002" (14 digits) and index 1 gives "70000000001" (11 digits).
  return index % 2 == 0 ? QStringLiteral("8%1").arg(index, 13, 10, QLatin1Char('0'))
                        : QStringLiteral("7%1").arg(index, 10, 10, QLatin1Char('0'));
}

void generateLargeDataSet(QSqlDatabase& db, Dialect dialect, const LargeDataSetSize& size) {
  requireDemoData(db);
  if (!db.transaction()) throw Exception(databaseMessage(db.lastError()));
  try {
    addSuppliers(db, size.suppliers);
    addClients(db, size.clients);
    // Products serve only the request lines, so without requests none are added.
    if (size.requests > 0) {
      addProducts(db, size.linesPerRequest);
      addRequests(db, dialect, size);
    }
    // Inside the try, so a failed commit is rolled back too.
    if (!db.commit()) throw Exception(databaseMessage(db.lastError()));
  } catch (...) {
    db.rollback();
    throw;
  }
}

void generateLargeDataSet(dtmDBGeral& db, const LargeDataSetSize& size) {
  // A named copy, since the other overload takes a non-const reference; QSqlDatabase copies share
  // one connection.
  QSqlDatabase connection = db.Database();
  generateLargeDataSet(connection, db.Dialect(), size);
}

}  // namespace rqm::schema
