/*
 * Starts a headless Chromium, finds the debugging port it chose, and drives one page by JSON
 * commands over a WebSocket. Every command goes through call(), which blocks until the answer with
 * its own id arrives, so there is one command under way at a time. `sessionId_` decides who is
 * addressed: while it is empty the browser itself, and once connect() has attached to the page,
 * that page. Failures surface as exceptions, except in the destructor, which swallows them and
 * makes sure that the process is gone.
 */
#include "web/host/DevToolsBrowser.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <stdexcept>
#include <thread>
#include <vector>

extern char** environ;

namespace rqm::web {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

// Kept out of the header so that its users need no Boost. `io` is declared before `ws`, which is
// built on it and must be destroyed first. Nothing runs the io_context, because the operations
// used are all blocking.
struct DevToolsBrowser::Connection {
  asio::io_context io;
  websocket::stream<beast::tcp_stream> ws{io};
};

namespace {

[[noreturn]] void failWith(const QString& message) {
  throw std::runtime_error(message.toStdString());
}

// `text` is what the key types, empty when it types nothing; press() chooses the kind of event by
// it.
struct Key {
  const char* name;
  int code;
  const char* text;
};
constexpr Key kKeys[] = {{"Enter", 13, "\r"},   {"Tab", 9, ""},      {"Escape", 27, ""},
                         {"ArrowDown", 40, ""}, {"ArrowUp", 38, ""}, {"Backspace", 8, ""},
                         {"PageDown", 34, ""},  {"PageUp", 33, ""}};

// The end of what the browser wrote before it ended: the profile and its log go with the run.
QString lastWords(const QString& log) {
  QFile file(log);
  if (!file.open(QIODevice::ReadOnly)) return QStringLiteral("(it wrote nothing)");
  const QString text = QString::fromUtf8(file.readAll()).trimmed();
  // Only the last 400 characters are kept, enough for an error message.
  return text.isEmpty() ? QStringLiteral("(it wrote nothing)") : text.right(400);
}

}  // namespace

DevToolsBrowser::DevToolsBrowser(const QString& chromium, const QString& profileDir, int width,
                                 int height)
    : connection_(std::make_unique<Connection>()) {
  QDir().mkpath(profileDir);
  const QString portFile = QDir(profileDir).filePath(QStringLiteral("DevToolsActivePort"));
  // A port file left by an earlier run would send connect() to a port that is no longer this
  // browser's.
  QFile::remove(portFile);
  // With debugging port 0 Chromium picks a free port itself and writes it to the port file that
  // connect() polls.
  std::vector<std::string> args{
      chromium.toStdString(),
      "--headless",
      "--disable-gpu",
      "--no-first-run",
      "--disable-background-networking",
      "--disable-component-update",
      "--disable-sync",
      "--hide-scrollbars",
      "--remote-debugging-address=127.0.0.1",
      "--remote-debugging-port=0",
      "--user-data-dir=" + profileDir.toStdString(),
      "--window-size=" + std::to_string(width) + "," + std::to_string(height)};
  // Chromium's sandbox needs a user namespace, which root does not get.
  if (::geteuid() == 0) args.push_back("--no-sandbox");
  args.push_back("about:blank");
  // These pointers lead into the strings of `args`, so nothing may be added to `args` from here
  // on: growing it could move them.
  std::vector<char*> argv;
  for (std::string& a : args)
    argv.push_back(a.data());
  argv.push_back(nullptr);
  const std::string log = QDir(profileDir).filePath(QStringLiteral("chromium.log")).toStdString();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // Must follow the action that opens descriptor 1, so that errors land in the same log that
  // lastWords() reads.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  // posix_spawnp searches PATH, so a bare program name works as well as a full path. It returns an
  // error number rather than setting errno.
  const int failed =
      ::posix_spawnp(&pid_, args[0].c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) {
    pid_ = 0;
    failWith(QStringLiteral("cannot start %1 (install Debian's chromium)").arg(chromium));
  }
  try {
    connect(profileDir, width, height);
  } catch (...) {
    // Not constructed: the destructor will not run, so the browser goes here.
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    throw;
  }
}

void DevToolsBrowser::connect(const QString& profileDir, int width, int height) {
  const QString portFile = QDir(profileDir).filePath(QStringLiteral("DevToolsActivePort"));
  const QString log = QDir(profileDir).filePath(QStringLiteral("chromium.log"));
  const QString chromium = QStringLiteral("Chromium");
  // Chromium writes the port and the browser's WebSocket path into the profile once it listens.
  QStringList lines;
  // Up to 300 rounds of 50 ms, about 15 seconds. The file may be seen half written, so the loop
  // goes on until both lines are there.
  for (int i = 0; i < 300 && lines.size() < 2; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    QFile file(portFile);
    if (file.open(QIODevice::ReadOnly))
      lines = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      // The process has been reaped here, so its id is cleared to keep the constructor's cleanup
      // from signalling it.
      pid_ = 0;
      failWith(QStringLiteral("%1 ended at once: %2").arg(chromium, lastWords(log)));
    }
  }
  if (lines.size() < 2) failWith(QStringLiteral("%1 opened no DevTools port").arg(chromium));
  auto& ws = connection_->ws;
  beast::get_lowest_layer(ws).expires_after(std::chrono::seconds(10));
  beast::get_lowest_layer(ws).connect(
      tcp::endpoint(asio::ip::make_address("127.0.0.1"), std::uint16_t(lines[0].toInt())));
  // A screenshot comes back as base64 within a single message, which can be large; the limit is
  // raised to 64 MiB.
  ws.read_message_max(64 * 1024 * 1024);
  ws.handshake("127.0.0.1:" + lines[0].toStdString(), lines[1].trimmed().toStdString());
  // `sessionId_` is still empty, so this command and the next go to the browser, not to a page.
  const QJsonObject target =
      call(QStringLiteral("Target.createTarget"), {{QStringLiteral("url"), "about:blank"}});
  // With `flatten` the page's commands travel over this same socket, told apart by the session id
  // that call() adds.
  const QJsonObject attached =
      call(QStringLiteral("Target.attachToTarget"),
           {{QStringLiteral("targetId"), target.value(QStringLiteral("targetId"))},
            {QStringLiteral("flatten"), true}});
  sessionId_ = attached.value(QStringLiteral("sessionId")).toString();
  // Fixes the viewport itself at a scale of 1, so a page of 1280 by 800 gives a screenshot of 1280
  // by 800 pixels.
  call(QStringLiteral("Emulation.setDeviceMetricsOverride"),
       {{QStringLiteral("width"), width},
        {QStringLiteral("height"), height},
        {QStringLiteral("deviceScaleFactor"), 1},
        {QStringLiteral("mobile"), false}});
  call(QStringLiteral("Page.enable"));
}

DevToolsBrowser::~DevToolsBrowser() {
  try {
    // Without the page's session id the close command is addressed to the whole browser.
    sessionId_.clear();
    // A browser that has crashed or was never reached makes this throw, and an exception must not
    // leave a destructor.
    call(QStringLiteral("Browser.close"));
  } catch (const std::exception&) {
  }
  if (pid_ <= 0) return;
  // Gives the browser about 2 seconds (100 times 20 ms) to go by itself before it is killed.
  for (int i = 0; i < 100; ++i) {
    if (::waitpid(pid_, nullptr, WNOHANG) == pid_) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ::kill(pid_, SIGKILL);
  ::waitpid(pid_, nullptr, 0);
}

QJsonObject DevToolsBrowser::call(const QString& method, const QJsonObject& params) {
  // Ids start at 1. An event has no id and reads as 0 below, so it can never be taken for an
  // answer.
  const int id = ++nextId_;
  QJsonObject message{{QStringLiteral("id"), id},
                      {QStringLiteral("method"), method},
                      {QStringLiteral("params"), params}};
  if (!sessionId_.isEmpty()) message[QStringLiteral("sessionId")] = sessionId_;
  auto& ws = connection_->ws;
  ws.text(true);
  beast::get_lowest_layer(ws).expires_after(std::chrono::seconds(30));
  ws.write(asio::buffer(QJsonDocument(message).toJson(QJsonDocument::Compact).toStdString()));
  // Events come between the answers; they are not needed here.
  for (;;) {
    beast::flat_buffer buffer;
    ws.read(buffer);
    const QJsonObject answer =
        QJsonDocument::fromJson(QByteArray::fromStdString(beast::buffers_to_string(buffer.data())))
            .object();
    if (answer.value(QStringLiteral("id")).toInt() != id) continue;
    if (answer.contains(QStringLiteral("error")))
      failWith(method + QStringLiteral(": ") +
               answer.value(QStringLiteral("error"))
                   .toObject()
                   .value(QStringLiteral("message"))
                   .toString());
    // A command that returns nothing yields an empty object.
    return answer.value(QStringLiteral("result")).toObject();
  }
}

void DevToolsBrowser::navigate(const QString& url) {
  // The answer does not mean that the page has loaded, so callers follow up with waitFor().
  call(QStringLiteral("Page.navigate"), {{QStringLiteral("url"), url}});
}

// An exception in the script comes back as an ordinary answer and raises nothing here, so
// waitFor() simply tries again.
QJsonValue DevToolsBrowser::evaluate(const QString& expression) {
  const QJsonObject result =
      call(QStringLiteral("Runtime.evaluate"),
           {{QStringLiteral("expression"), expression}, {QStringLiteral("returnByValue"), true}});
  return result.value(QStringLiteral("result")).toObject().value(QStringLiteral("value"));
}

void DevToolsBrowser::waitFor(const QString& expression, const char* what,
                              std::chrono::milliseconds timeout) {
  const auto until = std::chrono::steady_clock::now() + timeout;
  // The `!!` turns any script value into a real boolean, since toBool() is false for JSON values
  // of other types, such as a non-empty string. The parentheses hold an expression like `a && b`
  // together. The condition is tried before the clock is read, so it is checked at least once.
  while (!evaluate(QStringLiteral("!!(") + expression + u')').toBool()) {
    if (std::chrono::steady_clock::now() > until)
      failWith(QStringLiteral("the page did not show %1").arg(QString::fromUtf8(what)));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

void DevToolsBrowser::insertText(const QString& text) {
  // The text arrives in one piece without key events, and goes wherever the focus is; the field
  // must have it beforehand.
  call(QStringLiteral("Input.insertText"), {{QStringLiteral("text"), text}});
}

void DevToolsBrowser::press(const QString& key) {
  const Key* found = nullptr;
  for (const Key& k : kKeys)
    if (key == QLatin1String(k.name)) found = &k;
  if (!found) failWith(QStringLiteral("no key %1").arg(key));
  QJsonObject event{{QStringLiteral("key"), key},
                    {QStringLiteral("code"), key},
                    {QStringLiteral("windowsVirtualKeyCode"), found->code}};
  // Enter carries "\r" and is sent as keyDown, so the page also gets the character. The other keys
  // in the table type nothing and go as rawKeyDown: Tab sends rawKeyDown with code 9, then keyUp.
  if (*found->text) event[QStringLiteral("text")] = QString::fromLatin1(found->text);
  event[QStringLiteral("type")] = *found->text ? "keyDown" : "rawKeyDown";
  call(QStringLiteral("Input.dispatchKeyEvent"), event);
  // Letting go types nothing, so the text is taken out before the same event is sent again as
  // keyUp.
  event.remove(QStringLiteral("text"));
  event[QStringLiteral("type")] = "keyUp";
  call(QStringLiteral("Input.dispatchKeyEvent"), event);
}

QByteArray DevToolsBrowser::screenshot() {
  const QJsonObject shot =
      call(QStringLiteral("Page.captureScreenshot"), {{QStringLiteral("format"), "png"}});
  // An answer without data gives an empty array, which the caller has to check for.
  return QByteArray::fromBase64(shot.value(QStringLiteral("data")).toString().toLatin1());
}

}  // namespace rqm::web
