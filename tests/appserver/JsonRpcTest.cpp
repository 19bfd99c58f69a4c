// The JSON-RPC 2.0 envelope: the standard's examples, ids, batches, notifications.
#include <gtest/gtest.h>
#include <httplib.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "support/RawHttp.h"
#include "support/TestServer.h"

namespace rqm::testing {
namespace {

struct Answer {
  int status = 0;
  QByteArray body;
  QJsonDocument json() const { return QJsonDocument::fromJson(body); }
};

// Sends the body untouched, so it may be invalid JSON, under ANA's session and with a client of
// its own for each call.
Answer post(int port, const QByteArray& body) {
  httplib::Client client("127.0.0.1", port);
  auto answer = client.Post("/rpc/Rqm00500.rdmSoliSupri",
                            sessionHeaders(port, "ANA", TestServer::password("ANA")),
                            body.constData(), size_t(body.size()), "application/json");
  // Without an answer there is nothing to dereference; the default status of 0 fails the caller's
  // check instead.
  if (!answer) return {};
  return {answer->status, QByteArray::fromStdString(answer->body)};
}

// An answer reduced to what the standard fixes: the id and either "result" or the code.
QString shape(const QJsonValue& answer) {
  const QJsonObject o = answer.toObject();
  // A QJsonDocument holds only an array or an object, so the id is wrapped in an array and the
  // brackets are cut off again. The text id "1" keeps its quotes and the number 1 has none, so the
  // two stay apart in the shape.
  const QString id =
      QString::fromUtf8(QJsonDocument(QJsonArray{o["id"]}).toJson(QJsonDocument::Compact))
          .mid(1)
          .chopped(1);
  if (o["jsonrpc"] != "2.0") return "no jsonrpc member";
  if (o.contains("result")) return id + " result";
  return id + " " + QString::number(o["error"].toObject()["code"].toInt());
}

// A single answer gives a bare shape and a batch a bracketed one, in the order the server sent
// them. This tells "[]", refused as a whole with "null -32600", from "[1]", a batch whose one
// entry is refused with "[null -32600]".
QString shapes(const QJsonDocument& answer) {
  if (answer.isObject()) return shape(answer.object());
  QStringList all;
  for (const QJsonValue& one : answer.array())
    all.append(shape(one));
  return "[" + all.join(", ") + "]";
}

class JsonRpcTest : public ::testing::Test {
 protected:
  TestServer server;
};

TEST_F(JsonRpcTest, ExamplesOfJsonRpc20) {
  // The standard's examples; its methods (subtract, sum, ...) do not exist here, so
  // they are answered "method not found" where the standard shows a result.
  const struct {
    const char* what;
    const char* body;
    const char* answer;  // "" : no answer at all
  } cases[] = {
      {"positional call",
       R"({"jsonrpc": "2.0", "method": "subtract", "params": [42, 23], "id": 1})", "1 -32601"},
      {"notification", R"({"jsonrpc": "2.0", "method": "update", "params": [1,2,3,4,5]})", ""},
      {"notification without params", R"({"jsonrpc": "2.0", "method": "foobar"})", ""},
      {"non-existent method", R"({"jsonrpc": "2.0", "method": "foobar", "id": "1"})",
       "\"1\" -32601"},
      {"invalid JSON", R"({"jsonrpc": "2.0", "method": "foobar, "params": "bar", "baz])",
       "null -32700"},
      {"invalid request object", R"({"jsonrpc": "2.0", "method": 1, "params": "bar"})",
       "null -32600"},
      {"batch, invalid JSON",
       R"([{"jsonrpc": "2.0", "method": "sum", "params": [1,2,4], "id": "1"},{"jsonrpc": "2.0", "method")",
       "null -32700"},
      {"empty array", "[]", "null -32600"},
      {"invalid batch, not empty", "[1]", "[null -32600]"},
      {"invalid batch", "[1,2,3]", "[null -32600, null -32600, null -32600]"},
      {"batch",
       R"([
        {"jsonrpc": "2.0", "method": "sum", "params": [1,2,4], "id": "1"},
        {"jsonrpc": "2.0", "method": "notify_hello", "params": [7]},
        {"jsonrpc": "2.0", "method": "subtract", "params": [42,23], "id": "2"},
        {"foo": "boo"},
        {"jsonrpc": "2.0", "method": "foo.get", "params": {"name": "myself"}, "id": "5"},
        {"jsonrpc": "2.0", "method": "get_data", "id": "9"}])",
       R"(["1" -32601, "2" -32601, null -32600, "5" -32601, "9" -32601])"},
      {"batch of notifications only",
       R"([{"jsonrpc": "2.0", "method": "notify_sum", "params": [1,2,4]},
           {"jsonrpc": "2.0", "method": "notify_hello", "params": [7]}])",
       ""},
      // And with the module's own methods.
      {"a batch of real calls",
       R"([{"jsonrpc":"2.0","id":"a","method":"getProposta","params":[""]},
           {"jsonrpc":"2.0","method":"getProposta","params":[""]},
           {"jsonrpc":"2.0","id":2,"method":"getItens","params":["",""]}])",
       R"(["a" result, 2 result])"},
      {"a number is not a call", "42", "null -32600"},
      {"a text is not a call", R"("hello")", "null -32600"},
      {"a member given twice", R"({"jsonrpc":"2.0","id":1,"id":2,"method":"getProposta"})",
       "null -32600"},
  };
  for (const auto& c : cases) {
    const Answer answer = post(server.port(), c.body);
    // shapes() would make "[]" of an empty body, so silence is checked by itself: status 204 and
    // not a byte of body.
    if (QByteArray(c.answer).isEmpty()) {
      EXPECT_EQ(answer.status, 204) << c.what;
      EXPECT_TRUE(answer.body.isEmpty()) << c.what;
      continue;
    }
    // A refused call is still a successful HTTP exchange; its error is found only in the body.
    EXPECT_EQ(answer.status, 200) << c.what;
    EXPECT_EQ(shapes(answer.json()).toStdString(), c.answer)
        << c.what << ": " << answer.body.toStdString();
  }
}

TEST_F(JsonRpcTest, IdsComeBackExactlyAsSent) {
  // Parsing and rewriting could change these ids: as a double, 1.50 would become 1.5 and
  // 12345678901234567890123 would lose its last digits. The null id is present, so the call is
  // answered and not taken for a notification.
  for (const char* id :
       {"12345678901234567890123", "1.50", "-0", "1e3", R"("x\u00e9\"y")", "null"}) {
    const Answer answer = post(
        server.port(),
        QByteArray(R"({"jsonrpc":"2.0","method":"getProposta","params":[""],"id":)") + id + "}");
    // Compared as raw text, because parsing the answer would hide such changes. The comma makes
    // sure that the id ends there: 1.505 would not pass for 1.50.
    EXPECT_TRUE(answer.body.startsWith(QByteArray(R"({"jsonrpc":"2.0","id":)") + id + ","))
        << id << ": " << answer.body.left(80).toStdString();
  }
}

TEST_F(JsonRpcTest, ANotificationRunsWithoutAnAnswer) {
  // The row the notification is to delete; its effect is the only sign that the call ran.
  server.addRequest("0001", "0000000007", "P", "ANA", "F0001");
  RecordPacket delta;
  delta.isDelta = true;
  delta.fields = {{"CDFILISOLI", TFieldType::ftString, 4},
                  {"NRSOLISUPRI", TFieldType::ftString, 10},
                  {"IDSITUSOLISUP", TFieldType::ftString, 1}};
  DeltaRow row;
  row.state = TRowState::Deleted;
  row.original = Row::fromValues(delta.fields, {"0001", "0000000007", "P"});
  delta.changes.append(row);
  // No id member is sent, which makes the call a notification; the delta's JSON is its one
  // parameter.
  const Answer answer =
      post(server.port(),
           R"({"jsonrpc":"2.0","method":"SetSoliSupri","params":[)" + delta.toJson() + "]}");
  EXPECT_EQ(answer.status, 204);
  // A notification that does nothing is answered 204 as well; the empty table proves that this one
  // was carried out.
  EXPECT_EQ(server.scalar("SELECT COUNT(*) FROM SOLISUPRI").toInt(), 0);
}

}  // namespace
}  // namespace rqm::testing
