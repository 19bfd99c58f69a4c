/*
 * Posts raw JSON-RPC bodies to a test server and checks how faulty input is turned down. A fault
 * in the protocol or in a packet's form must come back as a JSON-RPC error with its code, while a
 * well-formed call with unacceptable values gets HTTP 200 and a result whose `ok` is false. The
 * small helpers build bodies and item deltas, and the fixture stores one request with one line, so
 * that the counts afterwards show whether a refused call wrote anything. Body size, path and token
 * are checked on servers of their own, since two of these need other options.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "appserver/module/PacketLayouts.h"
#include "support/RawHttp.h"
#include "support/TestServer.h"

namespace rqm::testing {
namespace {

// The given headers go along with the sign-in data, so a caller can add an `Authorization` header,
// as the token test does for each of its cases.
httplib::Headers signedIn(const TestServer& server, const QString& op = "ANA",
                          httplib::Headers headers = {}) {
  return sessionHeaders(server.port(), op, TestServer::password(op), std::move(headers));
}

// Parameters go by position, so an array of the wrong length or with a wrong type at some place is
// sent exactly as a case states it.
QByteArray call(const QString& method, const QJsonArray& params) {
  return QJsonDocument(
             QJsonObject{{"jsonrpc", "2.0"}, {"id", 7}, {"method", method}, {"params", params}})
      .toJson(QJsonDocument::Compact);
}

// An item delta inserting lines, with the fields given.
QJsonObject itemDelta(FieldDefs fields, const QList<QVariantList>& lines) {
  RecordPacket delta;
  delta.fields = std::move(fields);
  // This flag makes the packet a change log; the "not a change log" case below sends one without
  // it and is refused.
  delta.isDelta = true;
  for (const QVariantList& values : lines) {
    DeltaRow row;
    row.state = TRowState::Inserted;
    // Values are matched to fields by position, so a case that removes or retypes a field has to
    // change the value at the same index too.
    row.values = Row::fromValues(delta.fields, values);
    delta.changes.append(row);
  }
  return delta.toJsonObject();
}
QJsonObject itemDelta(FieldDefs fields, const QVariantList& values) {
  return itemDelta(std::move(fields), QList<QVariantList>{values});
}

class BadInputTest : public ::testing::Test {
 protected:
  TestServer server;
  void SetUp() override {
    // Stored directly and not through a confirm, so SEQSOLISUPRI stays empty and `expectUnchanged`
    // can take a row there as a sign that a number was drawn.
    server.addRequest("0001", "0000000007", "P", "ANA", "F0001");
    server.addItem("0001", "0000000007", "0000000001", 1, 10);
  }
  // Compares with what `SetUp` stored: one request, one line and no number sequence. It counts
  // rows, so it notices inserts and deletions but not a changed value.
  void expectUnchanged() {
    EXPECT_EQ(server.scalar("SELECT COUNT(*) FROM SOLISUPRI").toInt(), 1);
    EXPECT_EQ(server.scalar("SELECT COUNT(*) FROM ITEMSOLISUPRI").toInt(), 1);
    EXPECT_EQ(server.scalar("SELECT COUNT(*) FROM SEQSOLISUPRI").toInt(), 0);
  }
};

TEST_F(BadInputTest, ProtocolFaultsAreJsonRpcErrors) {
  const QJsonObject aDataPacket = [] {
    RecordPacket p;
    p.fields = appserver::itemFields();
    return p.toJsonObject();
  }();
  QJsonObject brokenPacket = aDataPacket;
  // The row holds one value where the item fields number twelve, so the packet is JSON of the
  // right shape but cannot be read as rows.
  brokenPacket["rows"] = QJsonArray{QJsonArray{"only one value"}};
  const struct {
    const char* what;
    QByteArray body;
    int code;
  } cases[] = {
      {"not JSON", "{", -32700},
      {"empty body", "", -32700},
      {"an empty batch", "[]", -32600},
      {"wrong version", R"({"jsonrpc":"1.0","id":1,"method":"getItens","params":["",""]})", -32600},
      {"method not a text", R"({"jsonrpc":"2.0","id":1,"method":5,"params":[]})", -32600},
      {"unknown method", call("DropEverything", {}), -32601},
      {"method names are exact", call("getitens", {"", ""}), -32601},
      {"named params", R"({"jsonrpc":"2.0","id":1,"method":"getItens","params":{"a":"0001"}})",
       -32602},
      {"too few", call("getItens", {"0001"}), -32602},
      {"too many", call("getProposta", {"", ""}), -32602},
      {"number for a text", call("getItens", {1, 2}), -32602},
      {"bad date", call("GetFiltroSoliSupri", {"", "", "", "yesterday", "", "ANA"}), -32602},
      {"text for a packet", call("SetItens", {"delta"}), -32602},
      {"malformed packet", call("ConfirmaSoli", {QJsonValue::Null, brokenPacket}), -32602},
      {"packet without format", call("SetItens", {QJsonObject{{"rows", QJsonArray{}}}}), -32602},
  };
  // The cases are sent with a valid session, so the codes expected below stem from the body and
  // not from a missing sign-in.
  const httplib::Headers ana = signedIn(server);
  for (const auto& c : cases) {
    const RawAnswer answer = post(server.port(), c.body, ana);
    EXPECT_EQ(answer.body["error"].toObject()["code"].toInt(), c.code) << c.what;
    EXPECT_FALSE(answer.body["error"].toObject()["message"].toString().isEmpty()) << c.what;
  }
  expectUnchanged();
}

TEST_F(BadInputTest, InconsistentPacketsAndValuesAreFailureResults) {
  FieldDefs wideBranch = appserver::itemFields();
  // The packet declares the branch with size 5, so the five characters of `wideLine` fit its own
  // definition and the refusal has to come from the server's limit of 4.
  wideBranch[1].size = 5;
  FieldDefs noNumber = appserver::itemFields();
  noNumber.removeAt(2);
  FieldDefs numberAsFloat = appserver::itemFields();
  // Here too the packet agrees with itself: the quantity is declared as text and `textQuantity`
  // carries the text "1". What is wrong is the type compared with the server's own field.
  numberAsFloat[6].type = TFieldType::ftString;  // QTPRODSOLISUP
  numberAsFloat[6].size = 10;
  // A line that fits `itemFields()`. The variants below change index 1 (branch), 2 (request
  // number) or 6 (quantity) and leave the rest, so each has a single fault.
  const QVariantList line{"UN", "0001", "0000000007", "0000000002", "x", "y",
                          1.0,  "f",    1.0,          1.0,          1.0, "N"};
  QVariantList wideLine = line;
  wideLine[1] = "00001";
  QVariantList lineWithoutNumber = line;
  lineWithoutNumber.removeAt(2);
  QVariantList textQuantity = line;
  textQuantity[6] = "1";
  QVariantList missingRequest = line;
  // No request has this number; the fixture stores just 0000000007.
  missingRequest[2] = "0000000099";
  RecordPacket notADelta;
  notADelta.fields = appserver::itemFields();
  const struct {
    const char* what;
    QByteArray body;
    const char* message;
  } cases[] = {
      {"key longer than its field", call("SetItens", {itemDelta(wideBranch, wideLine)}),
       "mais de 4"},
      {"key argument too long", call("getItens", {"00001", "0000000007"}), "mais de 4"},
      {"number argument too long", call("getItens", {"0001", "00000000007"}), "mais de 10"},
      {"missing key field", call("SetItens", {itemDelta(noNumber, lineWithoutNumber)}),
       "NRSOLISUPRI"},
      {"wrong field type", call("SetItens", {itemDelta(numberAsFloat, textQuantity)}),
       "QTPRODSOLISUP"},
      {"not a change log", call("SetItens", {notADelta.toJsonObject()}), "registro de alterações"},
      {"request does not exist",
       call("ConfirmaSoli", {QJsonValue::Null, itemDelta(appserver::itemFields(), missingRequest)}),
       "não existe"},
      // Of two faulty lines the first refuses, whichever its fault.
      {"line of no request, then a wide one",
       call("SetItens", {itemDelta(wideBranch, QList<QVariantList>{missingRequest, wideLine})}),
       "não existe"},
      {"wide line, then one of no request",
       call("SetItens", {itemDelta(wideBranch, QList<QVariantList>{wideLine, missingRequest})}),
       "mais de 4"},
      {"line of no request",
       call("SetItens", {itemDelta(appserver::itemFields(),
                                   [&] {
                                     // A copy with an empty request number. With no new request in
                                     // the same call to belong to, the line has no owner, which is
                                     // a different refusal from naming a request that does not
                                     // exist.
                                     QVariantList l = line;
                                     l[2] = "";
                                     return l;
                                   }())}),
       "não pertence"},
      {"malformed situation text", call("GetFiltroSoliSupri", {"", "", "P", "", "", "ANA"}),
       "mal formado"},
      {"operator mismatch", call("GetFiltroSoliSupri", {"", "", "", "", "", "CARLOS"}), "operador"},
  };
  const httplib::Headers ana = signedIn(server);
  for (const auto& c : cases) {
    const RawAnswer answer = post(server.port(), c.body, ana);
    // The outer `value` is the remote result; the envelope with `ok` and `message` lies inside it.
    const QJsonObject value = answer.body["result"].toObject()["value"].toObject();
    EXPECT_EQ(answer.status, 200) << c.what;
    // The default of true makes a missing `ok` fail the test instead of passing for a refusal.
    EXPECT_FALSE(value["ok"].toBool(true)) << c.what;
    EXPECT_TRUE(value["message"].toString().contains(QString::fromUtf8(c.message)))
        << c.what << ": " << value["message"].toString().toStdString();
  }
  expectUnchanged();
}

// A packet of 100,000 fields: read in one pass it takes a fraction of a second; a decoder that
// compared every field with every other would take minutes and fail the test's timeout.
TEST_F(BadInputTest, AWidePacketIsReadInOnePassAndDuplicatesAreRefused) {
  // Writes the packet as text because a QJsonObject keeps one value per name and so could not
  // carry a member twice. `lastField` closes the field list and `tail` is put after the rows,
  // still inside the packet: `,"delta":true` there gives a second `delta`.
  const auto itemDeltaText = [&](const QByteArray& lastField, const QByteArray& tail,
                                 int extraFields = 20) {
    QByteArray fields, values;
    // Each entry ends in a comma, so `lastField` must not be empty or the array would not be valid
    // JSON.
    for (const FieldDef& f : appserver::itemFields())
      fields += "{\"name\":\"" + f.name.toUtf8() + "\",\"type\":\"" + fieldTypeName(f.type) + "\"" +
                (f.type == TFieldType::ftString ? ",\"size\":" + QByteArray::number(f.size) : "") +
                "},";
    // One value for each of the twelve item fields, in their order; the extra fields and
    // `lastField` add a null each, which keeps both lists equally long.
    values = R"("UN","0001","0000000007","0000000002","x","y",1,"f",1,1,1,"N")";
    for (int i = 0; i < extraFields; ++i) {
      fields += "{\"name\":\"X" + QByteArray::number(i) + "\",\"type\":\"float\"},";
      values += ",null";
    }
    fields += lastField;
    values += ",null";
    return R"({"format":"rqm-packet/1","delta":true,"fields":[)" + fields +
           R"(],"rows":[{"state":"inserted","values":[)" + values + "]}]" + tail + "}";
  };
  const httplib::Headers ana = signedIn(server);
  // The first parameter, the request delta, is null, so the call confirms the item line alone.
  const auto confirm = [&](const QByteArray& delta) {
    return post(server.port(),
                R"({"jsonrpc":"2.0","id":1,"method":"ConfirmaSoli","params":[null,)" + delta + "]}",
                ana);
  };
  // The 100,000 extra fields come on top of the twelve real ones and LAST. The server has to
  // accept the names it does not know, all null here, and store the line.
  const RawAnswer wide = confirm(itemDeltaText(R"({"name":"LAST","type":"float"})", "", 100'000));
  EXPECT_TRUE(wide.body["result"].toObject()["value"].toObject()["ok"].toBool())
      << QJsonDocument(wide.body).toJson().left(300).toStdString();
  EXPECT_EQ(server.scalar("SELECT COUNT(*) FROM ITEMSOLISUPRI").toInt(), 2);

  // With the default of 20 extra fields the names run from X0 to X19, so `x17` meets an existing
  // X17 and differs from it just in case.
  const struct {
    const char* what;
    QByteArray delta;
    const char* message;
  } refused[] = {
      {"a field name given twice, in another letter case",
       itemDeltaText(R"({"name":"x17","type":"float"})", ""), "given twice"},
      {"a member of the packet given twice",
       itemDeltaText(R"({"name":"LAST","type":"float"})", R"(,"delta":true)"), "given twice"},
  };
  for (const auto& c : refused) {
    const QJsonObject error = confirm(c.delta).body["error"].toObject();
    EXPECT_EQ(error["code"].toInt(), -32602) << c.what;
    EXPECT_TRUE(error["message"].toString().contains(c.message))
        << c.what << ": " << error["message"].toString().toStdString();
  }
  // Still the fixture's line and the one from the wide packet; the two refused deltas added
  // nothing.
  EXPECT_EQ(server.scalar("SELECT COUNT(*) FROM ITEMSOLISUPRI").toInt(), 2);
}

TEST(BadInputLimits, OversizedBodyIsRefusedWithAJsonError) {
  // The limit of 4096 bytes leaves room for the sign-in and for a normal call, while the text of
  // 10,000 characters below exceeds it by itself.
  TestServer server(Storage::Sqlite, [](appserver::ServerOptions& o) { o.maxBodyBytes = 4096; });
  const httplib::Headers ana = signedIn(server);
  const RawAnswer answer = post(server.port(), call("getProposta", {QString(10000, 'x')}), ana);
  EXPECT_EQ(answer.status, 413);
  EXPECT_EQ(answer.body["error"].toObject()["code"].toInt(), -32002);
  // The server still answers afterwards.
  EXPECT_TRUE(post(server.port(), call("getProposta", {""}), ana).body.contains("result"));
}

TEST(BadInputLimits, OtherPathsAreNotFound) {
  TestServer server;
  // Sent without any session headers: the unknown path is answered with 404 before a missing
  // sign-in could matter.
  const RawAnswer answer = post(server.port(), call("getProposta", {""}), {}, "/rpc/Other.module");
  EXPECT_EQ(answer.status, 404);
  EXPECT_EQ(answer.body["error"].toObject()["code"].toInt(), -32003);
}

TEST(BadInputToken, ConfiguredTokenIsRequired) {
  TestServer server(Storage::Sqlite, [](appserver::ServerOptions& o) { o.token = "s3cret-token"; });
  const QByteArray body = call("getProposta", {""});
  // The wrong token differs from the right one in the case of its last letter, so the token must
  // match exactly, whereas the scheme name before it may be in any case.
  const struct {
    const char* what;
    httplib::Headers headers;
    int status;
  } cases[] = {{"none", {}, 401},
               {"wrong", {{"Authorization", "Bearer s3cret-tokeN"}}, 401},
               {"prefix of it", {{"Authorization", "Bearer s3cret"}}, 401},
               {"not bearer", {{"Authorization", "Basic s3cret-token"}}, 401},
               {"right", {{"Authorization", "Bearer s3cret-token"}}, 200},
               {"scheme in any letter case", {{"Authorization", "bearer s3cret-token"}}, 200},
               {"scheme only", {{"Authorization", "Bearer"}}, 401}};
  for (const auto& c : cases) {
    // Without the token there is no signing in either.
    EXPECT_EQ(signInRaw(server.port(), "ANA", "ana-demo", c.headers).status,
              c.status == 200 ? 200 : 401)
        << c.what;
    const RawAnswer answer = post(server.port(), body, signedIn(server, "ANA", c.headers));
    EXPECT_EQ(answer.status, c.status) << c.what;
    // -32001 stands for a refused token and differs from the -32010 below, which a call gets when
    // its token is right but it has no session.
    if (c.status == 401) {
      EXPECT_EQ(answer.body["error"].toObject()["code"].toInt(), -32001) << c.what;
    }
  }
  // The token alone is no session.
  EXPECT_EQ(post(server.port(), body, {{"Authorization", "Bearer s3cret-token"}})
                .body["error"]
                .toObject()["code"]
                .toInt(),
            -32010);
}

}  // namespace
}  // namespace rqm::testing
