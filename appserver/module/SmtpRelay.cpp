/*
 * Sends one message in a single blocking libcurl transfer and sorts the outcome into an
 * SmtpResult. Each call sets up its own handle, so calls share only the settings and the one-time
 * initialization of libcurl. The message is not copied: libcurl pulls it piece by piece through
 * readUpload while the transfer runs. Curl's code decides the result first, and the server's last
 * reply may then correct it.
 */
#include "appserver/module/SmtpRelay.h"

#include <curl/curl.h>

#include <cstring>
#include <memory>
#include <mutex>

namespace rqm::appserver {

namespace {

// The message and how far it has been read. It holds a reference, so the message must outlive the
// transfer.
struct Upload {
  const QByteArray& data;
  qsizetype offset = 0;
};

// libcurl calls this until it returns 0, which ends the message. With 100 bytes and a buffer of 64
// it returns 64, 36 and then 0.
size_t readUpload(char* buffer, size_t size, size_t count, void* userdata) {
  auto* upload = static_cast<Upload*>(userdata);
  const size_t left = size_t(upload->data.size() - upload->offset);
  const size_t n = std::min(left, size * count);
  std::memcpy(buffer, upload->data.constData() + upload->offset, n);
  upload->offset += qsizetype(n);
  return n;
}

SmtpResult classify(CURLcode code) {
  switch (code) {
    case CURLE_OK:
      return SmtpResult::Sent;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
      return SmtpResult::Unreachable;
    case CURLE_OPERATION_TIMEDOUT:
      return SmtpResult::TimedOut;
    case CURLE_LOGIN_DENIED:
    case CURLE_AUTH_ERROR:
      return SmtpResult::LoginRefused;
    case CURLE_USE_SSL_FAILED:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
      return SmtpResult::NotSecure;
    // Whatever is not told apart above counts as refused, such as a sender or recipient the server
    // rejects.
    default:
      return SmtpResult::Refused;
  }
}

}  // namespace

SmtpDelivery SmtpRelay::deliver(const QString& from, const QStringList& to,
                                const QByteArray& message) const {
  // The global setup must be done before a handle is used; call_once makes threads arriving
  // together wait for it.
  static std::once_flag initialized;
  std::call_once(initialized, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

  const std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(),
                                                                 &curl_easy_cleanup);
  if (!curl) return {SmtpResult::Refused, QStringLiteral("curl_easy_init failed")};
  CURL* handle = curl.get();
  // The path names what the server says in EHLO.
  const QByteArray url =
      QStringLiteral("%1://%2:%3/rqm-appserver")
          .arg(settings_.security == SmtpSecurity::Tls ? "smtps" : "smtp",
               settings_.smtpHost.contains(u':') ? u'[' + settings_.smtpHost + u']'
                                                 : settings_.smtpHost)
          .arg(settings_.port())
          .toUtf8();
  const QByteArray sender = '<' + from.toUtf8() + '>';
  const QByteArray user = settings_.user.toUtf8();
  const QByteArray password = settings_.password.toUtf8();
  const QByteArray caFile = settings_.caFile.toLocal8Bit();
  // libcurl does not copy this list, so it must live until the transfer is over.
  std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> recipients(nullptr,
                                                                         &curl_slist_free_all);
  for (const QString& address : to)
    // The head stays the same once there is one; a failed append leaves the list as it was.
    if (curl_slist* head =
            curl_slist_append(recipients.get(), ('<' + address.toUtf8() + '>').constData());
        head && !recipients)
      recipients.reset(head);
  Upload upload{message};
  // Starts empty, so that an untouched buffer can be recognized when the detail is written.
  char error[CURL_ERROR_SIZE] = {};

  curl_easy_setopt(handle, CURLOPT_URL, url.constData());
  curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);  // worker threads: no SIGALRM for timeouts
  curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, error);
  curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
  curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, long(settings_.timeoutMs));
  // The overall limit above includes connecting, so the two do not add up.
  curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, long(settings_.timeoutMs));
  // CURLUSESSL_ALL fails the transfer when the server offers no STARTTLS, rather than going on
  // unencrypted. TLS from the start comes from the smtps scheme instead.
  if (settings_.security == SmtpSecurity::StartTls)
    curl_easy_setopt(handle, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
  if (!caFile.isEmpty()) curl_easy_setopt(handle, CURLOPT_CAINFO, caFile.constData());
  // Without a user no login is configured, and the password is left unused.
  if (!user.isEmpty()) {
    curl_easy_setopt(handle, CURLOPT_USERNAME, user.constData());
    curl_easy_setopt(handle, CURLOPT_PASSWORD, password.constData());
  }
  curl_easy_setopt(handle, CURLOPT_MAIL_FROM, sender.constData());
  // By default libcurl gives up the whole transfer when one recipient is rejected.
  curl_easy_setopt(handle, CURLOPT_MAIL_RCPT, recipients.get());
  curl_easy_setopt(handle, CURLOPT_READFUNCTION, &readUpload);
  curl_easy_setopt(handle, CURLOPT_READDATA, &upload);
  curl_easy_setopt(handle, CURLOPT_INFILESIZE_LARGE, curl_off_t(message.size()));
  // Makes the transfer send a mail whose body comes from the read function.
  curl_easy_setopt(handle, CURLOPT_UPLOAD, 1L);

  const CURLcode code = curl_easy_perform(handle);
  // Stays 0 when no reply arrived, for instance when the host was not found.
  long reply = 0;
  curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &reply);
  SmtpDelivery delivery;
  delivery.result = classify(code);
  // A relay that answers AUTH with 535 is a refused login whatever code curl gave it.
  if (code != CURLE_OK && reply == 535) delivery.result = SmtpResult::LoginRefused;
  // Filled on success as well; curl's general text for the code stands in when the buffer is
  // empty.
  delivery.detail = QStringLiteral("%1 (reply %2)")
                        .arg(QString::fromUtf8(error[0] ? error : curl_easy_strerror(code)))
                        .arg(reply);
  return delivery;
}

}  // namespace rqm::appserver
