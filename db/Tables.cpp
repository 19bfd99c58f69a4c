/*
 * Describes the module's tables once, as data, and renders that description as CREATE statements
 * for four SQL dialects. The list is built on first use and then shared, unchanged, by the
 * lookups, which hand out references into it. For a statement, each column is turned into text
 * with its dialect's type, and table-level clauses are added only for what a single column cannot
 * express. The order of the list matters, since statements run in that order must find referenced
 * tables already created.
 */
#include "db/Tables.h"

#include "host/data/Exceptions.h"

namespace rqm::schema {

namespace {

constexpr bool kRequired = true;

// Nullable unless the caller passes kRequired. The width counts characters and is the only one
// that reaches the SQL; the other helpers pass 0 because their types ignore it.
Column text(const char* name, int width, bool required = false) {
  return {QString::fromLatin1(name), ColumnType::Text, width, required, {}, {}};
}
Column real(const char* name) {
  return {QString::fromLatin1(name), ColumnType::Real, 0, false, {}, {}};
}
Column timestamp(const char* name) {
  return {QString::fromLatin1(name), ColumnType::Timestamp, 0, false, {}, {}};
}
// Unlike real and timestamp columns, which are nullable here, integer columns are NOT NULL, so an
// insert has to supply a value: no default is declared.
Column integer(const char* name) {
  return {QString::fromLatin1(name), ColumnType::Integer, 0, kRequired, {}, {}};
}
// A required 64-bit integer. Besides the DT columns it also serves NRVERSAO, which is a version
// number and not a time.
Column seconds(const char* name) {
  return {QString::fromLatin1(name), ColumnType::BigInteger, 0, kRequired, {}, {}};
}
// Adds a one-column foreign key to a copy of the given column, keeping its type, width and NOT
// NULL. The width should match the key it points to. A key of several columns goes into the
// table's foreignKeys instead, as in ITEMSOLISUPRI.
Column referencing(Column column, const char* table, const char* key) {
  column.referencedTable = QString::fromLatin1(table);
  column.referencedColumn = QString::fromLatin1(key);
  return column;
}

// Each table stands after the ones it references, for example CENTCUSTFIL after both FILIAL and
// CENTCUST. Keep this when adding one: a server refuses a foreign key to a table that does not
// exist yet. The braces give name, columns, primary key, foreign keys and indexes, so an empty
// pair before the indexes means no table-level foreign keys.
QList<Table> defineTables() {
  QList<Table> t;
  t.append(
      {"FILIAL", {text("CDFILIAL", 4, kRequired), text("NMFILIAL", 30, kRequired)}, {"CDFILIAL"}});
  t.append({"CENTCUST",
            {text("CDCENTCUST", 4, kRequired), text("NMCENTCUST", 40, kRequired)},
            {"CDCENTCUST"}});
  // The primary key starts with CDCENTCUST, so its index does not help a search by CDFILIAL alone;
  // the extra index does. PRODTIPOSUPRI has one on CDPRODUTO for the same reason.
  t.append({"CENTCUSTFIL",
            {referencing(text("CDCENTCUST", 4, kRequired), "CENTCUST", "CDCENTCUST"),
             referencing(text("CDFILIAL", 4, kRequired), "FILIAL", "CDFILIAL")},
            {"CDCENTCUST", "CDFILIAL"},
            {},
            {{"IX_CENTCUSTFIL_FILIAL", {"CDFILIAL"}}}});
  t.append({"TIPOSUPRI",
            {text("CDTIPOSUPRI", 3, kRequired), text("NMTIPOSUPRI", 50, kRequired),
             text("IDTIPOSUPRI", 1, kRequired), text("IDACERTOSUPRI", 1, kRequired)},
            {"CDTIPOSUPRI"}});
  t.append({"OPERADOR",
            {text("CDOPERADOR", 12, kRequired), text("NMOPERADOR", 40, kRequired),
             text("DSEMAILOPER", 80)},
            {"CDOPERADOR"}});
  t.append({"OPERTIPOSUPRI",
            {referencing(text("CDTIPOSUPRI", 3, kRequired), "TIPOSUPRI", "CDTIPOSUPRI"),
             referencing(text("CDOPERADOR", 12, kRequired), "OPERADOR", "CDOPERADOR")},
            {"CDTIPOSUPRI", "CDOPERADOR"}});
  t.append({"FORNECEDOR",
            {text("CDFORNECED", 21, kRequired), text("NRINSJURFORN", 20),
             text("NMRAZSOCFORN", 40, kRequired), text("NMFANTFORN", 40, kRequired),
             text("IDTPIJURFORN", 1, kRequired), text("DSEMAILFORN", 80)},
            {"CDFORNECED"},
            {},
            {{"IX_FORNECEDOR_NRINSJUR", {"NRINSJURFORN"}},
             {"IX_FORNECEDOR_NMRAZSOC", {"NMRAZSOCFORN"}}}});
  t.append(
      {"CLIENTE",
       {text("CDCLIENTE", 21, kRequired), text("NRINSJURCLIE", 20),
        text("IDTPIJURCLIE", 1, kRequired), text("NMRAZSOCCLIE", 50, kRequired),
        text("NMFANTCLIE", 50, kRequired)},
       {"CDCLIENTE"},
       {},
       {{"IX_CLIENTE_NRINSJUR", {"NRINSJURCLIE"}}, {"IX_CLIENTE_NMRAZSOC", {"NMRAZSOCCLIE"}}}});
  // The referenced column has another name here: CDGERENTEAPROV holds a CDOPERADOR value.
  t.append({"OPERAPROVSUPRI",
            {referencing(text("CDFORNECED", 21, kRequired), "FORNECEDOR", "CDFORNECED"),
             referencing(text("CDGERENTEAPROV", 12, kRequired), "OPERADOR", "CDOPERADOR")},
            {"CDFORNECED", "CDGERENTEAPROV"}});
  t.append({"PRODUTO",
            {text("CDPRODUTO", 10, kRequired), text("CDARVPROD", 20, kRequired),
             text("NMPRODUTO", 50, kRequired), text("SGUNIDADE", 10, kRequired)},
            {"CDPRODUTO"},
            {},
            {{"IX_PRODUTO_CDARVPROD", {"CDARVPROD"}}}});
  t.append({"PRSUBGRPROD",
            {referencing(text("CDPRODUTO", 10, kRequired), "PRODUTO", "CDPRODUTO"),
             text("CDGRUPPROD", 4, kRequired), text("CDSUBGRPROD", 4, kRequired)},
            {"CDPRODUTO", "CDGRUPPROD", "CDSUBGRPROD"},
            {},
            {{"IX_PRSUBGRPROD_GRUPO", {"CDGRUPPROD", "CDSUBGRPROD"}}}});
  t.append({"PRODTIPOSUPRI",
            {referencing(text("CDTIPOSUPRI", 3, kRequired), "TIPOSUPRI", "CDTIPOSUPRI"),
             referencing(text("CDPRODUTO", 10, kRequired), "PRODUTO", "CDPRODUTO"),
             real("VRLIMITEPROD")},
            {"CDTIPOSUPRI", "CDPRODUTO"},
            {},
            {{"IX_PRODTIPOSUPRI_PRODUTO", {"CDPRODUTO"}}}});
  // No primary key is given, so none is written, and the schema itself does not limit the table to
  // one row.
  t.append({"PARGERALRQM",
            {text("CDFILSOLISUP", 4), text("CDGRUPPRODDESP", 4, kRequired),
             text("CDSUBGRPRODDESP", 4, kRequired)}});
  t.append({"TIPOSERV",
            {text("CDTIPOSERV", 3, kRequired), text("NMTIPOSERV", 80, kRequired)},
            {"CDTIPOSERV"}});
  t.append({"PROPOSTAFAS",
            {text("NRPROPOSFAS", 20, kRequired), text("NRVERPROPFAS", 2, kRequired),
             referencing(text("CDTIPOSERV", 3, kRequired), "TIPOSERV", "CDTIPOSERV"),
             text("NRSERVPROP", 3, kRequired)},
            {"NRPROPOSFAS", "NRVERPROPFAS", "CDTIPOSERV", "NRSERVPROP"}});
  // No column here references another table, so the database accepts codes that have no matching
  // supplier, client or operator, and readers must allow for that. Request numbers are unique only
  // within a CDFILISOLI. They are text, so they sort as text: "10" comes before "9" unless padded.
  t.append({"SOLISUPRI",
            {text("CDFILISOLI", 4, kRequired),
             text("NRSOLISUPRI", 10, kRequired),
             text("CDFILAPROVSOLI", 4),
             text("IDSITUSOLISUP", 1, kRequired),
             text("CDCENTCUST", 4),
             text("IDACERTOSOLISUP", 1),
             text("CDTIPOSUPRI", 3),
             text("CDOPERSOLI", 12),
             timestamp("DTSOLISUPRI"),
             text("CDFORNBENEF", 21),
             timestamp("DTINIUTILIZASUP"),
             timestamp("DTFINUTILIZASUP"),
             text("IDFATURASOLISUP", 1),
             text("CDCLIENTE", 21),
             text("NRVERPROPFAS", 2),
             text("CDTIPOSERV", 3),
             text("NRSERVPROP", 3),
             real("VRAPROVADOSUP"),
             text("CDBANCDEST", 3),
             text("CDAGENDEST", 5),
             text("CDCCORDEST", 16),
             text("NRSOLISUPPREST", 10),
             text("NRPRESTACONTA", 10),
             text("DSOBSSOLISUP", 2000),
             text("NRPROPOSFAS", 20),
             text("IDREEMBSOLISUPR", 1),
             text("IDTPRECSOLISUPR", 1),
             timestamp("DTCONCPRESTCONT"),
             timestamp("DTLIBESOLISUPRI"),
             text("INFOSOLISUPRI", 50)},
            {"CDFILISOLI", "NRSOLISUPRI"},
            {},
            {{"IX_SOLISUPRI_TIPO", {"CDTIPOSUPRI"}},
             {"IX_SOLISUPRI_FORNBENEF", {"CDFORNBENEF"}},
             {"IX_SOLISUPRI_OPERSOLI", {"CDOPERSOLI"}},
             {"IX_SOLISUPRI_DATA", {"DTSOLISUPRI"}}}});
  // Deleting a request deletes its lines through the cascading two-column key. SQLite does this
  // only on connections where foreign key enforcement is switched on. The primary key allows a
  // product once per request.
  t.append(
      {"ITEMSOLISUPRI",
       {text("CDFILISOLI", 4, kRequired), text("NRSOLISUPRI", 10, kRequired),
        text("CDPRODSOLISUP", 10, kRequired), real("QTPRODSOLISUP"), text("NMFORNSOLISUP", 50),
        real("VRLIMITESOLISUP"), real("VRITEMSOLISUP"), real("VRTOTAL"), text("IDREEMBVRPROD", 1)},
       {"CDFILISOLI", "NRSOLISUPRI", "CDPRODSOLISUP"},
       {{{"CDFILISOLI", "NRSOLISUPRI"}, "SOLISUPRI", {"CDFILISOLI", "NRSOLISUPRI"}, true}}});
  t.append(
      {"SEQSOLISUPRI", {text("CDFILISOLI", 4, kRequired), integer("NRULTSOLI")}, {"CDFILISOLI"}});
  // The primary key is also the foreign key, so an operator has at most one row here, and none can
  // exist for an unknown operator.
  t.append({"SENHAOPER",
            {referencing(text("CDOPERADOR", 12, kRequired), "OPERADOR", "CDOPERADOR"),
             text("DSHASHSENHA", 255, kRequired), seconds("DTALTERACAO")},
            {"CDOPERADOR"}});
  // CDOPERADOR is not a foreign key here, so the database does not stop a session row from
  // outliving its operator. The index finds rows by last use without reading the whole table.
  t.append({"SESSAOOPER",
            {text("CDSESSAO", 64, kRequired), text("CDOPERADOR", 12, kRequired),
             seconds("DTINICIO"), seconds("DTULTIMOUSO")},
            {"CDSESSAO"},
            {},
            {{"IX_SESSAOOPER_USO", {"DTULTIMOUSO"}}}});
  t.append({"LIMITEUSO",
            {text("DSCHAVE", 80, kRequired), integer("NRCONTAGEM"), seconds("DTINICIO")},
            {"DSCHAVE"}});
  // 4000 is the largest length NVARCHAR(n) takes in SQL Server, so a longer answer would need a
  // different type in typeText, not just a bigger width.
  t.append({"CHAVECONFIRMA",
            {text("DSCHAVE", 64, kRequired), text("CDOPERADOR", 12, kRequired),
             text("DSRESPOSTA", 4000, kRequired), seconds("DTCRIACAO")},
            {"DSCHAVE"},
            {},
            {{"IX_CHAVECONFIRMA_CRIACAO", {"DTCRIACAO"}}}});
  // The stored version of each request and its lines, moved by every change the server makes to
  // them, so that any instance can tell whether an item answer it keeps is still the stored one.
  t.append(
      {"VERSAOSOLI",
       {text("CDFILISOLI", 4, kRequired), text("NRSOLISUPRI", 10, kRequired), seconds("NRVERSAO")},
       {"CDFILISOLI", "NRSOLISUPRI"}});
  // Applies to the table appended just above, so a new table must not be added between the two. In
  // SQLite the rows are then stored in the primary key's own tree, and a lookup by key needs one
  // search instead of two.
  t.last().keyOrdered = true;
  return t;
}

QString joined(const QStringList& names) {
  return names.join(QStringLiteral(", "));
}

// Example: SENHAOPER's CDOPERADOR in SQL Server becomes "CDOPERADOR NVARCHAR(12) NOT NULL PRIMARY
// KEY REFERENCES OPERADOR (CDOPERADOR)".
QString columnText(const Table& table, const Column& column, db::Dialect dialect) {
  QString line = column.name + QLatin1Char(' ') + typeText(column, dialect);
  if (column.required) line += QStringLiteral(" NOT NULL");
  // True only when this column is the whole key. A key of several columns is written by
  // createStatements, and a table must not get both forms.
  if (table.primaryKey == QStringList{column.name}) line += QStringLiteral(" PRIMARY KEY");
  if (!column.referencedTable.isEmpty())
    line +=
        QStringLiteral(" REFERENCES %1 (%2)").arg(column.referencedTable, column.referencedColumn);
  return line;
}

}  // namespace

// The match is case-sensitive, and an unknown name throws instead of returning a null. The
// reference points into this table's list and is valid as long as that list is.
const Column& Table::column(const QString& columnName) const {
  for (const Column& c : columns)
    if (c.name == columnName) return c;
  throw Exception(QStringLiteral("The table %1 has no column %2.").arg(name, columnName));
}

// Initialisation of a function-local static is thread-safe, and the list is const, so references
// to its tables stay valid until the program ends.
const QList<Table>& tables() {
  static const QList<Table> all = defineTables();
  return all;
}

const Table& table(const QString& name) {
  for (const Table& t : tables())
    if (t.name == name) return t;
  throw Exception(QStringLiteral("The module's database has no table %1.").arg(name));
}

// The switches have no default case. A new column type or dialect without a case here ends at the
// empty string below, which would leave a column without a type in its CREATE TABLE.
QString typeText(const Column& column, db::Dialect dialect) {
  using db::Dialect;
  const QString width = QString::number(column.width);
  switch (column.type) {
    case ColumnType::Text:
      switch (dialect) {
        case Dialect::Sqlite:
          return QStringLiteral("VARCHAR(%1)").arg(width);
        case Dialect::InterBase:
          return QStringLiteral("VARCHAR(%1) CHARACTER SET UTF8").arg(width);
        case Dialect::MsSql:
          return QStringLiteral("NVARCHAR(%1)").arg(width);
        // CHAR makes the length count characters; counted in bytes, accented letters would take up
        // more than one place each.
        case Dialect::Oracle:
          return QStringLiteral("VARCHAR2(%1 CHAR)").arg(width);
      }
      break;
    // Binary floating point in all four dialects, so amounts are approximate: 0.1 has no exact
    // representation. Compare them with a tolerance or after rounding.
    case ColumnType::Real:
      switch (dialect) {
        case Dialect::Sqlite:
          return QStringLiteral("DOUBLE");
        case Dialect::InterBase:
          return QStringLiteral("DOUBLE PRECISION");
        case Dialect::MsSql:
          return QStringLiteral("FLOAT");
        case Dialect::Oracle:
          return QStringLiteral("BINARY_DOUBLE");
      }
      break;
    case ColumnType::Timestamp:
      // SQLite keeps dates as TEXT in ISO form "YYYY-MM-DDTHH:MM:SS".
      switch (dialect) {
        // Text in this fixed-width form sorts in time order, so comparisons and the date index
        // work without conversion.
        case Dialect::Sqlite:
          return QStringLiteral("TEXT");
        case Dialect::InterBase:
          return QStringLiteral("TIMESTAMP");
        // The (0) drops fractions of a second, which matches the whole seconds of the SQLite form.
        case Dialect::MsSql:
          return QStringLiteral("DATETIME2(0)");
        case Dialect::Oracle:
          return QStringLiteral("TIMESTAMP(0)");
      }
      break;
    case ColumnType::Integer:
      switch (dialect) {
        case Dialect::Sqlite:
        case Dialect::InterBase:
          return QStringLiteral("INTEGER");
        case Dialect::MsSql:
          return QStringLiteral("INT");
        case Dialect::Oracle:
          // Ten digits hold the largest 32-bit value, 2147483647; the 64-bit type below needs
          // nineteen.
          return QStringLiteral("NUMBER(10)");
      }
      break;
    case ColumnType::BigInteger:
      switch (dialect) {
        // An SQLite INTEGER already holds up to 64 bits, so both integer types share the name.
        case Dialect::Sqlite:
          return QStringLiteral("INTEGER");
        case Dialect::InterBase:
        case Dialect::MsSql:
          return QStringLiteral("BIGINT");
        case Dialect::Oracle:
          return QStringLiteral("NUMBER(19)");
      }
      break;
  }
  return {};
}

// The table comes first and its indexes after it, and they must be run in that order, one by one:
// the texts carry no closing semicolon.
QStringList createStatements(const Table& table, db::Dialect dialect) {
  QStringList lines;
  for (const Column& column : table.columns)
    lines.append(columnText(table, column, dialect));
  if (table.primaryKey.size() > 1)
    lines.append(QStringLiteral("PRIMARY KEY (%1)").arg(joined(table.primaryKey)));
  for (const ForeignKey& key : table.foreignKeys)
    lines.append(
        QStringLiteral("FOREIGN KEY (%1) REFERENCES %2 (%3)%4")
            .arg(joined(key.columns), key.table, joined(key.referencedColumns),
                 key.cascadeDelete ? QStringLiteral("\n    ON DELETE CASCADE") : QString()));
  // Only SQLite knows WITHOUT ROWID, and it demands a primary key, so a table marked keyOrdered
  // must have one. Other dialects ignore the mark.
  QStringList statements{QStringLiteral("CREATE TABLE %1 (\n  %2\n)%3")
                             .arg(table.name, lines.join(QStringLiteral(",\n  ")),
                                  table.keyOrdered && dialect == db::Dialect::Sqlite
                                      ? QStringLiteral(" WITHOUT ROWID")
                                      : QString())};
  // These indexes are not unique: they speed up searches but let two suppliers share a name or
  // registration number.
  for (const Index& index : table.indexes)
    statements.append(QStringLiteral("CREATE INDEX %1 ON %2 (%3)")
                          .arg(index.name, table.name, joined(index.columns)));
  return statements;
}

}  // namespace rqm::schema
