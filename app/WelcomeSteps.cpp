// The welcome assistant's step rules.
// Reaching the last step turns the assistant off for later launches; the next start resumes there.
#include "WelcomeSteps.h"

#include "UserDefaults.h"

#include <QCoreApplication>
#include <algorithm>

// Keeps the assistant's current step within its page range and stores it after each move, so a
// later start() can resume from it. Arriving at the last step through next() also clears the
// setting that shows the window. Call start() first, since it loads the stored step.
void WelcomeSteps::registerDefaults(UserDefaults& defaults) {
  defaults.registerDefaults({{kShowWelcomeWindow, true}, {kLastShownWelcomeStep, 0}});
}

WelcomeSteps::WelcomeSteps(UserDefaults& defaults, int64_t pageCount)
    : defaults_(defaults), last_(std::max<int64_t>(1, pageCount)) {}

QString WelcomeSteps::nextButtonTitle() const {
  return isOnLastStep() ? QCoreApplication::translate("LWWelcomeAssistant", "Close")
                        : QCoreApplication::translate("LWWelcomeAssistant", "Next");
}

QString WelcomeSteps::stepLabel() const { return QString::asprintf("%ld of %ld", long(current_), long(last_)); }

int64_t WelcomeSteps::start() {
  current_ = std::clamp<int64_t>(defaults_.integerForKey(kLastShownWelcomeStep), firstStep(), last_);
  // Clamping comes first: a stored 7 with 4 pages becomes 4, counts as the last step and, with the
  // window turned off, restarts from the first.
  if (!defaults_.boolForKey(kShowWelcomeWindow) && current_ == last_) current_ = firstStep();
  defaults_.setInteger(current_, kLastShownWelcomeStep);
  return current_;
}

WelcomeSteps::Outcome WelcomeSteps::next() {
  // Decided before moving: with 4 pages, going from 3 to 4 returns Moved, and only the next call
  // returns Close.
  const bool close = current_ >= last_;
  if (!close) ++current_;
  defaults_.setInteger(current_, kLastShownWelcomeStep);
  if (current_ == last_) defaults_.setBool(false, kShowWelcomeWindow);
  return close ? Outcome::Close : Outcome::Moved;
}

void WelcomeSteps::previous() {
  if (current_ > firstStep()) --current_;
  defaults_.setInteger(current_, kLastShownWelcomeStep);
}

void WelcomeSteps::showedStep(int64_t step) {
  current_ = std::clamp<int64_t>(step, firstStep(), last_);
  defaults_.setInteger(current_, kLastShownWelcomeStep);
}
