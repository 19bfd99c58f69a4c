// The same key press in the desktop frame: rqm-host's frame and Qt view over the same package and
// the same application server, offscreen, in this process.
#pragma once

#include <QString>
#include <vector>

namespace rqm::bench {

// Opens the screen as rqm-host does (ADMIN, branch 0001), and when the filter dialog is up presses
// `keys` keys into its date field, `pauseMs` apart ("1", Backspace, …, as web_load's sessions):
// each from the key event sent to the field's widget to the view repainted. Microseconds.
// Needs a QApplication.
std::vector<double> desktopKeyPresses(const QString& package, const QString& databaseUrl,
                                      int appServerPort, int keys, int pauseMs);

}  // namespace rqm::bench
