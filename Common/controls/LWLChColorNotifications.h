// The two colour-pick notifications of the spectrogram and swatches: their names, keys, payload and
// the document window a pick is meant for.
#pragma once

#include <QMetaType>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <optional>

#include "LWLChColor.h"

class QWidget;

Q_DECLARE_METATYPE(LWLChColor)

inline const QString kLWUserClickedOnLChColorNotification = QStringLiteral("N_UserClickedOnLChColor");
inline const QString kLWUserShiftClickedOnLChColorNotification = QStringLiteral("N_UserShiftClickedOnLChColor");
inline const QString kLWColorKey = QStringLiteral("color");    // an LWLChColor
inline const QString kLWWindowKey = QStringLiteral("window");  // a QObject*: the document window

// The document window a view's picks belong to: the view's window when it is a document window
// (LWDocumentWindow) or has no parent window, else the first document window up the chain of parent
// windows (a pop-up shown in its own window), else the outermost of them. Null for no view.
QWidget* LWDocumentWindowOfView(const QWidget* view);

// {"color": color, "window": window}.
QVariantMap LWLChColorUserInfo(const LWLChColor& color, QObject* window);
std::optional<LWLChColor> LWLChColorFromUserInfo(const QVariantMap& userInfo);
QObject* LWWindowFromUserInfo(const QVariantMap& userInfo);

// Posts "N_UserShiftClickedOnLChColor" (shift) or "N_UserClickedOnLChColor" through the default
// centre, object the view, with the view's document window.
void LWPostLChColorPick(QWidget* view, const LWLChColor& color, bool shift);
