// Loading 100,000 request-like rows of 44 fields: the packet codec and the record set against a
// bare QJsonDocument parse of the same bytes, and the memory the loaded set holds against the
// packet.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <QJsonDocument>

#include "bench/Ratios.h"
#include "bench/Smoke.h"
#include "host/data/TClientDataSet.h"

namespace {

const int rowCount = rqm::bench::sized(100000, 200);

struct Column {
  const char* name;
  TFieldType type;
  // Declared length of a string field, 0 for the other types; sampleValue also derives the length
  // of names and codes from it.
  int size;
};

// The request record set's 44 fields.
const Column requestColumns[] = {
    {"CDFILISOLI", TFieldType::ftString, 4},        {"NMFILISOLI", TFieldType::ftString, 30},
    {"NRSOLISUPRI", TFieldType::ftString, 10},      {"CDFILAPROVSOLI", TFieldType::ftString, 4},
    {"NMFILAPROVSOLI", TFieldType::ftString, 30},   {"IDSITUSOLISUP", TFieldType::ftString, 1},
    {"CDCENTCUST", TFieldType::ftString, 4},        {"NMCENTCUST", TFieldType::ftString, 40},
    {"IDACERTOSOLISUP", TFieldType::ftString, 1},   {"CDTIPOSUPRI", TFieldType::ftString, 3},
    {"SOLICITANTE", TFieldType::ftString, 1},       {"NMTIPOSUPRI", TFieldType::ftString, 50},
    {"CDOPERSOLI", TFieldType::ftString, 12},       {"NMOPERSOLI", TFieldType::ftString, 40},
    {"DTSOLISUPRI", TFieldType::ftDateTime, 0},     {"CDFORNBENEF", TFieldType::ftString, 21},
    {"NMFANTFORN", TFieldType::ftString, 40},       {"DTINIUTILIZASUP", TFieldType::ftDateTime, 0},
    {"DTFINUTILIZASUP", TFieldType::ftDateTime, 0}, {"IDFATURASOLISUP", TFieldType::ftString, 1},
    {"CDCLIENTE", TFieldType::ftString, 21},        {"NMFANTCLIE", TFieldType::ftString, 50},
    {"NRVERPROPFAS", TFieldType::ftString, 2},      {"CDTIPOSERV", TFieldType::ftString, 3},
    {"NRSERVPROP", TFieldType::ftString, 3},        {"VRAPROVADOSUP", TFieldType::ftFloat, 0},
    {"CDBANCDEST", TFieldType::ftString, 3},        {"CDAGENDEST", TFieldType::ftString, 5},
    {"CDCCORDEST", TFieldType::ftString, 16},       {"NRSOLISUPPREST", TFieldType::ftString, 10},
    {"NRPRESTACONTA", TFieldType::ftString, 10},    {"BENEFICIARIO", TFieldType::ftString, 1},
    {"DSOBSSOLISUP", TFieldType::ftString, 2000},   {"NRPROPOSFAS", TFieldType::ftString, 20},
    {"NMRAZSOCFORN", TFieldType::ftString, 40},     {"NRINSJURFORN", TFieldType::ftString, 20},
    {"NMRAZSOCCLIE", TFieldType::ftString, 50},     {"NRINSJURCLIE", TFieldType::ftString, 20},
    {"IDTPIJURFORN", TFieldType::ftString, 1},      {"IDREEMBSOLISUPR", TFieldType::ftString, 1},
    {"IDTPRECSOLISUPR", TFieldType::ftString, 1},   {"DTCONCPRESTCONT", TFieldType::ftDateTime, 0},
    {"DTLIBESOLISUPRI", TFieldType::ftDateTime, 0}, {"INFOSOLISUPRI", TFieldType::ftString, 50},
};

// Values shaped like real requests: codes, names of typical length, some nulls, a short note.
QVariant sampleValue(const Column& c, int row) {
  const QString name = QString::fromLatin1(c.name);
  switch (c.type) {
    case TFieldType::ftFloat:
      // The remainder is taken first: row 1 gives 100.25, row 9972 gives 2593.0, and row 9973
      // starts again at 100.0.
      return 100.0 + row % 9973 * 0.25;
    case TFieldType::ftDateTime:
      // DTCONCPRESTCONT is null in every row; DTLIBESOLISUPRI has a date only in rows 0, 3, 6 and
      // so on.
      if (name.startsWith("DTCONC") || (name.startsWith("DTLIBE") && row % 3)) return {};
      // Row 364 falls on 31 December 2026 and row 365 is back on 1 January.
      return QDateTime(QDate(2026, 1, 1).addDays(row % 365), QTime(0, 0));
    case TFieldType::ftString:
      break;
  }
  // The two excluded columns are also one character wide, but the next test makes them null.
  if (c.size == 1 && name != "SOLICITANTE" && name != "BENEFICIARIO") return QStringLiteral("S");
  if (name == "SOLICITANTE" || name == "BENEFICIARIO" || name.startsWith("CDBANC") ||
      name.startsWith("CDAGEN") || name.startsWith("CDCCOR") || name.startsWith("NRPRESTA") ||
      name == "NRSOLISUPPREST")
    return {};
  // About 50 characters, far below the 2000 the field allows.
  if (name == "DSOBSSOLISUP")
    return QStringLiteral("Material para a obra %1, entregar no almoxarifado").arg(row);
  // Names are cut at three quarters of the declared size. NMCENTCUST has 40, so up to 30
  // characters stay, and row 7 reads "CENTCU Nome de exemplo 7".
  if (name.startsWith("NM"))
    return QStringLiteral("%1 Nome de exemplo %2")
        .arg(name.mid(2, 6))
        .arg(row % 500)
        .left(c.size * 3 / 4);
  // Padding fills short numbers and right() cuts long ones, so the width is always c.size: row
  // 12345 gives "0000012345" in a field of 10 and "2345" in a field of 4.
  return QString::number(row % 100000).rightJustified(c.size, '0').right(c.size);
}

// Built once, on the first call, and shared by the benchmarks. They call it before their timed
// loops, so making the rows is not measured.
const QByteArray& packetJson() {
  static const QByteArray json = [] {
    RecordPacket packet;
    for (const Column& c : requestColumns)
      packet.fields.append({c.name, c.type, c.size});
    // The values of a row must stand in the order of packet.fields; both come from walking
    // requestColumns.
    for (int r = 0; r < rowCount; ++r) {
      QVariantList values;
      for (const Column& c : requestColumns)
        values.append(sampleValue(c, r));
      packet.rows.append(rqm::Row::fromValues(packet.fields, values));
    }
    return packet.toJson();
  }();
  return json;
}

// An empty set with the same names, types and sizes as the packet, so that SetData finds matching
// fields.
std::unique_ptr<TClientDataSet> requestSet() {
  auto ds = std::make_unique<TClientDataSet>("cdsSoliSupri");
  for (const Column& c : requestColumns)
    ds->AddField(c.name, c.type, c.size);
  ds->CreateDataSet();
  return ds;
}

// The floor for both ratios. It parses the bytes but reads no value out of the document; freeing
// the document at the end of each pass is timed as well.
void BM_BareJsonParse(benchmark::State& state) {
  const QByteArray& json = packetJson();
  for (auto _ : state) {
    QJsonDocument doc = QJsonDocument::fromJson(json);
    benchmark::DoNotOptimize(doc);
  }
  // The library multiplies the count by the iterations and divides by the time: 100,000 rows at
  // 500 ms a pass show as 200,000 rows/s.
  state.counters["rows/s"] =
      benchmark::Counter(double(rowCount), benchmark::Counter::kIsIterationInvariantRate);
}

// Times the whole way from packet bytes to a filled set: emptying the set, decoding the packet and
// SetData.
void BM_LoadIntoRecordSet(benchmark::State& state) {
  const QByteArray& json = packetJson();
  auto ds = requestSet();
  size_t held = 0;
  for (auto _ : state) {
    // Emptied before the first reading, so that the rows of the previous pass are not part of the
    // baseline.
    ds->EmptyDataSet();
    const size_t before = mallinfo2().uordblks;
    ds->SetData(RecordPacket::fromJson(json));
    // The temporary RecordPacket is destroyed at the end of the SetData statement, so the
    // difference covers what stays allocated after it. Each pass overwrites the figure and the
    // last one is reported.
    held = mallinfo2().uordblks - before;
  }
  state.counters["rows/s"] =
      benchmark::Counter(double(rowCount), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["packet_MB"] = double(json.size()) / 1e6;
  state.counters["held_MB"] = double(held) / 1e6;
  // Bytes held for each byte of JSON: 2.0 would mean the set takes twice the size of its packet.
  state.counters["held/packet"] = double(held) / double(json.size());
}

// The way back: the set is loaded once outside the loop, and each pass times both Data() and
// writing the JSON.
void BM_DataOfRecordSet(benchmark::State& state) {
  auto ds = requestSet();
  ds->SetData(RecordPacket::fromJson(packetJson()));
  for (auto _ : state) {
    QByteArray json = ds->Data().toJson();
    benchmark::DoNotOptimize(json);
  }
  state.counters["rows/s"] =
      benchmark::Counter(double(rowCount), benchmark::Counter::kIsIterationInvariantRate);
}

}  // namespace

// Repeated and interleaved, so that a change of load on the machine touches both sides.
BENCHMARK(BM_BareJsonParse)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(rqm::bench::minTime(0.5))
    ->Repetitions(rqm::bench::repetitions(7))
    ->ReportAggregatesOnly(true);
// With several repetitions the reporter takes the median. A smoke run has one repetition and so no
// median, and the time of that single run is used.
BENCHMARK(BM_LoadIntoRecordSet)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(rqm::bench::minTime(0.5))
    ->Repetitions(rqm::bench::repetitions(7))
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_DataOfRecordSet)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(rqm::bench::minTime(0.5))
    ->Repetitions(rqm::bench::repetitions(7))
    ->ReportAggregatesOnly(true);

int main(int argc, char** argv) {
  // Must come before the run, since it takes the library's own options out of argv.
  benchmark::Initialize(&argc, argv);
  // The names must equal the registered function names. A pair with a side that did not run, for
  // example because of a filter, prints no ratio.
  rqm::bench::RatioReporter reporter(
      {{"BM_LoadIntoRecordSet", "BM_BareJsonParse", "<= 1.0x"},
       {"BM_DataOfRecordSet", "BM_BareJsonParse", "none; the packet written again"}});
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  // The goals are only printed; a missed one does not change the exit code.
  return 0;
}
