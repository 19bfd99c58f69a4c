// The screen's records as a person sees them: coded fields through their texts, the list's
// composed columns, the widths, and what the layout names.
#include "appserver/module/PacketLayouts.h"
#include "tests/screen/ScreenSession.h"

namespace rqm::harness {
namespace {

using RecordsTest = ScreenSession;

// Covers both directions: a code set in the field must show its text, and a text typed must find
// its code.
TEST_F(RecordsTest, CodedFieldsShowTheirCatalogueTextAndTakeOnlyAnExactOne) {
  openAs("ADMIN");
  TField& situation = *s().cdsSoliSupriIDSITUSOLISUP;
  TField& settlement = *s().cdsSoliSupriIDACERTOSOLISUP;
  // The last two entries are a code outside the catalogue and an empty one. Both must give an
  // empty text rather than the raw code.
  const struct {
    const char* code;
    const char* text;
  } situations[] = {{"P", "Pendente"},  {"A", "Aprovada"}, {"L", "Liberada"},
                    {"C", "Concluída"}, {"X", ""},         {"", ""}};
  ASSERT_TRUE(s().Dispatch([&] {
    // A field takes a value while its record is being edited, so the assignments sit between Edit
    // and Cancel.
    s().cdsSoliSupri->Edit();
    for (const auto& c : situations) {
      situation.SetAsString(c.code);
      EXPECT_EQ(situation.DisplayText(), QString::fromUtf8(c.text)) << c.code;
      EXPECT_EQ(situation.Text(), QString::fromUtf8(c.text)) << c.code;
    }
    // Starting from "A" makes the next step conclusive: a comparison that ignored letter case
    // would turn it into "P".
    situation.SetAsString("A");
    situation.SetText("pendente");  // letter case counts: nothing changes
    EXPECT_EQ(situation.AsString(), "A");
    situation.SetText("Liberada");
    EXPECT_EQ(situation.AsString(), "L");
    settlement.SetAsString("S");
    EXPECT_EQ(settlement.DisplayText(), "Sim");
    // Drops the trial values, so the inclusion below starts with no edit open.
    s().cdsSoliSupri->Cancel();
  }));

  // The settlement box stores the code of the text chosen.
  ASSERT_TRUE(s().sbtIncluir->UserClick());
  ASSERT_TRUE(s().dbcAcerto->UserSelect(1));
  // UpdateRecord makes the bound controls hand their content to the fields. Without it the choice
  // might still be held by the box when the code is read.
  ASSERT_TRUE(s().Dispatch([&] { s().cdsSoliSupri->UpdateRecord(); }));
  EXPECT_EQ(settlement.AsString(), "N");
}

TEST_F(RecordsTest, TheRequesterColumnShowsWeekdayDateAndOperator) {
  openAs("ADMIN");
  TField& requester = *s().cdsSoliSupriSOLICITANTE;
  ASSERT_TRUE(s().Dispatch([&] {
    s().cdsSoliSupri->Edit();
    s().cdsSoliSupriNMOPERSOLI->SetAsString("ANA");
    // 5 March 2004 was a Friday, hence "Sex". The year is cut to two digits and the hour is not
    // shown.
    s().cdsSoliSupriDTSOLISUPRI->SetAsDateTime(QDateTime(QDate(2004, 3, 5), QTime(10, 0)));
    EXPECT_EQ(requester.DisplayText(), "Sex 05/03/04 ANA");
    s().cdsSoliSupriDTSOLISUPRI->Clear();
    // Without a date, the weekday and the separating blanks go too, and the name stands alone.
    EXPECT_EQ(requester.DisplayText(), "ANA");
    s().cdsSoliSupri->Cancel();
  }));
  // The beneficiary column repeats the supplier's name held in another field of the same record.
  EXPECT_EQ(s().cdsSoliSupriBENEFICIARIO->DisplayText(), s().cdsSoliSupriNMFANTFORN->AsString());
}

// With no current record the composed column has nothing to draw on and must still answer with an
// empty text.
TEST_F(RecordsTest, AnEmptyListShowsNoBeneficiary) {
  openAs("ADMIN", false);
  EXPECT_EQ(s().cdsSoliSupriBENEFICIARIO->DisplayText(), "");
}

TEST_F(RecordsTest, TheReceivePreferenceSelectsItsButtonOrNone) {
  openAs("ADMIN");
  // Index -1 means that no button is selected, which is what a code without a button must give.
  for (const auto& [code, index] : {std::pair{"P", 0}, {"D", 1}, {"X", -1}}) {
    ASSERT_TRUE(s().Dispatch([&] {
      s().cdsSoliSupri->Edit();
      s().cdsSoliSupriIDTPRECSOLISUPR->SetAsString(code);
    }));
    // Read while the edit is still open, since the Cancel that follows puts the stored code back.
    EXPECT_EQ(s().dbrReceber->ItemIndex(), index) << code;
    ASSERT_TRUE(s().Dispatch([&] { s().cdsSoliSupri->Cancel(); }));
  }
}

TEST_F(RecordsTest, TextsAreCutToTheirWidthAndTheMemoStopsAtItsLimit) {
  openAs("ADMIN");
  ASSERT_TRUE(s().sbtIncluir->UserClick());
  // Five characters go into a field of width four: the excess is dropped from the end without an
  // error.
  ASSERT_TRUE(s().Dispatch([&] { s().cdsSoliSupriCDFILISOLI->SetAsString("12345"); }));
  EXPECT_EQ(s().cdsSoliSupriCDFILISOLI->AsString(), "1234");

  // The text is filled exactly to the limit and one different letter is typed after it. With a
  // limit even one higher, the memo would end in "b". The keystroke itself is accepted, but it has
  // no effect.
  ASSERT_TRUE(s().mmoObservacao->UserType(QString(2000, 'a')));
  ASSERT_TRUE(s().mmoObservacao->UserType("b"));
  EXPECT_EQ(s().mmoObservacao->Text(), QString(2000, 'a'));
}

TEST_F(RecordsTest, TheTotalFieldTakesNoTypedKey) {
  openAs("ADMIN");
  ASSERT_TRUE(s().sbtIncluir->UserClick());
  // The result of typing is not asserted, as it is for the memo; what counts is that the text
  // stays empty.
  s().dbeVrTotal->UserType("123");
  EXPECT_EQ(s().dbeVrTotal->Text(), "");
}

TEST_F(RecordsTest, EveryNamedPartIsFoundByItsName) {
  openAs("ADMIN", false);
  // The names are looked up as text, so renaming a part breaks this test even where the code still
  // compiles. EXPECT lets the loop go on, and one run reports each name that is not found.
  for (const char* name : {"sbtFiltro",
                           "imgAmarelo",
                           "imgVerde",
                           "imgCinza",
                           "imgAzul",
                           "mnuDadosAdic",
                           "mnuFiltro",
                           "N1",
                           "tshDadosAdic",
                           "ActionDeleta",
                           "dbeCdFiliSolicitada",
                           "BtnPesqFilSolicitada",
                           "lblFiliSolicitante",
                           "dbeCdFiliSolicitante",
                           "dbeCdCtrCusto",
                           "dbeCdTipoSup",
                           "dbeNmSol",
                           "dbeNmSituacao",
                           "dbcAcerto",
                           "depOper",
                           "grbSolicitante",
                           "dbeCdOper",
                           "grbBeneficiario",
                           "dbeCdFornecedBene",
                           "grbPeriodUti",
                           "depDeUti",
                           "depAteUti",
                           "panGrid",
                           "dbgItensSol",
                           "dbeVrTotal",
                           "mmoObservacao",
                           "dbeCdCliente",
                           "BtnPesqCliente",
                           "dbeCdProposta",
                           "BtnPesqProposta",
                           "dbeNmProposta",
                           "dbrReceber",
                           "Label1",
                           "Label3",
                           "Label12",
                           "Label13",
                           "Label16",
                           "Label19",
                           "Label20",
                           "msgPadrao",
                           "msgMensagensPadroes"})
    EXPECT_NE(s().FindComponent(name), nullptr) << name;
  // Data sets and data sources have lookups of their own, separate from the one for components.
  for (const char* name : {"cdsSoliSupri", "cdsItens", "cdsItensJCad", "qryProposta", "qryFilial",
                           "qryOperAcesso", "qryInsereItens"})
    EXPECT_NE(s().FindDataSet(name), nullptr) << name;
  for (const char* name : {"dtsPadrao", "dtsItens", "dtsProposta", "dtsFilial", "dtsCentCust",
                           "dtsTipo", "dtsFornecedor", "dtsCliente", "dtsInsereItens"})
    EXPECT_NE(s().FindDataSource(name), nullptr) << name;

  // The position matters as well as the presence: N1 comes directly after mnuFiltro.
  EXPECT_EQ(s().mnuManutencao->IndexOf(s().mnuFiltro), 7);
  EXPECT_EQ(s().mnuManutencao->IndexOf(s().N1), 8);
  EXPECT_EQ(s().mnuOperacao->IndexOf(s().mnuDadosAdic), 2);
  // The key itself contains an equals sign and the text begins with a blank, so neither may be
  // split or trimmed on the way.
  EXPECT_EQ(s().msgPadrao->Msg("Aprov=Total"),
            " não é um valor válido. Valor aprovado será igual ao valor total de itens.");
  EXPECT_EQ(s().msgMensagensPadroes->Msg("Excl").isEmpty(), false);
  EXPECT_FALSE(s().sbtImprimir->Enabled());
  EXPECT_FALSE(s().mnuListagem->Enabled());
  EXPECT_EQ(s().dbgItensSol->ColumnCount(), 6);
  EXPECT_EQ(s().dbgPadrao->Columns(0).TitleCaption(), "4");
  // One field more than cdsItens has: the next test compares this set with the full item
  // definition and cdsItens with the same definition less its last field.
  EXPECT_EQ(s().cdsItensJCad->FieldCount(), 12);
}

// The record sets hold the fields of the server's packets, in their order, with the types and
// widths of the module's table definition.
TEST_F(RecordsTest, RecordSetsHaveTheFieldsOfTheTableDefinition) {
  openAs("ADMIN", false);
  // Reduces a record set to name, type and size for each field, in order, so one comparison
  // catches a field that is missing, moved, retyped or resized.
  const auto fieldsOf = [](const TClientDataSet& set) {
    FieldDefs fields;
    for (const TField* field : set.Fields())
      fields.append({field->FieldName(), field->DataType(), field->Size()});
    return fields;
  };
  // A local copy is shortened, so the full definition is still available for cdsItensJCad. This
  // relies on the flag being the last field: one appended after it would be removed in its place
  // and the comparison with cdsItens would fail.
  FieldDefs itemsWithoutFlag = appserver::itemFields();
  itemsWithoutFlag.removeLast();  // IDREEMBVRPROD: only the working copy declares it
  EXPECT_EQ(fieldsOf(*s().cdsSoliSupri), appserver::requestFields());
  EXPECT_EQ(fieldsOf(*s().cdsItens), itemsWithoutFlag);
  EXPECT_EQ(fieldsOf(*s().cdsItensJCad), appserver::itemFields());
  EXPECT_EQ(fieldsOf(*s().qryProposta), appserver::proposalFields());
}

}  // namespace
}  // namespace rqm::harness
