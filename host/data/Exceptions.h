// The host's exception types: every failure the module raises or sees is one of these.
#pragma once

#include <QString>
#include <stdexcept>

// A failure with a text meant for the operator.
class Exception : public std::runtime_error {
 public:
  explicit Exception(const QString& message)
      : std::runtime_error(message.toStdString()), message_(message) {}
  const QString& Message() const { return message_; }

 private:
  QString message_;
};

// Ends the running operation silently: the form's dispatch swallows it.
class EAbort : public Exception {
 public:
  EAbort() : Exception(QStringLiteral("Operation aborted")) {}
};

// A record-set operation that cannot be done in the set's state or on its data.
class EDatabaseError : public Exception {
 public:
  using Exception::Exception;
};
