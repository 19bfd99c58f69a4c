/*
 * Runs a real application server inside the test process and a session program as a child, and
 * lets tests talk to that child in JSON lines. DemoBackend brings up database and server, and
 * SessionClient hands their URL and port to the child it starts through ChildProcess. Operations
 * go out with a rising sequence number. Everything read back is kept in `received`, which later
 * waits search before they read more. controlIn and formOpen replay such a message list in order
 * to work out what a page would hold after it.
 */
#include "WebTestSupport.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <chrono>
#include <stdexcept>

#include "appserver/AppServer.h"

extern char** environ;

namespace rqm::webtest {

std::string databaseName(const ::testing::TestParamInfo<harness::ScreenDatabaseKind>& info) {
  return info.param == harness::ScreenDatabaseKind::Firebird ? "Firebird" : "Sqlite";
}

// An empty RQM_FIREBIRD_URL counts as unset. SQLite needs no server and is available in every
// case.
bool databaseAvailable(harness::ScreenDatabaseKind kind) {
  if (kind != harness::ScreenDatabaseKind::Firebird ||
      !qEnvironmentVariableIsEmpty("RQM_FIREBIRD_URL"))
    return true;
  // ADD_FAILURE records the failure and carries on, so the caller still gets false and can leave
  // the test early.
  if (qEnvironmentVariable("CI") == u"true")
    ADD_FAILURE() << "CI=true but no Firebird test server is configured (RQM_FIREBIRD_URL)";
  return false;
}

// The members are built in declaration order: the directory first, since the database is given its
// path, and the server last. They go in reverse, so the directory outlives both.
DemoBackend::DemoBackend(harness::ScreenDatabaseKind kind,
                         const std::function<void(appserver::ServerOptions&)>& adjust)
    : database_(std::make_unique<harness::ScreenDatabase>(
          kind, dir_.path(), qEnvironmentVariable("RQM_FIREBIRD_URL"))) {
  appserver::ServerOptions options;
  options.databaseUrl = database_->url();
  // Port 0 lets the system pick a free port, so backends can run side by side; port() asks the
  // started server which one it got.
  options.port = 0;
  options.mail.spoolDir = dir_.filePath(QStringLiteral("mail-spool"));
  options.workerThreads = 4;
  // Runs after the defaults are set, so a test can override each of them, and before the server is
  // built from them.
  if (adjust) adjust(options);
  server_ = std::make_unique<appserver::AppServer>(options);
  server_->start();
}

DemoBackend::~DemoBackend() {
  stopServer();
}

// The server object stays after stopping, so the destructor calls stop() again when a test has
// already done so.
void DemoBackend::stopServer() {
  if (server_) server_->stop();
}

int DemoBackend::port() const {
  return server_->port();
}

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                           const std::string& errorFile) {
  int toChild[2], fromChild[2];
  // Close-on-exec keeps the child from inheriting the parent's pipe ends. If it held the write end
  // of its own input, it would never see that input end. The dup2 actions below yield descriptors
  // 0 and 1 without the flag, so those two survive the exec.
  if (::pipe2(toChild, O_CLOEXEC) != 0 || ::pipe2(fromChild, O_CLOEXEC) != 0)
    throw std::runtime_error("pipe");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, toChild[0], 0);
  posix_spawn_file_actions_adddup2(&actions, fromChild[1], 1);
  if (!errorFile.empty())
    posix_spawn_file_actions_addopen(&actions, 2, errorFile.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                     0600);
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& a : arguments)
    argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const int failed = ::posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
  // The child's ends are closed here after the spawn; while the parent held the write end of the
  // output pipe, readLine could never see end of file.
  posix_spawn_file_actions_destroy(&actions);
  ::close(toChild[0]);
  ::close(fromChild[1]);
  in_ = toChild[1];
  out_ = fromChild[0];
  if (failed != 0) throw std::runtime_error("cannot start " + program);
}

ChildProcess::~ChildProcess() {
  if (in_ >= 0) ::close(in_);
  // A process already reaped must not be signalled, because its id may belong to another process
  // by now. The waitpid after the kill leaves no zombie.
  if (!reaped_ && pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  if (out_ >= 0) ::close(out_);
}

void ChildProcess::writeLine(const QByteArray& line) {
  QByteArray data = line + '\n';
  const char* p = data.constData();
  qsizetype left = data.size();
  // A pipe may take only part of the data, so the loop goes on from where the last write stopped.
  // On an error, such as after closeInput, the rest is dropped and the caller is not told.
  while (left > 0) {
    const ssize_t n = ::write(in_, p, size_t(left));
    if (n <= 0) return;
    p += n;
    left -= n;
  }
}

void ChildProcess::write(const QJsonObject& json) {
  // Compact JSON has no raw newline, as those inside strings are escaped, so one object is exactly
  // one line.
  writeLine(QJsonDocument(json).toJson(QJsonDocument::Compact));
}

void ChildProcess::closeInput() {
  if (in_ >= 0) ::close(in_);
  in_ = -1;
}

std::optional<QByteArray> ChildProcess::readLine(int timeoutMs) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    // The buffer is looked at before the clock, so a line already read is returned even with a
    // timeout of 0. One read may bring several lines: "a\nb" returns "a" and leaves "b" for a
    // later call to complete.
    const qsizetype end = buffer_.indexOf('\n');
    if (end >= 0) {
      QByteArray line = buffer_.left(end);
      buffer_.remove(0, end + 1);
      return line;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          until - std::chrono::steady_clock::now())
                          .count();
    if (left <= 0) return std::nullopt;
    pollfd ready{out_, POLLIN, 0};
    // A timeout or an interrupted poll goes round again, and the deadline check above decides
    // whether to stop.
    if (::poll(&ready, 1, int(left)) <= 0) continue;
    char chunk[65536];
    const ssize_t n = ::read(out_, chunk, sizeof chunk);
    // At end of output an unfinished last line stays in `buffer_` and is not returned.
    if (n <= 0) return std::nullopt;
    buffer_.append(chunk, n);
  }
}

int ChildProcess::wait(int timeoutMs) {
  // Looks every 20 ms, first without any delay: a timeout of 100 gives six looks, at 0, 20, 40,
  // 60, 80 and 100.
  for (int waited = 0; waited <= timeoutMs; waited += 20) {
    if (!running()) return status_;
    ::usleep(20000);
  }
  return -1;
}

bool ChildProcess::running() {
  if (reaped_) return false;
  // This call both tests for the end and collects the status, which can be had only once;
  // `reaped_` stops a second waitpid and guards the destructor.
  if (::waitpid(pid_, &status_, WNOHANG) == pid_) reaped_ = true;
  return !reaped_;
}

SessionClient::SessionClient(const DemoBackend& backend, const QString& operatorCode,
                             const QString& password, const std::string& package)
    : process_(RQM_WEB_SESSION,
               {"--package", package.empty() ? std::string(RQM_PACKAGE) : package, "--database",
                backend.databaseUrl().toStdString(), "--port", std::to_string(backend.port())}) {
  // The sign-in is the first line the process gets and carries no sequence number; numbered
  // operations start at 1.
  process_.write(
      {{QStringLiteral("operator"), operatorCode}, {QStringLiteral("password"), password}});
}

int SessionClient::send(QJsonObject op) {
  op[QStringLiteral("seq")] = ++seq_;
  process_.write(op);
  return seq_;
}

QJsonObject SessionClient::waitFor(const std::function<bool(const QJsonObject&)>& match,
                                   int timeoutMs) {
  // Messages read earlier are tried first, so a loose `match` may return an old message at once.
  for (const QJsonObject& m : received)
    if (match(m)) return m;
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < until) {
    // Reading in slices of 200 ms lets the loop notice a process that has ended instead of sitting
    // out the whole timeout.
    const std::optional<QByteArray> line = process_.readLine(200);
    if (!line) {
      if (!process_.running()) break;
      continue;
    }
    const QJsonObject message = QJsonDocument::fromJson(*line).object();
    // A line that is no JSON object fails the test but does not stop the wait.
    EXPECT_FALSE(message.isEmpty()) << "not a JSON object: " << line->left(200).constData();
    received.append(message);
    if (match(message)) return message;
  }
  ADD_FAILURE() << "the awaited message did not come";
  return {};
}

QJsonObject SessionClient::answerTo(int seq) {
  return waitFor([seq](const QJsonObject& m) {
    const QString type = m.value(QStringLiteral("type")).toString();
    return (type == QLatin1String("done") || type == QLatin1String("refused")) &&
           m.value(QStringLiteral("seq")).toInt() == seq;
  });
}

QList<QJsonObject> SessionClient::exchange(QJsonObject op) {
  // Marks where the new messages begin: with 5 already received, the result starts at index 5 and
  // ends with the answer.
  const qsizetype before = received.size();
  answerTo(send(std::move(op)));
  return received.mid(before);
}

namespace {
// Merges one level deep: a null removes its key and another value replaces the old one whole.
// {a:1, b:2} with {b:null, c:3} becomes {a:1, c:3}.
void merge(QJsonObject& into, const QJsonObject& change) {
  for (auto it = change.begin(); it != change.end(); ++it) {
    if (it.value().isNull())
      into.remove(it.key());
    else
      into[it.key()] = it.value();
  }
}
}  // namespace

QJsonObject controlIn(const QList<QJsonObject>& messages, const QString& form,
                      const QString& control) {
  QJsonObject state;
  for (const QJsonObject& m : messages) {
    const QString type = m.value(QStringLiteral("type")).toString();
    QJsonArray forms;
    if (type == QLatin1String("picture")) forms = m.value(QStringLiteral("forms")).toArray();
    if (type == QLatin1String("changes")) {
      // Newly opened forms go before changed ones, so a form's full state is in place when changes
      // from the same message are merged onto it.
      for (const QJsonValue& f : m.value(QStringLiteral("opened")).toArray())
        forms.append(f);
      for (const QJsonValue& f : m.value(QStringLiteral("forms")).toArray())
        forms.append(f);
    }
    for (const QJsonValue& f : forms) {
      const QJsonObject json = f.toObject();
      if (json.value(QStringLiteral("name")).toString() != form) continue;
      // A declaration means the form is described afresh, so what was known of the control is
      // dropped. Closing a form does not clear the state.
      if (json.contains(QStringLiteral("declaration"))) state = {};
      merge(state, json.value(QStringLiteral("controls")).toObject().value(control).toObject());
    }
  }
  return state;
}

bool formOpen(const QList<QJsonObject>& messages, const QString& form) {
  bool open = false;
  for (const QJsonObject& m : messages) {
    const QString type = m.value(QStringLiteral("type")).toString();
    // A picture replaces all that came before, so a form it does not list is no longer open.
    if (type == QLatin1String("picture")) open = false;
    QJsonArray forms = type == QLatin1String("picture")
                           ? m.value(QStringLiteral("forms")).toArray()
                           : m.value(QStringLiteral("opened")).toArray();
    for (const QJsonValue& f : forms)
      if (f.toObject().value(QStringLiteral("name")).toString() == form) open = true;
    // Closings are applied after openings, so a form named in both lists of one message ends up
    // closed.
    for (const QJsonValue& name : m.value(QStringLiteral("closed")).toArray())
      if (name.toString() == form) open = false;
  }
  return open;
}

}  // namespace rqm::webtest
