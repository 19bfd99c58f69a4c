// Load on a real rqm-appserver process over loopback: getItens and confirms at 1, 8, 32 and 256
// connections (throughput, p50, p99), the write-ahead log after many confirms, a normal client
// among thousands of idle and slow-drip connections, and SIGTERM with all of them open.
//
//   build/<preset>/bin/load_bench [--confirms N] [--idle N] [--slow N] [--seconds S]
//                                 [--list N] [--compare <other rqm-appserver>] [--no-crowd]
//                                 [--list-only] [--confirms-only [--rounds N]]
//
// With --compare, getItens, the confirms and the list run against both servers in turn, in the
// same run (so that both see the same machine), and the ratios are printed. --confirms-only
// measures only the confirms, 1 client then 8 in each of N rounds (5), and prints the median of
// the rounds' ratios with the machine's load average before and after.
#include <httplib.h>
#include <malloc.h>
#include <sys/resource.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

#include "appserver/module/PacketLayouts.h"
#include "host/data/RecordPacket.h"
#include "host/data/TClientDataSet.h"
#include "host/db/SqlConnection.h"
#include "host/net/WireReader.h"
#include "support/RawClient.h"
#include "support/ServerProcess.h"

namespace {

// The headers of a call by `operatorCode`, signed in with his demo password as a host signs in.
httplib::Headers signedIn(int port, const std::string& operatorCode) {
  // The sign-in has a connection of its own, which closes on return; the caller's connection
  // carries only the calls.
  httplib::Client client("127.0.0.1", port);
  std::string password = operatorCode + "-demo";
  // The demo password is the operator's code in lower case with a suffix: "ANA" gives "ana-demo".
  std::transform(password.begin(), password.end(), password.begin(),
                 [](unsigned char c) { return char(std::tolower(c)); });
  const auto answer = client.Post(
      "/session", "{\"operator\":\"" + operatorCode + "\",\"password\":\"" + password + "\"}",
      "application/json");
  std::string session;
  if (answer) {
    const size_t at = answer->body.find("\"session\":\"");
    // The searched text is 11 characters long, so the value starts at `at + 11` and runs to the
    // next quote.
    if (at != std::string::npos)
      session = answer->body.substr(at + 11, answer->body.find('"', at + 11) - at - 11);
  }
  // A failed sign-in is not reported here: the session is then empty, and the calls made with
  // these headers show the outcome.
  return {{"X-Rqm-Operator", operatorCode}, {"X-Rqm-Session", session}};
}

using Clock = std::chrono::steady_clock;

// Unlike the failures, which are only counted, calls that succeeded make up the rate and the
// latencies.
struct Figures {
  double perSecond = 0;
  double p50Ms = 0, p99Ms = 0, maxMs = 0;
  long failures = 0;
};

// Sorts the caller's vector in place. With no successful call the rate and times stay 0, but the
// failures are still passed on.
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
  // Each thread appends to its own inner vector, so no lock is needed. The outer one gets its size
  // before the threads start and is not resized while they run.
  std::vector<std::vector<double>> latencies{size_t(clients)};
  std::atomic<long> failures{0}, calls{0};
  // The end is fixed before the threads start, so each client's sign-in uses up part of the
  // measured time.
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
      const httplib::Headers headers = signedIn(port, operatorCode);
      // With a limit, fetch_add hands out numbers: for maxCalls 100, the threads that draw 0 to 99
      // make a call and the others stop. Failed calls use up a number too. A negative limit leaves
      // the counter alone, and the time alone ends the loop.
      while (Clock::now() < end && (maxCalls < 0 || calls.fetch_add(1) < maxCalls)) {
        // The body is built before the clock starts, so its cost stays out of the latency.
        const std::string text = body();
        const auto start = Clock::now();
        auto answer = client.Post("/rpc/Rqm00500.rdmSoliSupri", headers, text, "application/json");
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        // HTTP status 200 is not enough, since a JSON-RPC answer can carry a refusal; the text
        // must also contain "ok":true.
        if (!answer || answer->status != 200 ||
            answer->body.find("\"ok\":true") == std::string::npos)
          ++failures;
        else
          latencies[size_t(c)].push_back(ms);
      }
    });
  for (auto& t : threads)
    t.join();
  // The times are merged once all threads have ended, so the percentiles are those of all
  // successful calls together and not averages over the clients.
  std::vector<double> all;
  for (auto& l : latencies)
    all.insert(all.end(), l.begin(), l.end());
  // The wall time includes the calls that were still running at the end, as their results are
  // counted too.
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
  // The text is built once, by whichever client thread comes first; C++ makes the others wait for
  // it. Every confirm then posts the same bytes, and building the packets does not load the
  // client.
  static const std::string text = [] {
    RecordPacket requests;
    requests.isDelta = true;
    requests.fields = rqm::appserver::requestFields();
    // One slot for each field of the layout; those not set below stay invalid variants.
    QVariantList values(requests.fields.size());
    // The name must exist in the layout, because its index is used without a check.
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
    // An inserted row carries new values only, so its last part stays empty. No request number is
    // set among the values.
    requests.changes.append(
        {TRowState::Inserted, rqm::Row::fromValues(requests.fields, values), {}});
    RecordPacket items;
    items.isDelta = true;
    items.fields = rqm::appserver::itemFields();
    for (int line = 1; line <= 3; ++line) {
      // A fresh list for each line, so nothing carries over from the line before. The products are
      // 0000000001 to 0000000003.
      QVariantList v(items.fields.size());
      set(items.fields, v, "CDFILISOLI", "0001");
      set(items.fields, v, "CDPRODSOLISUP", QString::number(line).rightJustified(10, '0'));
      set(items.fields, v, "QTPRODSOLISUP", 1.0);
      set(items.fields, v, "VRITEMSOLISUP", 1.0);
      set(items.fields, v, "VRTOTAL", 1.0);
      set(items.fields, v, "IDREEMBVRPROD", "N");
      items.changes.append({TRowState::Inserted, rqm::Row::fromValues(items.fields, v), {}});
    }
    // The order of the parameters matters: first the request's delta, then that of its items.
    return (R"({"jsonrpc":"2.0","id":1,"method":"ConfirmaSoli","params":[)" + requests.toJson() +
            "," + items.toJson() + "]}")
        .toStdString();
  }();
  return text;
}

// startServer inserts this request with its 20 lines, so the answer has the same size on both
// servers.
std::string getItensBody() {
  return R"({"jsonrpc":"2.0","id":1,"method":"getItens","params":["0001","0000000001"]})";
}

// A line of /proc/<pid>/status in MiB ("VmRSS", "VmHWM").
double memoryMiB(qint64 pid, const char* line) {
  // Gives 0 if the process has gone or the line is missing. The kernel's figure is in kB, hence
  // the division by 1024. The extra 1 skips the colon after a bare name; when the caller includes
  // the colon, it skips the tab instead, and the number comes out the same.
  QFile status(QStringLiteral("/proc/%1/status").arg(pid));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& l : status.readAll().split('\n'))
    if (l.startsWith(line))
      return l.mid(qsizetype(strlen(line)) + 1).trimmed().split(' ')[0].toDouble() / 1024;
  return 0;
}

// The anonymous memory of a process in MiB (its heap and stacks: what it allocated itself, not
// the database file it maps, which the kernel shares and may drop at any time).
double anonymousMiB(qint64 pid) {
  return memoryMiB(pid, "RssAnon:");
}

// The highest anonymous memory of a process while `work` runs, sampled every millisecond.
template <class Work>
double peakAnonymousMiB(qint64 pid, Work&& work) {
  // Only the sampler writes `peak` while it runs, and this thread reads it again after the join,
  // so a plain double is enough. A rise and fall within one sampling pause can be missed.
  std::atomic<bool> running{true};
  double peak = anonymousMiB(pid);
  std::thread sampler([&] {
    while (running) {
      peak = std::max(peak, anonymousMiB(pid));
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  // The work must not throw: leaving with the sampler still joinable would end the process.
  work();
  running = false;
  sampler.join();
  return std::max(peak, anonymousMiB(pid));
}

// The bytes this process has allocated and not freed, in MiB: exact, where its resident size
// would still count what was freed but not yet given back.
double heapMiB() {
  // Large blocks that malloc maps separately are counted in hblkhd and not in uordblks, so both
  // are needed.
  const struct mallinfo2 info = mallinfo2();
  return double(info.uordblks + info.hblkhd) / 1048576.0;
}

// The same sampling as peakAnonymousMiB, but of this process's own heap, so whatever other threads
// allocate meanwhile counts as well.
template <class Work>
double peakHeapMiB(Work&& work) {
  std::atomic<bool> running{true};
  std::atomic<double> peak{heapMiB()};
  std::thread sampler([&] {
    while (running) {
      peak = std::max(peak.load(), heapMiB());
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  work();
  running = false;
  sampler.join();
  return std::max(peak.load(), heapMiB());
}

// GetFiltroSoliSupri of every request ANA sees, end to end into a record set like cdsSoliSupri;
// the server's and the client's memory while it runs, beyond what each had before.
void listAll(int port, qint64 serverPid) {
  httplib::Client client("127.0.0.1", port);
  client.set_read_timeout(std::chrono::seconds(120));
  client.set_keep_alive(true);
  const std::string body =
      R"({"jsonrpc":"2.0","id":1,"method":"GetFiltroSoliSupri","params":["","","",null,null,"ANA"]})";
  const httplib::Headers headers = signedIn(port, "ANA");
  // Each round takes new baselines, since from the second round on the heap already holds the
  // record set of the round before.
  for (int round = 1; round <= 3; ++round) {
    const double serverIdle = anonymousMiB(serverPid);
    const double clientBefore = heapMiB();
    double callMs = 0, answerMiB = 0, clientPeak = 0, clientHeld = 0;
    int count = 0;
    QElapsedTimer t;
    t.start();
    // The two samplers are nested so that the server's and the client's peak come from the same
    // call.
    const double serverPeak = peakAnonymousMiB(serverPid, [&] {
      clientPeak = peakHeapMiB([&] {
        auto answer = client.Post("/rpc/Rqm00500.rdmSoliSupri", headers, body, "application/json");
        callMs = t.nsecsElapsed() / 1e6;
        // Leaving here keeps the count at 0, which is reported as a failed list below; an answer
        // without rows ends the same way.
        if (!answer || answer->status != 200) return;
        answerMiB = answer->body.size() / 1048576.0;
        auto* requests = new TClientDataSet("cdsSoliSupri");
        {
          // The parsed value and the packet live only in this block, so they are gone before the
          // record set's own size is taken.
          const QVariant wire = rqm::net::readWire(
              QByteArrayView(answer->body.data(), qsizetype(answer->body.size())));
          const RecordPacket packet =
              wire.toMap()["result"].toMap()["value"].toMap()["payload"].value<RecordPacket>();
          for (const rqm::FieldDef& f : packet.fields)
            requests->AddField(f.name, f.type, f.size);
          // The columns come from the packet itself and must be in place before the data set is
          // created and filled.
          requests->CreateDataSet();
          requests->SetData(packet);
        }
        // Swapping with an empty string gives the buffer back; clear() would keep its capacity,
        // and that would count as part of the record set.
        std::string().swap(answer->body);
        count = requests->RecordCount();
        // What the record set holds once the answer is gone: its own size.
        clientHeld = heapMiB() - clientBefore;
        static std::unique_ptr<TClientDataSet> kept;
        // This must follow the measurement of clientHeld: freeing the previous record set earlier
        // would subtract its size from the new one's.
        kept.reset(requests);  // freed at the next round, after this one was measured
      });
    });
    if (!count) {
      std::printf("list failed\n");
      return;
    }
    // The wire time ends when the whole answer has arrived, the end-to-end time after the record
    // set is filled. The last figure compares peak and result: a peak of 90 MiB for a record set
    // of 40 MiB prints 2.25x.
    std::printf(
        "list of %d requests: %.0f ms on the wire (%.1f MB), %.0f ms end to end into the"
        " record set; server memory beyond idle %.1f MiB (idle %.0f MiB); client peak %.0f MiB"
        " beyond before for a record set of %.0f MiB (%.2fx)\n",
        count, callMs, answerMiB, t.nsecsElapsed() / 1e6, serverPeak - serverIdle, serverIdle,
        clientPeak - clientBefore, clientHeld, (clientPeak - clientBefore) / clientHeld);
  }
}

// The value is whatever follows the name, even another option. A name in last place gives the
// fallback.
QString arg(const QStringList& args, const QString& name, const QString& fallback) {
  const qsizetype at = args.indexOf(name);
  return at >= 0 && at + 1 < args.size() ? args[at + 1] : fallback;
}

// Members are destroyed in reverse order, so the process goes before the directory that holds its
// database. QProcess kills a child that is still running, which covers the early returns of main.
struct Server {
  QString name;
  std::unique_ptr<QTemporaryDir> dir;
  QString dbFile;
  std::unique_ptr<QProcess> process;
  int port = 0;
};

// Starts a server over a new demo database with 20 lines on 0001/0000000001 and `listed`
// requests of ANA's on branch 0005.
bool startServer(Server& s, const QString& binary, int maxConnections, int listed) {
  s.dir = std::make_unique<QTemporaryDir>();
  s.dbFile = s.dir->filePath("rqm.db");
  s.process = std::make_unique<QProcess>();
  s.process->setProcessChannelMode(QProcess::MergedChannels);
  QStringList args{
      "--database",   "sqlite:" + s.dbFile,    "--demo", "--port", "0", "--log-level", "warning",
      "--mail-spool", s.dir->filePath("spool")};
  // This branch's server, whose limits per address would refuse the rig: every simulated
  // client comes from loopback. The server compared with may not know these options.
  if (maxConnections > 0)
    args << "--max-connections" << QString::number(maxConnections)
         << "--max-connections-per-address"
         << "0"
         << "--sign-ins-per-minute"
         << "0";
  s.process->start(binary, args);
  QByteArray said;
  s.port = rqm::testing::listeningPort(*s.process, 20000, &said);
  if (s.port == 0) {
    std::fprintf(stderr, "%s did not start: %s\n", qPrintable(binary), said.constData());
    return false;
  }
  const QString connection = "bench-" + s.name;
  {
    QSqlDatabase db =
        rqm::db::openConnection(rqm::db::DatabaseUrl::parse("sqlite:" + s.dbFile), connection);
    db.transaction();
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
    q.prepare(
        "INSERT INTO SOLISUPRI (CDFILISOLI, NRSOLISUPRI, IDSITUSOLISUP, CDOPERSOLI,"
        " CDFORNBENEF, CDTIPOSUPRI, DTSOLISUPRI, CDFILAPROVSOLI, VRAPROVADOSUP,"
        " DSOBSSOLISUP) VALUES ('0005', ?, 'P', 'ANA', 'F0001', '001',"
        " '2026-11-20T09:00:00', '0002', 100, 'obs')");
    for (int n = 1; n <= listed; ++n) {
      q.bindValue(0, QString::number(n).rightJustified(10, '0'));
      q.exec();
    }
    db.commit();
  }
  QSqlDatabase::removeDatabase(connection);
  std::printf("%s: %s on port %d\n", qPrintable(s.name), qPrintable(binary), s.port);
  return true;
}

// On Unix terminate() sends SIGTERM, and the time runs until the process has exited or 30 seconds
// have passed. A server that has not ended by then is killed after the line is printed.
void stopServer(Server& s, const char* with) {
  QElapsedTimer stopping;
  stopping.start();
  s.process->terminate();
  const bool ended = s.process->waitForFinished(30000);
  std::printf("%s: SIGTERM%s: %s in %lld ms, exit code %d\n", qPrintable(s.name), with,
              ended ? "ended" : "NOT ended", stopping.elapsed(), s.process->exitCode());
  if (!ended) s.process->kill();
}

// Above 1 is better for calls/s and worse for the times: 12,000 against 10,000 calls/s prints
// 1.20x, and a p50 of 2 ms against 4 ms prints 0.50x.
void ratio(const char* what, int clients, const Figures& ours, const Figures& other) {
  std::printf("%-28s %4d clients  this/other: calls/s %.2fx, p50 %.2fx, p99 %.2fx\n", what, clients,
              ours.perSecond / other.perSecond, ours.p50Ms / other.p50Ms, ours.p99Ms / other.p99Ms);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  const long confirms = arg(args, "--confirms", "100000").toLong();
  const int idle = arg(args, "--idle", "10000").toInt();
  const int slow = arg(args, "--slow", "1000").toInt();
  const double seconds = arg(args, "--seconds", "3").toDouble();
  const int listed = arg(args, "--list", "100000").toInt();
  const QString other = arg(args, "--compare", QString());
  const bool crowdPhase = !args.contains("--no-crowd");
  const bool listOnly = args.contains("--list-only");
  const bool confirmsOnly = args.contains("--confirms-only");
  rlimit files{};
  getrlimit(RLIMIT_NOFILE, &files);
  files.rlim_cur = files.rlim_max;
  setrlimit(RLIMIT_NOFILE, &files);

  std::vector<Server> servers(other.isEmpty() ? 1 : 2);
  servers[0].name = "this";
  if (!startServer(servers[0], QCoreApplication::applicationDirPath() + "/rqm-appserver",
                   idle + slow + 1000, listed))
    return 1;
  if (!other.isEmpty()) {
    servers[1].name = "other";
    if (!startServer(servers[1], other, 0, listed)) return 1;
  }
  std::printf("\n");

  // Each measurement alternates between the servers, so that both see the same machine.
  const auto both = [&](const char* what, int clients, auto body) {
    std::vector<Figures> f;
    for (Server& s : servers) {
      f.push_back(load(s.port, clients, seconds, "ANA", body));
      print(qPrintable(QStringLiteral("%1 %2").arg(s.name, QLatin1String(what))), clients,
            f.back());
    }
    if (f.size() == 2) ratio(what, clients, f[0], f[1]);
    return f;
  };
  for (int clients : {1, 8, 32, 256}) {
    if (listOnly || confirmsOnly) break;
    both("getItens, 20 lines", clients, getItensBody);
  }
  if (confirmsOnly) {
    // Rounds of 1 then 8 clients, alternating between the servers: on a shared machine the
    // median of the rounds' ratios says more than any one measurement.
    const int rounds = arg(args, "--rounds", "5").toInt();
    const auto loadAverage = [] {
      QFile file(QStringLiteral("/proc/loadavg"));
      return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray();
    };
    std::printf("load average before: %s\n", loadAverage().constData());
    std::vector<std::vector<double>> ratios(servers.size()), ones(servers.size()),
        eights(servers.size());
    for (int round = 0; round < rounds; ++round) {
      const std::vector<Figures> f1 = both("ConfirmaSoli, 3 lines", 1, confirmBody);
      const std::vector<Figures> f8 = both("ConfirmaSoli, 3 lines", 8, confirmBody);
      for (size_t i = 0; i < servers.size(); ++i) {
        ones[i].push_back(f1[i].perSecond);
        eights[i].push_back(f8[i].perSecond);
        ratios[i].push_back(f8[i].perSecond / f1[i].perSecond);
      }
    }
    const auto median = [](std::vector<double> v) {
      std::sort(v.begin(), v.end());
      return v.empty() ? 0.0 : v[v.size() / 2];
    };
    for (size_t i = 0; i < servers.size(); ++i) {
      std::printf("%s: 8 clients against 1, median of %d rounds %.2fx (rounds:",
                  qPrintable(servers[i].name), rounds, median(ratios[i]));
      for (double r : ratios[i])
        std::printf(" %.2f", r);
      std::printf("); confirms/s median 1 client %.0f, 8 clients %.0f\n", median(ones[i]),
                  median(eights[i]));
    }
    if (servers.size() == 2)
      std::printf("this/other confirms/s, medians: 1 client %.2fx, 8 clients %.2fx\n",
                  median(ones[0]) / median(ones[1]), median(eights[0]) / median(eights[1]));
    std::printf("load average after: %s\n", loadAverage().constData());
    for (Server& s : servers)
      stopServer(s, "");
    return 0;
  }
  std::vector<Figures> one;
  for (int clients : {1, 8, 32, 256}) {
    if (listOnly) break;
    const std::vector<Figures> f = both("ConfirmaSoli, 3 lines", clients, confirmBody);
    if (clients == 1) {
      one = f;
      continue;
    }
    for (size_t i = 0; i < f.size(); ++i)
      std::printf("%-28s %4d clients  %s: %.2fx one client, p99/p50 %.1f\n", "", clients,
                  qPrintable(servers[i].name), f[i].perSecond / one[i].perSecond,
                  f[i].p99Ms / f[i].p50Ms);
  }
  for (Server& s : servers) {
    std::printf("%s: ", qPrintable(s.name));
    listAll(s.port, s.process->processId());
  }
  for (size_t i = 1; i < servers.size(); ++i)
    stopServer(servers[i], "");
  if (listOnly) {
    stopServer(servers[0], "");
    return 0;
  }

  // The log under continuous writes with readers alongside.
  Server& ours = servers[0];
  {
    std::atomic<bool> reading{true};
    std::thread readers([&] {
      while (reading)
        load(ours.port, 8, 0.5, "ANA", getItensBody);
    });
    QElapsedTimer t;
    t.start();
    const Figures f = load(ours.port, 8, 1e9, "ANA", confirmBody, confirms);
    reading = false;
    readers.join();
    std::printf(
        "\n%ld confirms by 8 clients with 8 readers alongside in %.1f s (%ld failed):"
        " database %.1f MB, write-ahead log %.1f MB\n",
        confirms, t.elapsed() / 1000.0, f.failures, QFileInfo(ours.dbFile).size() / 1048576.0,
        QFileInfo(ours.dbFile + "-wal").size() / 1048576.0);
  }
  if (!crowdPhase) {
    stopServer(ours, "");
    return 0;
  }

  // Thousands of idle and slow-drip connections, a normal client among them.
  std::vector<std::unique_ptr<rqm::testing::RawClient>> crowd;
  for (int i = 0; i < idle + slow; ++i) {
    crowd.push_back(std::make_unique<rqm::testing::RawClient>(ours.port));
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
  const Figures among = load(ours.port, 1, 2.0, "ANA", getItensBody);
  print("getItens among the crowd", 1, among);
  std::printf("%-28s %d idle and %d slow-drip connections open\n", "", idle, slow);
  dripping = false;
  drip.join();
  stopServer(ours, " with them open");
  return 0;
}
