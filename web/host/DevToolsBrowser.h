// Debian's Chromium, headless, driven through its DevTools protocol (JSON over a WebSocket): one
// page, its keys, what its script says, and screenshots as the browser draws them.
#pragma once

#include <sys/types.h>

#include <QJsonObject>
#include <QString>
#include <chrono>
#include <memory>

namespace rqm::web {

class DevToolsBrowser {
 public:
  // Starts `chromium` with a fresh profile in `profileDir` and a page of `width`×`height`;
  // throws std::runtime_error when it cannot be started or reached.
  DevToolsBrowser(const QString& chromium, const QString& profileDir, int width, int height);
  ~DevToolsBrowser();  // closes the browser, killed by its process id when it does not go
  DevToolsBrowser(const DevToolsBrowser&) = delete;
  DevToolsBrowser& operator=(const DevToolsBrowser&) = delete;

  void navigate(const QString& url);
  // The value of a script expression (returned by value).
  QJsonValue evaluate(const QString& expression);
  // Waits until `expression` is true; throws with `what` after `timeout`.
  void waitFor(const QString& expression, const char* what,
               std::chrono::milliseconds timeout = std::chrono::seconds(20));
  // Text as typed into the focused element, and a key by its DOM name (Enter, Tab, ArrowDown,
  // Escape) pressed and let go.
  void insertText(const QString& text);
  void press(const QString& key);
  // The page as the browser shows it now, as PNG.
  QByteArray screenshot();

 private:
  // Waits for the started browser's DevTools port and opens the page.
  void connect(const QString& profileDir, int width, int height);
  QJsonObject call(const QString& method, const QJsonObject& params = {});

  struct Connection;
  pid_t pid_ = 0;
  std::unique_ptr<Connection> connection_;
  QString sessionId_;
  int nextId_ = 0;
};

}  // namespace rqm::web
