/*
 * Decides whether a call may proceed, from its HTTP headers alone. The server-wide bearer token is
 * checked first, then the session and operator headers go to SessionEndpoint, whose verdict is
 * copied into the Admission. A refusal carries both an HTTP status and an RPC code.
 */
#include "appserver/access/CallGate.h"

#include <cctype>
#include <optional>
#include <string_view>

#include "appserver/rpc/Refusal.h"

namespace rqm::appserver {

namespace {

// Compares every byte whatever the first difference, so the time taken tells nothing.
bool sameSecret(std::string_view given, const QByteArray& expected) {
  // The length mismatch is recorded up front because the loop pads the shorter side with zeros;
  // otherwise a secret followed by zero bytes would compare equal.
  unsigned char difference = given.size() == size_t(expected.size()) ? 0 : 1;
  const size_t n = std::max(given.size(), size_t(expected.size()));
  for (size_t i = 0; i < n; ++i) {
    const unsigned char a = i < given.size() ? static_cast<unsigned char>(given[i]) : 0;
    const unsigned char b =
        i < size_t(expected.size()) ? static_cast<unsigned char>(expected[qsizetype(i)]) : 0;
    difference |= a ^ b;
  }
  return difference == 0;
}

bool isBlank(char c) {
  return c == ' ' || c == '\t';
}

// The credentials of "Authorization: <scheme> <credentials>" when the scheme is `scheme`;
// scheme names ignore letter case.
std::optional<std::string_view> credentials(std::string_view header, std::string_view scheme) {
  // The scheme must be followed by a blank, so "Bearerabc" and a lone "Bearer" give nothing, while
  // "Bearer  abc " gives "abc". Only the header is lowered, so `scheme` must be passed in lower
  // case.
  if (header.size() <= scheme.size() || !isBlank(header[scheme.size()])) return std::nullopt;
  for (size_t i = 0; i < scheme.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(header[i])) != scheme[i]) return std::nullopt;
  std::string_view rest = header.substr(scheme.size());
  while (!rest.empty() && isBlank(rest.front()))
    rest.remove_prefix(1);
  while (!rest.empty() && isBlank(rest.back()))
    rest.remove_suffix(1);
  return rest;
}

}  // namespace

CallGate::CallGate(const ServerOptions& options, ThreadDatabase& database,
                   SessionEndpoint& sessions)
    : options_(options), database_(database), sessions_(sessions), token_(options.token.toUtf8()) {}

bool CallGate::tokenMatches(const HttpHeaders& headers) const {
  if (token_.isEmpty()) return true;
  const std::optional<std::string_view> given =
      credentials(headers.value("Authorization"), "bearer");
  return given && sameSecret(*given, token_);
}

Admission CallGate::admit(const HttpHeaders& headers) const {
  Admission admission;
  // Comes before authenticate so that a call with a wrong token never causes a session lookup.
  if (!tokenMatches(headers)) {
    admission.httpStatus = 401;
    admission.rpcCode = rpc::kUnauthorized;
    admission.message = QStringLiteral("missing or wrong token");
    return admission;
  }
  const auto header = [&](const char* name) {
    const std::string_view value = headers.value(name);
    return QString::fromUtf8(value.data(), qsizetype(value.size()));
  };
  const SessionEndpoint::Caller caller =
      sessions_.authenticate(header(kSessionHeader), header("X-Rqm-Operator"));
  admission.admitted = caller.admitted;
  admission.operatorCode = caller.operatorCode;
  admission.httpStatus = caller.httpStatus;
  admission.rpcCode = caller.rpcCode;
  admission.message = caller.message;
  return admission;
}

}  // namespace rqm::appserver
