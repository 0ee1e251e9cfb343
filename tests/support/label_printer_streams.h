#pragma once
// The byte streams that label printers' CUPS drivers send, decoded back into
// the dots they print, for the tests that run Korvan's PDFs through the real
// drivers: DYMO's LabelWriter raster commands (LabelWriter 450 Series
// Technical Reference) and Brother's QL raster commands (QL Series Raster
// Command Reference).

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace korvan::testing {

// One label's dots as it leaves the printer face up, the leading edge at the
// top: row 0 the first line printed, x across the print head.
struct DotPicture {
  int width = 0;
  std::vector<std::vector<std::uint8_t>> rows;  // 1: a dot printed

  int Height() const { return static_cast<int>(rows.size()); }
  bool At(int x, int y) const { return y >= 0 && y < Height() && x >= 0 && x < width && rows[y][x] != 0; }
};

struct DecodedStream {
  std::vector<DotPicture> labels;
  std::string problem;  // empty, or where the stream held what is not known
};

// A LabelWriter's 672-dot head: a dot line (SYN) of the bytes per line
// (ESC D) from the dot tab (ESC B), a compressed one (ETB: each byte a run
// of up to 128 dots, the top bit black), lines skipped blank (ESC f 1 n);
// a label ends at a form feed (ESC E, ESC G). The rest sets speed, density
// and length, resets or asks for status, and draws nothing.
DecodedStream LabelWriterLabels(std::string_view bytes);

// A QL printer's 720-pin head: a raster line (g 0 n, n bytes, uncompressed),
// a blank one (Z); a label ends at a print command (FF, or Control-Z for the
// last). The printer takes each line mirrored (the ptouch driver turns it
// so, its SoftwareMirror option): it is turned back here, so that the
// picture reads as the label does.
DecodedStream BrotherQlLabels(std::string_view bytes);

// The picture as a PBM file (P1), to be looked at.
void WritePbm(const DotPicture& picture, const std::filesystem::path& file);

}  // namespace korvan::testing
