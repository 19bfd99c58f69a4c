// rqm-web --demo: the application server over the SQLite demo database, beside rqm-web; and
// --screenshot: the page as Chromium shows it, saved for the documentation.
#pragma once

#include <sys/types.h>

#include <QString>

namespace rqm::web {

// rqm-appserver --demo over `demoDir`/demo.db (made on first use, reused after) on a free
// loopback port, as a process of its own, stopped by its process id.
class DemoAppServer {
 public:
  // Throws std::runtime_error when it does not start.
  DemoAppServer(const QString& program, const QString& demoDir);
  ~DemoAppServer();
  DemoAppServer(const DemoAppServer&) = delete;
  DemoAppServer& operator=(const DemoAppServer&) = delete;

  int port() const { return port_; }
  QString databaseUrl() const { return databaseUrl_; }

 private:
  pid_t pid_ = 0;
  int port_ = 0;
  QString databaseUrl_;
};

// Signs the demo's ADMIN in on the page at `url` in headless `chromium` and saves what it shows
// into `dir`: web-filter-dialog.png (the filter dialog over the screen), web-list-page.png (the
// list after Enter) and web-form-page.png (the second request on the form page, Down and
// Enter), at 1280×800. Throws std::runtime_error, naming the step, when one fails.
void saveDemoScreenshots(const QString& url, const QString& dir, const QString& chromium);

}  // namespace rqm::web
