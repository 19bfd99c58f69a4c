// One page's conversation with the module in this process: reads the page's messages, runs
// them on the model, and tells the page what changed. The user-interface port waits here for
// the person's answer to a dialog or for a modal form to close.
#pragma once

#include <QJsonObject>
#include <QList>
#include <functional>
#include <optional>

#include "web/session/FormMirror.h"
#include "web/session/LineChannel.h"

namespace rqm::web {

class PageSession {
 public:
  explicit PageSession(LineChannel& channel) : channel_(channel) {}

  // Handles the page's messages until `done` holds; false when the input ended first.
  bool runUntil(const std::function<bool()>& done);
  bool ended() const { return ended_; }

  FormMirror& mirror() { return mirror_; }
  // Sends what changed since the page was last told.
  void flush();
  void send(const QJsonObject& json) { channel_.write(json); }
  // Shows `dialog` in the page and returns the person's answer (the answer message), or
  // nothing when the session ended first.
  std::optional<QJsonObject> ask(QJsonObject dialog);
  void setBusy(bool busy);
  // Who is signed in, told first to every page that attaches.
  void setGreeting(const QJsonObject& greeting) { greeting_ = greeting; }

 private:
  void handle(const LineChannel::Message& message);
  void refuse(const QJsonValue& seq, const QString& reason);
  void sendPicture();

  LineChannel& channel_;
  FormMirror mirror_;
  QList<QJsonObject> dialogs_;  // open in the page, innermost last
  std::optional<QJsonObject> answer_;
  int nextDialog_ = 1;
  bool ended_ = false;
  bool busy_ = false;
  QJsonObject greeting_;
};

}  // namespace rqm::web
