// JSON-RPC over HTTP/1.1 with keep-alive: one connection, written to and read from directly,
// with Boost.Beast's parser reading the answers.
#pragma once

#include <memory>

#include "host/net/RpcTransport.h"

namespace rqm::net {

class HttpRpcTransport : public RpcTransport {
 public:
  explicit HttpRpcTransport(TransportSettings settings);
  ~HttpRpcTransport() override;
  QByteArray post(const QByteArray& body, const QString& operatorCode) override;
  void probe() override;
  QByteArray signIn(const QByteArray& body) override;
  void setSession(const QString& session) override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace rqm::net
