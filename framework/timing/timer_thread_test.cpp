/*
 * Drives the timer service with timers fired by hand, so each expiry happens at a chosen point on
 * the test's own thread. Two numberings run side by side: ManualTimers indexes timers in the order
 * they were armed, while the service reuses the lowest free slot. Init arms the OneSecond loop
 * first, as timer 0 in slot 0, so a test's own timers start at 1 in both. Fire is used for armed
 * timers and FireAnyway for an expiry that comes after its timer was stopped. The last test runs
 * on the default pool timers instead.
 */
#include "framework/timing/timer_thread.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "framework/timing/loom.h"
#include "framework/timing/timing_test_util.h"

namespace {

class TimerThreadTest : public EngineCase {
 protected:
  void SetUp() override {
    EngineCase::SetUp();
    m_timers.Init();
  }
  TagTimer Record(uint32_t id) {
    TagTimer record;
    EXPECT_TRUE(m_timers.TryGetTimer(id, record)) << "no record for " << id;
    return record;
  }
  bool Has(uint32_t id) {
    TagTimer record;
    return m_timers.TryGetTimer(id, record);
  }

  engine::ManualTimers m_manual;
  // Declared after m_manual because its initializer uses that object; it is also destroyed first,
  // while the manual timers still exist.
  TimerThread m_timers{m_manual.Factory()};
};

TEST_F(TimerThreadTest, InitArmsTheOneSecondLoopInSlotZeroOnceOnly) {
  TagTimer record = Record(0);
  EXPECT_TRUE(record.isForever);
  EXPECT_EQ(record.loopTimes, 999u);
  EXPECT_EQ(record.dueTime, 1000);
  EXPECT_EQ(record.tmrIndex, 0u);
  ASSERT_EQ(m_manual.Count(), 1u);
  EXPECT_EQ(m_manual.At(0).dueMs, 1000);
  EXPECT_EQ(m_manual.At(0).periodMs, 1000);

  // Ignored because id 0 already has a record, so the period stays 1000.
  m_timers.SetTimer_Loop(0, 5, {});
  EXPECT_TRUE(m_timers.Init());
  EXPECT_EQ(m_manual.Count(), 1u) << "neither a second loop for id 0 nor a second Init arms anything";
  EXPECT_EQ(Record(0).dueTime, 1000);
  m_manual.Fire(0);
  m_manual.Fire(0);
  EXPECT_EQ(Record(0).loopTimes, 999u) << "loop expiries change nothing";
  EXPECT_EQ(m_timers.UsedSlotCount(), 1);
}

// Expiry sequences of count timers: after each firing of the i-th armed timer, the record's
// count (0 = removed) and the slots in use (slot 0 is the OneSecond loop).
struct CountCase {
  const char* name;
  std::function<void(TimerThread&)> arm;
  std::vector<size_t> fire;          // armed-timer indices, in firing order
  std::vector<uint32_t> countAfter;  // loopTimes after each firing, 0 when removed
  int slotsAtEnd;
};

TEST_F(TimerThreadTest, CountTimersExpireAndReleaseTheirSlots) {
  const uint32_t id = 7;
  // In the first case timer 1 fires and lowers the count from 3 to 2, arming timer 2; that one
  // lowers it to 1 and arms timer 3, whose expiry removes the record.
  const std::vector<CountCase> cases = {
      {"NTims 3: counts down, third expiry removes", [&](TimerThread& t) { t.SetTimer_NTims(id, 100, 3, {}); },
       {1, 2, 3}, {2, 1, 0}, 1},
      {"NTims 0: one expiry removes", [&](TimerThread& t) { t.SetTimer_NTims(id, 100, 0, {}); }, {1}, {0}, 1},
      {"NTims 1: one expiry removes", [&](TimerThread& t) { t.SetTimer_NTims(id, 100, 1, {}); }, {1}, {0}, 1},
      {"Once twice: two pending, the first re-arms", [&](TimerThread& t) {
         // Both calls arm a timer, 1 and 2, and the count is 2. Firing 1 lowers it to 1 and arms
         // timer 3; firing 2 removes the record; timer 3 then finds no record and only frees its
         // slot.
         t.SetTimer_Once(id, 100, {});
         t.SetTimer_Once(id, 50, {});
       }, {1, 2, 3}, {1, 0, 0}, 1},
  };
  for (const CountCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new service for each case makes the armed-timer indices start over.
    engine::ManualTimers manual;
    TimerThread timers(manual.Factory());
    timers.Init();
    c.arm(timers);
    for (size_t step = 0; step < c.fire.size(); ++step) {
      manual.Fire(c.fire[step]);
      TagTimer record;
      bool present = timers.TryGetTimer(id, record);
      EXPECT_EQ(present ? record.loopTimes : 0u, c.countAfter[step]) << "after firing #" << step;
    }
    EXPECT_EQ(timers.UsedSlotCount(), c.slotsAtEnd);
    EXPECT_EQ(manual.LiveCount(), static_cast<size_t>(c.slotsAtEnd)) << "freed slots stopped their timers";
  }
}

TEST_F(TimerThreadTest, OnceTwiceRaisesTheCountAndLeavesTwoPending) {
  m_timers.SetTimer_Once(9, 100, {std::any(1)});
  m_timers.SetTimer_Once(9, 40, {std::any(2)});
  TagTimer record = Record(9);
  EXPECT_EQ(record.loopTimes, 2u);
  EXPECT_EQ(record.dueTime, 100) << "the second call keeps the record's fields";
  EXPECT_EQ(record.tmrIndex, 1u);
  // The OneSecond loop and the two pending expiries.
  EXPECT_EQ(m_manual.LiveCount(), 3u);
  EXPECT_EQ(m_manual.At(2).dueMs, 40);
}

TEST_F(TimerThreadTest, ManyMoreReArmsThanSlotsNeverExhaustThem) {
  m_timers.SetTimer_NTims(3, 1, 3 * MAX_TMR_EVENT, {});
  // Fires one time fewer than the count of 29997, which leaves the record at 1 for the check after
  // the loop.
  for (int i = 1; i < 3 * MAX_TMR_EVENT; ++i) {
    m_manual.Fire(m_manual.Count() - 1);  // the latest re-arm
    if (i % 1000 == 0) {
      // At most the loop's slot and that of the single pending re-arm.
      ASSERT_LE(m_timers.UsedSlotCount(), 2) << "after expiry " << i;
    }
  }
  EXPECT_EQ(Record(3).loopTimes, 1u);
  m_manual.Fire(m_manual.Count() - 1);
  EXPECT_FALSE(Has(3));
  EXPECT_EQ(m_timers.UsedSlotCount(), 1);
}

TEST_F(TimerThreadTest, KillTimerFreesTheSlotAndLaterExpiriesChangeNothing) {
  m_timers.SetTimer_Loop(4, 10, {});
  EXPECT_TRUE(m_timers.IsSlotUsed(1));
  m_timers.KillTimer(4);
  EXPECT_FALSE(Has(4));
  EXPECT_FALSE(m_timers.IsSlotUsed(1));
  EXPECT_TRUE(m_manual.At(1).stopped);
  // The loop's record is gone, so the late callback returns without touching a slot or creating
  // anything.
  m_manual.FireAnyway(1);  // was already on its way
  EXPECT_FALSE(Has(4));
  // Killing an id twice, or one that was never armed, does nothing.
  m_timers.KillTimer(4);
  m_timers.KillTimer(12345);
  EXPECT_EQ(m_timers.UsedSlotCount(), 1);
}

TEST_F(TimerThreadTest, KillTimerSparesAnUnrelatedTimerNowInTheRecordsFirstSlot) {
  m_timers.SetTimer_Loop(1, 10, {});
  m_timers.SetTimer_Loop(2, 10, {});
  m_timers.SetTimer_NTims(5, 10, 3, {});  // slot 3, armed #3
  m_timers.KillTimer(1);                  // slot 1 free
  m_manual.Fire(3);                       // slot 3 released, the re-arm takes slot 1
  m_timers.SetTimer_Loop(8, 10, {});      // slot 3 again, armed #5
  ASSERT_EQ(Record(8).tmrIndex, 3u);
  // The record of id 5 still names slot 3, but with the serial of its first timer, the fourth
  // armed. Slot 3 now holds the sixth, so the serials differ and id 8 keeps its timer.
  m_timers.KillTimer(5);
  EXPECT_TRUE(m_timers.IsSlotUsed(3));
  EXPECT_FALSE(m_manual.At(5).stopped);
}

TEST_F(TimerThreadTest, StaleExpiryNeverConsumesTheRecordOfALaterArm) {
  m_timers.SetTimer_NTims(5, 10, 3, {});
  m_manual.Fire(1);  // count 2, re-arm #2 pending
  ASSERT_EQ(Record(5).loopTimes, 2u);
  // Timer 2 is a re-arm, not the record's first timer, so this kill leaves it armed and in its
  // slot.
  m_timers.KillTimer(5);
  m_timers.SetTimer_NTims(5, 10, 3, {});
  // Frees its own slot, but carries the generation of the killed record, so the new count stays at
  // 3.
  m_manual.Fire(2);  // the old re-arm
  EXPECT_EQ(Record(5).loopTimes, 3u);
  m_timers.KillTimer(5);
  m_timers.SetTimer_Loop(5, 10, {});
  // Timer 3 was stopped by the second kill and its slot is already empty; its older generation
  // also keeps it from the loop record. The two used slots are those of OneSecond and the new
  // loop.
  m_manual.FireAnyway(3);
  EXPECT_TRUE(Record(5).isForever);
  EXPECT_EQ(m_timers.UsedSlotCount(), 2) << "the stale expiry released only its own slot";
}

TEST_F(TimerThreadTest, WithEverySlotTakenNothingIsArmed) {
  // Ids 1 to 9998 fill the slots after OneSecond, each id in the slot of the same number. Killing
  // id 42 below therefore frees slot 42, which the next timer takes.
  for (uint32_t id = 1; id < MAX_TMR_EVENT; ++id) m_timers.SetTimer_Loop(id, 10, {});
  ASSERT_EQ(m_timers.FindNullIndex(), -1);
  m_timers.SetTimer_Loop(20000, 10, {});
  m_timers.SetTimer_Once(20001, 10, {});
  EXPECT_FALSE(Has(20000));
  EXPECT_FALSE(Has(20001));
  m_timers.KillTimer(42);
  EXPECT_EQ(m_timers.FindNullIndex(), 42);
  m_timers.SetTimer_Once(20001, 10, {});
  EXPECT_EQ(Record(20001).tmrIndex, 42u);
}

TEST_F(TimerThreadTest, BadDueTimesAreRejectedWithALogLine) {
  struct Row {
    const char* name;
    std::function<void(TimerThread&)> call;
    const char* logged;
  };
  const std::vector<Row> rows = {
      {"zero-period loop", [](TimerThread& t) { t.SetTimer_Loop(8, 0, {}); }, "SetTimer_Loop: due time 0 ms"},
      {"negative loop", [](TimerThread& t) { t.SetTimer_Loop(8, -5, {}); }, "SetTimer_Loop: due time -5 ms"},
      {"negative once", [](TimerThread& t) { t.SetTimer_Once(8, -1, {}); }, "SetTimer_Once: due time -1 ms"},
      {"negative count", [](TimerThread& t) { t.SetTimer_NTims(8, -2, 3, {}); }, "SetTimer_NTims: due time -2 ms"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The error list grows from row to row, so each call is checked for exactly one new line.
    size_t errorsBefore = Errors().size();
    row.call(m_timers);
    EXPECT_FALSE(Has(8));
    ASSERT_EQ(Errors().size(), errorsBefore + 1);
    EXPECT_NE(Errors().back().find(row.logged), std::string::npos) << Errors().back();
    EXPECT_NE(Errors().back().find("event 8"), std::string::npos) << Errors().back();
  }
  m_timers.SetTimer_Once(8, 0, {});
  EXPECT_TRUE(Has(8)) << "a due time of 0 fires at once";
}

TEST_F(TimerThreadTest, HandlerGetsExpiriesOnTheMainThreadButNotOnesKilledBeforeDelivery) {
  std::vector<int> seen;
  m_timers.SetTimerHandler(6, [&](const TagTimerEvent& ev) {
    EXPECT_TRUE(engine::Log::IsMainThread());
    // A re-arm carries no parameters and is noted as 0, which tells it apart from the first
    // expiry's 41.
    seen.push_back(ev.param.empty() ? 0 : std::any_cast<int>(ev.param[0]));
  });
  m_timers.SetTimer_NTims(6, 10, 2, {std::any(41)});
  // The first expiry leaves a count of 1 and arms timer 2, which the next line fires; both events
  // then wait for the frame.
  m_manual.Fire(1);
  m_manual.Fire(2);
  EXPECT_TRUE(seen.empty()) << "delivered by the frame, not by the pool thread";
  engine::Engine::Step(0.02);
  EXPECT_EQ(seen, (std::vector<int>{41, 0})) << "re-arms carry no parameters";

  m_timers.SetTimer_Loop(6, 10, {});
  m_manual.Fire(3);
  m_timers.KillTimer(6);
  engine::Engine::Step(0.02);
  EXPECT_EQ(seen.size(), 2u) << "the expiry queued before the kill is dropped";

  // The new record has a generation the kill did not cover, so the same handler hears of it
  // without being set again.
  m_timers.SetTimer_Once(6, 10, {std::any(7)});
  m_manual.Fire(4);
  engine::Engine::Step(0.02);
  EXPECT_EQ(seen.back(), 7);
  m_timers.SetTimerHandler(6, nullptr);
  m_timers.SetTimer_Once(6, 10, {});
  // The handler is already removed when this expiry comes, so nothing is queued and the list keeps
  // its three entries.
  m_manual.Fire(5);
  engine::Engine::Step(0.02);
  EXPECT_EQ(seen.size(), 3u);
}

TEST(TimerThreadInstanceTest, ProcessServiceInitialisesOnceOnPoolTimers) {
  TimerThread fresh;
  EXPECT_EQ(fresh.FindNullIndex(), -1) << "no slots before Init";
  // Without Init there is no slot to take, so the call leaves no record.
  fresh.SetTimer_Once(3, 10, {});
  TagTimer none;
  EXPECT_FALSE(fresh.TryGetTimer(3, none));

  TimerThread& service = TimerThread::instance();
  EXPECT_EQ(&service, &TimerThread::instance());
  EXPECT_TRUE(service.Init());
  EXPECT_TRUE(service.Init());
  TagTimer record;
  ASSERT_TRUE(service.TryGetTimer(0, record));
  EXPECT_EQ(record.tmrIndex, 0u);
  // The service is shared by the whole process and keeps its loop after this test. The count of 1
  // holds only while nothing else in the process arms timers on it.
  EXPECT_EQ(service.UsedSlotCount(), 1);
}

}  // namespace
