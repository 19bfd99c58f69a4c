// Load on a real rqm-appserver process over loopback: getItens and confirms at 1, 8, 32 and 256
// connections (throughput, p50, p99), the write-ahead log after many confirms, a normal client
// among thousands of idle and slow-drip connections, and SIGTERM with all of them open.
//
//   build/<preset>/bin/load_bench [--confirms N] [--idle N] [--slow N] [--seconds S]
#include <httplib.h>
#include <sys/resource.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

#include "appserver/PacketLayouts.h"
#include "host/data/RecordPacket.h"
#include "host/db/SqlConnection.h"
#include "tests/appserver/RawClient.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Figures {
  double perSecond = 0;
  double p50Ms = 0, p99Ms = 0, maxMs = 0;
  long failures = 0;
};

Figures summarize(std::vector<double>& ms, double seconds, long failures) {
  Figures f;
  f.failures = failures;
  if (ms.empty()) return f;
  std::sort(ms.begin(), ms.end());
  f.perSecond = double(ms.size()) / seconds;
  f.p50Ms = ms[ms.size() / 2];
  f.p99Ms = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
  f.maxMs = ms.back();
  return f;
}

// `clients` threads, each with its own keep-alive connection, post `body()` for `seconds`.
template <typename Body>
Figures load(int port, int clients, double seconds, const char* operatorCode, Body body,
             long maxCalls = -1) {
  std::vector<std::vector<double>> latencies{size_t(clients)};
  std::atomic<long> failures{0}, calls{0};
  const auto end = Clock::now() + std::chrono::duration<double>(seconds);
  std::vector<std::thread> threads;
  QElapsedTimer wall;
  wall.start();
  for (int c = 0; c < clients; ++c)
    threads.emplace_back([&, c] {
      httplib::Client client("127.0.0.1", port);
      client.set_keep_alive(true);
      client.set_tcp_nodelay(true);
      client.set_read_timeout(std::chrono::seconds(60));
      const httplib::Headers headers{{"X-Rqm-Operator", operatorCode}};
      while (Clock::now() < end && (maxCalls < 0 || calls.fetch_add(1) < maxCalls)) {
        const std::string text = body();
        const auto start = Clock::now();
        auto answer = client.Post("/rpc/Rqm00500.rdmSoliSupri", headers, text, "application/json");
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        if (!answer || answer->status != 200 ||
            answer->body.find("\"ok\":true") == std::string::npos)
          ++failures;
        else
          latencies[size_t(c)].push_back(ms);
      }
    });
  for (auto& t : threads)
    t.join();
  std::vector<double> all;
  for (auto& l : latencies)
    all.insert(all.end(), l.begin(), l.end());
  return summarize(all, wall.elapsed() / 1000.0, failures);
}

void print(const char* what, int clients, const Figures& f) {
  std::printf("%-28s %4d clients  %9.0f calls/s  p50 %8.2f ms  p99 %8.2f ms  max %8.2f ms%s\n",
              what, clients, f.perSecond, f.p50Ms, f.p99Ms, f.maxMs,
              f.failures ? qPrintable(QStringLiteral("  (%1 failed)").arg(f.failures)) : "");
  std::fflush(stdout);
}

// A new request of branch 0001 for supplier F0001 raised by ANA, with three lines.
std::string confirmBody() {
  static const std::string text = [] {
    RecordPacket requests;
    requests.isDelta = true;
    requests.fields = rqm::appserver::requestFields();
    QVariantList values(requests.fields.size());
    const auto set = [&](const rqm::FieldDefs& fields, QVariantList& row, const char* name,
                         const QVariant& value) { row[rqm::indexOfField(fields, name)] = value; };
    set(requests.fields, values, "CDFILISOLI", "0001");
    set(requests.fields, values, "CDFILAPROVSOLI", "0002");
    set(requests.fields, values, "IDSITUSOLISUP", "P");
    set(requests.fields, values, "CDTIPOSUPRI", "001");
    set(requests.fields, values, "CDOPERSOLI", "ANA");
    set(requests.fields, values, "CDFORNBENEF", "F0001");
    set(requests.fields, values, "IDFATURASOLISUP", "N");
    set(requests.fields, values, "IDREEMBSOLISUPR", "N");
    set(requests.fields, values, "IDTPRECSOLISUPR", "P");
    set(requests.fields, values, "VRAPROVADOSUP", 0.0);
    requests.changes.append(
        {TRowState::Inserted, rqm::Row::fromValues(requests.fields, values), {}});
    RecordPacket items;
    items.isDelta = true;
    items.fields = rqm::appserver::itemFields();
    for (int line = 1; line <= 3; ++line) {
      QVariantList v(items.fields.size());
      set(items.fields, v, "CDFILISOLI", "0001");
      set(items.fields, v, "CDPRODSOLISUP", QString::number(line).rightJustified(10, '0'));
      set(items.fields, v, "QTPRODSOLISUP", 1.0);
      set(items.fields, v, "VRITEMSOLISUP", 1.0);
      set(items.fields, v, "VRTOTAL", 1.0);
      set(items.fields, v, "IDREEMBVRPROD", "N");
      items.changes.append({TRowState::Inserted, rqm::Row::fromValues(items.fields, v), {}});
    }
    return (R"({"jsonrpc":"2.0","id":1,"method":"ConfirmaSoli","params":[)" + requests.toJson() +
            "," + items.toJson() + "]}")
        .toStdString();
  }();
  return text;
}

std::string getItensBody() {
  return R"({"jsonrpc":"2.0","id":1,"method":"getItens","params":["0001","0000000001"]})";
}

QString arg(const QStringList& args, const QString& name, const QString& fallback) {
  const qsizetype at = args.indexOf(name);
  return at >= 0 && at + 1 < args.size() ? args[at + 1] : fallback;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  const long confirms = arg(args, "--confirms", "100000").toLong();
  const int idle = arg(args, "--idle", "10000").toInt();
  const int slow = arg(args, "--slow", "1000").toInt();
  const double seconds = arg(args, "--seconds", "3").toDouble();
  rlimit files{};
  getrlimit(RLIMIT_NOFILE, &files);
  files.rlim_cur = files.rlim_max;
  setrlimit(RLIMIT_NOFILE, &files);

  QTemporaryDir dir;
  const QString dbFile = dir.filePath("rqm.db");
  QProcess server;
  server.setProcessChannelMode(QProcess::MergedChannels);
  server.start(QCoreApplication::applicationDirPath() + "/rqm-appserver",
               {"--database", "sqlite:" + dbFile, "--demo", "--port", "0", "--log-level", "warning",
                "--mail-spool", dir.filePath("spool"), "--max-connections",
                QString::number(idle + slow + 1000)});
  QByteArray said;
  const QRegularExpression listening(QStringLiteral("listening on [0-9.]+:(\\d+)"));
  QRegularExpressionMatch match;
  while (!(match = listening.match(QString::fromUtf8(said))).hasMatch() &&
         server.waitForReadyRead(20000))
    said += server.readAll();
  if (!match.hasMatch()) {
    std::fprintf(stderr, "the server did not start: %s\n", said.constData());
    return 1;
  }
  const int port = match.captured(1).toInt();
  {
    // 20 lines on 0001/0000000001.
    QSqlDatabase db =
        rqm::db::openConnection(rqm::db::DatabaseUrl::parse("sqlite:" + dbFile), "bench");
    QSqlQuery q(db);
    q.exec("DELETE FROM ITEMSOLISUPRI");
    q.exec("DELETE FROM SOLISUPRI");
    q.exec(
        "INSERT INTO SOLISUPRI (CDFILISOLI, NRSOLISUPRI, IDSITUSOLISUP, CDOPERSOLI, CDFORNBENEF,"
        " CDTIPOSUPRI, DTSOLISUPRI, CDFILAPROVSOLI) VALUES ('0001', '0000000001', 'P', 'ANA',"
        " 'F0001', '001', '2026-11-20T09:00:00', '0002')");
    q.exec("UPDATE SEQSOLISUPRI SET NRULTSOLI = 1 WHERE CDFILISOLI = '0001'");
    for (int line = 1; line <= 20; ++line)
      q.exec(QStringLiteral("INSERT INTO ITEMSOLISUPRI (CDFILISOLI, NRSOLISUPRI, CDPRODSOLISUP,"
                            " QTPRODSOLISUP, NMFORNSOLISUP, VRLIMITESOLISUP, VRITEMSOLISUP,"
                            " VRTOTAL, IDREEMBVRPROD) VALUES ('0001', '0000000001', '%1', %2,"
                            " 'Fornecedor', 1000, 1.5, %3, 'N')")
                 .arg(QString::number(line).rightJustified(10, '0'))
                 .arg(line)
                 .arg(line * 1.5));
  }
  QSqlDatabase::removeDatabase("bench");
  std::printf("rqm-appserver on port %d, %s\n\n", port, qPrintable(dbFile));

  Figures one;
  for (int clients : {1, 8, 32, 256}) {
    const Figures f = load(port, clients, seconds, "ANA", getItensBody);
    print("getItens, 20 lines", clients, f);
    if (clients == 1) one = f;
  }
  for (int clients : {1, 8, 32, 256}) {
    const Figures f = load(port, clients, seconds, "ANA", confirmBody);
    print("ConfirmaSoli, 3 lines", clients, f);
    if (clients == 1)
      one = f;
    else
      std::printf("%-28s %4d clients  %.2fx one client, p99/p50 %.1f\n", "", clients,
                  f.perSecond / one.perSecond, f.p99Ms / f.p50Ms);
  }

  // The log under continuous writes with readers alongside.
  {
    std::atomic<bool> reading{true};
    std::thread readers([&] {
      while (reading)
        load(port, 8, 0.5, "ANA", getItensBody);
    });
    QElapsedTimer t;
    t.start();
    const Figures f = load(port, 8, 1e9, "ANA", confirmBody, confirms);
    reading = false;
    readers.join();
    std::printf(
        "\n%ld confirms by 8 clients with 8 readers alongside in %.1f s (%ld failed):"
        " database %.1f MB, write-ahead log %.1f MB\n",
        confirms, t.elapsed() / 1000.0, f.failures, QFileInfo(dbFile).size() / 1048576.0,
        QFileInfo(dbFile + "-wal").size() / 1048576.0);
  }

  // Thousands of idle and slow-drip connections, a normal client among them.
  std::vector<std::unique_ptr<rqm::testing::RawClient>> crowd;
  for (int i = 0; i < idle + slow; ++i) {
    crowd.push_back(std::make_unique<rqm::testing::RawClient>(port));
    if (!crowd.back()->connected()) {
      std::printf("could open only %d connections\n", i);
      crowd.pop_back();
      break;
    }
    if (i >= idle) crowd.back()->send("POST /rpc/Rqm00500.rdmSoliSupri HTTP/1.1\r\nX-Slow: ");
  }
  std::atomic<bool> dripping{true};
  std::thread drip([&] {
    while (dripping) {
      for (size_t i = size_t(idle); i < crowd.size(); ++i)
        crowd[i]->send("a");
      std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    }
  });
  const Figures among = load(port, 1, 2.0, "ANA", getItensBody);
  print("getItens among the crowd", 1, among);
  std::printf("%-28s %d idle and %d slow-drip connections open\n", "", idle, slow);
  dripping = false;
  drip.join();

  QElapsedTimer stopping;
  stopping.start();
  server.terminate();
  const bool ended = server.waitForFinished(30000);
  std::printf("SIGTERM with them open: %s in %lld ms, exit code %d\n",
              ended ? "ended" : "NOT ended", stopping.elapsed(), server.exitCode());
  return 0;
}
