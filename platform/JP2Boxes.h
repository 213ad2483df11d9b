// The JP2 header boxes OpenImageIO's JPEG 2000 writer leaves out: the ICC profile (a
// restricted-ICC colour box) and the display resolution ('res ' / 'resd'), added and read here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

// The file with its colour box replaced by the profile and a resolution box added; nullopt
// when the bytes are not a JP2 file with a header box.
std::optional<std::vector<uint8_t>> jp2WithProfileAndResolution(const std::vector<uint8_t>& jp2,
                                                                const std::vector<uint8_t>& icc, double xdpi,
                                                                double ydpi);

// Horizontal and vertical dots per inch from a JP2 file's display (or else capture) resolution box.
std::optional<std::pair<double, double>> jp2Resolution(const uint8_t* data, size_t size);
