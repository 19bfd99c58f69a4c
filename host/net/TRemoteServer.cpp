/*
 * Builds by-reference arguments that keep a pointer to the caller's variable and forwards named
 * calls to the connection; the variable must outlive the argument, because writeBack stores
 * through that pointer.
 */
#include "host/net/TRemoteServer.h"

#include "host/net/TNetConnection.h"

TRemoteArg TRemoteArg::ByRef(QString& text) {
  TRemoteArg arg;
  arg.value_ = text;
  arg.text_ = &text;
  return arg;
}

TRemoteArg TRemoteArg::ByRef(QVariant& value) {
  TRemoteArg arg;
  arg.value_ = value;
  arg.variant_ = &value;
  return arg;
}

void TRemoteArg::writeBack(const QVariant& value) const {
  if (text_) *text_ = value.isValid() ? value.toString() : QString();
  if (variant_) *variant_ = value;
}

QVariant TRemoteServer::Call(const QString& method, const QList<TRemoteArg>& args) const {
  return connection_->invoke(method, args);
}
