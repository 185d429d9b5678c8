#pragma once
// Waiting in the window tests for what the program does from its event loop.
#include <QAbstractEventDispatcher>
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

// What a run of CountIdlePasses saw: how often the loop went idle (its queue had emptied and it
// was about to wait) and how often its ticker fired.
struct TIdlePasses {
  int Passes = 0;
  int Ticks = 0;
};

// Runs a real event loop that a ticker wakes every TickMs, counting its idle passes, until Done
// holds at a tick or TimeoutMs has passed. OnPass runs at each pass, after whatever the program
// itself connected to the pass.
inline TIdlePasses CountIdlePasses(int TickMs, const std::function<bool(const TIdlePasses&)>& Done,
                                   const std::function<void()>& OnPass = {}, int TimeoutMs = 120000) {
  TIdlePasses Seen;
  const auto Watch =
      QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, [&] {
        ++Seen.Passes;
        if (OnPass) OnPass();
      });
  QEventLoop Loop;
  QTimer Ticker;
  QObject::connect(&Ticker, &QTimer::timeout, [&] {
    ++Seen.Ticks;
    if (Done(Seen)) Loop.quit();
  });
  Ticker.start(TickMs);
  QTimer::singleShot(TimeoutMs, &Loop, &QEventLoop::quit);
  Loop.exec();
  QObject::disconnect(Watch);
  return Seen;
}
