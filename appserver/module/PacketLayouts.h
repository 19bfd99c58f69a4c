// The field lists of the packets the remote module sends: requests, item lines, proposals,
// each field a column of the module's table definition (db/Tables.h) but for the two flags the
// screen computes.
#pragma once

#include "host/data/FieldTypes.h"

namespace rqm::appserver {

// A field of a packet and the column of the reading statement that fills it, "alias.COLUMN" of
// the aliases RequestReader joins (s requests, i lines, p products or proposals, ...); empty for
// a field the screen computes, sent as null.
struct PacketColumn {
  FieldDef field;
  QString source;
};

const QList<PacketColumn>& requestLayout();
const QList<PacketColumn>& itemLayout();
const QList<PacketColumn>& proposalLayout();

const FieldDefs& requestFields();   // the 44 fields of the request list, in order
const FieldDefs& itemFields();      // the 11 item fields, then IDREEMBVRPROD
const FieldDefs& proposalFields();  // NRPROPOSFAS, NRVERPROPFAS, CDTIPOSERV, NMTIPOSERV, NRSERVPROP

}  // namespace rqm::appserver
