/*
 * Turns each call of the user-interface port into a request to the page and its reply into a value
 * the caller can use. Dialogs go through PageSession::ask, which blocks until the person answers
 * or the session ends, so every dialog also has a result for no answer: an empty optional or, for
 * messages, the button Escape stands for. Replies are checked here before they are returned. Forms
 * go through the session's mirror instead, and a modal one keeps handling page messages until it
 * is no longer visible.
 */
#include "web/session/WebUserInterface.h"

#include <QJsonArray>

#include "host/forms/TForm.h"
#include "web/session/PageSession.h"

namespace rqm::web {

namespace {

// There is no default case, so a compiler that warns about unhandled enumerators points out a new
// type; until it is added, it goes out as custom.
QString typeName(TMsgDlgType type) {
  switch (type) {
    case mtWarning:
      return QStringLiteral("warning");
    case mtError:
      return QStringLiteral("error");
    case mtInformation:
      return QStringLiteral("information");
    case mtConfirmation:
      return QStringLiteral("confirmation");
    case mtCustom:
      break;
  }
  return QStringLiteral("custom");
}

// The buttons in the order the desktop shows them, with their captions and results.
QJsonArray buttonsOf(TMsgDlgButtons buttons) {
  // The table's order decides the order on screen, since the set has none: Cancelar and Sim go out
  // as Sim, Cancelar. A button without a row here is never offered. Captions are UTF-8, hence
  // fromUtf8.
  static const struct {
    TMsgDlgBtn button;
    const char* caption;
  } all[] = {{mbYes, "Sim"},         {mbNo, "Não"},       {mbOK, "OK"},
             {mbCancel, "Cancelar"}, {mbAbort, "Anular"}, {mbRetry, "Repetir"},
             {mbIgnore, "Ignorar"},  {mbAll, "Todos"}};
  QJsonArray json;
  for (const auto& b : all)
    if (buttons.testFlag(b.button))
      json.append(QJsonObject{{QStringLiteral("caption"), QString::fromUtf8(b.caption)},
                              {QStringLiteral("result"), rqm::modalResultOf(b.button)}});
  return json;
}

QJsonArray columnsOf(const QList<SearchColumn>& columns) {
  QJsonArray json;
  for (const SearchColumn& c : columns)
    json.append(
        QJsonObject{{QStringLiteral("field"), c.fieldName}, {QStringLiteral("title"), c.title}});
  return json;
}

// Rows carry no field names, so a cell can be matched to its column only by position.
QJsonArray rowsOf(const QList<QStringList>& rows) {
  QJsonArray json;
  for (const QStringList& row : rows)
    json.append(QJsonArray::fromStringList(row));
  return json;
}

// The result a message answered with Escape or closed gives, as the desktop's message box: Cancel,
// else No, else OK. With Sim, Não and Cancelar, Escape must not answer Não: that discards.
int escapeResult(TMsgDlgButtons buttons) {
  // The order of the tests matters. Sim and Não give mrNo; a set with neither Cancel nor No gives
  // mrOk, even when OK is not among its buttons.
  if (buttons.testFlag(mbCancel)) return mrCancel;
  if (buttons.testFlag(mbNo)) return mrNo;
  return mrOk;
}

}  // namespace

void WebUserInterface::showError(const QString& text) {
  showMessage(text, mtError, mbOK);
}

void WebUserInterface::showInformation(const QString& text) {
  showMessage(text, mtInformation, mbOK);
}

int WebUserInterface::showMessage(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons) {
  // Kept because the same list is sent and then used to check the answer.
  const QJsonArray offered = buttonsOf(buttons);
  const std::optional<QJsonObject> answer =
      session_.ask({{QStringLiteral("kind"), QStringLiteral("message")},
                    {QStringLiteral("dlgType"), typeName(type)},
                    {QStringLiteral("text"), text},
                    {QStringLiteral("buttons"), offered}});
  if (!answer) return escapeResult(buttons);
  // A missing or non-numeric result reads as 0 and must match an offered button like any other.
  const int result = answer->value(QStringLiteral("result")).toInt();
  for (const QJsonValue& b : offered)
    if (b.toObject().value(QStringLiteral("result")).toInt() == result) return result;
  return escapeResult(buttons);  // a made-up result counts as closing the message
}

std::optional<int> WebUserInterface::pesquisar(const SearchRequest& request) {
  const std::optional<QJsonObject> answer =
      session_.ask({{QStringLiteral("kind"), QStringLiteral("search")},
                    {QStringLiteral("title"), request.title},
                    {QStringLiteral("columns"), columnsOf(request.columns)},
                    {QStringLiteral("rows"), rowsOf(request.rows)},
                    {QStringLiteral("current"), request.currentRow}});
  if (!answer) return std::nullopt;
  const QJsonValue row = answer->value(QStringLiteral("row"));
  // A reply without a numeric row means nothing was picked.
  if (!row.isDouble()) return std::nullopt;
  // A fraction such as 1.5 becomes -1 and fails the range check. With three rows, 0 to 2 pass and
  // 3 is refused.
  const int picked = row.toInt(-1);
  if (picked < 0 || picked >= request.rows.size()) return std::nullopt;
  return picked;
}

std::optional<QStringList> WebUserInterface::pesquisaLista(const ListPickRequest& request) {
  const std::optional<QJsonObject> answer = session_.ask(
      {{QStringLiteral("kind"), QStringLiteral("pick")},
       {QStringLiteral("title"), request.title},
       {QStringLiteral("columns"), columnsOf(request.columns)},
       {QStringLiteral("rows"), rowsOf(request.rows)},
       {QStringLiteral("keys"), QJsonArray::fromStringList(request.keys)},
       {QStringLiteral("selected"), QJsonArray::fromStringList(request.selectedKeys)}});
  // No keys array means no answer; an empty array is an answer that selects nothing.
  if (!answer || !answer->value(QStringLiteral("keys")).isArray()) return std::nullopt;
  QStringList keys;
  // Only keys that were offered, each once, in the list's order.
  const QJsonArray chosen = answer->value(QStringLiteral("keys")).toArray();
  // Walks the offered keys, not the reply: with A, B, C offered, a reply of C, X, A, C yields A,
  // C.
  for (const QString& key : request.keys)
    if (chosen.contains(key) && !keys.contains(key)) keys.append(key);
  return keys;
}

std::optional<QString> WebUserInterface::nameOptionSet(const QString& screenCode,
                                                       const QStringList& existingNames) {
  const std::optional<QJsonObject> answer =
      session_.ask({{QStringLiteral("kind"), QStringLiteral("name")},
                    {QStringLiteral("screen"), screenCode},
                    {QStringLiteral("names"), QJsonArray::fromStringList(existingNames)}});
  if (!answer || !answer->value(QStringLiteral("name")).isString()) return std::nullopt;
  // Trimmed before the checks, so blanks alone count as no name and the limit of 100 applies to
  // what is returned. A name already in existingNames is not refused here.
  const QString name = answer->value(QStringLiteral("name")).toString().trimmed();
  if (name.isEmpty() || name.size() > 100) return std::nullopt;
  return name;
}

std::optional<QString> WebUserInterface::chooseOptionSet(const QString& screenCode,
                                                         const QStringList& names) {
  const std::optional<QJsonObject> answer =
      session_.ask({{QStringLiteral("kind"), QStringLiteral("choose")},
                    {QStringLiteral("screen"), screenCode},
                    {QStringLiteral("names"), QJsonArray::fromStringList(names)}});
  if (!answer) return std::nullopt;
  const QString name = answer->value(QStringLiteral("name")).toString();
  // A missing name reads as empty text, which passes only if names contains it.
  if (!names.contains(name)) return std::nullopt;
  return name;
}

// Returns at once, unlike showModal; the false marks the form as not modal.
void WebUserInterface::showForm(TForm& form) {
  session_.mirror().show(form, false);
}

void WebUserInterface::showModal(TForm& form) {
  if (!form.Visible()) return;  // closed while it was being shown
  session_.mirror().show(form, true);
  session_.flush();  // the page sees the dialog before the session waits for the person
  // Runs a nested message loop while the module's calling code is still on the stack. The form
  // must outlive it, because it is used again below.
  session_.runUntil([&form] { return !form.Visible(); });
  // With the input ended nobody can close the form, so it is hidden here and the caller finds it
  // closed.
  if (session_.ended() && form.Visible()) form.Hide();
  session_.mirror().hide(form);
}

// Changes only the mirror; the form's own visibility is left alone.
void WebUserInterface::closeForm(TForm& form) {
  session_.mirror().hide(form);
}

// The kind is ignored: the page knows only busy or not busy.
void WebUserInterface::showBusy(int) {
  session_.setBusy(true);
}

void WebUserInterface::hideBusy() {
  session_.setBusy(false);
}

// Only the hourglass counts as waiting; any other cursor sends false. The message goes out
// directly, without a flush.
void WebUserInterface::setCursor(TCursor cursor) {
  session_.send({{QStringLiteral("type"), QStringLiteral("cursor")},
                 {QStringLiteral("wait"), cursor == TCursor::crHourGlass}});
}

}  // namespace rqm::web
