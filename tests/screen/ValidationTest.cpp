// The header's coded fields as an operator fills them in a new request: what leaving each edit
// finds, writes or refuses, the key filter, the change handlers, and the checks at saving.
#include "tests/screen/EditingFixture.h"

namespace rqm::test {
namespace {

class Validation : public EditingFixture {
 protected:
  void SetUp() override {
    EditingFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    open();
    ASSERT_TRUE(f->sbtIncluir->UserClick());
    ASSERT_EQ(f->cdsSoliSupri->State(), TDataSetState::dsInsert);
  }
  QString field(const char* name) {
    return f->cdsSoliSupri->FieldByName(QLatin1String(name))->AsString();
  }
};

// Leaving a code edit: the code as stored, the name written, or the message with the focus
// kept on the edit and the normalised code left in the record.
struct ExitCase {
  const char* name;
  TDBEdit* TfrmSoliSupri::*edit;
  const char* typed;
  const char* message;  // null: accepted
  const char* codeField;
  const char* code;  // in the record afterwards
  const char* nameField;
  const char* nameValue;
};

class LeavingACodeEdit : public Validation, public ::testing::WithParamInterface<ExitCase> {};

TEST_P(LeavingACodeEdit, FindsNormalisesOrRefuses) {
  const ExitCase& c = GetParam();
  TDBEdit* edit = f->*c.edit;
  if (c.message) ui.expectError(QString::fromUtf8(c.message));
  const bool left = typeAndLeave(edit, QString::fromUtf8(c.typed));
  EXPECT_EQ(left, c.message == nullptr);
  EXPECT_EQ(field(c.codeField), QString::fromUtf8(c.code));
  if (c.nameField) {
    EXPECT_EQ(field(c.nameField), QString::fromUtf8(c.nameValue));
  }
  EXPECT_EQ(f->cdsSoliSupri->State(), TDataSetState::dsInsert);
  if (c.message) {
    EXPECT_TRUE(edit->Focused());
    EXPECT_EQ(f->pgcPadrao->ActivePage(), f->tshFormulario);
  }
}

using F = TfrmSoliSupri;
INSTANTIATE_TEST_SUITE_P(
    Screen, LeavingACodeEdit,
    ::testing::Values(
        ExitCase{"requested_found", &F::dbeCdFiliSolicitada, "2", nullptr, "CDFILAPROVSOLI", "0002",
                 "NMFILAPROVSOLI", "Filial Rio de Janeiro"},
        ExitCase{"requested_not_found_keeps_normalised", &F::dbeCdFiliSolicitada, "9",
                 "Filial não cadastrada.", "CDFILAPROVSOLI", "0009", "NMFILAPROVSOLI", ""},
        ExitCase{"requested_empty_passes", &F::dbeCdFiliSolicitada, "", nullptr, "CDFILAPROVSOLI",
                 "", "NMFILAPROVSOLI", ""},
        ExitCase{"requesting_found", &F::dbeCdFiliSolicitante, "03", nullptr, "CDFILISOLI", "0003",
                 "NMFILISOLI", "Filial Belo Horizonte"},
        ExitCase{"requesting_not_found", &F::dbeCdFiliSolicitante, "77", "Filial não cadastrada.",
                 "CDFILISOLI", "0077", "NMFILISOLI", ""},
        ExitCase{"requesting_empty_passes", &F::dbeCdFiliSolicitante, "", nullptr, "CDFILISOLI", "",
                 "NMFILISOLI", ""},
        ExitCase{"cost_centre_of_the_requested_branch", &F::dbeCdCtrCusto, "100", nullptr,
                 "CDCENTCUST", "0100", "NMCENTCUST", "Administração"},
        ExitCase{"cost_centre_of_another_branch", &F::dbeCdCtrCusto, "600",
                 "Centro de custo não cadastrado.", "CDCENTCUST", "0600", "NMCENTCUST", ""},
        ExitCase{"cost_centre_unknown", &F::dbeCdCtrCusto, "9999",
                 "Centro de custo não cadastrado.", "CDCENTCUST", "9999", "NMCENTCUST", ""},
        ExitCase{"cost_centre_empty_passes", &F::dbeCdCtrCusto, "", nullptr, "CDCENTCUST", "",
                 "NMCENTCUST", ""},
        ExitCase{"type_with_the_operator_registered", &F::dbeCdTipoSup, "1", nullptr, "CDTIPOSUPRI",
                 "001", "IDACERTOSOLISUP", "S"},
        ExitCase{"type_open_to_every_operator", &F::dbeCdTipoSup, "4", nullptr, "CDTIPOSUPRI",
                 "004", "NMTIPOSUPRI", "Manutenção de equipamentos"},
        // The name and the settlement flag are copied before the operator rule refuses.
        ExitCase{"type_of_other_operators", &F::dbeCdTipoSup, "2",
                 "Operador não cadastrado para tipo de suprimento informado.", "CDTIPOSUPRI", "002",
                 "NMTIPOSUPRI", "Material de escritório"},
        ExitCase{"type_unknown", &F::dbeCdTipoSup, "9", "Tipo de suprimento não cadastrado.",
                 "CDTIPOSUPRI", "009", "NMTIPOSUPRI", ""},
        ExitCase{"type_empty_passes", &F::dbeCdTipoSup, "", nullptr, "CDTIPOSUPRI", "",
                 "NMTIPOSUPRI", ""},
        ExitCase{"supplier_found", &F::dbeCdFornecedBene, "98765432000110", nullptr, "CDFORNBENEF",
                 "F0002", "NMRAZSOCFORN", "Agência Rota Viagens e Turismo Ltda"},
        // Registration numbers are looked up as typed: no zeros in front.
        ExitCase{"supplier_not_found", &F::dbeCdFornecedBene, "52998", "Fornecedor não cadastrado.",
                 "NRINSJURFORN", "52998", "CDFORNBENEF", ""},
        ExitCase{"supplier_empty_passes", &F::dbeCdFornecedBene, "", nullptr, "CDFORNBENEF", "",
                 "NMFANTFORN", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Validation, TheDefaultRequestedBranchIsNamed) {
  EXPECT_EQ(field("CDFILAPROVSOLI"), "0001");
  EXPECT_EQ(field("NMFILAPROVSOLI"), "Matriz São Paulo");
  EXPECT_EQ(field("IDSITUSOLISUP"), "P");
  EXPECT_EQ(field("CDOPERSOLI"), "ANA");
  EXPECT_EQ(field("NMOPERSOLI"), "Ana Paula Souza");
  EXPECT_EQ(field("IDTPRECSOLISUPR"), "P");
  EXPECT_EQ(f->pgcPadrao->ActivePage(), f->tshFormulario);
}

TEST_F(Validation, AFoundSupplierFillsCodeAndBothNamesAndEmptyingClearsThem) {
  typeAndLeave(f->dbeCdFornecedBene, "12345678000195");
  EXPECT_EQ(field("CDFORNBENEF"), "F0001");
  EXPECT_EQ(field("NMFANTFORN"), "Papelaria Central");
  EXPECT_EQ(field("NMRAZSOCFORN"), "Papelaria Central Ltda");
  EXPECT_EQ(f->dbeNmFornecedBene->Text(), "Papelaria Central");
  typeAndLeave(f->dbeCdFornecedBene, "");
  EXPECT_EQ(field("CDFORNBENEF"), "");
  EXPECT_EQ(field("NMFANTFORN"), "");
  EXPECT_EQ(field("NMRAZSOCFORN"), "");
}

TEST_F(Validation, ACostCentreCountsOnlyForTheRequestedBranch) {
  typeAndLeave(f->dbeCdFiliSolicitada, "3");
  typeAndLeave(f->dbeCdCtrCusto, "600");
  EXPECT_EQ(field("NMCENTCUST"), "Recursos Humanos");
  // Another requested branch: the cost centre chosen before no longer passes at saving.
  typeAndLeave(f->dbeCdFiliSolicitada, "1");
  fillValidHeader();
  ui.expectError("Centro de custo não cadastrado.");
  f->sbtConfirmar->UserClick();
  EXPECT_EQ(f->cdsSoliSupri->State(), TDataSetState::dsInsert);
  EXPECT_TRUE(f->dbeCdCtrCusto->Focused());
  EXPECT_EQ(requestsStored(), 0);
}

TEST_F(Validation, ClientFoundOrNotOnTheAdditionalPage) {
  ASSERT_TRUE(f->mnuDadosAdic->Enabled());
  f->mnuDadosAdic->Click();
  ASSERT_EQ(f->pgcPadrao->ActivePage(), f->tshDadosAdic);
  typeAndLeave(f->dbeCdCliente, "33000167000101");
  EXPECT_EQ(field("CDCLIENTE"), "C0001");
  EXPECT_EQ(field("NMFANTCLIE"), "Horizonte");
  EXPECT_EQ(f->dbeNmCliente->Text(), "Indústria Horizonte S.A.");

  // Not found: code and names are cleared before the message.
  ui.expectError("Cliente não cadastrado.");
  EXPECT_FALSE(typeAndLeave(f->dbeCdCliente, "999"));
  EXPECT_EQ(field("CDCLIENTE"), "");
  EXPECT_EQ(field("NMFANTCLIE"), "");
  EXPECT_EQ(f->dbeNmCliente->Text(), "");
  EXPECT_TRUE(f->dbeCdCliente->Focused());
  EXPECT_EQ(f->pgcPadrao->ActivePage(), f->tshDadosAdic);

  // Emptied: the client's code and names go, no message.
  EXPECT_TRUE(typeAndLeave(f->dbeCdCliente, ""));
  EXPECT_EQ(field("CDCLIENTE"), "");
}

TEST_F(Validation, ProposalIsNormalisedFetchedAndNamedOrRefused) {
  f->mnuDadosAdic->Click();
  typeAndLeave(f->dbeCdProposta, "12345");
  EXPECT_EQ(field("NRPROPOSFAS"), "0000012345");
  EXPECT_EQ(field("NRVERPROPFAS"), "01");
  EXPECT_EQ(field("CDTIPOSERV"), "001");
  EXPECT_EQ(field("NRSERVPROP"), "001");
  EXPECT_EQ(f->dbeNmProposta->Text(), "Consultoria");

  ui.expectError("Não há proposta cadastrada.");
  EXPECT_FALSE(typeAndLeave(f->dbeCdProposta, "4"));
  EXPECT_EQ(field("NRPROPOSFAS"), "0000000004");
  EXPECT_EQ(f->dbeNmProposta->Text(), "");
  EXPECT_TRUE(f->dbeCdProposta->Focused());
}

TEST_F(Validation, TheFiveCodeEditsTakeDigitsAndEditingKeysOnly) {
  for (TDBEdit* edit : {f->dbeCdFiliSolicitada, f->dbeCdFiliSolicitante, f->dbeCdCtrCusto,
                        f->dbeCdTipoSup, f->dbeCdFornecedBene}) {
    SCOPED_TRACE(edit->Name().toStdString());
    edit->UserReplaceText(QString());
    edit->UserType(QStringLiteral("1a -x2./\x01") + QChar(u'\t'));
    EXPECT_EQ(edit->Text(), "12");
    edit->UserType(QString(rqm::keys::Backspace));
    EXPECT_EQ(edit->Text(), "1");
    edit->UserClear();
  }
  // The client and the proposal take any character.
  f->mnuDadosAdic->Click();
  f->dbeCdCliente->UserType("ab-1");
  EXPECT_EQ(f->dbeCdCliente->Text(), "ab-1");
  f->dbeCdCliente->UserClear();
  // And the total field nothing at all.
  f->dbeVrTotal->UserType("12");
  EXPECT_EQ(f->dbeVrTotal->Text(), "");
}

TEST_F(Validation, ANewTypeEmptiesTheLinesAtTheFirstChangedCharacter) {
  typeAndLeave(f->dbeCdTipoSup, "1");  // type 001 brings its three default lines
  ASSERT_EQ(f->cdsItens->RecordCount(), 3);
  f->dbeCdTipoSup->UserType("0");
  EXPECT_EQ(f->cdsItens->RecordCount(), 0);
  EXPECT_EQ(field("NMTIPOSUPRI"), "");
}

// Saving: every reference that is required must be there, each reported on its own edit.
struct RequiredCase {
  const char* name;
  TDBEdit* TfrmSoliSupri::*edit;
  const char* message;
};

class RequiredAtSaving : public Validation, public ::testing::WithParamInterface<RequiredCase> {};

TEST_P(RequiredAtSaving, ReportsTheMissingReferenceOnItsEdit) {
  const RequiredCase& c = GetParam();
  fillValidHeader();
  addLine("0000000001", "0101001", 1, 10);
  typeAndLeave(f->*c.edit, "");
  ui.expectError(QString::fromUtf8(c.message));
  f->sbtConfirmar->UserClick();
  EXPECT_EQ(f->cdsSoliSupri->State(), TDataSetState::dsInsert);
  EXPECT_TRUE((f->*c.edit)->Focused());
  EXPECT_EQ(f->pgcPadrao->ActivePage(), f->tshFormulario);
  EXPECT_EQ(requestsStored(), 0);
}

INSTANTIATE_TEST_SUITE_P(Screen, RequiredAtSaving,
                         ::testing::Values(RequiredCase{"requested_branch", &F::dbeCdFiliSolicitada,
                                                        "Filial Solicitada deve ser informada."},
                                           RequiredCase{"requesting_branch",
                                                        &F::dbeCdFiliSolicitante,
                                                        "Filial Solicitante deve ser informada."},
                                           RequiredCase{"type", &F::dbeCdTipoSup,
                                                        "Tipo de Suprimento deve ser informado."},
                                           RequiredCase{"supplier", &F::dbeCdFornecedBene,
                                                        "Fornecedor deve ser informado."}),
                         [](const auto& info) { return std::string(info.param.name); });

// The period of use is checked at saving, after the header: a case that passes goes on to the
// next rule, the lines (there are none here).
struct PeriodCase {
  const char* name;
  const char* first;
  const char* last;
  const char* message;
  TDBDateEditPlus* TfrmSoliSupri::*focus;
};

class PeriodOfUse : public Validation, public ::testing::WithParamInterface<PeriodCase> {};

TEST_P(PeriodOfUse, BothOrNoneAndInOrder) {
  const PeriodCase& c = GetParam();
  fillValidHeader();
  typeAndLeave(f->depDeUti, QString::fromUtf8(c.first));
  typeAndLeave(f->depAteUti, QString::fromUtf8(c.last));
  ui.expectError(QString::fromUtf8(c.message));
  f->sbtConfirmar->UserClick();
  EXPECT_EQ(f->cdsSoliSupri->State(), TDataSetState::dsInsert);
  if (c.focus) {
    EXPECT_TRUE((f->*c.focus)->Focused());
  }
  EXPECT_EQ(requestsStored(), 0);
}

constexpr const char* kNoLines = "Solicitação de Suprimentos deve ter itens de produto.";
INSTANTIATE_TEST_SUITE_P(
    Screen, PeriodOfUse,
    ::testing::Values(PeriodCase{"only_the_last", "", "10/05/2027",
                                 "Data de utilização inicial deve ser informada.", &F::depDeUti},
                      PeriodCase{"only_the_first", "10/05/2027", "",
                                 "Data de utilização final deve ser informada.", &F::depAteUti},
                      PeriodCase{"last_before_first", "10/05/2027", "09/05/2027",
                                 "Data inicial deve ser menor que data final.", &F::depDeUti},
                      PeriodCase{"same_day", "10/05/2027", "10/05/2027", kNoLines, nullptr},
                      PeriodCase{"none", "", "", kNoLines, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// A stored request keeps its type and requesting branch: in Edit neither is checked, even at
// saving.
class ValidationOfAStoredRequest : public EditingFixture {};

TEST_F(ValidationOfAStoredRequest, LeavesTypeAndRequestingBranchUnchecked) {
  addRequest("0001", "0000000007", "P", "ANA", "F0003", "009");
  addItem("0001", "0000000007", "0000000001", 1, 10);
  open();
  ASSERT_TRUE(f->sbtAlterar->UserClick());
  EXPECT_FALSE(f->dbeCdTipoSup->Enabled());
  EXPECT_FALSE(f->dbeCdFiliSolicitante->Enabled());
  f->mmoObservacao->UserType(" revista");
  f->sbtConfirmar->UserClick();
  EXPECT_EQ(f->cdsSoliSupri->State(), TDataSetState::dsBrowse);
  EXPECT_EQ(scalar("SELECT DSOBSSOLISUP FROM SOLISUPRI").toString(), "obs revista");
  EXPECT_EQ(scalar("SELECT CDTIPOSUPRI FROM SOLISUPRI").toString(), "009");
}

// Saving a stored request whose proposal or client its check no longer finds, from the form
// page: the check makes the additional page active and nothing more, so the proposal is asked of
// the server once, by its check, and the client's refusal asks nothing.
class SavingTheAdditionalData : public EditingFixture {
 protected:
  void SetUp() override {
    EditingFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    storeRequest("0000000007", "P");
  }
  void changeAndConfirm(const QString& message) {
    ASSERT_TRUE(f->sbtAlterar->UserClick());
    ASSERT_EQ(f->pgcPadrao->ActivePage(), f->tshFormulario);
    f->mmoObservacao->UserType(" revista");
    network().clearCalls();
    ui.expectError(message);
    f->sbtConfirmar->UserClick();
    EXPECT_EQ(f->cdsSoliSupri->State(), TDataSetState::dsEdit);
    EXPECT_EQ(f->pgcPadrao->ActivePage(), f->tshDadosAdic);
    EXPECT_EQ(network().callCount("ConfirmaSoli"), 0);
    EXPECT_EQ(scalar("SELECT DSOBSSOLISUP FROM SOLISUPRI").toString(), "obs");
  }
};

TEST_F(SavingTheAdditionalData, AProposalNotFoundIsAskedForOnceAndReportedOnItsEdit) {
  exec("UPDATE SOLISUPRI SET NRPROPOSFAS = '0000000004'");
  open();
  // Were the page's own fetch made after the check's, it would fail.
  network().refuse("getProposta", 1, 1);
  changeAndConfirm("Não há proposta cadastrada.");
  EXPECT_EQ(network().callCount("getProposta"), 1);
  EXPECT_TRUE(f->dbeCdProposta->Focused());
}

TEST_F(SavingTheAdditionalData, AClientRefusedAsksNothingOfTheServer) {
  exec("UPDATE SOLISUPRI SET CDCLIENTE = 'C0001', NRPROPOSFAS = '0000012345'");
  open();
  // The client's registration number changed behind the screen: the one shown is found no more.
  exec("UPDATE CLIENTE SET NRINSJURCLIE = '11222333000181' WHERE CDCLIENTE = 'C0001'");
  changeAndConfirm("Cliente não cadastrado.");
  EXPECT_EQ(network().callCount("getProposta"), 0);
  EXPECT_TRUE(f->dbeCdCliente->Focused());
}

TEST_F(Validation, ConfirmWithoutLinesStartsALineAndSendsNothing) {
  fillValidHeader();
  ui.expectError(kNoLines);
  f->sbtConfirmar->UserClick();
  EXPECT_EQ(f->cdsSoliSupri->State(), TDataSetState::dsInsert);
  EXPECT_EQ(f->cdsItens->State(), TDataSetState::dsInsert);
  EXPECT_EQ(requestsStored(), 0);
  EXPECT_EQ(NumSoli, "");
  EXPECT_EQ(Filial, "0001");
}

}  // namespace
}  // namespace rqm::test
