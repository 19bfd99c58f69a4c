/*
 * Checks the JSON form of record packets in both directions, for full data and for deltas. Valid
 * packets are parsed, loaded into a record set, changed and written out again, and the results are
 * compared by value and as JSON. Malformed packets are built from a common header and must each be
 * refused with a fitting message. Text that is too long is treated differently by the two kinds:
 * data is cut to the field size, while a delta is refused.
 */
#include <gtest/gtest.h>

#include "DataSetFixture.h"
#include "host/data/RecordPacket.h"

namespace {

// The object is left open after the fields; withRows adds the rows and the closing brace.
const char* header = R"({"format":"rqm-packet/1","fields":[{"name":"CD","type":"string","size":4},)"
                     R"({"name":"VR","type":"float"},{"name":"DT","type":"datetime"}],)";

QByteArray withRows(const char* rows) {
  return QByteArray(header) + "\"rows\":" + rows + "}";
}
QByteArray deltaWithRows(const char* rows) {
  QByteArray json = withRows(rows);
  // The flag goes in before the fields, so the parser knows it has a delta before it meets the
  // rows. Those rows are then objects with a state, not plain arrays of values.
  json.insert(json.indexOf(",\"fields\""), ",\"delta\":true");
  return json;
}

}  // namespace

TEST(PacketCodec, RoundTripThroughARecordSetAndItsDelta) {
  TClientDataSet ds;
  declareRequestFields(ds);
  ds.CreateDataSet();
  RecordPacket source = requestPacket(3);
  // The first text has five characters for a field of size 4, so the final line break is cut while
  // the quote and backslash must survive escaping. The row also covers a null, a negative fraction
  // and milliseconds.
  source.rows.append(
      rqm::Row::fromValues(source.fields, {QString::fromUtf8("çã\"\\\n"), QVariant(), -0.125,
                                           QDateTime(QDate(2004, 3, 5), QTime(13, 4, 5, 6))}));
  ds.SetData(RecordPacket::fromJson(source.toJson()));
  EXPECT_EQ(ds.RecordCount(), 4);
  ds.Last();
  EXPECT_EQ(ds.FieldByName("CDFILISOLI")->AsString(), QString::fromUtf8("çã\"\\"));
  EXPECT_TRUE(ds.FieldByName("NRSOLISUPRI")->IsNull());
  EXPECT_EQ(ds.FieldByName("VRAPROVADOSUP")->AsFloat(), -0.125);
  EXPECT_EQ(ds.FieldByName("DTSOLISUPRI")->AsDateTime(),
            QDateTime(QDate(2004, 3, 5), QTime(13, 4, 5, 6)));
  // The expected side is parsed once too, because the source packet still holds the uncut text.
  EXPECT_EQ(ds.Data().toJson(), RecordPacket::fromJson(source.toJson()).toJson());

  ds.Edit();
  ds.FieldByName("VRAPROVADOSUP")->SetAsFloat(0.1);
  ds.Post();
  // The first row is deleted after the last one was edited, yet the delta lists the deletion
  // first.
  ds.First();
  ds.Delete();
  const RecordPacket delta = RecordPacket::fromJson(ds.Delta().toJson());
  ASSERT_TRUE(delta.isDelta);
  ASSERT_EQ(delta.changes.size(), 2);
  EXPECT_EQ(delta.changes[0].state, TRowState::Deleted);
  EXPECT_EQ(delta.changes[0].original.text(delta.fields, 1), "1");
  EXPECT_EQ(delta.changes[1].state, TRowState::Modified);
  EXPECT_EQ(delta.changes[1].values.number(delta.fields, 2), 0.1);
  // A modified row carries its old values beside the new ones: here -0.125 beside 0.1.
  EXPECT_EQ(delta.changes[1].original.number(delta.fields, 2), -0.125);
  EXPECT_EQ(RecordPacket::fromJsonObject(delta.toJsonObject()).toJson(), delta.toJson());
}

TEST(PacketCodec, AcceptsMembersInAnyOrderAndCutsLongTextsOfData) {
  // The rows come before the fields that describe them, so they can be interpreted only once the
  // whole object has been read. The number 1e3 becomes 1000, and a date without a time means
  // midnight.
  const QByteArray json =
      R"({"rows":[["abcdef",1e3,"2004-03-05"]],"fields":[{"size":4,"type":"string","name":"CD"},)"
      R"({"name":"VR","type":"float"},{"name":"DT","type":"datetime"}],"format":"rqm-packet/1"})";
  const RecordPacket p = RecordPacket::fromJson(json);
  ASSERT_EQ(p.rows.size(), 1);
  EXPECT_EQ(p.rows[0].text(p.fields, 0), "abcd");
  EXPECT_EQ(p.rows[0].number(p.fields, 1), 1000.0);
  EXPECT_EQ(p.rows[0].dateTime(p.fields, 2), QDateTime(QDate(2004, 3, 5), QTime(0, 0)));
  // Member order is free inside a change as well: original stands before state.
  const RecordPacket delta =
      RecordPacket::fromJson(deltaWithRows(R"([{"original":[null,null,null],"state":"deleted"}])"));
  EXPECT_EQ(delta.changes[0].state, TRowState::Deleted);
}

TEST(PacketCodec, RefusesEveryMalformedPacketWithAClearReason) {
  struct Case {
    QByteArray json;
    const char* reason;
  };
  const std::vector<Case> cases = {
      {"", "unexpected end"},
      {"{\"format\":\"rqm-packet/1\"", "unexpected end"},
      {"[1]", "expected '{'"},
      {R"({"format":"rqm-packet/2","fields":[],"rows":[]})", "unsupported format"},
      {R"({"fields":[],"rows":[]})", "missing \"format\""},
      {R"({"format":"rqm-packet/1","rows":[]})", "missing \"fields\""},
      {R"({"format":"rqm-packet/1","fields":[]})", "missing \"rows\""},
      {R"({"format":"rqm-packet/1","fields":[],"rows":[],"extra":1})", "unknown member \"extra\""},
      {R"({"format":"rqm-packet/1","fields":[{"name":"A","type":"int"}],"rows":[]})",
       "unknown field type \"int\""},
      {R"({"format":"rqm-packet/1","fields":[{"name":"A","type":"string"}],"rows":[]})",
       "needs a size"},
      {R"({"format":"rqm-packet/1","fields":[{"name":"A","type":"float"},{"name":"a","type":"float"}],"rows":[]})",
       "given twice"},
      {withRows(R"([["a",1]])"), "row 1 has 2 values, 3 expected"},
      {withRows(R"([["a",1,null,null]])"), "row 1 has more than 3 values"},
      {withRows(R"([["a",1,null],[]])"), "row 2 has 0 values, 3 expected"},
      {withRows(R"([[1,1,null]])"), "row 1, field CD: expected a text"},
      {withRows(R"([["a","1",null]])"), "row 1, field VR: expected a number"},
      {withRows(R"([["a",1,"05/03/2004"]])"), "field DT: \"05/03/2004\" is not a date-time"},
      {withRows(R"([["a",1,"2004-02-30"]])"), "is not a date-time"},
      {withRows(R"([["a",01,null]])"), "expected ','"},
      {withRows(R"([["a\x",1,null]])"), "bad escape"},
      {withRows("[[\"\xff\",1,null]]"), "invalid UTF-8"},
      {withRows(R"([["\ud800",1,null]])"), "lone surrogate"},
      {withRows(R"([["a",1,null]])") + " x", "text after the packet"},
      {deltaWithRows(R"([{"state":"inserted","values":["abcde",1,null]}])"),
       "text of 5 characters, longer than the field's 4"},
      {deltaWithRows(R"([{"state":"changed","values":["a",1,null]}])"),
       "unknown state \"changed\""},
      {deltaWithRows(R"([{"state":"modified","values":["a",1,null]}])"),
       "a modified row values and original"},
      {deltaWithRows(R"([{"values":["a",1,null]}])"), "row 1 has no state"},
      {deltaWithRows(R"([["a",1,null]])"), "expected '{'"},
  };
  for (const Case& c : cases) {
    try {
      RecordPacket::fromJson(c.json);
      // Reached only when the parser accepts the packet. The loop goes on, so one run reports
      // every failing case.
      ADD_FAILURE() << "accepted: " << c.json.toStdString();
    } catch (const rqm::PacketError& e) {
      EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.reason)))
          << c.json.toStdString() << "\n  gave: " << e.Message().toStdString();
    }
  }
}

TEST(PacketCodec, CountsCharactersNotBytesAgainstTheSize) {
  // The text has 4 characters but 7 bytes in UTF-8. A delta refuses text that is too long, so
  // counting bytes against the size of 4 would make this parse throw.
  const RecordPacket delta = RecordPacket::fromJson(deltaWithRows(
      "[{\"state\":\"inserted\",\"values\":[\"\xc3\xa7\xc3\xa3o\xc3\xa9\",1,null]}]"));
  EXPECT_EQ(delta.changes[0].values.text(delta.fields, 0), QString::fromUtf8("çãoé"));
}
