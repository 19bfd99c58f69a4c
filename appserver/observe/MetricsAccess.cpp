/*
 * Decides who may read the metrics: a set token is the only test, even for a local caller; without
 * one, the caller's address and proxy headers decide.
 */
#include "appserver/observe/MetricsAccess.h"

#include <sodium.h>

#include <QHostAddress>

namespace rqm::appserver::observe {

MetricsAccess metricsAccess(const MetricsRequest& request, const QByteArray& token) {
  if (!token.isEmpty()) {
    constexpr std::string_view bearer = "Bearer ";
    if (request.authorization.substr(0, bearer.size()) != bearer) return MetricsAccess::WrongToken;
    const std::string_view given = request.authorization.substr(bearer.size());
    // The sizes are compared first because sodium_memcmp reads that many bytes from both sides;
    // its time does not depend on where they differ.
    const bool same = given.size() == size_t(token.size()) &&
                      sodium_memcmp(given.data(), token.constData(), given.size()) == 0;
    return same ? MetricsAccess::Allowed : MetricsAccess::WrongToken;
  }
  const QHostAddress peer(QString::fromUtf8(request.peer.data(), qsizetype(request.peer.size())));
  // A proxy on this machine also connects from loopback, so either forwarding header rules the
  // caller out.
  const bool local = peer.isLoopback() && request.realIp.empty() && request.forwardedFor.empty();
  return local ? MetricsAccess::Allowed : MetricsAccess::NotThisMachine;
}

}  // namespace rqm::appserver::observe
