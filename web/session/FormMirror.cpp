/*
 * Keeps the shown forms in the order they were shown, each with the state last handed out for the
 * page. show() and hide() edit that list; picture() and changes() read every form afresh through
 * stateOf() and store the result in `sent`. Both also empty hidden_, so what they return must
 * reach the page: a lost result is not repeated by the next changes(), only by a new picture().
 */
#include "web/session/FormMirror.h"

#include <QJsonArray>
#include <functional>

#include "host/forms/Menus.h"
#include "host/forms/TForm.h"

namespace rqm::web {

namespace {

// Flattens the menu tree into one object keyed by item name, so two items of the same name in a
// form would share one entry.
void collectMenuItems(const TMenuItem& parent, QJsonObject& states) {
  for (const TMenuItem* item : parent.ItemList()) {
    states[item->Name()] = menuItemState(*item);
    collectMenuItems(*item, states);
  }
}

// The members of `now` that differ from `before`.
QJsonObject differing(const QJsonObject& now, const QJsonObject& before) {
  // From {text: "1", hint: "x"} to {text: "2"} the result is {text: "2", hint: null}.
  QJsonObject changed;
  for (auto it = now.begin(); it != now.end(); ++it)
    if (before.value(it.key()) != it.value()) changed[it.key()] = it.value();
  // A member that went (a hint taken away, the focus gone) is told as null.
  for (auto it = before.begin(); it != before.end(); ++it)
    if (!now.contains(it.key())) changed[it.key()] = QJsonValue::Null;
  return changed;
}

}  // namespace

// The pointer goes into shown_ and holds only until that list changes.
FormMirror::Shown* FormMirror::entry(const TForm& form) {
  for (Shown& s : shown_)
    if (s.form == &form) return &s;
  return nullptr;
}

const FormMirror::Shown* FormMirror::entry(const TForm& form) const {
  for (const Shown& s : shown_)
    if (s.form == &form) return &s;
  return nullptr;
}

void FormMirror::show(TForm& form, bool modal) {
  if (Shown* s = entry(form)) {
    // A form shown again keeps its place and its sent state; it can become modal but stays so
    // until it is hidden.
    s->modal = s->modal || modal;
    return;
  }
  // The empty `sent` marks a form the page does not know yet; changes() then sends it whole.
  shown_.append(Shown{&form, modal, {}, {}});
  // A form closed and shown again between two changes() is told as opened only, not as closed too.
  hidden_.removeAll(form.Name());
}

void FormMirror::hide(TForm& form) {
  for (int i = 0; i < shown_.size(); ++i)
    if (shown_[i].form == &form) {
      // The name is kept, not the pointer, so changes() need not touch the form after it was
      // hidden. A form that is not shown adds nothing.
      hidden_.append(form.Name());
      shown_.removeAt(i);
      return;
    }
}

bool FormMirror::shows(const TForm& form) const {
  return entry(form) != nullptr;
}

bool FormMirror::modal(const TForm& form) const {
  const Shown* s = entry(form);
  return s && s->modal;
}

TForm* FormMirror::modalTop() const {
  // Searched from the back, so of two modal forms the one shown later wins. Null when none is
  // modal.
  for (auto it = shown_.rbegin(); it != shown_.rend(); ++it)
    if (it->modal) return it->form;
  return nullptr;
}

QList<TForm*> FormMirror::forms() const {
  QList<TForm*> forms;
  for (const Shown& s : shown_)
    forms.append(s.form);
  return forms;
}

TForm* FormMirror::find(const QString& name) const {
  for (const Shown& s : shown_)
    if (s.form->Name() == name) return s.form;
  return nullptr;
}

GridViewport& FormMirror::viewport(const TForm& form, const QString& grid) {
  // The form must be shown, as the entry is not checked. A grid asked for the first time gets a
  // default viewport.
  return entry(form)->viewports[grid];
}

// Not a plain read: for a grid, controlState() corrects the viewport kept in `shown` and paints
// the grid.
QJsonObject FormMirror::stateOf(Shown& shown) {
  TForm& form = *shown.form;
  QJsonObject controls, menus;
  for (TComponent* component : form.Components()) {
    if (auto* control = dynamic_cast<TControl*>(component)) {
      GridViewport* viewport =
          kindOf(*control) == QLatin1String("grid") ? &shown.viewports[control->Name()] : nullptr;
      controls[control->Name()] = controlState(*control, viewport);
    }
  }
  if (TMainMenu* menu = form.Menu()) collectMenuItems(menu->Items(), menus);
  TControl* focused = form.FocusedControl();
  return QJsonObject{{QStringLiteral("caption"), form.Caption()},
                     {QStringLiteral("focus"), focused ? focused->Name() : QString()},
                     {QStringLiteral("controls"), controls},
                     {QStringLiteral("menus"), menus}};
}

QJsonObject FormMirror::picture() {
  QJsonArray forms;
  for (Shown& s : shown_) {
    // Only what stateOf() gives is remembered. The declaration, name and modal flag added below
    // are not compared by changes().
    s.sent = stateOf(s);
    QJsonObject json = s.sent;
    json[QStringLiteral("declaration")] = formDeclaration(*s.form);
    json[QStringLiteral("name")] = s.form->Name();
    json[QStringLiteral("modal")] = s.modal;
    forms.append(json);
  }
  // Closed forms are missing from a full picture already, so they need no telling.
  hidden_.clear();
  return QJsonObject{{QStringLiteral("type"), QStringLiteral("picture")},
                     {QStringLiteral("forms"), forms}};
}

QJsonObject FormMirror::changes() {
  QJsonArray opened, changed;
  for (Shown& s : shown_) {
    const QJsonObject now = stateOf(s);
    // stateOf() gives four members even for a bare form, so an empty `sent` can only mean never
    // sent.
    if (s.sent.isEmpty()) {
      QJsonObject json = now;
      json[QStringLiteral("declaration")] = formDeclaration(*s.form);
      json[QStringLiteral("name")] = s.form->Name();
      json[QStringLiteral("modal")] = s.modal;
      opened.append(json);
      s.sent = now;
      continue;
    }
    QJsonObject delta;
    for (const char* key : {"caption", "focus"}) {
      const QString k = QLatin1String(key);
      if (now.value(k) != s.sent.value(k)) delta[k] = now.value(k);
    }
    // Compared control by control and member by member: a new text in one field gives only
    // {"controls": {that field: {"text": ...}}}. A control not sent before is compared with an
    // empty object and so goes whole.
    for (const char* key : {"controls", "menus"}) {
      const QString k = QLatin1String(key);
      const QJsonObject before = s.sent.value(k).toObject();
      QJsonObject parts;
      const QJsonObject current = now.value(k).toObject();
      for (auto it = current.begin(); it != current.end(); ++it) {
        const QJsonObject part = it.value().toObject();
        const QJsonObject diff = differing(part, before.value(it.key()).toObject());
        if (!diff.isEmpty()) parts[it.key()] = diff;
      }
      if (!parts.isEmpty()) delta[k] = parts;
    }
    s.sent = now;
    if (!delta.isEmpty()) {
      delta[QStringLiteral("name")] = s.form->Name();
      changed.append(delta);
    }
  }
  QJsonObject json;
  if (!opened.isEmpty()) json[QStringLiteral("opened")] = opened;
  if (!changed.isEmpty()) json[QStringLiteral("forms")] = changed;
  if (!hidden_.isEmpty()) json[QStringLiteral("closed")] = QJsonArray::fromStringList(hidden_);
  hidden_.clear();
  // Added last, so that an empty object still means nothing changed.
  if (!json.isEmpty()) json[QStringLiteral("type")] = QStringLiteral("changes");
  return json;
}

}  // namespace rqm::web
