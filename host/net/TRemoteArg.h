// One positional argument of a late-bound remote call.
#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

#include "host/data/RecordPacket.h"

// A value, or a variable passed by reference: whatever the server leaves in a by-reference
// argument is written back into the variable when the call returns.
class TRemoteArg {
 public:
  TRemoteArg(QVariant value) : value_(std::move(value)) {}
  TRemoteArg(const QString& text) : value_(text) {}
  TRemoteArg(const char* text) : value_(QString::fromUtf8(text)) {}
  TRemoteArg(const QDateTime& date) : value_(date) {}
  TRemoteArg(const RecordPacket& packet) : value_(QVariant::fromValue(packet)) {}

  static TRemoteArg ByRef(QString& text);
  // A variant holding a record packet, or null.
  static TRemoteArg ByRef(QVariant& value);

  const QVariant& value() const { return value_; }
  bool byRef() const { return text_ || variant_; }
  // A null coming back into a text leaves it empty.
  void writeBack(const QVariant& value) const;

 private:
  TRemoteArg() = default;
  QVariant value_;
  QString* text_ = nullptr;
  QVariant* variant_ = nullptr;
};
