// A remote call waits in a worker thread: the windows keep painting and the busy animation
// turning while the server is slow, a person's input meanwhile is dropped, and the call's
// answer or failure reaches the caller as before.
#include <QLineEdit>
#include <QTimer>
#include <thread>

#include "host/net/TNetConnection.h"
#include "shell/BusyIndicator.h"
#include "shell/OffThreadCalls.h"
#include "shell/QtUserInterface.h"
#include "tests/shell/ShellTestSupport.h"

namespace {

using namespace std::chrono_literals;

// Makes remote calls through a transport that sleeps 300 ms before it answers or throws, and
// checks what the calling thread sees meanwhile. The fixture installs the off-thread calls before
// each test and removes them after it, and connection() hands out a TNetConnection whose Transport
// factory supplies the slow transport. Call() still returns its answer or throws in place, so
// timer ticks and busy frames are the evidence that events ran during the wait.
class SlowTransport : public rqm::net::RpcTransport {
 public:
  explicit SlowTransport(bool fails) : fails_(fails) {}
  QByteArray post(const QByteArray&, const QString&) override {
    std::this_thread::sleep_for(300ms);
    if (fails_) throw rqm::net::RemoteCallError("O servidor de aplicação não respondeu.");
    return R"({"jsonrpc":"2.0","result":{"value":"pronto","out":[]}})";
  }
  void probe() override {}
  QByteArray signIn(const QByteArray&) override { return {}; }
  void setSession(const QString&) override {}

 private:
  bool fails_;
};

class OffThreadCallTest : public ::testing::Test {
 protected:
  OffThreadCallTest() {
    rqm::test::qtApplication();
    rqm::shell::installOffThreadCalls();
  }
  ~OffThreadCallTest() override { rqm::shell::removeOffThreadCalls(); }

  std::unique_ptr<TNetConnection> connection(bool fails) {
    auto c = std::make_unique<TNetConnection>();
    c->ServerName = "Rqm00500.rdmSoliSupri";
    // Captures `fails` by value because the connection keeps this factory after the function's
    // parameter is gone.
    c->Transport = [fails](const rqm::net::TransportSettings&) {
      return std::make_unique<SlowTransport>(fails);
    };
    return c;
  }
};

TEST_F(OffThreadCallTest, TheWindowKeepsPaintingAndDropsInputWhileASlowCallWaits) {
  QWidget window;
  window.resize(400, 300);
  auto* edit = new QLineEdit(&window);
  window.show();
  rqm::test::settle();
  rqm::shell::QtUserInterface ui;
  ui.setMainWindow(&window);
  ui.showBusy(1);

  int ticks = 0;
  QTimer ticker;
  QObject::connect(&ticker, &QTimer::timeout, [&] {
    ++ticks;
    // At 10 ms a tick the third comes about 30 ms into the 300 ms sleep, so the key is posted
    // while the call is surely still waiting.
    if (ticks == 3) {
      QCoreApplication::postEvent(edit, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, {}, "a"));
      EXPECT_TRUE(rqm::shell::remoteCallInProgress());
    }
  });
  ticker.start(10);
  auto c = connection(false);
  const QVariant answer = c->AppServer().Call("getItens", {"0001", "0000000001"});
  ticker.stop();

  EXPECT_EQ(answer.toString(), "pronto");
  // Some 30 ticks fit into the wait; asking for 5 leaves room for a loaded machine.
  EXPECT_GE(ticks, 5) << "the event loop stood still during the call";
  EXPECT_GE(ui.busyIndicator()->frame(), 2) << "the busy animation did not turn";
  // Lets queued events arrive first, so an empty field means the key was dropped and not merely
  // late.
  rqm::test::settle();
  EXPECT_EQ(edit->text(), "") << "a key pressed during the call reached the window";
  EXPECT_FALSE(rqm::shell::remoteCallInProgress());
  ui.hideBusy();
  ui.setMainWindow(nullptr);
}

TEST_F(OffThreadCallTest, AFailedCallReachesTheCallerAsItWasRaised) {
  auto c = connection(true);
  EXPECT_THROW(c->AppServer().Call("getItens", {"0001", "0000000001"}), rqm::net::RemoteCallError);
  EXPECT_FALSE(rqm::shell::remoteCallInProgress());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

}  // namespace
