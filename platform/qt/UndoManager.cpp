// Coalescing undo groups over QUndoStack: a group collects registrations, merges those for the
// same target and key, and becomes one QUndoCommand when it closes with anything in it.
#include "UndoManager.h"

#include <QDebug>
#include <QPointer>
#include <QUndoCommand>
#include <QUndoStack>
#include <vector>

namespace {
// Turns pairs of undo and redo closures into steps on a QUndoStack. registerUndo() collects them
// in group_ until the queued closeEventGroup() or the outermost endUndoGrouping() lets
// finishGroup() push them as one Step. undo() and redo() close a pending event group first, and
// the step then runs its closures with undoing_ or redoing_ set, so the property writes they make
// register nothing new. echoDepth blocks registration for all managers on its thread, and is a
// count so that scopes can nest.
thread_local int echoDepth = 0;
}

struct UndoManager::Group {
  struct Entry {
    QPointer<QObject> target;
    // Tells an entry registered without a target, which still runs, from one whose target has
    // died, which is skipped; target reads null in both cases.
    bool hasTarget = false;
    QString key;
    std::function<void()> undo;
    std::function<void()> redo;
  };
  std::vector<Entry> entries;
  QString name;
};

class UndoManager::Step : public QUndoCommand {
 public:
  Step(UndoManager* manager, Group&& group)
      : QUndoCommand(group.name), manager_(manager), entries_(std::move(group.entries)) {}

  void undo() override {
    Running running(manager_->undoing_);
    // Newest first: if one entry took a value from 1 to 2 and another, under a different key, from
    // 2 to 3, undoing in reverse ends at 1, while forward order would end at 2.
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it)
      if (!it->hasTarget || it->target) it->undo();
  }

  void redo() override {
    if (!pushed_) {  // QUndoStack::push() calls redo(); the change has already happened
      pushed_ = true;
      return;
    }
    Running running(manager_->redoing_);
    for (auto& entry : entries_)
      if (!entry.hasTarget || entry.target) entry.redo();
  }

 private:
  // Clears the flag on leaving the scope, even by an exception; a flag left set would block
  // registration, undo and redo for good.
  struct Running {
    explicit Running(bool& f) : flag(f) { flag = true; }
    ~Running() { flag = false; }
    bool& flag;
  };

  UndoManager* manager_;
  std::vector<Group::Entry> entries_;
  bool pushed_ = false;
};

UndoManager::UndoManager(QObject* parent) : QObject(parent), stack_(new QUndoStack(this)) {}

UndoManager::~UndoManager() = default;

void UndoManager::registerUndo(QObject* target, const QString& key, std::function<void()> undo,
                               std::function<void()> redo) {
  if (!isUndoRegistrationEnabled() || !undo || !redo) return;
  if (!group_) {
    openGroup();
    eventGroupOpen_ = true;
    // Queued, so the group stays open for further registrations until control is back in the event
    // loop.
    QMetaObject::invokeMethod(this, &UndoManager::closeEventGroup, Qt::QueuedConnection);
  }
  if (target && !key.isEmpty()) {
    for (auto& entry : group_->entries) {
      if (entry.hasTarget && entry.target == target && entry.key == key) {
        // With changes 10 to 20 and then 20 to 35 under one key, the entry keeps the undo to 10
        // and takes the redo to 35. The new undo closure is dropped.
        entry.redo = std::move(redo);
        return;
      }
    }
  }
  group_->entries.push_back({target, target != nullptr, key, std::move(undo), std::move(redo)});
}

void UndoManager::registerPropertyChange(QObject* target, const char* property, const QVariant& oldValue,
                                         const QVariant& newValue) {
  if (!target || !property) return;
  QPointer<QObject> weak(target);
  // The closures outlive this call, so they hold a copy of the name and a QPointer to the target,
  // not the bare pointers passed in.
  const QByteArray name(property);
  registerUndo(
      target, QString::fromLatin1(name), [weak, name, oldValue] { if (weak) weak->setProperty(name, oldValue); },
      [weak, name, newValue] { if (weak) weak->setProperty(name, newValue); });
}

void UndoManager::beginUndoGrouping() {
  if (!group_) openGroup();
  ++explicitDepth_;
}

void UndoManager::endUndoGrouping() {
  if (explicitDepth_ == 0) {
    qWarning("UndoManager: endUndoGrouping without beginUndoGrouping");
    return;
  }
  // If the event group is still open, closeEventGroup() finishes the shared group later. If the
  // event loop has already run it, the flag is off and the group was kept alive by explicitDepth_
  // alone, so it is finished here.
  if (--explicitDepth_ == 0 && !eventGroupOpen_) finishGroup();
}

int UndoManager::groupingLevel() const { return explicitDepth_ + (eventGroupOpen_ ? 1 : 0); }

void UndoManager::setActionName(const QString& name) {
  if (group_) {
    group_->name = name;
    return;
  }
  const int index = stack_->index();
  // The stack's index counts the steps currently done, so index - 1 is the one undo would take
  // back next. At 0 there is no step to name.
  if (index > 0) {
    const_cast<QUndoCommand*>(stack_->command(index - 1))->setText(name);
    emit changed();
  }
}

QString UndoManager::undoActionName() const { return stack_->undoText(); }
QString UndoManager::redoActionName() const { return stack_->redoText(); }
// Registrations still waiting in the event group count, because undo() turns them into a step
// before it looks at the stack.
bool UndoManager::canUndo() const { return stack_->canUndo() || (group_ && !group_->entries.empty()); }
bool UndoManager::hasOpenRegistrations() const { return group_ && !group_->entries.empty(); }
bool UndoManager::canRedo() const { return stack_->canRedo(); }

void UndoManager::enableUndoRegistration() {
  if (disabled_ == 0) {
    qWarning("UndoManager: enableUndoRegistration without disableUndoRegistration");
    return;
  }
  --disabled_;
}

bool UndoManager::isUndoRegistrationEnabled() const {
  return disabled_ == 0 && !undoing_ && !redoing_ && echoDepth == 0;
}

void UndoManager::removeAllActions() {
  // The group is dropped without becoming a step. An endUndoGrouping() for an earlier begin then
  // finds depth 0 and only warns.
  group_.reset();
  explicitDepth_ = 0;
  eventGroupOpen_ = false;
  stack_->clear();
  emit changed();
}

UndoManager::EchoScope::EchoScope() { ++echoDepth; }
UndoManager::EchoScope::~EchoScope() { --echoDepth; }
bool UndoManager::isEchoing() { return echoDepth > 0; }

void UndoManager::undo() {
  if (undoing_ || redoing_) return;
  if (explicitDepth_ > 0) {
    qWarning("UndoManager: undo while an undo group is open");
    return;
  }
  if (eventGroupOpen_) closeEventGroup();
  if (!stack_->canUndo()) return;
  stack_->undo();
  emit changed();
}

void UndoManager::redo() {
  if (undoing_ || redoing_ || explicitDepth_ > 0) return;
  // If the open group holds registrations, closing it pushes a step, and QUndoStack then discards
  // the steps that could be redone, so the next test returns.
  if (eventGroupOpen_) closeEventGroup();
  if (!stack_->canRedo()) return;
  stack_->redo();
  emit changed();
}

void UndoManager::openGroup() { group_ = std::make_unique<Group>(); }

void UndoManager::closeEventGroup() {
  if (!eventGroupOpen_) return;
  eventGroupOpen_ = false;
  if (explicitDepth_ == 0) finishGroup();
}

void UndoManager::finishGroup() {
  // Moving the group out first leaves group_ null, so a registration made in response to the push
  // opens a fresh group.
  std::unique_ptr<Group> group = std::move(group_);
  if (!group || group->entries.empty()) return;
  stack_->push(new Step(this, std::move(*group)));
  emit changed();
}
