// Saved option sets of the filter dialog: the lists and the situation code text under fixed
// names. Dates, the "Todos"/"Lista" choices and the boxes are not part of a set.
#include "filter/Cli_Rqm00501.h"
#include "filter/TfrmFiltroSoliSupri.h"

namespace {
const QString stTipoSup = QStringLiteral("stTipoSup");
const QString stFornBenef = QStringLiteral("stFornBenef");
const QString stOperBenef = QStringLiteral("stOperBenef");
const QString stSituacao = QStringLiteral("stSituacao");
const QString stOperAprov = QStringLiteral("stOperAprov");
const QString stOperLanc = QStringLiteral("stOperLanc");
}  // namespace

void TfrmFiltroSoliSupri::btfSaveOpcClick(TObject* Sender) {
  GravaFiltro();
  // A fresh list, so a stored set holds exactly these names in this order and nothing left
  // over from a set loaded before.
  Opcoes.clear();
  SetOpcao(stTipoSup, ListaTipoSup);
  SetOpcao(stFornBenef, ListaFornBenef);
  SetOpcao(stOperBenef, ListaOperBenef);
  SetOpcao(stSituacao, CodSituacao);
  SetOpcao(stOperAprov, ListaOperAprov);
  TfrmFiltroPadrao::btfSaveOpcClick(Sender);
}

void TfrmFiltroSoliSupri::btfLoadOpcClick(TObject* Sender) {
  TfrmFiltroPadrao::btfLoadOpcClick(Sender);  // a cancelled choice ends here
  Filtro.TipoSuprimento.Lista = Opcao(stTipoSup);
  Filtro.OperBeneficiario.Lista = Opcao(stOperBenef);
  Filtro.FornBeneficiario.Lista = Opcao(stFornBenef);
  Filtro.Situacao.Codigos = Opcao(stSituacao);
  Filtro.OperLancamento.Lista = Opcao(stOperLanc);
  Filtro.OperAprovacao.Lista = Opcao(stOperAprov);

  ListaTipoSup = Filtro.TipoSuprimento.Lista;
  ListaOperBenef = Filtro.OperBeneficiario.Lista;
  ListaFornBenef = Filtro.FornBeneficiario.Lista;
  CodSituacao = Filtro.Situacao.Codigos;
  ListaOperAprov = Filtro.OperAprovacao.Lista;

  if (Filtro.DataSolDe.isValid()) depDeSol->SetDate(Filtro.DataSolDe);
  if (Filtro.DataSolAte.isValid()) depAteSol->SetDate(Filtro.DataSolAte);
}
