#include "appserver/module/ItemAnswers.h"

namespace rqm::appserver {

std::optional<QByteArray> ItemAnswers::find(const QString& branch, const QString& number,
                                            qint64 version, qint64 nowMs) const {
  if (!enabled()) return std::nullopt;
  std::lock_guard lock(mutex_);
  const auto found = kept_.constFind(keyOf(branch, number));
  if (found == kept_.constEnd() || found->version != version) return std::nullopt;
  // A clock set back counts as old, too.
  if (nowMs < found->madeMs || nowMs - found->madeMs >= freshMs_) return std::nullopt;
  return found->value;  // shared, not copied
}

void ItemAnswers::keep(const QString& branch, const QString& number, qint64 version, qint64 nowMs,
                       const QByteArray& value) {
  if (!enabled() || value.size() > maxBytes_ / 16) return;
  const QString key = keyOf(branch, number);
  std::lock_guard lock(mutex_);
  auto found = kept_.find(key);
  if (found != kept_.end()) {
    bytes_ -= found->value.size() + key.size() * 2;
    kept_.erase(found);
  }
  // Full: start again rather than keep an order of use; a kept answer is one read away.
  if (bytes_ + value.size() > maxBytes_) {
    kept_.clear();
    bytes_ = 0;
  }
  kept_.insert(key, Kept{version, nowMs, value});
  bytes_ += value.size() + key.size() * 2;
}

}  // namespace rqm::appserver
