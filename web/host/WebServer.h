// The web host's network side: the page's files, sign-in and sign-out, and the page's
// WebSocket, relayed to and from the session's process. One event loop serves everything.
#pragma once

#include <memory>

#include "web/host/WebOptions.h"

namespace rqm::web {

class WebServer {
 public:
  explicit WebServer(WebOptions options);
  ~WebServer();
  WebServer(const WebServer&) = delete;
  WebServer& operator=(const WebServer&) = delete;

  // Binds and returns the port; throws std::runtime_error when it cannot.
  int listen();
  // Serves until stop() (from a signal handler's thread too); ends every session on the way out.
  void run();
  void stop();

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace rqm::web
