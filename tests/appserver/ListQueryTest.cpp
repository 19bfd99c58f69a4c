// The request list's statement reads the operator's rights first and the small tables' names once
// per code: what it lists must stay what the statement with every name joined and the rights'
// subqueries gave, row for row, name for name, on every database.
#include <gtest/gtest.h>

#include <QScopeGuard>
#include <QSqlQuery>

#include "appserver/module/PacketLayouts.h"
#include "support/JoinedListStatement.h"
#include "support/TestServer.h"

namespace rqm::testing {
namespace {

// The names the list carries, beside the request's key.
const char* const kNames[] = {"NMFILISOLI", "NMFILAPROVSOLI", "NMCENTCUST", "NMTIPOSUPRI",
                              "NMOPERSOLI", "NMFANTFORN",     "NMFANTCLIE"};

QString shown(const QVariant& value) {
  return value.isNull() ? QStringLiteral("<null>") : value.toString();
}

class ListQueryTest : public ::testing::Test {
 protected:
  TestServer server{Storage::FirebirdWhenConfigured};

  // Each listed request as "branch/number: name|name|...".
  QStringList listed(const QString& op) {
    auto connection = server.connect(op);
    QString types, suppliers, situations;
    const Envelope e = envelope(connection->AppServer().Call(
        "GetFiltroSoliSupri", {TRemoteArg::ByRef(types), TRemoteArg::ByRef(suppliers),
                               TRemoteArg::ByRef(situations), QDateTime(), QDateTime(), op}));
    EXPECT_TRUE(e.ok) << e.message.toStdString();
    const RecordPacket packet = e.payload.value<RecordPacket>();
    QStringList rows;
    for (const Row& row : packet.rows) {
      QStringList names;
      for (const char* name : kNames)
        names.append(shown(row.value(packet.fields, packet.fieldIndex(name))));
      rows.append(row.text(packet.fields, packet.fieldIndex("CDFILISOLI")) + "/" +
                  row.text(packet.fields, packet.fieldIndex("NRSOLISUPRI")) + ": " +
                  names.join('|'));
    }
    return rows;
  }

  // The same through the statement the list had before: every name joined, the rights looked up
  // by subqueries for every row.
  QStringList joined(const QString& op) {
    QSqlQuery query(server.db());
    EXPECT_TRUE(query.prepare(joinedListStatement(
        "s.CDFILISOLI, s.NRSOLISUPRI, fs.NMFILIAL, fa.NMFILIAL, cc.NMCENTCUST, ts.NMTIPOSUPRI,"
        " op.NMOPERADOR, fo.NMFANTFORN, cl.NMFANTCLIE")));
    for (int i = 0; i < 3; ++i)
      query.addBindValue(op);
    EXPECT_TRUE(query.exec());
    QStringList rows;
    while (query.next()) {
      QStringList names;
      for (int c = 2; c < 9; ++c)
        names.append(shown(query.value(c)));
      rows.append(query.value(0).toString() + "/" + query.value(1).toString() + ": " +
                  names.join('|'));
    }
    return rows;
  }
};

TEST_F(ListQueryTest, EveryOperatorGetsTheRowsAndNamesOfTheJoinedStatement) {
  // Raisers, types, suppliers and codes the name tables hold, hold in another letter case or
  // with a trailing blank (which Firebird compares as equal and SQLite does not), do not hold,
  // or that are missing.
  const struct {
    const char *number, *raiser, *supplier, *type, *approver, *costCentre, *client;
  } requests[] = {
      {"0000000001", "ANA", "F0001", "001", "0002", "0100", "C0001"},
      {"0000000002", "JOAO", "F0003", "004", "0003", "0200", nullptr},
      {"0000000003", "ana", "F0002", "002", nullptr, "9999", "C0009"},
      {"0000000004", "ANA ", "F0004", "003", "0009", nullptr, nullptr},
      {"0000000005", "NOBODY", "F0009", "009", "0001", "0100", "C0002"},
      {"0000000006", "CARLOS", "F0002", "001", "0002", "0300", nullptr},
      {"0000000007", "MARIA", "F0001", "002", "0004", "0100", "C0003"},
  };
  for (const auto& r : requests) {
    server.addRequest("0001", r.number, "P", r.raiser, r.supplier, r.type);
    server.exec(
        "UPDATE SOLISUPRI SET CDFILAPROVSOLI = ?, CDCENTCUST = ?, CDCLIENTE = ?"
        " WHERE CDFILISOLI = '0001' AND NRSOLISUPRI = ?",
        {r.approver ? QVariant(QString(r.approver)) : QVariant(QMetaType::fromType<QString>()),
         r.costCentre ? QVariant(QString(r.costCentre)) : QVariant(QMetaType::fromType<QString>()),
         r.client ? QVariant(QString(r.client)) : QVariant(QMetaType::fromType<QString>()),
         QString(r.number)});
  }
  server.addRequest("0002", "0000000001", "L", "ADMIN", "F0004", "005");
  server.exec(
      "UPDATE SOLISUPRI SET CDTIPOSUPRI = NULL, CDOPERSOLI = NULL"
      " WHERE NRSOLISUPRI = '0000000007'");
  for (const char* op : {"ADMIN", "ANA", "CARLOS", "JOAO", "MARIA"}) {
    const QStringList expected = joined(op);
    EXPECT_EQ(listed(op), expected) << op;
  }
  EXPECT_EQ(joined("CARLOS").size(), 4);  // his own, his suppliers' and his type's
}

TEST_F(ListQueryTest, ANameChangedBetweenTwoListsIsInTheSecond) {
  // The reference data are the demo's again afterwards: on Firebird the tests share a database.
  const QVariant branch = server.scalar("SELECT NMFILIAL FROM FILIAL WHERE CDFILIAL = '0001'"),
                 other = server.scalar("SELECT NMFILIAL FROM FILIAL WHERE CDFILIAL = '0004'"),
                 centre =
                     server.scalar("SELECT NMCENTCUST FROM CENTCUST WHERE CDCENTCUST = '0100'"),
                 type =
                     server.scalar("SELECT NMTIPOSUPRI FROM TIPOSUPRI WHERE CDTIPOSUPRI = '001'"),
                 name = server.scalar("SELECT NMOPERADOR FROM OPERADOR WHERE CDOPERADOR = 'ANA'");
  const auto restore = qScopeGuard([&] {
    server.exec("UPDATE FILIAL SET NMFILIAL = ? WHERE CDFILIAL = '0001'", {branch});
    if (!server.scalar("SELECT COUNT(*) FROM FILIAL WHERE CDFILIAL = '0004'").toInt())
      server.exec("INSERT INTO FILIAL (CDFILIAL, NMFILIAL) VALUES ('0004', ?)", {other});
    server.exec("UPDATE CENTCUST SET NMCENTCUST = ? WHERE CDCENTCUST = '0100'", {centre});
    server.exec("UPDATE TIPOSUPRI SET NMTIPOSUPRI = ? WHERE CDTIPOSUPRI = '001'", {type});
    server.exec("UPDATE OPERADOR SET NMOPERADOR = ? WHERE CDOPERADOR = 'ANA'", {name});
  });
  server.addRequest("0001", "0000000001", "P", "ANA", "F0001", "001");
  server.exec("UPDATE SOLISUPRI SET CDFILAPROVSOLI = '0004', CDCENTCUST = '0100'");
  const QStringList before = listed("ANA");
  ASSERT_EQ(before.size(), 1);
  server.exec("UPDATE FILIAL SET NMFILIAL = 'Matriz' WHERE CDFILIAL = '0001'");
  server.exec("DELETE FROM FILIAL WHERE CDFILIAL = '0004'");
  server.exec("UPDATE CENTCUST SET NMCENTCUST = 'Adm.' WHERE CDCENTCUST = '0100'");
  server.exec("UPDATE TIPOSUPRI SET NMTIPOSUPRI = 'Material' WHERE CDTIPOSUPRI = '001'");
  server.exec("UPDATE OPERADOR SET NMOPERADOR = 'Ana S.' WHERE CDOPERADOR = 'ANA'");
  EXPECT_EQ(listed("ANA"), QStringList{"0001/0000000001: Matriz|<null>|Adm.|Material|Ana S.|"
                                       "Papelaria Central|<null>"});
  EXPECT_EQ(listed("ANA"), joined("ANA"));
}

TEST_F(ListQueryTest, AnOperatorWithManyRightsSeesWhatTheyOpen) {
  // Up to a bound the rights travel as values of the statement; beyond it the database looks
  // them up as before. Both sides of the bound, for approved suppliers and for supply types.
  // What it adds goes again afterwards: on Firebird the tests share a database.
  const auto restore = qScopeGuard([&] {
    server.exec("DELETE FROM OPERAPROVSUPRI WHERE CDFORNECED LIKE 'G_____'");
    server.exec("DELETE FROM OPERTIPOSUPRI WHERE CDTIPOSUPRI >= '101' AND CDTIPOSUPRI <= '301'");
    server.exec("DELETE FROM FORNECEDOR WHERE CDFORNECED LIKE 'G_____'");
    server.exec("DELETE FROM TIPOSUPRI WHERE CDTIPOSUPRI >= '101' AND CDTIPOSUPRI <= '301'");
  });
  for (const int rights : {200, 201}) {
    server.exec("DELETE FROM SOLISUPRI");
    server.exec("DELETE FROM OPERAPROVSUPRI WHERE CDGERENTEAPROV = 'JOAO'");
    server.exec("DELETE FROM OPERTIPOSUPRI WHERE CDOPERADOR = 'JOAO' AND CDTIPOSUPRI <> '001'");
    server.db().transaction();
    for (int n = 1; n <= rights; ++n) {
      const QString supplier = QStringLiteral("G%1").arg(n, 5, 10, QLatin1Char('0'));
      const QString type = QStringLiteral("%1").arg(n + 100);
      if (!server.scalar("SELECT COUNT(*) FROM FORNECEDOR WHERE CDFORNECED = ?", {supplier})
               .toInt()) {
        server.exec(
            "INSERT INTO FORNECEDOR (CDFORNECED, NMRAZSOCFORN, NMFANTFORN, IDTPIJURFORN)"
            " VALUES (?, ?, ?, 'J')",
            {supplier, supplier, supplier});
        server.exec(
            "INSERT INTO TIPOSUPRI (CDTIPOSUPRI, NMTIPOSUPRI, IDTIPOSUPRI, IDACERTOSUPRI)"
            " VALUES (?, ?, 'N', 'N')",
            {type, type});
      }
      server.exec("INSERT INTO OPERAPROVSUPRI (CDFORNECED, CDGERENTEAPROV) VALUES (?, 'JOAO')",
                  {supplier});
      server.exec("INSERT INTO OPERTIPOSUPRI (CDTIPOSUPRI, CDOPERADOR) VALUES (?, 'JOAO')", {type});
    }
    server.db().commit();
    server.addRequest("0001", "0000000001", "P", "ANA",
                      QStringLiteral("G%1").arg(rights, 5, 10, QLatin1Char('0')), "004");
    server.addRequest("0001", "0000000002", "P", "ANA", "F0003", QString::number(rights + 100));
    server.addRequest("0001", "0000000003", "P", "ANA", "F0003", "004");  // neither
    const QStringList rows = listed("JOAO");
    EXPECT_EQ(rows.size(), 2) << rights;
    EXPECT_EQ(rows, joined("JOAO")) << rights;
  }
}

}  // namespace
}  // namespace rqm::testing
