/*
 * Runs blocking calls in a worker thread while the user-interface thread spins a local event loop.
 * installOffThreadCalls hands runOffThread to the network layer; for the length of a call it
 * filters input and counts the call, and afterwards it passes on any exception. runWhenNoCallWaits
 * reads that count to put work off until no call waits.
 */
#include "shell/OffThreadCalls.h"

#include <QApplication>
#include <QCursor>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <exception>
#include <thread>

#include "host/net/BlockingCall.h"

namespace rqm::shell {

namespace {

// A count, not a flag: timers still fire in the local loop and may start a second call inside the
// first.
int callsInProgress = 0;

// Drops a person's input while a call waits; painting, timers and the server's answer go on.
class InputBlocker : public QObject {
 public:
  bool eventFilter(QObject*, QEvent* event) override {
    switch (event->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::Wheel:
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
      case QEvent::ShortcutOverride:
      case QEvent::Shortcut:
      case QEvent::ContextMenu:
      case QEvent::TouchBegin:
      case QEvent::TouchUpdate:
      case QEvent::TouchEnd:
        return true;
      case QEvent::Close:
        // A person closing a window; a close made by the program goes through.
        return event->spontaneous();
      default:
        return false;
    }
  }
};

// The hour-glass shows when a call takes longer than a person notices.
constexpr int kCursorDelayMs = 250;

void runOffThread(const std::function<void()>& call) {
  // Without an application, or off its thread, there is no screen to keep alive, so the call
  // simply blocks.
  if (!qApp || QThread::currentThread() != qApp->thread()) {
    call();
    return;
  }
  std::exception_ptr failure;
  QEventLoop loop;
  InputBlocker blocker;
  qApp->installEventFilter(&blocker);
  ++callsInProgress;
  bool cursorSet = false;
  QTimer cursorDelay;
  cursorDelay.setSingleShot(true);
  QObject::connect(&cursorDelay, &QTimer::timeout, &loop, [&] {
    QApplication::setOverrideCursor(Qt::BusyCursor);
    cursorSet = true;
  });
  cursorDelay.start(kCursorDelayMs);
  std::thread worker([&] {
    try {
      call();
    } catch (...) {
      // An exception leaving the thread function would end the process, so it is carried over and
      // rethrown after the clean-up below.
      failure = std::current_exception();
    }
    // Queued, so a call that ends before exec starts still stops the loop.
    QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
  });
  loop.exec();
  worker.join();
  cursorDelay.stop();
  if (cursorSet) QApplication::restoreOverrideCursor();
  --callsInProgress;
  qApp->removeEventFilter(&blocker);
  if (failure) std::rethrow_exception(failure);
}

}  // namespace

void installOffThreadCalls() {
  rqm::net::setBlockingCallRunner(runOffThread);
}

void removeOffThreadCalls() {
  rqm::net::setBlockingCallRunner({});
}

bool remoteCallInProgress() {
  return callsInProgress > 0;
}

void runWhenNoCallWaits(QObject* context, std::function<void()> operation) {
  constexpr int kRetryMs = 20;
  QTimer::singleShot(remoteCallInProgress() ? kRetryMs : 0, context,
                     [context, operation = std::move(operation)]() mutable {
                       // A call may have begun since the timer was set, so the check is repeated,
                       // every 20 ms until none waits.
                       if (remoteCallInProgress())
                         runWhenNoCallWaits(context, std::move(operation));
                       else
                         operation();
                     });
}

}  // namespace rqm::shell
