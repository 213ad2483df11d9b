// The value transformers that read the desktop: file icons, installed fonts and calendar dates.
// None raises: a value they cannot use gives nil (or the "notfound" image).
#include "LWValueTransformers.h"

#include <QApplication>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QIcon>
#include <QLocale>
#include <QPixmap>
#include <QStyle>

namespace {

// Looks up display data on the desktop: a 16 by 16 icon for a path, a readable name for an
// installed font, and the weekday name of a date. Each transformer narrows its input first, then
// asks Qt for the answer anew on each call, with nothing cached here. The icon lookup falls back
// to notFoundIcon, which tries a bundled image, the icon theme and the widget style in turn while
// the icon is still null; the style is asked only when a QApplication exists.
QIcon notFoundIcon() {
  QIcon icon(QStringLiteral(":/images/notfound.png"));
  if (icon.isNull()) icon = QIcon::fromTheme(QStringLiteral("image-missing"));
  if (icon.isNull() && qobject_cast<QApplication*>(QCoreApplication::instance()))
    icon = QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning);
  return icon;
}

// Only "~" and "~/..." are expanded; "~name/x" comes back unchanged. mid(1) keeps the slash that
// joins the two parts.
QString expandTilde(const QString& path) {
  if (path == QLatin1String("~")) return QDir::homePath();
  if (path.startsWith(QLatin1String("~/"))) return QDir::homePath() + path.mid(1);
  return path;
}

}  // namespace

int LWPathToIconValueTransformer::transformedValueType() const { return QMetaType::QPixmap; }
QVariant LWPathToIconValueTransformer::transformedValue(const QVariant& value) const {
  if (!value.isValid()) return {};
  const QFileInfo info(expandTilde(value.toString()));
  QIcon icon;
  if (!value.toString().isEmpty() && info.exists()) icon = QFileIconProvider().icon(info);
  if (icon.isNull()) icon = notFoundIcon();
  QPixmap pixmap = icon.pixmap(16, 16);
  // An icon may yield a pixmap of another size, or none. The result is forced to 16 by 16: a 16 by
  // 8 pixmap is stretched, and a null one becomes a transparent square.
  if (pixmap.isNull() || pixmap.size() != QSize(16, 16)) {
    QPixmap sized(16, 16);
    sized.fill(Qt::transparent);
    if (!pixmap.isNull()) sized = pixmap.scaled(16, 16, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    pixmap = sized;
  }
  return pixmap;
}

int LWFontNameToDisplayNameTransformer::transformedValueType() const { return QMetaType::QString; }
QVariant LWFontNameToDisplayNameTransformer::transformedValue(const QVariant& value) const {
  if (value.metaType().id() != QMetaType::QString) return {};
  const QString name = value.toString();
  if (!QFontDatabase::families().contains(name, Qt::CaseInsensitive)) return {};
  QFont font(name, 12);
  // QFontInfo describes the font that was actually matched, so the returned name may differ from
  // the input, for instance in letter case.
  const QFontInfo info(font);
  const QString style = info.styleName();
  if (style.isEmpty() || style.compare(QLatin1String("Regular"), Qt::CaseInsensitive) == 0) return info.family();
  return info.family() + QLatin1Char(' ') + style;
}

int LWDateToWeekdayValueTransformer::transformedValueType() const { return QMetaType::QString; }
QVariant LWDateToWeekdayValueTransformer::transformedValue(const QVariant& value) const {
  QDate date;
  switch (value.metaType().id()) {
    case QMetaType::QDate:
      date = value.toDate();
      break;
    case QMetaType::QDateTime:
      date = value.toDateTime().date();
      break;
    case QMetaType::QString:
      // Ten characters hold yyyy-MM-dd, so a time after the date is ignored.
      date = QDate::fromString(value.toString().left(10), Qt::ISODate);
      break;
    default:
      break;
  }
  // Unsupported types and unparsable text both leave the date invalid and end here.
  if (!date.isValid()) return {};
  return QLocale().dayName(date.dayOfWeek(), QLocale::LongFormat);
}
