/*
 * Drives edits through the client screen against a test server and compares both the answer and
 * what the database holds afterwards. A parameterised test takes one table row at a time: the
 * request's situation, the operator and the action decide whether the change should be accepted.
 * The rows share one server, so the reseeding at the start of each run is what keeps them
 * independent. Two further tests use servers of their own for a lost sign-in and for a request
 * raised in another operator's name.
 */
#include <gtest/gtest.h>

#include "support/ClientScreen.h"

namespace rqm::testing {
namespace {

// PrintTo indexes its names by these values, so a new action goes at the same position in both
// lists and needs its own case in the test's switch.
enum class Action { EditHeader, Delete, AddLine, EditLine };

struct RightsCase {
  const char* situation;
  const char* op;
  Action action;
  bool allowed;
  const char* message;  // when refused; empty: any
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// RightsCase. A failing row then reads like P_JOAO_Delete.
void PrintTo(const RightsCase& c, std::ostream* out) {
  static const char* actions[] = {"EditHeader", "Delete", "AddLine", "EditLine"};
  *out << c.situation << "_" << c.op << "_" << actions[int(c.action)];
}

const char* kNoRight = "Operador não tem permissão para alterar a solicitação de suprimento.";

// The request 0001/0000000007 is raised by ANA for supplier F0001, whose approving manager is
// CARLOS; JOAO may see it (type 001) but has no right on it.
class RightsTest : public ::testing::TestWithParam<RightsCase> {
 protected:
  static TestServer* server;
  static void SetUpTestSuite() { server = new TestServer(Storage::FirebirdWhenConfigured); }
  static void TearDownTestSuite() { delete server; }
};
TestServer* RightsTest::server = nullptr;

TEST_P(RightsTest, ServerAppliesOnlyWhatTheScreenAllows) {
  const RightsCase& c = GetParam();
  // Lines go before requests, so that no line is left without its request.
  server->exec("DELETE FROM ITEMSOLISUPRI");
  server->exec("DELETE FROM SOLISUPRI");
  server->addRequest("0001", "0000000007", c.situation, "ANA", "F0001");
  server->addItem("0001", "0000000007", "0000000001", 1, 10);
  ClientScreen screen(*server, c.op);
  screen.list();
  // The edits below act on the current row, so there is no point in going on unless the request
  // was found.
  ASSERT_TRUE(screen.locate("0001", "0000000007"));
  screen.loadItems("0001", "0000000007");
  Envelope e;
  switch (c.action) {
    case Action::EditHeader:
      screen.requests.Edit();
      screen.requests.FieldByName("DSOBSSOLISUP")->SetAsString("changed");
      screen.requests.Post();
      e = screen.confirm();
      break;
    case Action::Delete:
      screen.requests.Delete();
      e = screen.sendRequests();
      break;
    case Action::AddLine:
      screen.newLine("0001", "0000000007", "0000000002", 1, 1);
      e = screen.confirm();
      break;
    case Action::EditLine:
      screen.items.First();
      screen.items.Edit();
      screen.items.FieldByName("QTPRODSOLISUP")->SetAsFloat(5);
      screen.items.Post();
      e = screen.sendItems();
      break;
  }
  EXPECT_EQ(e.ok, c.allowed) << e.message.toStdString();
  if (!c.allowed && *c.message) {
    EXPECT_EQ(e.message, QString::fromUtf8(c.message));
  }
  // Each action breaks one of these conditions when applied: a changed or deleted header leaves 0
  // requests with 'obs', an added line makes 2 lines, an edited one holds 5 instead of 1.
  const bool unchanged =
      server->scalar("SELECT COUNT(*) FROM SOLISUPRI WHERE DSOBSSOLISUP = 'obs'").toInt() == 1 &&
      server->scalar("SELECT COUNT(*) FROM ITEMSOLISUPRI").toInt() == 1 &&
      server->scalar("SELECT QTPRODSOLISUP FROM ITEMSOLISUPRI").toDouble() == 1.0;
  // Fails both for a refused change that was written all the same and for an accepted one that
  // left no trace.
  EXPECT_EQ(unchanged, !c.allowed);
}

// In P the requester and the manager may both change the request; in A only CARLOS may, and even
// he may not delete it; the L and C rows are refused whoever asks.
INSTANTIATE_TEST_SUITE_P(
    Cases, RightsTest,
    ::testing::Values(
        RightsCase{"P", "ANA", Action::EditHeader, true, ""},
        RightsCase{"P", "CARLOS", Action::EditHeader, true, ""},
        RightsCase{"P", "JOAO", Action::EditHeader, false, kNoRight},
        RightsCase{"P", "ANA", Action::Delete, true, ""},
        RightsCase{"P", "CARLOS", Action::Delete, true, ""},
        RightsCase{"P", "JOAO", Action::Delete, false, kNoRight},
        RightsCase{"P", "ANA", Action::AddLine, true, ""},
        RightsCase{"P", "JOAO", Action::AddLine, false, kNoRight},
        RightsCase{"P", "JOAO", Action::EditLine, false, kNoRight},
        RightsCase{"A", "ANA", Action::EditHeader, false, kNoRight},
        RightsCase{"A", "CARLOS", Action::EditHeader, true, ""},
        RightsCase{"A", "CARLOS", Action::AddLine, true, ""},
        RightsCase{"A", "CARLOS", Action::EditLine, true, ""},
        RightsCase{"A", "ANA", Action::EditLine, false, kNoRight},
        RightsCase{"A", "CARLOS", Action::Delete, false, ""},
        RightsCase{"L", "CARLOS", Action::EditHeader, false, "Solicitação está Liberada."},
        RightsCase{"L", "ANA", Action::AddLine, false, "Solicitação está Liberada."},
        RightsCase{"L", "CARLOS", Action::Delete, false, ""},
        RightsCase{"C", "CARLOS", Action::EditLine, false, "Solicitação está Concluída."},
        RightsCase{"C", "ANA", Action::Delete, false, ""}));

TEST(RightsWithoutOperator, ChangesNeedASignedInOperator) {
  TestServer server;
  server.addRequest("0001", "0000000007", "P", "ANA", "F0001");
  ClientScreen screen(server, "ANA");
  screen.list();
  ASSERT_TRUE(screen.locate("0001", "0000000007"));
  // Marks the deletion in the screen's own data; it goes to the server only with sendRequests.
  screen.requests.Delete();
  // Naming the operator is not signing in.
  screen.connection->Password.clear();
  // With the session dropped and no password left, the connection has nothing to sign in with
  // again.
  screen.connection->Close();
  try {
    screen.sendRequests();
    ADD_FAILURE() << "the deletion went through without a session";
  } catch (const net::RemoteCallError& e) {
    EXPECT_TRUE(e.Message().contains("-32010")) << e.Message().toStdString();
  }
  EXPECT_EQ(server.scalar("SELECT COUNT(*) FROM SOLISUPRI").toInt(), 1);
}

TEST(RightsWithoutOperator, ANewRequestCannotBeRaisedInAnotherOperatorsName) {
  TestServer server;
  ClientScreen screen(server, "JOAO");
  screen.newRequest();
  screen.requests.Edit();
  // Overwrites the requester after newRequest has filled the row, so only the server's own check
  // can stop it.
  screen.requests.FieldByName("CDOPERSOLI")->SetAsString("ANA");
  screen.requests.Post();
  screen.newLine("0001", "", "0000000001", 1, 1);
  EXPECT_FALSE(screen.confirm().ok);
  EXPECT_EQ(server.scalar("SELECT COUNT(*) FROM SOLISUPRI").toInt(), 0);
}

}  // namespace
}  // namespace rqm::testing
