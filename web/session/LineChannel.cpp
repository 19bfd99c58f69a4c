/*
 * Gathers raw bytes in buffer_ and cuts them at newlines into JSON messages. read() serves what
 * buffer_ already holds and calls fill() only when no whole line is there, so lines that arrive
 * together are returned one per call. skipping_ outlives a call, so the rest of a dropped line is
 * not parsed as a new message.
 */
#include "web/session/LineChannel.h"

#include <poll.h>
#include <unistd.h>

#include <QJsonDocument>
#include <cerrno>

namespace rqm::web {

LineChannel::LineChannel(int inFd, int outFd, int maxLineBytes)
    : in_(inFd), out_(outFd), maxLine_(maxLineBytes) {}

bool LineChannel::fill(int idleMs, bool* timedOut) {
  pollfd ready{in_, POLLIN, 0};
  for (;;) {
    // Each wait starts the idle time anew, also after part of a line, so it limits silence and not
    // the whole read. A negative value waits without end.
    const int n = ::poll(&ready, 1, idleMs);
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) {
      if (timedOut) *timedOut = true;
      return false;
    }
    break;
  }
  char chunk[65536];
  for (;;) {
    const ssize_t got = ::read(in_, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    buffer_.append(chunk, got);
    return true;
  }
}

std::optional<LineChannel::Message> LineChannel::read(int idleMs, bool* timedOut) {
  if (timedOut) *timedOut = false;
  for (;;) {
    const qsizetype end = buffer_.indexOf('\n');
    if (end >= 0) {
      const QByteArray line = buffer_.left(end);
      buffer_.remove(0, end + 1);
      // With a limit of 100, a line of 150 bytes arriving at once is caught by its size; arriving
      // as 120 and then 30, it is caught by skipping_.
      if (skipping_ || line.size() > maxLine_) {
        skipping_ = false;
        return Message{{}, true, false};
      }
      if (line.trimmed().isEmpty()) continue;
      QJsonParseError error;
      const QJsonDocument document = QJsonDocument::fromJson(line, &error);
      if (error.error != QJsonParseError::NoError || !document.isObject())
        return Message{{}, false, true};
      return Message{document.object(), false, false};
    }
    if (buffer_.size() > maxLine_) {
      // Too long to keep: drop what came and the rest of the line.
      skipping_ = true;
      buffer_.clear();
    }
    if (!fill(idleMs, timedOut)) return std::nullopt;
  }
}

void LineChannel::write(const QJsonObject& json) {
  QByteArray line = QJsonDocument(json).toJson(QJsonDocument::Compact);
  // Compact JSON escapes newlines inside strings, so this one is the only one in the line.
  line.append('\n');
  const char* data = line.constData();
  qsizetype left = line.size();
  while (left > 0) {
    const ssize_t put = ::write(out_, data, size_t(left));
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return;  // the web host is gone; the next read sees the end
    data += put;
    left -= put;
  }
}

}  // namespace rqm::web
