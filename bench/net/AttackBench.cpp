// A normal client's getItens beside each attack a hostile client can make on the server: p50,
// p99 and failures of the normal calls, and the process's resident memory at the attack's end.
// The server runs in-process with the password cost of a real one; the attackers are plain
// sockets on loopback.
//
//   build/<preset>/bin/attack_bench [--seconds S]
#include <httplib.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <thread>
#include <vector>

#include "support/RawClient.h"
#include "support/RawHttp.h"
#include "support/TestServer.h"

namespace {

using rqm::testing::RawClient;

// The kernel gives VmRSS in kB: "VmRSS:  20480 kB" loses its first six characters and its padding,
// the number before the space is 20480, and the result is 20. It returns 0 when the file cannot be
// opened or has no such line. Since the server runs in-process, the figure covers the server, the
// normal client and the attack's own sockets together.
double residentMiB() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("VmRSS:"))
      return line.mid(6).trimmed().split(' ').front().toDouble() / 1024;
  return 0;
}

// Times are in milliseconds. Failed calls are part of calls and of both percentiles, not only of
// failures.
struct Figures {
  double p50 = 0, p99 = 0;
  long calls = 0, failures = 0;
};

// The branch and number must be those of the request that main gives 20 lines.
const std::string kItens =
    R"({"jsonrpc":"2.0","id":1,"method":"getItens","params":["0001","0000000002"]})";

// One normal client's getItens for `seconds`, one call after another on its connection.
Figures normalClient(httplib::Client& client, const httplib::Headers& headers, double seconds) {
  const std::string& body = kItens;
  std::vector<double> ms;
  Figures f;
  QElapsedTimer total;
  total.start();
  // The time is checked between calls only, so a call that stalls is waited for and the run can
  // last longer than `seconds`.
  while (total.elapsed() < seconds * 1000) {
    QElapsedTimer one;
    one.start();
    const auto answer =
        client.Post("/rpc/Rqm00500.rdmSoliSupri", headers, body, "application/json");
    // The time is kept before the answer is judged, so a call that timed out shows up in p99 with
    // its full wait.
    ms.push_back(double(one.nsecsElapsed()) / 1e6);
    if (!answer || answer->status != 200) ++f.failures;
  }
  std::sort(ms.begin(), ms.end());
  f.calls = long(ms.size());
  if (!ms.empty()) {
    f.p50 = ms[ms.size() / 2];
    // The percentiles are plain ranks without interpolation: of 200 sorted times, p50 is index 100
    // and p99 is index 198. Up to 100 calls, p99 is simply the slowest one.
    f.p99 = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
  }
  return f;
}

// Runs `attack` on its own thread until the normal client's time is over.
void measure(const char* what, int port, const httplib::Headers& normal, double seconds,
             const std::function<void(const std::atomic<bool>& over)>& attack) {
  // The normal client's connection is open before the attack, as a host's is.
  httplib::Client client("127.0.0.1", port);
  client.set_keep_alive(true);
  client.set_tcp_nodelay(true);
  client.set_read_timeout(40, 0);
  // The httplib client connects at its first request, so this call is what opens the connection.
  // Its time and outcome are left out of the figures.
  client.Post("/rpc/Rqm00500.rdmSoliSupri", normal, kItens, "application/json");
  std::atomic<bool> over{false};
  std::thread attacker([&] { attack(over); });
  std::this_thread::sleep_for(std::chrono::milliseconds(500));  // the attack is under way
  const Figures f = normalClient(client, normal, seconds);
  // The memory must be read before `over` is set, because the attack drops its connections as soon
  // as it sees the flag.
  const double memory = residentMiB();
  over = true;
  // The join waits without limit, so an attack has to watch `over` and return soon after it turns
  // true. The flag and the callback are captured by reference and must outlive the thread.
  attacker.join();
  std::printf("%-46s p50 %8.2f ms  p99 %8.2f ms  calls %6ld  failed %4ld  resident %6.0f MiB\n",
              what, f.p50, f.p99, f.calls, f.failures, memory);
  std::fflush(stdout);
}

// Raw sockets write their request heads by hand, so the session comes as a finished header line
// with its line end. The headers must contain X-Rqm-Session, as the result of find is used
// directly.
QByteArray sessionLine(const httplib::Headers& headers) {
  return "X-Rqm-Session: " + QByteArray::fromStdString(headers.find("X-Rqm-Session")->second) +
         "\r\n";
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  const qsizetype at = args.indexOf(QStringLiteral("--seconds"));
  // A missing flag, or one with nothing after it, gives 3 seconds. Text that is not a number gives
  // 0, and then no timed call is made.
  const double seconds = at >= 0 && at + 1 < args.size() ? args[at + 1].toDouble() : 3;

  rqm::testing::TestServer server(rqm::testing::Storage::Sqlite,
                                  [](rqm::appserver::ServerOptions& o) {
                                    o.access.passwordCost = {};  // a real server's cost
                                    o.access.refusedSignInDelayMs = 1000;
                                  });
  const int port = server.port();
  // One transaction spans the 40,000 inserts, as SQLite would otherwise commit each statement by
  // itself.
  server.db().transaction();
  for (int n = 1; n <= 40000; ++n)  // a list of about 14 MB
    server.addRequest("0002", QStringLiteral("%1").arg(n, 10, 10, QLatin1Char('0')), "P", "ANA",
                      "F0001", "004");
  server.db().commit();
  server.addRequest("0001", "0000000002", "P", "ANA", "F0001");
  for (int line = 1; line <= 20; ++line)
    server.addItem("0001", "0000000002", QStringLiteral("%1").arg(line, 10, 10, QLatin1Char('0')),
                   line, 1.5);
  // Both sessions are opened before the first measurement, so these sign-ins cost the figures
  // nothing. The normal calls and the signed-in attacks run as different operators.
  const httplib::Headers normal = rqm::testing::sessionHeaders(port, "CARLOS", "carlos-demo");
  const httplib::Headers attacker = rqm::testing::sessionHeaders(port, "ANA", "ana-demo");
  const QByteArray attackerSession = sessionLine(attacker);
  std::printf("resident at start: %.0f MiB\n", residentMiB());

  // The callback returns at once, which makes this row the baseline for the others.
  measure("no attack", port, normal, seconds, [](const std::atomic<bool>&) {});

  measure("16 slow readers of a 14 MB list", port, normal, seconds, [&](const auto& over) {
    const QByteArray body =
        R"({"jsonrpc":"2.0","id":1,"method":"GetFiltroSoliSupri","params":["","","",null,null,"ANA"]})";
    // Content-Length is the true size of the body, so the request is complete and can be answered.
    // The attack then never reads from the socket.
    const QByteArray request =
        "POST /rpc/Rqm00500.rdmSoliSupri HTTP/1.1\r\nHost: x\r\n" + attackerSession +
        "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
    // The vector owns the connections and keeps them open until the lambda returns after `over`.
    std::vector<std::unique_ptr<RawClient>> slow;
    for (int i = 0; i < 16; ++i) {
      slow.push_back(std::make_unique<RawClient>(port, 4096));
      slow.back()->send(request);
    }
    while (!over)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
  });

  measure("32 streams of right and 64 of wrong sign-ins", port, normal, seconds,
          [&](const auto& over) {
            std::vector<std::thread> streams;
            // Streams 0 to 31 send the right password and 32 to 95 the wrong one. The index is
            // captured by value because the loop changes it while the threads run.
            for (int i = 0; i < 96; ++i)
              streams.emplace_back([&, i] {
                // A stream begins its next sign-in when the last one has returned, so after `over`
                // it finishes at most the one under way.
                while (!over)
                  rqm::testing::signInRaw(port, "JOAO", i < 32 ? "joao-demo" : "guess");
              });
            for (std::thread& t : streams)
              t.join();
          });

  measure("64 sessionless bodies of 16 MiB held open", port, normal, seconds,
          [&](const auto& over) {
            std::vector<std::unique_ptr<RawClient>> held;
            for (int i = 0; i < 64; ++i) {
              held.push_back(std::make_unique<RawClient>(port));
              held.back()->send(
                  "POST /rpc/Rqm00500.rdmSoliSupri HTTP/1.1\r\nHost: x\r\nContent-Length: "
                  "16000000\r\n\r\n");
              // Of the 16,000,000 bytes announced only 1,048,576 are sent, so the body stays
              // unfinished for as long as the socket is open.
              held.back()->send(QByteArray(1024 * 1024, ' '));
            }
            while (!over)
              std::this_thread::sleep_for(std::chrono::milliseconds(20));
          });

  measure("64 signed-in bodies of 16 MiB held open", port, normal, seconds, [&](const auto& over) {
    std::vector<std::unique_ptr<RawClient>> held;
    for (int i = 0; i < 64; ++i) {
      held.push_back(std::make_unique<RawClient>(port));
      held.back()->send("POST /rpc/Rqm00500.rdmSoliSupri HTTP/1.1\r\nHost: x\r\n" +
                        attackerSession + "Content-Length: 16000000\r\n\r\n");
      // Here 4 MiB of each body is sent, 256 MiB over the 64 connections, under a valid session.
      held.back()->send(QByteArray(4 * 1024 * 1024, ' '));
    }
    while (!over)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
  });

  measure("a chunk extension sent without end", port, normal, seconds, [&](const auto& over) {
    RawClient client(port);
    // The size line opens a chunk of hexadecimal 10, that is 16 bytes, and the semicolon starts an
    // extension. Only a line end would finish it, and none is ever sent.
    client.send("POST /rpc/Rqm00500.rdmSoliSupri HTTP/1.1\r\nHost: x\r\n" + attackerSession +
                "Transfer-Encoding: chunked\r\n\r\n10;x=");
    const QByteArray more(64 * 1024, 'a');
    // A send that fails ends the attack early, and the normal client is then measured without it
    // for the rest of its time.
    while (!over && client.send(more)) {
    }
  });

  measure("1,000 idle connections of one address", port, normal, seconds, [&](const auto& over) {
    // The client's and the server's end of each connection are both in this process, so both count
    // against its limit of open files.
    std::vector<std::unique_ptr<RawClient>> idle;
    for (int i = 0; i < 1000; ++i)
      idle.push_back(std::make_unique<RawClient>(port));
    while (!over)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
  });
  // By now each attack thread has been joined and its raw connections destroyed, so this can be
  // set beside the figure printed at the start.
  std::printf("resident at the end: %.0f MiB; bodies held %zu bytes\n", residentMiB(),
              server.server().bodyBytesHeld());
  return 0;
}
