/*
 * Counts calls, sign-ins, refused requests, confirms, lock waits and database errors in atomics,
 * and writes them out as Prometheus text on request. The reporting methods only add to counters,
 * and render reads the same counters without stopping them. Names and statuses become array
 * indexes on the way in and labels on the way out, so the order of each name list must match the
 * code that picks the index. The method list is fixed at construction, which bounds the number of
 * series.
 */
#include "appserver/observe/Metrics.h"

#include <QCoreApplication>

namespace rqm::appserver::observe {

namespace {

constexpr const char* kOutcomeNames[] = {"ok", "refused", "failed", "error"};

// The order is that of kOutcomeNames. Whatever is not one of the three names, such as "error
// -32602", counts as error, so that codes do not make series of their own.
int outcomeIndex(QStringView outcome) {
  if (outcome == u"ok") return 0;
  if (outcome == u"refused") return 1;
  if (outcome == u"failed") return 2;
  return 3;
}

// Goes once before the samples of a metric, since the text format wants the HELP and TYPE lines
// ahead of them.
void header(QByteArray& out, const char* name, const char* type, const char* help) {
  out += QByteArray("# HELP ") + name + ' ' + help + "\n# TYPE " + name + ' ' + type + '\n';
}

void sample(QByteArray& out, const QByteArray& name, std::uint64_t value) {
  out += name + ' ' + QByteArray::number(value) + '\n';
}

}  // namespace

Metrics::Metrics(QStringList methods) : methods_(std::move(methods)) {
  // Added before the arrays are sized, so that "other" gets its own counters and histogram: seven
  // methods give 8 * 4 = 32 counters.
  methods_.append(QStringLiteral("other"));
  calls_ = std::make_unique<std::atomic<std::uint64_t>[]>(size_t(methods_.size() * kOutcomes));
  // The histograms are held by pointer because their atomics can be neither copied nor moved,
  // which a growing vector would need.
  for (qsizetype i = 0; i < methods_.size(); ++i)
    durations_.push_back(std::make_unique<Histogram>());
}

int Metrics::methodIndex(QStringView method) const {
  // Stops short of the last entry, "other", which is the answer for an unknown name; the index is
  // therefore in range for whatever a caller sends.
  for (qsizetype i = 0; i + 1 < methods_.size(); ++i)
    if (methods_[i] == method) return int(i);
  return int(methods_.size() - 1);
}

void Metrics::callFinished(QStringView method, QStringView outcome, double seconds) {
  const int m = methodIndex(method);
  // Each method has a row of kOutcomes counters: method 2 refused lands at 2 * 4 + 1 = 9.
  calls_[size_t(m * kOutcomes + outcomeIndex(outcome))].fetch_add(1, std::memory_order_relaxed);
  durations_[size_t(m)]->observe(seconds);
}

void Metrics::callNotAdmitted() {
  notAdmitted_.fetch_add(1, std::memory_order_relaxed);
}

void Metrics::signIn(SignIn result) {
  // The enum's value is the slot, so the order of SignIn must match signInNames in render.
  signIns_[int(result)].fetch_add(1, std::memory_order_relaxed);
}

void Metrics::httpRefused(int status) {
  // The slots follow refusedNames in render; a status without its own slot, such as 404, goes to
  // the last one, "other".
  const int slot = status == 400 ? 0 : status == 413 ? 1 : status == 431 ? 2 : 3;
  httpRefused_[slot].fetch_add(1, std::memory_order_relaxed);
}

void Metrics::confirmStored(bool repeated) {
  confirms_[repeated ? 1 : 0].fetch_add(1, std::memory_order_relaxed);
}

void Metrics::writerWaited(double seconds) {
  writerWait_.observe(seconds);
}

void Metrics::databaseError() {
  databaseErrors_.fetch_add(1, std::memory_order_relaxed);
}

// The counters are read one after another while calls go on, so the series do not show one single
// instant.
QByteArray Metrics::render() const {
  QByteArray out;
  header(out, "rqm_calls_total", "counter", "Calls of the remote module answered, by outcome.");
  // Counters still at zero are written too, so each method and outcome has its series before the
  // first call.
  for (qsizetype m = 0; m < methods_.size(); ++m)
    for (int o = 0; o < kOutcomes; ++o)
      sample(out,
             "rqm_calls_total{method=\"" + methods_[m].toUtf8() + "\",outcome=\"" +
                 kOutcomeNames[o] + "\"}",
             calls_[size_t(m * kOutcomes + o)].load(std::memory_order_relaxed));
  header(out, "rqm_call_duration_seconds", "histogram",
         "Time from a call's admission to its answer, by method.");
  for (qsizetype m = 0; m < methods_.size(); ++m)
    durations_[size_t(m)]->render(out, "rqm_call_duration_seconds",
                                  "method=\"" + methods_[m].toUtf8() + '"');
  header(out, "rqm_calls_not_admitted_total", "counter",
         "Calls turned away before they ran: no session, an ended session, a wrong token.");
  sample(out, "rqm_calls_not_admitted_total", notAdmitted_.load(std::memory_order_relaxed));
  header(out, "rqm_sign_ins_total", "counter",
         "Sign-ins: accepted, refused (wrong operator or password), limited (locked out).");
  constexpr const char* signInNames[] = {"accepted", "refused", "limited"};
  for (int i = 0; i < 3; ++i)
    sample(out, QByteArray("rqm_sign_ins_total{result=\"") + signInNames[i] + "\"}",
           signIns_[i].load(std::memory_order_relaxed));
  header(out, "rqm_http_refused_total", "counter",
         "Requests the HTTP side answered itself: not HTTP (400), too large (413), a head too "
         "large (431), other.");
  constexpr const char* refusedNames[] = {"400", "413", "431", "other"};
  for (int i = 0; i < 4; ++i)
    sample(out, QByteArray("rqm_http_refused_total{status=\"") + refusedNames[i] + "\"}",
           httpRefused_[i].load(std::memory_order_relaxed));
  header(out, "rqm_confirms_total", "counter",
         "Confirms stored under their key: first, or repeat (answered from the stored key).");
  sample(out, "rqm_confirms_total{key=\"first\"}", confirms_[0].load(std::memory_order_relaxed));
  sample(out, "rqm_confirms_total{key=\"repeat\"}", confirms_[1].load(std::memory_order_relaxed));
  header(out, "rqm_sqlite_writer_wait_seconds", "histogram",
         "Time a writing transaction waited for SQLite's one writer lock.");
  writerWait_.render(out, "rqm_sqlite_writer_wait_seconds", {});
  header(out, "rqm_database_errors_total", "counter",
         "Statements the database failed (after the retries of a collision).");
  sample(out, "rqm_database_errors_total", databaseErrors_.load(std::memory_order_relaxed));
  header(out, "rqm_build_info", "gauge", "The program's version, as a label; always 1.");
  out += "rqm_build_info{version=\"" + QCoreApplication::applicationVersion().toUtf8() + "\"} 1\n";
  header(out, "rqm_open_connections", "gauge", "Client connections open now.");
  // Gives 0 as long as setConnectionCount has not supplied a function.
  sample(out, "rqm_open_connections", std::uint64_t(connections_ ? connections_() : 0));
  return out;
}

}  // namespace rqm::appserver::observe
