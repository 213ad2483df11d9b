// Build-time tool: the welcome PDF from resources/welcome/pages.txt and our artwork, and the
// application icon as PNG files of the desktop's icon sizes.
//   make_resources pdf OUT.pdf pages.txt ARTWORK_DIR
//   make_resources png OUT.png SIZE ICON.svg
//   make_resources grab OUT.png            (the whole screen of the display it runs on)
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPixmap>
#include <QScreen>
#include <QSvgRenderer>
#include <QTextStream>
#include <cstdio>

namespace {

// Does one of three jobs chosen by the first argument: text and artwork to a PDF, an SVG to a
// square PNG, or a screen grab to a PNG. For the PDF, readPages() turns the text into Page values
// and makePDF() draws each on a PDF page of its own, in file order. The exit status is 0 on
// success, 1 when the job reports failure and 2 for wrong usage.
struct Page {
  QString title, picture;
  QStringList paragraphs;
};

// Lines of a paragraph are joined by spaces until a blank line or a new page: "== Hello", "one",
// "two", "", "three" give the page "Hello" with the paragraphs "one two" and "three". A file that
// can't be opened gives an empty list.
QList<Page> readPages(const QString& path) {
  QFile f(path);
  QList<Page> pages;
  if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return pages;
  QTextStream in(&f);
  QString paragraph;
  auto flush = [&] {
    // Text ahead of the first "== " line has no page to go to and is dropped; clearing it
    // regardless keeps it out of that first page.
    if (!paragraph.trimmed().isEmpty() && !pages.isEmpty()) pages.last().paragraphs << paragraph.trimmed();
    paragraph.clear();
  };
  while (!in.atEnd()) {
    const QString line = in.readLine();
    // Skipped without a flush, so a paragraph continues across a comment line.
    if (line.startsWith('#')) continue;
    if (line.startsWith("== ")) {
      // Must come before the push, or the previous page's last paragraph would land on the new
      // page.
      flush();
      pages.push_back({line.mid(3).trimmed(), {}, {}});
    } else if (line.startsWith("picture:")) {
      if (!pages.isEmpty()) pages.last().picture = line.mid(8).trimmed();
    } else if (line.trimmed().isEmpty()) {
      flush();
    } else {
      paragraph += (paragraph.isEmpty() ? "" : " ") + line.trimmed();
    }
  }
  // The file may end without a blank line, leaving the last paragraph still pending.
  flush();
  return pages;
}

int makePDF(const QString& out, const QString& pagesPath, const QString& artwork) {
  const QList<Page> pages = readPages(pagesPath);
  if (pages.isEmpty()) {
    std::fprintf(stderr, "make_resources: no pages in %s\n", qPrintable(pagesPath));
    return 1;
  }
  QPdfWriter pdf(out);
  pdf.setCreator("Tintamar");
  pdf.setTitle("Welcome to Tintamar");
  // At 72 dpi one drawing unit is one point, so the coordinates below match the 560 by 396 page.
  pdf.setResolution(72);
  pdf.setPageLayout(QPageLayout(QPageSize(QSizeF(560, 396), QPageSize::Point), QPageLayout::Portrait, QMarginsF()));
  QPainter p(&pdf);
  for (int i = 0; i < pages.size(); ++i) {
    // The writer begins with a page already open; a call for the first one would leave a blank
    // page in front.
    if (i > 0) pdf.newPage();
    const Page& page = pages[i];
    p.fillRect(QRectF(0, 0, 560, 396), QColor(250, 250, 248));
    p.fillRect(QRectF(0, 0, 560, 6), QColor(38, 44, 54));
    double textLeft = 36;
    if (!page.picture.isEmpty()) {
      QSvgRenderer svg(artwork + "/" + page.picture + ".svg");
      if (svg.isValid()) {
        svg.render(&p, QRectF(36, 60, 150, 150));
        // Moved only once the picture has loaded: 36 + 150 + a gap of 26. Otherwise the text keeps
        // the full width.
        textLeft = 212;
      }
    }
    QFont title("DejaVu Sans", 20, QFont::Bold);
    p.setFont(title);
    p.setPen(QColor(30, 34, 40));
    p.drawText(QRectF(textLeft, 40, 560 - textLeft - 36, 40), Qt::AlignLeft | Qt::AlignVCenter, page.title);
    QFont body("DejaVu Sans", 11);
    p.setFont(body);
    p.setPen(QColor(60, 64, 70));
    double y = 96;
    for (const QString& para : page.paragraphs) {
      const QRectF box(textLeft, y, 560 - textLeft - 36, 396 - y - 40);
      const QRectF used = p.boundingRect(box, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, para);
      p.drawText(box, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, para);
      // The next paragraph starts below the measured height: one 30 high at 96 puts the next at
      // 138.
      y += used.height() + 12;
    }
    // No page number of its own: the welcome window shows "n of N" beside the page.
  }
  return p.end() ? 0 : 1;
}

int makePNG(const QString& out, int size, const QString& svgPath) {
  QSvgRenderer svg(svgPath);
  // A size argument that is not a number arrives as 0 and is refused here.
  if (!svg.isValid() || size <= 0) return 1;
  QImage image(size, size, QImage::Format_ARGB32);
  // A new QImage has undefined pixels, so the background has to be cleared before drawing.
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  svg.render(&p, QRectF(0, 0, size, size));
  p.end();
  return image.save(out, "PNG") ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  // Qt has already removed its own options, such as -platform, so the size checks count just this
  // tool's arguments.
  const QStringList a = app.arguments();
  if (a.size() == 5 && a[1] == "pdf") return makePDF(a[2], a[3], a[4]);
  if (a.size() == 5 && a[1] == "png") return makePNG(a[2], a[3].toInt(), a[4]);
  if (a.size() == 3 && a[1] == "grab") {
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen && screen->grabWindow(0).save(a[2], "PNG") ? 0 : 1;
  }
  std::fprintf(stderr, "usage: make_resources pdf OUT pages.txt ARTWORK_DIR | png OUT SIZE ICON.svg | grab OUT\n");
  return 2;
}
