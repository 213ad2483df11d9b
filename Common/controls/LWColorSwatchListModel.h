// The list of swatch colours (one per hue band) behind the swatch grid, with each colour's
// on-screen fill worked out once when the list is set.
#pragma once

#include <QAbstractListModel>
#include <QColor>
#include <cstdint>
#include <vector>

#include "LWLChColor.h"

class LWColorSwatchListModel : public QAbstractListModel {
  Q_OBJECT
 public:
  enum Role {
    LChColorRole = Qt::UserRole + 1,  // the LWLChColor
    FillRole,                         // the QColor painted; invalid for the checkerboard
    PickableRole,                     // bool: a click picks this swatch
  };

  explicit LWColorSwatchListModel(QObject* parent = nullptr);

  // The colours' components are in `colorSpaceModel` (0 LCh(uv) to 4 HSL); an empty list clears.
  void setColors(std::vector<LWLChColor> colors, int64_t colorSpaceModel);
  const std::vector<LWLChColor>& colors() const { return colors_; }
  int64_t colorSpaceModel() const { return colorSpaceModel_; }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

 private:
  std::vector<LWLChColor> colors_;
  std::vector<QColor> fills_;
  int64_t colorSpaceModel_ = 0;
};
