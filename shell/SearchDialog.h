// The search dialogs over the rows the user-interface port receives: one row to pick, or
// several rows to mark; typing filters the rows on every column.
#pragma once

#include <QDialog>
#include <optional>

#include "host/services/UserInterface.h"

class QLineEdit;
class QTableView;
class QStandardItemModel;
class QSortFilterProxyModel;

namespace rqm::shell {

class SearchDialog : public QDialog {
 public:
  // A single-row search: `request.rows` in a list, the data set's current row selected.
  SearchDialog(const SearchRequest& request, QWidget* parent);
  // A multi-row pick: every row with a check mark, the keys of `request.selectedKeys` marked.
  SearchDialog(const ListPickRequest& request, QWidget* parent);

  QLineEdit* filterEdit() const { return filter_; }
  QTableView* table() const { return table_; }
  // The rows a person still sees after filtering.
  int visibleRowCount() const;
  // The picked row of the offered rows (single-row search), after accept.
  std::optional<int> pickedRow() const;
  // The keys of the marked rows, in the order of the rows (multi-row pick).
  QStringList markedKeys() const;
  // Marks or unmarks the row shown at `visibleRow`.
  void toggleVisibleRow(int visibleRow);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void build(const QString& title, const QList<SearchColumn>& columns,
             const QList<QStringList>& rows, bool checkable);
  void selectFirstVisible();

  QLineEdit* filter_ = nullptr;
  QTableView* table_ = nullptr;
  QStandardItemModel* model_ = nullptr;
  QSortFilterProxyModel* proxy_ = nullptr;
  QStringList keys_;
  bool checkable_ = false;
};

}  // namespace rqm::shell
