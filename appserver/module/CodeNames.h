// The name of a code in a small reference table (a branch, a cost centre, a supply type, an
// operator), read from the database once per code for the length of one call.
#pragma once

#include <QString>
#include <optional>
#include <string>
#include <unordered_map>

#include "appserver/sql/Sql.h"

namespace rqm::appserver {

class CodeNames : public KeyLookup {
 public:
  // `table`'s `nameColumn` where its `keyColumn` equals the code, compared by the database as
  // a join would; null when no row has the code.
  CodeNames(Sql& sql, const QString& table, const QString& keyColumn, const QString& nameColumn);

  bool find(std::string_view key, std::string_view& text) override;

 private:
  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
  };

  Sql& sql_;
  QString statement_;
  std::unordered_map<std::string, std::optional<std::string>, Hash, std::equal_to<>> names_;
  // The code of the row before, most often the same as this row's.
  const std::string* lastKey_ = nullptr;
  const std::optional<std::string>* lastName_ = nullptr;
};

}  // namespace rqm::appserver
