// The image panes' scroll area: keeps a smaller image centred, re-fits an image that is still
// zoomed to fit when it is resized, and can follow a partner's zoom and scroll position.
#include "TandemScrollView.h"

#include "LWImageEditorView.h"
#include "LWViewportDropForwarder.h"

#include <QResizeEvent>
#include <QScrollBar>

TandemScrollView::TandemScrollView(QWidget* parent) : QScrollArea(parent) {
  setAlignment(Qt::AlignCenter);
  setWidgetResizable(true);
  // A file dropped beside a smaller, centred image is the pane's too.
  new LWViewportDropForwarder(viewport());
}

TandemScrollView::~TandemScrollView() { disconnectPartner(); }

void TandemScrollView::setEditorView(LWImageEditorView* view) {
  setWidget(view);
  setWidgetResizable(!view || !view->imageRep());
}

LWImageEditorView* TandemScrollView::editorView() const { return qobject_cast<LWImageEditorView*>(widget()); }

void TandemScrollView::disconnectPartner() {
  for (const auto& c : connections_) disconnect(c);
  connections_.clear();
}

void TandemScrollView::startSynchronizingWithScrollView(TandemScrollView* partner) {
  stopSynchronizing();
  if (!partner || partner == this) return;
  partner_ = partner;
  const auto follow = [this] { synchronizedViewContentBoundsDidChange(); };
  connections_ << connect(partner->horizontalScrollBar(), &QScrollBar::valueChanged, this, follow)
               << connect(partner->verticalScrollBar(), &QScrollBar::valueChanged, this, follow);
  if (LWImageEditorView* view = partner->editorView())
    connections_ << connect(view, &LWImageEditorView::geometryChanged, this, follow);
}

void TandemScrollView::stopSynchronizing() {
  disconnectPartner();
  partner_ = nullptr;
}

bool TandemScrollView::canSynchronizeViews() const {
  if (!partner_) return false;
  LWImageEditorView* mine = editorView();
  LWImageEditorView* theirs = partner_->editorView();
  return mine && theirs && mine->imageRep() && theirs->imageRep() && mine->imageSize() == theirs->imageSize() &&
         mine->imageRep()->pixelsWide() == theirs->imageRep()->pixelsWide() &&
         mine->imageRep()->pixelsHigh() == theirs->imageRep()->pixelsHigh();
}

void TandemScrollView::synchronizedViewContentBoundsDidChange() {
  // A change made here that comes back through a partner following this one stops here.
  if (following_ || !canSynchronizeViews() || partner_->following_) return;
  following_ = true;
  LWImageEditorView* mine = editorView();
  LWImageEditorView* theirs = partner_->editorView();
  // The fitted flag comes along, so a later resize re-fits both panes or neither.
  mine->setZoomState(theirs->currentZoomFactor(), theirs->zoomedToFit());
  horizontalScrollBar()->setValue(partner_->horizontalScrollBar()->value());
  verticalScrollBar()->setValue(partner_->verticalScrollBar()->value());
  following_ = false;
}

void TandemScrollView::resizeEvent(QResizeEvent* event) {
  QScrollArea::resizeEvent(event);
  LWImageEditorView* view = editorView();
  if (view && view->imageRep() && view->zoomedToFit()) view->zoomToFit();
}
