// The filter dialog's unit: the criteria record, the dialog and the routine that shows it.
#pragma once

#include <QDateTime>
#include <QString>
#include <functional>

#include "host/forms/DateEdit.h"
#include "host/forms/TfrmFiltroPadrao.h"

struct TTIPOSUP {
  bool Geral = false;
  QString Lista;
};
struct TOPERBENEF {
  bool Geral = false;
  QString Lista;
};
struct TFORNBENEF {
  bool Geral = false;
  QString Lista;
};
struct TSITUACAO {
  bool Pendente = false;
  bool Liberada = false;
  bool Concluida = false;
  QString Codigos;
};
struct TOPERLANC {
  QString Lista;
  bool Geral = false;
};
struct TOPERAPROV {
  QString Lista;
  bool Geral = false;
};

// The criteria of the last confirm, save or load.
struct TFILTRO {
  TTIPOSUP TipoSuprimento;
  TOPERBENEF OperBeneficiario;
  TFORNBENEF FornBeneficiario;
  TSITUACAO Situacao;
  QDateTime DataSolDe;  // invalid: empty
  QDateTime DataSolAte;
  TOPERLANC OperLancamento;
  TOPERAPROV OperAprovacao;
};

// The criteria of one fetch, as the dialog holds them: the three texts travel by reference and
// come back as the server leaves them.
struct TCriteriosFiltro {
  QString ListaTipoSup;
  QString ListaFornBenef;
  QString CodSituacao;
  QDateTime DataDe;  // invalid: no date
  QDateTime DataAte;
};

// Fetches the requests that match the criteria; the dialog's confirm calls it, and a failure
// passes on through the confirm (the dialog then stays open). The screen gives it: the requests
// are the screen's, and the dialog knows nothing of where they go.
using TBuscaFiltro = std::function<void(TCriteriosFiltro&)>;

class TfrmFiltroSoliSupri;

// Unit state, exported by the package under these plain names.
extern "C" {
extern TfrmFiltroSoliSupri* frmFiltroSoliSupri;
extern TFILTRO Filtro;
}

// Shows the dialog modally (creating it on first use) and returns once it is closed; its confirm
// fetches through `busca`.
void CriaFiltroSoliSupri(TBuscaFiltro busca);

namespace Cli_Rqm00501 {
// The unit's start and end, run once per load by the package.
void Initialization();
void Finalization();
}  // namespace Cli_Rqm00501
