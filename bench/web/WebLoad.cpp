// web_load: scripted browser sessions against rqm-web, speaking its protocol over the WebSocket.
// For each count of concurrent sessions it signs them in, waits for their screens, lets every one
// press keys in the filter dialog's date field at a typist's pace and measures each key press to
// the page's update (the operation sent, its changes and its "done" received), then reports the
// p50 and p99 and the memory of a session process (PSS and private pages, /proc smaps_rollup).
// Beside each, from the same run and the same application server: the same key presses in the
// desktop frame (rqm-host's frame and Qt view over the package, offscreen, in this process).
//
// web_load [--sessions 1,50,200] [--keys 40] [--pause-ms 100]
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "appserver/AppServer.h"
#include "bench/web/DesktopKeys.h"
#include "db/Schema.h"

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;

// Handle to the spawned server: run() looks up the children of this pid, then signals it and waits
// for it; the port is the one the server itself reported.
struct Web {
  pid_t pid = 0;
  int port = 0;
};

// Forks and executes the web host with port 0, so it chooses a free port, and learns that port
// from the first line the child prints, read through a pipe. Returning therefore means the server
// has already announced itself.
Web startWeb(int appPort, const QString& databaseUrl, const QString& log) {
  int out[2];
  if (::pipe(out) != 0) throw std::runtime_error("pipe");
  const pid_t pid = ::fork();
  // In the child, standard output becomes the pipe and standard error the log file. The _exit is
  // reached only if execl fails; the parent then reads an empty line and throws.
  if (pid == 0) {
    ::dup2(out[1], 1);
    FILE* err = ::fopen(log.toLocal8Bit().constData(), "w");
    if (err) ::dup2(::fileno(err), 2);
    const std::string app = std::to_string(appPort), db = databaseUrl.toStdString();
    ::execl(RQM_WEB_HOST, RQM_WEB_HOST, "--port", "0", "--app-port", app.c_str(), "--database",
            db.c_str(), "--package", RQM_PACKAGE, "--session-program", RQM_WEB_SESSION,
            "--max-sessions", "1000", "--max-sessions-per-operator", "1000", nullptr);
    ::_exit(127);
  }
  ::close(out[1]);
  // The parent has closed its own write end, so a child that dies early ends this loop with
  // end-of-file instead of leaving it blocked.
  std::string line;
  char c;
  while (::read(out[0], &c, 1) == 1 && c != '\n')
    line.push_back(c);
  ::close(out[0]);
  // Takes the number after the last space: a line ending in " 8123" gives 8123. Without a space,
  // rfind gives npos, and npos + 1 wraps to 0, so the whole line is parsed; an empty line gives 0
  // and is refused below.
  Web web{pid, std::atoi(line.substr(line.rfind(' ') + 1).c_str())};
  if (web.port <= 0) throw std::runtime_error("rqm-web did not start");
  return web;
}

// Each call has its own io_context and connection, so the opener threads can sign in side by side
// without sharing state. Returns only the name=value part of the cookie, ready to be sent back in
// a Cookie header.
std::string signIn(int port) {
  asio::io_context io;
  beast::tcp_stream stream(io);
  stream.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), std::uint16_t(port)));
  http::request<http::string_body> req(http::verb::post, "/signin", 11);
  req.set(http::field::host, "127.0.0.1");
  req.set(http::field::origin, "http://127.0.0.1:" + std::to_string(port));
  req.body() = R"({"operator":"ADMIN","password":"admin-demo"})";
  // Sets Content-Length from the body, so it must follow the assignment of the body.
  req.prepare_payload();
  http::write(stream, req);
  beast::flat_buffer buffer;
  http::response<http::string_body> response;
  http::read(stream, buffer, response);
  const std::string cookie(response[http::field::set_cookie]);
  if (response.result_int() != 200) throw std::runtime_error("sign-in refused: " + response.body());
  // "id=abc; Path=/" becomes "id=abc"; with no semicolon, find returns npos and the whole value is
  // kept.
  return cookie.substr(0, cookie.find(';'));
}

// One signed-in browser page over a blocking WebSocket. It has no locking: an opener thread builds
// it, and after the openers are joined a single typist thread uses it.
class Page {
 public:
  Page(int port, const std::string& cookie) : ws_(io_) {
    beast::get_lowest_layer(ws_).connect(
        tcp::endpoint(asio::ip::make_address("127.0.0.1"), std::uint16_t(port)));
    const std::string origin = "http://127.0.0.1:" + std::to_string(port);
    // The decorator runs while the upgrade request is being built, so it has to be set before the
    // handshake; the cookie ties the socket to the session signed in before.
    ws_.set_option(websocket::stream_base::decorator([=](websocket::request_type& r) {
      r.set(http::field::origin, origin);
      r.set(http::field::cookie, cookie);
    }));
    ws_.handshake("127.0.0.1", "/ws");
    ws_.text(true);
    // Drops whatever comes before the first "picture", so a constructed page already has its
    // screen and later timings exclude the loading. A closed connection ends the wait with an
    // exception from read.
    while (type(next()) != "picture") {
    }
  }
  // Blocks for one whole message. Text that is not a JSON object yields an empty object, with type
  // "" and seq 0, which both waiting loops skip.
  QJsonObject next() {
    beast::flat_buffer buffer;
    ws_.read(buffer);
    return QJsonDocument::fromJson(
               QByteArray::fromStdString(beast::buffers_to_string(buffer.data())))
        .object();
  }
  static std::string type(const QJsonObject& m) {
    return m.value(QStringLiteral("type")).toString().toStdString();
  }
  // One key press: sent, then read up to its answer. Microseconds.
  double press(const QString& text) {
    // Numbering starts at 1 because toInt() gives 0 for a message without a seq, which must not
    // pass for an answer.
    const int seq = ++seq_;
    const QJsonObject op{{QStringLiteral("op"), QStringLiteral("type")},
                         {QStringLiteral("form"), QStringLiteral("frmFiltroSoliSupri")},
                         {QStringLiteral("control"), QStringLiteral("depDeSol")},
                         {QStringLiteral("text"), text},
                         {QStringLiteral("seq"), seq}};
    const auto start = Clock::now();
    // The temporary string lives until the end of this statement, which is enough because write is
    // synchronous.
    ws_.write(asio::buffer(QJsonDocument(op).toJson(QJsonDocument::Compact).toStdString()));
    // Messages with another seq are read and discarded, so their transfer and parsing count
    // towards the measured time.
    for (;;) {
      const QJsonObject m = next();
      if (m.value(QStringLiteral("seq")).toInt() == seq) break;
    }
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
  }

 private:
  // Declared before ws_, which is built on it and must be destroyed first.
  asio::io_context io_;
  websocket::stream<beast::tcp_stream> ws_;
  int seq_ = 0;
};

// Linux lists children under the thread that created them, so the lists of all the threads are
// joined. These are direct children only, not grandchildren.
std::vector<pid_t> childrenOf(pid_t pid) {
  std::vector<pid_t> children;
  for (const QString& task : QDir(QStringLiteral("/proc/%1/task").arg(pid))
                                 .entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    QFile file(QStringLiteral("/proc/%1/task/%2/children").arg(pid).arg(task));
    if (!file.open(QIODevice::ReadOnly)) continue;
    // A list such as "4312 4313 " splits into two numbers and an empty piece; the piece converts
    // to 0 and is left out.
    for (const QByteArray& p : file.readAll().split(' '))
      if (p.trimmed().toInt() > 0) children.push_back(p.trimmed().toInt());
  }
  return children;
}

// kB of a process's proportional set size and of its private pages.
std::pair<long, long> memoryOf(pid_t pid) {
  QFile file(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
  long pss = 0, priv = 0;
  // A process that has ended counts as zero instead of stopping the run.
  if (!file.open(QIODevice::ReadOnly)) return {0, 0};
  for (const QByteArray& line : file.readAll().split('\n')) {
    // Collapses the column padding: "Pss:    5120 kB" becomes "Pss:", "5120", "kB".
    const QList<QByteArray> parts = line.simplified().split(' ');
    if (parts.size() < 2) continue;
    if (parts[0] == "Pss:") pss = parts[1].toLong();
    if (parts[0] == "Private_Clean:" || parts[0] == "Private_Dirty:") priv += parts[1].toLong();
  }
  return {pss, priv};
}

std::string loadAverage() {
  QFile file(QStringLiteral("/proc/loadavg"));
  if (!file.open(QIODevice::ReadOnly)) return "unknown";
  return file.readAll().split(' ').mid(0, 3).join(' ').toStdString();
}

// Nearest-rank percentile on a sorted copy. With 200 values, p 0.99 gives 0.99 * 199 + 0.5 =
// 197.51, so index 197; with 40 values it gives index 39, the slowest one.
double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, std::size_t(p * double(v.size() - 1) + 0.5))];
}

void run(int sessions, int keys, int pauseMs) {
  QTemporaryDir dir;
  const QString url = rqm::schema::prepareDemoDatabase(dir.filePath(QStringLiteral("demo.db")));
  rqm::appserver::ServerOptions options;
  options.databaseUrl = url;
  options.port = 0;
  options.mail.spoolDir = dir.filePath(QStringLiteral("mail"));
  options.workerThreads = 8;
  // Every session's two sign-ins (the web host's check and the module's own) come from this
  // machine's one address: N operators signing in at once would pass the per-address rate.
  options.access.signInsPerMinutePerAddress = 0;
  rqm::appserver::AppServer server(options);
  server.start();
  const Web web = startWeb(server.port(), url, dir.filePath(QStringLiteral("rqm-web.log")));

  std::vector<std::unique_ptr<Page>> pages(sessions);
  std::atomic<int> next{0};
  std::vector<std::thread> openers;
  const auto openStart = Clock::now();
  for (int t = 0; t < std::min(sessions, 8); ++t)
    openers.emplace_back([&] {
      for (int i; (i = next++) < sessions;)
        pages[i] = std::make_unique<Page>(web.port, signIn(web.port));
    });
  for (auto& t : openers)
    t.join();
  const double openSeconds = std::chrono::duration<double>(Clock::now() - openStart).count();

  std::mutex mutex;
  std::vector<double> times;
  std::vector<std::thread> typists;
  for (int i = 0; i < sessions; ++i)
    typists.emplace_back([&, i] {
      std::vector<double> mine;
      // Every typist starts at its own moment within the first pause.
      std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs * i / std::max(1, sessions)));
      for (int k = 0; k < keys; ++k) {
        mine.push_back(pages[i]->press(k % 2 ? QStringLiteral("\b") : QStringLiteral("1")));
        std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
      }
      std::lock_guard lock(mutex);
      times.insert(times.end(), mine.begin(), mine.end());
    });
  for (auto& t : typists)
    t.join();

  // The desktop frame, one operator at a time as it is used, while the sessions stay open.
  const std::vector<double> desktop =
      rqm::bench::desktopKeyPresses(QStringLiteral(RQM_PACKAGE), url, server.port(), keys, pauseMs);

  long pss = 0, priv = 0;
  const std::vector<pid_t> children = childrenOf(web.pid);
  for (pid_t child : children) {
    const auto [p, q] = memoryOf(child);
    pss += p;
    priv += q;
  }
  const int n = std::max<int>(1, int(children.size()));
  printf(
      "%4d sessions: key press to update p50 %6.2f ms, p99 %6.2f ms (%zu presses); "
      "per session process PSS %.1f MiB, private %.1f MiB; opened in %.1f s\n"
      "               desktop frame beside it: p50 %6.2f ms, p99 %6.2f ms (%zu presses); "
      "web/desktop p50 %.1f, p99 %.1f\n",
      sessions, percentile(times, 0.50) / 1000, percentile(times, 0.99) / 1000, times.size(),
      double(pss) / n / 1024, double(priv) / n / 1024, openSeconds,
      percentile(desktop, 0.50) / 1000, percentile(desktop, 0.99) / 1000, desktop.size(),
      percentile(times, 0.50) / std::max(1e-9, percentile(desktop, 0.50)),
      percentile(times, 0.99) / std::max(1e-9, percentile(desktop, 0.99)));
  printf("               load average after: %s\n", loadAverage().c_str());
  fflush(stdout);
  pages.clear();
  ::kill(web.pid, SIGTERM);
  ::waitpid(web.pid, nullptr, 0);
  server.stop();
}

}  // namespace

int main(int argc, char** argv) {
  // The desktop frame draws offscreen unless a display is asked for.
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  std::vector<int> counts{1, 50, 200};
  int keys = 40, pauseMs = 100;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    if (option == "--sessions") {
      counts.clear();
      for (const QString& c : QString::fromLocal8Bit(argv[i + 1]).split(QLatin1Char(',')))
        counts.push_back(c.toInt());
    } else if (option == "--keys") {
      keys = std::atoi(argv[i + 1]);
    } else if (option == "--pause-ms") {
      pauseMs = std::atoi(argv[i + 1]);
    }
  }
  printf("web_load: %d key presses per session, %d ms apart; load average %s\n", keys, pauseMs,
         loadAverage().c_str());
  for (int sessions : counts)
    run(sessions, keys, pauseMs);
  return 0;
}
