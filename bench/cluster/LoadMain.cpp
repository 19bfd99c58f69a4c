// rqm-load: the mixed load of many simulated hosts on one application-server address (nginx in
// front of a cluster, or one instance); prints calls per second and latencies, and, over the
// measured part, how many cores the hypervisor took from this machine and how many the watched
// server processes used.
#include <unistd.h>
#include <QCoreApplication>
#include <QFile>
#include <QStringList>
#include <cstdio>

#include "support/ClusterLoad.h"

namespace {

// CPU time in clock ticks, as Linux counts it in /proc.
struct CpuSample {
  qint64 steal = 0;    // of the whole machine: taken by the hypervisor for other guests
  qint64 servers = 0;  // user and system time of the watched processes
};

qint64 fieldOf(const QByteArray& line, int index) {
  const QList<QByteArray> fields = line.simplified().split(' ');
  return index < fields.size() ? fields[index].toLongLong() : 0;
}

CpuSample sample(const QList<qint64>& pids) {
  CpuSample s;
  QFile stat(QStringLiteral("/proc/stat"));
  if (stat.open(QIODevice::ReadOnly)) s.steal = fieldOf(stat.readLine(), 8);  // "cpu ... steal"
  for (qint64 pid : pids) {
    QFile process(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!process.open(QIODevice::ReadOnly)) continue;
    // The command may hold spaces; the counted fields follow its closing parenthesis.
    const QByteArray line = process.readAll();
    const QByteArray rest = line.mid(line.lastIndexOf(')') + 2);
    s.servers += fieldOf(rest, 11) + fieldOf(rest, 12);  // utime, stime
  }
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  rqm::testing::LoadOptions options;
  QList<qint64> watched;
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
    else if (name == "--warmup")
      options.warmupSeconds = value.toDouble();
    else if (name == "--confirms")
      options.confirmPercent = value.toInt();
    else if (name == "--watch")
      for (const QString& pid : value.split(',', Qt::SkipEmptyParts))
        watched.append(pid.toLongLong());
    else {
      fprintf(stderr,
              "usage: rqm-load --port P [--host H] [--clients N] [--seconds S] "
              "[--warmup S] [--confirms PERCENT] [--watch PID,PID...]\n");
      return 2;
    }
  }
  if (options.port <= 0) {
    fprintf(stderr, "rqm-load: --port is required\n");
    return 2;
  }
  CpuSample start, end;
  options.onMeasureStart = [&] { start = sample(watched); };
  options.onMeasureEnd = [&] { end = sample(watched); };
  const rqm::testing::LoadResult r = rqm::testing::runLoad(options);
  const double ticks = double(sysconf(_SC_CLK_TCK)) * (r.seconds > 0 ? r.seconds : 1);
  printf(
      "clients=%d seconds=%.1f calls=%lld calls_per_s=%.0f p50_ms=%.2f p99_ms=%.2f "
      "confirms=%lld confirm_failures=%lld read_failures=%lld steal_cores=%.2f",
      options.clients, r.seconds, static_cast<long long>(r.calls), r.callsPerSecond(),
      r.quantileMs(0.5), r.quantileMs(0.99), static_cast<long long>(r.confirms),
      static_cast<long long>(r.confirmFailures), static_cast<long long>(r.readFailures),
      double(end.steal - start.steal) / ticks);
  if (!watched.isEmpty())
    printf(" servers_cores=%.2f", double(end.servers - start.servers) / ticks);
  printf("\n");
  for (const QString& e : r.errors)
    fprintf(stderr, "  %s\n", qPrintable(e));
  return r.confirmFailures == 0 ? 0 : 1;
}
