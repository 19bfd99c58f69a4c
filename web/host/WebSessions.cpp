/*
 * Keeps the table of open sessions with its limits, and makes the session ids and the closing
 * messages. A sign-in asks refusal, reserves a place, gives it back and then adds the session.
 * Signing out, idleness, a crash and shutdown all finish in end, which removes the entry, tells
 * the page and closes the process.
 */
#include "web/host/WebSessions.h"

#include <sys/random.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <stdexcept>

namespace rqm::web {

std::string randomToken() {
  unsigned char bytes[32];
  std::size_t got = 0;
  // getrandom may deliver fewer bytes than asked for, so the loop goes on until all 32 are there.
  while (got < sizeof bytes) {
    const ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
    if (n < 0) throw std::runtime_error("no random bytes");
    got += std::size_t(n);
  }
  static const char digits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned char b : bytes) {
    // High half first: the byte 175 becomes "af", and 32 bytes make 64 digits.
    hex.push_back(digits[b >> 4]);
    hex.push_back(digits[b & 15]);
  }
  return hex;
}

std::string endedMessage(const std::string& reason, const std::string& text) {
  return QJsonDocument(QJsonObject{{QStringLiteral("type"), QStringLiteral("ended")},
                                   {QStringLiteral("reason"), QString::fromStdString(reason)},
                                   {QStringLiteral("message"), QString::fromStdString(text)}})
      .toJson(QJsonDocument::Compact)
      .toStdString();
}

int WebSessions::countOf(const std::string& operatorCode) const {
  int n = 0;
  for (const auto& [id, s] : sessions_)
    if (s.operatorCode == operatorCode) ++n;
  // Sign-ins still being checked count too: two open sessions and one reservation make 3, which
  // refuses a fourth when the limit is 3.
  if (auto it = reserved_.find(operatorCode); it != reserved_.end()) n += it->second;
  return n;
}

std::string WebSessions::refusal(const std::string& operatorCode) const {
  int reserved = 0;
  for (const auto& [op, n] : reserved_)
    reserved += n;
  if (int(sessions_.size()) + reserved >= max_)
    return "O servidor web já atende o máximo de " + std::to_string(max_) +
           " sessões. Tente de novo mais tarde.";
  if (countOf(operatorCode) >= maxPerOperator_)
    return "O operador " + operatorCode + " já tem " + std::to_string(maxPerOperator_) +
           " sessões abertas: saia de uma delas primeiro.";
  return {};
}

void WebSessions::unreserve(const std::string& operatorCode) {
  auto it = reserved_.find(operatorCode);
  // The entry goes with its last reservation, and a call without a reservation changes nothing.
  if (it != reserved_.end() && --it->second <= 0) reserved_.erase(it);
}

WebSession& WebSessions::add(std::string id, std::string operatorCode,
                             std::shared_ptr<SessionProcess> process) {
  WebSession& session = sessions_[id];
  session.id = id;
  session.operatorCode = std::move(operatorCode);
  session.process = std::move(process);
  // Starts the idle time at the sign-in, so that a sweep before the first use does not end the
  // session.
  session.lastUse = std::chrono::steady_clock::now();
  return session;
}

WebSession* WebSessions::find(const std::string& id) {
  auto it = sessions_.find(id);
  return it == sessions_.end() ? nullptr : &it->second;
}

// An unknown id is ignored, so ending a session twice does no harm.
void WebSessions::end(const std::string& id, const std::string& message) {
  auto it = sessions_.find(id);
  if (it == sessions_.end()) return;
  WebSession session = std::move(it->second);
  // Erased before page and process are told, so anything they call back finds no session. `id`
  // must not be read after this line: endAll passes the key of the very entry that is erased.
  sessions_.erase(it);
  if (auto page = session.page.lock()) page->finish(message);
  if (session.process) session.process->end();
}

void WebSessions::sweep(std::chrono::steady_clock::time_point now) {
  // Ids are collected first, because end erases from the table the loop is walking through.
  std::vector<std::string> idle;
  for (const auto& [id, s] : sessions_)
    if (now - s.lastUse > std::chrono::seconds(idle_)) idle.push_back(id);
  for (const std::string& id : idle)
    end(id,
        endedMessage("idle", "A sessão terminou por inatividade. Entre de novo para continuar."));
}

void WebSessions::endAll(const std::string& message) {
  while (!sessions_.empty())
    end(sessions_.begin()->first, message);
}

}  // namespace rqm::web
