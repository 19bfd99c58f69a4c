// The application server as an object: tests and the desktop shell's demo run it in-process,
// rqm-appserver runs it on its own.
#pragma once

#include <cstddef>
#include <memory>

#include "appserver/ServerOptions.h"

namespace rqm::appserver {

class AppServer {
 public:
  explicit AppServer(ServerOptions options);
  ~AppServer();  // stops
  AppServer(const AppServer&) = delete;
  AppServer& operator=(const AppServer&) = delete;

  // Checks the database URL, binds the listen address and starts serving on worker threads.
  // Throws Exception when it cannot.
  void start();
  void stop();
  bool running() const;
  // The port it listens on (the chosen one when options.port was 0).
  int port() const;
  // Bytes of request bodies the server holds now, for the tests and benchmarks.
  std::size_t bodyBytesHeld() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace rqm::appserver
