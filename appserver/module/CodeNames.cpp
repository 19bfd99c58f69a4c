/*
 * Answers a code with its name from the nearest place that has it: the previous row's entry, then
 * the map, and last a query whose outcome, found or not, is kept so that it is not asked again.
 */
#include "appserver/module/CodeNames.h"

namespace rqm::appserver {

CodeNames::CodeNames(Sql& sql, const QString& table, const QString& keyColumn,
                     const QString& nameColumn)
    : sql_(sql),
      statement_(
          QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(nameColumn, table, keyColumn)) {}

bool CodeNames::find(std::string_view key, std::string_view& text) {
  if (!lastKey_ || *lastKey_ != key) {
    auto at = names_.find(key);
    if (at == names_.end()) {
      std::optional<std::string> name;
      Statement found =
          sql_.run(statement_, {QString::fromUtf8(key.data(), qsizetype(key.size()))});
      if (found.next()) {
        const QVariant value = found.value(0);
        if (!value.isNull()) name = value.toString().toStdString();
      }
      at = names_.emplace(std::string(key), std::move(name)).first;
    }
    // Pointers to elements of an unordered_map survive later insertions, so both stay good while
    // names_ grows.
    lastKey_ = &at->first;
    lastName_ = &at->second;
  }
  if (!*lastName_) return false;
  text = **lastName_;
  return true;
}

}  // namespace rqm::appserver
