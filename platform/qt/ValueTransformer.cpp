// The process-wide name registry of value transformers.
// One mutex guards the map: registration happens at start-up, look-ups from bindings later.
#include "ValueTransformer.h"

#include <QHash>
#include <mutex>

namespace {

struct Registry {
  std::mutex lock;
  QHash<QString, std::shared_ptr<const ValueTransformer>> byName;
};

Registry& registry() {
  static Registry instance;
  return instance;
}

}  // namespace

void ValueTransformer::setValueTransformer(std::shared_ptr<const ValueTransformer> transformer,
                                           const QString& name) {
  Registry& r = registry();
  std::lock_guard guard(r.lock);
  if (transformer)
    r.byName.insert(name, std::move(transformer));
  else
    r.byName.remove(name);
}

std::shared_ptr<const ValueTransformer> ValueTransformer::valueTransformerForName(const QString& name) {
  Registry& r = registry();
  std::lock_guard guard(r.lock);
  return r.byName.value(name);
}
