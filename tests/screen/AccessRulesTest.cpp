// Who may change a request, and what the screen opens in each of its modes.
#include "tests/screen/ScreenSession.h"

namespace rqm::harness {
namespace {

using AccessRulesTest = ScreenSession;

// What a person sees open: the record commands, the navigator, the filter and the pages.
struct Open {
  // Expected values are written by position, so the order of these flags is part of each table
  // below. A flag added in the middle shifts the ones after it.
  bool insert, alter, remove, confirm, cancel, refresh, email, navigator, filter, listPage,
      formPage;
  bool operator==(const Open&) const = default;
};
// Names each flag in a failure message, where the bare values would be eleven unlabelled booleans.
std::ostream& operator<<(std::ostream& os, const Open& o) {
  return os << "insert " << o.insert << " alter " << o.alter << " delete " << o.remove
            << " confirm " << o.confirm << " cancel " << o.cancel << " refresh " << o.refresh
            << " email " << o.email << " navigator " << o.navigator << " filter " << o.filter
            << " list " << o.listPage << " form " << o.formPage;
}

// Reads the state from the buttons and pages and checks the menu entries on the way. A menu entry
// that differs from its button fails here, even if the returned flags are as expected.
Open openOn(TfrmSoliSupri& s) {
  const Open o{s.sbtIncluir->Enabled(),    s.sbtAlterar->Enabled(),   s.sbtExcluir->Enabled(),
               s.sbtConfirmar->Enabled(),  s.sbtCancelar->Enabled(),  s.sbtVerificar->Enabled(),
               s.btnEmail->Enabled(),      s.dbnPadrao->Enabled(),    s.sbtFiltro->Enabled(),
               s.tshFolhaDados->Enabled(), s.tshFormulario->Enabled()};
  // Each menu entry follows its button.
  EXPECT_EQ(s.mnuIncluir->Enabled(), o.insert);
  EXPECT_EQ(s.mnuAlterar->Enabled(), o.alter);
  EXPECT_EQ(s.mnuExcluir->Enabled(), o.remove);
  EXPECT_EQ(s.mnuConfirmar->Enabled(), o.confirm);
  EXPECT_EQ(s.mnuFiltro->Enabled(), o.filter);
  EXPECT_EQ(s.mnuFolhaDados->Enabled(), o.listPage);
  EXPECT_EQ(s.mnuFormulario->Enabled(), o.formPage);
  EXPECT_EQ(s.tshDadosAdic->Enabled(), o.formPage);
  EXPECT_EQ(s.mnuDadosAdic->Enabled(), o.formPage);
  return o;
}

// The header's entry controls as the enabling leaves them.
struct Entry {
  // Ten flags, again filled by position. Controls that share the state of another have no flag of
  // their own; entryOn compares them directly.
  bool requestedBranch, requestingBranch, costCentre, type, supplier, period, notes, client,
      proposal, gridEditing;
  bool operator==(const Entry&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Entry& e) {
  return os << "requested " << e.requestedBranch << " requesting " << e.requestingBranch << " cost "
            << e.costCentre << " type " << e.type << " supplier " << e.supplier << " period "
            << e.period << " notes " << e.notes << " client " << e.client << " proposal "
            << e.proposal << " grid " << e.gridEditing;
}
// The search button, the label and the two cost-related controls must follow the field they belong
// to, so they are checked here and left out of the result.
Entry entryOn(TfrmSoliSupri& s) {
  EXPECT_EQ(s.BtnPesqFilSolicitada->Enabled(), s.dbeCdFiliSolicitada->Enabled());
  EXPECT_EQ(s.lblTipo->Enabled(), s.dbeCdTipoSup->Enabled());
  EXPECT_EQ(s.dbcAcerto->Enabled(), s.dbeCdCtrCusto->Enabled());
  EXPECT_EQ(s.dbrReceber->Enabled(), s.dbeCdCtrCusto->Enabled());
  // The period counts as open just when both of its dates are. The last flag comes from the grid's
  // options, because the grid can be enabled and still not allow editing.
  return {s.dbeCdFiliSolicitada->Enabled(), s.dbeCdFiliSolicitante->Enabled(),
          s.dbeCdCtrCusto->Enabled(),       s.dbeCdTipoSup->Enabled(),
          s.dbeCdFornecedBene->Enabled(),   s.depDeUti->Enabled() && s.depAteUti->Enabled(),
          s.mmoObservacao->Enabled(),       s.dbeCdCliente->Enabled(),
          s.dbeCdProposta->Enabled(),       s.dbgItensSol->Options().testFlag(dgEditing)};
}

// The two closed places are the requesting branch and the type: they are fixed once a request is
// stored, even while the rest of its header is open.
constexpr Entry kHeaderOpen{true, false, true, false, true, true, true, true, true, true};
constexpr Entry kHeaderClosed{false, false, false, false, false, false, false, false, false, false};

// With no request in the list, the insert command, the navigator, the filter and the list page are
// what remains open.
TEST_F(AccessRulesTest, NothingListed) {
  openAs("ADMIN", false);
  EXPECT_EQ(openOn(s()),
            (Open{true, false, false, false, false, false, false, true, true, true, false}));
  EXPECT_EQ(s().pgcPadrao->ActivePage(), s().tshFolhaDados);
}

struct ShownCase {
  const char* name;
  const char* operatorCode;
  const char* number;
  Open open;
  Entry entry;
};

class RequestShownTest : public AccessRulesTest, public ::testing::WithParamInterface<ShownCase> {};

// The request is just moved to, not edited, so this is what the screen opens while browsing.
TEST_P(RequestShownTest, OpensWhatTheSituationAllows) {
  openAs(GetParam().operatorCode);
  moveTo("0001", GetParam().number);
  EXPECT_EQ(openOn(s()), GetParam().open);
  EXPECT_EQ(entryOn(s()), GetParam().entry);
}

// The two differ in one place, the third: a pending request may be deleted, the others may not.
// The alter command stays open in both, even where the header is closed.
constexpr Open kIdlePending{true, true, true, false, false, true, true, true, true, true, true};
constexpr Open kIdleOther{true, true, false, false, false, true, true, true, true, true, true};

// The third argument makes each test's suffix from the case name, so the names must be unique and
// hold no characters other than letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Situations, RequestShownTest,
    ::testing::Values(ShownCase{"Pending", "CARLOS", "0000000001", kIdlePending, kHeaderOpen},
                      ShownCase{"Approved", "CARLOS", "0000000002", kIdleOther, kHeaderClosed},
                      ShownCase{"Released", "CARLOS", "0000000003", kIdleOther, kHeaderClosed},
                      ShownCase{"Concluded", "ADMIN", "0000000004", kIdleOther, kHeaderClosed}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AccessRulesTest, InsertingOpensOnlyConfirmAndCancelAndBringsTheFormPage) {
  signIn("ADMIN", "0001", true);  // the branch mode locked the requesting branch at creation
  // The filter dialog comes up while the screen is opening and waits for an answer, so its script
  // is registered before openScreen().
  ui.driveModal("frmFiltroSoliSupri", [](TForm& form) {
    EXPECT_TRUE(static_cast<TfrmFiltroSoliSupri&>(form).sbtConfirma->UserClick());
  });
  openScreen();
  EXPECT_FALSE(s().dbeCdFiliSolicitante->Enabled());
  ASSERT_TRUE(s().sbtIncluir->UserClick());
  EXPECT_EQ(s().cdsSoliSupri->State(), TDataSetState::dsInsert);
  EXPECT_EQ(openOn(s()),
            (Open{false, false, false, true, true, false, false, false, false, false, true}));
  EXPECT_EQ(s().pgcPadrao->ActivePage(), s().tshFormulario);
  // All ten are open, including the requesting branch and the type, which a stored request keeps
  // closed. The requesting branch was closed just before, so the insertion must reopen it.
  EXPECT_EQ(entryOn(s()), (Entry{true, true, true, true, true, true, true, true, true, true}));
}

TEST_F(AccessRulesTest, EditingFromTheListBringsTheFormPageAndFromTheFormLeavesIt) {
  openAs("ADMIN");
  moveTo("0001", "0000000001");
  ASSERT_EQ(s().pgcPadrao->ActivePage(), s().tshFolhaDados);
  ASSERT_TRUE(s().sbtAlterar->UserClick());
  EXPECT_EQ(s().pgcPadrao->ActivePage(), s().tshFormulario);
  EXPECT_EQ(openOn(s()),
            (Open{false, false, false, true, true, false, false, false, false, false, true}));
  // Editing a stored request opens the same header fields as browsing a pending one; the
  // requesting branch and the type stay closed.
  EXPECT_EQ(entryOn(s()), kHeaderOpen);
  // Cancelling asks for confirmation first, so the answer is prepared before the click.
  ui.answerYes("Confirma o cancelamento das alterações?");
  ASSERT_TRUE(s().sbtCancelar->UserClick());

  // The second half starts on another page than the list. Altering moves to the form page from the
  // list, and leaves the page as it is here.
  ASSERT_TRUE(s().pgcPadrao->UserSelectPage(s().tshDadosAdic));
  ASSERT_TRUE(s().sbtAlterar->UserClick());
  EXPECT_EQ(s().pgcPadrao->ActivePage(), s().tshDadosAdic);
}

TEST_F(AccessRulesTest, AStoredLineNotYetSentClosesTheListFilterAndNavigator) {
  openAs("ADMIN");
  moveTo("0001", "0000000001");
  // The line is edited and posted in the client set but not sent. That leaves a pending change in
  // the items while the request itself is untouched.
  ASSERT_TRUE(s().Dispatch([&] {
    s().cdsItens->Edit();
    s().cdsItensQTPRODSOLISUP->SetAsFloat(2);
    s().cdsItens->Post();
  }));
  // Makes sure that the request is not in edit, so the closed commands below are due to the
  // pending line alone. The expected flags are the same as during an edit.
  ASSERT_EQ(s().cdsSoliSupri->State(), TDataSetState::dsBrowse);
  EXPECT_EQ(openOn(s()),
            (Open{false, false, false, true, true, false, false, false, false, false, true}));
}

struct GuardCase {
  const char* name;
  const char* operatorCode;
  const char* number;
  const char* refusal;  // empty: passes
};

class OperatorGuardTest : public AccessRulesTest,
                          public ::testing::WithParamInterface<GuardCase> {};

// The demo requests: 0001/1 pending, raised by ADMIN, supplier F0002 (managers CARLOS and
// MARIA); 0001/2 approved, raised by ANA, supplier F0001 (manager CARLOS); 0001/3 released;
// 0001/4 concluded. Each operator lists what he raised, manages or has the type of.
TEST_P(OperatorGuardTest, RefusesWhoMayNotChangeTheRequest) {
  openAs(GetParam().operatorCode);
  moveTo("0001", GetParam().number);
  const QString refusal = QString::fromUtf8(GetParam().refusal);
  // A message is scripted just for the cases that expect one; the others are expected to pass
  // without it.
  if (!refusal.isEmpty()) ui.expectError(refusal);
  // Dispatch gives false when the guard raises its refusal and true when the call runs to its end,
  // so its result is compared with the absence of a message.
  EXPECT_EQ(s().Dispatch([&] { s().Vd_Acesso(); }), refusal.isEmpty());
}

constexpr const char* kNoRight =
    "Operador não tem permissão para alterar a solicitação de suprimento.";
// A pending request may be changed by its raiser or a manager of its supplier. Once approved, the
// raiser is refused and the manager still passes. Released and concluded requests pass here even
// for someone without rights, because this guard does not judge them; Vd_Status refuses them by
// their situation.
INSTANTIATE_TEST_SUITE_P(
    Operators, OperatorGuardTest,
    ::testing::Values(GuardCase{"PendingByItsRaiser", "ADMIN", "0000000001", ""},
                      GuardCase{"PendingByAManagerOfItsSupplier", "MARIA", "0000000001", ""},
                      GuardCase{"PendingBySomeoneElse", "JOAO", "0000000001", kNoRight},
                      GuardCase{"ApprovedByItsRaiser", "ANA", "0000000002", kNoRight},
                      GuardCase{"ApprovedByAManager", "CARLOS", "0000000002", ""},
                      GuardCase{"Released", "ADMIN", "0000000003", ""},
                      GuardCase{"ConcludedBySomeoneWithoutRights", "JOAO", "0000000004", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// JOAO is refused on the pending request of another operator above, but a request being inserted
// has no earlier raiser to check against.
TEST_F(AccessRulesTest, TheOperatorGuardPassesAnyoneWhileARequestIsInserted) {
  openAs("JOAO");
  ASSERT_TRUE(s().sbtIncluir->UserClick());
  EXPECT_TRUE(s().Dispatch([&] { s().Vd_Acesso(); }));
}

// The editing flag puts the request in edit before the guard runs, because the guard's answer
// depends on that state as well as on the situation.
struct StatusCase {
  const char* name;
  const char* operatorCode;
  const char* number;
  bool editing;
  const char* refusal;
};
class SituationGuardTest : public AccessRulesTest,
                           public ::testing::WithParamInterface<StatusCase> {};

TEST_P(SituationGuardTest, RefusesLineChangesOfARequestInBrowseByItsSituation) {
  openAs(GetParam().operatorCode);
  moveTo("0001", GetParam().number);
  if (GetParam().editing) {
    // The data set is put in edit directly, without a click on the alter button, so that nothing
    // but Vd_Status is under test.
    ASSERT_TRUE(s().Dispatch([&] { s().cdsSoliSupri->Edit(); }));
  }
  const QString refusal = QString::fromUtf8(GetParam().refusal);
  if (!refusal.isEmpty()) ui.expectError(refusal);
  EXPECT_EQ(s().Dispatch([&] { s().Vd_Status(); }), refusal.isEmpty());
}

// Request 2 appears twice with the same operator: refused while browsing, passed while in edit.
// The editing state thus outweighs the situation in this guard.
INSTANTIATE_TEST_SUITE_P(
    Situations, SituationGuardTest,
    ::testing::Values(
        StatusCase{"Pending", "CARLOS", "0000000005", false, ""},
        StatusCase{"Approved", "CARLOS", "0000000002", false, "Solicitação está aprovada."},
        StatusCase{"ApprovedInEdit", "CARLOS", "0000000002", true, ""},
        StatusCase{"Released", "CARLOS", "0000000003", false, "Solicitação está Liberada."},
        StatusCase{"Concluded", "ADMIN", "0000000004", false, "Solicitação está Concluída."}),
    [](const auto& info) { return std::string(info.param.name); });

// Why a closed control is closed, as its tip says while it is. The demo requests as above.
enum class Setup { Browse, Edit, StoredLine };
// The control is given as a function because the cases are built before any screen exists; the
// test calls it with its own screen once that is open.
struct ReasonCase {
  const char* name;
  const char* operatorCode;
  const char* number;
  Setup setup;
  TControl* (*control)(TfrmSoliSupri&);
  const char* reason;
};
// Without this, GoogleTest would print the raw bytes of the case, pointers included, in its
// output.
std::ostream& operator<<(std::ostream& os, const ReasonCase& c) {
  return os << c.name;
}

class ClosedReasonTest : public AccessRulesTest,
                         public ::testing::WithParamInterface<ReasonCase> {};

TEST_P(ClosedReasonTest, AClosedControlSaysWhy) {
  openAs(GetParam().operatorCode);
  moveTo("0001", GetParam().number);
  if (GetParam().setup == Setup::Edit) {
    ASSERT_TRUE(s().sbtAlterar->UserClick());
  } else if (GetParam().setup == Setup::StoredLine) {
    // Leaves a posted line that has not been sent, with the request still in browse, which closes
    // commands for a different reason than an edit does.
    ASSERT_TRUE(s().Dispatch([&] {
      s().cdsItens->Edit();
      s().cdsItensQTPRODSOLISUP->SetAsFloat(2);
      s().cdsItens->Post();
    }));
  }
  const TControl* control = GetParam().control(s());
  // The reason belongs to closed controls, so the control must be closed before its text means
  // anything.
  EXPECT_FALSE(control->Enabled());
  EXPECT_EQ(control->DisabledHint(), QString::fromUtf8(GetParam().reason));
}

// This and the functions after it pick one control each for the table below. They capture nothing,
// so their addresses fit the pointer in ReasonCase.
TControl* requestedBranch(TfrmSoliSupri& s) {
  return s.dbeCdFiliSolicitada;
}
TControl* supplierSearch(TfrmSoliSupri& s) {
  return s.BtnPesqFornecedBene;
}
TControl* notes(TfrmSoliSupri& s) {
  return s.mmoObservacao;
}
TControl* requestingBranch(TfrmSoliSupri& s) {
  return s.dbeCdFiliSolicitante;
}
TControl* type(TfrmSoliSupri& s) {
  return s.dbeCdTipoSup;
}
TControl* deletion(TfrmSoliSupri& s) {
  return s.sbtExcluir;
}
TControl* insertion(TfrmSoliSupri& s) {
  return s.sbtIncluir;
}
TControl* filter(TfrmSoliSupri& s) {
  return s.sbtFiltro;
}
TControl* confirmation(TfrmSoliSupri& s) {
  return s.sbtConfirmar;
}

// One control can have different reasons. The header fields name the situation, while deletion has
// its own wording for it. On a pending request the requesting branch and the type say that they
// are fixed, and confirm says that nothing is in edit. During an edit or with an unsent line, the
// commands ask to confirm or cancel first, each with its own text. A manager may put an approved
// request in edit, yet its notes stay closed.
INSTANTIATE_TEST_SUITE_P(
    Situations, ClosedReasonTest,
    ::testing::Values(ReasonCase{"ReleasedHeader", "CARLOS", "0000000003", Setup::Browse,
                                 requestedBranch, "Solicitação está Liberada."},
                      ReasonCase{"ReleasedDeletion", "CARLOS", "0000000003", Setup::Browse,
                                 deletion, "Solicitação de suprimento foi liberada."},
                      ReasonCase{"ConcludedSearch", "ADMIN", "0000000004", Setup::Browse,
                                 supplierSearch, "Solicitação está Concluída."},
                      ReasonCase{"ConcludedDeletion", "ADMIN", "0000000004", Setup::Browse,
                                 deletion, "Solicitação de suprimento está concluida."},
                      ReasonCase{"ApprovedNotes", "CARLOS", "0000000002", Setup::Browse, notes,
                                 "Solicitação está aprovada."},
                      ReasonCase{"ApprovedInEditByAManager", "CARLOS", "0000000002", Setup::Edit,
                                 notes, "Solicitação está aprovada."},
                      ReasonCase{"ApprovedDeletion", "CARLOS", "0000000002", Setup::Browse,
                                 deletion, "Solicitação de suprimento foi aprovada."},
                      ReasonCase{"NotTheRaiserSeesTheSituation", "ANA", "0000000002", Setup::Browse,
                                 notes, "Solicitação está aprovada."},
                      ReasonCase{"BrowseRequestingBranch", "ADMIN", "0000000001", Setup::Browse,
                                 requestingBranch, "Filial Solicitante não pode ser modificada."},
                      ReasonCase{"BrowseType", "ADMIN", "0000000001", Setup::Browse, type,
                                 "Tipo de suprimento não pode ser modificado."},
                      ReasonCase{"BrowseConfirm", "ADMIN", "0000000001", Setup::Browse,
                                 confirmation, "Não há registro em edição."},
                      ReasonCase{"EditType", "ADMIN", "0000000001", Setup::Edit, type,
                                 "Tipo de suprimento não pode ser modificado."},
                      ReasonCase{"EditInsert", "ADMIN", "0000000001", Setup::Edit, insertion,
                                 "Confirme ou cancele antes o registro em edição."},
                      ReasonCase{"StoredLineFilter", "ADMIN", "0000000001", Setup::StoredLine,
                                 filter, "Confirme ou cancele antes as alterações dos itens."},
                      ReasonCase{"StoredLineDeletion", "ADMIN", "0000000001", Setup::StoredLine,
                                 deletion, "Confirme ou cancele antes as alterações dos itens."}),
    [](const auto& info) { return std::string(info.param.name); });

// Nothing listed: the header and the record commands say there is no request.
TEST_F(AccessRulesTest, WithNothingListedTheClosedControlsSayThereIsNoRequest) {
  openAs("ADMIN", false);
  // Two header fields and two commands stand for their groups. Without a request there is no
  // situation to name, so they share one reason, and the control's name in the message tells which
  // one failed.
  for (TControl* control : std::initializer_list<TControl*>{
           s().dbeCdFiliSolicitada, s().dbeCdTipoSup, s().sbtAlterar, s().sbtExcluir}) {
    EXPECT_FALSE(control->Enabled()) << control->Name().toStdString();
    EXPECT_EQ(control->DisabledHint(), "Não há solicitação selecionada.")
        << control->Name().toStdString();
  }
}

// The operator is no reason to close anything: a pending request raised by another is open to
// him as to anyone, and the operator guard refuses at the attempt. An open control carries no
// reason; the tip stays the control's own.
TEST_F(AccessRulesTest, NotTheRaiserFindsThePendingRequestOpenAndIsRefusedAtTheAttempt) {
  // JOAO did not raise this request, but he can list it by its type.
  openAs("JOAO");
  moveTo("0001", "0000000001");
  for (TControl* control : std::initializer_list<TControl*>{s().dbeCdFiliSolicitada,
                                                            s().mmoObservacao, s().sbtAlterar}) {
    EXPECT_TRUE(control->Enabled()) << control->Name().toStdString();
    EXPECT_TRUE(control->DisabledHint().isEmpty()) << control->Name().toStdString();
  }
  // The refusal comes from the click itself, so it is scripted first; the checks above showed that
  // the button was open until then.
  ui.expectError(kNoRight);
  // The click may count as made even though its handler was refused. What must not happen is a
  // click that is accepted and puts the request in edit.
  EXPECT_FALSE(s().sbtAlterar->UserClick() && s().cdsSoliSupri->State() == TDataSetState::dsEdit);
  EXPECT_EQ(s().cdsSoliSupri->State(), TDataSetState::dsBrowse);
}

}  // namespace
}  // namespace rqm::harness
