#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "batch/csv/ordered_map.h"

namespace {

struct Slot {
  int number;
  long long square;
};

// Workers that take uneven times still give the results in input order, and
// no more slots are out at once than the ring holds.
TEST(OrderedMap, ResultsInInputOrderWithABoundedRing) {
  for (int workers : {1, 2, 7}) {
    for (int ring : {workers + 1, workers + 3}) {
      int next = 0;
      std::atomic<int> out_at_once{0}, most_at_once{0};
      std::vector<long long> drained;
      OrderedMapStages<Slot> stages;
      stages.fill = [&](Slot& s, const std::atomic<bool>&) {
        s.number = next++;
        const int now = ++out_at_once;
        for (int m = most_at_once; now > m && !most_at_once.compare_exchange_weak(m, now);) {
        }
        return next < 500;
      };
      stages.map = [](Slot& s, const std::atomic<bool>&) {
        std::this_thread::sleep_for(std::chrono::microseconds((s.number * 7919) % 200));
        s.square = static_cast<long long>(s.number) * s.number;
        return true;
      };
      stages.drain = [&](Slot& s) {
        drained.push_back(s.square);
        --out_at_once;
        return true;
      };
      stages.interrupted = [] { return false; };
      EXPECT_EQ(RunOrderedMap(stages, workers, ring), MapEnd::kDone);
      ASSERT_EQ(drained.size(), 500u);
      for (int i = 0; i < 500; ++i) EXPECT_EQ(drained[i], static_cast<long long>(i) * i);
      EXPECT_LE(most_at_once, ring) << workers << " workers";
    }
  }
}

// A slot whose map fails is drained, and none after it; a drain that stops,
// or an interrupt, ends the map though the producer is blocked.
TEST(OrderedMap, AFailedMapAStoppedDrainAndAnInterruptEndIt) {
  for (int how = 0; how < 3; ++how) {
    std::atomic<int> next{0};
    std::atomic<bool> interrupt{false};
    std::vector<int> drained;
    OrderedMapStages<Slot> stages;
    stages.fill = [&](Slot& s, const std::atomic<bool>& stopping) {
      s.number = next++;
      if (s.number == 40) {  // then an idle input
        while (!stopping) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      return true;
    };
    stages.map = [&](Slot& s, const std::atomic<bool>&) { return !(how == 0 && s.number == 17); };
    stages.drain = [&](Slot& s) {
      drained.push_back(s.number);
      if (how == 2 && s.number == 39) interrupt = true;
      return !(how == 1 && s.number == 23);
    };
    stages.interrupted = [&] { return interrupt.load(); };
    const MapEnd end = RunOrderedMap(stages, 4, 7);
    EXPECT_EQ(end, how == 2 ? MapEnd::kInterrupted : MapEnd::kDone);
    const int last = how == 0 ? 17 : how == 1 ? 23 : 39;
    ASSERT_EQ(drained.size(), static_cast<size_t>(last + 1)) << how;
    for (int i = 0; i <= last; ++i) EXPECT_EQ(drained[i], i);
  }
}

}  // namespace
