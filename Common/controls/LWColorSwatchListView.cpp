// The swatch grid: every swatch colour of the image in a wrapping icon-mode list, painted by the
// swatch view's own paint function; a click posts the swatch's colour as a pick.
#include "LWColorSwatchListView.h"

#include <QPainter>

#include "LWColorSwatchListModel.h"
#include "LWColorSwatchPainting.h"
#include "LWLChColorNotifications.h"

// Turns a list of colours into a grid that paints quickly and reports clicks. The view passes its
// colours to the model, which then answers the delegate's request for a fill and the click
// handler's for pickability and colour. The delegate draws each distinct fill, size and pixel
// ratio once into a pixmap and copies that on later paints.
LWColorSwatchDelegate::LWColorSwatchDelegate(QSize itemSize, QObject* parent)
    : QStyledItemDelegate(parent), itemSize_(itemSize) {}

void LWColorSwatchDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const {
  const QColor fill = index.data(LWColorSwatchListModel::FillRole).value<QColor>();
  const qreal dpr = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
  const bool filled = fill.isValid() && fill.alpha() > 0;
  // A filled key is never 0, because its alpha is above 0, so 0 can stand for the checkerboard.
  const Key key{filled ? fill.rgba64() : quint64(0), option.rect.width(), option.rect.height(), dpr};
  auto found = tiles_.find(key);
  if (found == tiles_.end()) {
    if (tiles_.size() >= 4096) tiles_.clear();  // bounded: a few lists of 361 colours at two ratios
    // The tile is sized in device pixels: a 24-point item at ratio 1.5 gets 36 by 36.
    QPixmap tile((QSizeF(option.rect.size()) * dpr).toSize());
    tile.setDevicePixelRatio(dpr);
    // A new pixmap's contents are undefined, and the swatch leaves its margin and corners
    // unpainted.
    tile.fill(Qt::transparent);
    {
      // The inner scope ends this painter before the tile is copied into the cache.
      QPainter p(&tile);
      LWPaintColorSwatch(p, QRectF(QPointF(0, 0), QSizeF(option.rect.size())), filled ? fill : QColor());
    }
    found = tiles_.emplace(key, tile).first;
  }
  painter->drawPixmap(option.rect.topLeft(), found->second);
}

QSize LWColorSwatchDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const { return itemSize_; }

LWColorSwatchListView::LWColorSwatchListView(QWidget* parent)
    : QListView(parent), model_(new LWColorSwatchListModel(this)) {
  setModel(model_);
  setItemDelegate(new LWColorSwatchDelegate(QSize(kItemSide, kItemSide), this));
  setViewMode(QListView::IconMode);
  setFlow(QListView::LeftToRight);
  setWrapping(true);
  setResizeMode(QListView::Adjust);
  // Icon mode lets items be dragged about by default; Static keeps them in model order.
  setMovement(QListView::Static);
  setUniformItemSizes(true);
  setGridSize(QSize(kItemSide, kItemSide));
  setSpacing(0);
  setSelectionMode(QAbstractItemView::NoSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setDragEnabled(false);
  setFocusPolicy(Qt::NoFocus);
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  connect(this, &QListView::clicked, this, &LWColorSwatchListView::swatchClicked);
}

void LWColorSwatchListView::setColors(std::vector<LWLChColor> colors, int64_t colorSpaceModel) {
  model_->setColors(std::move(colors), colorSpaceModel);
}

// 19 columns of 24 plus 24 spare give a width of 480; 12 rows give a height of 288.
QSize LWColorSwatchListView::sizeHint() const { return QSize(19 * kItemSide + 24, 12 * kItemSide); }

void LWColorSwatchListView::swatchClicked(const QModelIndex& index) {
  if (!index.data(LWColorSwatchListModel::PickableRole).toBool()) return;
  LWPostLChColorPick(this, index.data(LWColorSwatchListModel::LChColorRole).value<LWLChColor>(), false);
}
