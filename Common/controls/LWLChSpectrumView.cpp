// The spectrogram view: the image's colours by hue band (count bars or lightness, chroma and
// saturation lines over a hue strip); a click or drag posts the band's colour as a pick.
#include "LWLChSpectrumView.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <new>

#include "LWLChColorNotifications.h"
#include "LWLChSpectrumGraph.h"
#include "LWLChSpectrumLogic.h"
#include "LWUndoGroup.h"
#include "UndoManager.h"

namespace {

// Shows a spectrum through a cached image and turns mouse input into colour picks or a change of
// graph. Changes to the data, size, palette or graph only mark the cache stale, and the next paint
// renders it again. A left press opens an undo group before anything is posted, and the group
// stays open through the drag until release, hiding, destruction or another press closes it. Picks
// leave as notifications, so the view changes no colour itself.
QFont smallSystemFont(const QWidget& view) {
  QFont font = view.font();
  // The small system size is 11 against the regular 13.
  if (font.pointSizeF() > 0) font.setPointSizeF(std::max(7.0, font.pointSizeF() * 11.0 / 13.0));
  return font;
}

}  // namespace

LWLChSpectrumView::LWLChSpectrumView(QWidget* parent) : QWidget(parent) {}

LWLChSpectrumView::~LWLChSpectrumView() { endUndoGroup(); }

// Copies the bands, so the caller's array has to live only for the call. A null or empty spectrum
// clears the view.
void LWLChSpectrumView::setSpectrum(const LChSpectrum& spectrum) {
  LWFreeLChSpectrum(&spectrum_);
  if (spectrum.bands && spectrum.count != 0) {
    try {
      auto copy = std::make_shared<std::vector<LChSpectrumBand>>(spectrum.bands, spectrum.bands + spectrum.count);
      // The pointer goes into the vector that `storage` keeps alive; moving the shared pointer
      // leaves the vector where it is, so the pointer stays valid.
      spectrum_.bands = copy->data();
      spectrum_.count = spectrum.count;
      spectrum_.storage = std::move(copy);
    } catch (const std::bad_alloc&) {
      // Without memory for the copy the view falls back to an empty spectrum, which paints nothing
      // and picks nothing.
      LWFreeLChSpectrum(&spectrum_);
    }
  }
  invalidateGraph();
  update();
}

void LWLChSpectrumView::setColorGamut(std::shared_ptr<const LWColorGamut> gamut) {
  colorGamut_ = std::move(gamut);
  invalidateGraph();
}

void LWLChSpectrumView::setColorSpaceModel(int64_t model) {
  colorSpaceModel_ = model;
  invalidateGraph();
}

void LWLChSpectrumView::setUndoManager(UndoManager* manager) { undoManager_ = manager; }

QSize LWLChSpectrumView::sizeHint() const { return QSize(722, 300); }
QSize LWLChSpectrumView::minimumSizeHint() const { return QSize(361, 100); }

// Only sets a flag, so several changes in a row cost one render.
void LWLChSpectrumView::invalidateGraph() { graphValid_ = false; }

const QImage& LWLChSpectrumView::graphImage() {
  const qreal dpr = devicePixelRatioF();
  const QSize pixels = LWSpectrumGraphPixelSize(QSizeF(size()), dpr);
  // The ratio and size are compared as well as the flag, because a move to another screen can
  // change the ratio without any setter being called.
  if (!graphValid_ || graph_.devicePixelRatio() != dpr || graph_.size() != pixels) {
    LWSpectrumGraphInput in;
    in.bands = spectrum_.bands;
    in.count = spectrum_.count;
    in.gamut = colorGamut_.get();
    in.colorSpaceModel = colorSpaceModel_;
    in.graphType = graphType_;
    in.drawLog = drawLog_;
    in.size = QSizeF(size());
    in.devicePixelRatio = dpr;
    // The label's colour depends on the enabled state and the palette, which is why changeEvent()
    // drops the cache for both.
    in.labelColor = palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText);
    in.font = smallSystemFont(*this);
    graph_ = LWRenderSpectrumGraph(in);
    graphValid_ = true;
  }
  return graph_;
}

void LWLChSpectrumView::paintEvent(QPaintEvent*) {
  if (!colorGamut_ || spectrum_.count == 0) return;
  const QImage& image = graphImage();
  QPainter p(this);
  p.drawImage(QPointF(0, 0), image);
}

void LWLChSpectrumView::resizeEvent(QResizeEvent* event) {
  invalidateGraph();
  QWidget::resizeEvent(event);
}

void LWLChSpectrumView::changeEvent(QEvent* event) {
  switch (event->type()) {
    case QEvent::PaletteChange:
    case QEvent::FontChange:
    case QEvent::EnabledChange:
    case QEvent::StyleChange: invalidateGraph(); update(); break;
    default: break;
  }
  QWidget::changeEvent(event);
}

void LWLChSpectrumView::pick(double x, Qt::KeyboardModifiers modifiers) {
  const std::optional<uint64_t> index = LWSpectrumBandAtX(x, width(), spectrum_.count);
  // Also guards the array access below: an empty spectrum has no bands to index, and the lookup
  // gives nullopt for it.
  if (!index) return;
  LWPostLChColorPick(this, LWSpectrumPickColor(spectrum_.bands[*index], *index),
                     modifiers.testFlag(Qt::ShiftModifier));
}

void LWLChSpectrumView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    QWidget::mousePressEvent(event);
    return;
  }
  event->accept();
  // Closes a group left by a press whose release never arrived, so that begin and end calls stay
  // paired.
  endUndoGroup();
  UndoManager* manager = undoManager_ ? undoManager_.data() : LWUndoManagerForView(this);
  if (manager) {
    manager->beginUndoGrouping();
    // Remembers which manager began the group, so the end goes to that one even if
    // setUndoManager() is called during the drag.
    openGroup_ = manager;
  }
  // Set for each left press, not just a picking one: after an option-click, a drag starts to pick
  // once Alt is let go.
  tracking_ = true;
  const LWSpectrumPressAction action = LWSpectrumPressActionFor(event->modifiers(), graphType_);
  if (action == LWSpectrumPressAction::Pick) {
    pick(event->position().x(), event->modifiers());
    return;
  }
  const LWSpectrumGraphState before{graphType_, drawLog_};
  const LWSpectrumGraphState after = LWSpectrumStateAfter(action, before);
  // An action of Nothing leaves the state equal, and the cached image stays in use.
  if (after == before) return;
  graphType_ = after.graphType;
  drawLog_ = after.drawLog;
  invalidateGraph();
  update();
}

void LWLChSpectrumView::mouseMoveEvent(QMouseEvent* event) {
  if (!tracking_ || !(event->buttons() & Qt::LeftButton)) {
    QWidget::mouseMoveEvent(event);
    return;
  }
  event->accept();
  // The keys are read afresh at each move, so pressing Shift in mid-drag switches to the shift
  // notification.
  if (LWSpectrumDragPicks(event->modifiers())) pick(event->position().x(), event->modifiers());
}

void LWLChSpectrumView::mouseReleaseEvent(QMouseEvent* event) {
  // Letting go of another button during a left drag must not end the drag or its group.
  if (event->button() != Qt::LeftButton) {
    QWidget::mouseReleaseEvent(event);
    return;
  }
  event->accept();
  tracking_ = false;
  endUndoGroup();
}

void LWLChSpectrumView::hideEvent(QHideEvent* event) {
  // A hidden view gets no release: the press's group must not stay open.
  tracking_ = false;
  endUndoGroup();
  QWidget::hideEvent(event);
}

// Can be called at any time: the pointer is cleared after the end, so a release followed by a hide
// closes the group once.
void LWLChSpectrumView::endUndoGroup() {
  if (openGroup_) openGroup_->endUndoGrouping();
  openGroup_ = nullptr;
}
