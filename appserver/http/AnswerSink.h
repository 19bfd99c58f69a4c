// Where a call's answer goes while the call still makes it: a long answer is sent in pieces as
// its rows are read, so that it never stands whole in the server's memory.
#pragma once

#include <QByteArrayView>
#include <stdexcept>

namespace rqm::appserver {

class AnswerSink {
 public:
  virtual ~AnswerSink() = default;
  // Sends `bytes` as the next piece of a successful JSON answer (the first piece sends the head);
  // throws AnswerAbandoned when the client does not take it in time.
  virtual void send(QByteArrayView bytes) = 0;
  // Whether a piece has gone: the answer can then only be finished, no longer replaced.
  virtual bool started() const = 0;
};

// The client left or was too slow while an answer was being sent in pieces: the connection is
// closed without ending the answer, so that the client sees it broken rather than short.
class AnswerAbandoned : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace rqm::appserver
