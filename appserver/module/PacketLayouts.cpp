/*
 * Defines, for the request, item and proposal packets, which fields they carry, in what order, and
 * which column of the reading statement fills each one. Each layout is a list of PacketColumn
 * built on first use by small helpers, which take the field definition from the table schema. The
 * plain field lists are derived from the layouts, so a field's position is the same in both.
 * Adding, removing or moving an entry in a layout therefore changes the packet itself.
 */
#include "appserver/module/PacketLayouts.h"

#include "appserver/sql/ColumnFields.h"
#include "db/Tables.h"

namespace rqm::appserver {

namespace {

// A field carrying a column of a table, read as `alias`.COLUMN, under the column's name or another.
PacketColumn stored(const char* alias, const char* table, const char* column,
                    const char* name = nullptr) {
  // The table name serves to look up the definition, while the source text uses the alias. For
  // example, NMFILIAL of FILIAL under alias fs, renamed to NMFILISOLI, gets the source
  // "fs.NMFILIAL"; the new name affects only the field. The alias is not checked here, so it must
  // be one that the reading statement joins.
  return {fieldDef(schema::table(QString::fromLatin1(table)).column(QString::fromLatin1(column)),
                   name ? QString::fromLatin1(name) : QString()),
          QString::fromLatin1(alias) + QLatin1Char('.') + QString::fromLatin1(column)};
}
PacketColumn request(const char* column) {
  return stored("s", "SOLISUPRI", column);
}
PacketColumn item(const char* column) {
  return stored("i", "ITEMSOLISUPRI", column);
}
// A one-letter field the screen computes; the server sends it null.
PacketColumn flag(const char* name) {
  // The empty source marks the field as having no column to read, so code that builds a select
  // list from the layout has to allow for it.
  return {{QString::fromLatin1(name), TFieldType::ftString, 1}, {}};
}

// Keeps the order of the layout and drops the sources.
FieldDefs fieldsOf(const QList<PacketColumn>& layout) {
  FieldDefs fields;
  for (const PacketColumn& column : layout)
    fields.append(column.field);
  return fields;
}

}  // namespace

// FILIAL is joined twice, as fs for the requesting branch and as fa for the approving one. Both
// supply NMFILIAL, so each is renamed to keep the field names in the packet distinct. The columns
// of one joined table need not stand together: those of fo and cl appear both in the middle and
// near the end, and grouping them would alter the field order.
const QList<PacketColumn>& requestLayout() {
  static const QList<PacketColumn> layout{request("CDFILISOLI"),
                                          stored("fs", "FILIAL", "NMFILIAL", "NMFILISOLI"),
                                          request("NRSOLISUPRI"),
                                          request("CDFILAPROVSOLI"),
                                          stored("fa", "FILIAL", "NMFILIAL", "NMFILAPROVSOLI"),
                                          request("IDSITUSOLISUP"),
                                          request("CDCENTCUST"),
                                          stored("cc", "CENTCUST", "NMCENTCUST"),
                                          request("IDACERTOSOLISUP"),
                                          request("CDTIPOSUPRI"),
                                          flag("SOLICITANTE"),
                                          stored("ts", "TIPOSUPRI", "NMTIPOSUPRI"),
                                          request("CDOPERSOLI"),
                                          stored("op", "OPERADOR", "NMOPERADOR", "NMOPERSOLI"),
                                          request("DTSOLISUPRI"),
                                          request("CDFORNBENEF"),
                                          stored("fo", "FORNECEDOR", "NMFANTFORN"),
                                          request("DTINIUTILIZASUP"),
                                          request("DTFINUTILIZASUP"),
                                          request("IDFATURASOLISUP"),
                                          request("CDCLIENTE"),
                                          stored("cl", "CLIENTE", "NMFANTCLIE"),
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
                                          stored("fo", "FORNECEDOR", "NMRAZSOCFORN"),
                                          stored("fo", "FORNECEDOR", "NRINSJURFORN"),
                                          stored("cl", "CLIENTE", "NMRAZSOCCLIE"),
                                          stored("cl", "CLIENTE", "NRINSJURCLIE"),
                                          stored("fo", "FORNECEDOR", "IDTPIJURFORN"),
                                          request("IDREEMBSOLISUPR"),
                                          request("IDTPRECSOLISUPR"),
                                          request("DTCONCPRESTCONT"),
                                          request("DTLIBESOLISUPRI"),
                                          request("INFOSOLISUPRI")};
  return layout;
}

// Here p stands for PRODUTO, which supplies the unit, the tree code and the name; the other nine
// fields come from the line itself. CDFILISOLI and NRSOLISUPRI repeat the key of the request,
// which ties each line to its request.
const QList<PacketColumn>& itemLayout() {
  static const QList<PacketColumn> layout{stored("p", "PRODUTO", "SGUNIDADE"),
                                          item("CDFILISOLI"),
                                          item("NRSOLISUPRI"),
                                          item("CDPRODSOLISUP"),
                                          stored("p", "PRODUTO", "CDARVPROD"),
                                          stored("p", "PRODUTO", "NMPRODUTO"),
                                          item("QTPRODSOLISUP"),
                                          item("NMFORNSOLISUP"),
                                          item("VRLIMITESOLISUP"),
                                          item("VRITEMSOLISUP"),
                                          item("VRTOTAL"),
                                          item("IDREEMBVRPROD")};
  return layout;
}

// In this layout p stands for PROPOSTAFAS, not for PRODUTO as in the item layout, so the two sets
// of sources belong to separate statements.
const QList<PacketColumn>& proposalLayout() {
  static const QList<PacketColumn> layout{
      stored("p", "PROPOSTAFAS", "NRPROPOSFAS"), stored("p", "PROPOSTAFAS", "NRVERPROPFAS"),
      stored("p", "PROPOSTAFAS", "CDTIPOSERV"), stored("t", "TIPOSERV", "NMTIPOSERV"),
      stored("p", "PROPOSTAFAS", "NRSERVPROP")};
  return layout;
}

// Like the two functions after it, this computes the list once and returns a reference that stays
// valid until the program ends. The first call also builds the layout, which needs the schema to
// know every table and column named there.
const FieldDefs& requestFields() {
  static const FieldDefs fields = fieldsOf(requestLayout());
  return fields;
}

const FieldDefs& itemFields() {
  static const FieldDefs fields = fieldsOf(itemLayout());
  return fields;
}

const FieldDefs& proposalFields() {
  static const FieldDefs fields = fieldsOf(proposalLayout());
  return fields;
}

}  // namespace rqm::appserver
