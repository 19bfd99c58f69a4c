/*
 * Runs a load of simulated hosts, one thread per client, each with its own connection and its own
 * tally, so that counting needs no lock. The threads share one Phases object: runLoad raises its
 * flags in the order go, measuring, done, and the clients poll them between calls. A client sends
 * its next call only after the last one was answered or failed, so slow answers lower the call
 * rate. runLoad joins the threads before it reads their tallies and adds them up.
 */
#include "support/ClusterLoad.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QUuid>
#include <algorithm>
#include <mutex>
#include <thread>

#include "appserver/module/PacketLayouts.h"
#include "host/data/TClientDataSet.h"
#include "host/net/TNetConnection.h"

namespace rqm::testing {

namespace {

QVariantMap resultOf(const QVariant& value) {
  return value.toMap();
}

// A new request of `branch` with one line, raised by `op`, as its two deltas.
void newRequest(const QString& branch, const QString& op, QVariant& requests, QVariant& items) {
  TClientDataSet header("cdsSoliSupri"), lines("cdsItens");
  for (const FieldDef& f : appserver::requestFields())
    header.AddField(f.name, f.type, f.size);
  header.CreateDataSet();
  for (const FieldDef& f : appserver::itemFields())
    lines.AddField(f.name, f.type, f.size);
  lines.CreateDataSet();
  header.Append();
  const auto set = [](TClientDataSet& d, const char* field, const QString& value) {
    d.FieldByName(field)->SetAsString(value);
  };
  set(header, "CDFILISOLI", branch);
  set(header, "CDFILAPROVSOLI", "0002");
  set(header, "IDSITUSOLISUP", "P");
  set(header, "CDTIPOSUPRI", "004");  // open to every operator
  set(header, "CDOPERSOLI", op);
  set(header, "CDFORNBENEF", "F0003");
  set(header, "IDFATURASOLISUP", "N");
  set(header, "IDREEMBSOLISUPR", "N");
  set(header, "IDTPRECSOLISUPR", "P");
  header.FieldByName("VRAPROVADOSUP")->SetAsFloat(0);
  header.FieldByName("DTINIUTILIZASUP")->SetAsDateTime(QDateTime(QDate(2026, 12, 20), QTime()));
  header.Post();
  // Neither row is given a NRSOLISUPRI; runClient takes the stored request's key from the answer's
  // payload.
  lines.Append();
  set(lines, "CDFILISOLI", branch);
  set(lines, "CDPRODSOLISUP", "0000000001");
  lines.FieldByName("QTPRODSOLISUP")->SetAsFloat(1);
  lines.FieldByName("VRITEMSOLISUP")->SetAsFloat(10);
  // The total is written out, not computed here: quantity 1 times value 10. It must change along
  // with either of them.
  lines.FieldByName("VRTOTAL")->SetAsFloat(10);
  set(lines, "IDREEMBVRPROD", "N");
  lines.Post();
  requests = QVariant::fromValue(header.Delta());
  items = QVariant::fromValue(lines.Delta());
}

struct ClientTally {
  LoadResult result;
};

// The phases of a load, as every client sees them: signing in, warming up (not counted), measured.
struct Phases {
  // Counts the clients whose Open has returned, without looking at whether the sign-in was
  // accepted.
  std::atomic<int> signedIn{0};
  std::atomic<bool> go{false}, measuring{false}, done{false};
};

void runClient(const LoadOptions& options, int index, Phases& phases, ClientTally& tally) {
  // Operators change with each client and branches with every fifth. Client 7 gets operator 7 % 5
  // = 2, JOAO, and branch 1 + (7 / 5) % 5 = 2, so "0002"; client 25 is back at ANA and "0001".
  const QString op = loadOperators()[index % loadOperators().size()];
  // Hosts raise requests for their own branch; the five demo branches number apart.
  const QString branch = QStringLiteral("000%1").arg(1 + (index / 5) % 5);
  TNetConnection connection;
  connection.ServerName = QStringLiteral("Rqm00500.rdmSoliSupri");
  connection.Host = options.host;
  connection.Port = options.port;
  connection.Operator = op;
  connection.Password = op.toLower() + QStringLiteral("-demo");
  connection.ReadTimeout = 20000;
  // The seed depends on the index alone, so a client throws the same dice in each run while its
  // neighbours throw others: client 0 starts from 17, client 1 from 7936.
  QRandomGenerator random(quint32(index) * 7919u + 17u);
  LoadResult& r = tally.result;
  QString lastKey;
  // Counts each failure but keeps five messages at most per client, so a long outage does not fill
  // the list.
  const auto fail = [&](qint64& counter, const QString& why) {
    ++counter;
    if (r.errors.size() < 5) r.errors.append(why);
  };
  // Signing in is part of opening, as on a host; the load is measured once all are in.
  connection.ThrowException = false;
  connection.Open();
  ++phases.signedIn;
  while (!phases.go.load() && !phases.done.load())
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // Without a warm-up measuring is set before the threads start, so this is true at once and the
  // reset below is skipped.
  bool counting = phases.measuring.load();
  while (!phases.done.load()) {
    // Tested between calls, so the count and latency of a call under way when measuring starts are
    // still dropped with the warm-up.
    if (!counting && phases.measuring.load()) {
      // The warm-up's calls are not counted; its failures and stored keys are.
      r.calls = r.confirms = 0;
      r.latencyMs.clear();
      counting = true;
    }
    // With confirmPercent at 25, dice 0 to 24 confirm, 25 to 61 run the filter (25 + 75 / 2 = 62
    // is the bound), and 62 to 99 read items when odd and a key is known, else a proposal.
    const int dice = int(random.bounded(100));
    QElapsedTimer timer;
    timer.start();
    ++r.calls;
    if (dice < options.confirmPercent) {
      QVariant requests, items;
      newRequest(branch, op, requests, items);
      // Made once, outside send, so that the resend carries the same key and can be recognised as
      // the same confirm; a new key would make it look like another request.
      const QString key = QUuid::createUuid().toString(QUuid::WithoutBraces);
      const auto send = [&] {
        return connection.AppServer().Call(
            QStringLiteral("ConfirmaSoli"),
            {TRemoteArg::ByRef(requests), TRemoteArg::ByRef(items), key});
      };
      try {
        QVariant answer;
        // NoAnswer alone leads to a second try. If that throws too, nothing in the inner try
        // catches it.
        try {
          answer = send();
        } catch (const net::NoAnswer&) {
          answer = send();
        }
        const QVariantMap result = resultOf(answer);
        if (result.value(QStringLiteral("ok")).toBool()) {
          ++r.confirms;
          lastKey = result.value(QStringLiteral("payload")).toString();
          r.keys.append(lastKey);
        } else {
          fail(r.confirmFailures, result.value(QStringLiteral("message")).toString());
        }
      } catch (const Exception& e) {
        fail(r.confirmFailures, e.Message());
        continue;
      }
    } else {
      try {
        QVariant answer;
        if (dice < options.confirmPercent + (100 - options.confirmPercent) / 2) {
          // The last two months up to yesterday, as a host's filter would ask: the demo's
          // requests, not the ones this load adds today.
          QString types, suppliers, situations;
          const QDate today = QDate::currentDate();
          answer = connection.AppServer().Call(
              QStringLiteral("GetFiltroSoliSupri"),
              {TRemoteArg::ByRef(types), TRemoteArg::ByRef(suppliers),
               TRemoteArg::ByRef(situations), QDateTime(today.addDays(-60), QTime()),
               QDateTime(today.addDays(-1), QTime()), op});
        } else if (!lastKey.isEmpty() && dice % 2) {
          // A key is the four-character branch followed by the number, so it is cut after the
          // fourth character.
          answer = connection.AppServer().Call(QStringLiteral("getItens"),
                                               {lastKey.left(4), lastKey.mid(4)});
        } else {
          answer = connection.AppServer().Call(QStringLiteral("getProposta"),
                                               {QStringLiteral("0000012345")});
        }
        if (!resultOf(answer).value(QStringLiteral("ok")).toBool())
          fail(r.readFailures, resultOf(answer).value(QStringLiteral("message")).toString());
      } catch (const Exception& e) {
        fail(r.readFailures, e.Message());
        continue;
      }
    }
    // Reached by answered calls, including those answered with ok false; the exception handlers
    // skip it with continue. For a resent confirm the time covers both tries.
    r.latencyMs.push_back(double(timer.nsecsElapsed()) / 1e6);
  }
}

}  // namespace

const QStringList& loadOperators() {
  // Client threads call this at the same time; a local static is initialised once even then, and
  // the list is only read afterwards.
  static const QStringList operators{"ANA", "CARLOS", "JOAO", "MARIA", "ADMIN"};
  return operators;
}

double LoadResult::quantileMs(double q) const {
  if (latencyMs.empty()) return 0;
  std::vector<double> sorted = latencyMs;
  // The index is cut down to a whole number and held inside the vector: of 10 latencies, 0.5 takes
  // index 5, the sixth smallest, and 1.0 would give 10 but is held at 9. nth_element puts just
  // that one in place, on a copy because the method is const.
  const size_t at = std::min(sorted.size() - 1, size_t(q * double(sorted.size())));
  std::nth_element(sorted.begin(), sorted.begin() + qsizetype(at), sorted.end());
  return sorted[at];
}

LoadResult runLoad(const LoadOptions& options, const std::atomic<bool>* stop) {
  // Sized before the first thread starts and not resized later, because each thread holds a
  // reference to its element.
  std::vector<ClientTally> tallies(size_t(options.clients));
  Phases phases;
  phases.measuring = options.warmupSeconds <= 0;
  std::vector<std::thread> clients;
  for (int i = 0; i < options.clients; ++i)
    clients.emplace_back([&, i] { runClient(options, i, phases, tallies[size_t(i)]); });
  QElapsedTimer timer;
  timer.start();
  // Waits up to a minute for the sign-ins, then starts regardless; a client that comes in later
  // finds go already set and joins.
  while (phases.signedIn.load() < options.clients && timer.elapsed() < 60000 &&
         !(stop && stop->load()))
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  phases.go = true;
  if (options.warmupSeconds > 0) {
    // Warm connections, caches and prepared statements, then count from zero.
    timer.start();
    while (timer.elapsed() < qint64(options.warmupSeconds * 1000) && !(stop && stop->load()))
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    phases.measuring = true;
  }
  if (options.onMeasureStart) options.onMeasureStart();
  timer.start();
  while (timer.elapsed() < qint64(options.seconds * 1000) && !(stop && stop->load()))
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  phases.done = true;
  for (auto& t : clients)
    t.join();
  // Read after the joins, because calls still running when done was set are in the counts and
  // their time must be in the divisor.
  const double measured = double(timer.elapsed()) / 1000.0;
  if (options.onMeasureEnd) options.onMeasureEnd();
  LoadResult total;
  total.seconds = measured;
  for (const ClientTally& t : tallies) {
    total.calls += t.result.calls;
    total.confirms += t.result.confirms;
    total.confirmFailures += t.result.confirmFailures;
    total.readFailures += t.result.readFailures;
    total.latencyMs.insert(total.latencyMs.end(), t.result.latencyMs.begin(),
                           t.result.latencyMs.end());
    total.keys += t.result.keys;
    // At five messages per client, two failing clients can fill the ten places.
    for (const QString& e : t.result.errors)
      if (total.errors.size() < 10) total.errors.append(e);
  }
  return total;
}

}  // namespace rqm::testing
