// The image panes' scroll area: keeps a smaller image centred, re-fits an image that is still
// zoomed to fit when it is resized, and can follow a partner's zoom and scroll position.
#pragma once

#include <QPointer>
#include <QScrollArea>

class LWImageEditorView;

class TandemScrollView : public QScrollArea {
  Q_OBJECT
 public:
  explicit TandemScrollView(QWidget* parent = nullptr);
  ~TandemScrollView() override;

  // The pane shown; the scroll area takes it as its widget.
  void setEditorView(LWImageEditorView* view);
  LWImageEditorView* editorView() const;

  // Follows the partner's zoom, its fitted flag and its scroll position from now on (one way;
  // pair both ways for panes that move together). A new partner replaces the old one.
  void startSynchronizingWithScrollView(TandemScrollView* partner);
  void stopSynchronizing();
  TandemScrollView* synchronizedScrollView() const { return partner_; }
  // Both panes show images of the same size.
  bool canSynchronizeViews() const;
  // Takes the partner's zoom, fitted flag and scroll position now.
  void synchronizedViewContentBoundsDidChange();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void disconnectPartner();

  QPointer<TandemScrollView> partner_;
  QList<QMetaObject::Connection> connections_;
  bool following_ = false;
};
