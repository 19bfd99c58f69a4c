/*
 * Both constructors pass their rows to build(), which chains a source model, a filtering proxy and
 * a table. The model keeps the rows in the order offered, so a source row number is also an index
 * into the request's rows and into keys_. The table speaks in visible rows, which shift as the
 * filter changes, so row numbers are mapped through the proxy before they reach the model or the
 * caller. Keyboard events of the filter box and the table pass through one event filter, so a
 * person can type and move without changing focus.
 */
#include "shell/SearchDialog.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace rqm::shell {

// A current row outside the offered rows, such as -1, falls back to the first row.
SearchDialog::SearchDialog(const SearchRequest& request, QWidget* parent) : QDialog(parent) {
  build(request.title, request.columns, request.rows, false);
  if (request.currentRow >= 0 && request.currentRow < request.rows.size())
    table_->selectRow(proxy_->mapFromSource(model_->index(request.currentRow, 0)).row());
  else
    selectFirstVisible();
}

// keys_ runs parallel to the rows: keys_[i] belongs to source row i. The check marks are set after
// build() because the items exist only then.
SearchDialog::SearchDialog(const ListPickRequest& request, QWidget* parent) : QDialog(parent) {
  keys_ = request.keys;
  build(request.title, request.columns, request.rows, true);
  for (int row = 0; row < model_->rowCount(); ++row)
    model_->item(row, 0)->setCheckState(
        request.selectedKeys.contains(keys_.value(row)) ? Qt::Checked : Qt::Unchecked);
  selectFirstVisible();
}

void SearchDialog::build(const QString& title, const QList<SearchColumn>& columns,
                         const QList<QStringList>& rows, bool checkable) {
  checkable_ = checkable;
  setObjectName(checkable ? QStringLiteral("listPick") : QStringLiteral("search"));
  setWindowTitle(title.isEmpty() ? QStringLiteral("Pesquisa") : title);
  auto* layout = new QVBoxLayout(this);
  auto* hint = new QLabel(checkable ? QStringLiteral("Digite para filtrar; Espaço marca a linha.")
                                    : QStringLiteral("Digite para filtrar; Enter escolhe a linha."),
                          this);
  layout->addWidget(hint);
  filter_ = new QLineEdit(this);
  filter_->setObjectName(QStringLiteral("filter"));
  filter_->setPlaceholderText(QStringLiteral("Filtrar"));
  filter_->setClearButtonEnabled(true);
  layout->addWidget(filter_);

  model_ = new QStandardItemModel(int(rows.size()), int(columns.size()), this);
  QStringList headers;
  for (const SearchColumn& column : columns)
    headers.append(column.title.isEmpty() ? column.fieldName : column.title);
  model_->setHorizontalHeaderLabels(headers);
  for (int r = 0; r < rows.size(); ++r)
    for (int c = 0; c < columns.size(); ++c) {
      // value(c) gives an empty text when a row has fewer cells than there are columns.
      auto* item = new QStandardItem(rows[r].value(c));
      item->setEditable(false);
      // The mark lives in column 0 alone; markedKeys() and toggleVisibleRow() read it there.
      if (checkable && c == 0) item->setCheckable(true);
      model_->setItem(r, c, item);
    }
  proxy_ = new QSortFilterProxyModel(this);
  proxy_->setSourceModel(model_);
  // Column -1 makes the proxy match the text against every column.
  proxy_->setFilterKeyColumn(-1);
  proxy_->setFilterCaseSensitivity(Qt::CaseInsensitive);

  table_ = new QTableView(this);
  table_->setObjectName(QStringLiteral("rows"));
  table_->setModel(proxy_);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setSelectionMode(QAbstractItemView::SingleSelection);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->verticalHeader()->hide();
  table_->horizontalHeader()->setStretchLastSection(true);
  table_->resizeColumnsToContents();
  table_->setMinimumSize(480, 260);
  layout->addWidget(table_, 1);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)
      ->setText(checkable ? QStringLiteral("Confirmar") : QStringLiteral("Escolher"));
  buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancelar"));
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  connect(filter_, &QLineEdit::textChanged, this, [this](const QString& text) {
    // The text is matched literally, so characters such as * or . have no special meaning. An
    // empty text shows all rows again.
    proxy_->setFilterFixedString(text.trimmed());
    // The filter may have hidden the selected row, so the selection moves to the first row left.
    selectFirstVisible();
  });
  connect(table_, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
    if (checkable_)
      toggleVisibleRow(index.row());
    else
      accept();
  });
  // Both widgets report here because arrows typed in the filter must move the table, and letters
  // typed on the table must reach the filter.
  filter_->installEventFilter(this);
  table_->installEventFilter(this);
  filter_->setFocus();
}

// Returning true swallows the key; false lets the watched widget handle it as usual.
bool SearchDialog::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  const int current = table_->currentIndex().row();
  switch (key->key()) {
    case Qt::Key_Down:
    case Qt::Key_Up:
    case Qt::Key_PageDown:
    case Qt::Key_PageUp:
      if (watched == filter_) {
        const int step = key->key() == Qt::Key_Down       ? 1
                         : key->key() == Qt::Key_Up       ? -1
                         : key->key() == Qt::Key_PageDown ? 10
                                                          : -10;
        // The step is clamped to the visible rows: with 4 rows and row 2 current, Page Down gives
        // 12, cut to 3. With no current row (-1), Down gives 0.
        const int row = qBound(0, current + step, visibleRowCount() - 1);
        if (visibleRowCount() > 0) table_->selectRow(row);
        return true;
      }
      // On the table itself the arrows keep the table's own handling.
      return false;
    case Qt::Key_Space:
      // In a multi-row pick the space marks the row even while the filter has the focus, so it is
      // not typed. In a single-row search, or with no current row, it stays an ordinary character.
      if (checkable_ && current >= 0) {
        toggleVisibleRow(current);
        return true;
      }
      return false;
    default:
      break;
  }
  // Typing on the list goes into the filter.
  if (watched == table_ && !key->text().isEmpty() && key->text().at(0).isPrint()) {
    filter_->setFocus();
    filter_->insert(key->text());
    return true;
  }
  return false;
}

void SearchDialog::selectFirstVisible() {
  if (visibleRowCount() > 0)
    table_->selectRow(0);
  else
    table_->clearSelection();
}

int SearchDialog::visibleRowCount() const {
  return proxy_->rowCount();
}

// Being current is not enough: a row can stay current after its selection is cleared, so both are
// required. The result counts in the offered rows: if the filter leaves source rows 2 and 5,
// picking the second one returns 5. It is empty when no row is selected, even after accept.
std::optional<int> SearchDialog::pickedRow() const {
  const QModelIndex current = table_->currentIndex();
  if (!current.isValid() || !table_->selectionModel()->isRowSelected(current.row(), {}))
    return std::nullopt;
  return proxy_->mapToSource(current).row();
}

// Walks the source model, not the proxy, so marked rows that the filter hides are still returned.
QStringList SearchDialog::markedKeys() const {
  QStringList keys;
  for (int row = 0; row < model_->rowCount(); ++row)
    if (model_->item(row, 0)->checkState() == Qt::Checked) keys.append(keys_.value(row));
  return keys;
}

void SearchDialog::toggleVisibleRow(int visibleRow) {
  const QModelIndex source = proxy_->mapToSource(proxy_->index(visibleRow, 0));
  // A row number outside the visible rows maps to an invalid index and changes nothing.
  if (!source.isValid()) return;
  QStandardItem* item = model_->item(source.row(), 0);
  item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

}  // namespace rqm::shell
