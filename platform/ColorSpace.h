// A colour space described by an ICC profile (plain C++ over Little CMS).
// Untagged images are sRGB; equality is by profile identity, not by object.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class ColorSpace {
 public:
  // The colour space's own model, as bitmaps report it: 0 grey, 1 RGB, 2 anything else.
  enum class Model : int64_t { Grey = 0, RGB = 1, Other = 2 };

  // The built-in sRGB (an ICC v4 profile made by Little CMS).
  static std::shared_ptr<const ColorSpace> sRGB();
  // A built-in grey space: D50 white, gamma 2.2.
  static std::shared_ptr<const ColorSpace> genericGray();
  // From the bytes of an ICC profile; nullptr when Little CMS cannot parse them.
  static std::shared_ptr<const ColorSpace> fromICC(const void* data, size_t size);
  static std::shared_ptr<const ColorSpace> fromICC(const std::vector<uint8_t>& bytes) {
    return fromICC(bytes.data(), bytes.size());
  }
  // From a profile built with Little CMS (a cmsHPROFILE): serialised, then parsed like ICC bytes.
  // The handle is closed in every case; nullptr for a null handle or one that does not serialise.
  static std::shared_ptr<const ColorSpace> fromHandle(void* profile);

  ~ColorSpace();
  ColorSpace(const ColorSpace&) = delete;
  ColorSpace& operator=(const ColorSpace&) = delete;

  Model model() const { return model_; }
  bool isRGB() const { return model_ == Model::RGB; }
  // Number of colour components (without alpha): 1 for grey, 3 for RGB, as the profile says otherwise.
  int numberOfColorComponents() const { return components_; }
  // The profile's description, or "" when it has none.
  const std::string& name() const { return name_; }
  // The profile's bytes, exactly as given (or as serialised for built-ins).
  const std::vector<uint8_t>& iccData() const { return icc_; }
  // The profile's MD5 identity (ICC profile ID, computed when the header carries none).
  const std::array<uint8_t, 16>& identity() const { return id_; }
  // ICC version as major.minor, for example 2.1 or 4.3.
  double iccVersion() const { return version_; }

  // The raw bytes of a tag, by its four-character signature ("rXYZ", "wtpt"...); nullopt when absent.
  std::optional<std::vector<uint8_t>> rawTag(const char signature[4]) const;

  // The Little CMS handle, for building transforms. Little CMS handles are not
  // safe for concurrent use: hold profileLock() while using it.
  void* profileHandle() const { return profile_; }
  std::mutex& profileLock() const { return lock_; }

  bool operator==(const ColorSpace& other) const { return id_ == other.id_; }
  bool operator!=(const ColorSpace& other) const { return !(*this == other); }

 private:
  ColorSpace() = default;

  void* profile_ = nullptr;
  Model model_ = Model::Other;
  int components_ = 0;
  std::string name_;
  std::vector<uint8_t> icc_;
  std::array<uint8_t, 16> id_{};
  double version_ = 0;
  mutable std::mutex lock_;
};

// Null-safe identity comparison: two absent spaces are equal.
bool sameColorSpace(const std::shared_ptr<const ColorSpace>& a, const std::shared_ptr<const ColorSpace>& b);
