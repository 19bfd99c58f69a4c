/*
 * Turns the change logs a client sends into inserts, updates and deletes on the request and item
 * tables, in two stages. ConfirmDeltas checks the packets, finds their fields and can bind
 * inserted values without the database; DeltaApplier::apply then goes through the rows and runs
 * the SQL for them. The stages are joined by address: which packet holds the requests, and which
 * bound values belong to a row, is told by comparing pointers, so both must see the same objects.
 * A refused row leaves apply as a Refusal, and the statements already run are undone by the
 * caller's transaction.
 */
#include "appserver/module/DeltaApplier.h"

#include <QSqlQuery>
#include <cmath>

#include "appserver/module/RequestVersions.h"
#include "appserver/rpc/Refusal.h"
#include "appserver/sql/DatabaseFailure.h"

namespace rqm::appserver {

namespace {

const QString kBranch = QStringLiteral("CDFILISOLI");
const QString kNumber = QStringLiteral("NRSOLISUPRI");
const QString kProduct = QStringLiteral("CDPRODSOLISUP");
const QString kSituation = QStringLiteral("IDSITUSOLISUP");
const QString kRaiser = QStringLiteral("CDOPERSOLI");
const QString kSupplier = QStringLiteral("CDFORNBENEF");

// Decides both what counts as a change and what counts as altered by someone else. A missing
// number equals 0 and a null text equals an empty one, so going from one to the other writes
// nothing.
bool sameValue(TFieldType type, const QVariant& a, const QVariant& b) {
  switch (type) {
    case TFieldType::ftString:
      return a.toString() == b.toString();
    case TFieldType::ftFloat: {
      const double x = a.isValid() ? a.toDouble() : 0.0;
      const double y = b.isValid() ? b.toDouble() : 0.0;
      // The tolerance is absolute up to 1 and relative above it: 0.1 + 0.2 matches 0.3, and at
      // 2,000,000 a gap of 0.002 is still the same value.
      return std::fabs(x - y) <= 1e-9 * std::max({1.0, std::fabs(x), std::fabs(y)});
    }
    case TFieldType::ftDateTime: {
      const QDateTime x = a.toDateTime(), y = b.toDateTime();
      // Two absent dates are equal; one absent and one present differ. Present dates are compared
      // below by whole seconds, so milliseconds are ignored.
      if (!x.isValid() || !y.isValid()) return x.isValid() == y.isValid();
      return x.toSecsSinceEpoch() == y.toSecsSinceEpoch();
    }
  }
  return false;
}

// Finds the field of each stored column in `delta` and checks that the packet is a change log
// with the `required` fields, each field of its column's type.
QHash<QString, int> checkFields(const RecordPacket& delta, const QList<StoredColumn>& columns,
                                const QStringList& required, const QString& what) {
  if (!delta.isDelta)
    throw Refusal(QStringLiteral("O pacote de %1 não é um registro de alterações.").arg(what));
  QHash<QString, int> fields;
  // A column the packet lacks is entered as -1 rather than left out. The type check below passes
  // over it, so an optional field may be missing but not of another type.
  for (const StoredColumn& column : columns)
    fields.insert(column.name, delta.fieldIndex(column.name));
  for (const QString& name : required)
    if (fields.value(name, -1) < 0)
      throw Refusal(QStringLiteral("O pacote de %1 não traz o campo %2.").arg(what, name));
  for (const StoredColumn& column : columns) {
    const int index = fields.value(column.name);
    if (index >= 0 && delta.fields[index].type != column.type)
      throw Refusal(QStringLiteral("O campo %1 do pacote de %2 tem o tipo %3; esperado %4.")
                        .arg(column.name, what,
                             QString::fromLatin1(fieldTypeName(delta.fields[index].type)),
                             QString::fromLatin1(fieldTypeName(column.type))));
  }
  return fields;
}

// An insert needs the new values, a deletion the old ones and a modification both. The code after
// this check reads those rows without testing them again.
void checkRowShape(const DeltaRow& row) {
  const bool needsValues = row.state == TRowState::Inserted || row.state == TRowState::Modified;
  const bool needsOriginal = row.state == TRowState::Modified || row.state == TRowState::Deleted;
  if ((needsValues && !row.values.isValid()) || (needsOriginal && !row.original.isValid()))
    throw Refusal(QStringLiteral("Uma alteração do pacote não traz os valores de que precisa."));
}

// The columns of the request tables that name a row of a reference table.
struct Reference {
  const char* column;
  const char* table;
  const char* key;
  const char* what;  // for the operator
};
constexpr Reference kReferences[] = {
    {"CDFILISOLI", "FILIAL", "CDFILIAL", "filial solicitante"},
    {"CDFILAPROVSOLI", "FILIAL", "CDFILIAL", "filial solicitada"},
    {"CDCENTCUST", "CENTCUST", "CDCENTCUST", "centro de custo"},
    {"CDTIPOSUPRI", "TIPOSUPRI", "CDTIPOSUPRI", "tipo de suprimento"},
    {"CDOPERSOLI", "OPERADOR", "CDOPERADOR", "operador"},
    {"CDFORNBENEF", "FORNECEDOR", "CDFORNECED", "fornecedor"},
    {"CDCLIENTE", "CLIENTE", "CDCLIENTE", "cliente"},
    {"CDPRODSOLISUP", "PRODUTO", "CDPRODUTO", "produto"},
};

// A reference column with the statement that finds the row it names, made once.
struct ReferenceCheck {
  QString column;
  QString select;
  QString what;
};

// The list is built on the first call and never changes, so the returned pointer stays good. Null
// means that the column, such as NRSOLISUPRI, names no reference row and needs no lookup.
const ReferenceCheck* referenceOf(const QString& column) {
  static const QList<ReferenceCheck> checks = [] {
    QList<ReferenceCheck> made;
    for (const Reference& reference : kReferences)
      made.append({QLatin1String(reference.column),
                   QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ?")
                       .arg(QLatin1String(reference.table), QLatin1String(reference.key)),
                   QString::fromUtf8(reference.what)});
    return made;
  }();
  for (const ReferenceCheck& check : checks)
    if (column == check.column) return &check;
  return nullptr;
}

// Whether a new request stores the column: what the client gives and what the server sets.
bool storedOnInsert(const StoredColumn& column) {
  // insertRequest asks this once for the column names of its statement and again for the values.
  // Both walks follow requestColumns(), which keeps each value at its own placeholder.
  return column.name == kBranch || column.name == kNumber || column.name == kSituation ||
         column.name == kRaiser || column.name == QLatin1String("DTSOLISUPRI") ||
         column.role == ColumnRole::Client;
}

// The first text column of `columns` whose value in `row` is longer than the column, or null.
const StoredColumn* tooWide(const RecordPacket& delta, const Row& row,
                            const QList<StoredColumn>& columns, const QHash<QString, int>& fields) {
  // An insert has no original and a deletion may have no values; a row that is not there has
  // nothing too wide.
  if (!row.isValid()) return nullptr;
  for (const StoredColumn& column : columns) {
    if (column.type != TFieldType::ftString) continue;
    const int index = fields.value(column.name, -1);
    if (index < 0) continue;
    if (characterCount(row.value(delta.fields, index).toString()) > column.width) return &column;
  }
  return nullptr;
}

// Whether every value of every changed row of `delta` fits its column.
bool fitsEverywhere(const RecordPacket& delta, const QList<StoredColumn>& columns,
                    const QHash<QString, int>& fields) {
  for (const DeltaRow& row : delta.changes)
    if (row.state != TRowState::Unchanged && (tooWide(delta, row.values, columns, fields) ||
                                              tooWide(delta, row.original, columns, fields)))
      return false;
  return true;
}

}  // namespace

DeltaApplier::DeltaApplier(Sql& sql, RequestNumbers& numbers, QString operatorCode,
                           QVariant requestDate)
    : sql_(sql),
      numbers_(numbers),
      operator_(std::move(operatorCode)),
      requestDate_(std::move(requestDate)),
      insertTellsTaken_(sql.dialect() == db::Dialect::Sqlite),
      uncaughtAtStart_(std::uncaught_exceptions()) {}

DeltaApplier::~DeltaApplier() {
  // Compared with the count at construction, not with zero: an applier that ends normally while an
  // older exception is unwinding sees 1 <= 1 and keeps its numbers.
  if (std::uncaught_exceptions() <= uncaughtAtStart_) return;
  // The stored text is padded with zeros but read in base 10, so 0000000042 goes back as 42.
  for (const RequestKey& key : numbersTaken_)
    numbers_.giveBack(sql_, key.branch, key.number.toLongLong());
}

ConfirmDeltas::ConfirmDeltas(const RecordPacket* requests, const RecordPacket* items)
    : requests_(requests), items_(items) {
  // Either packet may be null; its field map then stays empty and it counts as fitting.
  if (requests)
    requestFields_ = checkFields(*requests, requestColumns(), {kBranch, kNumber},
                                 QStringLiteral("solicitações"));
  if (items)
    itemFields_ =
        checkFields(*items, itemColumns(), {kBranch, kNumber, kProduct}, QStringLiteral("itens"));
  // Widths are checked row by row as the deltas are applied, so that of two faults the first
  // refuses; where none is too wide that is known now.
  allFit_ = (!requests || fitsEverywhere(*requests, requestColumns(), requestFields_)) &&
            (!items || fitsEverywhere(*items, itemColumns(), itemFields_));
}

// The packet is recognised by its address, and anything but the request packet is taken for the
// items. A column outside the stored ones is looked up in the packet by name.
int ConfirmDeltas::fieldOf(const RecordPacket& delta, const QString& column) const {
  const QHash<QString, int>& fields = &delta == requests_ ? requestFields_ : itemFields_;
  const auto found = fields.constFind(column);
  return found != fields.constEnd() ? *found : delta.fieldIndex(column);
}

// A field the packet lacks and a row that is not there both give an invalid value, which textOf
// turns into empty text, so callers of textOf cannot tell missing from empty.
QVariant DeltaApplier::valueOf(const RecordPacket& delta, const Row& row,
                               const QString& column) const {
  const int index = fieldOf(delta, column);
  if (index < 0 || !row.isValid()) return {};
  return row.value(delta.fields, index);
}

QString DeltaApplier::textOf(const RecordPacket& delta, const Row& row,
                             const QString& column) const {
  return valueOf(delta, row, column).toString();
}

void DeltaApplier::checkWidths(const RecordPacket& delta, const Row& values,
                               const QList<StoredColumn>& columns) const {
  if (deltas_->allFit()) return;
  const bool requests = &delta == deltas_->requests();
  if (const StoredColumn* column = tooWide(delta, values, columns, deltas_->fieldsOf(requests)))
    throw Refusal(QStringLiteral("O valor do campo %1 tem mais de %2 caracteres.")
                      .arg(column->name)
                      .arg(column->width));
}

void ConfirmDeltas::bindInserts(const Sql& sql) {
  // What the client gives of each inserted row, as bound: the rest is the server's, known only
  // under the lock (the number) or given in any case (the branch, the situation...).
  const auto bind = [&](const RecordPacket& delta, const QList<StoredColumn>& columns,
                        const QHash<QString, int>& fields, bool clientOnly) {
    for (const DeltaRow& row : delta.changes) {
      // An inserted row without values is passed over here and refused by checkRowShape when its
      // turn comes.
      if (row.state != TRowState::Inserted || !row.values.isValid()) continue;
      // One place per column of the table, also for those left unbound, so that a value is found
      // later by its column's position.
      QVariantList bound(columns.size());
      for (qsizetype i = 0; i < columns.size(); ++i) {
        if (clientOnly && columns[i].role != ColumnRole::Client) continue;
        const int index = fields.value(columns[i].name, -1);
        bound[i] = sql.bindable(columns[i].type,
                                index < 0 ? QVariant() : row.values.value(delta.fields, index));
      }
      // The key is the row's address in delta.changes, so that list must not be copied or resized
      // between binding and applying.
      boundForInsert_.insert(&row, bound);
    }
  };
  if (requests_) bind(*requests_, requestColumns(), requestFields_, true);
  // Branch and number of a line are bound as well, but applyItem puts those of the request it
  // found in their place.
  if (items_) bind(*items_, itemColumns(), itemFields_, false);
}

QString DeltaApplier::apply(const ConfirmDeltas& deltas) {
  // fieldOf and checkWidths read through this pointer, so it has to be set before the first row.
  deltas_ = &deltas;
  const RecordPacket* const requests = deltas.requests();
  const RecordPacket* const items = deltas.items();
  // Deleted requests go last, so that line changes of the same call still find their request.
  if (requests)
    for (const DeltaRow& row : requests->changes)
      applyRequest(*requests, row, false);
  if (items)
    for (const DeltaRow& row : items->changes)
      applyItem(*items, row);
  if (requests)
    for (const DeltaRow& row : requests->changes)
      applyRequest(*requests, row, true);
  // In the same transaction: what another instance keeps of these requests is old from now on.
  for (const RequestKey& key : changed_)
    if (!dropped_.contains(key)) RequestVersions::move(sql_, key.branch, key.number);
  // A request can be in both lists, when its lines changed and it was then deleted. The loop above
  // passed over it, so its version is dropped and not moved first.
  for (const RequestKey& key : dropped_)
    RequestVersions::drop(sql_, key.branch, key.number);
  // First in order of applying, not in the log: where a deletion comes before a change of another
  // request, the changed request's key is returned.
  return firstKey_;
}

void DeltaApplier::applyRequest(const RecordPacket& delta, const DeltaRow& row, bool deletions) {
  // apply goes through the log twice, and each pass leaves the other pass's rows alone.
  if ((row.state == TRowState::Deleted) != deletions) return;
  if (row.state == TRowState::Unchanged) return;
  checkRowShape(row);
  if (row.original.isValid()) checkWidths(delta, row.original, requestColumns());
  if (row.state == TRowState::Inserted) {
    const RequestKey key = insertRequest(delta, row);
    if (firstKey_.isEmpty()) firstKey_ = key.text();
    return;
  }
  // The key comes from the original values, since that is what the row is still stored under.
  const RequestKey key{textOf(delta, row.original, kBranch), textOf(delta, row.original, kNumber)};
  if (firstKey_.isEmpty()) firstKey_ = key.text();
  // This refers into requestCache_, so it must not be read after the entry is removed further
  // down.
  const Stored& stored = existingRequest(key);
  const QString what = QStringLiteral("A solicitação %1/%2").arg(key.branch, key.number);
  checkUnchanged(delta, row.original, stored, requestColumns(), what);

  if (row.state == TRowState::Deleted) {
    // Stricter than checkMayChange, which lets an approving manager change a request in a
    // situation other than P, L or C; a deletion needs P.
    if (stored.value(kSituation).toString() != QLatin1String("P"))
      throw Refusal(QStringLiteral("%1 não está pendente e não pode ser excluída.").arg(what));
    checkMayChange(stored, key);
    // Naming two of the key columns, without the product, takes all lines of the request at once.
    // They go first, so that no statement leaves lines without their request.
    sql_.run(itemStatements().deleteWhere({kBranch, kNumber}), {key.branch, key.number});
    sql_.run(requestStatements().deleteWhere(), {key.branch, key.number});
    // A second deletion of the same request in this log then misses the cache, finds no row and is
    // refused.
    requestCache_.remove(key.text());
    dropped_.append(key);
    return;
  }

  checkMayChange(stored, key);
  checkWidths(delta, row.values, requestColumns());
  checkReferences(delta, row, false);
  QStringList changed;
  QVariantList values;
  for (const StoredColumn& column : requestColumns()) {
    const int index = fieldOf(delta, column.name);
    if (index < 0) continue;
    const QVariant before = row.original.value(delta.fields, index);
    const QVariant after = row.values.value(delta.fields, index);
    if (sameValue(column.type, before, after)) continue;
    // A column the client may not set can still be in the packet, as long as its value is the same
    // before and after.
    if (column.role != ColumnRole::Client)
      throw Refusal(
          QStringLiteral("O campo %1 de uma solicitação não pode ser alterado.").arg(column.name));
    changed.append(column.name);
    values.append(sql_.bindable(column.type, after));
  }
  // A row marked as modified in which nothing differs runs no statement and gives the request no
  // new version.
  if (changed.isEmpty()) return;
  // The key follows the new values, as WHERE follows SET: with two changed columns the list is
  // value, value, branch, number.
  values << key.branch << key.number;
  sql_.run(requestStatements().updateByKey(changed), values);
  // The cached copy is old now. The next row on this request, such as one of its lines, loads it
  // again and is judged by what the update left.
  requestCache_.remove(key.text());
  noteChanged(key);
}

// Finishes the checks on the row before it takes a number, then tries numbers until one can be
// stored. The bound list is built once, with the number's place left open, and serves each try.
DeltaApplier::RequestKey DeltaApplier::insertRequest(const RecordPacket& delta,
                                                     const DeltaRow& row) {
  const Row& values = row.values;
  checkWidths(delta, values, requestColumns());
  const QString branch = textOf(delta, values, kBranch);
  if (branch.isEmpty())
    throw Refusal(QStringLiteral("A filial solicitante da nova solicitação não foi informada."));
  if (!textOf(delta, values, kNumber).isEmpty())
    throw Refusal(QStringLiteral("O número de uma nova solicitação é dado pelo servidor."));
  const QString raiser = textOf(delta, values, kRaiser);
  if (!raiser.isEmpty() && raiser != operator_)
    throw Refusal(
        QStringLiteral("Uma solicitação só pode ser lançada em nome do operador que a lança."));
  const QString situation = textOf(delta, values, kSituation);
  if (!situation.isEmpty() && situation != QLatin1String("P"))
    throw Refusal(
        QStringLiteral("Uma nova solicitação começa pendente (campo %1).").arg(kSituation));
  // The release and conclusion dates and the information text are given later, by the server;
  // the request date is the server's clock whatever the client sent.
  for (const StoredColumn& column : requestColumns()) {
    if (column.role != ColumnRole::Server || column.name == kSituation || column.name == kRaiser ||
        column.name == QLatin1String("DTSOLISUPRI"))
      continue;
    // Judged by its text: null and empty pass as not given, while a number 0 has the text "0" and
    // is refused.
    const QVariant given = valueOf(delta, values, column.name);
    if (given.isValid() && !given.toString().isEmpty())
      throw Refusal(QStringLiteral("O campo %1 de uma nova solicitação é dado pelo servidor.")
                        .arg(column.name));
  }

  checkReferences(delta, DeltaRow{TRowState::Inserted, values, {}}, false);
  // checkReferences leaves the raiser out and the client may leave it empty, so the operator that
  // will be stored is looked up here.
  checkReference(kRaiser, operator_);
  static const QString insert = [] {
    QStringList names;
    for (const StoredColumn& column : requestColumns())
      if (storedOnInsert(column)) names.append(column.name);
    return requestStatements().insert(names);
  }();
  // Found by address, which works because `row` is a reference into the log itself. With a copy
  // this would be null and the values would be bound below instead.
  const QVariantList* given = deltas_->boundForInsert(&row);
  QVariantList bound;
  bound.reserve(requestColumns().size());
  qsizetype numberAt = -1;
  for (qsizetype i = 0; i < requestColumns().size(); ++i) {
    const StoredColumn& column = requestColumns()[i];
    // From here the two positions part: if the third column is skipped, the fourth is still
    // given->at(3) but lands in bound[2]. That is why the number's place is remembered on its own.
    if (!storedOnInsert(column)) continue;
    if (given && column.role == ColumnRole::Client)
      bound.append(given->at(i));
    else if (column.name == kBranch)
      bound.append(branch);
    else if (column.name == kNumber) {
      numberAt = bound.size();
      bound.append(QVariant());  // below
    } else if (column.name == kSituation)
      bound.append(QStringLiteral("P"));
    else if (column.name == kRaiser)
      bound.append(sql_.bindable(column.type, operator_));
    else if (column.name == QLatin1String("DTSOLISUPRI"))
      bound.append(requestDate_);
    else
      bound.append(sql_.bindable(column.type, valueOf(delta, values, column.name)));
  }
  // Numbers stored by other means (imported data) are skipped, never given twice.
  RequestKey key{branch, {}};
  // Ends when a number is stored or takeNumber refuses. If 42 is already in the table, the row is
  // tried again with the next number taken; only bound[numberAt] changes.
  for (;;) {
    key.number = takeNumber(branch);
    bound[numberAt] = key.number;
    if (insertTellsTaken_) {
      if (insertUnlessTaken(insert, bound)) break;
      continue;
    }
    if (requestExists(key)) continue;
    // Noted before the insert, so that the number is given back also when this statement fails.
    numbersTaken_.append(key);
    sql_.run(insert, bound);
    break;
  }
  // A number refused as already stored does not get here, so it is not given back to be tried
  // again.
  if (insertTellsTaken_) numbersTaken_.append(key);
  // Lines that come with an empty number find their request in this list, which is why requests
  // are inserted before items are applied.
  newRequests_.append(key);
  noteChanged(key);
  return key;
}

QString DeltaApplier::takeNumber(const QString& branch) {
  // 42 becomes "0000000042". Padding does not shorten, so the first number past 9999999999 has 11
  // characters and shows that the branch has run out.
  const QString number = QString::number(numbers_.take(sql_, branch)).rightJustified(10, u'0');
  if (number.size() > 10)
    throw Refusal(
        QStringLiteral("Os números de solicitação da filial %1 se esgotaram.").arg(branch));
  return number;
}

bool DeltaApplier::insertUnlessTaken(const QString& insert, const QVariantList& bound) {
  try {
    sql_.run(insert, bound);
    return true;
  } catch (const DatabaseFailure& failure) {
    // Only a key that is already stored is an answer; any other failure goes on to the caller and
    // ends the confirm.
    if (!failure.keyTaken()) throw;
    return false;
  }
}

void DeltaApplier::applyItem(const RecordPacket& delta, const DeltaRow& row) {
  if (row.state == TRowState::Unchanged) return;
  checkRowShape(row);
  if (row.original.isValid()) checkWidths(delta, row.original, itemColumns());
  if (row.values.isValid()) checkWidths(delta, row.values, itemColumns());
  checkReferences(delta, row, true);
  // An existing line is sought under the key the client read, not under the one it may have
  // changed it to.
  const Row& keyRow = row.state == TRowState::Inserted ? row.values : row.original;
  RequestKey key{textOf(delta, keyRow, kBranch), textOf(delta, keyRow, kNumber)};
  const QString product = textOf(delta, keyRow, kProduct);
  bool ofNewRequest = false;
  if (row.state == TRowState::Inserted && key.number.isEmpty()) {
    // Lines of a request that this call creates carry its still-empty number.
    QList<RequestKey> candidates;
    for (const RequestKey& created : newRequests_)
      if (key.branch.isEmpty() || created.branch == key.branch) candidates.append(created);
    // Exactly one request must fit. With new requests in branches 0001 and 0002, a line of 0001
    // finds its own, while a line without a branch fits both and is refused, as is any such line
    // when two new requests share its branch.
    if (candidates.size() != 1)
      throw Refusal(
          QStringLiteral("A linha do produto %1 não pertence a nenhuma solicitação.").arg(product));
    key = candidates.first();
    ofNewRequest = true;
  }
  if (firstKey_.isEmpty()) firstKey_ = key.text();
  const QString what = QStringLiteral("A linha do produto %1 da solicitação %2/%3")
                           .arg(product, key.branch, key.number);
  // A request this call has just inserted is known to be pending and raised by this operator, so
  // it is not loaded for the check.
  if (!ofNewRequest) checkMayChange(existingRequest(key), key);

  if (row.state == TRowState::Inserted) {
    checkWidths(delta, row.values, itemColumns());
    if (product.isEmpty()) throw Refusal(QStringLiteral("Uma linha de item não traz o produto."));
    const auto taken = [&] {
      return Refusal(QStringLiteral("O produto %1 já consta da solicitação %2/%3.")
                         .arg(product, key.branch, key.number));
    };
    // Rows inserted earlier in the transaction count too, so the same product twice in one log is
    // refused at the second line.
    if (!insertTellsTaken_ && itemExists(key, product)) throw taken();
    static const QString insert = itemStatements().insert(namesOf(itemColumns()));
    const QVariantList* given = deltas_->boundForInsert(&row);
    QVariantList bound;
    bound.reserve(itemColumns().size());
    // All item columns are stored, so unlike in insertRequest the position in `bound` is the
    // column's own.
    for (qsizetype i = 0; i < itemColumns().size(); ++i) {
      const StoredColumn& column = itemColumns()[i];
      // The key found above takes precedence over the bound values, because a line of a new
      // request still has an empty number there.
      if (column.name == kBranch)
        bound.append(key.branch);
      else if (column.name == kNumber)
        bound.append(key.number);
      else if (given)
        bound.append(given->at(i));
      else
        bound.append(sql_.bindable(column.type, valueOf(delta, row.values, column.name)));
    }
    if (insertTellsTaken_) {
      if (!insertUnlessTaken(insert, bound)) throw taken();
    } else {
      sql_.run(insert, bound);
    }
    noteChanged(key);
    return;
  }

  const std::optional<Stored> stored = loadItem(key, product);
  if (!stored) throw Refusal(QStringLiteral("%1 não existe mais.").arg(what));
  checkUnchanged(delta, row.original, *stored, itemColumns(), what);
  if (row.state == TRowState::Deleted) {
    sql_.run(itemStatements().deleteWhere(), {key.branch, key.number, product});
    noteChanged(key);
    return;
  }
  checkWidths(delta, row.values, itemColumns());
  // These fields are required of the packet, so empty text here is an empty value and not a
  // missing field; clearing the number is refused like changing it.
  if (textOf(delta, row.values, kBranch) != key.branch ||
      textOf(delta, row.values, kNumber) != key.number)
    throw Refusal(QStringLiteral("%1 não pode mudar de solicitação.").arg(what));
  const QString newProduct = textOf(delta, row.values, kProduct);
  if (newProduct.isEmpty()) throw Refusal(QStringLiteral("Uma linha de item não traz o produto."));
  // Asked only when the product changes, since otherwise the line would find itself.
  if (newProduct != product && itemExists(key, newProduct))
    throw Refusal(QStringLiteral("O produto %1 já consta da solicitação %2/%3.")
                      .arg(newProduct, key.branch, key.number));
  QStringList changed;
  QVariantList values;
  for (const StoredColumn& column : itemColumns()) {
    const int index = fieldOf(delta, column.name);
    if (index < 0 || column.name == kBranch || column.name == kNumber) continue;
    const QVariant after = row.values.value(delta.fields, index);
    if (sameValue(column.type, row.original.value(delta.fields, index), after)) continue;
    changed.append(column.name);
    values.append(sql_.bindable(column.type, after));
  }
  if (changed.isEmpty()) return;
  // The old product closes the key, although the new one may be among the changed values: changing
  // A to B sets B where the product is still A.
  values << key.branch << key.number << product;
  sql_.run(itemStatements().updateByKey(changed), values);
  noteChanged(key);
}

void DeltaApplier::noteChanged(const RequestKey& key) {
  // Ten changed lines of one request move its version once.
  if (!changed_.contains(key)) changed_.append(key);
}

bool DeltaApplier::requestExists(const RequestKey& key) {
  // One column is enough, as only the presence of a row counts.
  static const QString select = requestStatements().selectByKey({kBranch});
  return sql_.run(select, {key.branch, key.number}).next();
}

bool DeltaApplier::itemExists(const RequestKey& key, const QString& product) {
  static const QString select = itemStatements().selectByKey({kBranch});
  return sql_.run(select, {key.branch, key.number, product}).next();
}

std::optional<DeltaApplier::Stored> DeltaApplier::loadRequest(const RequestKey& key) {
  static const QString select = requestStatements().selectByKey(namesOf(requestColumns()));
  Statement query = sql_.run(select, {key.branch, key.number});
  if (!query.next()) return std::nullopt;
  Stored stored;
  // Values are read by position, so the select and this loop must both follow requestColumns().
  // Sql::readable comes before the comparison with packet values in sameValue.
  for (int i = 0; i < requestColumns().size(); ++i)
    stored.insert(requestColumns()[i].name,
                  Sql::readable(requestColumns()[i].type, query.value(i)));
  return stored;
}

std::optional<DeltaApplier::Stored> DeltaApplier::loadItem(const RequestKey& key,
                                                           const QString& product) {
  static const QString select = itemStatements().selectByKey(namesOf(itemColumns()));
  // Lines are not cached: a line touched twice in one log is compared the second time with what
  // the first change left.
  Statement query = sql_.run(select, {key.branch, key.number, product});
  if (!query.next()) return std::nullopt;
  Stored stored;
  for (int i = 0; i < itemColumns().size(); ++i)
    stored.insert(itemColumns()[i].name, Sql::readable(itemColumns()[i].type, query.value(i)));
  return stored;
}

const DeltaApplier::Stored& DeltaApplier::existingRequest(const RequestKey& key) {
  // Only requests that exist are kept. The reference returned is good until the cache is next
  // added to or has an entry removed, so callers use it at once.
  auto cached = requestCache_.find(key.text());
  if (cached != requestCache_.end()) return *cached;
  const std::optional<Stored> stored = loadRequest(key);
  if (!stored)
    throw Refusal(
        QStringLiteral("A solicitação %1/%2 não existe (foi excluída por outro usuário?).")
            .arg(key.branch, key.number));
  return *requestCache_.insert(key.text(), *stored);
}

bool DeltaApplier::isApprovingManager(const QString& supplier) {
  // Without a supplier or an operator there is no pair to look for, so no query is run.
  if (supplier.isEmpty() || operator_.isEmpty()) return false;
  return sql_
      .run(QStringLiteral(
               "SELECT 1 FROM OPERAPROVSUPRI WHERE CDFORNECED = ? AND CDGERENTEAPROV = ?"),
           {supplier, operator_})
      .next();
}

void DeltaApplier::checkReferences(const RecordPacket& delta, const DeltaRow& row, bool items) {
  if (row.state != TRowState::Inserted && row.state != TRowState::Modified) return;
  for (const StoredColumn& column : items ? itemColumns() : requestColumns()) {
    // A line's branch and number name its request, checked as such; the raising operator of a
    // new request is the caller, checked when it is inserted.
    if (!referenceOf(column.name) || (items && column.name != kProduct) || column.name == kRaiser)
      continue;
    const int index = fieldOf(delta, column.name);
    if (index < 0) continue;
    const QString code = row.values.text(delta.fields, index);
    if (code.isEmpty()) continue;
    // A code left as it was is not looked up again, so a request whose cost centre has since left
    // its table can still have other fields changed.
    if (row.state == TRowState::Modified && code == row.original.text(delta.fields, index))
      continue;
    checkReference(column.name, code);
  }
}

void DeltaApplier::checkReference(const QString& column, const QString& code) {
  const ReferenceCheck* reference = referenceOf(column);
  if (!reference) return;
  // The line break keeps column and code apart, so two different pairs cannot run together into
  // the same text.
  const QString known = column + QLatin1Char('\n') + code;
  if (knownReferences_.contains(known)) return;
  if (!sql_.run(reference->select, {code}).next())
    throw Refusal(QStringLiteral("Campo %1: o código \"%2\" não está cadastrado (%3).")
                      .arg(column, code, reference->what));
  // Reached only for a code that was found, so twenty lines with the same product cost one query.
  knownReferences_.insert(known);
}

void DeltaApplier::checkMayChange(const Stored& request, const RequestKey& key) {
  const QString situation = request.value(kSituation).toString();
  if (situation == QLatin1String("L")) throw Refusal(QStringLiteral("Solicitação está Liberada."));
  if (situation == QLatin1String("C")) throw Refusal(QStringLiteral("Solicitação está Concluída."));
  const bool manager = isApprovingManager(request.value(kSupplier).toString());
  // Without the first test, an empty operator would match a request whose raiser is empty.
  const bool raiser = !operator_.isEmpty() && request.value(kRaiser).toString() == operator_;
  // The approving manager of the supplier may change whatever is not L or C; the raiser only what
  // is still P.
  if (manager || (situation == QLatin1String("P") && raiser)) return;
  throw Refusal(
      QStringLiteral("Operador não tem permissão para alterar a solicitação de suprimento."));
}

void DeltaApplier::checkUnchanged(const RecordPacket& delta, const Row& original,
                                  const Stored& stored, const QList<StoredColumn>& columns,
                                  const QString& what) {
  // Compares what the client read with what is stored now: if it read 5 and the row holds 7, the
  // change is refused rather than written over the 7. Only columns the packet carries are
  // compared, with the tolerance of sameValue.
  for (const StoredColumn& column : columns) {
    const int index = fieldOf(delta, column.name);
    if (index < 0) continue;
    if (!sameValue(column.type, original.value(delta.fields, index), stored.value(column.name)))
      throw Refusal(
          QStringLiteral("%1 foi alterada por outro usuário desde que foi lida (campo %2). "
                         "Atualize a lista e tente de novo.")
              .arg(what, column.name));
  }
}

}  // namespace rqm::appserver
