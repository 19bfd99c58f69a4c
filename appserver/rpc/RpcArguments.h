// The positional arguments of one call, as spans of the request's bytes: each is decoded only
// when the method asks for it, and a by-reference argument goes back exactly as it came.
#pragma once

#include <QByteArrayView>
#include <QList>
#include <QString>

namespace rqm {
class JsonReader;
}

namespace rqm::appserver {

class RpcArguments {
 public:
  enum class Kind { Null, Text, Number, Boolean, Object, Array };
  struct Argument {
    Kind kind;
    QByteArrayView json;
  };

  RpcArguments() = default;
  // Reads the array at the reader's place in `json` (the text the reader reads), recording where
  // each element lies; leaves the reader after the array. Throws PacketError. `json` must outlive
  // the arguments.
  static RpcArguments readFrom(JsonReader& reader, QByteArrayView json);

  qsizetype size() const { return arguments_.size(); }
  Kind kind(qsizetype index) const { return arguments_[index].kind; }
  QByteArrayView json(qsizetype index) const { return arguments_[index].json; }
  QString text(qsizetype index) const;  // a Text argument's value
  double number(qsizetype index) const;

 private:
  QList<Argument> arguments_;
};

}  // namespace rqm::appserver
