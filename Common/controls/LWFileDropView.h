// A pane that takes dropped files or images and, while it has nothing else to show, draws the
// empty-state picture: a dashed rounded border, a shaded arrow and a short message.
#pragma once

#include <QColor>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <optional>

class QMimeData;
class LWFileDropView;

// Decides what a drop means. `dragging` is true for a drop, false for a paste.
class LWFileDropDelegate {
 public:
  virtual ~LWFileDropDelegate() = default;
  // Whether the data can be taken; replaces the view's own test.
  virtual bool dropViewCanTakeData(LWFileDropView* view, const QMimeData& data, bool dragging) = 0;
  // Takes the data; answers whether something was taken. During a drop this runs after the drop
  // event has returned (so it may show dialogs), with a copy of the dropped data.
  virtual bool dropViewTakeData(LWFileDropView* view, const QMimeData& data, bool dragging) = 0;
};

class LWFileDropView : public QWidget {
  Q_OBJECT
  Q_PROPERTY(bool acceptsDrop READ acceptsDrop WRITE setAcceptsDrop)
  Q_PROPERTY(bool allowsDrag READ allowsDrag WRITE setAllowsDrag)
  Q_PROPERTY(bool showArrow READ showArrow WRITE setShowArrow)
  Q_PROPERTY(bool flipArrow READ flipArrow WRITE setFlipArrow)
  Q_PROPERTY(bool showBorder READ showBorder WRITE setShowBorder)
  Q_PROPERTY(bool drawMessageShadow READ drawMessageShadow WRITE setDrawMessageShadow)
  Q_PROPERTY(QString message READ message WRITE setMessage)
  Q_PROPERTY(QColor primaryColor READ primaryColor WRITE setPrimaryColor)
  Q_PROPERTY(bool dragInProgress READ dragInProgress WRITE setDragInProgress)

 public:
  explicit LWFileDropView(QWidget* parent = nullptr);
  ~LWFileDropView() override;

  bool acceptsDrop() const { return acceptsDrop_; }
  void setAcceptsDrop(bool accepts);
  bool allowsDrag() const { return allowsDrag_; }
  void setAllowsDrag(bool allows) { allowsDrag_ = allows; }
  bool showArrow() const { return showArrow_; }
  void setShowArrow(bool show);
  bool flipArrow() const { return flipArrow_; }
  void setFlipArrow(bool flip);
  bool showBorder() const { return showBorder_; }
  void setShowBorder(bool show);
  bool drawMessageShadow() const { return drawMessageShadow_; }
  void setDrawMessageShadow(bool draw);
  QString message() const { return message_; }
  void setMessage(const QString& message);
  QColor primaryColor() const { return primaryColor_; }
  void setPrimaryColor(const QColor& color);
  std::optional<QColor> backgroundColor() const { return backgroundColor_; }
  void setBackgroundColor(std::optional<QColor> color);

  // The accepted type identifiers ("public.file-url", "public.image", or MIME types).
  QStringList acceptableDragUTIs() const { return acceptableDragUTIs_; }
  void setAcceptableDragUTIs(const QStringList& utis);
  // The most items (URLs; other data counts as one) a drop may carry.
  uint64_t acceptableDragCount() const { return acceptableDragCount_; }
  void setAcceptableDragCount(uint64_t count) { acceptableDragCount_ = count; }

  bool dragInProgress() const { return dragInProgress_; }
  void setDragInProgress(bool inProgress);

  LWFileDropDelegate* dropDelegate() const { return dropDelegate_; }
  void setDropDelegate(LWFileDropDelegate* delegate) { dropDelegate_ = delegate; }

  // The acceptance test, for drops (dragging) and pastes.
  bool canTakeDataFromPasteboard(const QMimeData& data, bool dragging);
  // Takes the data now; answers whether something was taken.
  bool takeDataFromPasteboard(const QMimeData& data, bool dragging);
  // Whether Paste can take what the clipboard holds.
  bool canPaste();

  // Draws the empty-state picture over the whole widget. Its shadows are rendered once and
  // drawn again from a cache until the size, pixel ratio, colours, state or text change.
  void drawEmptyState(QPainter& painter);
  // How many times the empty state's shadows have been rendered (for tests and benchmarks).
  int emptyStateRenderCount() const { return emptyStateRenders_; }
  // Frees the cached empty state while something else is shown.
  void releaseEmptyState();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  bool acceptsDrag(const QMimeData* data, Qt::DropActions actions);
  struct EmptyState;

  bool acceptsDrop_ = true;
  bool allowsDrag_ = false;
  bool showArrow_ = true;
  bool flipArrow_ = false;
  bool showBorder_ = true;
  bool drawMessageShadow_ = true;
  QString message_;
  QColor primaryColor_;
  std::optional<QColor> backgroundColor_;
  QStringList acceptableDragUTIs_;
  uint64_t acceptableDragCount_ = 1;
  bool dragInProgress_ = false;
  LWFileDropDelegate* dropDelegate_ = nullptr;
  std::unique_ptr<EmptyState> emptyState_;
  int emptyStateRenders_ = 0;
};
