/*
 * Carries out one operation sent by the page on the model and answers with an empty string, or
 * with a Portuguese message when it is refused. applyToForm checks the text sizes, the form, the
 * modal order and the target's availability, then handles menus, short cuts and closing itself or
 * passes the rest to applyToControl, which hands grids and edits to functions of their own.
 * Refusals return before a User method is called, so a refused operation has not acted on the
 * model. The names, indexes and ranges in the JSON are checked here, before they reach a control.
 */
#include "web/session/PageOperations.h"

#include <QJsonArray>
#include <algorithm>
#include <optional>

#include "host/forms/Events.h"
#include "host/forms/Menus.h"
#include "host/forms/TBtnPesquisa.h"
#include "host/forms/TButtonFlat.h"
#include "host/forms/TCheckBox.h"
#include "host/forms/TComboBox.h"
#include "host/forms/TDBGrid.h"
#include "host/forms/TDBNavigator.h"
#include "host/forms/TEdit.h"
#include "host/forms/TForm.h"
#include "host/forms/TPageControl.h"
#include "host/forms/TRadioGroup.h"
#include "shell/keys/DialogKeys.h"
#include "shell/keys/GridKeys.h"
#include "shell/keys/PageKeys.h"
#include "web/session/FormMirror.h"

namespace rqm::web {

namespace {

// Enter or Escape as the desktop takes them; true when the form took the key.
bool dialogKey(TForm& form, bool enter) {
  // The decision is made first and then performed, so the answer tells what the key meant for the
  // form and not how the button's handler ended.
  const keyboard::DialogKey key = keyboard::dialogKeyOf(form, enter);
  keyboard::perform(form, key);
  return key.taken();
}

QString refusedFor(const QString& op, const QString& control) {
  return QStringLiteral("A operação %1 não se aplica a %2.").arg(op, control);
}

// The controls in the order Tab visits them: those with a tab order of their own in that order,
// the others as they were declared.
QList<TControl*> focusOrder(const TForm& form) {
  QList<TControl*> all;
  for (TComponent* component : form.Components())
    if (auto* control = dynamic_cast<TControl*>(component); control && control->AcceptsFocus())
      all.append(control);
  // Controls with a tab order are sorted among the places they already hold, and the others do not
  // move. For A (none), B (2), C (none), D (1), the places are 1 and 3 and the result is A, D, C,
  // B.
  QList<TControl*> ordered;
  QList<int> places;
  for (int i = 0; i < all.size(); ++i)
    if (all[i]->TabOrder() >= 0) {
      ordered.append(all[i]);
      places.append(i);
    }
  // Stable, so that controls with the same tab order keep the order they were declared in.
  std::stable_sort(ordered.begin(), ordered.end(),
                   [](TControl* a, TControl* b) { return a->TabOrder() < b->TabOrder(); });
  for (int i = 0; i < places.size(); ++i)
    all[places[i]] = ordered[i];
  return all;
}

// Walks the order from `from` in a circle and stops at the first control that can take the focus
// now. When no other can, the focus stays where it is.
void focusNext(TForm& form, TControl& from, bool back) {
  const QList<TControl*> order = focusOrder(form);
  const int at = int(order.indexOf(&from));
  // A control that does not accept focus has no place in the order to start from.
  if (at < 0) return;
  for (int step = 1; step < order.size(); ++step) {
    // Adding the size twice keeps the sum positive when going back, since % would give a negative
    // index otherwise. With 5 controls, going back one from place 0 gives (0 - 1 + 10) % 5 = 4.
    const int i = int((at + (back ? -step : step) + order.size() * 2) % order.size());
    if (order[i]->CanFocus()) {
      order[i]->UserFocus();
      return;
    }
  }
}

// Tab and Shift+Tab, Enter and Escape on a control that takes no typing of its own.
bool moveFocusByKey(TForm& form, TControl& control, const QString& key) {
  if (key == QLatin1String("Enter") || key == QLatin1String("Escape")) {
    dialogKey(form, key == QLatin1String("Enter"));
    // True even when the form has no button for the key: pressing Enter to no effect is no error,
    // and false would make applyToControl refuse it.
    return true;
  }
  if (key != QLatin1String("Tab") && key != QLatin1String("BackTab")) return false;
  focusNext(form, control, key == QLatin1String("BackTab"));
  return true;
}

// Up and Down on a closed combo box pick the item before or after the shown one, as the
// desktop's combo box does (none from an empty one by Up); a pick-only one takes Home and End
// for the first and the last (in an editable one they move the caret). None for another key.
std::optional<int> itemByKey(const TComboBox& combo, const QString& key) {
  const int index = combo.ItemIndex();
  const int count = int(combo.Items().size());
  const bool pickOnly = combo.Style == TComboBoxStyle::csDropDownList;
  // At either end the present index is returned, which still marks the key as taken. With 3 items,
  // Down goes from -1 to 0 and from 2 stays at 2.
  if (key == QLatin1String("Down")) return index + 1 < count ? index + 1 : index;
  if (key == QLatin1String("Up")) return index > 0 ? index - 1 : index;
  // An empty list has no first or last item, so the index is left as it is.
  if (pickOnly && key == QLatin1String("Home")) return count > 0 ? 0 : index;
  if (pickOnly && key == QLatin1String("End")) return count > 0 ? count - 1 : index;
  return std::nullopt;
}

QString applyToEdit(TForm& form, TCustomEdit& edit, const QString& op, const QJsonObject& json) {
  if (op == QLatin1String("type")) {
    const QString text = json.value(QStringLiteral("text")).toString();
    edit.UserType(text);
    // The model sees Enter and Escape (OnKeyPress), then they are the dialog's keys; a memo
    // keeps Enter for its lines.
    const bool enter = text == QString(rqm::keys::Enter);
    const bool escape = text == QString(rqm::keys::Escape);
    if ((enter && !dynamic_cast<TMemo*>(&edit)) || escape) dialogKey(form, enter);
    return {};
  }
  if (op == QLatin1String("clear")) {
    edit.UserClear();
    return {};
  }
  if (op == QLatin1String("select")) {
    auto* combo = dynamic_cast<TComboBox*>(&edit);
    // A missing or non-numeric index becomes -1 and is refused with those out of range.
    const int index = json.value(QStringLiteral("index")).toInt(-1);
    if (!combo || index < 0 || index >= combo->Items().size()) return refusedFor(op, edit.Name());
    combo->UserSelect(index);
    return {};
  }
  if (op == QLatin1String("key")) {
    const QString key = json.value(QStringLiteral("key")).toString();
    if (key == QLatin1String("Tab")) {
      // The model sees the Tab (OnKeyPress), then the focus moves on unless a handler moved it.
      edit.UserType(QString(rqm::keys::Tab));
      if (edit.Focused()) focusNext(form, edit, false);
      return {};
    }
    if (key == QLatin1String("BackTab")) {
      // Unlike Tab, this one is not shown to the control's key handler first.
      focusNext(form, edit, true);
      return {};
    }
    if (auto* combo = dynamic_cast<TComboBox*>(&edit))
      if (const std::optional<int> index = itemByKey(*combo, key)) {
        // Selecting the item already shown is skipped, so a key at the end of the list does not
        // count as a new choice.
        if (*index != combo->ItemIndex()) combo->UserSelect(*index);
        return {};
      }
    return refusedFor(op + QLatin1Char(' ') + key, edit.Name());
  }
  return refusedFor(op, edit.Name());
}

QString applyToGrid(TDBGrid& grid, GridViewport& viewport, const QString& op,
                    const QJsonObject& json) {
  if (op == QLatin1String("type")) {
    grid.UserType(json.value(QStringLiteral("text")).toString());
    return {};
  }
  if (op == QLatin1String("cell")) {
    const int row = json.value(QStringLiteral("row")).toInt(-1);
    const int column = json.value(QStringLiteral("column")).toInt(-1);
    // The range is tested before Columns(column) is read, and a hidden column is refused because
    // nobody could have clicked it.
    if (row < 0 || row >= grid.RowCount() || column < 0 || column >= grid.ColumnCount() ||
        !grid.Columns(column).Visible)
      return QStringLiteral("A célula %1, %2 não existe na grade %3.")
          .arg(row)
          .arg(column)
          .arg(grid.Name());
    grid.UserSelectCell(row, column);
    return {};
  }
  if (op == QLatin1String("ellipsis")) {
    grid.UserEditButtonClick();
    return {};
  }
  if (op == QLatin1String("viewport")) {
    // Only the lower bound is set here. The upper one depends on the row count at the time of the
    // next picture, where gridState also moves `first` again if the current row would be out of
    // sight.
    viewport.first = qMax(0, json.value(QStringLiteral("first")).toInt());
    viewport.count = qBound(1, json.value(QStringLiteral("count")).toInt(12), 200);
    return {};
  }
  if (op == QLatin1String("key")) {
    const QString key = json.value(QStringLiteral("key")).toString();
    const std::optional<keyboard::GridKey> gridKey = keyboard::gridKeyNamed(key);
    if (!gridKey) return refusedFor(op + QLatin1Char(' ') + key, grid.Name());
    keyboard::takeGridKey(grid, *gridKey, json.value(QStringLiteral("ctrl")).toBool(),
                          viewport.count);
    return {};
  }
  return refusedFor(op, grid.Name());
}

QString applyToControl(TForm& form, TControl& control, FormMirror& mirror, const QString& op,
                       const QJsonObject& json) {
  // Focus means the same for all controls, so it is settled before the branches by class.
  if (op == QLatin1String("focus")) {
    if (!control.AcceptsFocus()) return refusedFor(op, control.Name());
    control.UserFocus();
    return {};
  }
  // Grids and edits leave before the general "key" branch below because they have keys of their
  // own; reaching that branch first would turn their arrows into refusals.
  if (auto* grid = dynamic_cast<TDBGrid*>(&control))
    return applyToGrid(*grid, mirror.viewport(form, grid->Name()), op, json);
  if (auto* edit = dynamic_cast<TCustomEdit*>(&control)) return applyToEdit(form, *edit, op, json);
  if (op == QLatin1String("key")) {
    if (!moveFocusByKey(form, control, json.value(QStringLiteral("key")).toString()))
      return refusedFor(op, control.Name());
    return {};
  }
  if (auto* button = dynamic_cast<TButtonFlat*>(&control)) {
    if (op != QLatin1String("click")) return refusedFor(op, control.Name());
    button->UserClick();
    return {};
  }
  if (auto* box = dynamic_cast<TCheckBox*>(&control)) {
    if (op == QLatin1String("click")) {
      box->UserClick();
      return {};
    }
    // A "checked" that is missing or not a boolean is refused, where toBool() would quietly have
    // read it as false.
    if (op == QLatin1String("check") && json.value(QStringLiteral("checked")).isBool()) {
      box->UserCheck(json.value(QStringLiteral("checked")).toBool());
      return {};
    }
    return refusedFor(op, control.Name());
  }
  if (auto* radio = dynamic_cast<TRadioButton*>(&control)) {
    if (op != QLatin1String("click")) return refusedFor(op, control.Name());
    radio->UserClick();
    return {};
  }
  if (auto* group = dynamic_cast<TRadioGroup*>(&control)) {
    // Read before the operation is known, which does no harm: the test below refuses both another
    // operation and a bad index.
    const int index = json.value(QStringLiteral("index")).toInt(-1);
    if (op != QLatin1String("select") || index < 0 || index >= group->Items().size())
      return refusedFor(op, control.Name());
    group->UserSelect(index);
    return {};
  }
  if (auto* pages = dynamic_cast<TPageControl*>(&control)) {
    if (op != QLatin1String("page")) return refusedFor(op, control.Name());
    const QString name = json.value(QStringLiteral("page")).toString();
    for (TTabSheet* page : pages->Pages())
      if (page->Name() == name) {
        pages->UserSelectPage(page);
        return {};
      }
    return QStringLiteral("A página %1 não existe em %2.").arg(name, control.Name());
  }
  if (auto* navigator = dynamic_cast<TDBNavigator*>(&control)) {
    const int button = json.value(QStringLiteral("button")).toInt(-1);
    // The number is checked before it is cast, so TNavigateBtn holds only a button from nbFirst to
    // nbRefresh.
    if (op != QLatin1String("navigate") || button < nbFirst || button > nbRefresh)
      return refusedFor(op, control.Name());
    navigator->UserClick(TNavigateBtn(button));
    return {};
  }
  return refusedFor(op, control.Name());
}

// Depth first, and the first item of that name wins; the root passed in is not compared itself.
TMenuItem* findMenuItem(TMenuItem& parent, const QString& name) {
  for (TMenuItem* item : parent.ItemList()) {
    if (item->Name() == name) return item;
    if (TMenuItem* found = findMenuItem(*item, name)) return found;
  }
  return nullptr;
}

// The limit covers names as well as typed text, counted in QString's 16-bit units. A string of
// exactly kMaxTypedChars passes.
bool tooLong(const QJsonObject& op) {
  for (auto it = op.begin(); it != op.end(); ++it)
    if (it.value().isString() && it.value().toString().size() > kMaxTypedChars) return true;
  return false;
}

// Ctrl+PgDown, Ctrl+PgUp, Ctrl+Tab and Ctrl+Shift+Tab: the step they take, 0 for another key.
int pageStepOf(const QString& key, bool& tabKey) {
  // Expects a normalized short cut, in lower case. `tabKey` is set for every key, because shortCut
  // has to tell the Tab pair, which may leave a control, from the page pair, which does not.
  tabKey = key == QLatin1String("ctrl+tab") || key == QLatin1String("ctrl+shift+tab");
  if (key == QLatin1String("ctrl+pagedown") || key == QLatin1String("ctrl+tab")) return 1;
  if (key == QLatin1String("ctrl+pageup") || key == QLatin1String("ctrl+shift+tab")) return -1;
  return 0;
}

// A short cut: the form's menu first, then the desktop's page, dialog, search and button keys.
void shortCut(TForm& form, const QString& keys) {
  // A menu item that takes the keys ends the matter, so a form can give F4 or an Alt letter its
  // own meaning. There is no answer to the page: keys that match nothing are ignored, not refused.
  if (form.UserShortCut(keys)) return;
  const QString key = rqm::normalizedShortCut(keys);
  bool tabKey = false;
  if (const int step = pageStepOf(key, tabKey)) {
    TControl* focused = form.FocusedControl();
    // Ctrl+Shift+Tab in a memo gives step -1 and so goes back one control, while Ctrl+PgDown in
    // the same memo still turns the page.
    if (tabKey && focused && keyboard::usesTab(*focused)) {
      focusNext(form, *focused, step < 0);
    } else if (TPageControl* pages = keyboard::pagesFor(form, focused)) {
      if (TTabSheet* page = keyboard::nextPage(*pages, step))
        keyboard::selectPageByKey(form, *pages, *page);
    }
  } else if (key == rqm::normalizedShortCut(QStringLiteral("Ctrl+Enter"))) {
    dialogKey(form, true);
  } else if (key == rqm::normalizedShortCut(QStringLiteral("F4")) ||
             key == rqm::normalizedShortCut(QStringLiteral("Alt+Down"))) {
    if (TControl* focused = form.FocusedControl())
      if (TBtnPesquisa* search = keyboard::searchOf(form, *focused)) search->UserClick();
  } else if (keys.size() == 5 && keys.startsWith(QLatin1String("Alt+"), Qt::CaseInsensitive)) {
    // The test above leaves exactly one character after "Alt+", as in "Alt+C", and that last one
    // is the letter to look for.
    if (TButtonFlat* button = keyboard::buttonMarked(form, keys.back())) button->UserClick();
  }
}

QString applyToForm(const QJsonObject& op, FormMirror& mirror) {
  const QString kind = op.value(QStringLiteral("op")).toString();
  // Comes before the names are read, since the messages below repeat them.
  if (tooLong(op)) return QStringLiteral("Texto grande demais: recusado.");
  const QString formName = op.value(QStringLiteral("form")).toString();
  TForm* form = mirror.find(formName);
  if (!form) return QStringLiteral("O formulário %1 não está aberto.").arg(formName);
  // Scrolling a grid is the view's own and may come from a form behind a modal one.
  if (TForm* top = mirror.modalTop(); top && top != form && kind != QLatin1String("viewport"))
    return QStringLiteral("O formulário %1 está atrás de %2, que está aberto.")
        .arg(formName, top->Name());
  if (kind == QLatin1String("menu")) {
    const QString name = op.value(QStringLiteral("item")).toString();
    TMenuItem* item = form->Menu() ? findMenuItem(form->Menu()->Items(), name) : nullptr;
    // A separator has a name but nothing to choose, so it is answered as if it did not exist.
    if (!item || item->IsSeparator())
      return QStringLiteral("O menu %1 não existe em %2.").arg(name, formName);
    // The parents count too: an enabled item in a disabled or hidden submenu could not be reached
    // on the desktop.
    if (!item->Enabled() || !item->EnabledInParents() || !item->VisibleInParents())
      return QStringLiteral("O menu %1 não está disponível agora.").arg(name);
    // Has to be taken before the click, whose handler may change the pages; both steps below
    // compare with it.
    const keyboard::ActivePages pagesBefore = keyboard::activePages(*form);
    item->UserClick();
    keyboard::followChosenPages(*form, pagesBefore);
    // The page shown took the focus away and none of its controls may take it: on the desktop
    // the focus goes on to the next widget, the page tabs; here too.
    if (!form->FocusedControl())
      for (const auto& [pages, was] : pagesBefore)
        if (pages->ActivePage() != was && pages->CanFocus() && pages->UserFocus()) break;
    return {};
  }
  if (kind == QLatin1String("shortcut")) {
    shortCut(*form, op.value(QStringLiteral("keys")).toString());
    return {};
  }
  if (kind == QLatin1String("close")) {
    // The close runs inside Dispatch, like an event of the form, and not as a bare call.
    form->Dispatch([form] { form->Close(); });
    return {};
  }
  const QString controlName = op.value(QStringLiteral("control")).toString();
  auto* control = dynamic_cast<TControl*>(form->FindComponent(controlName));
  // An unknown name and a component that is not a control end alike, as the cast gives null for
  // both.
  if (!control) return QStringLiteral("O controle %1 não existe em %2.").arg(controlName, formName);
  // Scrolling is let through for a disabled or hidden grid too, as it changes only the viewport
  // and nothing in the model.
  if (kind != QLatin1String("viewport") && (!control->Showing() || !control->EnabledInParents()))
    return QStringLiteral("O controle %1 não está disponível agora.").arg(controlName);
  return applyToControl(*form, *control, mirror, kind, op);
}

}  // namespace

// The form is looked up again by name afterwards, not kept as a pointer, because the operation
// itself may have closed it. After a refusal there is no focus to repair, as nothing was done.
QString applyOperation(const QJsonObject& op, FormMirror& mirror) {
  const QString refusal = applyToForm(op, mirror);
  // As the desktop's view does once an event is over: a focus left out of sight by a page shown
  // from code goes to the page in sight.
  if (refusal.isEmpty())
    if (TForm* form = mirror.find(op.value(QStringLiteral("form")).toString()))
      keyboard::repairLostFocus(*form);
  return refusal;
}

}  // namespace rqm::web
