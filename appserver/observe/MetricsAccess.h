// Who may read GET /metrics: with a metrics token set, whoever sends it as
// "Authorization: Bearer"; without one, a caller on this machine that came through no proxy.
#pragma once

#include <QByteArray>
#include <string_view>

namespace rqm::appserver::observe {

struct MetricsRequest {
  std::string_view peer;           // the caller's address
  std::string_view authorization;  // the Authorization header
  std::string_view realIp;         // X-Real-IP
  std::string_view forwardedFor;   // X-Forwarded-For
};

enum class MetricsAccess { Allowed, NotThisMachine, WrongToken };

MetricsAccess metricsAccess(const MetricsRequest& request, const QByteArray& token);

}  // namespace rqm::appserver::observe
