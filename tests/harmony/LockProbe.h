#pragma once
// Whether the calling thread leaves the analysis lock free: another thread tries to take it,
// for up to two seconds so that a background step holding it for a moment does not count.
#include <chrono>
#include <future>
#include <thread>

#include "harmony/AnalysisDriver.h"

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
