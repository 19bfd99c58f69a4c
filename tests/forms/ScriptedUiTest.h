// A test fixture with the scripted user-interface port installed: an unexpected showing is a
// test failure, and every scripted step must have been reached by the end of the test.
#pragma once

#include <gtest/gtest.h>

#include <QDateTime>
#include <QStringList>
#include <QVariantList>
#include <initializer_list>

#include "host/data/TClientDataSet.h"
#include "host/services/ScriptedUserInterface.h"

// Readable values in failure messages.
inline void PrintTo(const QString& text, std::ostream* os) {
  *os << '"' << text.toStdString() << '"';
}

namespace rqm::test {

class ScriptedUiTest : public ::testing::Test {
 protected:
  ScriptedUiTest() : scope_(ui) {
    ui.onFailure = [](const QString& text) { ADD_FAILURE() << text.toStdString(); };
  }
  void TearDown() override { ui.verifyDone(); }

  ScriptedUserInterface ui;

 private:
  UserInterfaceScope scope_;
};

// Fills an open record set with rows of texts, in field order, and forgets the changes.
inline void fillRows(TClientDataSet& set, std::initializer_list<QStringList> rows) {
  if (!set.Active()) set.CreateDataSet();
  for (const QStringList& row : rows) {
    set.Append();
    for (int i = 0; i < row.size(); ++i)
      set.Fields().at(i)->SetAsString(row[i]);
    set.Post();
  }
  set.MergeChangeLog();
  set.First();
}

}  // namespace rqm::test
