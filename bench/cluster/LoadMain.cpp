// rqm-load: the mixed load of many simulated hosts on one application-server address (nginx in
// front of a cluster, or one instance); prints calls per second and latencies.
#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

#include "tests/appserver/ClusterLoad.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  rqm::testing::LoadOptions options;
  const QStringList args = app.arguments();
  for (int i = 1; i + 1 < args.size(); i += 2) {
    const QString name = args[i], value = args[i + 1];
    if (name == "--port")
      options.port = value.toInt();
    else if (name == "--host")
      options.host = value;
    else if (name == "--clients")
      options.clients = value.toInt();
    else if (name == "--seconds")
      options.seconds = value.toDouble();
    else if (name == "--confirms")
      options.confirmPercent = value.toInt();
    else {
      fprintf(stderr,
              "usage: rqm-load --port P [--host H] [--clients N] [--seconds S] "
              "[--confirms PERCENT]\n");
      return 2;
    }
  }
  if (options.port <= 0) {
    fprintf(stderr, "rqm-load: --port is required\n");
    return 2;
  }
  const rqm::testing::LoadResult r = rqm::testing::runLoad(options);
  printf(
      "clients=%d seconds=%.1f calls=%lld calls_per_s=%.0f p50_ms=%.2f p99_ms=%.2f "
      "confirms=%lld confirm_failures=%lld read_failures=%lld\n",
      options.clients, r.seconds, static_cast<long long>(r.calls), r.callsPerSecond(),
      r.quantileMs(0.5), r.quantileMs(0.99), static_cast<long long>(r.confirms),
      static_cast<long long>(r.confirmFailures), static_cast<long long>(r.readFailures));
  for (const QString& e : r.errors)
    fprintf(stderr, "  %s\n", qPrintable(e));
  return r.confirmFailures == 0 ? 0 : 1;
}
