#include "appserver/module/PacketLayouts.h"

#include "appserver/sql/ColumnFields.h"
#include "db/Tables.h"

namespace rqm::appserver {

namespace {

// A field carrying a column of a table, under the column's name or another.
FieldDef stored(const char* table, const char* column, const char* name = nullptr) {
  return fieldDef(schema::table(QString::fromLatin1(table)).column(QString::fromLatin1(column)),
                  name ? QString::fromLatin1(name) : QString());
}
FieldDef request(const char* column) {
  return stored("SOLISUPRI", column);
}
FieldDef item(const char* column) {
  return stored("ITEMSOLISUPRI", column);
}
// A one-letter field the screen computes; the server sends it null.
FieldDef flag(const char* name) {
  return {QString::fromLatin1(name), TFieldType::ftString, 1};
}

}  // namespace

const FieldDefs& requestFields() {
  static const FieldDefs fields{request("CDFILISOLI"),
                                stored("FILIAL", "NMFILIAL", "NMFILISOLI"),
                                request("NRSOLISUPRI"),
                                request("CDFILAPROVSOLI"),
                                stored("FILIAL", "NMFILIAL", "NMFILAPROVSOLI"),
                                request("IDSITUSOLISUP"),
                                request("CDCENTCUST"),
                                stored("CENTCUST", "NMCENTCUST"),
                                request("IDACERTOSOLISUP"),
                                request("CDTIPOSUPRI"),
                                flag("SOLICITANTE"),
                                stored("TIPOSUPRI", "NMTIPOSUPRI"),
                                request("CDOPERSOLI"),
                                stored("OPERADOR", "NMOPERADOR", "NMOPERSOLI"),
                                request("DTSOLISUPRI"),
                                request("CDFORNBENEF"),
                                stored("FORNECEDOR", "NMFANTFORN"),
                                request("DTINIUTILIZASUP"),
                                request("DTFINUTILIZASUP"),
                                request("IDFATURASOLISUP"),
                                request("CDCLIENTE"),
                                stored("CLIENTE", "NMFANTCLIE"),
                                request("NRVERPROPFAS"),
                                request("CDTIPOSERV"),
                                request("NRSERVPROP"),
                                request("VRAPROVADOSUP"),
                                request("CDBANCDEST"),
                                request("CDAGENDEST"),
                                request("CDCCORDEST"),
                                request("NRSOLISUPPREST"),
                                request("NRPRESTACONTA"),
                                flag("BENEFICIARIO"),
                                request("DSOBSSOLISUP"),
                                request("NRPROPOSFAS"),
                                stored("FORNECEDOR", "NMRAZSOCFORN"),
                                stored("FORNECEDOR", "NRINSJURFORN"),
                                stored("CLIENTE", "NMRAZSOCCLIE"),
                                stored("CLIENTE", "NRINSJURCLIE"),
                                stored("FORNECEDOR", "IDTPIJURFORN"),
                                request("IDREEMBSOLISUPR"),
                                request("IDTPRECSOLISUPR"),
                                request("DTCONCPRESTCONT"),
                                request("DTLIBESOLISUPRI"),
                                request("INFOSOLISUPRI")};
  return fields;
}

const FieldDefs& itemFields() {
  static const FieldDefs fields{stored("PRODUTO", "SGUNIDADE"),
                                item("CDFILISOLI"),
                                item("NRSOLISUPRI"),
                                item("CDPRODSOLISUP"),
                                stored("PRODUTO", "CDARVPROD"),
                                stored("PRODUTO", "NMPRODUTO"),
                                item("QTPRODSOLISUP"),
                                item("NMFORNSOLISUP"),
                                item("VRLIMITESOLISUP"),
                                item("VRITEMSOLISUP"),
                                item("VRTOTAL"),
                                item("IDREEMBVRPROD")};
  return fields;
}

const FieldDefs& proposalFields() {
  static const FieldDefs fields{
      stored("PROPOSTAFAS", "NRPROPOSFAS"), stored("PROPOSTAFAS", "NRVERPROPFAS"),
      stored("PROPOSTAFAS", "CDTIPOSERV"), stored("TIPOSERV", "NMTIPOSERV"),
      stored("PROPOSTAFAS", "NRSERVPROP")};
  return fields;
}

}  // namespace rqm::appserver
