// The field lists of the packets the remote module sends: requests, item lines, proposals.
#pragma once

#include "host/data/FieldTypes.h"

namespace rqm::appserver {

const FieldDefs& requestFields();   // the 44 fields of the request list, in order
const FieldDefs& itemFields();      // the 11 item fields, then IDREEMBVRPROD
const FieldDefs& proposalFields();  // NRPROPOSFAS, NRVERPROPFAS, CDTIPOSERV, NMTIPOSERV, NRSERVPROP

}  // namespace rqm::appserver
