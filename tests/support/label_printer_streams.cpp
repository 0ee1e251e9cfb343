/*
 * Turns the bytes sent to a label printer back into rows of dots, for two command languages. Each
 * decoder walks one position through the stream, reads the command there, moves past it and adds
 * rows to the label in progress, which joins the result when a command ends it. The first problem
 * stops the walk, and the labels finished before it stay in the result. The LabelWriter decoder
 * carries the tab and the bytes per line from one command to the next, while each Brother raster
 * line brings its own length.
 */
#include "tests/support/label_printer_streams.h"

#include <fstream>

namespace korvan::testing {
namespace {

constexpr int kLabelWriterDots = 672;  // 84 bytes a line
constexpr int kBrotherQlDots = 720;    // 90 bytes a line
constexpr std::uint8_t kEsc = 0x1B;

std::string Where(std::size_t at, std::string_view what) {
  return std::string(what) + " at byte " + std::to_string(at);
}

// A plain char may be signed; the cast keeps 0x80 to 0xFF as 128 to 255 for the shifts and sums.
// The position is not checked here, so callers check it first.
std::uint8_t Byte(std::string_view bytes, std::size_t at) { return static_cast<std::uint8_t>(bytes[at]); }

}  // namespace

DecodedStream LabelWriterLabels(std::string_view bytes) {
  DecodedStream decoded;
  DotPicture label{kLabelWriterDots, {}};
  int tab = 0, perLine = 84;
  // A label without rows is dropped, so two form feeds in a row give no empty picture.
  const auto endLabel = [&] {
    if (!label.rows.empty()) decoded.labels.push_back(std::move(label));
    label = DotPicture{kLabelWriterDots, {}};
  };
  const auto need = [&](std::size_t at, std::size_t count) {
    if (at + count > bytes.size()) decoded.problem = Where(at, "a command cut short");
    return decoded.problem.empty();
  };
  for (std::size_t at = 0; at < bytes.size() && decoded.problem.empty();) {
    const std::uint8_t byte = Byte(bytes, at);
    if (byte == 0x16 || byte == 0x17) {  // SYN, ETB: one dot line
      std::vector<std::uint8_t> row(kLabelWriterDots, 0);
      const int first = tab * 8, dots = perLine * 8;
      // Tab 2 with 84 bytes a line would end at dot 16 + 672 = 688, past the row's 672, so it is
      // refused before a dot is written.
      if (first + dots > kLabelWriterDots) {
        decoded.problem = Where(at, "a line past the head");
        break;
      }
      ++at;
      if (byte == 0x16) {
        if (!need(at, static_cast<std::size_t>(perLine))) break;
        // The highest bit is the leftmost dot: dot 9 is bit 6 of the second byte.
        for (int n = 0; n < dots; ++n) row[first + n] = (Byte(bytes, at + n / 8) >> (7 - n % 8)) & 1;
        at += static_cast<std::size_t>(perLine);
      } else {
        for (int n = 0; n < dots;) {
          // This leaves the inner loop only: the row as far as it was read is still added, and
          // then the problem ends the outer loop.
          if (!need(at, 1)) break;
          const std::uint8_t run = Byte(bytes, at++);
          // The low seven bits hold the run's length less one: 0x83 is four black dots, 0x00 a
          // single white one.
          const int count = (run & 0x7F) + 1;
          if (n + count > dots) {
            decoded.problem = Where(at, "a compressed line longer than its bytes per line");
            break;
          }
          for (int k = 0; k < count; ++k) row[first + n + k] = run >> 7;
          n += count;
        }
      }
      label.rows.push_back(std::move(row));
      continue;
    }
    if (byte != kEsc || !need(at, 2)) {
      if (decoded.problem.empty()) decoded.problem = Where(at, "an unknown byte");
      break;
    }
    const char command = static_cast<char>(bytes[at + 1]);
    switch (command) {
      case '\x1b':  // the ESCs sent to bring the printer in step
        // Only one byte is passed, since the second ESC may begin the next command: 1B 1B 40 is
        // read as a lone ESC and then ESC @.
        at += 1;
        break;
      case 'B':
        if (!need(at, 3)) break;
        tab = Byte(bytes, at + 2);
        at += 3;
        break;
      case 'D':
        if (!need(at, 3)) break;
        perLine = Byte(bytes, at + 2);
        at += 3;
        break;
      case 'L':  // the label's length
      case 'Q':  // the label index
        at += 4;
        break;
      case 'f':  // ESC f 1 n: n lines fed blank
        if (!need(at, 4)) break;
        label.rows.insert(label.rows.end(), Byte(bytes, at + 3), std::vector<std::uint8_t>(kLabelWriterDots, 0));
        at += 4;
        break;
      case 'E':  // form feed
      case 'G':  // short form feed
        endLabel();
        at += 2;
        break;
      case '@': case '*': case 'A': case 'h': case 'i': case 'c': case 'd': case 'e': case 'g':
        at += 2;  // reset, defaults, status, speed, density
        break;
      default:
        decoded.problem = Where(at, std::string("an unknown command ESC ") + command);
    }
  }
  // Rows after the last form feed still make a label, also when a problem stopped the walk.
  endLabel();
  return decoded;
}

DecodedStream BrotherQlLabels(std::string_view bytes) {
  DecodedStream decoded;
  DotPicture label{kBrotherQlDots, {}};
  const auto need = [&](std::size_t at, std::size_t count) {
    if (at + count > bytes.size()) decoded.problem = Where(at, "a command cut short");
    return decoded.problem.empty();
  };
  for (std::size_t at = 0; at < bytes.size() && decoded.problem.empty();) {
    const std::uint8_t byte = Byte(bytes, at);
    if (byte == 0x00) {  // the invalidate bytes
      ++at;
    } else if (byte == 'g') {
      if (!need(at, 3)) break;
      const std::size_t count = Byte(bytes, at + 1) * 256u + Byte(bytes, at + 2);
      at += 3;
      if (!need(at, count)) break;
      if (count * 8 > kBrotherQlDots) {
        decoded.problem = Where(at, "a raster line longer than the head");
        break;
      }
      std::vector<std::uint8_t> row(kBrotherQlDots, 0);
      // Filled from the right to undo the mirroring: the top bit of the first byte lands on dot
      // 719. A line of 10 bytes fills dots 719 down to 640 and leaves the others white.
      for (std::size_t n = 0; n < count * 8; ++n) row[kBrotherQlDots - 1 - n] = (Byte(bytes, at + n / 8) >> (7 - n % 8)) & 1;
      label.rows.push_back(std::move(row));
      at += count;
    } else if (byte == 'Z') {
      label.rows.emplace_back(kBrotherQlDots, 0);
      ++at;
    } else if (byte == 0x0C || byte == 0x1A) {
      // Added even without rows, so a print command alone gives a picture of height 0.
      decoded.labels.push_back(std::move(label));
      label = DotPicture{kBrotherQlDots, {}};
      ++at;
    } else if (byte == 'M') {
      if (!need(at, 2)) break;
      if (Byte(bytes, at + 1) != 0) decoded.problem = Where(at, "compressed raster lines, which are not decoded here");
      at += 2;
    } else if (byte == kEsc && need(at, 2) && bytes[at + 1] == '@') {
      at += 2;
    } else if (byte == kEsc && need(at, 3) && bytes[at + 1] == 'i') {
      // ESC i and a letter: its bytes of parameters.
      const char command = bytes[at + 2];
      std::size_t parameters = 0;
      switch (command) {
        case 'S': parameters = 0; break;                       // status request
        case 'a': case '!': case 'M': case 'A': case 'K': parameters = 1; break;
        case 'd': parameters = 2; break;                       // the feed margin
        case 'z': parameters = 10; break;                      // the print information
        default: decoded.problem = Where(at, std::string("an unknown command ESC i ") + command);
      }
      // An unknown letter leaves the count at 0, so the problem is looked at before the position
      // moves. ESC i z takes 3 + 10 = 13 bytes.
      if (!decoded.problem.empty() || !need(at, 3 + parameters)) break;
      at += 3 + parameters;
    } else {
      decoded.problem = Where(at, "an unknown byte");
    }
  }
  // Such rows are not added to the labels, and an earlier problem is kept rather than replaced by
  // this one.
  if (!label.rows.empty() && decoded.problem.empty()) decoded.problem = "a label that no print command ends";
  return decoded;
}

void WritePbm(const DotPicture& picture, const std::filesystem::path& file) {
  std::ofstream out(file);
  out << "P1\n" << picture.width << ' ' << picture.Height() << '\n';
  for (const std::vector<std::uint8_t>& row : picture.rows) {
    // Written as characters, because a uint8_t sent to the stream would come out as a raw byte. In
    // a PBM file 1 is black, as it is in the picture.
    for (const std::uint8_t dot : row) out << (dot != 0 ? '1' : '0');
    out << '\n';
  }
}

}  // namespace korvan::testing
