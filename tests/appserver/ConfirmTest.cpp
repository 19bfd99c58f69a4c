/*
 * Drives confirms through a client screen against a real server and then looks into the database
 * to see what was stored. A test usually stores its requests directly, lets the screen load and
 * edit them, confirms, and compares the envelope's key or message with the tables. Two rules run
 * through the tests: a confirm is applied whole or not at all, and a refused one uses up no
 * request number. The parameterized fixture repeats the numbering checks with two block sizes and,
 * for the concurrent test, two server instances over one database.
 */
#include <gtest/gtest.h>

#include <QSet>
#include <thread>
#include <vector>

#include "support/ClientScreen.h"

namespace rqm::testing {
namespace {

class ConfirmTest : public ::testing::Test {
 protected:
  TestServer server{Storage::FirebirdWhenConfigured};
  // The table name is joined into the statement as it stands, so pass plain table names.
  int count(const QString& table) { return server.scalar("SELECT COUNT(*) FROM " + table).toInt(); }
};

TEST_F(ConfirmTest, NewRequestGetsNumberDateSituationAndItsLines) {
  ClientScreen screen(server, "ANA");
  screen.newRequest();
  screen.newLine("0001", "", "0000000001", 2, 10.5);
  // This line names no branch, yet it has to end up in the new request beside the first one; the
  // count of 2 below covers it.
  screen.newLine("", "", "0000000002", 1, 99);
  const Envelope e = screen.confirm();
  ASSERT_TRUE(e.ok) << e.message.toStdString();
  // The key is the branch's four characters followed by the ten of the number: "0001" and
  // "0000000001".
  EXPECT_EQ(e.payload.toString(), "00010000000001");
  EXPECT_EQ(server.scalar("SELECT IDSITUSOLISUP FROM SOLISUPRI WHERE NRSOLISUPRI = '0000000001'")
                .toString(),
            "P");
  EXPECT_EQ(
      server.scalar("SELECT CDOPERSOLI FROM SOLISUPRI WHERE NRSOLISUPRI = '0000000001'").toString(),
      "ANA");
  // Firebird hands the column back as a date and time, SQLite as ISO text, hence the two ways of
  // reading it before the comparison with the server's fixed clock.
  const QVariant date =
      server.scalar("SELECT DTSOLISUPRI FROM SOLISUPRI WHERE NRSOLISUPRI = '0000000001'");
  EXPECT_EQ(
      server.onFirebird() ? date.toDateTime() : QDateTime::fromString(date.toString(), Qt::ISODate),
      TestServer::clock());
  EXPECT_EQ(
      server
          .scalar("SELECT COUNT(*) FROM ITEMSOLISUPRI WHERE CDFILISOLI = '0001' AND NRSOLISUPRI = "
                  "'0000000001'")
          .toInt(),
      2);
  // The total is worked out from quantity and unit value: 2 × 10.5 = 21.
  EXPECT_EQ(server.scalar("SELECT VRTOTAL FROM ITEMSOLISUPRI WHERE CDPRODSOLISUP = '0000000001'")
                .toDouble(),
            21.0);

  // The next one gets the next number; the deltas went back into the screen's variables.
  EXPECT_TRUE(screen.deltaRequests.value<RecordPacket>().isDelta);
  EXPECT_EQ(screen.deltaItems.value<RecordPacket>().rowCount(), 2);
  // Merging takes the confirmed changes out of the change logs; otherwise the next confirm would
  // send the first request and its lines again as new. The items are emptied and merged once more,
  // so that the next delta holds just the new line.
  screen.requests.MergeChangeLog();
  screen.items.MergeChangeLog();
  screen.items.EmptyDataSet();
  screen.items.MergeChangeLog();
  screen.newRequest();
  screen.newLine("0001", "", "0000000003", 1, 1);
  EXPECT_EQ(screen.confirm().payload.toString(), "00010000000002");
}

TEST_F(ConfirmTest, NumbersAreNeverReusedAfterADeletion) {
  ClientScreen screen(server, "ANA");
  screen.newRequest();
  screen.newLine("0001", "", "0000000001", 1, 1);
  ASSERT_EQ(screen.confirm().payload.toString(), "00010000000001");
  // The rows go, but the branch's entry in SEQSOLISUPRI stays. The next number comes from there
  // and not from the highest stored request, which would give 0000000001 again.
  server.exec("DELETE FROM ITEMSOLISUPRI");
  server.exec("DELETE FROM SOLISUPRI");
  ClientScreen again(server, "ANA");
  again.newRequest();
  again.newLine("0001", "", "0000000001", 1, 1);
  EXPECT_EQ(again.confirm().payload.toString(), "00010000000002");
}

// A screen without changes sends null for both deltas. That counts as success with an empty key,
// and the by-reference variable comes back null too.
TEST_F(ConfirmTest, NullDeltasChangeNothingAndGiveAnEmptyKey) {
  ClientScreen screen(server, "ANA");
  const Envelope e = screen.confirm();
  ASSERT_TRUE(e.ok);
  EXPECT_EQ(e.payload.toString(), "");
  EXPECT_FALSE(screen.deltaRequests.isValid());
  EXPECT_EQ(count("SOLISUPRI"), 0);
}

TEST_F(ConfirmTest, OnlyItemChangesOfAStoredRequest) {
  server.addRequest("0001", "0000000007", "P", "ANA", "F0003");
  server.addItem("0001", "0000000007", "0000000001", 1, 10);
  server.addItem("0001", "0000000007", "0000000002", 1, 20);
  ClientScreen screen(server, "ANA");
  // An edit, a deletion and an insertion follow on the same data set, so one item delta carries
  // all three kinds of change.
  screen.loadItems("0001", "0000000007");
  ASSERT_TRUE(screen.items.Locate({"CDPRODSOLISUP"}, {"0000000001"}, true));
  screen.items.Edit();
  screen.items.FieldByName("QTPRODSOLISUP")->SetAsFloat(4);
  screen.items.Post();
  ASSERT_TRUE(screen.items.Locate({"CDPRODSOLISUP"}, {"0000000002"}, true));
  screen.items.Delete();
  screen.newLine("0001", "0000000007", "0000000003", 2, 5);
  const Envelope e = screen.confirm();
  ASSERT_TRUE(e.ok) << e.message.toStdString();
  // The header was not touched, so no request delta is sent, and the key in the answer has to come
  // from the lines.
  EXPECT_FALSE(screen.deltaRequests.isValid());
  EXPECT_EQ(e.payload.toString(), "00010000000007");
  EXPECT_EQ(
      server.scalar("SELECT QTPRODSOLISUP FROM ITEMSOLISUPRI WHERE CDPRODSOLISUP = '0000000001'")
          .toDouble(),
      4.0);
  EXPECT_EQ(server.scalar("SELECT COUNT(*) FROM ITEMSOLISUPRI WHERE CDPRODSOLISUP = '0000000002'")
                .toInt(),
            0);
  // Inserted with quantity 2 and value 5, so the server's total is 10.
  EXPECT_EQ(server.scalar("SELECT VRTOTAL FROM ITEMSOLISUPRI WHERE CDPRODSOLISUP = '0000000003'")
                .toDouble(),
            10.0);
}

TEST_F(ConfirmTest, HeaderChangeIsApplied) {
  server.addRequest("0001", "0000000007", "P", "ANA", "F0003");
  ClientScreen screen(server, "ANA");
  screen.list();
  ASSERT_TRUE(screen.locate("0001", "0000000007"));
  screen.requests.Edit();
  screen.requests.FieldByName("DSOBSSOLISUP")->SetAsString("urgente");
  screen.requests.FieldByName("DTFINUTILIZASUP")
      ->SetAsDateTime(QDateTime(QDate(2026, 12, 31), QTime(0, 0)));
  screen.requests.Post();
  const Envelope e = screen.confirm();
  ASSERT_TRUE(e.ok) << e.message.toStdString();
  EXPECT_EQ(e.payload.toString(), "00010000000007");
  EXPECT_EQ(server.scalar("SELECT DSOBSSOLISUP FROM SOLISUPRI").toString(), "urgente");
  // The changed request reads back as it was written.
  screen.list();
  // The list was loaded again, so the date compared here has gone through the database and back
  // and is not the value the screen was given.
  ASSERT_TRUE(screen.locate("0001", "0000000007"));
  EXPECT_EQ(screen.requests.FieldByName("DTFINUTILIZASUP")->AsDateTime(),
            QDateTime(QDate(2026, 12, 31), QTime(0, 0)));
}

TEST_F(ConfirmTest, StaleDeltaIsRefusedAndNothingIsApplied) {
  server.addRequest("0001", "0000000007", "P", "ANA", "F0003");
  server.addItem("0001", "0000000007", "0000000001", 1, 10);
  ClientScreen screen(server, "ANA");
  screen.list();
  screen.loadItems("0001", "0000000007");
  ASSERT_TRUE(screen.locate("0001", "0000000007"));
  // The header edit and the new line would both be acceptable alone. They are there to show that
  // one stale line also undoes the valid changes sent with it.
  screen.requests.Edit();
  screen.requests.FieldByName("DSOBSSOLISUP")->SetAsString("minha versão");
  screen.requests.Post();
  screen.newLine("0001", "0000000007", "0000000002", 1, 1);
  // Someone else changes the line after the screen read it.
  server.exec("UPDATE ITEMSOLISUPRI SET QTPRODSOLISUP = 9");
  screen.items.First();
  // The screen still holds quantity 1 as the old value while the table now says 9. This mismatch
  // is what the server has to notice.
  screen.items.Edit();
  screen.items.FieldByName("QTPRODSOLISUP")->SetAsFloat(2);
  screen.items.Post();
  const Envelope e = screen.confirm();
  EXPECT_FALSE(e.ok);
  EXPECT_TRUE(e.message.contains("alterada por outro usuário")) << e.message.toStdString();
  // The stored note is still the one from before the confirm, so the header change was rolled back
  // or not written at all.
  EXPECT_EQ(server.scalar("SELECT DSOBSSOLISUP FROM SOLISUPRI").toString(), "obs");
  EXPECT_EQ(count("ITEMSOLISUPRI"), 1);
  EXPECT_EQ(server.scalar("SELECT QTPRODSOLISUP FROM ITEMSOLISUPRI").toDouble(), 9.0);
}

TEST_F(ConfirmTest, RefusedConfirmOfANewRequestTakesNoNumber) {
  // Situation "L" is a released request, whose lines may no longer be changed.
  server.addRequest("0001", "0000000007", "L", "ANA", "F0003");
  ClientScreen screen(server, "ANA");
  screen.newRequest();
  screen.newLine("0001", "", "0000000001", 1, 1);
  screen.newLine("0001", "0000000007", "0000000002", 1, 1);  // a line of a released request
  const Envelope e = screen.confirm();
  EXPECT_FALSE(e.ok);
  EXPECT_EQ(e.message, "Solicitação está Liberada.");
  EXPECT_EQ(count("SOLISUPRI"), 1);
  EXPECT_EQ(count("ITEMSOLISUPRI"), 0);
  ClientScreen other(server, "ANA");
  // The next confirm of a new request still gets 0000000001, so the refused one before it left no
  // gap.
  other.newRequest();
  other.newLine("0001", "", "0000000001", 1, 1);
  EXPECT_EQ(other.confirm().payload.toString(), "00010000000001");
}

TEST_F(ConfirmTest, ANumberStoredByOtherMeansIsSkipped) {
  // `addRequest` writes the request without advancing the branch's sequence. The confirm below
  // therefore starts from 0000000001, finds it and 0000000002 taken, and ends at 0000000003.
  server.addRequest("0001", "0000000001", "P", "ANA", "F0003");
  server.addRequest("0001", "0000000002", "P", "ANA", "F0003");
  ClientScreen screen(server, "ANA");
  screen.newRequest();
  screen.newLine("0001", "", "0000000001", 1, 1);
  const Envelope e = screen.confirm();
  ASSERT_TRUE(e.ok) << e.message.toStdString();
  EXPECT_EQ(e.payload.toString(), "00010000000003");
  EXPECT_EQ(count("SOLISUPRI"), 3);
  EXPECT_EQ(server
                .scalar("SELECT COUNT(*) FROM ITEMSOLISUPRI WHERE NRSOLISUPRI = '0000000003' AND "
                        "CDPRODSOLISUP = '0000000001'")
                .toInt(),
            1);
  // The stored ones are as they were: no line was added to them.
  EXPECT_EQ(
      server.scalar("SELECT COUNT(*) FROM ITEMSOLISUPRI WHERE NRSOLISUPRI <> '0000000003'").toInt(),
      0);
}

// A line whose product the request has already, stored or earlier in the same confirm, refuses the
// whole confirm; of two faults the first line's refuses.
TEST_F(ConfirmTest, AProductTwiceInARequestIsRefusedInLineOrder) {
  server.addRequest("0001", "0000000007", "P", "ANA", "F0003");
  server.addItem("0001", "0000000007", "0000000001", 1, 10);
  server.addRequest("0001", "0000000008", "L", "ANA", "F0003");
  struct Line {
    const char* number;  // empty: the new request's
    const char* product;
  };
  // The cases come in pairs with the same two faults in opposite order, so a check that looks for
  // one kind of fault across all lines first would give the wrong message in one of them. For a
  // new request the message names the number it was about to get, which is 0000000001 in each case
  // because no earlier refusal kept it.
  const struct {
    const char* what;
    bool newRequest;
    std::vector<Line> lines;
    const char* message;
  } cases[] = {
      {"twice in a new request",
       true,
       {{"", "0000000001"}, {"", "0000000001"}},
       "O produto 0000000001 já consta da solicitação 0001/0000000001."},
      {"already stored in the request",
       false,
       {{"0000000007", "0000000001"}},
       "O produto 0000000001 já consta da solicitação 0001/0000000007."},
      {"new lines, then one already stored",
       false,
       {{"0000000007", "0000000002"}, {"0000000007", "0000000003"}, {"0000000007", "0000000001"}},
       "O produto 0000000001 já consta da solicitação 0001/0000000007."},
      {"twice, then a line of a released request",
       true,
       {{"", "0000000002"}, {"", "0000000002"}, {"0000000008", "0000000003"}},
       "O produto 0000000002 já consta da solicitação 0001/0000000001."},
      {"a line of a released request, then twice",
       true,
       {{"0000000008", "0000000003"}, {"", "0000000002"}, {"", "0000000002"}},
       "Solicitação está Liberada."},
      {"twice, then a product that is not registered",
       false,
       {{"0000000007", "0000000001"}, {"0000000007", "9999999999"}},
       "O produto 0000000001 já consta da solicitação 0001/0000000007."},
      {"a product that is not registered, then twice",
       false,
       {{"0000000007", "9999999999"}, {"0000000007", "0000000001"}},
       "Campo CDPRODSOLISUP: o código \"9999999999\" não está cadastrado (produto)."},
  };
  for (const auto& c : cases) {
    // A screen per case starts with empty change logs; a shared one would send the refused lines
    // of the case before again.
    ClientScreen screen(server, "ANA");
    if (c.newRequest) screen.newRequest();
    for (const Line& line : c.lines)
      screen.newLine("0001", line.number, line.product, 1, 1);
    const Envelope e = screen.confirm();
    EXPECT_FALSE(e.ok) << c.what;
    EXPECT_EQ(e.message, QString::fromUtf8(c.message)) << c.what;
    // The two requests and the one line stored at the start; neither a new request nor the good
    // lines ahead of the faulty one remain.
    EXPECT_EQ(count("SOLISUPRI"), 2) << c.what;
    EXPECT_EQ(count("ITEMSOLISUPRI"), 1) << c.what;
  }
  // No number was used up by the refused ones.
  ClientScreen screen(server, "ANA");
  screen.newRequest();
  screen.newLine("0001", "", "0000000001", 1, 1);
  EXPECT_EQ(screen.confirm().payload.toString(), "00010000000001");
}

TEST_F(ConfirmTest, DeletingARequestDeletesItsLines) {
  server.addRequest("0001", "0000000007", "P", "ANA", "F0003");
  server.addItem("0001", "0000000007", "0000000001", 1, 10);
  server.addItem("0001", "0000000007", "0000000002", 1, 10);
  // A second request with the same product, to show that the deletion goes by request and leaves
  // the lines of others alone.
  server.addRequest("0001", "0000000008", "P", "ANA", "F0003");
  server.addItem("0001", "0000000008", "0000000001", 1, 10);
  ClientScreen screen(server, "ANA");
  screen.list();
  ASSERT_TRUE(screen.locate("0001", "0000000007"));
  // The screen deletes just the header and has not loaded the lines, so it is the server that must
  // remove them.
  screen.requests.Delete();
  const Envelope e = screen.sendRequests();
  ASSERT_TRUE(e.ok) << e.message.toStdString();
  EXPECT_EQ(count("SOLISUPRI"), 1);
  EXPECT_EQ(count("ITEMSOLISUPRI"), 1);
}

TEST_F(ConfirmTest, SetItensDeletesALine) {
  server.addRequest("0001", "0000000007", "P", "ANA", "F0003");
  server.addItem("0001", "0000000007", "0000000001", 1, 10);
  server.addItem("0001", "0000000007", "0000000002", 1, 10);
  ClientScreen screen(server, "ANA");
  screen.loadItems("0001", "0000000007");
  // The first line is product 0000000001, so the other one is expected to remain.
  screen.items.First();
  screen.items.Delete();
  const Envelope e = screen.sendItems();
  ASSERT_TRUE(e.ok) << e.message.toStdString();
  EXPECT_EQ(server.scalar("SELECT CDPRODSOLISUP FROM ITEMSOLISUPRI").toString(), "0000000002");
}

TEST_F(ConfirmTest, DeltaForARequestThatNoLongerExistsIsRefused) {
  server.addRequest("0001", "0000000007", "P", "ANA", "F0003");
  ClientScreen screen(server, "ANA");
  screen.list();
  ASSERT_TRUE(screen.locate("0001", "0000000007"));
  screen.requests.Edit();
  screen.requests.FieldByName("DSOBSSOLISUP")->SetAsString("x");
  screen.requests.Post();
  // Removed after the screen listed it. The edit must be refused and must not bring the request
  // back as a new row, hence the count of 0 at the end.
  server.exec("DELETE FROM SOLISUPRI");
  const Envelope e = screen.confirm();
  EXPECT_FALSE(e.ok);
  EXPECT_TRUE(e.message.contains("não existe")) << e.message.toStdString();
  EXPECT_EQ(count("SOLISUPRI"), 0);
}

// Numbers taken one at a time (1) and in blocks per instance (4; Firebird only, elsewhere one
// at a time all the same).
class ConcurrentConfirmTest : public ::testing::TestWithParam<int> {
 protected:
  TestServer server{Storage::FirebirdWhenConfigured,
                    [this](appserver::ServerOptions& o) { o.numberBlock = GetParam(); }};
  int count(const QString& table) { return server.scalar("SELECT COUNT(*) FROM " + table).toInt(); }
  // Blocks are in use with a block size above 1 on Firebird; on SQLite the parameter 4 behaves
  // like 1, and the expectations below depend on this and not on the parameter alone.
  bool usesBlocks() const { return GetParam() > 1 && server.onFirebird(); }
};

TEST_P(ConcurrentConfirmTest, ConfirmsOfOneBranchGetUniqueNumbersAndKeepEveryLine) {
  constexpr int kClients = 8, kEach = 5, kLines = 3;
  // Half the clients go through a second server instance over the same database.
  appserver::AppServer second(server.options());
  second.start();
  // Each client thread writes to its own slot, so no lock is needed, and the slots are read after
  // the joins.
  std::vector<QStringList> keys(kClients);
  std::vector<QString> failures(kClients);
  std::vector<std::thread> clients;
  for (int c = 0; c < kClients; ++c) {
    // `c` is captured by value because the loop goes on changing it while the threads run.
    clients.emplace_back([&, c] {
      ClientScreen screen(server, "ANA", c % 2 ? second.port() : 0);
      for (int n = 0; n < kEach; ++n) {
        // Clears what the previous round left in the data sets and their change logs, so that each
        // confirm sends one request with its three lines.
        screen.requests.EmptyDataSet();
        screen.items.EmptyDataSet();
        screen.requests.MergeChangeLog();
        screen.items.MergeChangeLog();
        screen.newRequest();
        for (int l = 1; l <= kLines; ++l)
          screen.newLine("0001", "", QString::number(l).rightJustified(10, '0'), l, 1);
        const Envelope e = screen.confirm();
        if (!e.ok) failures[c] += e.message;
        keys[c].append(e.payload.toString());
      }
    });
  }
  for (auto& t : clients)
    t.join();
  QSet<QString> unique;
  for (int c = 0; c < kClients; ++c) {
    EXPECT_TRUE(failures[c].isEmpty()) << failures[c].toStdString();
    for (const QString& key : keys[c])
      unique.insert(key);
  }
  // 8 clients with 5 confirms each make 40 different keys, 40 requests and 120 lines. A number
  // given out twice would show as a smaller set.
  EXPECT_EQ(unique.size(), kClients * kEach);
  EXPECT_EQ(count("SOLISUPRI"), kClients * kEach);
  EXPECT_EQ(count("ITEMSOLISUPRI"), kClients * kEach * kLines);
  // The numbers are padded with zeros to ten characters, so the greatest text is also the greatest
  // number.
  const int highest = server.scalar("SELECT MAX(NRSOLISUPRI) FROM SOLISUPRI").toInt();
  if (usesBlocks()) {
    // Each instance may hold the rest of one block.
    EXPECT_GE(highest, kClients * kEach);
    // With blocks of 4 an instance can leave up to 3 numbers unused, so two instances may reach 40
    // + 2 × 3 = 46.
    EXPECT_LE(highest, kClients * kEach + 2 * (GetParam() - 1));
  } else {
    // Taken one at a time, the numbers have no gaps, so the highest equals the count of requests.
    EXPECT_EQ(highest, kClients * kEach);
  }
}

TEST_P(ConcurrentConfirmTest, ARefusedConfirmGivesItsNumberBack) {
  ClientScreen screen(server, "ANA");
  const auto confirmOne = [&](const QString& product) {
    screen.requests.EmptyDataSet();
    screen.items.EmptyDataSet();
    screen.requests.MergeChangeLog();
    screen.items.MergeChangeLog();
    screen.newRequest();
    screen.newLine("0001", "", product, 1, 1);
    return screen.confirm();
  };
  EXPECT_EQ(confirmOne("0000000001").payload.toString(), "00010000000001");
  // The request is inserted, then its line names no product: the whole confirm is undone.
  EXPECT_FALSE(confirmOne("9999999999").ok);
  // The refused confirm in between had already been given 0000000002. It has to be free again for
  // this one, with blocks as well as without.
  EXPECT_EQ(confirmOne("0000000002").payload.toString(), "00010000000002");
  // With blocks of 4 the first confirm reserves 1 to 4 at once, so the table already says 4 after
  // two requests; without them it says 2.
  EXPECT_EQ(server.scalar("SELECT NRULTSOLI FROM SEQSOLISUPRI WHERE CDFILISOLI = '0001'").toInt(),
            usesBlocks() ? GetParam() : 2);
}

INSTANTIATE_TEST_SUITE_P(NumberBlocks, ConcurrentConfirmTest, ::testing::Values(1, 4),
                         [](const auto& info) { return "Block" + std::to_string(info.param); });

}  // namespace
}  // namespace rqm::testing

namespace rqm::testing {
namespace {

TEST_F(ConfirmTest, EveryReferenceOfANewRequestMustExistAndServerColumnsAreRefused) {
  // The first six rows name a code that is not registered. The last two set columns that belong to
  // the server, which a client may not fill in even on a new request.
  const struct {
    const char* field;
    const char* value;
    const char* message;  // the field the refusal names
  } cases[] = {
      {"CDFILISOLI", "0999", "CDFILISOLI"},    {"CDFILAPROVSOLI", "0999", "CDFILAPROVSOLI"},
      {"CDCENTCUST", "9999", "CDCENTCUST"},    {"CDTIPOSUPRI", "999", "CDTIPOSUPRI"},
      {"CDFORNBENEF", "F9999", "CDFORNBENEF"}, {"CDCLIENTE", "C9999", "CDCLIENTE"},
      {"IDSITUSOLISUP", "A", "IDSITUSOLISUP"}, {"INFOSOLISUPRI", "x", "INFOSOLISUPRI"},
  };
  for (const auto& c : cases) {
    ClientScreen screen(server, "ANA");
    screen.newRequest();
    screen.requests.Edit();
    // The row is edited before it is confirmed, so the server still receives a single inserted
    // request that carries the changed value.
    ClientScreen::set(screen.requests, c.field, c.value);
    screen.requests.Post();
    const Envelope e = screen.confirm();
    EXPECT_FALSE(e.ok) << c.field;
    EXPECT_TRUE(e.message.contains(c.message)) << c.field << ": " << e.message.toStdString();
  }
  {
    ClientScreen screen(server, "ANA");
    screen.newRequest();
    screen.newLine("0001", "", "9999999999", 1, 1);
    const Envelope e = screen.confirm();
    EXPECT_FALSE(e.ok);
    EXPECT_TRUE(e.message.contains("CDPRODSOLISUP")) << e.message.toStdString();
  }
  {
    // An operator who does not exist cannot sign in, so nothing reaches the tables.
    ClientScreen screen(server, "NINGUEM");
    screen.newRequest();
    // The refused sign-in surfaces as an exception from the call, not as an envelope with `ok`
    // false. Without the ADD_FAILURE, a confirm that was answered would let the test pass.
    try {
      screen.confirm();
      ADD_FAILURE() << "an unknown operator's confirm was answered";
    } catch (const net::RemoteCallError& e) {
      EXPECT_TRUE(e.Message().contains("Operador ou senha inválidos."))
          << e.Message().toStdString();
    }
  }
  // Covers the whole test: none of the refused confirms left a request or a line, not even the one
  // whose header was fine and whose product was unknown.
  EXPECT_EQ(count("SOLISUPRI"), 0);
  EXPECT_EQ(count("ITEMSOLISUPRI"), 0);
}

}  // namespace
}  // namespace rqm::testing
