// The thin bars under the image panes: a row of icon tabs of which one is selected (bound through
// "selectedIndex") and a row of icon buttons, each sending its own action when pressed.
#pragma once

#include <QIcon>
#include <QList>
#include <QString>
#include <QWidget>
#include <cstdint>

class LWBarButtonCell;
class LWButtonBarButtonCell;
class LWTabBarButtonCell;

// Lays the cells out in a row centred in the bar and as high as it; draws the bar's background.
class LWIconBarBase : public QWidget {
  Q_OBJECT
 public:
  explicit LWIconBarBase(QWidget* parent = nullptr);
  // The cells in the order they were added.
  QList<LWBarButtonCell*> buttons() const { return cells_; }
  void layoutSubviews();
  QSize sizeHint() const override;

 protected:
  void addCell(LWBarButtonCell* cell, const QIcon& icon, const QString& title, int tag, const QString& toolTip);
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

  QList<LWBarButtonCell*> cells_;
};

class LWTabBar : public LWIconBarBase {
  Q_OBJECT
  // Read as -1 while no tab is on, so a bound model's 0 still turns the first tab on.
  Q_PROPERTY(int selectedIndex READ boundSelectedIndex WRITE setSelectedIndex NOTIFY selectedIndexChanged)
  Q_PROPERTY(qulonglong selectedTag READ selectedTag WRITE setSelectedTag)
 public:
  explicit LWTabBar(QWidget* parent = nullptr);

  // A tab that selects itself when pressed; the icon and the non-empty title and tooltip are shown.
  LWTabBarButtonCell* addButtonWithIcon(const QIcon& icon, const QString& title, int tag, const QString& toolTip);

  // The first tab that is on, 0 when none is.
  int selectedIndex() const;
  int boundSelectedIndex() const;
  // Turns that tab on and the others off (an index outside the row turns them all off); writes nothing back.
  void setSelectedIndex(int index);
  qulonglong selectedTag() const { return selectedTag_; }
  void setSelectedTag(qulonglong tag) { selectedTag_ = tag; }

  // Turns the pressed tab on, the others off, and writes its index back through "selectedIndex".
  void buttonPressed(LWTabBarButtonCell* button);

 signals:
  void selectedIndexChanged(int index);

 private:
  qulonglong selectedTag_ = 0;
};

class LWButtonBar : public LWIconBarBase {
  Q_OBJECT
 public:
  enum Behavior : int32_t { Momentary = 0, Toggle = 1 };
  explicit LWButtonBar(QWidget* parent = nullptr);

  // `action` is a slot of `target` (SLOT(...)), sent when the button is pressed; either may be null.
  // A toggle button stays off when clicked: only setting its state turns it on.
  LWButtonBarButtonCell* addButtonWithIcon(const QIcon& icon, const QString& title, int tag, const QString& toolTip,
                                           int32_t behavior, QObject* target, const char* action);
};
