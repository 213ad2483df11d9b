// The welcome assistant: one window paging through the PDF "Welcome to Tintamar", one page per
// step, resuming where the user left it; at most one per process.
#pragma once

#include "WelcomeSteps.h"

#include <QByteArray>
#include <QImage>
#include <QPointer>
#include <QWidget>
#include <memory>

class QLabel;
class QPushButton;
class UserDefaults;
namespace Poppler {
class Document;
}

// Contract:
// - sharedAssistant() shows the existing window (raised and active) or makes a new one.
// - The PDF comes from the resources; a missing or corrupt PDF shows a message page ("1 of 1").
// - Next, Previous, Escape, Ctrl+W and Backspace (Delete on other keyboards) work as the steps
//   say; the window deletes itself once closed, after the event that closed it has finished.
class LWWelcomeAssistant : public QWidget {
  Q_OBJECT
 public:
  static inline const QString kPDFName = QStringLiteral("Welcome to Tintamar");

  // pdf empty: the resource of that name.
  static LWWelcomeAssistant* sharedAssistant(UserDefaults& defaults, const QString& pdfName = kPDFName,
                                             const QByteArray& pdf = {});
  static LWWelcomeAssistant* existingAssistant();

  ~LWWelcomeAssistant() override;

  const WelcomeSteps& steps() const { return *steps_; }
  bool hasDocument() const { return document_ != nullptr; }
  QPushButton* nextButton() const { return next_; }
  QPushButton* previousButton() const { return previous_; }
  QLabel* stepLabel() const { return label_; }
  // The page as drawn (empty when there is no document).
  QImage pageImage() const { return page_; }

  void showStep(int64_t step);

 public slots:
  void showNextStep();
  void showPreviousStep();

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  LWWelcomeAssistant(UserDefaults& defaults, const QString& pdfName, const QByteArray& pdf);
  void updateStepNumberField();
  void renderPage();

  std::unique_ptr<Poppler::Document> document_;
  std::unique_ptr<WelcomeSteps> steps_;
  QLabel* pageView_;
  QLabel* label_;
  QPushButton* previous_;
  QPushButton* next_;
  QImage page_;
};
