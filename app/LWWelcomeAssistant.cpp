// The welcome window over Poppler-Qt6: each page rendered at the window's pixel ratio, the step
// rules in WelcomeSteps; the shared instance is a QPointer, so a closed (deleted) one is gone.
#include "LWWelcomeAssistant.h"

#include "UserDefaults.h"

#include <QFile>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <poppler-qt6.h>

// Pages through a PDF in a single top-level window, drawing the page that WelcomeSteps names as
// current. A step change goes to the steps object first; the page, the label and the buttons are
// then refreshed from it. Without a usable PDF the same window runs with one step and a message in
// place of the page. The resource registration stands outside the namespace, as Q_INIT_RESOURCE
// requires, and is called only when no PDF bytes are passed in.
static void initWelcomeResources() { Q_INIT_RESOURCE(welcome_pdf); }

namespace {
QPointer<LWWelcomeAssistant> gShared;
constexpr int kPageWidth = 560, kPageHeight = 396;  // points: the page view's size

// Bytes passed in win over the resource of that name. Null stands for every failure: no bytes,
// bytes that do not parse, a document still locked by a password, or one without pages.
std::unique_ptr<Poppler::Document> loadPDF(const QString& name, const QByteArray& given) {
  QByteArray bytes = given;
  if (bytes.isEmpty()) {
    initWelcomeResources();
    QFile f(":/welcome/" + name + ".pdf");
    if (f.open(QIODevice::ReadOnly)) bytes = f.readAll();
  }
  if (bytes.isEmpty()) return nullptr;
  std::unique_ptr<Poppler::Document> doc = Poppler::Document::loadFromData(bytes);
  if (!doc || doc->isLocked() || doc->numPages() < 1) return nullptr;
  doc->setRenderHint(Poppler::Document::Antialiasing);
  doc->setRenderHint(Poppler::Document::TextAntialiasing);
  return doc;
}
}  // namespace

LWWelcomeAssistant* LWWelcomeAssistant::existingAssistant() { return gShared.data(); }

LWWelcomeAssistant* LWWelcomeAssistant::sharedAssistant(UserDefaults& defaults, const QString& pdfName,
                                                        const QByteArray& pdf) {
  if (!gShared) {
    gShared = new LWWelcomeAssistant(defaults, pdfName, pdf);
    // Shown only after the constructor has returned, since showStep() needs the steps, the label
    // and the buttons it builds.
    gShared->showStep(gShared->steps_->start());
  }
  gShared->show();
  gShared->raise();
  gShared->activateWindow();
  return gShared.data();
}

LWWelcomeAssistant::LWWelcomeAssistant(UserDefaults& defaults, const QString& pdfName, const QByteArray& pdf)
    : QWidget(nullptr, Qt::Window), document_(loadPDF(pdfName, pdf)) {
  WelcomeSteps::registerDefaults(defaults);
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(pdfName);
  // The page count sets the number of steps, so the document must be loaded by now; without one, a
  // single step keeps the label and buttons working.
  steps_ = std::make_unique<WelcomeSteps>(defaults, document_ ? document_->numPages() : 1);

  pageView_ = new QLabel(this);
  pageView_->setAlignment(Qt::AlignCenter);
  pageView_->setMinimumSize(kPageWidth, kPageHeight);
  // Without this the white background set in the palette below would not be painted.
  pageView_->setAutoFillBackground(true);
  QPalette pal = pageView_->palette();
  pal.setColor(QPalette::Window, Qt::white);
  pal.setColor(QPalette::WindowText, QColor(60, 60, 60));
  pageView_->setPalette(pal);
  pageView_->setWordWrap(true);
  if (!document_)
    pageView_->setText(tr("The welcome pages could not be loaded.\n\nTintamar works as usual; its pages are "
                          "missing or damaged in this copy."));

  label_ = new QLabel(this);
  previous_ = new QPushButton(tr("Previous"), this);
  next_ = new QPushButton(tr("Next"), this);
  next_->setDefault(true);
  connect(previous_, &QPushButton::clicked, this, &LWWelcomeAssistant::showPreviousStep);
  connect(next_, &QPushButton::clicked, this, &LWWelcomeAssistant::showNextStep);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(label_);
  buttons->addStretch(1);
  buttons->addWidget(previous_);
  buttons->addWidget(next_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(pageView_, 1);
  layout->addLayout(buttons);
}

// Defined here, where Poppler::Document is a complete type: the header only declares it, and
// unique_ptr needs the full type to delete it.
LWWelcomeAssistant::~LWWelcomeAssistant() = default;

void LWWelcomeAssistant::showStep(int64_t step) {
  steps_->showedStep(step);
  renderPage();
  updateStepNumberField();
}

void LWWelcomeAssistant::showNextStep() {
  // When the steps ask to close, the page is not rendered again.
  if (steps_->next() == WelcomeSteps::Outcome::Close) {
    updateStepNumberField();
    close();  // deleted later, once this slot has returned
    return;
  }
  renderPage();
  updateStepNumberField();
}

void LWWelcomeAssistant::showPreviousStep() {
  steps_->previous();
  renderPage();
  updateStepNumberField();
}

void LWWelcomeAssistant::updateStepNumberField() {
  label_->setText(steps_->stepLabel());
  next_->setText(steps_->nextButtonTitle());
  previous_->setEnabled(steps_->canGoBack());
}

void LWWelcomeAssistant::renderPage() {
  if (!document_) return;
  // Steps count from 1 and Poppler's pages from 0: step 1 draws page 0.
  std::unique_ptr<Poppler::Page> page = document_->page(int(steps_->currentStep() - 1));
  if (!page) return;
  // Never zoomed: the page at its own size in points, sharp at the screen's pixel ratio.
  const qreal dpr = devicePixelRatioF();
  const QSizeF points = page->pageSizeF();
  // The smaller ratio keeps the whole page inside the view: a page of 1120 × 396 points gets
  // min(0.5, 1) = 0.5.
  const qreal scale = std::min(kPageWidth / points.width(), kPageHeight / points.height());
  // The arguments are dots per inch, and 72 means one pixel per point; a scale of 0.5 at a pixel
  // ratio of 2 therefore asks for 72.
  page_ = page->renderToImage(72.0 * scale * dpr, 72.0 * scale * dpr);
  page_.setDevicePixelRatio(dpr);
  pageView_->setPixmap(QPixmap::fromImage(page_));
}

void LWWelcomeAssistant::keyPressEvent(QKeyEvent* e) {
  // The keypad flag is dropped so that it cannot spoil the exact comparison with Ctrl.
  // Ctrl+Shift+W does not match and goes on to the base class, as does Ctrl+Backspace.
  const Qt::KeyboardModifiers m = e->modifiers() & ~Qt::KeypadModifier;
  const bool closeKey = e->key() == Qt::Key_Escape || (e->key() == Qt::Key_W && m == Qt::ControlModifier) ||
                        ((e->key() == Qt::Key_Backspace || e->key() == Qt::Key_Delete) && !(m & Qt::ControlModifier));
  if (closeKey) {
    close();
    return;
  }
  QWidget::keyPressEvent(e);
}
