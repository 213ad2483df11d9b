// Colour-space extras: the calibrated Lab spaces with D50 and D65 whites, and the main
// screen's colour space (the X server's _ICC_PROFILE, else sRGB).
#include "ColorSpace+LWExtras.h"

#include <QGuiApplication>
#include <qguiapplication_platform.h>

#include <lcms2.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <mutex>

#include "LWWorkingSpaces.h"

namespace {

// Supplies the Lab spaces and the screen's colour space as shared ColorSpace objects. Each Lab
// space is made on demand from the illuminant table and kept in its own locked cache, which also
// keeps the raw pointers valid. The screen's space is not cached: each request asks the X server
// again and falls back to sRGB when no profile is obtained.
std::shared_ptr<const ColorSpace> makeLabSpace(const Illuminant& white) {
  const cmsCIExyY wp{white.cie1931x, white.cie1931y, 1.0};
  return ColorSpace::fromHandle(cmsCreateLab4Profile(&wp));
}

// Each cache is filled once under its lock; a failure leaves nothing cached and is tried again.
struct LabCache {
  std::mutex lock;
  std::shared_ptr<const ColorSpace> space;
};

std::shared_ptr<const ColorSpace> cachedLab(LabCache& cache, int illuminant) {
  // The lock also covers making the profile, so threads that arrive together get one object, not
  // two.
  std::lock_guard<std::mutex> hold(cache.lock);
  if (!cache.space) cache.space = makeLabSpace(LWIlluminants[illuminant]);
  return cache.space;
}

// A static inside a function is built on first use, so the cache is ready even if called during
// start-up of other statics.
LabCache& d50Cache() {
  static LabCache cache;
  return cache;
}

LabCache& d65Cache() {
  static LabCache cache;
  return cache;
}

// xcb allocates replies with malloc and leaves them to the caller, so they must go through free,
// not delete.
struct Free {
  void operator()(void* p) const { std::free(p); }
};

xcb_atom_t internAtom(xcb_connection_t* c, const char* name) {
  // The argument 1 means "only if it exists": the server does not create the atom, and a name
  // unknown to it gives XCB_ATOM_NONE.
  std::unique_ptr<xcb_intern_atom_reply_t, Free> reply(
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, uint16_t(strlen(name)), name), nullptr));
  return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

}  // namespace

std::shared_ptr<const ColorSpace> calibratedD50LabColorSpace() { return cachedLab(d50Cache(), kLWIlluminantD50); }

std::shared_ptr<const ColorSpace> calibratedD65LabColorSpace() { return cachedLab(d65Cache(), kLWIlluminantD65); }

// The temporary shared_ptr ends here, but the cache holds another reference, so the pointer stays
// good.
const ColorSpace* LWCreateD50LabColorSpace() { return calibratedD50LabColorSpace().get(); }

const ColorSpace* LWCreateD65LabColorSpace() { return calibratedD65LabColorSpace().get(); }

std::shared_ptr<const ColorSpace> LWColorSpaceFromXRootWindow(xcb_connection_t* c) {
  if (!c || xcb_connection_has_error(c)) return nullptr;
  const xcb_setup_t* setup = xcb_get_setup(c);
  if (!setup) return nullptr;
  const xcb_screen_iterator_t screens = xcb_setup_roots_iterator(setup);
  // The screen data belongs to the connection and is not freed here.
  if (screens.rem < 1 || !screens.data) return nullptr;
  const xcb_atom_t atom = internAtom(c, "_ICC_PROFILE");
  if (atom == XCB_ATOM_NONE) return nullptr;
  // Profiles are a few kilobytes; refuse anything beyond 64 MiB (the length is in 32-bit units).
  constexpr uint32_t kMaxWords = (64u << 20) / 4;
  std::unique_ptr<xcb_get_property_reply_t, Free> reply(xcb_get_property_reply(
      c, xcb_get_property(c, 0, screens.data->root, atom, XCB_GET_PROPERTY_TYPE_ANY, 0, kMaxWords), nullptr));
  // A missing property has format 0, and a profile must be made of 8-bit units. Bytes left over
  // mean it exceeded the limit, and a cut-off profile is refused.
  if (!reply || reply->format != 8 || reply->bytes_after != 0) return nullptr;
  const int length = xcb_get_property_value_length(reply.get());
  if (length <= 0) return nullptr;
  return ColorSpace::fromICC(xcb_get_property_value(reply.get()), size_t(length));
}

std::shared_ptr<const ColorSpace> colorSpaceForMainScreen() {
  // The cast gives null when there is no application object or it is not a GUI one.
  if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    // Null on platforms other than X, such as Wayland, which leads to sRGB.
    if (auto* x11 = app->nativeInterface<QNativeInterface::QX11Application>()) {
      if (auto space = LWColorSpaceFromXRootWindow(x11->connection())) return space;
    }
  }
  return ColorSpace::sRGB();
}
