// A session process seen from the web host: started with pipes on its standard input and
// output, one JSON message a line each way, ended by closing its input and, when it does not
// go within a grace time, by SIGKILL to its process id.
#pragma once

// <utility> before Boost.Asio, whose headers use std::exchange without including it.
#include <sys/types.h>
#include <utility>

#include <boost/asio.hpp>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace rqm::web {

class SessionProcess : public std::enable_shared_from_this<SessionProcess> {
 public:
  using LineHandler = std::function<void(const std::string& line)>;
  using ExitHandler = std::function<void(int status)>;

  // Starts `program` with `arguments`; throws std::runtime_error when it cannot.
  static std::shared_ptr<SessionProcess> start(boost::asio::io_context& io,
                                               const std::string& program,
                                               const std::vector<std::string>& arguments,
                                               LineHandler onLine, ExitHandler onExit);
  ~SessionProcess();

  pid_t pid() const { return pid_; }
  bool running() const { return pid_ > 0 && !exited_; }
  // Queues one line (without its newline) for the process.
  void send(std::string line);
  // Closes its input; kills it when it has not gone after `graceMs`.
  void end(int graceMs = 2000);

 private:
  SessionProcess(boost::asio::io_context& io, pid_t pid, int in, int out, LineHandler onLine,
                 ExitHandler onExit);
  void readMore();
  void writeNext();
  void reap(int attemptsLeft);

  boost::asio::io_context& io_;
  pid_t pid_;
  boost::asio::posix::stream_descriptor in_, out_;
  boost::asio::steady_timer timer_;
  boost::asio::streambuf buffer_;
  std::deque<std::string> queue_;
  bool writing_ = false;
  bool exited_ = false;
  bool ending_ = false;
  LineHandler onLine_;
  ExitHandler onExit_;
};

}  // namespace rqm::web
