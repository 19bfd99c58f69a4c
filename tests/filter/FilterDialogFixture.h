// The filter dialog against a real application server and SQLite database: an operator's
// environment, the maintenance screen's request list and connection, and the scripted port.
// The dialog is opened through CriaFiltroSoliSupri and answered by a step that drives it as a
// person would.
#pragma once

#include <QJsonArray>
#include <QTemporaryDir>
#include <functional>

#include "filter/Cli_Rqm00501.h"
#include "filter/TfrmFiltroSoliSupri.h"
#include "tests/appserver/TestServer.h"
#include "tests/forms/ScriptedUiTest.h"

namespace rqm::test {

class FilterDialogTest : public ScriptedUiTest {
 protected:
  // Processing date of the operator's branch: the dialog's first dates derive from it.
  explicit FilterDialogTest(QDate processingDate = QDate(2026, 12, 18));
  ~FilterDialogTest() override;

  // Opens the dialog (created on first use) and lets `drive` act on it; `drive` must close it.
  void openFilter(const std::function<void(TfrmFiltroSoliSupri&)>& drive);
  // Opens the dialog and confirms it without changing anything.
  void confirmFilter();

  // The parameters of every GetFiltroSoliSupri call the screen sent, in order.
  const QList<QJsonArray>& fetches() const { return *fetches_; }
  // The keys "branch/number" of the requests the screen lists now.
  QStringList listedRequests() const;

  rqm::testing::TestServer server;

 private:
  QTemporaryDir dir_;
  std::shared_ptr<QList<QJsonArray>> fetches_ = std::make_shared<QList<QJsonArray>>();
};

// Texts of a date parameter as the wire carries it: null for no date.
QString wireDate(const QJsonValue& value);

}  // namespace rqm::test
