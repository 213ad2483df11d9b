// An uninitialised array for hundreds of megabytes of transient table data, placed on
// transparent huge pages where the system offers them: far fewer page faults to fill it.
#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <cstdlib>
#include <utility>

template <typename T>
class LWLargeBuffer {
 public:
  LWLargeBuffer() = default;
  // Empty (get() null) when the memory cannot be had.
  explicit LWLargeBuffer(size_t count) {
    constexpr size_t kHuge = size_t(2) << 20;
    if (count == 0 || count > (size_t(-1) - kHuge) / sizeof(T)) return;
    const size_t bytes = (count * sizeof(T) + kHuge - 1) / kHuge * kHuge;
    data_ = static_cast<T*>(std::aligned_alloc(kHuge, bytes));
    if (data_) madvise(data_, bytes, MADV_HUGEPAGE);  // only a hint: failure changes nothing
  }
  ~LWLargeBuffer() { std::free(data_); }
  LWLargeBuffer(LWLargeBuffer&& other) noexcept : data_(std::exchange(other.data_, nullptr)) {}
  LWLargeBuffer& operator=(LWLargeBuffer&& other) noexcept {
    if (this != &other) {
      std::free(data_);
      data_ = std::exchange(other.data_, nullptr);
    }
    return *this;
  }
  LWLargeBuffer(const LWLargeBuffer&) = delete;
  LWLargeBuffer& operator=(const LWLargeBuffer&) = delete;

  T* get() const { return data_; }
  T& operator[](size_t i) const { return data_[i]; }
  explicit operator bool() const { return data_ != nullptr; }
  void reset() { *this = LWLargeBuffer(); }

 private:
  T* data_ = nullptr;
};
