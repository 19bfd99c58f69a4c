#include "appserver/module/StoredTables.h"

namespace rqm::appserver {

namespace {

StoredColumn text(const char* name, int width, ColumnRole role = ColumnRole::Client) {
  return {QString::fromLatin1(name), TFieldType::ftString, width, role};
}
StoredColumn number(const char* name) {
  return {QString::fromLatin1(name), TFieldType::ftFloat, 0, ColumnRole::Client};
}
StoredColumn date(const char* name, ColumnRole role = ColumnRole::Client) {
  return {QString::fromLatin1(name), TFieldType::ftDateTime, 0, role};
}

}  // namespace

const QList<StoredColumn>& requestColumns() {
  static const QList<StoredColumn> columns{text("CDFILISOLI", 4, ColumnRole::Key),
                                           text("NRSOLISUPRI", 10, ColumnRole::Key),
                                           text("CDFILAPROVSOLI", 4),
                                           text("IDSITUSOLISUP", 1, ColumnRole::Server),
                                           text("CDCENTCUST", 4),
                                           text("IDACERTOSOLISUP", 1),
                                           text("CDTIPOSUPRI", 3),
                                           text("CDOPERSOLI", 12, ColumnRole::Server),
                                           date("DTSOLISUPRI", ColumnRole::Server),
                                           text("CDFORNBENEF", 21),
                                           date("DTINIUTILIZASUP"),
                                           date("DTFINUTILIZASUP"),
                                           text("IDFATURASOLISUP", 1),
                                           text("CDCLIENTE", 21),
                                           text("NRVERPROPFAS", 2),
                                           text("CDTIPOSERV", 3),
                                           text("NRSERVPROP", 3),
                                           number("VRAPROVADOSUP"),
                                           text("CDBANCDEST", 3),
                                           text("CDAGENDEST", 5),
                                           text("CDCCORDEST", 16),
                                           text("NRSOLISUPPREST", 10),
                                           text("NRPRESTACONTA", 10),
                                           text("DSOBSSOLISUP", 2000),
                                           text("NRPROPOSFAS", 20),
                                           text("IDREEMBSOLISUPR", 1),
                                           text("IDTPRECSOLISUPR", 1),
                                           date("DTCONCPRESTCONT", ColumnRole::Server),
                                           date("DTLIBESOLISUPRI", ColumnRole::Server),
                                           text("INFOSOLISUPRI", 50, ColumnRole::Server)};
  return columns;
}

const QList<StoredColumn>& itemColumns() {
  static const QList<StoredColumn> columns{text("CDFILISOLI", 4, ColumnRole::Key),
                                           text("NRSOLISUPRI", 10, ColumnRole::Key),
                                           text("CDPRODSOLISUP", 10, ColumnRole::Key),
                                           number("QTPRODSOLISUP"),
                                           text("NMFORNSOLISUP", 50),
                                           number("VRLIMITESOLISUP"),
                                           number("VRITEMSOLISUP"),
                                           number("VRTOTAL"),
                                           text("IDREEMBVRPROD", 1)};
  return columns;
}

}  // namespace rqm::appserver
