// A page's WebSocket: relays the session process's messages to the page and the page's
// operations, each checked, to the session process.
#pragma once

// <utility> before Boost.Asio, whose headers use std::exchange without including it.
#include <utility>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <deque>
#include <memory>
#include <string>

#include "web/host/WebSessions.h"

class QJsonValue;
class QString;

namespace rqm::web {

class PageSocket : public PageLink, public std::enable_shared_from_this<PageSocket> {
 public:
  // `owner` keeps what `sessions` lives in alive for the socket's life.
  PageSocket(std::shared_ptr<void> owner, WebSessions& sessions, int maxMessageBytes,
             boost::asio::ip::tcp::socket socket, std::string sessionId);

  // Takes the upgrade request, then attaches to the session.
  void start(boost::beast::http::request<boost::beast::http::string_body> request);
  void deliver(const std::string& message) override;
  void finish(const std::string& message) override;

 private:
  void attach();
  void read();
  void refuse(const QJsonValue& seq, const QString& reason);
  void received(const std::string& text, bool isText);
  void detach();
  void writeNext();
  void close();

  std::shared_ptr<void> owner_;
  WebSessions& sessions_;
  int maxMessageBytes_;
  boost::beast::websocket::stream<boost::beast::tcp_stream> ws_;
  std::string sessionId_;
  boost::beast::flat_buffer buffer_;
  std::deque<std::string> queue_;
  bool closing_ = false;
};

}  // namespace rqm::web
