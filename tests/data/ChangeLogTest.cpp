/*
 * Checks which changes a client data set holds as pending and what becomes of them. The helpers
 * edit records through the set's usual calls, and the tests then compare the change count, the
 * delta packet and the records left. Pending changes can be merged into the base, cancelled, or
 * forgotten when new data is loaded; with logging off they enter the base at once. The fixture
 * supplies the data set, its event log and packets whose records are numbered from "1".
 */
#include "DataSetFixture.h"

namespace {

void setNumber(TClientDataSet& ds, const QString& value) {
  ds.FieldByName("NRSOLISUPRI")->SetAsString(value);
}

// The new record is added at the end and is the current one afterwards, which is why a case can
// modify or delete it straight away.
void insertRecord(TClientDataSet& ds, const QString& value) {
  ds.Append();
  setNumber(ds, value);
  ds.Post();
}

void modifyCurrent(TClientDataSet& ds, const QString& value) {
  ds.Edit();
  setNumber(ds, value);
  ds.Post();
}

// Reads through ReadRecord, so listing the records neither moves the current one nor adds events
// to the log.
QStringList numbers(TClientDataSet& ds) {
  QStringList list;
  for (int i = 0; i < ds.RecordCount(); ++i)
    ds.ReadRecord(i, [&] { list << ds.FieldByName("NRSOLISUPRI")->AsString(); });
  return list;
}

}  // namespace

TEST_F(DataSetTest, ChangeCountCountsRecordsNotEdits) {
  struct Case {
    const char* name;
    std::function<void(TClientDataSet&)> act;
    int count;
  };
  // Changes to one record are netted against its loaded state: two edits count as 1, and an insert
  // that is deleted again counts as 0 because the base never had it. A deleted base record counts
  // as 1, edited before or not.
  const std::vector<Case> cases = {
      {"nothing", [](TClientDataSet&) {}, 0},
      {"one modified twice",
       [](TClientDataSet& d) { modifyCurrent(d, "a"), modifyCurrent(d, "b"); }, 1},
      {"inserted then modified",
       [](TClientDataSet& d) { insertRecord(d, "n"), modifyCurrent(d, "m"); }, 1},
      {"inserted then deleted", [](TClientDataSet& d) { insertRecord(d, "n"), d.Delete(); }, 0},
      {"modified then deleted", [](TClientDataSet& d) { modifyCurrent(d, "a"), d.Delete(); }, 1},
      {"two deleted", [](TClientDataSet& d) { d.Delete(), d.Delete(); }, 2},
      {"edit cancelled", [](TClientDataSet& d) { d.Edit(), setNumber(d, "x"), d.Cancel(); }, 0},
  };
  // Each case gets its own set with three fresh records, so no pending change carries over to the
  // next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TClientDataSet d;
    declareRequestFields(d);
    d.CreateDataSet();
    d.SetData(requestPacket(3));
    c.act(d);
    EXPECT_EQ(d.ChangeCount(), c.count);
  }
}

TEST_F(DataSetTest, DeltaCarriesChangesWithTheirOriginals) {
  load(3);
  // Two edits of the same record: the delta must join them, with "1b" as the value and the loaded
  // "1" as the original, not the "1a" in between.
  modifyCurrent(ds, "1a");
  modifyCurrent(ds, "1b");
  ds.Next();
  ds.Delete();  // "2"
  insertRecord(ds, "new");
  const RecordPacket delta = ds.Delta();
  ASSERT_TRUE(delta.isDelta);
  ASSERT_EQ(delta.changes.size(), 3);
  const int nr = delta.fieldIndex("NRSOLISUPRI");
  // The deletion comes first in the delta although the edit was made before it, so the order is
  // not simply that of the user's actions.
  EXPECT_EQ(delta.changes[0].state, TRowState::Deleted);
  EXPECT_EQ(delta.changes[0].original.text(delta.fields, nr), "2");
  EXPECT_EQ(delta.changes[1].state, TRowState::Modified);
  EXPECT_EQ(delta.changes[1].values.text(delta.fields, nr), "1b");
  EXPECT_EQ(delta.changes[1].original.text(delta.fields, nr), "1");
  EXPECT_EQ(delta.changes[2].state, TRowState::Inserted);
  EXPECT_EQ(delta.changes[2].values.text(delta.fields, nr), "new");
}

TEST_F(DataSetTest, MergeMakesTheChangesTheNewBase) {
  load(2);
  modifyCurrent(ds, "x");
  ds.Last();
  ds.Delete();
  ds.MergeChangeLog();
  EXPECT_EQ(ds.ChangeCount(), 0);
  EXPECT_TRUE(ds.Delta().changes.isEmpty());
  // After the merge nothing is left to undo: "x" stays and the deleted "2" does not come back.
  ds.CancelUpdates();
  EXPECT_EQ(numbers(ds), QStringList{"x"});
}

TEST_F(DataSetTest, CancelUpdatesRestoresEverything) {
  load(3);
  modifyCurrent(ds, "1x");
  ds.Next();
  ds.Delete();  // "2", now "3" is current
  insertRecord(ds, "new");
  // Clears the events of the steps above, so the check below sees only what the cancel itself
  // raises.
  log.take();
  ds.CancelUpdates();
  EXPECT_EQ(numbers(ds), (QStringList{"1", "2", "3"}));
  EXPECT_EQ(ds.ChangeCount(), 0);
  EXPECT_EQ(number(), "2");  // the deleted record is back and current
  EXPECT_EQ(log.take(), Events{"AfterScroll"});
}

TEST_F(DataSetTest, WithoutLoggingChangesApplyButAreNotPending) {
  load(2);
  // With logging off, "1" becomes "x", "n" is appended and "x" is deleted, all straight in the
  // base. Cancelling therefore leaves "2" and "n".
  ds.LogChanges = false;
  modifyCurrent(ds, "x");
  insertRecord(ds, "n");
  ds.First();
  ds.Delete();
  EXPECT_EQ(ds.ChangeCount(), 0);
  ds.CancelUpdates();
  EXPECT_EQ(numbers(ds), (QStringList{"2", "n"}));
}

TEST_F(DataSetTest, SetDataForgetsPendingChangesAndKeepsUnseenFields) {
  load(1);
  modifyCurrent(ds, "x");
  // The second argument adds the field IDREEMBVRPROD, which the set does not declare.
  ds.SetData(requestPacket(2, true));
  EXPECT_EQ(ds.ChangeCount(), 0);
  EXPECT_EQ(ds.FindField("IDREEMBVRPROD"), nullptr);
  EXPECT_EQ(number(), "1");
  modifyCurrent(ds, "y");
  const RecordPacket data = ds.Data();
  // Four declared fields and the undeclared one: it cannot be found as a field, yet its value must
  // travel back in the data and in the delta's originals.
  ASSERT_EQ(data.fields.size(), 5);
  EXPECT_EQ(data.rows[0].text(data.fields, data.fieldIndex("IDREEMBVRPROD")), "S");
  EXPECT_EQ(data.rows[0].text(data.fields, data.fieldIndex("NRSOLISUPRI")), "y");
  const RecordPacket delta = ds.Delta();
  EXPECT_EQ(delta.changes[0].original.text(delta.fields, delta.fieldIndex("IDREEMBVRPROD")), "S");
}

TEST_F(DataSetTest, APacketMissingOrMistypingADeclaredFieldIsRefused) {
  load(2);
  modifyCurrent(ds, "kept");
  // Field 3 is taken out of the definition, and the row is built with three values to match, so
  // only the absent field is at fault.
  RecordPacket missing = requestPacket(1);
  missing.fields.removeAt(3);
  missing.rows = {rqm::Row::fromValues(missing.fields, {"0009", "9", 1.0})};
  // This packet has no rows, so the refusal must come from comparing the field definitions alone.
  RecordPacket mistyped = requestPacket(0);
  mistyped.fields[2].type = TFieldType::ftString;
  mistyped.fields[2].size = 10;
  for (const RecordPacket& bad : {missing, mistyped}) {
    EXPECT_THROW(ds.SetData(bad), EDatabaseError);
    // The check has to finish before anything is replaced: records, current value and pending edit
    // are all as before.
    EXPECT_EQ(ds.RecordCount(), 2);
    EXPECT_EQ(number(), "kept");
    EXPECT_EQ(ds.ChangeCount(), 1);
  }
}
