// Record packets: the whole content of a record set, or its change log (a delta).
#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QMetaType>

#include "host/data/Exceptions.h"
#include "host/data/FieldTypes.h"
#include "host/data/Row.h"

enum class TRowState { Unchanged, Inserted, Modified, Deleted };

namespace rqm {

class JsonReader;

// One row of a delta: inserted rows carry `values`; modified rows `values` and `original`;
// deleted rows `original` only.
struct DeltaRow {
  TRowState state = TRowState::Unchanged;
  Row values;
  Row original;
};

// A packet the codec cannot read, with the reason.
class PacketError : public Exception {
 public:
  using Exception::Exception;
};

// Writes a data packet into `out` row by row, in the codec's format, without holding its rows:
// a long list goes from the database to the bytes that travel one row at a time.
class PacketWriter {
 public:
  PacketWriter(QByteArray& out, const FieldDefs& fields);  // writes everything before the rows
  void add(const Row& row);
  void finish();  // writes the end of the packet

 private:
  QByteArray& out_;
  const FieldDefs& fields_;
  bool first_ = true;
};

}  // namespace rqm

// The unit of exchange with the application server. A data packet holds rows; a delta holds
// changed rows with their states. Its format on the wire is documented in docs/record-packet.md.
class RecordPacket {
 public:
  rqm::FieldDefs fields;
  bool isDelta = false;
  QList<rqm::Row> rows;          // data packet
  QList<rqm::DeltaRow> changes;  // delta

  int fieldIndex(const QString& name) const { return rqm::indexOfField(fields, name); }
  int rowCount() const { return isDelta ? int(changes.size()) : int(rows.size()); }

  // Strict codec: decode throws rqm::PacketError and gives nothing half-read.
  QByteArray toJson() const;
  // The same text, appended to `out` (an envelope around the packet needs no second copy).
  void appendJson(QByteArray& out) const;
  static RecordPacket fromJson(QByteArrayView json);
  // Reads a packet that stands inside a larger JSON text, from the reader's position to the end
  // of the packet's object.
  static RecordPacket read(rqm::JsonReader& reader);
  // The same format as a JSON object, for carrying a packet inside another JSON document.
  QJsonObject toJsonObject() const;
  static RecordPacket fromJsonObject(const QJsonObject& object);
};

Q_DECLARE_METATYPE(RecordPacket)
