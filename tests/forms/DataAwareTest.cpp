// Data-aware controls: auto-edit, refresh from the record, collection into the fields.
#include "host/data/Exceptions.h"
#include "host/forms/DBCtrls.h"
#include "host/forms/TForm.h"
#include "tests/forms/ScriptedUiTest.h"

namespace {

// Checks how bound controls and the current record keep each other up to date. Typing first puts
// the record into edit and then changes the control's text; the field receives it when the record
// is posted. The other way round, moving, cancelling, closing or setting a field refreshes the
// controls. The fixture binds two editors to three records and notes each text change of the
// second in nameChanges.
class DataAwareTest : public rqm::test::ScriptedUiTest {
 protected:
  DataAwareTest() : form("frm") {
    cds = form.CreateDataSet("cds");
    cds->AddField("CODIGO", TFieldType::ftString, 4);
    cds->AddField("NOME", TFieldType::ftString, 20);
    cds->AddField("TIPO", TFieldType::ftString, 1);
    // The first two records share the name "Um", so that a move can change the record without
    // changing that text.
    rqm::test::fillRows(*cds, {{"0001", "Um", "P"}, {"0002", "Um", "D"}, {"0003", "Três", "P"}});
    dts = form.CreateDataSource("dts", cds);
    code = bound<TDBEdit>("dbeCodigo", "CODIGO");
    name = bound<TDBEdit>("dbeNome", "NOME");
    // Attached after binding, so the first fill from the record does not count as a change.
    name->OnChange = [this](TObject*) { nameChanges << name->Text(); };
  }

  template <class T>
  T* bound(const QString& control, const QString& field) {
    auto* c = form.Create<T>(control);
    c->SetDataSource(dts);
    c->SetDataField(field);
    return c;
  }

  TForm form;
  TClientDataSet* cds;
  TDataSource* dts;
  TDBEdit* code;
  TDBEdit* name;
  QStringList nameChanges;
};

TEST_F(DataAwareTest, TypingIntoABrowsingRecordPutsItIntoEditFirst) {
  QStringList events;
  cds->BeforeEdit = [&](TClientDataSet&) { events << "BeforeEdit"; };
  code->OnChange = [&](TObject*) { events << "change:" + code->Text(); };
  // The typed character takes the place of the whole text: "0001" becomes "9", not "00019".
  ASSERT_TRUE(code->UserType("9"));
  EXPECT_EQ(cds->State(), TDataSetState::dsEdit);
  EXPECT_EQ(events, (QStringList{"BeforeEdit", "change:9"}));
  // Only this call moves the text from the control into the field.
  cds->Post();
  EXPECT_EQ(cds->FieldByName("CODIGO")->AsString(), "9");
}

TEST_F(DataAwareTest, ARefusedEditShowsItsMessageAndTypesNothing) {
  // The exception leaves the record browsing, and since edit comes before the text changes, the
  // control still shows "0001".
  cds->BeforeEdit = [](TClientDataSet&) { throw Exception("Solicitação está aprovada."); };
  ui.expectError("Solicitação está aprovada.");
  EXPECT_FALSE(code->UserType("12"));
  EXPECT_EQ(cds->State(), TDataSetState::dsBrowse);
  EXPECT_EQ(code->Text(), "0001");
}

TEST_F(DataAwareTest, NoTypingIntoReadOnlyFieldsOrWithoutAutoEdit) {
  cds->FieldByName("CODIGO")->ReadOnly = true;
  // True means that no error came up, not that something was typed; the text stays as it was.
  ASSERT_TRUE(code->UserType("5"));
  EXPECT_EQ(code->Text(), "0001");
  // With AutoEdit off, typing cannot start an edit by itself, so even a writable field ignores it.
  dts->AutoEdit = false;
  ASSERT_TRUE(name->UserType("X"));
  EXPECT_EQ(name->Text(), "Um");
  EXPECT_EQ(cds->State(), TDataSetState::dsBrowse);
}

TEST_F(DataAwareTest, TheFieldSizeLimitsTyping) {
  // The field holds 4 characters, so 5 and 6 are dropped without an error.
  ASSERT_TRUE(code->UserType("123456"));
  EXPECT_EQ(code->Text(), "1234");
}

TEST_F(DataAwareTest, MovingRefreshesAndRaisesOnChangeOnlyWhenTheTextDiffers) {
  cds->Next();  // "Um" again
  EXPECT_EQ(name->Text(), "Um");
  EXPECT_TRUE(nameChanges.isEmpty());
  cds->Next();
  EXPECT_EQ(name->Text(), "Três");
  EXPECT_EQ(code->Text(), "0003");
  EXPECT_EQ(nameChanges, QStringList{"Três"});
}

TEST_F(DataAwareTest, AFieldSetByTheProgramShowsAtOnce) {
  // Writing to a field needs an open edit; the control then follows without waiting for Post.
  cds->Edit();
  cds->FieldByName("NOME")->SetAsString("Novo");
  EXPECT_EQ(name->Text(), "Novo");
  EXPECT_EQ(nameChanges, QStringList{"Novo"});
}

TEST_F(DataAwareTest, TextSetFromCodeReachesTheFieldWhenTheRecordIsPosted) {
  cds->Edit();
  // Unlike typing, this does not start an edit, so the test opened one itself. OnChange fires at
  // once, while the field stays at "Um" until Post.
  name->SetText("Pelo código");
  EXPECT_EQ(nameChanges, QStringList{"Pelo código"});
  EXPECT_EQ(cds->FieldByName("NOME")->AsString(), "Um");
  cds->Post();
  EXPECT_EQ(cds->FieldByName("NOME")->AsString(), "Pelo código");
}

TEST_F(DataAwareTest, CancelGivesTheControlsTheStoredValuesBack) {
  ASSERT_TRUE(name->UserReplaceText("Outro"));
  cds->Cancel();
  EXPECT_EQ(name->Text(), "Um");
  EXPECT_EQ(cds->FieldByName("NOME")->AsString(), "Um");
}

TEST_F(DataAwareTest, EscapeUndoesTheTyping) {
  ASSERT_TRUE(name->UserReplaceText("Outro"));
  ASSERT_TRUE(name->UserType(QString(rqm::keys::Escape)));
  EXPECT_EQ(name->Text(), "Um");
  // Posting after Escape proves that the abandoned text is gone for good and not merely hidden.
  cds->Post();
  EXPECT_EQ(cds->FieldByName("NOME")->AsString(), "Um");
}

TEST_F(DataAwareTest, ClosingTheRecordSetEmptiesTheControls) {
  cds->Close();
  EXPECT_EQ(code->Text(), "");
  EXPECT_EQ(name->Text(), "");
}

TEST_F(DataAwareTest, RadioGroupShowsAndStoresValues) {
  auto* group = bound<TDBRadioGroup>("dbrReceber", "TIPO");
  group->SetItems({"Depósito", "Dinheiro"});
  // Items and values pair up by position: a stored "P" selects index 0, shown as "Depósito".
  group->SetValues({"P", "D"});
  EXPECT_EQ(group->ItemIndex(), 0);
  int clicks = 0;
  group->OnClick = [&](TObject*) { ++clicks; };
  cds->Next();
  EXPECT_EQ(group->ItemIndex(), 1);
  EXPECT_EQ(clicks, 0);  // a refresh is no click
  // This record holds "D", so choosing index 0 is a real change: it starts an edit and is posted
  // as "P".
  ASSERT_TRUE(group->UserSelect(0));
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(cds->State(), TDataSetState::dsEdit);
  cds->Post();
  EXPECT_EQ(cds->FieldByName("TIPO")->AsString(), "P");
}

TEST_F(DataAwareTest, DBTextFollowsTheDisplayText) {
  auto* text = bound<TDBText>("dbtNome", "NOME");
  cds->FieldByName("NOME")->OnGetText = [](TField& f, QString& t, bool) {
    t = "<" + f.AsString() + ">";
  };
  // Moving refreshes the control through the handler set just above; the third name comes out as
  // "<Três>".
  cds->Last();
  EXPECT_EQ(text->Caption(), "<Três>");
}

TEST_F(DataAwareTest, ComboBoxPicksAnItemIntoTheField) {
  auto* combo = bound<TDBComboBox>("dbcTipo", "TIPO");
  combo->Style = TComboBoxStyle::csDropDownList;
  combo->SetItems({"P", "D"});
  EXPECT_EQ(combo->ItemIndex(), 0);
  ASSERT_TRUE(combo->UserSelect(1));
  EXPECT_EQ(combo->Text(), "D");
  // Small "p" finds "P", so the match ignores case.
  ASSERT_TRUE(combo->UserType("p"));  // a list without free text: picks by first letter
  EXPECT_EQ(combo->Text(), "P");
  ASSERT_TRUE(combo->UserType("d"));
  cds->Post();
  EXPECT_EQ(cds->FieldByName("TIPO")->AsString(), "D");
}

TEST_F(DataAwareTest, AMaskedFieldShowsItsLiteralsAndStoresItsCharacters) {
  cds->FieldByName("CODIGO")->EditMask = "99.99;0;_";
  cds->First();
  // Setting the same field name again makes the control read the record anew; "0001" in four slots
  // becomes "00.01".
  code->SetDataField("CODIGO");  // refresh with the mask
  EXPECT_EQ(code->Text(), "00.01");
  ASSERT_TRUE(code->UserType("4321"));
  EXPECT_EQ(code->Text(), "43.21");
  cds->Post();
  // The middle part of the mask, 0, leaves literals out of the stored value. With the dot, the
  // five characters would not fit a field of size 4.
  EXPECT_EQ(cds->FieldByName("CODIGO")->AsString(), "4321");
}

}  // namespace
