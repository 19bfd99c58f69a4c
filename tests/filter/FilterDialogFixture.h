// The filter dialog in an operator's session on the shared screen-test harness: the package's
// screen opens it on its first showing and from its filter button, and a scripted step drives
// it as a person would. The demo requests are replaced by four of known dates, situations and
// suppliers, so that each fetch has a known answer.
#pragma once

#include <QJsonArray>
#include <functional>
#include <memory>

#include "filter/Cli_Rqm00501.h"
#include "filter/TfrmFiltroSoliSupri.h"
#include "host/net/TNetConnection.h"
#include "tests/harness/ScreenTest.h"

// Readable values in failure messages.
inline void PrintTo(const QString& text, std::ostream* os) {
  *os << '"' << text.toStdString() << '"';
}

namespace rqm::test {

class FilterDialogTest : public harness::ScreenTest {
 protected:
  // Processing date of the operator's branch: the dialog's first dates derive from it.
  explicit FilterDialogTest(QDate processingDate = QDate(2026, 12, 18))
      : processingDate_(processingDate) {}
  void SetUp() override;

  // Shows the dialog - by opening the screen, whose first showing opens it, or later with the
  // screen's filter button - and lets `drive` act on it; `drive` must close it.
  void openFilter(const std::function<void(TfrmFiltroSoliSupri&)>& drive);
  // Opens the dialog and confirms it without changing anything.
  void confirmFilter();

  // The parameters of every GetFiltroSoliSupri call the screen sent, in order.
  const QList<QJsonArray>& fetches() const { return *fetches_; }
  // The keys "branch/number" of the requests the screen lists now, sorted.
  QStringList listedRequests() const;
  // The screen's connection to the application server.
  TNetConnection& screenConnection() const;

  // Stores a request of operator ADMIN at 09:00 of `day` (yyyy-MM-dd).
  void addRequest(const QString& number, const QString& situation, const QString& supplier,
                  const QString& type, const QString& day);

 private:
  // Puts a recording channel under the screen's connection before the operator acts.
  void tapScreenConnection();

  QDate processingDate_;
  bool tapped_ = false;
  std::shared_ptr<QList<QJsonArray>> fetches_ = std::make_shared<QList<QJsonArray>>();
};

// Texts of a date parameter as the wire carries it: "null" for no date, else yyyy-MM-dd.
QString wireDate(const QJsonValue& value);

inline const QString r1 = "0001/0000000001", r2 = "0001/0000000002", r3 = "0001/0000000003",
                     r4 = "0001/0000000004";

}  // namespace rqm::test
