// The welcome assistant's steps without its window: where it starts, Next and Previous, and the
// two settings it keeps ("showWelcomeWindow", "lastShownWelcomeStep").
#pragma once

#include <QString>
#include <cstdint>

class UserDefaults;

// Contract:
// - Steps are 1-based, first 1, last the page count (at least 1).
// - start(): the stored step clamped to [first, last]; when the assistant is not to be shown any
//   more and the stored step is the last (the user has been to the end), step 1.
// - next(): on the last step answers Close; otherwise goes one on. Either way the step is stored,
//   and reaching the last step turns "showWelcomeWindow" off. previous(): one back, stored.
class WelcomeSteps {
 public:
  static inline const QString kShowWelcomeWindow = QStringLiteral("showWelcomeWindow");
  static inline const QString kLastShownWelcomeStep = QStringLiteral("lastShownWelcomeStep");
  static void registerDefaults(UserDefaults& defaults);

  enum class Outcome { Moved, Close };

  WelcomeSteps(UserDefaults& defaults, int64_t pageCount);

  int64_t firstStep() const { return 1; }
  int64_t lastStep() const { return last_; }
  int64_t currentStep() const { return current_; }
  bool canGoBack() const { return current_ != firstStep(); }
  bool isOnLastStep() const { return current_ == last_; }
  // "Next", or "Close" on the last step.
  QString nextButtonTitle() const;
  // "%ld of %ld".
  QString stepLabel() const;

  int64_t start();
  Outcome next();
  void previous();
  // A page shown by other means (the page view's own turning): the step follows, and is stored.
  void showedStep(int64_t step);

 private:
  UserDefaults& defaults_;
  int64_t last_;
  int64_t current_ = 1;
};
