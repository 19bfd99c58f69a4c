/*
 * Runs a session program as a child and exchanges lines with it over pipes without blocking the
 * io_context. start() spawns it and begins the read loop, which gives each line to onLine_; send()
 * queues lines that writeNext() writes in order. end() closes the child's input once the queued
 * lines are out and kills it if the grace time passes. Whatever ends the child, the close of its
 * output leads to reap(), which collects the status and calls onExit_. Pending handlers hold
 * shared pointers, so the object lives as long as its output is being read.
 */
#include "web/host/SessionProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

extern char** environ;

namespace rqm::web {

namespace asio = boost::asio;

std::shared_ptr<SessionProcess> SessionProcess::start(asio::io_context& io,
                                                      const std::string& program,
                                                      const std::vector<std::string>& arguments,
                                                      LineHandler onLine, ExitHandler onExit) {
  int toChild[2], fromChild[2];
  // Without O_CLOEXEC a child started later would inherit these ends, and closing in_ would not
  // end this child's input while that other one ran.
  if (::pipe2(toChild, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  if (::pipe2(fromChild, O_CLOEXEC) != 0) {
    ::close(toChild[0]);
    ::close(toChild[1]);
    throw std::runtime_error("pipe failed");
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, toChild[0], 0);
  posix_spawn_file_actions_adddup2(&actions, fromChild[1], 1);
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : arguments)
    argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int failed = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(toChild[0]);
  ::close(fromChild[1]);
  if (failed != 0) {
    ::close(toChild[1]);
    ::close(fromChild[0]);
    throw std::runtime_error("the session program " + program + " could not be started");
  }
  std::shared_ptr<SessionProcess> process(
      new SessionProcess(io, pid, toChild[1], fromChild[0], std::move(onLine), std::move(onExit)));
  // Reading begins only here because shared_from_this() needs the shared pointer to exist already.
  process->readMore();
  return process;
}

// Takes over both descriptors. A line that doesn't end within the 16 MiB of buffer_ makes the read
// fail, which readMore() handles like closed output.
SessionProcess::SessionProcess(asio::io_context& io, pid_t pid, int in, int out, LineHandler onLine,
                               ExitHandler onExit)
    : io_(io),
      pid_(pid),
      in_(io, in),
      out_(io, out),
      timer_(io),
      buffer_(16 * 1024 * 1024),
      onLine_(std::move(onLine)),
      onExit_(std::move(onExit)) {}

SessionProcess::~SessionProcess() {
  if (!exited_ && pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
}

void SessionProcess::readMore() {
  auto self = shared_from_this();
  asio::async_read_until(out_, buffer_, '\n', [self](boost::system::error_code ec, std::size_t n) {
    if (ec) {
      // Its output closed: it ended or is ending.
      self->onLine_ = nullptr;
      if (self->in_.is_open()) self->in_.close();
      self->reap(50);
      return;
    }
    // n counts the line break: with "ab\ncd" buffered, n is 3, the line is "ab", and "cd" stays
    // for the next read.
    std::string line(asio::buffers_begin(self->buffer_.data()),
                     asio::buffers_begin(self->buffer_.data()) + std::ptrdiff_t(n) - 1);
    self->buffer_.consume(n);
    if (self->onLine_) self->onLine_(line);
    self->readMore();
  });
}

void SessionProcess::send(std::string line) {
  // Once the input is closed, lines are dropped silently.
  if (!in_.is_open()) return;
  line.push_back('\n');
  queue_.push_back(std::move(line));
  if (!writing_) writeNext();
}

void SessionProcess::writeNext() {
  if (queue_.empty() || !in_.is_open()) {
    writing_ = false;
    // Reached when the queue has drained, so lines sent before end() still arrive before the child
    // sees its input close.
    if (ending_ && in_.is_open()) in_.close();
    return;
  }
  writing_ = true;
  auto self = shared_from_this();
  asio::async_write(in_, asio::buffer(queue_.front()),
                    [self](boost::system::error_code ec, std::size_t) {
                      if (!self->queue_.empty()) self->queue_.pop_front();
                      if (ec) {
                        self->queue_.clear();
                        self->writing_ = false;
                        return;
                      }
                      self->writeNext();
                    });
}

void SessionProcess::end(int graceMs) {
  // Only the first call counts, so a later one can't lengthen the grace time.
  if (exited_ || ending_) return;
  ending_ = true;
  if (!writing_ && in_.is_open()) in_.close();
  auto self = shared_from_this();
  timer_.expires_after(std::chrono::milliseconds(graceMs));
  timer_.async_wait([self](boost::system::error_code ec) {
    // reap() cancels the timer, but its handler may already be due, so exited_ is tested too: a
    // collected process number may be in use again.
    if (!ec && !self->exited_) ::kill(self->pid_, SIGKILL);
  });
}

// Polls with WNOHANG so that the thread running the io_context never waits for the child. Starting
// from 50 with 100 ms between tries, SIGKILL follows after about 5 seconds, and polling goes on
// until the child is collected.
void SessionProcess::reap(int attemptsLeft) {
  int status = 0;
  const pid_t done = ::waitpid(pid_, &status, WNOHANG);
  // An error such as having no such child also counts as the end, and the handler then gets the
  // initial status 0.
  if (done == pid_ || (done < 0 && errno != EINTR)) {
    exited_ = true;
    timer_.cancel();
    if (out_.is_open()) out_.close();
    if (auto handler = std::move(onExit_)) handler(status);
    return;
  }
  if (attemptsLeft <= 0) ::kill(pid_, SIGKILL);
  auto self = shared_from_this();
  // The handler holds its own timer, which would otherwise be destroyed on return and cancel the
  // wait. timer_ can't serve here, as it may still be counting the grace time.
  auto retry = std::make_shared<asio::steady_timer>(io_, std::chrono::milliseconds(100));
  retry->async_wait(
      [self, retry, attemptsLeft](boost::system::error_code) { self->reap(attemptsLeft - 1); });
}

}  // namespace rqm::web
