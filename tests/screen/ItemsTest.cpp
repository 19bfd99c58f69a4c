// Item lines as an operator enters, stores and deletes them in the grid of the maintenance
// screen, against the demo database and the application server; and how the lists paint.
#include <QLocale>

#include "host/forms/TApplication.h"
#include "screen/TfrmSoliSupri.h"
#include "tests/screen/ScreenSession.h"

namespace rqm::harness {
namespace {

const QString kConfirmDelete = QStringLiteral("Excluir o registro?");
const QString kDuplicate = QStringLiteral("Código de produto já cadastrado.");

// The item grid's columns.
enum Col { Codigo = 0, Nome = 1, Limite = 2, Quantidade = 3, ValorItem = 4, Total = 5 };

// Demo requests: 0001/1 pending, raised by ADMIN, lines of products 1 (0101001) and 2
// (0101002); 0001/2 approved, two lines; 0001/3 released; 0001/4 concluded; 0001/5 pending,
// raised by CARLOS, one line.
struct Request {
  // Plain character pointers keep this a literal type, so the requests below can be constexpr; a
  // QString member would prevent that. The tests turn the pointers into QString with fromLatin1
  // where they use them.
  const char* branch;
  const char* number;
};
constexpr Request kPending{"0001", "0000000001"};
constexpr Request kApproved{"0001", "0000000002"};
constexpr Request kReleased{"0001", "0000000003"};
constexpr Request kConcluded{"0001", "0000000004"};
constexpr Request kPendingOneLine{"0001", "0000000005"};

// Base of the tests in this file. A test normally calls openOn, then acts through grid() or
// enterLine, and leaves the grid to have the open line stored. The expected message has to be
// announced through `ui` before the action that raises it. lines() shows what the screen holds,
// while storedLines() asks the database, so the two together tell a local change from a saved one.
class ItemsTest : public ScreenSession {
 protected:
  // The Brazilian locale is needed because the tests type decimals with a comma, such as "220,51",
  // and compare shown text such as "10,00". It is set only once the base has started without a
  // failure or a skip.
  void SetUp() override {
    ScreenSession::SetUp();
    if (HasFatalFailure() || IsSkipped()) return;
    previousLocale_ = QLocale();
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
  }
  // GoogleTest runs this even when SetUp stopped early. The restore still holds then, because a
  // default-constructed QLocale is a copy of the default locale at that time, so previousLocale_
  // never names a locale the test introduced.
  void TearDown() override {
    QLocale::setDefault(previousLocale_);
    ScreenSession::TearDown();
  }

  // ADMIN lists the requests of the types 002 and 004 too: all six.
  void seeEveryRequest() {
    // Call this before openOn: the screen fills its list from the database when it opens, and
    // moveTo needs the request to be in that list.
    for (const char* type : {"002", "004"})
      database().exec("INSERT INTO OPERTIPOSUPRI (CDTIPOSUPRI, CDOPERADOR) VALUES (?, 'ADMIN')",
                      {QString::fromLatin1(type)});
  }

  // Opens the screen as `operatorCode`, confirming the first filter, and shows the form page
  // of one request.
  TfrmSoliSupri& openOn(Request request, const QString& operatorCode = QStringLiteral("ADMIN")) {
    openAs(operatorCode);
    moveTo(QString::fromLatin1(request.branch), QString::fromLatin1(request.number));
    EXPECT_TRUE(s().pgcPadrao->UserSelectPage(s().tshFormulario));
    return s();
  }

  // Both accessors go through the current screen on every call, so they are usable only after
  // openOn or openAs.
  TDBGrid& grid() { return *screen()->dbgItensSol; }
  TClientDataSet& lines() { return *screen()->cdsItens; }

  // Types into a cell of the current row, reaching it as a person does.
  void typeInto(Col column, const QString& text) {
    // ASSERT_TRUE leaves only this helper: the failure is recorded, but the calling test goes on
    // with its next line. On success the text is still in the cell's editor, and reaches the field
    // when the cell is left or the line is stored.
    ASSERT_TRUE(grid().UserSelectColumn(column));
    ASSERT_TRUE(grid().UserType(text));
  }
  // A new line with the texts given (null: the cell is not typed into), the cell left by Tab.
  void enterLine(const QString& code, const QString& quantity, const QString& value) {
    // Choosing the next column is what leaves the previous cell, so the last text typed is still
    // pending on return. The caller finishes it with UserTab or leaveGrid. The test is isNull, not
    // isEmpty, so an empty but non-null text would be typed.
    ASSERT_TRUE(grid().UserAppendRow());
    if (!code.isNull()) typeInto(Codigo, code);
    if (!quantity.isNull()) typeInto(Quantidade, quantity);
    if (!value.isNull()) typeInto(ValorItem, value);
  }
  // Leaves the grid for the observations, which stores the open line.
  bool leaveGrid() { return screen()->mmoObservacao->UserFocus(); }

  // Counts in the database rather than in the dataset, so a deletion that never got past the
  // screen shows up as a difference.
  int storedLines(Request request) {
    return database()
        .scalar(QStringLiteral(
                    "SELECT COUNT(*) FROM ITEMSOLISUPRI WHERE CDFILISOLI = ? AND NRSOLISUPRI = ?"),
                {QString::fromLatin1(request.branch), QString::fromLatin1(request.number)})
        .toInt();
  }

 private:
  // Initialised with the default locale when the fixture is built, then taken again in SetUp just
  // before the default changes.
  QLocale previousLocale_;
};

// --- Entry ---------------------------------------------------------------------------------

TEST_F(ItemsTest, AProductOfAnotherLineIsRefusedInANewLineAndInAChangedOne) {
  TfrmSoliSupri& f = openOn(kPending);
  // A new line: it keeps the typed code and shows the product's name.
  ASSERT_TRUE(grid().UserAppendRow());
  // The name is looked up before the duplicate is judged: the refused line already shows "Diária
  // de hotel", yet the cursor stays in the code cell and the line stays in insert.
  typeInto(Codigo, "0101002");
  ui.expectError(kDuplicate);
  EXPECT_FALSE(grid().UserTab());
  EXPECT_EQ(grid().SelectedIndex(), Codigo);
  EXPECT_EQ(lines().State(), TDataSetState::dsInsert);
  EXPECT_EQ(f.cdsItensCDARVPROD->AsString(), "0101002");
  EXPECT_EQ(f.cdsItensNMPRODUTO->AsString(), "Diária de hotel");
  // As in a VCL data grid, the first escape drops the cell's text and the second cancels the
  // record. The insert must be gone before the next part, which needs a stored line to change.
  ASSERT_TRUE(grid().UserEscape());
  ASSERT_TRUE(grid().UserEscape());
  ASSERT_EQ(lines().State(), TDataSetState::dsBrowse);

  // The first line changed to the second line's product.
  ASSERT_TRUE(grid().UserSelectRow(0));
  typeInto(Codigo, "0101002");
  ui.expectError(kDuplicate);
  EXPECT_FALSE(grid().UserTab());
  EXPECT_EQ(lines().State(), TDataSetState::dsEdit);
  // A refused change leaves the line half way: the name is already that of product 2, while the
  // key CDPRODSOLISUP still holds product 1. The key may therefore be written only after the
  // duplicate check has passed.
  EXPECT_EQ(f.cdsItensNMPRODUTO->AsString(), "Diária de hotel");
  EXPECT_EQ(f.cdsItensCDPRODSOLISUP->AsString(), "0000000001") << "the line keeps its product";
}

// The code is normally checked when its cell is left. Going straight from the cell to another
// control stores the line at once, so storing must run the same check, or a duplicate would get in
// this way.
TEST_F(ItemsTest, ACodeTypedIntoAStoredLineIsCheckedWhenTheLineIsStoredAtOnce) {
  TfrmSoliSupri& f = openOn(kPending);
  ASSERT_TRUE(grid().UserSelectRow(0));
  typeInto(Codigo, "0101002");
  ui.expectError(kDuplicate);
  EXPECT_FALSE(leaveGrid()) << "stored without leaving the code cell";
  EXPECT_EQ(lines().State(), TDataSetState::dsEdit);
  EXPECT_EQ(grid().SelectedIndex(), Codigo);

  // Another product: the line's values start afresh and its limit is the new product's.
  typeInto(Codigo, "0101003");
  // The new product has reset the quantity, so the store now stops at the missing quantity
  // although the code itself is accepted.
  ui.expectError("A quantidade dever ser informada.");
  EXPECT_FALSE(leaveGrid());
  EXPECT_EQ(f.cdsItensCDPRODSOLISUP->AsString(), "0000000003");
  EXPECT_EQ(f.cdsItensNMPRODUTO->AsString(), "Locação de veículo");
  typeInto(Quantidade, "2");
  // One cent above the 220.50 limit of product 3. The refusal shows that the line is measured
  // against the new product's limit and no longer against the 1500 of product 1.
  typeInto(ValorItem, "220,51");
  ui.expectError("Valor do item deve ser menor ou igual ao valor limite.");
  EXPECT_FALSE(leaveGrid());
  typeInto(ValorItem, "200");
  EXPECT_TRUE(leaveGrid());
  EXPECT_EQ(f.cdsItensVRLIMITESOLISUP->AsFloat(), 220.5);
}

// The search for duplicates must leave out the line being changed, otherwise retyping its own code
// would be refused. Since the product does not change, the reset of the values must not run
// either, and the quantity stays 1.
TEST_F(ItemsTest, AChangedLineMayKeepItsOwnProduct) {
  TfrmSoliSupri& f = openOn(kPending);
  ASSERT_TRUE(grid().UserSelectRow(0));
  typeInto(Codigo, "0101001");
  EXPECT_TRUE(grid().UserTab());
  EXPECT_EQ(f.cdsItensQTPRODSOLISUP->AsFloat(), 1) << "the same product keeps the line's values";
  EXPECT_TRUE(leaveGrid());
  EXPECT_EQ(lines().State(), TDataSetState::dsBrowse);
}

TEST_F(ItemsTest, ChangingALinesProductStartsItsValuesAfresh) {
  TfrmSoliSupri& f = openOn(kPending);
  ASSERT_TRUE(grid().UserSelectRow(1));
  typeInto(Codigo, "0101003");
  EXPECT_TRUE(grid().UserTab());
  EXPECT_EQ(f.cdsItensCDPRODSOLISUP->AsString(), "0000000003");
  EXPECT_EQ(f.cdsItensNMPRODUTO->AsString(), "Locação de veículo");
  EXPECT_EQ(f.cdsItensSGUNIDADE->AsString(), "DIA");
  // After a typed change the limit is 0 too, not yet the new product's 220.50. That limit is
  // filled in when the line is stored, as the test of a code stored at once shows.
  for (TField* value : {f.cdsItensQTPRODSOLISUP, f.cdsItensVRLIMITESOLISUP, f.cdsItensVRITEMSOLISUP,
                        f.cdsItensVRTOTAL})
    EXPECT_EQ(value->AsFloat(), 0) << value->FieldName().toStdString();

  // Back to the product the line had when its edit began: no duplicate of itself, typed or
  // picked.
  typeInto(Codigo, "0101002");
  EXPECT_TRUE(grid().UserTab());
  EXPECT_EQ(f.cdsItensCDPRODSOLISUP->AsString(), "0000000002");
  // Moves away to product 3 again, so that the pick below also has to return to the original
  // product instead of confirming the one already there.
  typeInto(Codigo, "0101003");
  EXPECT_TRUE(grid().UserTab());
  ASSERT_TRUE(grid().UserSelectColumn(Codigo));
  // Rows of the search count from 0: the products of type 001 are 0101001, 0101002 and 0101003, so
  // row 1 is product 2.
  ui.pickRow("Produto", 1);
  EXPECT_TRUE(grid().UserEditButtonClick());
  EXPECT_EQ(f.cdsItensCDPRODSOLISUP->AsString(), "0000000002");
}

TEST_F(ItemsTest, OnlyTheCodeQuantityAndValueCellsTakeTyping) {
  TfrmSoliSupri& f = openOn(kPending);
  for (Col column : {Nome, Limite, Total}) {
    // typeInto asserts that UserType succeeds, so typing here is swallowed without an error.
    // Entering one of these columns switches dgEditing off for the grid, and the line does not
    // even go into edit.
    typeInto(column, "7");
    EXPECT_FALSE(grid().Options().testFlag(dgEditing)) << column;
    EXPECT_EQ(lines().State(), TDataSetState::dsBrowse) << column;
  }
  // These columns are entered but not typed into, which is enough to see dgEditing come back on
  // after a column that had switched it off.
  for (Col column : {Codigo, Quantidade, ValorItem}) {
    ASSERT_TRUE(grid().UserSelectColumn(column));
    EXPECT_TRUE(grid().Options().testFlag(dgEditing)) << column;
  }
  EXPECT_EQ(f.cdsItensNMPRODUTO->AsString(), "Passagem aérea");
}

TEST_F(ItemsTest, ACodeTypedThroughTheProductMaskFindsItsProduct) {
  // Set before the screen opens. In a Delphi edit mask the 0 in the second part means the literal
  // dots are not stored, so typing 0101003 gives the field 0101003 while the cell shows 01.01.003.
  setProductMask("99.99.999;0;_");
  TfrmSoliSupri& f = openOn(kPending);
  ASSERT_TRUE(grid().UserAppendRow());
  typeInto(Codigo, "0101003");
  EXPECT_TRUE(grid().UserTab());
  EXPECT_EQ(f.cdsItensCDARVPROD->AsString(), "0101003");
  EXPECT_EQ(f.cdsItensNMPRODUTO->AsString(), "Locação de veículo");
  // Row 2 is the new line: the request has two stored lines, in rows 0 and 1.
  EXPECT_EQ(grid().CellText(2, Codigo), "01.01.003");
}

TEST_F(ItemsTest, TypedCodesAreCheckedAgainstTheProductGroupNotTheSupplyType) {
  TfrmSoliSupri& f = openOn(kPending);
  // 0104001 is in the parameterised group but has no limit under any type: accepted, no limit.
  enterLine("0104001", "2", "5000");
  EXPECT_TRUE(leaveGrid());
  EXPECT_EQ(lines().State(), TDataSetState::dsBrowse);
  EXPECT_EQ(f.cdsItensNMPRODUTO->AsString(), "Curso de capacitação");
  EXPECT_EQ(f.cdsItensVRLIMITESOLISUP->AsFloat(), 0);
  // Nobody typed the branch and number: the new line receives them from the request it belongs to,
  // and without them it could not be stored under that request.
  EXPECT_EQ(f.cdsItensCDFILISOLI->AsString(), "0001");
  EXPECT_EQ(f.cdsItensNRSOLISUPRI->AsString(), "0000000001");

  // 0201001 belongs to another group: not registered, and its name is cleared.
  ASSERT_TRUE(grid().UserAppendRow());
  typeInto(Codigo, "0201001");
  ui.expectError("Produto não cadastrado.");
  EXPECT_FALSE(grid().UserTab());
  EXPECT_EQ(f.cdsItensNMPRODUTO->AsString(), "");
  EXPECT_EQ(grid().SelectedIndex(), Codigo);
}

TEST_F(ItemsTest, TheSearchOffersTheTypesProductsAndResetsTheQuantity) {
  TfrmSoliSupri& f = openOn(kPending);
  ASSERT_TRUE(grid().UserAppendRow());
  // A quantity typed first makes the reset visible: picking a product takes 5 back to 0.
  typeInto(Quantidade, "5");
  ASSERT_TRUE(grid().UserSelectColumn(Codigo));
  ui.pickRow("Produto", 2);  // type 001: 0101001, 0101002, 0101003
  ASSERT_TRUE(grid().UserEditButtonClick());
  EXPECT_EQ(ui.lastSearch().title, "Produto");
  EXPECT_EQ(f.cdsItensCDARVPROD->AsString(), "0101003");
  EXPECT_EQ(f.cdsItensCDPRODSOLISUP->AsString(), "0000000003");
  EXPECT_EQ(f.cdsItensQTPRODSOLISUP->AsFloat(), 0);
  EXPECT_EQ(f.cdsItensVRLIMITESOLISUP->AsFloat(), 220.5);
  // A pick proposes the limit as the item value, 220.50, and with quantity 0 the total is 0.
  // Typing a code on a changed line instead leaves the value at 0.
  EXPECT_EQ(f.cdsItensVRITEMSOLISUP->AsFloat(), 220.5);
  EXPECT_EQ(f.cdsItensVRTOTAL->AsFloat(), 0);

  // A product another line has is refused on a new line.
  ui.pickRow("Produto", 0);
  ui.expectError(kDuplicate);
  EXPECT_FALSE(grid().UserEditButtonClick());
  EXPECT_EQ(f.cdsItensCDARVPROD->AsString(), "0101003") << "nothing copied";
}

TEST_F(ItemsTest, AStoredLineTakesTheFirstLimitOfItsProductWhateverTheSearchShowed) {
  // 0002/1 is of type 003, under which 0101002 has a limit row without a value; its first limit
  // row is 350.00 under type 001.
  TfrmSoliSupri& f = openOn({"0002", "0000000001"}, "ANA");
  ASSERT_TRUE(grid().UserAppendRow());
  ASSERT_TRUE(grid().UserSelectColumn(Codigo));
  ui.pickRow("Produto", 1);
  ASSERT_TRUE(grid().UserEditButtonClick());
  EXPECT_EQ(f.cdsItensCDARVPROD->AsString(), "0101002");
  // The search reads the limit under the request's own type, where it has no value, so the line
  // shows 0 until it is stored. Storing then replaces it with 350, and the value of 300 fits under
  // that.
  EXPECT_EQ(f.cdsItensVRLIMITESOLISUP->AsFloat(), 0);
  typeInto(Quantidade, "1");
  typeInto(ValorItem, "300");
  EXPECT_TRUE(leaveGrid());
  EXPECT_EQ(f.cdsItensVRLIMITESOLISUP->AsFloat(), 350);
}

TEST_F(ItemsTest, OnAChangedLineTheSearchAcceptsTheLinesOwnProduct) {
  TfrmSoliSupri& f = openOn(kPending);
  ASSERT_TRUE(grid().UserSelectCell(0, Codigo));
  ui.pickRow("Produto", 0);
  ASSERT_TRUE(grid().UserEditButtonClick());
  EXPECT_EQ(lines().State(), TDataSetState::dsEdit);
  // The pick is accepted as the line's own product and gives the item value 1500, the limit of
  // product 1, in the same way as on a new line.
  EXPECT_EQ(f.cdsItensVRITEMSOLISUP->AsFloat(), 1500);
  // Picking the second line's product is a duplicate.
  ui.pickRow("Produto", 1);
  ui.expectError(kDuplicate);
  EXPECT_FALSE(grid().UserEditButtonClick());
  EXPECT_EQ(f.cdsItensCDARVPROD->AsString(), "0101001");
}

TEST_F(ItemsTest, DefaultLinesOfTheTypeComeOnceAndWithoutTheStoreRules) {
  TfrmSoliSupri& f = openOn(kPending);
  // Without a new request there would be existing lines, and InsereItensPadrao adds nothing when
  // it finds some.
  f.sbtIncluir->Click();
  ASSERT_EQ(f.cdsSoliSupri->State(), TDataSetState::dsInsert);
  ASSERT_TRUE(f.dbeCdTipoSup->UserType("001"));
  f.InsereItensPadrao();  // what the type field's exit runs once the type passed
  ASSERT_EQ(lines().RecordCount(), 3);
  lines().First();
  const struct {
    const char* code;
    double limit;
  } expected[] = {{"0101001", 1500}, {"0101002", 350}, {"0101003", 220.5}};
  // The default lines have quantity 0, which the store rules refuse, so those rules must be off
  // while the lines are inserted. The value starts at the limit and the total is 0 × limit = 0.
  for (const auto& line : expected) {
    EXPECT_EQ(f.cdsItensCDARVPROD->AsString(), line.code);
    EXPECT_EQ(f.cdsItensQTPRODSOLISUP->AsFloat(), 0);
    EXPECT_EQ(f.cdsItensVRLIMITESOLISUP->AsFloat(), line.limit);
    EXPECT_EQ(f.cdsItensVRITEMSOLISUP->AsFloat(), line.limit);
    EXPECT_EQ(f.cdsItensVRTOTAL->AsFloat(), 0);
    lines().Next();
  }
  f.InsereItensPadrao();
  EXPECT_EQ(lines().RecordCount(), 3) << "existing lines are never replaced";

  // The store rules are back: a line without quantity is refused.
  enterLine("0104001", QString(), "1");
  ui.expectError("A quantidade dever ser informada.");
  EXPECT_FALSE(f.dbeCdTipoSup->UserFocus());
}

TEST_F(ItemsTest, ATypeWithoutProductsGivesNoLinesAndTheSearchSaysSo) {
  TfrmSoliSupri& f = openOn(kPending);
  f.sbtIncluir->Click();
  ASSERT_TRUE(f.dbeCdTipoSup->UserType("005"));
  f.InsereItensPadrao();
  EXPECT_TRUE(lines().IsEmpty());

  // The first line of an empty set: the code is not asked for by rule 5, the quantity is.
  ASSERT_TRUE(grid().UserAppendRow());
  ASSERT_TRUE(grid().UserSelectColumn(Codigo));
  ui.expectInformation("Não há produto cadastrado para o agrupamento parametrizado.");
  // With nothing to offer, the search gives only a message: the click still counts as handled and
  // the code stays empty, unlike a refused product, where it returns false.
  EXPECT_TRUE(grid().UserEditButtonClick());
  EXPECT_EQ(f.cdsItensCDARVPROD->AsString(), "");
  typeInto(ValorItem, "10");
  typeInto(Codigo, "0101001");
  ui.expectError("A quantidade dever ser informada.");
  EXPECT_FALSE(f.dbeCdTipoSup->UserFocus());
  // The refusal moves the cursor from the code cell, typed last, to the cell that needs input, so
  // the quantity can be typed straight away.
  EXPECT_EQ(grid().SelectedIndex(), Quantidade);
  typeInto(Quantidade, "1");
  EXPECT_TRUE(f.dbeCdTipoSup->UserFocus());
  EXPECT_EQ(lines().RecordCount(), 1);
  EXPECT_EQ(f.cdsItensVRLIMITESOLISUP->AsFloat(), 1500)
      << "the first limit row of the product, whatever its type";
}

TEST_F(ItemsTest, AnApprovedRequestInBrowseRefusesLineChanges) {
  openOn(kApproved, "CARLOS");
  ASSERT_TRUE(grid().UserSelectCell(0, Quantidade));
  ui.expectError("Solicitação está aprovada.");
  // The result is not checked here; what counts is the announced error and that the line is still
  // in browse. The line's edit is refused because the request itself is not in edit.
  grid().UserType("3");
  EXPECT_EQ(lines().State(), TDataSetState::dsBrowse);

  // With the request in edit, its approving manager may change the line.
  TfrmSoliSupri& f = *screen();
  ASSERT_TRUE(f.dbeVrTotal->UserFocus());  // out of the item panel: Alterar works on the request
  f.sbtAlterar->Click();
  ASSERT_EQ(f.cdsSoliSupri->State(), TDataSetState::dsEdit);
  ASSERT_TRUE(grid().UserSelectColumn(Codigo));  // entering a cell opens its editing
  typeInto(Quantidade, "3");
  EXPECT_EQ(lines().State(), TDataSetState::dsEdit);
  EXPECT_TRUE(grid().UserTab());
  // The total is worked out when the quantity cell is left, hence the Tab before this comparison.
  EXPECT_EQ(f.cdsItensVRTOTAL->AsFloat(), 3 * f.cdsItensVRITEMSOLISUP->AsFloat());
}

// The proposals carry the lines' before-edit and before-post handlers, which work on the lines
// whichever set raised them: nothing edits the proposals, but an edit of them is held to the
// rules of the current line.
TEST_F(ItemsTest, TheProposalsRaiseTheLinesEditAndStoreRules) {
  // Done in the database before the screen opens, so the line is loaded with a value of 11 above
  // its limit of 10. Entering it through the grid would be refused by the very rule this test
  // wants to raise later.
  database().exec(
      "UPDATE ITEMSOLISUPRI SET VRLIMITESOLISUP = 10, VRITEMSOLISUP = 11 "
      "WHERE CDFILISOLI = '0001' AND NRSOLISUPRI = '0000000001' AND CDPRODSOLISUP = '0000000001'");
  seeEveryRequest();
  TfrmSoliSupri& f = openOn(kApproved);
  TClientDataSet& proposals = *f.qryProposta;
  ASSERT_TRUE(f.Dispatch([&] { f.Remote.getProposta(QString(), proposals); }));
  ASSERT_FALSE(proposals.IsEmpty());

  ui.expectError("Solicitação está aprovada.");
  // Dispatch gives false when the action raised an error that was shown to the operator. The edit
  // fails because the current request is approved, although the proposals themselves have no
  // situation.
  EXPECT_FALSE(f.Dispatch([&] { proposals.Edit(); }));
  EXPECT_EQ(proposals.State(), TDataSetState::dsBrowse);

  // Changing the current request changes the current line, and with it the outcome for the same
  // proposals: a pending request lets the edit begin, and the post then fails on the line's 11
  // against 10.
  moveTo(QString::fromLatin1(kPending.branch), QString::fromLatin1(kPending.number));
  ASSERT_EQ(f.cdsItensCDPRODSOLISUP->AsString(), "0000000001");
  ASSERT_TRUE(f.Dispatch([&] { proposals.Edit(); }));
  ui.expectError("Valor do item deve ser menor ou igual ao valor limite.");
  EXPECT_FALSE(f.Dispatch([&] { proposals.Post(); }));
  EXPECT_EQ(proposals.State(), TDataSetState::dsEdit);
  // The line's own state is untouched: the handlers judged the line's values, but the set being
  // edited was the proposals.
  EXPECT_EQ(lines().State(), TDataSetState::dsBrowse);
}

// --- Store rules ---------------------------------------------------------------------------

struct StoreCase {
  const char* name;
  const char* code;  // null: not typed
  const char* quantity;
  const char* value;
  const char* message;  // null: stored
  // Read only when `message` is set. In a case that is stored, such as EqualToLimit, the column
  // given has no effect.
  Col focus;
};

// WithParamInterface is used because ItemsTest already derives from testing::Test; TestWithParam
// would bring in a second copy of that base.
class StoreRuleTest : public ItemsTest, public ::testing::WithParamInterface<StoreCase> {};

TEST_P(StoreRuleTest, RefusesWithItsMessageAndFocusOrStores) {
  const StoreCase& c = GetParam();
  TfrmSoliSupri& f = openOn(kPending);
  // Keeps null apart from empty: a null pointer becomes a null QString, which enterLine takes as a
  // cell not to type into. UTF-8 is needed for the accented messages.
  const auto text = [](const char* t) { return t ? QString::fromUtf8(t) : QString(); };
  enterLine(text(c.code), text(c.quantity), text(c.value));
  if (c.message) {
    ui.expectError(QString::fromUtf8(c.message));
    EXPECT_FALSE(leaveGrid());
    EXPECT_EQ(f.FocusedControl(), f.dbgItensSol);
    EXPECT_EQ(grid().SelectedIndex(), c.focus);
    EXPECT_EQ(lines().State(), TDataSetState::dsInsert) << "the line stays unstored";
    // The line being inserted is not counted until it is posted, so a refusal leaves the two
    // stored lines and a success makes three.
    EXPECT_EQ(lines().RecordCount(), 2);
  } else {
    EXPECT_TRUE(leaveGrid());
    EXPECT_EQ(lines().RecordCount(), 3);
    // Fixed to the limit of 0101003, so a new case that expects to be stored must use that product
    // too.
    EXPECT_EQ(f.cdsItensVRLIMITESOLISUP->AsFloat(), 220.5);
  }
}

// 0101003 has the limit 220.50.
INSTANTIATE_TEST_SUITE_P(
    Rules, StoreRuleTest,
    ::testing::Values(
        StoreCase{"NoCode", nullptr, "2", "10", "Código do produto deve ser informado.", Codigo},
        StoreCase{"NegativeValue", "0101003", "2", "-1",
                  "Valor do item deve ser maior ou igual a zero.", ValorItem},
        StoreCase{"AboveLimit", "0101003", "2", "220,51",
                  "Valor do item deve ser menor ou igual ao valor limite.", ValorItem},
        StoreCase{"EqualToLimit", "0101003", "2", "220,50", nullptr, Codigo},
        StoreCase{"NegativeQuantity", "0101003", "-2", "10",
                  "Quantidade de itens do suprimento deve ser maior que zero.", Quantidade},
        StoreCase{"ZeroQuantity", "0101003", "0", "10", "A quantidade dever ser informada.",
                  Quantidade},
        StoreCase{"NoQuantity", "0101003", nullptr, "10", "A quantidade dever ser informada.",
                  Quantidade},
        StoreCase{"NoValue", "0101003", "2", nullptr, "Valor do item deve ser informado.",
                  ValorItem}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ItemsTest, TheTotalFollowsQuantityAndValue) {
  TfrmSoliSupri& f = openOn(kPending);
  // 3 × 2.5 = 7.5; changing the quantity alone to 4 then gives 4 × 2.5 = 10, so either cell must
  // trigger the calculation.
  enterLine("0101003", "3", "2,5");
  ASSERT_TRUE(grid().UserTab());  // the value cell is written when it is left
  EXPECT_EQ(f.cdsItensVRTOTAL->AsFloat(), 7.5);
  typeInto(Quantidade, "4");
  ASSERT_TRUE(grid().UserTab());
  EXPECT_EQ(f.cdsItensVRTOTAL->AsFloat(), 10);
  EXPECT_EQ(grid().CellText(2, Total), "10,00");
}

// --- Deletion ------------------------------------------------------------------------------

struct DeleteCase {
  const char* name;
  Request request;
  const char* operatorCode;
  const char* message;  // null: deleted and sent
};

class DeleteRuleTest : public ItemsTest, public ::testing::WithParamInterface<DeleteCase> {};

// Deleting a line does not wait for Confirmar: the change goes to the server at once. That is why
// the buttons, the pending changes, the number of calls and the database are all checked after a
// success.
TEST_P(DeleteRuleTest, DeletesAndSendsAtOnceOrRefuses) {
  const DeleteCase& c = GetParam();
  openOn(c.request, QString::fromLatin1(c.operatorCode));
  const int before = lines().RecordCount();
  ui.answerYes(kConfirmDelete);
  if (c.message) ui.expectError(QString::fromUtf8(c.message));
  EXPECT_EQ(grid().UserDeleteRow(), c.message == nullptr);
  if (c.message) {
    EXPECT_EQ(lines().RecordCount(), before);
    // A refused deletion must stop on the screen, before any request is sent.
    EXPECT_EQ(network().callCount("SetItens"), 0);
  } else {
    EXPECT_EQ(lines().RecordCount(), before - 1);
    // No pending change may remain in the dataset, or the deletion would be sent again with the
    // next confirmation.
    EXPECT_EQ(lines().ChangeCount(), 0);
    EXPECT_EQ(network().callCount("SetItens"), 1);
    EXPECT_EQ(storedLines(c.request), before - 1);
    EXPECT_FALSE(s().sbtConfirmar->Enabled()) << "nothing is left to confirm";
    EXPECT_FALSE(s().sbtCancelar->Enabled());
  }
}

// The rule depends on the situation: a pending request must keep one line, so two may become one
// but one may not become none. An approved request has no such minimum, and a released or
// concluded one refuses any deletion.
INSTANTIATE_TEST_SUITE_P(
    Situations, DeleteRuleTest,
    ::testing::Values(
        DeleteCase{"PendingWithTwoLines", kPending, "ADMIN", nullptr},
        DeleteCase{"PendingWithOneLine", kPendingOneLine, "CARLOS",
                   "Solitação deve ter pelo menos um item informado."},
        DeleteCase{"Approved", kApproved, "CARLOS", nullptr},
        DeleteCase{"Released", kReleased, "ADMIN", "Solicitação de suprimento foi liberada."},
        DeleteCase{"Concluded", kConcluded, "ADMIN", "Solicitação de suprimento está concluida."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ItemsTest, AnApprovedRequestLosesEveryLine) {
  openOn(kApproved, "CARLOS");
  // Each deletion asks again, so an answer is prepared for each of the two lines. The second pass
  // removes the last line, which a pending request would refuse.
  for (int i = 0; i < 2; ++i) {
    ui.answerYes(kConfirmDelete);
    EXPECT_TRUE(grid().UserDeleteRow());
  }
  EXPECT_TRUE(lines().IsEmpty());
  EXPECT_EQ(storedLines(kApproved), 0);
}

TEST_F(ItemsTest, ARefusedSendingBringsTheLineBackAndDropsUnsentChanges) {
  TfrmSoliSupri& f = openOn(kPending);
  typeInto(Quantidade, "2");  // an unsent change of the first line
  // Going to another row stores the first line locally, which makes it the one unsent change
  // counted below.
  ASSERT_TRUE(grid().UserSelectRow(1));
  ASSERT_EQ(lines().ChangeCount(), 1);

  network().refuse("SetItens");
  ui.answerYes(kConfirmDelete);
  // The port is only known while the test runs, so the message is built from it.
  ui.expectError(
      QStringLiteral("O servidor de aplicação 127.0.0.1:%1 respondeu com o estado HTTP 503.")
          .arg(network().port()));
  EXPECT_FALSE(grid().UserDeleteRow());
  // A failed sending undoes everything unsent, not just the deletion: the line returns, and the
  // quantity typed before goes back from 2 to 1. Otherwise the screen would show data the server
  // does not have.
  EXPECT_EQ(lines().RecordCount(), 2) << "the deleted line is back";
  EXPECT_EQ(lines().ChangeCount(), 0);
  // Goes to the changed line explicitly, since the cursor was on the second line when the deletion
  // was tried.
  lines().First();
  EXPECT_EQ(f.cdsItensQTPRODSOLISUP->AsFloat(), 1) << "the unsent change is undone";
  EXPECT_FALSE(ui.busyShown());
  EXPECT_EQ(storedLines(kPending), 2);
  EXPECT_FALSE(f.sbtConfirmar->Enabled()) << "nothing is left to confirm";
  EXPECT_TRUE(f.sbtIncluir->Enabled());
}

// --- Presentation --------------------------------------------------------------------------

TEST_F(ItemsTest, AmountsShowGroupedWithTwoDecimalsInTheOperatorsLocale) {
  seeEveryRequest();
  TfrmSoliSupri& f = openOn(kPending);
  TField& amount = *f.cdsItensVRTOTAL;
  const struct {
    QLocale locale;
    QVariant value;
    const char* text;
  } cases[] = {
      {QLocale(QLocale::Portuguese, QLocale::Brazil), 1234.5, "1.234,50"},
      {QLocale(QLocale::Portuguese, QLocale::Brazil), 0.0, "0,00"},
      {QLocale(QLocale::Portuguese, QLocale::Brazil), -1234567.891, "-1.234.567,89"},
      {QLocale(QLocale::Portuguese, QLocale::Brazil), 0.5, "0,50"},
      {QLocale(QLocale::English, QLocale::UnitedStates), 1234.5, "1,234.50"},
      {QLocale(QLocale::Portuguese, QLocale::Brazil), QVariant(), ""},
  };
  ASSERT_TRUE(grid().UserSelectCell(0, Quantidade));
  // A field can be written only while its dataset is in edit or insert. The Cancel after the loop
  // throws all these values away.
  lines().Edit();
  for (const auto& c : cases) {
    // Changed within the loop to show that the format follows the default locale at the moment of
    // display, not the one in force when the screen opened.
    QLocale::setDefault(c.locale);
    if (c.value.isValid())
      amount.SetAsFloat(c.value.toDouble());
    else
      amount.Clear();
    EXPECT_EQ(amount.DisplayText(), c.text);
    EXPECT_EQ(amount.Text(), c.text) << "editing starts from the shown text";
    // Writes the shown text back, as an operator leaving the cell unchanged would. Grouping and
    // decimal signs must be read in the same locale, and an empty text must stay empty rather than
    // become 0.
    amount.SetText(amount.Text());
    EXPECT_EQ(amount.AsString().isEmpty(), !c.value.isValid());
    if (c.value.isValid()) {
      // Showing two decimals may lose up to half a cent: -1234567.891 is shown as -1.234.567,89
      // and reads back 0.001 away.
      EXPECT_NEAR(amount.AsFloat(), c.value.toDouble(), 0.005) << "the shown text reads back";
    }
  }
  lines().Cancel();
  QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));

  // The list: no approved value shows nothing; 317.50 shows grouped.
  TDBGrid& list = *f.dbgPadrao;
  const int valor = 5;
  ASSERT_EQ(list.Columns(valor).FieldName, "VRAPROVADOSUP");
  // RecNo counts from 1 and grid rows from 0, hence the subtraction.
  EXPECT_EQ(list.CellText(f.cdsSoliSupri->RecNo() - 1, valor), "");
  ASSERT_TRUE(f.cdsSoliSupri->Locate({"CDFILISOLI", "NRSOLISUPRI"}, {"0001", "0000000002"}, true));
  EXPECT_EQ(list.CellText(f.cdsSoliSupri->RecNo() - 1, valor), "317,50");
  EXPECT_EQ(grid().CellText(0, Limite), "25,75");
}

TEST_F(ItemsTest, RegistrationNumbersShowThroughThePersonTypesMask) {
  TfrmSoliSupri& f = openOn(kPending);
  // F0002, a legal person.
  EXPECT_EQ(f.dbeCdFornecedBene->Text(), "98.765.432/0001-10");
  ASSERT_TRUE(f.cdsSoliSupri->Locate({"CDFILISOLI", "NRSOLISUPRI"}, {"0001", "0000000004"}, true));
  EXPECT_EQ(f.dbeCdFornecedBene->Text(), "529.982.247-25") << "F0003, a natural person";

  // The searches show the numbers the same way.
  f.qryFornecedor.Close();
  f.qryFornecedor.ParamByName("P_CDFORNECED")->SetAsString("52998224725");
  f.qryFornecedor.Open();
  EXPECT_EQ(f.qryFornecedor.FieldByName("NRINSJURFORN")->DisplayText(), "529.982.247-25");
  f.qryCliente.Close();
  f.qryCliente.ParamByName("P_CDCLIENTE")->SetAsString(QString());
  f.qryCliente.Open();
  const QString clientType = f.qryCliente.FieldByName("IDTPIJURCLIE")->AsString();
  const QString shown = f.qryCliente.FieldByName("NRINSJURCLIE")->DisplayText();
  // The client's own type decides the expected length: 14 digits with 4 separators make 18
  // characters for type J, and 11 digits with 3 separators make 14 otherwise.
  EXPECT_EQ(shown.size(), clientType == "J" ? 18 : 14) << shown.toStdString();

  // A number shown through the mask is stored as the lookups compare it.
  ASSERT_TRUE(f.cdsSoliSupri->Locate({"CDFILISOLI", "NRSOLISUPRI"}, {"0001", "0000000001"}, true));
  f.cdsSoliSupri->Edit();
  f.cdsSoliSupriNRINSJURFORN->SetText("98.765.432/0001-10");
  // The separators are removed on writing. The supplier query above finds its row by bare digits,
  // so a number stored with its mask would no longer match.
  EXPECT_EQ(f.cdsSoliSupriNRINSJURFORN->AsString(), "98765432000110");
  f.cdsSoliSupri->Cancel();
}

// The operations of one cell of a painted grid.
QList<CanvasOp> opsIn(const TCanvas& canvas, const TRect& cell) {
  // An operation with a rectangle belongs to the cell when the rectangles are equal. TextOut has
  // only a point, so it is matched by the 2-pixel inset from the cell's corner; if the grid
  // painted its text with another inset, the text would be missed and no cell would count as grey.
  QList<CanvasOp> ops;
  for (const CanvasOp& op : canvas.Ops())
    if (op.rect == cell ||
        (op.kind == CanvasOp::Kind::TextOut && op.x == cell.Left + 2 && op.y == cell.Top + 2))
      ops.append(op);
  return ops;
}

// Looks only at text drawn with TextOut, so an empty list or a cell without such text gives false.
bool paintedGrey(const QList<CanvasOp>& ops) {
  for (const CanvasOp& op : ops)
    if (op.kind == CanvasOp::Kind::TextOut && op.font.Color == rqm::rgb(110, 110, 110)) return true;
  return false;
}

TEST_F(ItemsTest, TheListShowsEachSituationsLampAndOtherSituationsInGrey) {
  seeEveryRequest();
  TfrmSoliSupri& f = openOn(kPending);
  // A request whose code is outside the four shows grey too.
  f.cdsSoliSupri->First();
  TDBGrid& list = *f.dbgPadrao;
  list.Paint();
  const TCanvas& canvas = list.Canvas();
  const QHash<QString, QString> lamps{
      {"P", "imgAmarelo"}, {"A", "imgVerde"}, {"L", "imgAzul"}, {"C", "imgCinza"}};
  ASSERT_EQ(list.RowCount(), 6);
  for (int row = 0; row < list.RowCount(); ++row) {
    QString situation;
    // The situation is copied out inside the callback, where the field holds the record of `row`
    // instead of the current one.
    f.cdsSoliSupri->ReadRecord(row, [&] { situation = f.cdsSoliSupriIDSITUSOLISUP->AsString(); });
    const QList<CanvasOp> lampCell = opsIn(canvas, list.CellRect(row, 0));
    ASSERT_FALSE(lampCell.isEmpty());
    EXPECT_EQ(lampCell.last().kind, CanvasOp::Kind::Draw);
    EXPECT_EQ(lampCell.last().text, lamps.value(situation)) << "row " << row;
    // The transparent colour must equal the background of the lamp bitmaps, checked by their
    // corner pixel further down; otherwise an olive square would surround the lamp.
    EXPECT_EQ(lampCell.last().transparent, rqm::rgb(128, 128, 0));
    for (int column = 0; column < list.ColumnCount(); ++column)
      EXPECT_EQ(paintedGrey(opsIn(canvas, list.CellRect(row, column))), situation == "C")
          << "row " << row << " column " << column;
  }

  // The selected cell of a grey row: white text on the highlight.
  ASSERT_TRUE(f.cdsSoliSupri->Locate({"CDFILISOLI", "NRSOLISUPRI"}, {"0001", "0000000004"}, true));
  list.SetSelectedIndex(1);
  list.Paint();
  const QList<CanvasOp> selected = opsIn(list.Canvas(), list.CellRect(list.Row(), 1));
  ASSERT_GE(selected.size(), 2);
  // Later operations cover earlier ones, so the last one is what the operator sees: the highlight
  // goes over the cell's ordinary drawing.
  EXPECT_EQ(selected.last().kind, CanvasOp::Kind::TextRect);
  EXPECT_EQ(selected.last().font.Color, clWhite);
  EXPECT_EQ(selected.last().brush, clHighlight);
  EXPECT_EQ(selected.last().text, "0001");

  // The lamps are drawn in code: 17 by 17 on olive, each with its own centre.
  for (TImage* image : {f.imgAmarelo, f.imgVerde, f.imgCinza, f.imgAzul}) {
    const TBitmap& lamp = image->Bitmap();
    ASSERT_EQ(lamp.Width, 17);
    ASSERT_EQ(lamp.Height, 17);
    EXPECT_EQ(lamp.Pixel(0, 0), rqm::rgb(128, 128, 0));
  }
  // In a bitmap 17 pixels wide and high, pixels run from 0 to 16, so (8, 8) is the exact centre.
  EXPECT_EQ(f.imgAmarelo->Bitmap().Pixel(8, 8), clYellow);
  EXPECT_EQ(f.imgAzul->Bitmap().Pixel(8, 8), clBlue);
  EXPECT_NE(f.imgVerde->Bitmap().Pixel(8, 8), f.imgCinza->Bitmap().Pixel(8, 8));

  // Unknown or empty codes are grey in the list.
  database().exec("UPDATE SOLISUPRI SET IDSITUSOLISUP = 'X' WHERE NRSOLISUPRI = '0000000005'");
  QString types, suppliers, situations;
  f.Remote.GetFiltroSoliSupri(types, suppliers, situations, {}, {}, "ADMIN", *f.cdsSoliSupri);
  ASSERT_TRUE(f.cdsSoliSupri->Locate({"CDFILISOLI", "NRSOLISUPRI"}, {"0001", "0000000005"}, true));
  list.Paint();
  const int row = list.Row();
  EXPECT_TRUE(paintedGrey(opsIn(list.Canvas(), list.CellRect(row, 2))));
  EXPECT_EQ(opsIn(list.Canvas(), list.CellRect(row, 0)).last().text, "imgCinza");
  grid().Paint();
  // The two grids treat an unknown situation differently: the list greys whatever is not one of
  // the active situations, while the items turn grey for a concluded request.
  EXPECT_FALSE(paintedGrey(grid().Canvas().Ops())) << "its items show in normal colours";
}

TEST_F(ItemsTest, ItemsOfAConcludedRequestAreGrey) {
  TfrmSoliSupri& f = openOn(kConcluded);
  grid().Paint();
  for (int column = 0; column < grid().ColumnCount(); ++column)
    EXPECT_TRUE(paintedGrey(opsIn(grid().Canvas(), grid().CellRect(0, column)))) << column;
  // Moving to a pending request and painting again shows that the grey is decided at each painting
  // from the current request and does not stick to the grid.
  ASSERT_TRUE(f.cdsSoliSupri->Locate({"CDFILISOLI", "NRSOLISUPRI"}, {"0001", "0000000001"}, true));
  grid().Paint();
  EXPECT_FALSE(paintedGrey(grid().Canvas().Ops()));
}

}  // namespace
}  // namespace rqm::harness
