// The filter dialog's layout, catalogue and handler bindings.
#include "filter/TfrmFiltroSoliSupri.h"

namespace {

// One control of the layout: created on the form, in its parent's cell, with its caption.
template <class T>
T* place(TForm& form, const char* name, TWinControl* parent, int row, int column,
         const char* caption = nullptr) {
  T* control = form.Create<T>(QString::fromUtf8(name), parent);
  control->SetCell(row, column);
  if (caption) control->SetCaption(QString::fromUtf8(caption));
  return control;
}

// A handler bound to a member function of the dialog.
template <class... A>
auto bound(TfrmFiltroSoliSupri* form, void (TfrmFiltroSoliSupri::*handler)(A...)) {
  return [form, handler](A... args) { (form->*handler)(args...); };
}

}  // namespace

TfrmFiltroSoliSupri::TfrmFiltroSoliSupri()
    : TfrmFiltroPadrao(QStringLiteral("frmFiltroSoliSupri")) {
  buildLayout();
  bindHandlers();
}

void TfrmFiltroSoliSupri::buildLayout() {
  SetCaption(QStringLiteral("Filtro de Solicitação"));
  lblCodTela->SetCaption(QStringLiteral("RQM00501"));
  auto* area = static_cast<TWinControl*>(grbFiltroPadrao);

  // clang-format off
  //              kind                    name               parent       row col caption
  grbTipoSup      = place<TGroupBox>    (*this, "grbTipoSup",      area,        0, 0, "Tipo de Suprimento");
  rbtTipoSupTds   = place<TRadioButton> (*this, "rbtTipoSupTds",   grbTipoSup,  0, 0, "Todos");
  rbtTipoSupList  = place<TRadioButton> (*this, "rbtTipoSupList",  grbTipoSup,  0, 1, "Lista");
  btnPesqTipoSup  = place<TBtnPesquisa> (*this, "btnPesqTipoSup",  grbTipoSup,  0, 2);

  grbForneced     = place<TGroupBox>    (*this, "grbForneced",     area,        0, 1, "Fornecedor Beneficiário");
  rbtFornecedTds  = place<TRadioButton> (*this, "rbtFornecedTds",  grbForneced, 0, 0, "Todos");
  rbtFornecedList = place<TRadioButton> (*this, "rbtFornecedList", grbForneced, 0, 1, "Lista");
  BtnPesqForneced = place<TBtnPesquisa> (*this, "BtnPesqForneced", grbForneced, 0, 2);

  grbDtSol        = place<TGroupBox>    (*this, "grbDtSol",        area,        1, 0, "Data da Solicitação");
  lblDeSol        = place<TLabel>       (*this, "lblDeSol",        grbDtSol,    0, 0, "de");
  depDeSol        = place<TDateEditPlus>(*this, "depDeSol",        grbDtSol,    0, 1);
  lblAteSol       = place<TLabel>       (*this, "lblAteSol",       grbDtSol,    0, 2, "até");
  depAteSol       = place<TDateEditPlus>(*this, "depAteSol",       grbDtSol,    0, 3);

  grbSituacao     = place<TGroupBox>    (*this, "grbSituacao",     area,        1, 1, "Situação");
  chbPendente     = place<TCheckBox>    (*this, "chbPendente",     grbSituacao, 0, 0, "Pendente");
  chbLiberada     = place<TCheckBox>    (*this, "chbLiberada",     grbSituacao, 0, 1, "Liberada");
  chbConcluida    = place<TCheckBox>    (*this, "chbConcluida",    grbSituacao, 0, 2, "Concluída");
  // clang-format on

  for (TBtnPesquisa* button : {btnPesqTipoSup, BtnPesqForneced}) {
    button->SetHint(QStringLiteral("Pesquisar"));
    button->SetEnabled(false);
  }
  btnPesqTipoSup->Associate = rbtTipoSupList;
  BtnPesqForneced->Associate = rbtFornecedList;
  rbtTipoSupTds->SetChecked(true);
  rbtFornecedTds->SetChecked(true);
  lblDeSol->FocusControl = depDeSol;
  lblAteSol->FocusControl = depAteSol;
  SetActiveControl(rbtTipoSupTds);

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

void TfrmFiltroSoliSupri::bindHandlers() {
  // The base binds FormCreate, FormClose, sbtConfirmaClick and the two option commands.
  OnActivate = bound(this, &TfrmFiltroSoliSupri::FormActivate);
  rbtTipoSupTds->OnClick = bound(this, &TfrmFiltroSoliSupri::rbtTipoSupTdsClick);
  rbtTipoSupList->OnClick = bound(this, &TfrmFiltroSoliSupri::rbtTipoSupListClick);
  rbtFornecedTds->OnClick = bound(this, &TfrmFiltroSoliSupri::rbtFornecedTdsClick);
  rbtFornecedList->OnClick = bound(this, &TfrmFiltroSoliSupri::rbtFornecedListClick);
  btnPesqTipoSup->OnClick = bound(this, &TfrmFiltroSoliSupri::btnPesqTipoSupClick);
  BtnPesqForneced->OnClick = bound(this, &TfrmFiltroSoliSupri::BtnPesqFornecedClick);
  chbPendente->OnClick = bound(this, &TfrmFiltroSoliSupri::chbPendenteClick);
  chbLiberada->OnClick = bound(this, &TfrmFiltroSoliSupri::chbLiberadaClick);
  chbConcluida->OnClick = bound(this, &TfrmFiltroSoliSupri::chbConcluidaClick);
  depDeSol->OnExit = bound(this, &TfrmFiltroSoliSupri::depDeSolExit);
  depAteSol->OnExit = bound(this, &TfrmFiltroSoliSupri::depAteSolExit);
  qryFornBenef.StringField(QStringLiteral("NRINSJURFORN")).Field().OnGetText =
      bound(this, &TfrmFiltroSoliSupri::qryFornBenefNRINSJURFORNGetText);
}
