// Writing JSON text: a string, escaped, as the record packets and the calls' messages write it.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <cstdio>

namespace rqm {

// Appends `utf8` as a JSON string (quoted; quotes, backslashes and control characters escaped).
inline void appendJsonString(QByteArray& out, QByteArrayView utf8) {
  out.append('"');
  qsizetype run = 0;
  for (qsizetype i = 0; i < utf8.size(); ++i) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    out.append(utf8.data() + run, i - run);
    run = i + 1;
    switch (c) {
      case '"':
        out.append("\\\"");
        break;
      case '\\':
        out.append("\\\\");
        break;
      case '\n':
        out.append("\\n");
        break;
      case '\r':
        out.append("\\r");
        break;
      case '\t':
        out.append("\\t");
        break;
      default: {
        char buf[8];
        std::snprintf(buf, sizeof buf, "\\u%04x", c);
        out.append(buf);
      }
    }
  }
  out.append(utf8.data() + run, utf8.size() - run);
  out.append('"');
}

}  // namespace rqm
