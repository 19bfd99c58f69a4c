// Failures of a remote call, by how they travel back.
#pragma once

#include "appserver/sql/DatabaseFailure.h"
#include "host/data/Exceptions.h"

namespace rqm::appserver {

// The module refuses the call: the answer is a failure result with this message for the operator,
// and nothing was changed.
class Refusal : public Exception {
 public:
  using Exception::Exception;
};

// A database failure (DatabaseFailure, of the SQL room) is a failure result too.

// The call itself is malformed: a JSON-RPC error with this code.
class RpcFault : public Exception {
 public:
  RpcFault(int code, const QString& message) : Exception(message), code_(code) {}
  int code() const { return code_; }

 private:
  int code_;
};

namespace rpc {
inline constexpr int kParseError = -32700;
inline constexpr int kInvalidRequest = -32600;
inline constexpr int kMethodNotFound = -32601;
inline constexpr int kInvalidParams = -32602;
inline constexpr int kInternalError = -32603;
inline constexpr int kUnauthorized = -32001;
inline constexpr int kTooLarge = -32002;
inline constexpr int kNotFound = -32003;
}  // namespace rpc

}  // namespace rqm::appserver
