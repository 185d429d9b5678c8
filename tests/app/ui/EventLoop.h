#pragma once
// Waiting in the window tests for what the program does from its event loop.
#include <QEventLoop>
#include <QObject>
#include <QTimer>
#include <functional>

// Runs a real event loop (which, unlike processEvents, goes idle between events, so the idle
// handler runs) until Done holds, looking every 5 ms; false when it does not hold within
// TimeoutMs.
inline bool RunEventLoopUntil(const std::function<bool()>& Done, int TimeoutMs = 120000) {
  if (Done()) return true;
  QEventLoop Loop;
  QTimer Poll;
  QObject::connect(&Poll, &QTimer::timeout, &Loop, [&] {
    if (Done()) Loop.quit();
  });
  QTimer::singleShot(TimeoutMs, &Loop, &QEventLoop::quit);
  Poll.start(5);
  Loop.exec();
  return Done();
}
