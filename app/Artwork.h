// The images the window loads by name ("LinenLightGray.png", "spectrogramIcon", "colorMask"...)
// and the application icon, drawn from our own SVG files at the screen's pixel ratio.
#pragma once

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QSize>
#include <QString>
#include <QStringList>

// Every name the program loads.
QStringList artworkNames();
// Whether an artwork of this name exists ("LinenLightGray.png" and "LinenLightGray" both name
// the linen; an extension is ignored).
bool hasArtwork(const QString& name);
// Its own size in points (the SVG's width and height); empty when unknown.
QSize artworkSize(const QString& name);
// Drawn at size points and the pixel ratio; a null pixmap for an unknown name.
QPixmap artworkPixmap(const QString& name, QSize size, qreal devicePixelRatio);
// An icon that draws itself sharp at any size and ratio; a null icon for an unknown name.
QIcon artworkIcon(const QString& name);
// The application icon as an image of pixels × pixels (the sample image is 1024).
QImage applicationIconImage(int pixels);
// The linen as a tiling brush for the image panes' background.
QBrush linenBrush(qreal devicePixelRatio);
