// What a method hands back, in the manner of an Expected: ok (its value is what it wrote onto
// the answer), refused with the message for the operator, or failed with what went wrong.
#pragma once

#include <QString>

namespace rqm::appserver {

class [[nodiscard]] Outcome {
 public:
  enum class Kind { Ok, Refused, Failed };

  static Outcome ok() { return Outcome(Kind::Ok, {}); }
  static Outcome refused(QString message) { return Outcome(Kind::Refused, std::move(message)); }
  static Outcome failed(QString message) { return Outcome(Kind::Failed, std::move(message)); }

  Kind kind() const { return kind_; }
  bool isOk() const { return kind_ == Kind::Ok; }
  // Empty when ok.
  const QString& message() const { return message_; }
  // For the log: "ok", "refused" or "failed".
  QString name() const {
    switch (kind_) {
      case Kind::Ok:
        return QStringLiteral("ok");
      case Kind::Refused:
        return QStringLiteral("refused");
      case Kind::Failed:
        break;
    }
    return QStringLiteral("failed");
  }

 private:
  Outcome(Kind kind, QString message) : kind_(kind), message_(std::move(message)) {}

  Kind kind_;
  QString message_;
};

}  // namespace rqm::appserver
