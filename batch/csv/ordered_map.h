// An ordered parallel map over a ring of slots: a producer fills slots one
// after another on a thread of its own, workers map each slot on theirs, and
// the caller drains them in the order they were filled. The ring is the only
// memory: a slot is filled again once drained. Each slot is touched by one
// stage at a time; nothing else is shared but the ring's states.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

enum class MapEnd { kDone, kInterrupted };

template <class Slot>
struct OrderedMapStages {
  // Fills a slot; false when it is the last (the input is over or failed).
  // stopping turns true when the map is ending: a fill that blocked may
  // return at once, and nothing it fills is drained.
  std::function<bool(Slot& slot, const std::atomic<bool>& stopping)> fill;
  // Maps a slot; false when no later slot should be mapped (this one ends
  // the map once drained).
  std::function<bool(Slot& slot, const std::atomic<bool>& stopping)> map;
  // Drains a slot in input order; false to end the map after it.
  std::function<bool(Slot& slot)> drain;
  // Polled while the caller waits; true ends the map with kInterrupted.
  std::function<bool()> interrupted;
};

namespace ordered_map_detail {

enum class State { kFree, kFilled, kWorking, kDone };

template <class Slot>
struct Ring {
  OrderedMapStages<Slot> stages;
  std::mutex lock;
  // One for each that waits, so that a change wakes only who can act on it
  // (under Wine every wake-up is a round trip to its server).
  std::condition_variable freed, filled, done;
  std::vector<State> state;
  std::vector<Slot> slots;
  std::vector<char> last;  // the slot ends the map
  int nextToWork = 0;
  bool stop = false;
  bool producerDone = false;
  std::atomic<bool> stopping{false};

  int Next(int i) const { return (i + 1) % static_cast<int>(slots.size()); }

  void Pass(int i, State s) {
    {
      std::lock_guard<std::mutex> hold(lock);
      state[i] = s;
    }
    if (s == State::kFree) freed.notify_one();
    else if (s == State::kFilled) filled.notify_one();
    else if (s == State::kDone) done.notify_one();
  }

  void Stop() {
    {
      std::lock_guard<std::mutex> hold(lock);
      stop = true;
      stopping = true;
    }
    freed.notify_all();
    filled.notify_all();
    done.notify_all();
  }
};

template <class Slot>
void Produce(std::shared_ptr<Ring<Slot>> ring) {
  Ring<Slot>& r = *ring;
  for (int i = 0;; i = r.Next(i)) {
    {
      std::unique_lock<std::mutex> hold(r.lock);
      r.freed.wait(hold, [&] { return r.state[i] == State::kFree || r.stop; });
      if (r.stop) break;
    }
    const bool more = r.stages.fill(r.slots[i], r.stopping);
    if (r.stopping) break;
    r.last[i] = !more;
    r.Pass(i, State::kFilled);
    if (!more) break;
  }
  std::lock_guard<std::mutex> hold(r.lock);
  r.producerDone = true;
  r.done.notify_all();
}

template <class Slot>
void Work(Ring<Slot>& r) {
  for (;;) {
    int i;
    {
      std::unique_lock<std::mutex> hold(r.lock);
      r.filled.wait(hold, [&] { return r.state[r.nextToWork] == State::kFilled || r.stop; });
      if (r.stop) return;
      i = r.nextToWork;
      r.state[i] = State::kWorking;
      r.nextToWork = r.Next(i);
      if (r.state[r.nextToWork] == State::kFilled) r.filled.notify_one();  // for another worker
    }
    if (!r.stages.map(r.slots[i], r.stopping)) r.last[i] = 1;
    const bool last = r.last[i];
    r.Pass(i, State::kDone);
    if (last) return;  // later slots are not mapped; the others wait for the stop
  }
}

}  // namespace ordered_map_detail

// Runs the map with `workers` threads over a ring of `slots` slots, draining
// on the calling thread. A producer blocked in its input when the map ends is
// not waited for longer than a moment: it ends with its input, or with the
// process, and keeps the ring (and what its fill holds) alive till then.
template <class Slot>
MapEnd RunOrderedMap(OrderedMapStages<Slot> stages, int workers, int slots) {
  using namespace ordered_map_detail;
  auto ring = std::make_shared<Ring<Slot>>();
  Ring<Slot>& r = *ring;
  r.stages = std::move(stages);
  r.state.assign(static_cast<size_t>(slots), State::kFree);
  r.slots.resize(static_cast<size_t>(slots));
  r.last.assign(static_cast<size_t>(slots), 0);
  std::thread producer(Produce<Slot>, ring);
  std::vector<std::thread> threads;
  for (int t = 0; t < workers; ++t) threads.emplace_back(Work<Slot>, std::ref(r));
  MapEnd end = MapEnd::kDone;
  for (int i = 0;; i = r.Next(i)) {
    bool ready;
    {
      std::unique_lock<std::mutex> hold(r.lock);
      // Woken now and then to see an interrupt while every stage waits.
      while (r.state[i] != State::kDone && !r.stages.interrupted())
        r.done.wait_for(hold, std::chrono::milliseconds(20));
      ready = r.state[i] == State::kDone;
    }
    if (!ready || r.stages.interrupted()) {
      end = MapEnd::kInterrupted;
      break;
    }
    const bool more = r.stages.drain(r.slots[i]) && !r.last[i];
    r.Pass(i, State::kFree);
    if (!more) break;
  }
  r.Stop();
  for (std::thread& t : threads) t.join();
  bool producer_done;
  {
    std::unique_lock<std::mutex> hold(r.lock);
    producer_done = r.done.wait_for(hold, std::chrono::milliseconds(200), [&] { return r.producerDone; });
  }
  if (producer_done) producer.join();
  else producer.detach();
  return end;
}
