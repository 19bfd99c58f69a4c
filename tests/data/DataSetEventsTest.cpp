/*
 * Checks the order of a client data set's events and how they go with its state, its current
 * record and its record count. The main test runs a table of operations, each on a fresh set of
 * three records, and compares the logged events with the expected list. The others cover new
 * records, refusing handlers, locating, and moving. A common thread is that leaving a record ends
 * its edit first: a changed one is posted, an unchanged one is cancelled.
 */
#include "DataSetFixture.h"

TEST_F(DataSetTest, LoadingScrollsOnceUnlessEmpty) {
  log.attach(ds);
  ds.SetData(requestPacket(3));
  EXPECT_EQ(log.take(), Events{"AfterScroll"});
  EXPECT_EQ(number(), "1");
  // An empty packet leaves no record to arrive at, so no scroll is raised.
  ds.SetData(requestPacket(0));
  EXPECT_EQ(log.take(), Events{});
  EXPECT_TRUE(ds.IsEmpty());
}

TEST_F(DataSetTest, EventOrderOfEachOperation) {
  struct Case {
    const char* name;
    // Brings the set into the starting state; its own events are thrown away before the act runs.
    // It may be empty.
    std::function<void(TClientDataSet&)> prepare;
    std::function<void(TClientDataSet&)> act;
    Events expected;
  };
  // Marks the edit as changed, which decides whether a later move posts or cancels it.
  auto change = [](TClientDataSet& d) { d.FieldByName("NRSOLISUPRI")->SetAsString("X"); };
  const std::vector<Case> cases = {
      {"insert",
       {},
       [](TClientDataSet& d) { d.Insert(); },
       {"BeforeInsert", "OnNewRecord", "AfterInsert", "AfterScroll"}},
      {"edit", {}, [](TClientDataSet& d) { d.Edit(); }, {"BeforeEdit", "AfterEdit"}},
      {"post edit",
       [&](TClientDataSet& d) { d.Edit(), change(d); },
       [](TClientDataSet& d) { d.Post(); },
       {"BeforePost", "AfterPost"}},
      {"cancel insert",
       [](TClientDataSet& d) { d.Insert(); },
       [](TClientDataSet& d) { d.Cancel(); },
       {"BeforeCancel", "AfterCancel", "AfterScroll"}},
      {"cancel edit",
       [](TClientDataSet& d) { d.Edit(); },
       [](TClientDataSet& d) { d.Cancel(); },
       {"BeforeCancel", "AfterCancel"}},
      {"delete",
       {},
       [](TClientDataSet& d) { d.Delete(); },
       {"BeforeDelete", "AfterDelete", "AfterScroll"}},
      {"delete while inserting cancels",
       [](TClientDataSet& d) { d.Insert(); },
       [](TClientDataSet& d) { d.Delete(); },
       {"BeforeCancel", "AfterCancel", "AfterScroll"}},
      {"move", {}, [](TClientDataSet& d) { d.Next(); }, {"AfterScroll"}},
      {"move past the end",
       [](TClientDataSet& d) { d.Last(); },
       [](TClientDataSet& d) { d.Next(); },
       {}},
      {"move with a changed edit posts",
       [&](TClientDataSet& d) { d.Edit(), change(d); },
       [](TClientDataSet& d) { d.Next(); },
       {"BeforePost", "AfterPost", "AfterScroll"}},
      {"move with an unchanged edit cancels",
       [](TClientDataSet& d) { d.Edit(); },
       [](TClientDataSet& d) { d.Next(); },
       {"BeforeCancel", "AfterCancel", "AfterScroll"}},
      {"insert with an unchanged insert cancels it first",
       [](TClientDataSet& d) { d.Insert(); },
       [](TClientDataSet& d) { d.Insert(); },
       {"BeforeCancel", "AfterCancel", "AfterScroll", "BeforeInsert", "OnNewRecord", "AfterInsert",
        "AfterScroll"}},
      {"locate found",
       {},
       [](TClientDataSet& d) { d.Locate({"NRSOLISUPRI"}, {"3"}); },
       {"AfterScroll"}},
      {"locate not found", {}, [](TClientDataSet& d) { d.Locate({"NRSOLISUPRI"}, {"9"}); }, {}},
      {"locate with a changed insert posts",
       [&](TClientDataSet& d) { d.Insert(), change(d); },
       [](TClientDataSet& d) { d.Locate({"NRSOLISUPRI"}, {"2"}); },
       {"BeforePost", "AfterPost", "AfterScroll"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TClientDataSet d;
    declareRequestFields(d);
    d.CreateDataSet();
    d.SetData(requestPacket(3));
    // Attached after the data is loaded, so the scroll raised by loading is not logged.
    EventLog events;
    events.attach(d);
    if (c.prepare) c.prepare(d);
    events.take();
    c.act(d);
    EXPECT_EQ(events.take(), c.expected);
  }
}

TEST_F(DataSetTest, DefaultsOfANewRecordDoNotCountAsAChange) {
  load(2);
  // The handler runs while the record is being created, so what it sets is a default and not
  // something typed: Modified stays false.
  ds.OnNewRecord = [](TClientDataSet& d) { d.FieldByName("CDFILISOLI")->SetAsString("0002"); };
  ds.Insert();
  EXPECT_FALSE(ds.Modified());
  ds.Next();  // nothing typed: the insert is dropped
  EXPECT_EQ(ds.RecordCount(), 2);
  EXPECT_EQ(ds.ChangeCount(), 0);
}

TEST_F(DataSetTest, EditOfAnEmptySetInserts) {
  log.attach(ds);
  // There is no record to edit, so the call turns into an insert, and no edit events are raised.
  ds.Edit();
  EXPECT_EQ(ds.State(), TDataSetState::dsInsert);
  EXPECT_EQ(log.take(), (Events{"BeforeInsert", "OnNewRecord", "AfterInsert", "AfterScroll"}));
}

TEST_F(DataSetTest, InsertingIsNotEmptyButNotCounted) {
  ds.Insert();
  EXPECT_FALSE(ds.IsEmpty());
  // The record being typed makes the set not empty, but it enters the count only when it is
  // posted.
  EXPECT_EQ(ds.RecordCount(), 0);
  ds.FieldByName("NRSOLISUPRI")->SetAsString("7");
  ds.Post();
  EXPECT_EQ(ds.RecordCount(), 1);
}

TEST_F(DataSetTest, InsertGoesBeforeTheCurrentRecordAppendAtTheEnd) {
  load(3);
  ds.Next();
  // "2" is current here, so "I" lands between "1" and "2"; the append ignores the position and
  // puts "A" after "3".
  ds.Insert();
  ds.FieldByName("NRSOLISUPRI")->SetAsString("I");
  ds.Post();
  ds.Append();
  ds.FieldByName("NRSOLISUPRI")->SetAsString("A");
  ds.Post();
  QStringList order;
  for (ds.First(); !ds.Eof(); ds.Next())
    order << number();
  EXPECT_EQ(order, (QStringList{"1", "I", "2", "3", "A"}));
}

TEST_F(DataSetTest, ARefusingBeforeHandlerLeavesTheSetAsItWas) {
  load(3);
  ds.Next();
  auto refuse = [](TClientDataSet&) { throw Exception("no"); };

  ds.BeforeEdit = refuse;
  EXPECT_THROW(ds.Edit(), Exception);
  EXPECT_EQ(ds.State(), TDataSetState::dsBrowse);
  // Each handler is cleared before the next step, so that each refusal comes from the one handler
  // under test.
  ds.BeforeEdit = nullptr;

  ds.BeforeInsert = refuse;
  EXPECT_THROW(ds.Insert(), Exception);
  EXPECT_EQ(ds.State(), TDataSetState::dsBrowse);
  EXPECT_EQ(number(), "2");
  ds.BeforeInsert = nullptr;

  // This handler runs after the insert has begun, unlike BeforeInsert, so the refusal has to undo
  // the started record and return to "2".
  ds.OnNewRecord = refuse;
  EXPECT_THROW(ds.Insert(), Exception);
  EXPECT_EQ(ds.State(), TDataSetState::dsBrowse);
  EXPECT_EQ(number(), "2");
  ds.OnNewRecord = nullptr;

  ds.BeforeDelete = refuse;
  EXPECT_THROW(ds.Delete(), Exception);
  EXPECT_EQ(ds.RecordCount(), 3);
  ds.BeforeDelete = nullptr;

  ds.Edit();
  ds.FieldByName("NRSOLISUPRI")->SetAsString("changed");
  // Set once the edit holds a typed value, to show that a refused post keeps both the edit state
  // and that value.
  ds.BeforePost = refuse;
  EXPECT_THROW(ds.Post(), Exception);
  EXPECT_EQ(ds.State(), TDataSetState::dsEdit);
  EXPECT_EQ(number(), "changed");
  // Moving on a changed edit posts it first, so the same refusal stops the move and the set stays
  // on record 2.
  EXPECT_THROW(ds.Next(), Exception);  // the implicit post refuses too: no move
  EXPECT_EQ(ds.RecNo(), 2);
  // The typed value was never posted, so it is not a pending change; Cancel then brings back "2".
  EXPECT_EQ(ds.ChangeCount(), 0);
  ds.BeforePost = nullptr;
  ds.Cancel();
  EXPECT_EQ(number(), "2");
}

TEST_F(DataSetTest, LocateIgnoresLetterCaseOverSeveralKeys) {
  // Three records: abcd/1, ABCD/2 and 0001/2. Each shares a branch or a number with another, so a
  // match has to compare both keys.
  RecordPacket p = requestPacket(0);
  for (auto [branch, number] : {std::pair{"abcd", "1"}, {"ABCD", "2"}, {"0001", "2"}})
    p.rows.append(rqm::Row::fromValues(p.fields, {branch, number, 0.0, QVariant()}));
  ds.SetData(p);
  // Matches only the second record: the first has another number, the third another branch.
  EXPECT_TRUE(ds.Locate({"CDFILISOLI", "NRSOLISUPRI"}, {"AbCd", "2"}, true));
  EXPECT_EQ(ds.RecNo(), 2);
  EXPECT_FALSE(ds.Locate({"CDFILISOLI", "NRSOLISUPRI"}, {"abcd", "3"}, true));
  // A failed search leaves the current record where it was.
  EXPECT_EQ(ds.RecNo(), 2);
  // With letter case observed, "ABCD" with number "1" matches nothing; ignoring it would have
  // found the first record.
  EXPECT_FALSE(ds.Locate({"CDFILISOLI", "NRSOLISUPRI"}, {"ABCD", "1"}, false));
}

TEST_F(DataSetTest, NavigationFlags) {
  load(2);
  EXPECT_TRUE(ds.Bof());
  EXPECT_FALSE(ds.Eof());
  // Arriving at the last record does not yet set Eof. It takes a further move that finds no
  // record, and that move leaves the set on the last one. Bof works the same way at the start.
  ds.Next();
  EXPECT_FALSE(ds.Eof());
  ds.Next();
  EXPECT_TRUE(ds.Eof());
  EXPECT_EQ(ds.RecNo(), 2);
  ds.Prior();
  ds.Prior();
  EXPECT_TRUE(ds.Bof());
  EXPECT_EQ(ds.RecNo(), 1);
  // With no records both ends are true at once, and there is nothing that Delete could act on.
  ds.EmptyDataSet();
  EXPECT_TRUE(ds.Eof() && ds.Bof() && ds.IsEmpty());
  EXPECT_THROW(ds.Delete(), EDatabaseError);
}

TEST_F(DataSetTest, ReadRecordReadsAnotherRowWithoutMovingOrEvents) {
  load(3);
  QString third;
  // The index counts from 0, so 2 is the third record. Field reads inside the callback see that
  // record, and the current one is back afterwards.
  ds.ReadRecord(2, [&] { third = number(); });
  EXPECT_EQ(third, "3");
  EXPECT_EQ(number(), "1");
  EXPECT_EQ(log.take(), Events{});
}

TEST_F(DataSetTest, MoveByAndSetRecNoScrollOnceHoweverFar) {
  load(5);
  // The result is the number of records really moved, with its sign: from 1 by 3 gives 3, from 4
  // by 9 stops at 5 and gives 1, at the end it is 0, and from 5 by -9 gives -4.
  EXPECT_EQ(ds.MoveBy(3), 3);
  EXPECT_EQ(number(), "4");
  EXPECT_EQ(log.take(), Events{"AfterScroll"});
  EXPECT_EQ(ds.MoveBy(9), 1);
  EXPECT_TRUE(ds.Eof());
  EXPECT_EQ(ds.MoveBy(1), 0);
  EXPECT_EQ(ds.MoveBy(-9), -4);
  EXPECT_TRUE(ds.Bof());
  log.take();
  // Record numbers count from 1. Of the three calls here only the first moves, so a single scroll
  // is logged.
  ds.SetRecNo(5);
  EXPECT_EQ(number(), "5");
  ds.SetRecNo(5);  // already there
  ds.SetRecNo(0);  // no such record
  EXPECT_EQ(log.take(), Events{"AfterScroll"});
  ds.Edit();
  ds.FieldByName("NRSOLISUPRI")->SetAsString("x");
  // The edit holds a changed value, so it is posted before the move, and the scroll comes last.
  ds.SetRecNo(1);  // ends the edit first
  EXPECT_EQ(log.take(),
            (Events{"BeforeEdit", "AfterEdit", "BeforePost", "AfterPost", "AfterScroll"}));
}
