// The list of swatch colours (one per hue band) behind the swatch grid, with each colour's
// on-screen fill worked out once when the list is set.
#include "LWColorSwatchListModel.h"

#include "LWColorSwatchPainting.h"
#include "LWLChColorNotifications.h"

LWColorSwatchListModel::LWColorSwatchListModel(QObject* parent) : QAbstractListModel(parent) {}

void LWColorSwatchListModel::setColors(std::vector<LWLChColor> colors, int64_t colorSpaceModel) {
  beginResetModel();
  colors_ = std::move(colors);
  colorSpaceModel_ = colorSpaceModel;
  fills_.clear();
  fills_.reserve(colors_.size());
  for (const LWLChColor& c : colors_) fills_.push_back(LWSwatchDisplayColor(c, colorSpaceModel_));
  endResetModel();
}

int LWColorSwatchListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : int(colors_.size());
}

QVariant LWColorSwatchListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() < 0 || size_t(index.row()) >= colors_.size()) return QVariant();
  const size_t row = size_t(index.row());
  switch (role) {
    case LChColorRole: return QVariant::fromValue(colors_[row]);
    case FillRole: return fills_[row];
    case PickableRole: return LWSwatchIsPickable(colors_[row]);
    default: return QVariant();
  }
}
