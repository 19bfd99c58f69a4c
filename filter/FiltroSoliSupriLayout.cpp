// The filter dialog's layout, catalogue and handler bindings.
#include "filter/TfrmFiltroSoliSupri.h"

// The order matters: bindHandlers reaches through the control pointers that buildLayout sets up.
TfrmFiltroSoliSupri::TfrmFiltroSoliSupri()
    : TfrmFiltroPadrao(QStringLiteral("frmFiltroSoliSupri")) {
  buildLayout();
  bindHandlers();
}

// A group is declared before the controls inside it, because each Declare names its parent. The
// four groups take the positions {0, 0}, {0, 1}, {1, 0} and {1, 1} of grbFiltroPadrao, and
// positions start again at {0, 0} within each group.
void TfrmFiltroSoliSupri::buildLayout() {
  using namespace rqm::layout;
  SetCaption(QStringLiteral("Filtro de Solicitação"));
  lblCodTela->SetCaption(QStringLiteral("RQM00501"));

  Declare(grbTipoSup, "grbTipoSup", grbFiltroPadrao, At{0, 0}, Label{"Tipo de Suprimento"}, Bold);
  Declare(rbtTipoSupTds, "rbtTipoSupTds", grbTipoSup, At{0, 0}, Label{"Todos"});
  Declare(rbtTipoSupList, "rbtTipoSupList", grbTipoSup, At{0, 1}, Label{"Lista"});
  Declare(btnPesqTipoSup, "btnPesqTipoSup", grbTipoSup, At{0, 2}, Hint{"Pesquisar"}, Disabled);

  Declare(grbForneced, "grbForneced", grbFiltroPadrao, At{0, 1}, Label{"Fornecedor Beneficiário"},
          Bold);
  Declare(rbtFornecedTds, "rbtFornecedTds", grbForneced, At{0, 0}, Label{"Todos"});
  Declare(rbtFornecedList, "rbtFornecedList", grbForneced, At{0, 1}, Label{"Lista"});
  Declare(BtnPesqForneced, "BtnPesqForneced", grbForneced, At{0, 2}, Hint{"Pesquisar"}, Disabled);

  Declare(grbDtSol, "grbDtSol", grbFiltroPadrao, At{1, 0}, Label{"Data da Solicitação"}, Bold);
  Declare(lblDeSol, "lblDeSol", grbDtSol, At{0, 0}, Label{"de"});
  Declare(depDeSol, "depDeSol", grbDtSol, At{0, 1});
  Declare(lblAteSol, "lblAteSol", grbDtSol, At{0, 2}, Label{"até"});
  Declare(depAteSol, "depAteSol", grbDtSol, At{0, 3});

  Declare(grbSituacao, "grbSituacao", grbFiltroPadrao, At{1, 1}, Label{"Situação"}, Bold);
  Declare(chbPendente, "chbPendente", grbSituacao, At{0, 0}, Label{"Pendente"});
  Declare(chbLiberada, "chbLiberada", grbSituacao, At{0, 1}, Label{"Liberada"});
  Declare(chbConcluida, "chbConcluida", grbSituacao, At{0, 2}, Label{"Concluída"});

  // Ties each search button to the "Lista" choice of its own group. Both controls must already be
  // declared.
  btnPesqTipoSup->Associate = rbtTipoSupList;
  BtnPesqForneced->Associate = rbtFornecedList;
  // Set while this class's click handlers are still unbound, so choosing the initial state does
  // not run them. Moving these lines after bindHandlers could.
  rbtTipoSupTds->SetChecked(true);
  rbtFornecedTds->SetChecked(true);
  // Each label hands the focus to the date box beside it.
  lblDeSol->FocusControl = depDeSol;
  lblAteSol->FocusControl = depAteSol;
  SetActiveControl(rbtTipoSupTds);

  // Each entry is a key, a bar and the text shown to the user: in "SolDe_NI|Data inicial ..." the
  // key is SolDe_NI. Texts may be reworded freely, but a changed key must be changed wherever it
  // is used.
  msgPadrao->Messages = {
      QStringLiteral("TipoSup|Tipo de Suprimentos"),
      QStringLiteral("FornBenef|Fornecedor Beneficiário"),
      QStringLiteral("OperBenef|Operador Beneficiário"),
      QStringLiteral("NAO_HA_DADOS|Não há dados cadastrados"),
      QStringLiteral("AprDe_NI|Data inicial em \"Data da Aprovação\" deve ser informada"),
      QStringLiteral("AprAte_NI|Data final em \"Data da Aprovação\" deve ser informada"),
      QStringLiteral("SolDe_NI|Data inicial em \"Data da Solicitação\" deve ser informada"),
      QStringLiteral("SolAte_NI|Data final em \"Data da Solicitação\" deve ser informada"),
      QStringLiteral("Tipo_Inf|Tipo de Suprimento deve ser informado"),
      QStringLiteral("Forn_Inf|Fornecedor Beneficiário deve ser informado"),
      QStringLiteral("Oper_Inf|Operador Beneficiário deve ser informado"),
      QStringLiteral("DATA_MAIOR|Data inicial deve ser menor ou igual à data final"),
      QStringLiteral("OperadorAprov|Operador de Aprovação"),
      QStringLiteral("OperadorLanc|Operador de lançamento"),
      QStringLiteral("OperLanc_Inf|Operador de Lançamento deve ser informado."),
      QStringLiteral("OperAprov_Inf|Operador de Aprovação deve ser informado."),
  };
}

// Runs once, from the constructor. A control added to the layout does nothing of its own until it
// gets a line here.
void TfrmFiltroSoliSupri::bindHandlers() {
  // The base binds FormCreate, FormClose, sbtConfirmaClick and the two option commands.
  Bind(OnActivate, &TfrmFiltroSoliSupri::FormActivate);
  Bind(rbtTipoSupTds->OnClick, &TfrmFiltroSoliSupri::rbtTipoSupTdsClick);
  Bind(rbtTipoSupList->OnClick, &TfrmFiltroSoliSupri::rbtTipoSupListClick);
  Bind(rbtFornecedTds->OnClick, &TfrmFiltroSoliSupri::rbtFornecedTdsClick);
  Bind(rbtFornecedList->OnClick, &TfrmFiltroSoliSupri::rbtFornecedListClick);
  Bind(btnPesqTipoSup->OnClick, &TfrmFiltroSoliSupri::btnPesqTipoSupClick);
  Bind(BtnPesqForneced->OnClick, &TfrmFiltroSoliSupri::BtnPesqFornecedClick);
  Bind(chbPendente->OnClick, &TfrmFiltroSoliSupri::chbPendenteClick);
  Bind(chbLiberada->OnClick, &TfrmFiltroSoliSupri::chbLiberadaClick);
  Bind(chbConcluida->OnClick, &TfrmFiltroSoliSupri::chbConcluidaClick);
  // The dates are handled when the focus leaves the box, not at each keystroke, so a half-typed
  // date is not treated as an entry.
  Bind(depDeSol->OnExit, &TfrmFiltroSoliSupri::depDeSolExit);
  Bind(depAteSol->OnExit, &TfrmFiltroSoliSupri::depAteSolExit);
  // Hooks the text shown for this one column of the supplier lookup. The field must already exist
  // under exactly this name; the constructor of TFiltroSoliSupriQueries adds it, so a rename there
  // has to be repeated here.
  Bind(qryFornBenef.StringField(QStringLiteral("NRINSJURFORN")).Field().OnGetText,
       &TfrmFiltroSoliSupri::qryFornBenefNRINSJURFORNGetText);
}
