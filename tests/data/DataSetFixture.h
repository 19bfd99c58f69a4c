// A small request-like record set and an event recorder shared by the record-set tests.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/data/TClientDataSet.h"

struct EventLog {
  std::vector<std::string> events;
  // The handlers keep a pointer to this log, so it must stay at its address while the set can fire
  // events. A handler assigned earlier to one of these events is replaced.
  void attach(TClientDataSet& ds) {
    auto rec = [this](const char* name) {
      return [this, name](TClientDataSet&) { events.emplace_back(name); };
    };
    ds.BeforeInsert = rec("BeforeInsert");
    ds.OnNewRecord = rec("OnNewRecord");
    ds.AfterInsert = rec("AfterInsert");
    ds.BeforeEdit = rec("BeforeEdit");
    ds.AfterEdit = rec("AfterEdit");
    ds.BeforePost = rec("BeforePost");
    ds.AfterPost = rec("AfterPost");
    ds.BeforeCancel = rec("BeforeCancel");
    ds.AfterCancel = rec("AfterCancel");
    ds.BeforeDelete = rec("BeforeDelete");
    ds.AfterDelete = rec("AfterDelete");
    ds.AfterScroll = rec("AfterScroll");
  }
  // Empties the log as it returns it, so the next check sees only what happened since this call.
  std::vector<std::string> take() { return std::exchange(events, {}); }
};

using Events = std::vector<std::string>;

inline void declareRequestFields(TClientDataSet& ds) {
  ds.AddField("CDFILISOLI", TFieldType::ftString, 4, "Filial");
  ds.AddField("NRSOLISUPRI", TFieldType::ftString, 10);
  ds.AddField("VRAPROVADOSUP", TFieldType::ftFloat);
  ds.AddField("DTSOLISUPRI", TFieldType::ftDateTime);
}

// A packet with the request fields and `count` rows: branch "0001", numbers "1".."count".
inline RecordPacket requestPacket(int count, bool withExtraField = false) {
  RecordPacket p;
  p.fields = {{"CDFILISOLI", TFieldType::ftString, 4},
              {"NRSOLISUPRI", TFieldType::ftString, 10},
              {"VRAPROVADOSUP", TFieldType::ftFloat, 0},
              {"DTSOLISUPRI", TFieldType::ftDateTime, 0}};
  // Values are matched to fields by position, so the extra field and its value in each row must
  // both go in at index 1.
  if (withExtraField) p.fields.insert(1, {"IDREEMBVRPROD", TFieldType::ftString, 1});
  for (int i = 1; i <= count; ++i) {
    // The counter is also the day of the month, so a count above 31 would give invalid dates. Row
    // 3 is number "3", 30.0 and 3 January 2026.
    QVariantList values{"0001", QString::number(i), i * 10.0,
                        QDateTime(QDate(2026, 1, i), QTime(0, 0))};
    if (withExtraField) values.insert(1, "S");
    p.rows.append(rqm::Row::fromValues(p.fields, values));
  }
  return p;
}

class DataSetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Fields must be declared before CreateDataSet, since an open set refuses AddField.
    declareRequestFields(ds);
    ds.CreateDataSet();
  }
  void load(int count) {
    // Loading comes before attach, so the log holds only the events of the test's own steps.
    ds.SetData(requestPacket(count));
    log.attach(ds);
  }
  QString number() const { return ds.FieldByName("NRSOLISUPRI")->AsString(); }

  TClientDataSet ds{"cdsTest"};
  EventLog log;
};
