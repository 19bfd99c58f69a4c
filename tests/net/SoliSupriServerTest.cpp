/*
 * Checks what the screen's server interface does to the client's record sets after each kind of
 * answer. A test changes the requests or items, sends them through remote, then compares the
 * pending changes with what the database holds. Accepted changes are merged; a refusal shows the
 * server's message and ends in EAbort; a broken connection ends in RemoteCallError with no
 * message. The operator settings, the busy animation and the registered user interface are shared
 * beyond one object, so SetUp and TearDown put them in place and clear them in a fixed order.
 */
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>

#include "host/forms/UserInterfacePort.h"
#include "host/net/HttpRpcTransport.h"
#include "host/services/Ambiente.h"
#include "host/services/ScriptedUserInterface.h"
#include "host/services/Showavi.h"
#include "screen/SoliSupriServer.h"
#include "support/ClientScreen.h"
#include "tests/net/FakeRpcServer.h"

namespace rqm::testing {
namespace {

using Kind = ScriptedUserInterface::Kind;

// Passes every call on to the server and loses the answers of the first `drops` confirms, as a
// connection that breaks after the call went out does.
class DroppingTransport : public net::RpcTransport {
 public:
  // The counter and the key list belong to the test and are held by reference, so they must be
  // alive during each post(). They also keep their values if the connection builds another
  // transport.
  DroppingTransport(const net::TransportSettings& settings, int& drops, QStringList& keys)
      : real_(settings), drops_(drops), keys_(keys) {}
  QByteArray post(const QByteArray& body, const QString& operatorCode) override {
    // The real post comes first, so the server has already carried out the confirm when its answer
    // is thrown away. Throwing earlier would model a lost request instead.
    const QByteArray answer = real_.post(body, operatorCode);
    const QJsonObject call = QJsonDocument::fromJson(body).object();
    if (call["method"] == "ConfirmaSoli") {
      // The third argument of the confirm is its key. It is recorded before the drop is decided,
      // so the attempts whose answers are lost are listed too.
      keys_.append(call["params"].toArray()[2].toString());
      if (drops_ > 0) {
        --drops_;
        throw net::NoAnswer("conexão interrompida");
      }
    }
    return answer;
  }
  // The remaining calls are handed on unchanged, so that sign-in and session reach the same
  // transport that carries the calls.
  void probe() override { real_.probe(); }
  QByteArray signIn(const QByteArray& body) override { return real_.signIn(body); }
  void setSession(const QString& session) override { real_.setSession(session); }

 private:
  net::HttpRpcTransport real_;
  int& drops_;
  QStringList& keys_;
};

// The screen's server interface against a real server, with the scripted user interface.
class SoliSupriServerTest : public ::testing::Test {
 protected:
  // Declaration order matters: sets is built from server, and since members are destroyed in
  // reverse, server outlives both sets and remote.
  TestServer server;
  ScriptedUserInterface ui;
  std::unique_ptr<TSoliSupriServer> remote;
  ClientScreen sets{server, "ANA"};  // the screen's record sets (its own connection is unused)

  // The user interface is registered before the client connects. Request 7 is ANA's and has two
  // items, request 8 is JOAO's and has none; the counts in the tests start from these two requests
  // and two items.
  void SetUp() override {
    setUserInterface(&ui);
    useOperator("ANA", server.port());
    server.addRequest("0001", "0000000007", "P", "ANA", "F0003");
    server.addItem("0001", "0000000007", "0000000001", 1, 10);
    server.addItem("0001", "0000000007", "0000000002", 2, 10);
    server.addRequest("0001", "0000000008", "P", "JOAO", "F0003");
  }
  // The client goes first, while the server and the interface still exist. The pointer to ui is
  // cleared last because ui is a member and ends with the fixture.
  void TearDown() override {
    remote.reset();
    Showavi::DeactiveShowAvi();
    ui.verifyDone();
    setUserInterface(nullptr);
  }
  // The settings must be in place before the client is created and connected. A test may call this
  // again to move to another server; the earlier client is then replaced.
  void useOperator(const QString& op, int port) {
    Ambiente::Settings settings;
    settings.operador = op;
    settings.senha = TestServer::password(op);
    settings.webURL = "127.0.0.1";
    settings.webPort = port;
    Ambiente::Configure(settings);
    remote = std::make_unique<TSoliSupriServer>();
    remote->Conecta();
  }
  // Blank filters and null dates, so both requests of the fixture end up in the set.
  void list() {
    QString a, b, c;
    remote->GetFiltroSoliSupri(a, b, c, {}, {}, Ambiente::Operador(), sets.requests);
  }
  // Keeps just the switching on and off of the animation, in order, so that a test can compare it
  // whatever messages were shown in between.
  QList<Kind> busyRecord() const {
    QList<Kind> kinds;
    for (const auto& s : ui.shown())
      if (s.kind == Kind::BusyOn || s.kind == Kind::BusyOff) kinds.append(s.kind);
    return kinds;
  }
};

TEST_F(SoliSupriServerTest, ListItemsAndProposalsLoadTheRecordSets) {
  QString types, suppliers, situations = "_P";
  remote->GetFiltroSoliSupri(types, suppliers, situations, {}, {}, "ANA", sets.requests);
  EXPECT_EQ(situations, "_P");
  EXPECT_EQ(sets.requests.RecordCount(), 2);  // ANA's own, and JOAO's of type 001 open to her
  remote->getItens("0001", "0000000007", sets.items);
  EXPECT_EQ(sets.items.RecordCount(), 2);
  // A blank key is no error: it empties the set, where a refused key leaves the old lines in
  // place.
  remote->getItens("", "", sets.items);
  EXPECT_EQ(sets.items.RecordCount(), 0);
  TClientDataSet qryProposta;
  // The set gets its fields before CreateDataSet(), and the load then fills the set that exists.
  qryProposta.AddField("NRPROPOSFAS", TFieldType::ftString, 20);
  qryProposta.AddField("NRVERPROPFAS", TFieldType::ftString, 2);
  qryProposta.AddField("CDTIPOSERV", TFieldType::ftString, 3);
  qryProposta.AddField("NMTIPOSERV", TFieldType::ftString, 80);
  qryProposta.AddField("NRSERVPROP", TFieldType::ftString, 3);
  qryProposta.CreateDataSet();
  remote->getProposta("0000012345", qryProposta);
  EXPECT_EQ(qryProposta.RecordCount(), 3);
  // The list shows the busy animation; items and proposals do not.
  EXPECT_EQ(busyRecord(), (QList<Kind>{Kind::BusyOn, Kind::BusyOff}));
}

TEST_F(SoliSupriServerTest, ConfirmStoresBothSetsMergesThemAndGivesTheKey) {
  sets.newRequest();
  // The request number is left blank, as the server assigns it when the request is stored.
  sets.newLine("0001", "", "0000000003", 1, 5);
  const QString key = remote->ConfirmaSoli(sets.requests, sets.items);
  // The key is four characters of branch followed by ten of number: "0001" and "0000000001".
  // Numbering gives 1 here although requests 7 and 8 exist.
  EXPECT_EQ(key, "00010000000001");
  EXPECT_EQ(sets.requests.ChangeCount(), 0);
  EXPECT_EQ(sets.items.ChangeCount(), 0);
  QString branch, number;
  TSoliSupriServer::splitKey(key, branch, number);
  EXPECT_EQ(branch, "0001");
  EXPECT_EQ(number, "0000000001");
  // The line was sent without a number, so finding it under the new one shows that the server
  // filled it in for the items as well.
  EXPECT_EQ(
      server.scalar("SELECT COUNT(*) FROM ITEMSOLISUPRI WHERE NRSOLISUPRI = '0000000001'").toInt(),
      1);
  EXPECT_FALSE(Showavi::Ativa());
  // With nothing pending the confirm is still made, with two nulls.
  EXPECT_EQ(remote->ConfirmaSoli(sets.requests, sets.items), "");
}

TEST_F(SoliSupriServerTest, RefusedConfirmUndoesOnlyTheRequestChanges) {
  list();
  ASSERT_TRUE(sets.locate("0001", "0000000008"));  // JOAO's: ANA may not change it
  sets.requests.Edit();
  sets.requests.FieldByName("DSOBSSOLISUP")->SetAsString("not mine");
  sets.requests.Post();
  sets.loadItems("0001", "0000000007");
  sets.newLine("0001", "0000000007", "0000000004", 1, 1);
  // Scripted before the call, because the message is shown while the call runs. EAbort then tells
  // the caller that the user has already been informed.
  ui.expectError("Operador não tem permissão para alterar a solicitação de suprimento.");
  EXPECT_THROW(remote->ConfirmaSoli(sets.requests, sets.items), EAbort);
  EXPECT_EQ(sets.requests.ChangeCount(), 0);
  ASSERT_TRUE(sets.locate("0001", "0000000008"));
  EXPECT_EQ(sets.requests.FieldByName("DSOBSSOLISUP")->AsString(), "obs");
  // The new line stays pending while the request's edit is undone: the two sets are treated
  // differently after a refusal.
  EXPECT_EQ(sets.items.ChangeCount(), 1);
  EXPECT_FALSE(Showavi::Ativa());
  // Still the two items of the fixture, so nothing of the refused confirm was stored.
  EXPECT_EQ(server.scalar("SELECT COUNT(*) FROM ITEMSOLISUPRI").toInt(), 2);
}

TEST_F(SoliSupriServerTest, DeletionsAreSentAndMergedOrUndoneWhenRefused) {
  list();
  ASSERT_TRUE(sets.locate("0001", "0000000007"));
  // Delete() just records the deletion in the client set; SetSoliSupri sends it. On success
  // ChangeCount falls to 0 and the database keeps request 8 alone.
  sets.requests.Delete();
  remote->SetSoliSupri(sets.requests);
  EXPECT_EQ(sets.requests.ChangeCount(), 0);
  EXPECT_EQ(server.scalar("SELECT COUNT(*) FROM SOLISUPRI").toInt(), 1);

  ASSERT_TRUE(sets.locate("0001", "0000000008"));
  sets.requests.Delete();
  ui.expectError("Operador não tem permissão para alterar a solicitação de suprimento.");
  EXPECT_THROW(remote->SetSoliSupri(sets.requests), EAbort);
  EXPECT_TRUE(sets.locate("0001", "0000000008"));  // the deleted request is back
  EXPECT_EQ(sets.requests.ChangeCount(), 0);
}

TEST_F(SoliSupriServerTest, ItemDeletionIsSentOrComesBack) {
  sets.loadItems("0001", "0000000007");
  sets.items.First();
  sets.items.Delete();
  remote->SetItens(sets.items);
  EXPECT_EQ(sets.items.RecordCount(), 1);
  EXPECT_EQ(sets.items.ChangeCount(), 0);
  EXPECT_EQ(server.scalar("SELECT COUNT(*) FROM ITEMSOLISUPRI").toInt(), 1);

  // Someone else deletes the request meanwhile: the server refuses, the line comes back.
  server.exec("DELETE FROM ITEMSOLISUPRI");
  server.exec("DELETE FROM SOLISUPRI WHERE NRSOLISUPRI = '0000000007'");
  // The rows were removed straight in the database, so the client set still holds its one
  // remaining line and can delete it.
  sets.items.First();
  sets.items.Delete();
  ui.expectError("A solicitação 0001/0000000007 não existe (foi excluída por outro usuário?).");
  EXPECT_THROW(remote->SetItens(sets.items), EAbort);
  EXPECT_EQ(sets.items.RecordCount(), 1);
  EXPECT_EQ(sets.items.ChangeCount(), 0);
}

TEST_F(SoliSupriServerTest, RefusedReadsKeepWhatTheSetsHeld) {
  list();
  sets.loadItems("0001", "0000000007");
  QString types = "'001", suppliers, situations;
  // The opening quote is not closed. The text has four characters, so the fault is reported at
  // position 5, just past its end.
  ui.expectError("A lista de tipos de suprimento está mal formada (posição 5).");
  EXPECT_THROW(
      remote->GetFiltroSoliSupri(types, suppliers, situations, {}, {}, "ANA", sets.requests),
      EAbort);
  EXPECT_EQ(sets.requests.RecordCount(), 2);
  // "00001" has five characters where the branch takes four. The refusal comes before the set is
  // touched, which keeps its two lines.
  ui.expectError("O valor de CDFILISOLI tem mais de 4 caracteres.");
  EXPECT_THROW(remote->getItens("00001", "1", sets.items), EAbort);
  EXPECT_EQ(sets.items.RecordCount(), 2);
  EXPECT_FALSE(Showavi::Ativa());
}

TEST_F(SoliSupriServerTest, ServerGoneTakesTheCleanUpPathWithoutAReport) {
  list();
  ASSERT_TRUE(sets.locate("0001", "0000000007"));
  sets.requests.Delete();
  server.server().stop();
  // No error is scripted here, since a lost connection is not reported by this class. The caller
  // gets RemoteCallError, and the deletion is undone as after a refusal.
  EXPECT_THROW(remote->SetSoliSupri(sets.requests), net::RemoteCallError);
  EXPECT_TRUE(sets.locate("0001", "0000000007"));
  EXPECT_EQ(sets.requests.ChangeCount(), 0);

  sets.requests.Edit();
  sets.requests.FieldByName("DSOBSSOLISUP")->SetAsString("x");
  sets.requests.Post();
  sets.newLine("0001", "0000000007", "0000000004", 1, 1);
  EXPECT_THROW(remote->ConfirmaSoli(sets.requests, sets.items), net::RemoteCallError);
  EXPECT_EQ(sets.requests.ChangeCount(), 0);
  // Same rule as for a refusal: the request's change is undone and the new line stays pending.
  EXPECT_EQ(sets.items.ChangeCount(), 1);
  EXPECT_THROW(remote->EnviaEmail("0001", "0000000007", "F0003", "P", "ANA"), net::RemoteCallError);
  EXPECT_FALSE(Showavi::Ativa());
  EXPECT_TRUE(ui.shownTexts(Kind::Error).isEmpty());
}

TEST_F(SoliSupriServerTest, ConfirmWhoseAnswerIsLostIsSentOnceMoreWithItsKey) {
  int drops = 1;
  QStringList keys;
  remote->netSoliSupri.Transport = [&](const net::TransportSettings& settings) {
    return std::make_unique<DroppingTransport>(settings, drops, keys);
  };
  // Drops the connection made in SetUp, which still has the ordinary transport; the confirm then
  // opens a new one through the function above.
  remote->netSoliSupri.Close();
  const auto stored = [&] { return server.scalar("SELECT COUNT(*) FROM SOLISUPRI").toInt(); };
  sets.newRequest();
  sets.newLine("0001", "", "0000000001", 1, 1);
  const QString key = remote->ConfirmaSoli(sets.requests, sets.items);
  EXPECT_EQ(key.size(), 14);
  // The first post lost its answer and the second got through. Both carry the same key, so the
  // server stores one request, not two.
  ASSERT_EQ(keys.size(), 2);
  EXPECT_EQ(keys[0], keys[1]);
  EXPECT_EQ(stored(), 3);  // the two of the fixture and this one, once
  EXPECT_EQ(sets.requests.ChangeCount(), 0);
  EXPECT_EQ(sets.items.ChangeCount(), 0);

  // Both answers lost: a failure for the caller, the clean-up runs, and still one request.
  drops = 2;
  sets.newRequest();
  // One repeat is all a confirm gets. The two attempts use up both drops, which brings the
  // recorded keys from two to four.
  EXPECT_THROW(remote->ConfirmaSoli(sets.requests, sets.items), net::RemoteCallError);
  ASSERT_EQ(keys.size(), 4);
  EXPECT_EQ(keys[2], keys[3]);
  // A new confirm needs a new key, or the server could take it for a repeat of the earlier one.
  EXPECT_NE(keys[2], keys[0]);
  // The count goes from 3 to 4 although the caller saw a failure: the server had stored the
  // request, while the client set has undone it.
  EXPECT_EQ(stored(), 4);
  EXPECT_EQ(sets.requests.ChangeCount(), 0);
  EXPECT_FALSE(Showavi::Ativa());
}

TEST_F(SoliSupriServerTest, TimeoutTakesTheCleanUpPath) {
  FakeRpcServer slow(
      [](const QJsonObject&) {
        return QJsonObject{{"value", QJsonObject{{"ok", true}}}};
      },
      1000);
  useOperator("ANA", slow.port());
  // The fake answers after 1000, well past this limit, so the confirm fails by timeout although
  // the server is there.
  remote->netSoliSupri.ReadTimeout = 150;
  remote->netSoliSupri.Close();  // settings take effect at the next opening
  sets.newRequest();
  EXPECT_THROW(remote->ConfirmaSoli(sets.requests, sets.items), net::RemoteCallError);
  // Nothing was listed before, so undoing the insertion leaves the set empty.
  EXPECT_EQ(sets.requests.RecordCount(), 0);  // the new request is gone again
  EXPECT_FALSE(Showavi::Ativa());
  // The fake is a local variable and is gone before TearDown runs, so the client that points at it
  // is dropped here first.
  remote.reset();
}

TEST_F(SoliSupriServerTest, ShortKeysAndMailAnswersAreTakenAsTheyCome) {
  // The fake's handler reads both values by reference, so each case can change the next answer
  // without a new server.
  QJsonValue payload = "0001";
  QJsonValue mail = "ok";
  FakeRpcServer fake([&](const QJsonObject& call) {
    if (call["method"] == "EnviaEmail") return QJsonObject{{"value", mail}};
    return QJsonObject{{"value", QJsonObject{{"ok", true}, {"payload", payload}}},
                       {"out", QJsonArray{QJsonValue::Null, QJsonValue::Null}}};
  });
  useOperator("ANA", fake.port());
  // The first four characters are the branch and up to ten more are the number. Short keys give
  // short or blank parts instead of an error, and in the last case the fifteenth character, "1",
  // is cut off.
  const struct {
    const char *key, *branch, *number;
  } cases[] = {{"0001", "0001", ""},
               {"00", "00", ""},
               {"", "", ""},
               {"00010000000042", "0001", "0000000042"},
               {"000100000000421", "0001", "0000000042"}};
  for (const auto& c : cases) {
    payload = c.key;
    QString branch, number;
    TSoliSupriServer::splitKey(remote->ConfirmaSoli(sets.requests, sets.items), branch, number);
    EXPECT_EQ(branch, c.branch) << c.key;
    EXPECT_EQ(number, c.number) << c.key;
  }
  EXPECT_EQ(remote->EnviaEmail("0001", "1", "F", "P", "ANA"), "ok");
  EXPECT_EQ(fake.last().operatorHeader, "ANA");
  remote.reset();
}

// The animation is started by the caller, not by the mail call. One on and one off in the record
// show that EnviaEmail neither started a second one nor ended the caller's.
TEST_F(SoliSupriServerTest, MailIsSentAndTheAnimationOfTheCallerStays) {
  Showavi::ActiveShowAvi(nullptr, 1);
  EXPECT_EQ(remote->EnviaEmail("0001", "0000000007", "F0003", "P", "ANA"), "OK");
  EXPECT_TRUE(Showavi::Ativa());
  Showavi::DeactiveShowAvi();
  EXPECT_EQ(busyRecord(), (QList<Kind>{Kind::BusyOn, Kind::BusyOff}));
}

}  // namespace
}  // namespace rqm::testing
