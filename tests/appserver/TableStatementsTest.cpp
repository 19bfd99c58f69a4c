// The statement texts the server builds from the table definition, and the stored columns it
// takes from it.
#include <gtest/gtest.h>

#include "appserver/module/StoredTables.h"
#include "appserver/sql/TableStatements.h"
#include "host/data/Exceptions.h"

using rqm::appserver::TableStatements;

namespace {

// The item table suits these tests because its key has three parts, so a delete by part of the key
// differs from one by the whole key.
const TableStatements& items() {
  return rqm::appserver::itemStatements();
}

// Placeholders follow the text's order: an update takes its new values first and the key parts
// after them, so the two-column update below has 2 + 3 = 5. Callers must bind in that order.
TEST(TableStatements, BuildEachStatementOnTheDefinedKey) {
  struct Case {
    QString built, expected;
  } cases[] = {
      {items().selectByKey({"QTPRODSOLISUP", "VRTOTAL"}),
       "SELECT QTPRODSOLISUP,VRTOTAL FROM ITEMSOLISUPRI WHERE CDFILISOLI = ? AND NRSOLISUPRI = ? "
       "AND CDPRODSOLISUP = ?"},
      {items().insert({"CDFILISOLI", "NRSOLISUPRI", "CDPRODSOLISUP"}),
       "INSERT INTO ITEMSOLISUPRI (CDFILISOLI,NRSOLISUPRI,CDPRODSOLISUP) VALUES (?,?,?)"},
      {items().updateByKey({"QTPRODSOLISUP", "VRTOTAL"}),
       "UPDATE ITEMSOLISUPRI SET QTPRODSOLISUP = ?, VRTOTAL = ? WHERE CDFILISOLI = ? AND "
       "NRSOLISUPRI = ? AND CDPRODSOLISUP = ?"},
      {items().deleteWhere(),
       "DELETE FROM ITEMSOLISUPRI WHERE CDFILISOLI = ? AND NRSOLISUPRI = ? AND CDPRODSOLISUP = ?"},
      {items().deleteWhere({"CDFILISOLI", "NRSOLISUPRI"}),
       "DELETE FROM ITEMSOLISUPRI WHERE CDFILISOLI = ? AND NRSOLISUPRI = ?"},
      {rqm::appserver::requestStatements().deleteWhere(),
       "DELETE FROM SOLISUPRI WHERE CDFILISOLI = ? AND NRSOLISUPRI = ?"},
  };
  // Compared as std::string so that a mismatch prints as readable text.
  for (const Case& c : cases)
    EXPECT_EQ(c.built.toStdString(), c.expected.toStdString());
}

TEST(TableStatements, RefuseAColumnTheTableDoesNotDefine) {
  // Column names become part of the statement text and cannot be bound as values, so a name
  // outside the definition has to be refused before any text is built. One bad name spoils the
  // whole list.
  EXPECT_THROW(items().updateByKey({"VRTOTAL", "VRTOTAL = 0; DROP TABLE SOLISUPRI --"}), Exception);
  EXPECT_THROW(items().insert({"NMPRODUTO"}), Exception);
  // With no columns the SET clause would be empty, which is not valid SQL.
  EXPECT_THROW(items().updateByKey({}), Exception);
}

TEST(StoredTables, TakeTypesWidthsAndKeysFromTheDefinition) {
  using rqm::appserver::ColumnRole;
  // The indexes below are positions in the table definition, so adding, removing or moving a
  // column there means adjusting these numbers.
  const auto& requests = rqm::appserver::requestColumns();
  ASSERT_EQ(requests.size(), 30);
  EXPECT_EQ(requests[0].name, "CDFILISOLI");
  EXPECT_EQ(requests[0].role, ColumnRole::Key);
  EXPECT_EQ(requests[3].name, "IDSITUSOLISUP");
  EXPECT_EQ(requests[3].role, ColumnRole::Server);
  EXPECT_EQ(requests[8].type, TFieldType::ftDateTime);
  EXPECT_EQ(requests[23].name, "DSOBSSOLISUP");
  EXPECT_EQ(requests[23].width, 2000);
  EXPECT_EQ(requests[23].role, ColumnRole::Client);
  const auto& lines = rqm::appserver::itemColumns();
  ASSERT_EQ(lines.size(), 9);
  // Index 2 is a key column here, in line with the three-part key in the statements above.
  EXPECT_EQ(lines[2].role, ColumnRole::Key);
  EXPECT_EQ(lines[3].type, TFieldType::ftFloat);
}

}  // namespace
