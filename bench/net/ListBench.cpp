// The list of 100,000 requests end to end, beside its floors, in one run: GetFiltroSoliSupri
// through TNetConnection into a record set of cdsSoliSupri's fields; the very bytes of that
// answer served by nginx as a static file; the same answer's bytes as they arrive (read by
// cpp-httplib, not decoded); and the list's SELECT run bare on the database, as it is now and as
// it was before (seven joins and two subqueries for every row). Rounds interleave the measures;
// medians are printed with their ratios.
//
//   build/<preset>/bin/list_bench [--requests N] [--rounds R] [--database URL]
//                                 [--compare <other rqm-appserver>] [--nginx PATH]
//
// --database: a database holding the schema and the demo data (sqlite:/path, interbase://...,
// password from RQM_DB_PASSWORD); the large data set (N requests of branch 0005 over N
// suppliers and N clients) is added once and reused by later runs. Default: a new SQLite file.
// Every request of the data set is one ANA sees: most by her supply type, a fifth as hers.
// --compare runs the same list against another build's server over the same database.
// Without nginx (Debian's nginx-light) its floor is left out.
#include <httplib.h>
#include <netinet/in.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <vector>

#include "appserver/module/PacketLayouts.h"
#include "bench/Smoke.h"
#include "db/LargeDataSet.h"
#include "db/Schema.h"
#include "host/data/TClientDataSet.h"
#include "host/db/FirebirdStatements.h"
#include "host/db/SqlConnection.h"
#include "host/net/TNetConnection.h"
#include "support/JoinedListStatement.h"
#include "support/ServerProcess.h"

namespace {

using rqm::db::Dialect;

QString arg(const QStringList& args, const QString& name, const QString& fallback) {
  const qsizetype at = args.indexOf(name);
  return at >= 0 && at + 1 < args.size() ? args[at + 1] : fallback;
}

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// The select list of both statements below: the fields of cdsSoliSupri, names included.
const char* const kColumns =
    "s.CDFILISOLI,fs.NMFILIAL,s.NRSOLISUPRI,s.CDFILAPROVSOLI,fa.NMFILIAL,s.IDSITUSOLISUP,"
    "s.CDCENTCUST,cc.NMCENTCUST,s.IDACERTOSOLISUP,s.CDTIPOSUPRI,ts.NMTIPOSUPRI,s.CDOPERSOLI,"
    "op.NMOPERADOR,s.DTSOLISUPRI,s.CDFORNBENEF,fo.NMFANTFORN,s.DTINIUTILIZASUP,s.DTFINUTILIZASUP,"
    "s.IDFATURASOLISUP,s.CDCLIENTE,cl.NMFANTCLIE,s.NRVERPROPFAS,s.CDTIPOSERV,s.NRSERVPROP,"
    "s.VRAPROVADOSUP,s.CDBANCDEST,s.CDAGENDEST,s.CDCCORDEST,s.NRSOLISUPPREST,s.NRPRESTACONTA,"
    "s.DSOBSSOLISUP,s.NRPROPOSFAS,fo.NMRAZSOCFORN,fo.NRINSJURFORN,cl.NMRAZSOCCLIE,"
    "cl.NRINSJURCLIE,fo.IDTPIJURFORN,s.IDREEMBSOLISUPR,s.IDTPRECSOLISUPR,s.DTCONCPRESTCONT,"
    "s.DTLIBESOLISUPRI,s.INFOSOLISUPRI";

// The list's statement before: every name joined, the visibility rule's two subqueries run
// for every row. Binds the operator three times.
QString selectBefore() {
  return rqm::testing::joinedListStatement(QLatin1String(kColumns));
}

// The list's statement now (appserver/module/RequestReader.cpp): the small tables' names are
// read once per code instead (a handful of point queries, left out here), the operator's
// rights bound as values: ANA's one supply type, no approved supplier.
QString selectNow(Dialect dialect) {
  QString columns = QLatin1String(kColumns);
  for (const char* alias :
       {"fs.NMFILIAL", "fa.NMFILIAL", "cc.NMCENTCUST", "ts.NMTIPOSUPRI", "op.NMOPERADOR"})
    columns.replace(QLatin1String(alias), QStringLiteral("NULL"));
  const QString plus = dialect == Dialect::Sqlite ? QStringLiteral("+") : QString();
  return QStringLiteral(
             "SELECT %1 FROM SOLISUPRI s"
             " LEFT JOIN FORNECEDOR fo ON fo.CDFORNECED = s.CDFORNBENEF"
             " LEFT JOIN CLIENTE cl ON cl.CDCLIENTE = s.CDCLIENTE"
             " WHERE (%2s.CDOPERSOLI = ? OR %2s.CDTIPOSUPRI IN (?))"
             " ORDER BY s.CDFILISOLI, s.NRSOLISUPRI")
      .arg(columns, plus);
}

// Runs a SELECT and reads every column of every row as the server's readers do (texts as
// bytes, numbers, time stamps); returns the rows.
using BareSelect = std::function<int(const QString& statement, const QVariantList& values)>;

BareSelect sqliteSelect(const QString& file) {
  auto* db = new sqlite3*(nullptr);
  sqlite3_open_v2(file.toUtf8().constData(), db, SQLITE_OPEN_READONLY, nullptr);
  return [db](const QString& statement, const QVariantList& values) {
    sqlite3_stmt* prepared = nullptr;
    if (sqlite3_prepare_v2(*db, statement.toUtf8().constData(), -1, &prepared, nullptr) !=
        SQLITE_OK) {
      std::fprintf(stderr, "bare select: %s\n", sqlite3_errmsg(*db));
      return 0;
    }
    for (int i = 0; i < values.size(); ++i) {
      const QByteArray text = values[i].toString().toUtf8();
      sqlite3_bind_text(prepared, i + 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
    }
    int rows = 0;
    size_t bytes = 0;
    while (sqlite3_step(prepared) == SQLITE_ROW) {
      ++rows;
      for (int c = 0; c < sqlite3_column_count(prepared); ++c) {
        if (sqlite3_column_type(prepared, c) == SQLITE_FLOAT)
          bytes += size_t(sqlite3_column_double(prepared, c) != 0);
        else if (sqlite3_column_text(prepared, c))
          bytes += size_t(sqlite3_column_bytes(prepared, c));
      }
    }
    sqlite3_finalize(prepared);
    return bytes > 0 ? rows : 0;
  };
}

BareSelect firebirdSelect(QSqlDatabase& db) {
  auto* connection = new rqm::db::firebird::Connection(db);
  return [connection](const QString& statement, const QVariantList& values) {
    int rows = 0;
    try {
      rqm::db::firebird::Cursor cursor = connection->run(statement, values);
      const int columns = cursor.columnCount();
      while (cursor.next()) {
        ++rows;
        for (int c = 0; c < columns; ++c)
          if (cursor.raw(c).kind == rqm::db::firebird::RawColumn::Kind::Other)
            (void)cursor.value(c);
      }
    } catch (const rqm::db::firebird::Error& e) {
      std::fprintf(stderr, "bare select: %s\n", qPrintable(e.error.text()));
      return 0;
    }
    return rows;
  };
}

struct Server {
  QString name;
  std::unique_ptr<QProcess> process;
  int port = 0;
};

bool startServer(Server& s, const QString& binary, const QString& url, const QString& spool) {
  s.process = std::make_unique<QProcess>();
  s.process->setProcessChannelMode(QProcess::MergedChannels);
  s.process->start(binary, {"--database", url, "--port", "0", "--log-level", "warning",
                            "--mail-spool", spool, "--sign-ins-per-minute", "0"});
  QByteArray said;
  s.port = rqm::testing::listeningPort(*s.process, 20000, &said);
  if (s.port == 0) {
    std::fprintf(stderr, "%s did not start: %s\n", qPrintable(binary), said.constData());
    return false;
  }
  return true;
}

int freePort() {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
  ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
  ::close(s);
  return ntohs(address.sin_port);
}

// nginx serving `root` on a free loopback port, stopped by its process id.
struct Nginx {
  std::unique_ptr<QProcess> process;
  int port = 0;

  bool start(const QString& binary, const QTemporaryDir& dir) {
    port = freePort();
    QFile config(dir.filePath("nginx.conf"));
    if (!config.open(QIODevice::WriteOnly)) return false;
    config.write(QStringLiteral("daemon off; worker_processes 1; pid %1/nginx.pid;"
                                " error_log %1/error.log; events { worker_connections 64; }"
                                " http { access_log off; client_body_temp_path %1;"
                                " proxy_temp_path %1; fastcgi_temp_path %1; uwsgi_temp_path %1;"
                                " scgi_temp_path %1; keepalive_requests 1000000;"
                                " server { listen 127.0.0.1:%2; root %1; } }\n")
                     .arg(dir.path())
                     .arg(port)
                     .toUtf8());
    config.close();
    QFile::setPermissions(dir.path(),
                          QFile::permissions(dir.path()) | QFile::ReadOther | QFile::ExeOther);
    process = std::make_unique<QProcess>();
    process->start(binary, {"-c", config.fileName(), "-p", dir.path()});
    if (!process->waitForStarted(5000)) return false;
    httplib::Client client("127.0.0.1", port);
    for (int i = 0; i < 50; ++i) {
      if (client.Get("/nginx.conf")) return true;
      QThread::msleep(100);
    }
    return false;
  }
  ~Nginx() {
    if (process) {
      process->terminate();
      process->waitForFinished(5000);
    }
  }
};

// GetFiltroSoliSupri of every request ANA sees, through the host's connection into a record
// set of cdsSoliSupri's fields; the rows loaded.
int listIntoRecordSet(TNetConnection& connection) {
  QString types, suppliers, situations;
  const QVariant value = connection.AppServer().Call(
      QStringLiteral("GetFiltroSoliSupri"),
      {TRemoteArg::ByRef(types), TRemoteArg::ByRef(suppliers), TRemoteArg::ByRef(situations),
       QDateTime(), QDateTime(), QStringLiteral("ANA")});
  const QVariantMap result = value.toMap();
  if (!result.value(QStringLiteral("ok")).toBool()) return 0;
  static std::unique_ptr<TClientDataSet> requests;
  requests.reset();  // the previous round's rows go before these arrive
  requests = std::make_unique<TClientDataSet>(QStringLiteral("cdsSoliSupri"));
  for (const rqm::FieldDef& f : rqm::appserver::requestFields())
    requests->AddField(f.name, f.type, f.size);
  requests->CreateDataSet();
  requests->SetData(result.value(QStringLiteral("payload")).value<RecordPacket>());
  return requests->RecordCount();
}

std::string signIn(int port) {
  httplib::Client client("127.0.0.1", port);
  const auto answer =
      client.Post("/session", R"({"operator":"ANA","password":"ana-demo"})", "application/json");
  if (!answer) return {};
  const size_t at = answer->body.find("\"session\":\"");
  if (at == std::string::npos) return {};
  return answer->body.substr(at + 11, answer->body.find('"', at + 11) - at - 11);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  const int requests =
      arg(args, "--requests", QString::number(rqm::bench::sized(100000, 50))).toInt();
  const int rounds = arg(args, "--rounds", QString::number(rqm::bench::sized(5, 1))).toInt();
  const QString other = arg(args, "--compare", QString());
  QString nginxBinary = arg(args, "--nginx", QStringLiteral("/usr/sbin/nginx"));
  if (!QFile::exists(nginxBinary)) nginxBinary.clear();
  QTemporaryDir dir;
  QString url = arg(args, "--database", QString());
  if (url.isEmpty()) {
    url = "sqlite:" + dir.filePath("rqm.db");
    QSqlDatabase db = rqm::db::openConnection(rqm::db::DatabaseUrl::parse(url), "bench-create");
    rqm::schema::createSchema(db, Dialect::Sqlite, true);
  }
  const rqm::db::DatabaseUrl parsed = rqm::db::DatabaseUrl::parse(url);
  QSqlDatabase db = rqm::db::openConnection(parsed, "bench");
  {
    QSqlQuery count(db);
    count.exec("SELECT COUNT(*) FROM SOLISUPRI WHERE CDFILISOLI = '0005'");
    const int held = count.next() ? count.value(0).toInt() : 0;
    if (held == 0) {
      QElapsedTimer filling;
      filling.start();
      rqm::schema::generateLargeDataSet(db, parsed.dialect, {requests, requests, requests, 0});
      std::printf("added %d requests, suppliers and clients in %.1f s\n", requests,
                  filling.elapsed() / 1000.0);
    } else if (held != requests) {
      std::printf("the database holds %d requests of branch 0005: measuring those\n", held);
    }
  }
  BareSelect bare =
      parsed.dialect == Dialect::Sqlite ? sqliteSelect(parsed.path) : firebirdSelect(db);

  std::vector<Server> servers(other.isEmpty() ? 1 : 2);
  servers[0].name = "this";
  if (!startServer(servers[0], QCoreApplication::applicationDirPath() + "/rqm-appserver", url,
                   dir.filePath("spool")))
    return 1;
  if (!other.isEmpty()) {
    servers[1].name = "other";
    if (!startServer(servers[1], other, url, dir.filePath("spool"))) return 1;
  }
  std::vector<std::unique_ptr<TNetConnection>> connections;
  for (const Server& s : servers) {
    auto c = std::make_unique<TNetConnection>();
    c->ServerName = QStringLiteral("Rqm00500.rdmSoliSupri");
    c->Port = s.port;
    c->Operator = QStringLiteral("ANA");
    c->Password = QStringLiteral("ana-demo");
    c->ReadTimeout = 120000;
    connections.push_back(std::move(c));
  }

  // The answer's bytes, for nginx and for reading them bare.
  const std::string call =
      R"({"jsonrpc":"2.0","id":1,"method":"GetFiltroSoliSupri","params":["","","",null,null,"ANA"]})";
  httplib::Client raw("127.0.0.1", servers[0].port);
  raw.set_keep_alive(true);
  raw.set_tcp_nodelay(true);
  raw.set_read_timeout(std::chrono::seconds(120));
  const httplib::Headers headers{{"X-Rqm-Operator", "ANA"},
                                 {"X-Rqm-Session", signIn(servers[0].port)}};
  size_t answerBytes = 0;
  Nginx nginx;
  {
    auto answer = raw.Post("/rpc/Rqm00500.rdmSoliSupri", headers, call, "application/json");
    if (!answer || answer->status != 200) {
      std::fprintf(stderr, "the list failed\n");
      return 1;
    }
    answerBytes = answer->body.size();
    QFile out(dir.filePath("list.json"));
    out.open(QIODevice::WriteOnly);
    out.write(answer->body.data(), qint64(answer->body.size()));
  }
  if (!nginxBinary.isEmpty() && !nginx.start(nginxBinary, dir)) {
    std::printf("nginx did not start: its floor is left out\n");
    nginx.process.reset();
  }
  httplib::Client floor("127.0.0.1", nginx.port);
  floor.set_keep_alive(true);
  floor.set_tcp_nodelay(true);
  floor.set_read_timeout(std::chrono::seconds(60));

  std::map<std::string, std::vector<double>> ms;
  const auto time = [&](const std::string& what, auto&& work) {
    QElapsedTimer t;
    t.start();
    const int rows = work();
    ms[what].push_back(t.nsecsElapsed() / 1e6);
    if (rows == 0) std::printf("%s: no rows\n", what.c_str());
    return rows;
  };
  int listed = 0;
  const QVariantList operatorThrice{"ANA", "ANA", "ANA"};
  const QVariantList operatorAndType{"ANA", "001"};
  for (int round = 0; round < rounds + 1; ++round) {  // the first round warms the caches
    if (round == 1) ms.clear();
    for (size_t i = 0; i < servers.size(); ++i)
      listed = time("end to end, " + servers[i].name.toStdString(),
                    [&] { return listIntoRecordSet(*connections[i]); });
    time("answer's bytes as they arrive, this", [&] {
      auto answer = raw.Post("/rpc/Rqm00500.rdmSoliSupri", headers, call, "application/json");
      return answer && answer->body.size() == answerBytes ? 1 : 0;
    });
    if (nginx.process)
      time("nginx, the same bytes", [&] {
        auto got = floor.Get("/list.json");
        return got && got->body.size() == answerBytes ? 1 : 0;
      });
    time("SELECT bare, now", [&] { return bare(selectNow(parsed.dialect), operatorAndType); });
    time("SELECT bare, before", [&] { return bare(selectBefore(), operatorThrice); });
  }

  std::printf("list of %d requests (%.1f MB), %s, median of %d rounds:\n", listed,
              answerBytes / 1e6, qPrintable(rqm::db::dialectName(parsed.dialect)), rounds);
  for (const auto& [what, v] : ms)
    std::printf("  %-38s %8.1f ms\n", what.c_str(), median(v));
  const double ours = median(ms["end to end, this"]);
  std::printf("  end to end: %.0f ms (goal: under 1,000 ms)\n", ours);
  if (nginx.process)
    std::printf("  end to end / nginx: %.2fx\n", ours / median(ms["nginx, the same bytes"]));
  if (servers.size() > 1)
    std::printf("  end to end this/other: %.2fx\n", ours / median(ms["end to end, other"]));
  std::printf("  SELECT now/before: %.2fx\n",
              median(ms["SELECT bare, now"]) / median(ms["SELECT bare, before"]));
  for (Server& s : servers) {
    s.process->terminate();
    s.process->waitForFinished(10000);
  }
  return 0;
}
