/*
 * Calls the server's read methods over a client connection and checks the record packets that come
 * back: the filtered request list, the items of a request and the proposals. Tests put rows
 * straight into the database of their own server and then read them through AppServer().Call,
 * whose answer is unwrapped into an Envelope with a success flag, a message and the packet. Packet
 * rows are read by position, so a value is found by looking up its field name in the packet first.
 * Request lists are compared as ordered keys, which checks selection and order together.
 */
#include <gtest/gtest.h>

#include "appserver/module/PacketLayouts.h"
#include "support/TestServer.h"

namespace rqm::testing {
namespace {

// Turns each row into branch and number, such as "0001/0000000001", in packet order. The number
// alone would not do, as two branches can use the same one.
QStringList keysOf(const RecordPacket& packet) {
  QStringList keys;
  const int branch = packet.fieldIndex("CDFILISOLI"), number = packet.fieldIndex("NRSOLISUPRI");
  for (const Row& row : packet.rows)
    keys.append(row.text(packet.fields, branch) + "/" + row.text(packet.fields, number));
  return keys;
}

class ReadTest : public ::testing::Test {
 protected:
  TestServer server{Storage::FirebirdWhenConfigured};

  // Lists requests as the given operator on a fresh connection. An empty text or a null date
  // leaves that filter out. The texts are taken by value because ByRef needs variables it can
  // refer to, and these copies serve that purpose.
  RecordPacket list(const QString& op, QString types = {}, QString suppliers = {},
                    QString situations = {}, QDateTime from = {}, QDateTime to = {}) {
    auto connection = server.connect(op);
    const Envelope e = envelope(connection->AppServer().Call(
        "GetFiltroSoliSupri", {TRemoteArg::ByRef(types), TRemoteArg::ByRef(suppliers),
                               TRemoteArg::ByRef(situations), from, to, op}));
    EXPECT_TRUE(e.ok) << e.message.toStdString();
    return e.payload.value<RecordPacket>();
  }
};

TEST_F(ReadTest, OperatorSeesWhatHeRaisedManagesOrIsOpenToByType) {
  server.addRequest("0001", "0000000001", "P", "JOAO", "F0003", "004");  // only its raiser
  server.addRequest("0001", "0000000002", "P", "ANA", "F0001", "004");   // CARLOS manages F0001
  server.addRequest("0001", "0000000003", "A", "ANA", "F0003", "002");   // type 002: CARLOS, MARIA
  server.addRequest("0002", "0000000001", "L", "ADMIN", "F0005", "005");
  // CARLOS gets number 2 through supplier F0001 and number 3 through type 002, MARIA gets number 3
  // through its type alone, and ANA sees both because she raised them. ADMIN does not see JOAO's
  // request: no operator here sees everything.
  const struct {
    const char* op;
    QStringList keys;
  } cases[] = {{"JOAO", {"0001/0000000001"}},
               {"ANA", {"0001/0000000002", "0001/0000000003"}},
               {"CARLOS", {"0001/0000000002", "0001/0000000003"}},
               {"MARIA", {"0001/0000000003"}},
               {"ADMIN", {"0002/0000000001"}}};
  for (const auto& c : cases)
    EXPECT_EQ(keysOf(list(c.op)), c.keys) << c.op;
}

TEST_F(ReadTest, EachCallSeesWhatWasCommittedBeforeIt) {
  // The same connection and worker thread, with the database changed between the calls.
  auto connection = server.connect("ANA");
  // Passed by reference to all three calls, and empty so that nothing is filtered out.
  QString types, suppliers, situations;
  const auto listed = [&] {
    return keysOf(envelope(connection->AppServer().Call(
                               "GetFiltroSoliSupri",
                               {TRemoteArg::ByRef(types), TRemoteArg::ByRef(suppliers),
                                TRemoteArg::ByRef(situations), QDateTime(), QDateTime(), "ANA"}))
                      .payload.value<RecordPacket>());
  };
  EXPECT_TRUE(listed().isEmpty());
  server.addRequest("0001", "0000000001", "P", "ANA", "F0001", "004");
  // A kept result or a read transaction left open since the first call would still show an empty
  // list here.
  EXPECT_EQ(listed(), QStringList{"0001/0000000001"});
  server.exec("DELETE FROM SOLISUPRI");
  EXPECT_TRUE(listed().isEmpty());
}

TEST_F(ReadTest, LongListComesInChunksWholeAndInOrderAndTheConnectionServesOn) {
  // Well over one chunk of the answer (a few hundred bytes a request).
  constexpr int kRequests = 2500;
  QStringList expected;
  // One transaction around all the inserts spares a commit for each, and it has to be committed
  // before the calls, which see only committed rows.
  server.db().transaction();
  for (int n = 1; n <= kRequests; ++n) {
    // Padded with zeros to ten digits, so 7 becomes 0000000007 and the order as text is also the
    // order by number.
    const QString number = QStringLiteral("%1").arg(n, 10, 10, QLatin1Char('0'));
    server.addRequest("0001", number, "P", "ANA", "F0001", "004");
    expected.append("0001/" + number);
  }
  server.db().commit();
  auto connection = server.connect("ANA");
  // Bytes left over from the first long answer would spoil the second.
  for (int round = 0; round < 2; ++round) {  // the second call on the same connection
    QString types, suppliers, situations;
    const Envelope e = envelope(connection->AppServer().Call(
        "GetFiltroSoliSupri", {TRemoteArg::ByRef(types), TRemoteArg::ByRef(suppliers),
                               TRemoteArg::ByRef(situations), QDateTime(), QDateTime(), "ANA"}));
    ASSERT_TRUE(e.ok) << e.message.toStdString();
    EXPECT_EQ(keysOf(e.payload.value<RecordPacket>()), expected);
  }
}

TEST_F(ReadTest, FiltersByListsSituationsAndDates) {
  // ADMIN may see every request of type 001 and 003.
  server.addRequest("0001", "0000000001", "P", "ANA", "F0001", "001", "2026-12-01");
  server.addRequest("0001", "0000000002", "L", "ANA", "F0002", "001", "2026-12-05");
  server.addRequest("0001", "0000000003", "C", "ANA", "F0003", "003", "2026-12-10");
  server.addRequest("0001", "0000000004", "A", "ANA", "F0002", "003", "2026-12-15");
  const QDateTime d5(QDate(2026, 12, 5), QTime(0, 0)), d10(QDate(2026, 12, 10), QTime(0, 0));
  // Types and suppliers are quoted values with commas between them; situations are letters with an
  // underscore before each. The filters narrow each other: types 001 and 003 with supplier F0002
  // leave 2 and 4. The end date is given as midnight, yet d10 still takes in request 3 of that
  // day. The year 9999 case tries an end date whose next day no longer has a four-digit year.
  const struct {
    const char *types, *suppliers, *situations;
    QDateTime from, to;
    QStringList numbers;
  } cases[] = {
      {"", "", "", {}, {}, {"1", "2", "3", "4"}},
      {"'003'", "", "", {}, {}, {"3", "4"}},
      {"'001','003'", "'F0002'", "", {}, {}, {"2", "4"}},
      {"", "", "_P", {}, {}, {"1"}},
      {"", "", "_C_L", {}, {}, {"2", "3"}},
      {"", "", "_P_L_C", {}, {}, {"1", "2", "3"}},  // approved has no box
      {"", "", "", d5, {}, {"2", "3", "4"}},
      {"", "", "", {}, d10, {"1", "2", "3"}},  // the last day counts whole
      {"", "", "", d5, d10, {"2", "3"}},
      {"", "", "", d10, QDateTime(QDate(9999, 12, 31), QTime(0, 0)), {"3", "4"}},  // last day
      {"'009'", "", "", {}, {}, {}},
  };
  for (const auto& c : cases) {
    QStringList numbers;
    for (const QString& key :
         keysOf(list("ADMIN", c.types, c.suppliers, c.situations, c.from, c.to)))
      numbers.append(QString::number(key.section('/', 1).toInt()));
    EXPECT_EQ(numbers, c.numbers) << c.types << " " << c.suppliers << " " << c.situations;
  }
}

TEST_F(ReadTest, RequestPacketHasAllFieldsWithJoinedNames) {
  server.addRequest("0001", "0000000001", "P", "ANA", "F0002", "001");
  // The request is added without a cost centre or client, so both are set here. MIN picks a code
  // that exists in each table, which gives the joins a name to find.
  server.exec(
      "UPDATE SOLISUPRI SET CDCENTCUST = (SELECT MIN(CDCENTCUST) FROM CENTCUST), CDCLIENTE = "
      "(SELECT MIN(CDCLIENTE) FROM CLIENTE)");
  const RecordPacket packet = list("ANA");
  // Compared in order, because the rows are read by position.
  ASSERT_EQ(packet.fields, appserver::requestFields());
  ASSERT_EQ(packet.fields.size(), 44);
  ASSERT_EQ(packet.rows.size(), 1);
  const Row& row = packet.rows[0];
  const auto text = [&](const char* name) {
    return row.text(packet.fields, packet.fieldIndex(name));
  };
  EXPECT_EQ(text("NMFILISOLI"), "Matriz São Paulo");
  EXPECT_EQ(text("NMFILAPROVSOLI"), "Filial Rio de Janeiro");
  EXPECT_EQ(text("NMTIPOSUPRI"), "Viagem a serviço");
  EXPECT_EQ(text("NMOPERSOLI"), "Ana Paula Souza");
  EXPECT_EQ(text("NMFANTFORN"), "Rota Viagens");
  EXPECT_EQ(text("NMRAZSOCFORN"), "Agência Rota Viagens e Turismo Ltda");
  EXPECT_EQ(text("NRINSJURFORN"), "98765432000110");
  EXPECT_EQ(text("IDTPIJURFORN"), "J");
  EXPECT_FALSE(text("NMCENTCUST").isEmpty());
  EXPECT_FALSE(text("NMFANTCLIE").isEmpty());
  // Checked as null, which an empty text would not satisfy.
  EXPECT_TRUE(row.isNull(packet.fields, packet.fieldIndex("SOLICITANTE")));
  EXPECT_TRUE(row.isNull(packet.fields, packet.fieldIndex("BENEFICIARIO")));
  EXPECT_EQ(row.dateTime(packet.fields, packet.fieldIndex("DTSOLISUPRI")),
            QDateTime(QDate(2026, 12, 10), QTime(9, 0)));
  EXPECT_EQ(row.number(packet.fields, packet.fieldIndex("VRAPROVADOSUP")), 100.0);

  // The packet loads into a record set declared as the screen declares it.
  TClientDataSet cds;
  loadInto(cds, packet);
  EXPECT_EQ(cds.RecordCount(), 1);
}

TEST_F(ReadTest, ItemsOfARequestAndAnEmptyPacketForAnEmptyKey) {
  server.addRequest("0001", "0000000001", "P", "ANA", "F0002");
  // Product 2 is added before product 1 and must come back after it, so the order is by product
  // code and not by insertion. Its total is 3 x 320 = 960.
  server.addItem("0001", "0000000001", "0000000002", 3, 320);
  server.addItem("0001", "0000000001", "0000000001", 1, 1350);
  auto connection = server.connect("ANA");
  const Envelope items = envelope(connection->AppServer().Call("getItens", {"0001", "0000000001"}));
  ASSERT_TRUE(items.ok);
  const RecordPacket packet = items.payload.value<RecordPacket>();
  EXPECT_EQ(packet.fields, appserver::itemFields());
  ASSERT_EQ(packet.rows.size(), 2);
  const auto text = [&](int r, const char* name) {
    return packet.rows[r].text(packet.fields, packet.fieldIndex(name));
  };
  EXPECT_EQ(text(0, "CDPRODSOLISUP"), "0000000001");
  EXPECT_EQ(text(0, "NMPRODUTO"), "Passagem aérea");
  EXPECT_EQ(text(1, "SGUNIDADE"), "DIA");
  EXPECT_EQ(text(1, "CDARVPROD"), "0101002");
  EXPECT_EQ(text(1, "IDREEMBVRPROD"), "N");
  EXPECT_EQ(packet.rows[1].number(packet.fields, packet.fieldIndex("VRTOTAL")), 960.0);

  // An empty key is not an error: the answer succeeds and still carries all the item fields, so a
  // caller can set up its columns without a row.
  const Envelope empty = envelope(connection->AppServer().Call("getItens", {"", ""}));
  ASSERT_TRUE(empty.ok);
  EXPECT_EQ(empty.payload.value<RecordPacket>().fields, appserver::itemFields());
  EXPECT_EQ(empty.payload.value<RecordPacket>().rowCount(), 0);
}

TEST_F(ReadTest, ProposalsByNumberOrAll) {
  auto connection = server.connect("ANA");
  // An empty number asks for all proposals. The count is a lower bound, while the single number
  // below has exactly three rows.
  const RecordPacket all =
      envelope(connection->AppServer().Call("getProposta", {""})).payload.value<RecordPacket>();
  EXPECT_EQ(all.fields, appserver::proposalFields());
  EXPECT_GE(all.rows.size(), 4);
  const RecordPacket one = envelope(connection->AppServer().Call("getProposta", {"0000012345"}))
                               .payload.value<RecordPacket>();
  ASSERT_EQ(one.rows.size(), 3);
  for (const Row& row : one.rows)
    EXPECT_EQ(row.text(one.fields, 0), "0000012345");
  EXPECT_FALSE(one.rows[0].text(one.fields, one.fieldIndex("NMTIPOSERV")).isEmpty());
  // An unknown number gives a packet without rows.
  EXPECT_EQ(envelope(connection->AppServer().Call("getProposta", {"0000099999"}))
                .payload.value<RecordPacket>()
                .rowCount(),
            0);
}

// A doubled quote inside a quoted value stands for one quote, so the whole text is a single type,
// 001') OR 1=1 OR ('x, which no request has. Were it run as part of the statement, 1=1 would bring
// back ANA's request.
TEST_F(ReadTest, ListTextsAreBoundNeverSpliced) {
  server.addRequest("0001", "0000000001", "P", "ANA", "F0001", "001");
  // A key that would change the statement if it were pasted into it.
  EXPECT_TRUE(list("ANA", "'001'') OR 1=1 OR (''x'").rows.isEmpty());
  EXPECT_EQ(server.scalar("SELECT COUNT(*) FROM SOLISUPRI").toInt(), 1);
}

TEST_F(ReadTest, MalformedListTextIsAFailureResult) {
  auto connection = server.connect("ANA");
  // The opening quote is never closed. The answer is an envelope with ok false and a message for
  // the operator, not an empty list that would look like a search without results.
  QString types = "'001", suppliers, situations;
  const Envelope e = envelope(connection->AppServer().Call(
      "GetFiltroSoliSupri", {TRemoteArg::ByRef(types), TRemoteArg::ByRef(suppliers),
                             TRemoteArg::ByRef(situations), QDateTime(), QDateTime(), "ANA"}));
  EXPECT_FALSE(e.ok);
  EXPECT_TRUE(e.message.contains("mal formada")) << e.message.toStdString();
}

}  // namespace
}  // namespace rqm::testing
