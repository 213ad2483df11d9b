// The binding layer: one link object per bound key, a child of its control, that pushes model
// changes into the control and writes the control's changes back, with the echo guard.
#include "Bindings.h"

#include "KeyPath.h"
#include "UndoManager.h"

#include <QDebug>

namespace {

// Joins two one-way flows in a BindingLink: push() takes the model's value through the forward
// transformer to the control, and propagate() takes the control's value through the reverse one to
// the model. Both can set off change signals that lead back to the other side; pushing_ and
// propagating_ break that loop, and resyncPending_ records a model change that came in during a
// write-back. The free functions find a link by searching the control's children, so there is no
// separate registry.
const char kPropagateName[] = "propagateValue";

// The control is the parent and outlives the link, so a plain pointer serves for it, while the
// observed object may go first and is held by QPointer. Q_OBJECT is needed for the qobject_cast in
// linkFor().
class BindingLink : public QObject {
  Q_OBJECT
 public:
  BindingLink(QObject* control, const QString& binding, QObject* observed, const QString& keyPath,
              const BindingOptions& options)
      : QObject(control), control_(control), binding_(binding), info_{observed, keyPath, options} {
    if (options.valueTransformer)
      transformer_ = options.valueTransformer;
    else if (!options.valueTransformerName.isEmpty())
      transformer_ = ValueTransformer::valueTransformerForName(options.valueTransformerName);
    auto* observer = new KeyPathObserver(observed, keyPath, this);
    connect(observer, &KeyPathObserver::changed, this, &BindingLink::push);
  }

  const QString& binding() const { return binding_; }
  const BindingInfo& info() const { return info_; }

  void push() {
    // Setting the control below may make it write back, which may change the model and signal
    // again. If 12 is pushed and the control clamps it to 10, propagate() writes 10 to the model
    // and the resulting push stops here.
    if (pushing_) return;
    if (propagating_) {
      // The control is in the middle of its own change; propagate() looks at this once its write
      // is over.
      resyncPending_ = true;
      return;
    }
    if (!info_.observedObject) return;
    QVariant value = valueForKeyPath(info_.observedObject, info_.observedKeyPath);
    if (transformer_) {
      try {
        value = transformer_->transformedValue(value);
      } catch (const std::exception& e) {
        qWarning().noquote() << e.what();
        return;
      }
    }
    if (control_->property(binding_.toUtf8().constData()) == value) return;
    Flag flag(pushing_);
    UndoManager::EchoScope noUndo;
    setValueForKeyPath(control_, binding_, value);
  }

  void propagate(QVariant value) {
    if (transformer_) {
      if (!transformer_->allowsReverseTransformation()) {
        qWarning().noquote() << QStringLiteral(
                                    "WARNING: binding \"%1\" has value transformer, but it doesn't "
                                    "allow reverse transformations in %2")
                                    .arg(binding_, QLatin1String(kPropagateName));
        return;
      }
      try {
        value = transformer_->reverseTransformedValue(value);
      } catch (const std::exception& e) {
        qWarning().noquote() << e.what();
        return;
      }
    }
    if (!info_.observedObject) {
      qWarning().noquote() << QStringLiteral("ERROR: NSObservedObjectKey was nil for binding \"%1\" in %2")
                                  .arg(binding_, QLatin1String(kPropagateName));
      return;
    }
    if (info_.observedKeyPath.isEmpty()) {
      qWarning().noquote() << QStringLiteral("ERROR: NSObservedKeyPathKey was nil for binding \"%1\" in %2")
                                  .arg(binding_, QLatin1String(kPropagateName));
      return;
    }
    const KeyPathTarget target = resolveKeyPath(info_.observedObject, info_.observedKeyPath);
    if (!target.ok || !target.property.isValid()) return;
    if (!value.isValid() && target.property.metaType().id() != QMetaType::QVariant) return;
    if (target.property.read(target.owner) == value) return;
    {
      Flag flag(propagating_);
      if (!setValueForKeyPath(info_.observedObject, info_.observedKeyPath, value))
        qWarning().noquote() << QStringLiteral("binding \"%1\" could not write its value to \"%2\"")
                                    .arg(binding_, info_.observedKeyPath);
    }
    // Pending means the model signalled during the write. If 12 was written and the model kept 10,
    // a push is queued to bring 10 to the control; Qt drops the queued call if the link is deleted
    // first.
    if (resyncPending_) {
      resyncPending_ = false;
      // Read afresh: the write may have replaced an object along the path.
      if (valueForKeyPath(info_.observedObject, info_.observedKeyPath) != value)
        QMetaObject::invokeMethod(this, &BindingLink::push, Qt::QueuedConnection);
    }
  }

 private:
  // Clears the flag on every way out of the scope, exceptions included, since a flag left set
  // would block later pushes.
  struct Flag {
    explicit Flag(bool& f) : flag(f) { flag = true; }
    ~Flag() { flag = false; }
    bool& flag;
  };

  QObject* control_;
  QString binding_;
  BindingInfo info_;
  std::shared_ptr<const ValueTransformer> transformer_;
  bool pushing_ = false;
  bool propagating_ = false;
  bool resyncPending_ = false;
};

// The first match suffices because bind() removes the old link before adding one of the same name.
BindingLink* linkFor(const QObject* control, const QString& binding) {
  if (!control) return nullptr;
  for (QObject* child : control->children()) {
    auto* link = qobject_cast<BindingLink*>(child);
    if (link && link->binding() == binding) return link;
  }
  return nullptr;
}

}  // namespace

bool bind(QObject* control, const QString& binding, QObject* observed, const QString& keyPath,
          const BindingOptions& options) {
  if (!control || binding.isEmpty() || !observed || keyPath.isEmpty()) {
    qWarning("bind: a control, a binding name, an observed object and a key path are all needed");
    return false;
  }
  const QMetaObject* meta = control->metaObject();
  // Properties added at run time with setProperty() are not in the meta-object and so are refused.
  const int index = meta->indexOfProperty(binding.toUtf8().constData());
  if (index < 0 || !meta->property(index).isWritable()) {
    qWarning().noquote() << QStringLiteral("bind: %1 has no writable property \"%2\"")
                                .arg(QLatin1String(meta->className()), binding);
    return false;
  }
  // Comes after the checks, so a refused call leaves the earlier binding in place.
  unbind(control, binding);
  auto* link = new BindingLink(control, binding, observed, keyPath, options);
  // bind() returns true once the link exists, even if the transformer threw here and no value
  // arrived.
  link->push();
  return true;
}

// linkFor() gives null for a null control or an unbound name, and deleting null does nothing.
void unbind(QObject* control, const QString& binding) { delete linkFor(control, binding); }

void unbindAll(QObject* control) {
  if (!control) return;
  const QObjectList children = control->children();  // deleting a link changes the list
  for (QObject* child : children)
    if (auto* link = qobject_cast<BindingLink*>(child)) delete link;
}

std::optional<BindingInfo> infoForBinding(const QObject* control, const QString& binding) {
  const BindingLink* link = linkFor(control, binding);
  if (!link) return std::nullopt;
  return link->info();
}

void propagateValue(QObject* control, const QVariant& value, const QString& binding) {
  if (binding.isEmpty()) {
    qCritical("Invalid parameter not satisfying: %s", "binding != nil");
    return;
  }
  if (BindingLink* link = linkFor(control, binding)) link->propagate(value);
}

#include "Bindings.moc"
