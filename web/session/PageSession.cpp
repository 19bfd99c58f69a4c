/*
 * Runs the conversation with one page as a loop that can nest. runUntil reads messages and handle
 * runs them; an operation that opens a dialog calls ask, which enters runUntil again until handle
 * has stored the matching answer in answer_. Changes are flushed before the reply that ends an
 * operation, so the page has the new state when it reads "done" or "refused".
 */
#include "web/session/PageSession.h"

#include <QJsonArray>

#include "web/session/PageOperations.h"

namespace rqm::web {

bool PageSession::runUntil(const std::function<bool()>& done) {
  while (!done()) {
    if (ended_) return false;
    const std::optional<LineChannel::Message> message = channel_.read(-1);
    if (!message) {
      // The end is remembered, so every enclosing runUntil also stops, unless its own condition
      // already holds, and ask returns at once.
      ended_ = true;
      return false;
    }
    handle(*message);
  }
  return true;
}

void PageSession::refuse(const QJsonValue& seq, const QString& reason) {
  flush();
  send(QJsonObject{{QStringLiteral("type"), QStringLiteral("refused")},
                   {QStringLiteral("seq"), seq},
                   {QStringLiteral("reason"), reason}});
}

void PageSession::sendPicture() {
  QJsonObject picture = mirror_.picture();
  QJsonArray dialogs;
  for (const QJsonObject& d : dialogs_)
    dialogs.append(d);
  // A page that attaches late gets the open dialogs and the busy state too, and can answer a
  // question asked before it came.
  picture[QStringLiteral("dialogs")] = dialogs;
  picture[QStringLiteral("busy")] = busy_;
  send(picture);
}

void PageSession::handle(const LineChannel::Message& message) {
  if (message.oversized) {
    refuse(QJsonValue::Null, QStringLiteral("Mensagem grande demais: recusada."));
    return;
  }
  if (message.malformed) {
    refuse(QJsonValue::Null, QStringLiteral("Mensagem ilegível: recusada."));
    return;
  }
  const QJsonObject& op = message.json;
  const QJsonValue seq = op.value(QStringLiteral("seq"));
  const QString kind = op.value(QStringLiteral("op")).toString();
  if (kind == QLatin1String("attach")) {
    if (!greeting_.isEmpty()) send(greeting_);
    sendPicture();
    return;
  }
  if (kind == QLatin1String("answer")) {
    // Only the innermost dialog can be answered. Ids start at 1, so an answer without one reads as
    // 0 and matches none.
    if (dialogs_.isEmpty() || op.value(QStringLiteral("dialog")).toInt() !=
                                  dialogs_.last().value(QStringLiteral("id")).toInt()) {
      refuse(seq, QStringLiteral("Não há essa mensagem aberta."));
      return;
    }
    answer_ = op;
    send(QJsonObject{{QStringLiteral("type"), QStringLiteral("done")},
                     {QStringLiteral("seq"), seq}});
    return;
  }
  if (!dialogs_.isEmpty()) {
    refuse(seq, QStringLiteral("Há uma mensagem aberta: responda-a primeiro."));
    return;
  }
  // This may not return until a dialog opened by the operation is answered, so its "done" can
  // follow that of the answer.
  const QString refusal = applyOperation(op, mirror_);
  if (!refusal.isEmpty()) {
    refuse(seq, refusal);
    return;
  }
  flush();
  send(QJsonObject{{QStringLiteral("type"), QStringLiteral("done")}, {QStringLiteral("seq"), seq}});
}

void PageSession::flush() {
  const QJsonObject changes = mirror_.changes();
  if (!changes.isEmpty()) send(changes);
}

std::optional<QJsonObject> PageSession::ask(QJsonObject dialog) {
  if (ended_) return std::nullopt;
  const int id = nextDialog_++;
  dialog[QStringLiteral("type")] = QStringLiteral("dialog");
  dialog[QStringLiteral("id")] = id;
  // The page is brought up to date before the dialog appears over it.
  flush();
  dialogs_.append(dialog);
  send(dialog);
  answer_.reset();
  const bool answered = runUntil(
      [this, id] { return answer_ && answer_->value(QStringLiteral("dialog")).toInt() == id; });
  dialogs_.removeLast();
  std::optional<QJsonObject> answer = answered ? answer_ : std::nullopt;
  answer_.reset();
  return answer;
}

void PageSession::setBusy(bool busy) {
  if (busy == busy_) return;
  busy_ = busy;
  flush();
  send(QJsonObject{{QStringLiteral("type"), QStringLiteral("busy")}, {QStringLiteral("on"), busy}});
}

}  // namespace rqm::web
