// The browser sessions of this web host: each one an operator signed in, a session process of
// its own and, while a page is open, that page's socket. Limits sessions in all and per operator,
// and ends those no page used for the idle time.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "web/host/SessionProcess.h"

namespace rqm::web {

// The open page of a session, as the sessions see it.
class PageLink {
 public:
  virtual ~PageLink() = default;
  virtual void deliver(const std::string& message) = 0;
  // Sends `message` (may be empty) and closes the page's socket.
  virtual void finish(const std::string& message) = 0;
};

struct WebSession {
  std::string id;  // the cookie's value: 32 random bytes, hex
  std::string operatorCode;
  std::shared_ptr<SessionProcess> process;
  std::weak_ptr<PageLink> page;
  std::chrono::steady_clock::time_point lastUse;
};

class WebSessions {
 public:
  WebSessions(int maxSessions, int maxPerOperator, int idleSeconds)
      : max_(maxSessions), maxPerOperator_(maxPerOperator), idle_(idleSeconds) {}

  // Why a new session of `operatorCode` may not start now, or empty.
  std::string refusal(const std::string& operatorCode) const;
  // Counts a sign-in under way against the limits until it is added or dropped.
  void reserve(const std::string& operatorCode) { ++reserved_[operatorCode]; }
  void unreserve(const std::string& operatorCode);
  // `id` from randomToken().
  WebSession& add(std::string id, std::string operatorCode,
                  std::shared_ptr<SessionProcess> process);
  WebSession* find(const std::string& id);
  // Ends the session: its page is told `message` and closed, its process ended.
  void end(const std::string& id, const std::string& message);
  // Ends the sessions idle past the limit.
  void sweep(std::chrono::steady_clock::time_point now);
  int count() const { return int(sessions_.size()); }
  void endAll(const std::string& message);

 private:
  int countOf(const std::string& operatorCode) const;

  int max_, maxPerOperator_, idle_;
  std::map<std::string, WebSession> sessions_;
  std::map<std::string, int> reserved_;
};

// 32 random bytes from the system, as hex.
std::string randomToken();

// The JSON message that tells the page its session ended, and why.
std::string endedMessage(const std::string& reason, const std::string& text);

}  // namespace rqm::web
