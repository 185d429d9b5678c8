#pragma once
// Probes of the analysis lock from another thread: whether the calling thread leaves it free, and
// whether the caller's reading waits for it.
#include <chrono>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

#include "harmony/AnalysisDriver.h"

// Whether the calling thread leaves the analysis lock free: another thread tries to take it, for
// up to two seconds so that a background step holding it for a moment does not count.
inline bool AnalysisLockFreeForOthers() {
  return std::async(std::launch::async, [] {
           const auto End = std::chrono::steady_clock::now() + std::chrono::seconds(2);
           while (std::chrono::steady_clock::now() < End) {
             if (AnalysisLock.try_lock()) {
               AnalysisLock.unlock();
               return true;
             }
             std::this_thread::sleep_for(std::chrono::milliseconds(1));
           }
           return false;
         })
      .get();
}

// Stands for an analysis step that stores its results late: a thread takes the analysis lock,
// holds it for 200 ms and only then runs Store. Returns once the thread holds the lock, so a read
// the caller then makes under the lock sees what Store wrote, and one made without it comes long
// before the store. Join the thread before checking what was read.
inline std::thread StoreLateUnderTheAnalysisLock(std::function<void()> Store) {
  std::promise<void> Locked;
  std::future<void> HasTheLock = Locked.get_future();
  std::thread Worker([Locked = std::move(Locked), Store = std::move(Store)]() mutable {
    std::lock_guard Lock(AnalysisLock);
    Locked.set_value();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    Store();
  });
  HasTheLock.wait();
  return Worker;
}
