// Signs an operator in and out at the application server (POST and DELETE /session). Blocking:
// the web host runs it off its event loop.
#pragma once

#include <string>

namespace rqm::web {

struct SignInResult {
  bool admitted = false;
  int httpStatus = 0;   // the server's answer; 0: no answer
  std::string message;  // refused: the server's message, for the person
  std::string session;  // admitted: the server's session token
  int retryAfterSeconds = 0;
};

class SignInClient {
 public:
  SignInClient(std::string host, int port, std::string token, int timeoutMs = 15000)
      : host_(std::move(host)), port_(port), token_(std::move(token)), timeoutMs_(timeoutMs) {}

  // `callerAddress` travels as X-Real-IP, so that a server which trusts this host as a proxy
  // counts failed sign-ins per browser rather than all of them against this host.
  SignInResult signIn(const std::string& operatorCode, const std::string& password,
                      const std::string& callerAddress) const;
  void signOut(const std::string& session) const;

 private:
  std::string host_;
  int port_;
  std::string token_;
  int timeoutMs_;
};

}  // namespace rqm::web
