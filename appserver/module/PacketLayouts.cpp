#include "appserver/module/PacketLayouts.h"

namespace rqm::appserver {

namespace {

FieldDef text(const char* name, int size) {
  return {QString::fromLatin1(name), TFieldType::ftString, size};
}
FieldDef number(const char* name) {
  return {QString::fromLatin1(name), TFieldType::ftFloat, 0};
}
FieldDef date(const char* name) {
  return {QString::fromLatin1(name), TFieldType::ftDateTime, 0};
}

}  // namespace

const FieldDefs& requestFields() {
  static const FieldDefs fields{
      text("CDFILISOLI", 4),      text("NMFILISOLI", 30),     text("NRSOLISUPRI", 10),
      text("CDFILAPROVSOLI", 4),  text("NMFILAPROVSOLI", 30), text("IDSITUSOLISUP", 1),
      text("CDCENTCUST", 4),      text("NMCENTCUST", 40),     text("IDACERTOSOLISUP", 1),
      text("CDTIPOSUPRI", 3),     text("SOLICITANTE", 1),     text("NMTIPOSUPRI", 50),
      text("CDOPERSOLI", 12),     text("NMOPERSOLI", 40),     date("DTSOLISUPRI"),
      text("CDFORNBENEF", 21),    text("NMFANTFORN", 40),     date("DTINIUTILIZASUP"),
      date("DTFINUTILIZASUP"),    text("IDFATURASOLISUP", 1), text("CDCLIENTE", 21),
      text("NMFANTCLIE", 50),     text("NRVERPROPFAS", 2),    text("CDTIPOSERV", 3),
      text("NRSERVPROP", 3),      number("VRAPROVADOSUP"),    text("CDBANCDEST", 3),
      text("CDAGENDEST", 5),      text("CDCCORDEST", 16),     text("NRSOLISUPPREST", 10),
      text("NRPRESTACONTA", 10),  text("BENEFICIARIO", 1),    text("DSOBSSOLISUP", 2000),
      text("NRPROPOSFAS", 20),    text("NMRAZSOCFORN", 40),   text("NRINSJURFORN", 20),
      text("NMRAZSOCCLIE", 50),   text("NRINSJURCLIE", 20),   text("IDTPIJURFORN", 1),
      text("IDREEMBSOLISUPR", 1), text("IDTPRECSOLISUPR", 1), date("DTCONCPRESTCONT"),
      date("DTLIBESOLISUPRI"),    text("INFOSOLISUPRI", 50)};
  return fields;
}

const FieldDefs& itemFields() {
  static const FieldDefs fields{
      text("SGUNIDADE", 10),     text("CDFILISOLI", 4),     text("NRSOLISUPRI", 10),
      text("CDPRODSOLISUP", 10), text("CDARVPROD", 20),     text("NMPRODUTO", 50),
      number("QTPRODSOLISUP"),   text("NMFORNSOLISUP", 50), number("VRLIMITESOLISUP"),
      number("VRITEMSOLISUP"),   number("VRTOTAL"),         text("IDREEMBVRPROD", 1)};
  return fields;
}

const FieldDefs& proposalFields() {
  static const FieldDefs fields{text("NRPROPOSFAS", 20), text("NRVERPROPFAS", 2),
                                text("CDTIPOSERV", 3), text("NMTIPOSERV", 80),
                                text("NRSERVPROP", 3)};
  return fields;
}

}  // namespace rqm::appserver
