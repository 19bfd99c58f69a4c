// Who may call: sign-in, sessions, the limits on sign-in and notices, and reading only what the
// operator's filter would show him.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <atomic>
#include <thread>

#include "appserver/ServerCommandLine.h"
#include "appserver/access/Passwords.h"
#include "appserver/rpc/Refusal.h"
#include "host/db/SqlConnection.h"
#include "support/ClientScreen.h"
#include "support/RawHttp.h"

namespace rqm::testing {
namespace {

// Builds a request body by hand, so that the tests can pair it with headers the normal client
// would not send.
QByteArray call(const QString& method, const QJsonArray& params) {
  return QJsonDocument(
             QJsonObject{{"jsonrpc", "2.0"}, {"id", 1}, {"method", method}, {"params", params}})
      .toJson(QJsonDocument::Compact);
}

// Gives 0 when the answer has no error, because Qt's missing members convert to empty values.
int errorCode(const RawAnswer& answer) {
  return answer.body["error"].toObject()["code"].toInt();
}

// Empty when the value is missing or is a plain string, so reading "ok" from it then gives false.
QJsonObject resultValue(const RawAnswer& answer) {
  return answer.body["result"].toObject()["value"].toObject();
}

// A request of ANA's with one line, and a new request's delta as the screen sends it.
class SessionTest : public ::testing::Test {
 protected:
  TestServer server;
  void SetUp() override {
    server.addRequest("0001", "0000000007", "P", "ANA", "F0003", "004");
    server.addItem("0001", "0000000007", "0000000001", 1, 10);
  }
  int requests() { return server.scalar("SELECT COUNT(*) FROM SOLISUPRI").toInt(); }
  // Takes the delta without confirming it, so the database gains no request. Callers can then post
  // it under another operator's session or with none.
  QJsonObject newRequestDelta(const QString& op) {
    ClientScreen screen(server, op);
    screen.newRequest();
    return screen.requests.Delta().toJsonObject();
  }
};

TEST_F(SessionTest, EveryMethodNeedsALiveSession) {
  const QJsonObject delta = newRequestDelta("ANA");
  const QByteArray calls[] = {
      call("GetFiltroSoliSupri", {"", "", "", QJsonValue::Null, QJsonValue::Null, "ANA"}),
      call("getItens", {"0001", "0000000007"}),
      call("getProposta", {""}),
      call("EnviaEmail", {"0001", "0000000007", "F0003", "P", "ANA"}),
      call("ConfirmaSoli", {delta, QJsonValue::Null}),
      call("SetSoliSupri", {delta}),
      call("SetItens", {QJsonValue::Null})};
  // Signing in first also puts a row in SESSAOOPER, which the stored-id caller below needs.
  const httplib::Headers ana = sessionHeaders(server.port(), "ANA", "ana-demo");
  // Three ways of lacking a session: only a name, a made-up token, and the value found in the
  // database. The last shows that reading the table does not give a usable token.
  const struct {
    const char* what;
    httplib::Headers headers;
  } callers[] = {
      {"no session, operator named", {{"X-Rqm-Operator", "ANA"}}},
      {"forged session", {{"X-Rqm-Operator", "ANA"}, {"X-Rqm-Session", "AAAAAAAAAAAAAAAAAAAA"}}},
      {"the session's stored id instead of the token",
       {{"X-Rqm-Session",
         server.scalar("SELECT MAX(CDSESSAO) FROM SESSAOOPER").toString().toStdString()}}},
  };
  for (const auto& caller : callers)
    for (const QByteArray& body : calls) {
      const RawAnswer answer = post(server.port(), body, caller.headers);
      EXPECT_EQ(answer.status, 401) << caller.what << " " << body.left(40).toStdString();
      EXPECT_EQ(errorCode(answer), -32010) << caller.what;
      EXPECT_FALSE(answer.body.contains("result"));
    }
  // The refused calls included a new request, a change of lines and a notice, so the request, its
  // line and the empty spool show that none of them took effect before the refusal.
  EXPECT_EQ(requests(), 1);
  EXPECT_EQ(server.scalar("SELECT COUNT(*) FROM ITEMSOLISUPRI").toInt(), 1);
  EXPECT_TRUE(QDir(server.spoolDir()).entryList({"*.eml"}, QDir::Files).isEmpty());
  // The real session works, and ends when signed out.
  EXPECT_TRUE(resultValue(post(server.port(), calls[1], ana))["ok"].toBool());
  // Ends the session on the server: the very same headers that worked a moment ago are refused on
  // the next call.
  EXPECT_EQ(rawRequest(server.port(), "DELETE", "/session", {}, ana).status, 200);
  EXPECT_EQ(errorCode(post(server.port(), calls[1], ana)), -32010);
}

TEST_F(SessionTest, TheCallIsTheSessionsOperators) {
  const httplib::Headers joao = sessionHeaders(server.port(), "JOAO", "joao-demo");
  // The header must name the session's operator.
  httplib::Headers claimsAna = joao;
  // Headers is a multimap, so emplace alone would send both names; the old one has to go first.
  claimsAna.erase("X-Rqm-Operator");
  claimsAna.emplace("X-Rqm-Operator", "ANA");
  const RawAnswer mismatch =
      post(server.port(), call("getItens", {"0001", "0000000007"}), claimsAna);
  // The session itself is valid, hence 403 and a code of its own instead of the 401 given for a
  // missing session.
  EXPECT_EQ(mismatch.status, 403);
  EXPECT_EQ(errorCode(mismatch), -32011);

  // These calls come with JOAO's valid session, so they are refused by the methods themselves and
  // not at the door. An empty message accepts whatever wording comes back, since every string
  // contains the empty one.
  const struct {
    const char* what;
    QByteArray body;
    const char* message;
  } refused[] = {
      {"another operator's filter",
       call("GetFiltroSoliSupri", {"", "", "", QJsonValue::Null, QJsonValue::Null, "ANA"}),
       "não é o operador conectado"},
      {"the lines of a request he may not see", call("getItens", {"0001", "0000000007"}),
       "permissão para ver"},
      {"a notice of a request he may not see",
       call("EnviaEmail", {"0001", "0000000007", "F0003", "P", "ANA"}), "permissão para ver"},
      {"a request raised in another's name", call("ConfirmaSoli", {newRequestDelta("ANA"), {}}),
       ""},
      {"deleting another's request", call("SetSoliSupri", {[&] {
                                            // ANA's screen prepares the deletion, as JOAO's would
                                            // not list the request; only the resulting delta is
                                            // sent, under his session.
                                            ClientScreen ana(server, "ANA");
                                            ana.list();
                                            ana.requests.Delete();
                                            return ana.requests.Delta().toJsonObject();
                                          }()}),
       "permissão"},
  };
  for (const auto& c : refused) {
    const RawAnswer answer = post(server.port(), c.body, joao);
    // A refusal by a method is an ordinary result, so the HTTP status stays 200 and the reason
    // must be looked for in the value.
    ASSERT_EQ(answer.status, 200) << c.what;
    const QJsonValue value = answer.body["result"].toObject()["value"];
    // Some methods answer with a plain string and others with an object holding ok and message;
    // both shapes are read here.
    const QString message =
        value.isString() ? value.toString() : value.toObject()["message"].toString();
    // For a string answer this holds trivially, as there is no ok to read; the comparison with
    // "OK" below is what tests those. For an object it is the other way round.
    EXPECT_FALSE(value.toObject()["ok"].toBool(false)) << c.what;
    EXPECT_NE(value.toString(), "OK") << c.what;
    EXPECT_TRUE(message.contains(QString::fromUtf8(c.message)))
        << c.what << ": " << message.toStdString();
  }
  EXPECT_EQ(requests(), 1);
  EXPECT_EQ(server.scalar("SELECT COUNT(*) FROM ITEMSOLISUPRI").toInt(), 1);
  EXPECT_TRUE(QDir(server.spoolDir()).entryList({"*.eml"}, QDir::Files).isEmpty());

  // What his filter shows him he reads: JOAO lists nothing of ANA's, ANA her request.
  ClientScreen asJoao(server, "JOAO");
  asJoao.list();
  EXPECT_EQ(asJoao.requests.RecordCount(), 0);
  ClientScreen asAna(server, "ANA");
  asAna.loadItems("0001", "0000000007");
  EXPECT_EQ(asAna.items.RecordCount(), 1);
}

TEST_F(SessionTest, WrongPasswordsAndUnknownOperatorsGetOneAnswer) {
  // The trailing space makes this a different password, which shows that the input is not trimmed
  // before the comparison.
  const RawAnswer wrong = signInRaw(server.port(), "ANA", "ana-demo ");
  const RawAnswer unknown = signInRaw(server.port(), "NOBODY", "ana-demo");
  // Status, code and message must be the same for both, so that the answer does not tell which
  // operators exist.
  for (const RawAnswer& answer : {wrong, unknown}) {
    EXPECT_EQ(answer.status, 401);
    EXPECT_EQ(errorCode(answer), -32012);
    EXPECT_EQ(answer.body["error"].toObject()["message"].toString(),
              "Operador ou senha inválidos.");
  }
  // A missing operator name is a malformed request, not a failed sign-in, and gets 400.
  EXPECT_EQ(signInRaw(server.port(), "", "x").status, 400);
  const RawAnswer right = signInRaw(server.port(), "ANA", "ana-demo");
  EXPECT_EQ(right.status, 200);
  EXPECT_EQ(right.body["operator"].toString(), "ANA");
  // Only a hash of the session is stored.
  const QString session = right.body["session"].toString();
  EXPECT_GE(session.size(), 40);
  // Looking up the token exactly as the client received it must find no row.
  EXPECT_EQ(server.scalar("SELECT COUNT(*) FROM SESSAOOPER WHERE CDSESSAO = ?", {session}).toInt(),
            0);
  // Passwords are stored only as salted Argon2id hashes.
  const QString stored =
      server.scalar("SELECT DSHASHSENHA FROM SENHAOPER WHERE CDOPERADOR = 'ANA'").toString();
  EXPECT_TRUE(stored.startsWith("$argon2id$")) << stored.toStdString();
  EXPECT_FALSE(stored.contains("ana-demo"));
}

TEST(SignInLimits, RepeatedFailuresLockTheOperatorThenTheAddress) {
  TestServer server(Storage::Sqlite, [](appserver::ServerOptions& o) {
    o.access.maxFailuresPerOperator = 3;
    o.access.maxFailuresPerAddress = 5;
    o.access.refusedSignInDelayMs = 20;
    o.access.trustedProxies = {"127.0.0.1"};
  });
  const int port = server.port();
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(signInRaw(port, "ANA", "guess").status, 401);
  // Locked: even the right password is refused, with the time to wait.
  const RawAnswer locked = signInRaw(port, "ANA", "ana-demo");
  EXPECT_EQ(locked.status, 429);
  EXPECT_EQ(errorCode(locked), -32013);
  EXPECT_EQ(locked.retryAfter, "900");
  EXPECT_TRUE(locked.body["error"].toObject()["message"].toString().contains("15 minutos"));
  // Another operator still signs in, and that resets nothing of ANA's.
  EXPECT_EQ(signInRaw(port, "CARLOS", "carlos-demo").status, 200);
  EXPECT_EQ(signInRaw(port, "ANA", "ana-demo").status, 429);
  // Two more failures from this address reach the address's limit: nobody signs in from it.
  EXPECT_EQ(signInRaw(port, "JOAO", "guess").status, 401);
  EXPECT_EQ(signInRaw(port, "MARIA", "guess").status, 401);
  EXPECT_EQ(signInRaw(port, "CARLOS", "carlos-demo").status, 429);
  // Behind the trusted proxy, another caller's address has its own count.
  EXPECT_EQ(signInRaw(port, "CARLOS", "carlos-demo", {{"X-Real-IP", "10.0.0.8"}}).status, 200);
  // A correct sign-in clears the operator's failures.
  EXPECT_EQ(signInRaw(port, "JOAO", "joao-demo", {{"X-Real-IP", "10.0.0.9"}}).status, 200);
  // JOAO had one failure from the guess above. SUM over no rows is NULL, so COALESCE lets the
  // check pass whether the counter was set to zero or its row removed.
  EXPECT_EQ(
      server.scalar("SELECT COALESCE(SUM(NRCONTAGEM), 0) FROM LIMITEUSO WHERE DSCHAVE LIKE '%JOAO'")
          .toInt(),
      0);
}

// With a single worker thread, a delay that slept in that thread would block ANA's call as well.
// Her call must therefore finish while the guess is still waiting for its answer.
TEST(SignInLimits, ARefusedSignInIsAnsweredLateWithoutHoldingOtherCalls) {
  TestServer server(Storage::Sqlite, [](appserver::ServerOptions& o) {
    o.access.refusedSignInDelayMs = 1500;
    o.workerThreads = 1;  // one thread serves every connection
  });
  auto ana = server.connect("ANA");
  // Gets ANA signed in before the guess starts, so that the later call measures only the call
  // itself.
  ASSERT_TRUE(envelope(ana->AppServer().Call("getProposta", {""})).ok);
  std::atomic<bool> refusalArrived{false};
  std::thread guesser([&] {
    EXPECT_EQ(signInRaw(server.port(), "JOAO", "guess").status, 401);
    refusalArrived = true;
  });
  // Long enough for the guess to reach the server, and far below the 1500 ms for which its answer
  // is held back.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the guess is being held
  EXPECT_TRUE(envelope(ana->AppServer().Call("getProposta", {""})).ok);
  // If this were already true, the call above might simply have waited for the refusal, and the
  // test would prove nothing.
  EXPECT_FALSE(refusalArrived.load());
  // The thread uses this function's locals by reference, so it has to end before they do.
  guesser.join();
}

TEST(SignInLimits, NoticesPerOperatorAreLimited) {
  TestServer server(Storage::Sqlite,
                    [](appserver::ServerOptions& o) { o.access.noticesPerWindow = 3; });
  server.addRequest("0001", "0000000007", "P", "ANA", "F0002");
  auto ana = server.connect("ANA");
  QStringList answers;
  // Two calls more than the allowance: the first three give OK, the fourth names the limit, and
  // the spool must still hold three notices after the fifth.
  for (int i = 0; i < 5; ++i)
    answers.append(ana->AppServer()
                       .Call("EnviaEmail", {"0001", "0000000007", "F0002", "P", "ANA"})
                       .toString());
  EXPECT_EQ(answers.mid(0, 3), QStringList({"OK", "OK", "OK"}));
  EXPECT_TRUE(answers[3].contains("limite de 3 avisos")) << answers[3].toStdString();
  EXPECT_EQ(QDir(server.spoolDir()).entryList({"*.eml"}, QDir::Files).size(), 3);
  // CARLOS (manager of F0002) has his own allowance.
  EXPECT_EQ(server.connect("CARLOS")
                ->AppServer()
                .Call("EnviaEmail", {"0001", "0000000007", "F0002", "P", "ANA"})
                .toString(),
            "OK");
}

// Moves the server's clock forward without waiting. Atomic because the server may read it on a
// worker thread while the test changes it.
std::atomic<qint64> minutesLater{0};

TEST(SessionExpiry, TheConnectionSignsInAgainWithoutTheCallerNoticing) {
  // The variable outlives a test run, so a repeated run would otherwise start at minute 40.
  minutesLater = 0;
  TestServer server(Storage::Sqlite, [](appserver::ServerOptions& o) {
    // 600 seconds, so a session survives 10 minutes without use.
    o.access.sessionIdleSeconds = 600;
    o.clock = [] { return TestServer::clock().addSecs(60 * minutesLater); };
  });
  server.addRequest("0001", "0000000007", "P", "ANA", "F0003");
  auto connection = server.connect("ANA");
  const auto items = [&] {
    return envelope(connection->AppServer().Call("getItens", {"0001", "0000000007"})).ok;
  };
  EXPECT_TRUE(items());
  // The stored id identifies the session: the same value later means that the session was kept,
  // another one that the connection signed in again.
  const QString first = server.scalar("SELECT CDSESSAO FROM SESSAOOPER").toString();
  minutesLater = 9;  // used within the idle time: the same session lives on
  EXPECT_TRUE(items());
  // Minute 18 is past the 10 minutes counted from the sign-in but only 9 after the last use, so
  // this passes only if use renews the session.
  minutesLater = 18;
  EXPECT_TRUE(items());
  EXPECT_EQ(server.scalar("SELECT CDSESSAO FROM SESSAOOPER").toString(), first);
  // 22 minutes after the last use. The lambda still has to return true, as the caller is not meant
  // to see the refusal in between.
  minutesLater = 40;  // idle too long: the server refuses, the connection signs in again
  EXPECT_TRUE(items());
  EXPECT_NE(server.scalar("SELECT MAX(CDSESSAO) FROM SESSAOOPER").toString(), first);
  // The expired session's row must be gone, not merely joined by a new one.
  EXPECT_EQ(server.scalar("SELECT COUNT(*) FROM SESSAOOPER WHERE CDSESSAO = ?", {first}).toInt(),
            0);

  // A wrong password is reported to the caller as the server's refusal.
  auto wrong = server.connect("JOAO");
  // Replaced before the first call, so that no session exists yet which could carry the call
  // through.
  wrong->Password = "not-his";
  try {
    wrong->AppServer().Call("getProposta", {""});
    ADD_FAILURE() << "signed in with a wrong password";
  } catch (const net::RemoteCallError& e) {
    EXPECT_TRUE(e.Message().contains("Operador ou senha inválidos.")) << e.Message().toStdString();
  }
}

TEST(SetPassword, StoresAHashAndEndsTheOperatorsSessions) {
  TestServer server;
  // Opens a session for ANA; without it, the count of zero further down would hold even if store
  // ended nothing.
  EXPECT_EQ(signInRaw(server.port(), "ANA", "ana-demo").status, 200);
  appserver::Sql sql(server.db(), server.dialect());
  const appserver::PasswordCost cheap{1, 64 * 1024};
  // Each refused call breaks one rule: a password that is too short for a known operator, then an
  // acceptable one for an unknown operator.
  EXPECT_THROW(appserver::passwords::store(sql, "ANA", "short", cheap, 0), appserver::Refusal);
  EXPECT_THROW(appserver::passwords::store(sql, "NOBODY", "long enough", cheap, 0),
               appserver::Refusal);
  appserver::passwords::store(sql, "ANA", "a new secret", cheap, 0);
  EXPECT_EQ(server.scalar("SELECT COUNT(*) FROM SESSAOOPER WHERE CDOPERADOR = 'ANA'").toInt(), 0);
  // The old password must stop working at once, and only the new one signs in.
  EXPECT_EQ(signInRaw(server.port(), "ANA", "ana-demo").status, 401);
  EXPECT_EQ(signInRaw(server.port(), "ANA", "a new secret").status, 200);

  // The command takes the operator, never the password, from the command line.
  const auto line = appserver::parseCommandLine({"rqm-appserver", "set-password", "ANA"});
  EXPECT_EQ(line.setPasswordOf, "ANA");
  // A further word after the operator is an error and is not silently ignored, so a password typed
  // there is never accepted.
  EXPECT_THROW(appserver::parseCommandLine({"rqm-appserver", "set-password", "ANA", "secret"}),
               Exception);
  // The file option has a meaning only together with set-password and is refused without it.
  EXPECT_THROW(appserver::parseCommandLine({"rqm-appserver", "--password-file", "/tmp/x"}),
               Exception);
}

TEST(SetPassword, TheCommandReadsThePasswordFromStdinOrAnOwnersFile) {
  QTemporaryDir dir;
  const QString url = "sqlite:" + dir.filePath("rqm.db");
  // Runs the real program as a child process against the same database file each time. Its error
  // output is merged into the text returned, so the checks see both streams.
  const auto run = [&](const QStringList& args, const QByteArray& input) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral(RQM_APPSERVER_BIN),
                  QStringList{"--database", url, "--demo"} + args);
    process.write(input);
    // Signals the end of the input; a program still reading from stdin would otherwise wait until
    // the time limit.
    process.closeWriteChannel();
    if (!process.waitForFinished(20000)) process.kill();
    return std::pair{process.exitCode(), QString::fromUtf8(process.readAll())};
  };
  // Opens a fresh connection for each look, so that it reads what the child process has stored.
  // Gives an empty string if ANA has no row.
  const auto hashOf = [&] {
    QSqlDatabase db = db::openConnection(db::DatabaseUrl::parse(url), "set-password-check");
    QSqlQuery query(db);
    query.exec("SELECT DSHASHSENHA FROM SENHAOPER WHERE CDOPERADOR = 'ANA'");
    const QString hash = query.next() ? query.value(0).toString() : QString();
    // Qt expects no query or database handle to be in use when a named connection is removed, so
    // both are emptied before the close, the query first.
    query = QSqlQuery();
    db = QSqlDatabase();
    db::closeConnection("set-password-check");
    return hash;
  };

  auto [code, said] = run({"set-password", "ANA"}, "a secret of hers\n");
  ASSERT_EQ(code, 0) << said.toStdString();
  // The input ended with a line break and verifies without it, so the break is not part of the
  // password.
  EXPECT_TRUE(appserver::passwords::verify(hashOf(), "a secret of hers"));
  // The program's output must not repeat the password it was given.
  EXPECT_FALSE(said.contains("secret")) << said.toStdString();

  // Never from the command line; a password file must be the owner's alone.
  std::tie(code, said) = run({"set-password", "ANA", "on-the-line"}, {});
  EXPECT_NE(code, 0);
  QFile file(dir.filePath("pw"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("from a file 123\n");
  // Closing flushes the text to disk before the child process reads the file.
  file.close();
  // Read permission for others is the only thing wrong with the file: the same file and content
  // are accepted below once it is removed.
  file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
  std::tie(code, said) = run({"set-password", "ANA", "--password-file", file.fileName()}, {});
  EXPECT_NE(code, 0);
  EXPECT_TRUE(said.contains("owner")) << said.toStdString();
  file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  std::tie(code, said) = run({"set-password", "ANA", "--password-file", file.fileName()}, {});
  EXPECT_EQ(code, 0) << said.toStdString();
  // Checks the stored hash as well, since an exit code of 0 alone would not show that the file's
  // password replaced the earlier one.
  EXPECT_TRUE(appserver::passwords::verify(hashOf(), "from a file 123"));
  // The password is long enough, which leaves the unknown operator as the reason for the failure.
  std::tie(code, said) = run({"set-password", "NOBODY"}, "long enough too\n");
  EXPECT_NE(code, 0);
}

}  // namespace
}  // namespace rqm::testing
