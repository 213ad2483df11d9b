// The swatch grid: every swatch colour of the image in a wrapping icon-mode list, painted by the
// swatch view's own paint function; a click posts the swatch's colour as a pick.
#pragma once

#include <QListView>
#include <QPixmap>
#include <QStyledItemDelegate>
#include <cstdint>
#include <map>
#include <tuple>
#include <vector>

#include "LWLChColor.h"

class LWColorSwatchListModel;

// Paints each item as LWColorSwatchView would, from the model's fill, through a cache of one
// finished swatch per fill, size and device pixel ratio, so that scrolling only copies pixels.
class LWColorSwatchDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  explicit LWColorSwatchDelegate(QSize itemSize, QObject* parent = nullptr);
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  using Key = std::tuple<quint64, int, int, qreal>;  // fill (0 for the checkerboard), width, height, ratio
  QSize itemSize_;
  mutable std::map<Key, QPixmap> tiles_;
};

// Contract:
// - Shows its own LWColorSwatchListModel; setColors() replaces the list.
// - Nothing is selected or edited. A click on a swatch (press and release on it) posts
//   "N_UserClickedOnLChColor", never the Shift variant, through the default LWNotificationCenter:
//   object the list view, {"color": the swatch's colour, "window": the document window}.
//   Transparent swatches and the neutral one post nothing.
class LWColorSwatchListView : public QListView {
  Q_OBJECT
 public:
  static constexpr int kItemSide = 24;  // points, swatch and its margin

  explicit LWColorSwatchListView(QWidget* parent = nullptr);

  void setColors(std::vector<LWLChColor> colors, int64_t colorSpaceModel);
  LWColorSwatchListModel* swatchModel() const { return model_; }

  QSize sizeHint() const override;

 private:
  void swatchClicked(const QModelIndex& index);

  LWColorSwatchListModel* model_;
};
