// A parameter of a lookup query. Every parameter is a text; the empty text reaches the
// database as NULL, which the lookups use to mean "any value".
#pragma once

#include <QString>

class TADOIBParam {
 public:
  explicit TADOIBParam(QString name) : name_(std::move(name)) {}

  QString Name() const { return name_; }
  QString AsString() const { return value_; }
  void SetAsString(const QString& value) { value_ = value; }
  void Clear() { value_.clear(); }
  bool IsNull() const { return value_.isEmpty(); }

 private:
  QString name_;
  QString value_;
};
