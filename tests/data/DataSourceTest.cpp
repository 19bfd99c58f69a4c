/*
 * Checks that a data source passes the state and data changes of its record set on to handlers and
 * links, and that links are asked for their pending text before a record is posted.
 */
#include "DataSetFixture.h"
#include "host/data/TDataSource.h"

namespace {

struct RecordingLink : TDataSetObserver {
  std::vector<std::string> calls;
  QString pendingText;
  TField* bound = nullptr;
  void dataSetStateChanged() override { calls.push_back("state"); }
  void dataSetDataChanged(TField* field) override {
    calls.push_back(field ? "field " + field->FieldName().toStdString() : "record");
  }
  void dataSetUpdateRecord() override {
    // The exchange leaves a null text behind, so typed text is written once. Empty text that is
    // not null would still be written.
    if (bound && !pendingText.isNull()) bound->SetAsString(std::exchange(pendingText, {}));
  }
  bool dataSetFocusControl(TField& field) override {
    if (&field != bound) return false;
    calls.push_back("focus");
    return true;
  }
};

}  // namespace

TEST_F(DataSetTest, DataSourceFollowsStateAndData) {
  load(2);
  TDataSource dts("dtsPadrao", &ds);
  std::vector<TDataSetState> states;
  int dataChanges = 0;
  dts.OnStateChange = [&](TDataSource& s) { states.push_back(s.State()); };
  dts.OnDataChange = [&](TDataSource&, TField*) { ++dataChanges; };
  ds.Edit();
  ds.FieldByName("NRSOLISUPRI")->SetAsString("x");
  ds.Post();
  ds.Next();
  // Only Edit and Post change the state; writing the field and moving to row 2 do not.
  EXPECT_EQ(states, (std::vector{TDataSetState::dsEdit, TDataSetState::dsBrowse}));
  EXPECT_EQ(dataChanges, 4);  // edit, field, post, move
}

TEST_F(DataSetTest, LinksWriteTheirTextWhenTheRecordIsPostedAndTakeTheFocus) {
  load(1);
  TDataSource dts("dts", &ds);
  RecordingLink link;
  link.bound = ds.FieldByName("NRSOLISUPRI");
  dts.AddLink(&link);
  EXPECT_TRUE(dts.Edit());  // auto-edit of a browsing set
  link.pendingText = "typed";
  ds.Post();
  EXPECT_EQ(number(), "typed");
  ds.FieldByName("NRSOLISUPRI")->FocusControl();
  EXPECT_EQ(link.calls.back(), "focus");
  dts.AutoEdit = false;
  EXPECT_FALSE(dts.Edit());
  // The link is destroyed before the data source, which must not be left holding a pointer to it.
  dts.RemoveLink(&link);
}
