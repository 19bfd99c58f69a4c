// The positional arguments of one call, as spans of the request's bytes: each is decoded only
// when the method asks for it, and a by-reference argument goes back exactly as it came.
#pragma once

#include <QByteArrayView>
#include <QList>
#include <QString>

namespace rqm::appserver {

class RpcArguments {
 public:
  enum class Kind { Null, Text, Number, Boolean, Object, Array };
  struct Argument {
    Kind kind;
    QByteArrayView json;
  };

  RpcArguments() = default;
  // `paramsJson`: a JSON array already known to be well-formed; it must outlive the arguments.
  static RpcArguments read(QByteArrayView paramsJson);

  qsizetype size() const { return arguments_.size(); }
  Kind kind(qsizetype index) const { return arguments_[index].kind; }
  QByteArrayView json(qsizetype index) const { return arguments_[index].json; }
  QString text(qsizetype index) const;  // a Text argument's value
  double number(qsizetype index) const;

 private:
  QList<Argument> arguments_;
};

}  // namespace rqm::appserver
