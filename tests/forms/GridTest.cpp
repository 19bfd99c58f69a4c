// The data-aware grid: columns, cell moves and typing, the editing option, drawing.
#include "host/data/Exceptions.h"
#include "host/forms/TDBGrid.h"
#include "host/forms/TEdit.h"
#include "host/forms/TForm.h"
#include "tests/forms/ScriptedUiTest.h"

namespace {

// Drives a small data grid the way a person would, by typing, tabbing, choosing rows and painting,
// and checks what reaches the record set behind it. The fixture links a data set of three rows to
// a data source and then to the grid, so a test starts in the first row with the first column
// selected. The column exit and enter handlers write to a shared log, which lets a test check the
// order of events as well as their outcome. Tests that need other behaviour replace a handler
// before they act.
class GridTest : public rqm::test::ScriptedUiTest {
 protected:
  GridTest() : form("frm") {
    cds = form.CreateDataSet("cdsItens");
    cds->AddField("CDARVPROD", TFieldType::ftString, 8, "Código");
    cds->AddField("NMPRODUTO", TFieldType::ftString, 30);
    cds->AddField("QTPRODSOLISUP", TFieldType::ftFloat);
    rqm::test::fillRows(*cds,
                        {{"100", "Papel", "1"}, {"200", "Caneta", "2"}, {"300", "Lápis", "3"}});
    dts = form.CreateDataSource("dtsItens", cds);
    grid = form.Create<TDBGrid>("dbgItensSol");
    grid->SetDataSource(dts);
    // The button style is set on this column alone; the ellipsis test depends on columns 0 and 2
    // differing in this.
    grid->AddColumn("CDARVPROD").ButtonStyle = TColumnButtonStyle::cbsEllipsis;
    // The true makes the column read-only: typing into it later leaves the data set in browse
    // state.
    grid->AddColumn("NMPRODUTO", "Nome", true);
    grid->AddColumn("QTPRODSOLISUP", "Quantidade");
    // Logging the field's value, not just its name, shows whether the typed text had already been
    // written when the exit event ran.
    grid->OnColExit = [this](TObject*) {
      log << "exit " + grid->SelectedField()->FieldName() + "=" + grid->SelectedField()->AsString();
    };
    grid->OnColEnter = [this](TObject*) { log << "enter " + grid->SelectedField()->FieldName(); };
    other = form.Create<TEdit>("edtOutro");
  }

  TForm form;
  TClientDataSet* cds;
  TDataSource* dts;
  TDBGrid* grid;
  TEdit* other;
  QStringList log;
};

TEST_F(GridTest, ColumnsShowTitlesAndCells) {
  EXPECT_EQ(grid->Columns(0).TitleCaption(), "Código");
  EXPECT_EQ(grid->Columns(1).TitleCaption(), "Nome");
  EXPECT_EQ(grid->RowCount(), 3);
  EXPECT_EQ(grid->CellText(2, 1), "Lápis");
  EXPECT_EQ(grid->Row(), 0);  // reading other rows does not move
}

TEST_F(GridTest, TypedCellReachesItsFieldBeforeColExitThenColEnter) {
  // The text stays in the cell editor at first, although the data set has already gone into edit
  // state. Leaving the column is what writes it to the field.
  ASSERT_TRUE(grid->UserType("555"));
  EXPECT_EQ(cds->State(), TDataSetState::dsEdit);
  EXPECT_EQ(grid->EditorText(), "555");
  ASSERT_TRUE(grid->UserSelectColumn(2));
  // Moving from column 0 to column 2 logs just the two ends, so column 1 is passed over without
  // events. SelectedField still names the old column during the exit event and the new one during
  // the enter event.
  EXPECT_EQ(log, (QStringList{"exit CDARVPROD=555", "enter QTPRODSOLISUP"}));
  EXPECT_EQ(grid->SelectedIndex(), 2);
}

// The cell is written before the handler runs, so a handler that throws holds the selection on
// column 0 but does not undo the value: the field keeps "9".
TEST_F(GridTest, AFailingColExitKeepsTheColumn) {
  grid->OnColExit = [](TObject*) { throw Exception("Produto não cadastrado."); };
  ASSERT_TRUE(grid->UserType("9"));
  ui.expectError("Produto não cadastrado.");
  EXPECT_FALSE(grid->UserSelectColumn(2));
  EXPECT_EQ(grid->SelectedIndex(), 0);
  EXPECT_EQ(cds->FieldByName("CDARVPROD")->AsString(), "9");
}

TEST_F(GridTest, EditingOptionAndReadOnlyColumnsStopTyping) {
  // Options is a set of flags, so masking with the complement clears dgEditing and leaves the
  // other flags as they were.
  grid->SetOptions(grid->Options() & ~TDBGridOptions(dgEditing));
  // UserType returns true even though the grid takes nothing in, so the data set's state is what
  // proves that typing was stopped.
  ASSERT_TRUE(grid->UserType("1"));
  EXPECT_EQ(cds->State(), TDataSetState::dsBrowse);
  grid->SetOptions(grid->Options() | dgEditing);
  ASSERT_TRUE(grid->UserSelectColumn(1));
  ASSERT_TRUE(grid->UserType("x"));
  EXPECT_EQ(cds->State(), TDataSetState::dsBrowse);
  EXPECT_EQ(grid->CellText(0, 1), "Papel");
}

// The handler runs on arrival, when SelectedField is already the new column. The first Tab goes
// from 0 to 1 and clears dgEditing; the second goes from 1 to 2 and sets it again.
TEST_F(GridTest, ColEnterCanSwitchEditingPerColumn) {
  grid->OnColEnter = [this](TObject*) {
    const bool editable = grid->SelectedField()->FieldName() != "NMPRODUTO";
    grid->SetOptions(editable ? grid->Options() | dgEditing
                              : grid->Options() & ~TDBGridOptions(dgEditing));
  };
  ASSERT_TRUE(grid->UserTab());
  EXPECT_FALSE(grid->Options().testFlag(dgEditing));
  ASSERT_TRUE(grid->UserTab());
  EXPECT_TRUE(grid->Options().testFlag(dgEditing));
}

TEST_F(GridTest, TabPastTheLastColumnGoesToTheFirstCellOfTheNextRow) {
  ASSERT_TRUE(grid->UserSelectColumn(2));
  // The Tab inside the typed text is handled as a key: it leaves the last column, moves to row 1
  // and column 0, and so posts row 0 with its new quantity.
  ASSERT_TRUE(grid->UserType("5\t"));
  EXPECT_EQ(grid->Row(), 1);
  EXPECT_EQ(grid->SelectedIndex(), 0);
  EXPECT_EQ(grid->CellText(0, 2), "5");
  EXPECT_EQ(cds->State(), TDataSetState::dsBrowse);
}

TEST_F(GridTest, MovingToAnotherRowPostsTheEditedRow) {
  ASSERT_TRUE(grid->UserSelectColumn(2));
  ASSERT_TRUE(grid->UserType("7"));
  ASSERT_TRUE(grid->UserSelectRow(2));
  EXPECT_EQ(cds->State(), TDataSetState::dsBrowse);
  EXPECT_EQ(grid->Row(), 2);
  // One edited row counts as one change, and the move itself adds none.
  EXPECT_EQ(cds->ChangeCount(), 1);
  EXPECT_EQ(grid->CellText(0, 2), "7");
}

TEST_F(GridTest, AFarRowIsReachedInOneMove) {
  // With the three fixture rows this makes 23. Row indexes start at zero, so row 12 is the
  // appended row with i = 9, code 1009, and row 4 is the one with i = 1, code 1001.
  for (int i = 0; i < 20; ++i) {
    cds->Append();
    cds->FieldByName("CDARVPROD")->SetAsString(QString::number(1000 + i));
    cds->Post();
  }
  // Going back to the first row happens before the handlers are attached, so this scroll is not
  // recorded.
  cds->First();
  QStringList scrolls;
  cds->BeforeScroll = [&](TClientDataSet& s) {
    scrolls << "before " + s.FieldByName("CDARVPROD")->AsString();
  };
  cds->AfterScroll = [&](TClientDataSet& s) {
    scrolls << "after " + s.FieldByName("CDARVPROD")->AsString();
  };
  ASSERT_TRUE(grid->UserSelectRow(12));
  // A single before and after pair is expected for a jump of twelve rows. Stepping through the
  // rows one by one would show up as extra entries.
  EXPECT_EQ(scrolls, (QStringList{"before 100", "after 1009"}));
  scrolls.clear();
  ASSERT_TRUE(grid->UserSelectRow(4));
  EXPECT_EQ(scrolls, (QStringList{"before 1009", "after 1001"}));
  // The handlers must still be assigned after both moves, which would catch a grid that removes
  // them during a jump and does not put them back.
  EXPECT_TRUE(cds->BeforeScroll && cds->AfterScroll);
}

// An exception in BeforePost stops the post, and with it the row change. The data set stays in
// edit state, so the person can correct the value or cancel.
TEST_F(GridTest, ARefusedPostKeepsTheRow) {
  cds->BeforePost = [](TClientDataSet&) { throw Exception("Quantidade inválida."); };
  ASSERT_TRUE(grid->UserSelectColumn(2));
  ASSERT_TRUE(grid->UserType("0"));
  ui.expectError("Quantidade inválida.");
  EXPECT_FALSE(grid->UserSelectRow(1));
  EXPECT_EQ(grid->Row(), 0);
  EXPECT_EQ(cds->State(), TDataSetState::dsEdit);
}

TEST_F(GridTest, LeavingTheGridWritesTheCellThenRunsOnExit) {
  QString seen;
  // The handler reads the field and not the editor, so "42" is seen here just when the cell was
  // written before OnExit.
  grid->OnExit = [&](TObject*) { seen = cds->FieldByName("CDARVPROD")->AsString(); };
  ASSERT_TRUE(grid->UserType("42"));
  ASSERT_TRUE(other->UserFocus());
  EXPECT_EQ(seen, "42");
}

TEST_F(GridTest, FocusingAFieldSelectsItsColumn) {
  ASSERT_TRUE(other->UserFocus());
  cds->FieldByName("QTPRODSOLISUP")->FocusControl();
  EXPECT_EQ(form.FocusedControl(), grid);
  EXPECT_EQ(grid->SelectedIndex(), 2);
}

// The click count stays at 1 because the second call, made on a column without the ellipsis style,
// returns false and raises nothing.
TEST_F(GridTest, EllipsisButtonRaisesOnEditButtonClickOnlyOnItsColumn) {
  int clicks = 0;
  grid->OnEditButtonClick = [&](TObject*) { ++clicks; };
  EXPECT_TRUE(grid->UserEditButtonClick());
  ASSERT_TRUE(grid->UserSelectColumn(2));
  EXPECT_FALSE(grid->UserEditButtonClick());
  EXPECT_EQ(clicks, 1);
}

TEST_F(GridTest, InsertedRowShowsLastAndEscapeCancelsIt) {
  // The pending row is counted and shown as the last one, index 3, although the grid stood on row
  // 0. Escape drops it without a post.
  ASSERT_TRUE(grid->UserInsertRow());
  EXPECT_EQ(grid->RowCount(), 4);
  EXPECT_EQ(grid->Row(), 3);
  ASSERT_TRUE(grid->UserEscape());
  EXPECT_EQ(cds->State(), TDataSetState::dsBrowse);
  EXPECT_EQ(grid->RowCount(), 3);
}

TEST_F(GridTest, DeletingARowAsksFirst) {
  ui.answerNo("Excluir o registro?");
  // The call returns true after a No as well, so the record count is what tells whether the row
  // was deleted.
  ASSERT_TRUE(grid->UserDeleteRow());
  EXPECT_EQ(cds->RecordCount(), 3);
  ui.answerYes("Excluir o registro?");
  ASSERT_TRUE(grid->UserDeleteRow());
  EXPECT_EQ(cds->RecordCount(), 2);
}

TEST_F(GridTest, PaintRecordsDefaultDrawingThenTheHandlerWithEachRowsFields) {
  QStringList painted;
  grid->OnDrawColumnCell = [&](TObject*, const TRect& rect, int dataCol, TColumn& column,
                               TGridDrawState state) {
    // The handler runs for every painted cell; keeping column 0 gives one entry per row.
    if (dataCol != 0) return;
    // The name comes from the data set and not from the column, which shows that the record
    // position follows the row being painted.
    painted << cds->FieldByName("NMPRODUTO")->AsString() + (state.testFlag(gdSelected) ? "*" : "");
    if (cds->FieldByName("CDARVPROD")->AsString() == "200") {
      grid->Canvas().Font.Color = rqm::rgb(110, 110, 110);
      grid->Canvas().TextOut(rect.Left + 2, rect.Top + 2, column.Field()->DisplayText());
    }
  };
  // Standing on the second record checks two things: the star falls on "Caneta", and RecNo is 2
  // again once painting has walked over the rows.
  cds->Next();
  grid->Paint();
  EXPECT_EQ(painted, (QStringList{"Papel", "Caneta*", "Lápis"}));
  EXPECT_EQ(cds->RecNo(), 2);
  const QList<CanvasOp>& ops = grid->Canvas().Ops();
  ASSERT_FALSE(ops.isEmpty());
  EXPECT_EQ(ops.first().kind, CanvasOp::Kind::FillRect);
  // The first TextOut found is the handler's "200". Row 0 was painted earlier, so the grid's own
  // drawing of "100" is not recorded as a TextOut.
  const auto grey = std::find_if(ops.begin(), ops.end(), [](const CanvasOp& op) {
    return op.kind == CanvasOp::Kind::TextOut;
  });
  ASSERT_NE(grey, ops.end());
  EXPECT_EQ(grey->text, "200");
  EXPECT_EQ(grey->font.Color, rqm::rgb(110, 110, 110));
  EXPECT_EQ(grey->x, grid->CellRect(1, 0).Left + 2);

  painted.clear();
  // The range starts at index 2 and reaches beyond the three rows; the excess is ignored and just
  // the last row is painted.
  grid->Paint(2, 5);  // a view paints the rows it shows
  EXPECT_EQ(painted, QStringList{"Lápis"});
}

}  // namespace
