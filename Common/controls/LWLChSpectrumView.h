// The spectrogram view: the image's colours by hue band (count bars or lightness, chroma and
// saturation lines over a hue strip); a click or drag posts the band's colour as a pick.
#pragma once

#include <QImage>
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <vector>

#include "LChColorTable.h"
#include "LWColorGamut.h"

class UndoManager;

// Contract:
// - setSpectrum() deep-copies the bands (the caller's array is never kept) and redraws;
//   setColorGamut() and setColorSpaceModel() take effect at the next redraw.
// - Nothing is drawn, label included, while the view has no gamut or no bands.
// - A press with no key or Shift alone picks the band under the pointer and posts
//   "N_UserClickedOnLChColor" (with Shift "N_UserShiftClickedOnLChColor") through the default
//   LWNotificationCenter: object the view, {"color": LWLChColor, "window": the document window}.
//   A drag picks on every move while no key but Shift is held. Alt (Option) alone toggles the log
//   axis of the spectrogram; Ctrl (Command) alone shows the next graph, Ctrl+Shift the previous one.
// - Each press opens an undo group on the undo manager (the one given, else the one
//   LWUndoManagerForView() finds), closed on release or hide.
// - The graph is drawn once into an image at the device pixel ratio and repainted from it.
class LWLChSpectrumView : public QWidget {
  Q_OBJECT
 public:
  explicit LWLChSpectrumView(QWidget* parent = nullptr);
  ~LWLChSpectrumView() override;

  void setSpectrum(const LChSpectrum& spectrum);
  // The view's own copy.
  const LChSpectrum& spectrum() const { return spectrum_; }
  void setColorGamut(std::shared_ptr<const LWColorGamut> gamut);
  const std::shared_ptr<const LWColorGamut>& colorGamut() const { return colorGamut_; }
  void setColorSpaceModel(int64_t model);
  int64_t colorSpaceModel() const { return colorSpaceModel_; }

  // 0 spectrogram, 1 lightness, 2 chroma, 3 saturation.
  uint64_t graphType() const { return graphType_; }
  bool drawLog() const { return drawLog_; }

  void setUndoManager(UndoManager* manager);

  // The cached graph at the current size and device pixel ratio, made when missing.
  const QImage& graphImage();

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void changeEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void pick(double x, Qt::KeyboardModifiers modifiers);
  void invalidateGraph();
  void endUndoGroup();

  LChSpectrum spectrum_;
  std::shared_ptr<const LWColorGamut> colorGamut_;
  int64_t colorSpaceModel_ = 0;
  uint64_t graphType_ = 0;
  bool drawLog_ = false;
  QPointer<UndoManager> undoManager_;
  QPointer<UndoManager> openGroup_;
  bool tracking_ = false;
  QImage graph_;
  bool graphValid_ = false;
};
