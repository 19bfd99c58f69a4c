#include "appserver/module/RequestReader.h"

#include <QSqlQuery>
#include <algorithm>
#include <map>
#include <memory>

#include "appserver/module/CodeNames.h"
#include "appserver/module/PacketLayouts.h"

namespace rqm::appserver {

namespace {

// The select list of a packet's statement and, for each field, its column in it (-1: sent as
// null).
struct SelectList {
  // The sources joined by commas, ready to follow SELECT.
  QString columns;
  // Zero-based positions in `columns`, one entry per layout column, in layout order.
  QList<int> columnOf;
};
// Columns without a source take no place in the select list, so positions after them do not shift:
// sources a, (empty), b give the columns "a,b" and the positions 0, -1, 1.
SelectList selectListOf(const QList<PacketColumn>& layout) {
  SelectList list;
  QStringList columns;
  for (const PacketColumn& column : layout) {
    // The size is read before the source is appended, which makes it the position the source is
    // about to take.
    list.columnOf.append(column.source.isEmpty() ? -1 : int(columns.size()));
    if (!column.source.isEmpty()) columns.append(column.source);
  }
  list.columns = columns.join(QLatin1Char(','));
  return list;
}

// The requests an operator may see: those he raised, those of suppliers he approves for, and
// those of the supply types he is registered for. Binds the operator three times.
QString visibleToOperator() {
  // The statement around this must name SOLISUPRI `s`. The outer parentheses keep the ORs together
  // when further conditions follow with AND, and EXISTS, unlike a join, cannot list a request
  // twice when several rows match.
  return QStringLiteral(
      "(s.CDOPERSOLI = ?"
      " OR EXISTS (SELECT 1 FROM OPERAPROVSUPRI ap"
      " WHERE ap.CDFORNECED = s.CDFORNBENEF AND ap.CDGERENTEAPROV = ?)"
      " OR EXISTS (SELECT 1 FROM OPERTIPOSUPRI ot"
      " WHERE ot.CDTIPOSUPRI = s.CDTIPOSUPRI AND ot.CDOPERADOR = ?))");
}

// Three gives "?,?,?". Zero gives an empty text, which IN () does not accept, so callers handle an
// empty list beforehand.
QString placeholders(qsizetype count) {
  QStringList marks(count, QStringLiteral("?"));
  return marks.join(QLatin1Char(','));
}

// The names of the small reference tables, read once per code and call (CodeNames) instead of
// being looked up again for every row; the large tables (suppliers, clients) stay joined.
struct LookedUpName {
  const char* field;
  const char* keyField;
  const char* table;
  const char* keyColumn;
  const char* nameColumn;
};
constexpr LookedUpName kLookedUpNames[] = {
    {"NMFILISOLI", "CDFILISOLI", "FILIAL", "CDFILIAL", "NMFILIAL"},
    {"NMFILAPROVSOLI", "CDFILAPROVSOLI", "FILIAL", "CDFILIAL", "NMFILIAL"},
    {"NMCENTCUST", "CDCENTCUST", "CENTCUST", "CDCENTCUST", "NMCENTCUST"},
    {"NMTIPOSUPRI", "CDTIPOSUPRI", "TIPOSUPRI", "CDTIPOSUPRI", "NMTIPOSUPRI"},
    {"NMOPERSOLI", "CDOPERSOLI", "OPERADOR", "CDOPERADOR", "NMOPERADOR"},
};

const LookedUpName* lookedUpName(const QString& field) {
  for (const LookedUpName& name : kLookedUpNames)
    if (field == QLatin1String(name.field)) return &name;
  return nullptr;
}

// The list's select list: the request's columns and the joined names; the looked-up names
// have no column (-1) and name the column of their code instead.
struct ListSelect {
  SelectList select;
  QList<int> keyColumnOf;  // per field: the column of its code when looked up, else -1
};
ListSelect listSelectOf(const QList<PacketColumn>& layout) {
  QList<PacketColumn> selected;
  for (const PacketColumn& column : layout)
    selected.append(lookedUpName(column.field.name) ? PacketColumn{column.field, {}} : column);
  ListSelect list{selectListOf(selected), {}};
  for (const PacketColumn& column : layout) {
    const LookedUpName* name = lookedUpName(column.field.name);
    int keyColumn = -1;
    if (name) {
      const int keyField = indexOfField(requestFields(), QLatin1String(name->keyField));
      keyColumn = list.select.columnOf[keyField];
    }
    list.keyColumnOf.append(keyColumn);
  }
  return list;
}

// At most this many of an operator's supply types or approved suppliers are bound into the
// list's statement; with more, the database looks them up for each row.
constexpr qsizetype kMaxBoundRights = 200;

}  // namespace

void RequestReader::requests(const RequestFilter& filter, QByteArray& out) {
  static const ListSelect looking = listSelectOf(requestLayout());
  static const ListSelect joining{selectListOf(requestLayout()),
                                  QList<int>(requestLayout().size(), -1)};
  // A name is looked up while the list's rows are still being read: on Microsoft SQL Server
  // (through ODBC, without several active result sets) the names stay joined.
  const bool joinsNames = sql_.dialect() == db::Dialect::MsSql;
  const ListSelect& list = joinsNames ? joining : looking;
  // The operator's rights are read first, and the visibility rule compares each request with
  // them as bound values: the same comparisons the rule's subqueries make, without two index
  // searches per row.
  const auto rights = [&](const char* statement) {
    QStringList keys;
    Statement rows = sql_.run(QLatin1String(statement), {filter.operatorCode});
    while (rows.next() && keys.size() <= kMaxBoundRights)
      keys.append(rows.value(0).toString());
    return keys;
  };
  const QStringList types =
      rights("SELECT ot.CDTIPOSUPRI FROM OPERTIPOSUPRI ot WHERE ot.CDOPERADOR = ?");
  const QStringList suppliers =
      rights("SELECT ap.CDFORNECED FROM OPERAPROVSUPRI ap WHERE ap.CDGERENTEAPROV = ?");
  // On SQLite, without statistics, the planner would search the rule's two indexes and sort
  // what they find; a scan in key order, as the subqueries made it take, costs less once many
  // requests are visible. A unary plus keeps a column off its index there (and only there).
  const QString unindexed = sql_.dialect() == db::Dialect::Sqlite ? QStringLiteral("+") : QString();
  QString visible = unindexed + QStringLiteral("s.CDOPERSOLI = ?");
  QVariantList values{filter.operatorCode};
  const auto orVisibleBy = [&](const QStringList& keys, const char* column, const char* exists) {
    if (keys.size() > kMaxBoundRights) {
      visible += QStringLiteral(" OR ") + QLatin1String(exists);
      values.append(filter.operatorCode);
    } else if (!keys.isEmpty()) {
      visible += QStringLiteral(" OR %1%2 IN (%3)")
                     .arg(unindexed, QLatin1String(column), placeholders(keys.size()));
      for (const QString& key : keys)
        values.append(key);
    }
  };
  orVisibleBy(suppliers, "s.CDFORNBENEF",
              "EXISTS (SELECT 1 FROM OPERAPROVSUPRI ap"
              " WHERE ap.CDFORNECED = s.CDFORNBENEF AND ap.CDGERENTEAPROV = ?)");
  orVisibleBy(types, "s.CDTIPOSUPRI",
              "EXISTS (SELECT 1 FROM OPERTIPOSUPRI ot"
              " WHERE ot.CDTIPOSUPRI = s.CDTIPOSUPRI AND ot.CDOPERADOR = ?)");
  QString statement =
      QStringLiteral(
          "SELECT %1 FROM SOLISUPRI s%2"
          " LEFT JOIN FORNECEDOR fo ON fo.CDFORNECED = s.CDFORNBENEF"
          " LEFT JOIN CLIENTE cl ON cl.CDCLIENTE = s.CDCLIENTE"
          " WHERE (%3)")
          .arg(list.select.columns,
               joinsNames
                   ? QStringLiteral(" LEFT JOIN FILIAL fs ON fs.CDFILIAL = s.CDFILISOLI"
                                    " LEFT JOIN FILIAL fa ON fa.CDFILIAL = s.CDFILAPROVSOLI"
                                    " LEFT JOIN CENTCUST cc ON cc.CDCENTCUST = s.CDCENTCUST"
                                    " LEFT JOIN TIPOSUPRI ts ON ts.CDTIPOSUPRI = s.CDTIPOSUPRI"
                                    " LEFT JOIN OPERADOR op ON op.CDOPERADOR = s.CDOPERSOLI")
                   : QString(),
               visible);
  const auto restrict = [&](const QString& column, const QStringList& keys) {
    if (keys.isEmpty()) return;
    // A key longer than its column matches no request (and Firebird refuses to compare it).
    const QString field = column.mid(column.indexOf(u'.') + 1);
    const auto def = std::find_if(requestFields().begin(), requestFields().end(),
                                  [&](const FieldDef& f) { return f.name == field; });
    QStringList fitting;
    for (const QString& key : keys)
      if (def == requestFields().end() || characterCount(key) <= def->size) fitting.append(key);
    if (fitting.isEmpty()) {
      statement += QStringLiteral(" AND 1 = 0");
      return;
    }
    statement += QStringLiteral(" AND %1 IN (%2)").arg(column, placeholders(fitting.size()));
    for (const QString& key : fitting)
      values.append(key);
  };
  restrict(QStringLiteral("s.CDTIPOSUPRI"), filter.supplyTypes);
  restrict(QStringLiteral("s.CDFORNBENEF"), filter.suppliers);
  restrict(QStringLiteral("s.IDSITUSOLISUP"), filter.situations);
  if (filter.from.isValid()) {
    statement += QStringLiteral(" AND s.DTSOLISUPRI >= ?");
    values.append(sql_.bindable(TFieldType::ftDateTime, QDateTime(filter.from, QTime(0, 0))));
  }
  if (filter.to.isValid()) {
    // Dates are stored to the second: the last second of the day ends the range (the next
    // day's midnight would not exist after 9999-12-31).
    statement += QStringLiteral(" AND s.DTSOLISUPRI <= ?");
    values.append(sql_.bindable(TFieldType::ftDateTime, QDateTime(filter.to, QTime(23, 59, 59))));
  }
  statement += QStringLiteral(" ORDER BY s.CDFILISOLI, s.NRSOLISUPRI");

  // One memo per table: both branches of a request share FILIAL's.
  std::map<QString, std::unique_ptr<CodeNames>> names;
  RowSources sources{list.select.columnOf, {}};
  for (int i = 0; i < requestFields().size(); ++i) {
    const LookedUpName* name = lookedUpName(requestFields()[i].name);
    if (!name || joinsNames) continue;
    std::unique_ptr<CodeNames>& memo = names[QLatin1String(name->table)];
    if (!memo)
      memo = std::make_unique<CodeNames>(sql_, QLatin1String(name->table),
                                         QLatin1String(name->keyColumn),
                                         QLatin1String(name->nameColumn));
    sources.lookups.append({i, list.keyColumnOf[i], memo.get()});
  }
  sql_.writePacket(statement, values, requestFields(), sources, out);
}

RequestReader::Visibility RequestReader::visibility(const QString& branch, const QString& number,
                                                    const QString& operatorCode) {
  return access(branch, number, operatorCode).visibility;
}

RequestReader::Access RequestReader::access(const QString& branch, const QString& number,
                                            const QString& operatorCode) {
  {
    static const QString statement =
        QStringLiteral(
            "SELECT v.NRVERSAO FROM SOLISUPRI s LEFT JOIN VERSAOSOLI v"
            " ON v.CDFILISOLI = s.CDFILISOLI AND v.NRSOLISUPRI = s.NRSOLISUPRI"
            " WHERE s.CDFILISOLI = ? AND s.NRSOLISUPRI = ? AND ") +
        visibleToOperator();
    Statement visible =
        sql_.run(statement, {branch, number, operatorCode, operatorCode, operatorCode});
    if (visible.next()) {
      const QVariant version = visible.value(0);
      if (version.isNull() || !version.isValid()) return {Visibility::Visible, std::nullopt};
      return {Visibility::Visible, version.toLongLong()};
    }
  }
  Statement exists =
      sql_.run(QStringLiteral("SELECT 1 FROM SOLISUPRI WHERE CDFILISOLI = ? AND NRSOLISUPRI = ?"),
               {branch, number});
  return {exists.next() ? Visibility::Hidden : Visibility::Missing, std::nullopt};
}

void RequestReader::items(const QString& branch, const QString& number, QByteArray& out) {
  // Only when both keys are empty is a packet without rows written, with no query; getItens also
  // uses this for a request that does not exist. With one key empty the query still runs.
  if (branch.isEmpty() && number.isEmpty()) {
    PacketWriter(out, itemFields()).finish();
    return;
  }
  static const SelectList select = selectListOf(itemLayout());
  static const QString statement =
      QStringLiteral(
          "SELECT %1 FROM ITEMSOLISUPRI i LEFT JOIN PRODUTO p ON p.CDPRODUTO = i.CDPRODSOLISUP"
          " WHERE i.CDFILISOLI = ? AND i.NRSOLISUPRI = ? ORDER BY i.CDPRODSOLISUP")
          .arg(select.columns);
  sql_.writePacket(statement, {branch, number}, itemFields(), select.columnOf, out);
}

// An empty number reads the proposals of every number.
void RequestReader::proposals(const QString& number, QByteArray& out) {
  static const SelectList select = selectListOf(proposalLayout());
  QString statement =
      QStringLiteral(
          "SELECT %1 FROM PROPOSTAFAS p LEFT JOIN TIPOSERV t ON t.CDTIPOSERV = p.CDTIPOSERV")
          .arg(select.columns);
  QVariantList values;
  if (!number.isEmpty()) {
    statement += QStringLiteral(" WHERE p.NRPROPOSFAS = ?");
    values.append(number);
  }
  statement +=
      QStringLiteral(" ORDER BY p.NRPROPOSFAS, p.NRVERPROPFAS, p.CDTIPOSERV, p.NRSERVPROP");
  sql_.writePacket(statement, values, proposalFields(), select.columnOf, out);
}

}  // namespace rqm::appserver
