// The filter dialog's handlers: creation and activation, the list picks, the situation code
// text, the checks and the confirm that has the requests fetched.
#include "filter/TfrmFiltroSoliSupri.h"

#include "host/data/Exceptions.h"
#include "host/forms/EditMask.h"
#include "host/forms/TApplication.h"
#include "host/services/Ambiente.h"
#include "host/services/Consiste.h"
#include "host/services/Pesqlista.h"
#include "host/services/Showavi.h"

namespace {
// CodSituacao is a run of these two-character pairs in the order the boxes were ticked: Liberada
// and then Pendente gives _L_P. No pair can appear across the join of two others, so taking one
// out leaves the rest whole.
const QString kPendente = QStringLiteral("_P");
const QString kLiberada = QStringLiteral("_L");
const QString kConcluida = QStringLiteral("_C");

// A failed check: the focus goes to the control to mend, then its message ends the confirm.
[[noreturn]] void recusa(TControl* control, const TMessages& catalogue, const QString& key) {
  // The focus must move first, because the message call below aborts and nothing after it runs.
  control->SetFocus();
  Consiste::MensErro(catalogue.Msg(key), true);
  throw EAbort();  // MensErro with its flag set has already aborted
}
}  // namespace

// Sets the starting criteria in Filtro and the two date editors. The other controls and the
// working lists are filled from Filtro by FormActivate.
void TfrmFiltroSoliSupri::FormCreate(TObject* Sender) {
  TfrmFiltroPadrao::FormCreate(Sender);
  Filtro.TipoSuprimento = {.Geral = true, .Lista = {}};
  Filtro.OperBeneficiario = {.Geral = true, .Lista = {}};
  Filtro.FornBeneficiario = {.Geral = true, .Lista = {}};
  Filtro.OperLancamento = {.Lista = {}, .Geral = true};
  Filtro.OperAprovacao = {.Lista = {}, .Geral = true};
  Filtro.Situacao.Pendente = false;
  Filtro.Situacao.Liberada = false;
  Filtro.Situacao.Concluida = false;

  // A month back keeps the day, or takes the last day of a shorter month (31/03 -> 28/02).
  const QDateTime processamento = Ambiente::DataProc(Ambiente::FiliProc());
  depDeSol->SetDate(processamento.addMonths(-1));
  depAteSol->SetDate(processamento);
  // Read back from the editors, so that Filtro starts with the dates as the editors hold them.
  Filtro.DataSolDe = depDeSol->GetDate();
  Filtro.DataSolAte = depAteSol->GetDate();
}

// Loads the dialog from Filtro, the reverse of GravaFiltro. Picks and ticks that were not
// confirmed give way here to the recorded ones.
void TfrmFiltroSoliSupri::FormActivate(TObject*) {
  Repaint();
  (Filtro.TipoSuprimento.Geral ? rbtTipoSupTds : rbtTipoSupList)->SetChecked(true);
  (Filtro.FornBeneficiario.Geral ? rbtFornecedTds : rbtFornecedList)->SetChecked(true);
  chbPendente->SetChecked(Filtro.Situacao.Pendente);
  chbLiberada->SetChecked(Filtro.Situacao.Liberada);
  chbConcluida->SetChecked(Filtro.Situacao.Concluida);
  // The boxes' handlers above have touched CodSituacao: the recorded text wins.
  ListaTipoSup = Filtro.TipoSuprimento.Lista;
  ListaOperBenef = Filtro.OperBeneficiario.Lista;
  ListaOperAprov = Filtro.OperAprovacao.Lista;
  ListaFornBenef = Filtro.FornBeneficiario.Lista;
  // Has to stay below the three SetChecked calls. If ticking Pendente appends _P to a text that
  // already holds _P, this assignment drops the doubled pair.
  CodSituacao = Filtro.Situacao.Codigos;
  depDeSol->SetDate(Filtro.DataSolDe);
  depAteSol->SetDate(Filtro.DataSolAte);
}

void TfrmFiltroSoliSupri::FormClose(TObject*, TCloseAction& Action) {
  // Hiding keeps the form object, and with it the working criteria that a later refresh of the
  // screen's list reads.
  Action = caHide;
}

// Just the pick button changes. ListaTipoSup stays until the confirm, so going back to the list
// option finds the earlier pick again.
void TfrmFiltroSoliSupri::rbtTipoSupTdsClick(TObject*) {
  btnPesqTipoSup->SetEnabled(false);
}

void TfrmFiltroSoliSupri::rbtTipoSupListClick(TObject*) {
  btnPesqTipoSup->SetEnabled(true);
}

void TfrmFiltroSoliSupri::rbtFornecedTdsClick(TObject*) {
  BtnPesqForneced->SetEnabled(false);
}

void TfrmFiltroSoliSupri::rbtFornecedListClick(TObject*) {
  BtnPesqForneced->SetEnabled(true);
}

void TfrmFiltroSoliSupri::btnPesqTipoSupClick(TObject*) {
  escolheLista(qryTipoSup, dtsTipoSup, QStringLiteral("CDTIPOSUPRI"), QStringLiteral("TipoSup"),
               ListaTipoSup);
}

void TfrmFiltroSoliSupri::BtnPesqFornecedClick(TObject*) {
  escolheLista(qryFornBenef, dtsFornBenef, QStringLiteral("CDFORNECED"),
               QStringLiteral("FornBenef"), ListaFornBenef);
}

void TfrmFiltroSoliSupri::escolheLista(TADOIBQuery& consulta, TDataSource& fonte,
                                       const QString& campoChave, const QString& titulo,
                                       QString& lista) {
  consulta.Close();  // reopened, so the rows are current
  consulta.Open();
  // One text carries both the pick's title and its message for an empty result, parted by a bar.
  const QString legenda =
      msgPadrao->Msg(titulo) + QLatin1Char('|') + msgPadrao->Msg(QStringLiteral("NAO_HA_DADOS"));
  Pesqlista::PesquisaLista(&fonte, campoChave, legenda, false, lista);
}

// Keeps CodSituacao in step with one box. Ticking Pendente and Concluida gives _P_C, and clearing
// Pendente then leaves _C.
void TfrmFiltroSoliSupri::marcaSituacao(const TCheckBox& box, const QString& pair) {
  if (box.Checked())
    CodSituacao += pair;
  else
    CodSituacao.remove(pair);  // every occurrence: a loaded option set may hold it twice
}

void TfrmFiltroSoliSupri::chbPendenteClick(TObject*) {
  marcaSituacao(*chbPendente, kPendente);
}

void TfrmFiltroSoliSupri::chbLiberadaClick(TObject*) {
  marcaSituacao(*chbLiberada, kLiberada);
}

void TfrmFiltroSoliSupri::chbConcluidaClick(TObject*) {
  marcaSituacao(*chbConcluida, kConcluida);
}

void TfrmFiltroSoliSupri::depDeSolExit(TObject*) {
  depDeSol->CheckValidDate();
}

void TfrmFiltroSoliSupri::depAteSolExit(TObject*) {
  depAteSol->CheckValidDate();
}

// An empty list is refused under the list option alone. Under the option for all types a leftover
// pick passes, and the confirm clears it.
void TfrmFiltroSoliSupri::VD_TipoSup() {
  if (rbtTipoSupList->Checked() && Consiste::EmptyString(ListaTipoSup))
    recusa(rbtTipoSupList, *msgPadrao, QStringLiteral("Tipo_Inf"));
}

void TfrmFiltroSoliSupri::VD_FornBenef() {
  if (rbtFornecedList->Checked() && Consiste::EmptyString(ListaFornBenef))
    recusa(rbtFornecedList, *msgPadrao, QStringLiteral("Forn_Inf"));
}

// Both dates empty is accepted, and so is the same day in both. A single date is refused with the
// focus on the empty editor, and a start after the end with the focus on the start. Each refusal
// throws, so one message at most is shown.
void TfrmFiltroSoliSupri::VD_DataSol() {
  const QDateTime de = depDeSol->GetDate();
  const QDateTime ate = depAteSol->GetDate();
  if (!de.isValid() && ate.isValid()) recusa(depDeSol, *msgPadrao, QStringLiteral("SolDe_NI"));
  if (de.isValid() && !ate.isValid()) recusa(depAteSol, *msgPadrao, QStringLiteral("SolAte_NI"));
  if (de.isValid() && ate.isValid() && de > ate)
    recusa(depDeSol, *msgPadrao, QStringLiteral("DATA_MAIOR"));
}

// The checks run before anything is changed, so an abort leaves the working lists and Filtro as
// they were. The fetch follows, and its success is what lets the criteria be recorded and the
// dialog close.
void TfrmFiltroSoliSupri::sbtConfirmaClick(TObject*) {
  depDeSol->CheckValidDate();
  depAteSol->CheckValidDate();
  VD_TipoSup();
  VD_FornBenef();
  VD_DataSol();
  // Done after the checks and before Criterios copies the lists, so that a pick left from the list
  // option does not reach the fetch.
  if (rbtTipoSupTds->Checked()) ListaTipoSup.clear();
  if (rbtFornecedTds->Checked()) ListaFornBenef.clear();

  rqm::BusyAnimation busy(Application().MainForm(), 1);
  TCriteriosFiltro criterios = Criterios();
  // The fetch works on a local copy whose texts it may rewrite. If it throws, GravaFiltro is not
  // reached and Filtro keeps the criteria recorded before.
  Busca(criterios);
  TomaTextos(criterios);
  busy.hide();

  GravaFiltro();
  SetModalResult(mrOk);  // closes the modal showing
  // Setting the modal result does not close a dialog shown without a modal loop, so that one is
  // closed here.
  if (!Modal()) Close();
}

TCriteriosFiltro TfrmFiltroSoliSupri::Criterios() const {
  return {.ListaTipoSup = ListaTipoSup,
          .ListaFornBenef = ListaFornBenef,
          .CodSituacao = CodSituacao,
          .DataDe = depDeSol->GetDate(),
          .DataAte = depAteSol->GetDate()};
}

// Takes back the three texts; the dates stay as the editors hold them.
void TfrmFiltroSoliSupri::TomaTextos(const TCriteriosFiltro& criterios) {
  ListaTipoSup = criterios.ListaTipoSup;
  ListaFornBenef = criterios.ListaFornBenef;
  CodSituacao = criterios.CodSituacao;
}

// Runs after TomaTextos in the confirm, so the recorded texts are those the fetch handed back.
void TfrmFiltroSoliSupri::GravaFiltro() {
  Filtro.TipoSuprimento.Geral = rbtTipoSupTds->Checked();
  Filtro.TipoSuprimento.Lista = ListaTipoSup;
  Filtro.OperBeneficiario.Lista = ListaOperBenef;
  Filtro.FornBeneficiario.Geral = rbtFornecedTds->Checked();
  Filtro.FornBeneficiario.Lista = ListaFornBenef;
  Filtro.Situacao.Pendente = chbPendente->Checked();
  Filtro.Situacao.Liberada = chbLiberada->Checked();
  Filtro.Situacao.Concluida = chbConcluida->Checked();
  Filtro.Situacao.Codigos = CodSituacao;
  Filtro.DataSolDe = depDeSol->GetDate();
  Filtro.DataSolAte = depAteSol->GetDate();
}

void TfrmFiltroSoliSupri::qryFornBenefNRINSJURFORNGetText(TField& Sender, QString& Text, bool) {
  const QString numero = Sender.AsString();
  // The type comes from the same record set as the number, so the mask fits the row being shown.
  // An empty mask leaves the number as stored.
  const QString tipo = Sender.DataSet().FieldByName(QStringLiteral("IDTPIJURFORN"))->AsString();
  const rqm::EditMask mascara(Consiste::PictPess(tipo));
  Text = mascara.isEmpty() ? numero : mascara.format(numero);
}
