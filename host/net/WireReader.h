// Reads a JSON-RPC answer into variants in one pass: record packets inside it are decoded
// straight from their bytes by the packet codec.
#pragma once

#include <QByteArrayView>
#include <QVariant>

namespace rqm::net {

// The same mapping as fromWire(). Throws rqm::PacketError for malformed JSON or a malformed
// embedded packet.
QVariant readWire(QByteArrayView json);

}  // namespace rqm::net
