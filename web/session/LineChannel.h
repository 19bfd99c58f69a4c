// The session process's line to the web host: one JSON object per line on standard input and
// output. A line longer than the limit is read to its end and reported as oversized.
#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <optional>

namespace rqm::web {

class LineChannel {
 public:
  LineChannel(int inFd, int outFd, int maxLineBytes);

  struct Message {
    QJsonObject json;
    bool oversized = false;
    bool malformed = false;
  };
  // The next message; nothing at the end of input, or when `idleMs` (>= 0) passed without one.
  // `timedOut` tells which.
  std::optional<Message> read(int idleMs, bool* timedOut = nullptr);
  void write(const QJsonObject& json);

 private:
  bool fill(int idleMs, bool* timedOut);

  int in_, out_;
  int maxLine_;
  QByteArray buffer_;
  bool skipping_ = false;  // inside an oversized line
};

}  // namespace rqm::web
