// The filter dialog's unit: the criteria record, the dialog and the routine that shows it.
#pragma once

#include <QDateTime>
#include <QString>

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

class TfrmFiltroSoliSupri;

// Unit state, exported by the package under these plain names.
extern "C" {
extern TfrmFiltroSoliSupri* frmFiltroSoliSupri;
extern TFILTRO Filtro;
}

// Shows the dialog modally (creating it on first use) and returns once it is closed.
void CriaFiltroSoliSupri();

namespace Cli_Rqm00501 {
// The unit's start and end, run once per load by the package.
void Initialization();
void Finalization();
}  // namespace Cli_Rqm00501
