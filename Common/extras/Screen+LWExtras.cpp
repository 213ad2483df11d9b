// Screens by index and by display identifier, and their geometry, depth and refresh rate,
// over QScreen. Identifiers are never 0 (0 means none) and stay the same across runs.
#include "Screen+LWExtras.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVariantMap>
#include <QWindow>
#include <cmath>
#include <cstdio>

// The comparison is made in uint64_t before narrowing, so a huge index gives nullptr instead of
// wrapping to a negative one.
QScreen* screenAtIndex(uint64_t index) {
  const QList<QScreen*> screens = QGuiApplication::screens();
  return index < uint64_t(screens.size()) ? screens[qsizetype(index)] : nullptr;
}

QScreen* primaryScreen() { return screenAtIndex(0); }
QScreen* secondaryScreen() { return screenAtIndex(1); }

uint32_t displayId(const QScreen* screen) {
  if (!screen) return 0;
  // FNV-1a: stable across runs, unlike qHash's seeded hashes.
  uint32_t h = 2166136261u;
  // Each UTF-8 byte is mixed in by xor and a multiplication that wraps modulo 2^32. The uint8_t
  // cast matters where char is signed: a byte above 127 would otherwise be sign-extended and alter
  // the hash. Only the name enters, so outputs with equal names share an identifier.
  for (const char c : screen->name().toUtf8()) h = (h ^ uint8_t(c)) * 16777619u;
  // A hash that happens to be 0 becomes 1, since 0 is reserved for no screen.
  return h ? h : 1;
}

uint32_t displayIdForScreen(const QScreen* screen) { return displayId(screen); }

// Hashes each screen's name again on every call, so it follows the current screen list and keeps
// no cache to refresh.
QScreen* screenForDisplayId(uint32_t id) {
  if (id == 0) return nullptr;
  for (QScreen* s : QGuiApplication::screens())
    if (displayId(s) == id) return s;
  return nullptr;
}

// An index past the end passes through as nullptr, which displayId() turns into 0.
uint32_t displayIdAtIndex(uint32_t index) { return displayId(screenAtIndex(index)); }

uint32_t mainDisplayId() {
  const QWindow* active = QGuiApplication::focusWindow();
  // Without a focused window the primary screen is used; if there is none either, the result is 0.
  return displayId(active && active->screen() ? active->screen() : QGuiApplication::primaryScreen());
}

uint32_t primaryDisplayId() { return displayIdAtIndex(0); }
uint32_t secondaryDisplayId() { return displayIdAtIndex(1); }

// Mirrored screens each get their own map here, unlike in the second list of LWLogDisplayLists().
std::optional<QVariantList> infoForActiveDisplays() {
  QVariantList list;
  for (const QScreen* s : QGuiApplication::screens())
    list.append(QVariantMap{{"id", displayId(s)}, {"width", displayPixelsWide(s)}, {"height", displayPixelsHigh(s)}});
  if (list.isEmpty()) return std::nullopt;
  return list;
}

int bitsPerPixel(const QScreen* screen) { return screen ? screen->depth() : 0; }
int displayBitsPerPixel(const QScreen* screen) { return bitsPerPixel(screen); }
// A null screen gives an empty rectangle, so the width and height in points derived from it are 0.
QRect displayBounds(const QScreen* screen) { return screen ? screen->geometry() : QRect(); }
int displayPointsWide(const QScreen* screen) { return displayBounds(screen).width(); }
int displayPointsHigh(const QScreen* screen) { return displayBounds(screen).height(); }
int displayPixelsWide(const QScreen* screen) {
  // geometry() is in device-independent points, so it is scaled and rounded to the nearest pixel:
  // 1463 points at a ratio of 1.75 make 2560.25, which gives 2560.
  return screen ? int(std::lround(screen->geometry().width() * screen->devicePixelRatio())) : 0;
}
int displayPixelsHigh(const QScreen* screen) {
  return screen ? int(std::lround(screen->geometry().height() * screen->devicePixelRatio())) : 0;
}
double displayRefreshRate(const QScreen* screen) { return screen ? screen->refreshRate() : 0; }

bool displayIsInMirrorSet(const QScreen* screen) {
  if (!screen) return false;
  // Position and size must both match. The screen itself is skipped, or it would count as its own
  // mirror.
  for (const QScreen* other : QGuiApplication::screens())
    if (other != screen && other->geometry() == screen->geometry()) return true;
  return false;
}

namespace {

// Laptop panels are the connectors named eDP, LVDS or DSI; every other output is external.
const char* builtInOrExternal(const QScreen* screen) {
  const QString n = screen->name();
  return n.startsWith("eDP") || n.startsWith("LVDS") || n.startsWith("DSI") ? "built-in" : "external";
}

void logDisplays(const QList<QScreen*>& screens) {
  for (qsizetype i = 0; i < screens.size(); ++i)
    std::fprintf(stderr, "online display %d => id:%u %d x %d px %s\n", int(i), displayId(screens[i]),
                 displayPixelsWide(screens[i]), displayPixelsHigh(screens[i]), builtInOrExternal(screens[i]));
  std::fprintf(stderr, "\n");
}

}  // namespace

void LWLogDisplayLists() {
  const QList<QScreen*> online = QGuiApplication::screens();
  logDisplays(online);
  // The active list: one screen per mirror set (the first of those showing the same area).
  QList<QScreen*> active;
  for (QScreen* s : online) {
    bool mirrorOfEarlier = false;
    // Compared with the screens kept so far, so the first of a mirror set stays. With two screens
    // at 0,0 sized 1920 x 1080 and a third at 1920,0, the first and third remain.
    for (const QScreen* a : active) mirrorOfEarlier = mirrorOfEarlier || a->geometry() == s->geometry();
    if (!mirrorOfEarlier) active.push_back(s);
  }
  logDisplays(active);
}
