// Reading the pixels of a progressive JPEG with its scans decoded on several threads at once, each
// following the earlier scans it refines row by row, and the pixels made in three bands at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// For a file readProgressiveJPEGInParallel can take: its head, every marker before its first scan
// (all a reader takes metadata from) with the frame made sequential and one empty scan, so that a
// reader opening it decodes nothing, where opening the whole file would decode every scan. Empty
// for any other file.
std::vector<uint8_t> progressiveJPEGHead(const uint8_t* data, size_t size);

// Decodes a whole progressive JPEG file (data, size) into 8-bit RGB rows (rgb, bytesPerRow apart)
// of exactly width x height pixels, the same pixels libjpeg's ordinary one-pass reading gives.
// False, with rgb partly written, for anything this reader does not take: a sequential file, a
// component count other than three, a colour model other than YCbCr or RGB, a scan order that
// leaves any coefficient incomplete, other dimensions, or any damage or warning on the way; the
// caller then reads the file the ordinary way.
bool readProgressiveJPEGInParallel(const uint8_t* data, size_t size, uint8_t* rgb, int64_t width, int64_t height,
                                   int64_t bytesPerRow);
