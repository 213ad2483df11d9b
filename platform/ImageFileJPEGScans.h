// The entropy-coded scans of a progressive JPEG decoded into coefficient blocks, several scans at
// once: a scan waits, row by row, only for the earlier scans that touch the same coefficients.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

// One component's coefficient blocks: 64 coefficients each in natural (row-major) order, as
// libjpeg keeps them; rows[r] points at block row r, widthInBlocks blocks long.
struct JPEGComponentBlocks {
  uint8_t id = 0;
  int h = 1, v = 1;  // sampling factors
  uint32_t widthInBlocks = 0, heightInBlocks = 0;
  std::vector<int16_t*> rows;
};

// How far the scans have come, for work that reads the blocks while they are being decoded.
class JPEGScanProgress {
 public:
  virtual ~JPEGScanProgress() = default;
  // Waits until every scan has finished the first iMCURows rows of MCUs (of max_v_samp x 8 pixel
  // rows each); false, at once or later, when any scan has failed.
  virtual bool waitFor(uint32_t iMCURows) const = 0;
};

// Work on the blocks beside the scans: consumer number k (of those asked for), on a thread of its
// own, reads only what progress has vouched for. True when it succeeded.
using JPEGBlockConsumer = std::function<bool(unsigned consumer, const JPEGScanProgress& progress)>;

// Decodes every scan of the progressive Huffman file (data, size) into the components' blocks,
// which hold zeros before. width and height are the frame's, blocks[k] its k-th component.
// False for anything a strict reading would not take as it is: a bad or missing table, a bad
// code, data that runs short or goes on past a scan, a wrong restart marker, a scan past the
// limits of its band; the blocks are then partly written. Also false when a consumer fails; every
// consumer has returned by the time this does.
bool decodeProgressiveJPEGScans(const uint8_t* data, size_t size, uint32_t width, uint32_t height,
                                std::vector<JPEGComponentBlocks>& blocks, unsigned consumers = 0,
                                const JPEGBlockConsumer& consume = {});
