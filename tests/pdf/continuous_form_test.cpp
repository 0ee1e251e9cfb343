// The form of labels as a text printer prints on it: where each byte's glyph
// lands (label, line, column), what is cut at the label's edge, and that the
// chunks the bytes come in change nothing.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pdf/continuous_form.h"

namespace korvan {
namespace {

// Writes what reaches the canvas in words: "[0] 0:0 Ann" is label 0 started,
// then "Ann" on its line 0 from column 0. Bytes outside printable ASCII
// show as <code>.
class RecordingCanvas : public FormCanvas {
 public:
  bool StartLabel(std::int64_t label) override {
    if (!log.empty()) log += " | ";
    // Appended throughout: GCC 12 at -O3 warns falsely (-Wrestrict) on a
    // literal + std::string.
    log.append("[").append(std::to_string(label)).append("]");
    return startsBeforeFailure-- != 0;
  }
  bool PrintText(int line, int column, std::string_view bytes) override {
    log.append(" ").append(std::to_string(line)).append(":").append(std::to_string(column)).append(" ");
    for (const char c : bytes) {
      const auto code = static_cast<unsigned char>(c);
      log += code >= 32 && code < 127 ? std::string(1, c) : std::string("<").append(std::to_string(code)).append(">");
    }
    return true;
  }
  std::string log;
  int startsBeforeFailure = -1;  // -1: never fails
};

std::string Printed(const std::string& bytes, int columns = 35, std::size_t chunk = 0) {
  RecordingCanvas canvas;
  ContinuousForm form(columns, canvas);
  if (chunk == 0) chunk = bytes.size() + 1;
  for (std::size_t at = 0; at < bytes.size(); at += chunk) {
    const std::size_t size = std::min(chunk, bytes.size() - at);
    EXPECT_EQ(form.Feed(bytes.data() + at, size), size);
  }
  form.Flush();
  return canvas.log + " (" + std::to_string(form.LabelsUsed()) + " used)";
}

std::string Label(const std::string& l1, const std::string& l2 = "", const std::string& l3 = "",
                  const std::string& l4 = "", const std::string& l5 = "") {
  return l1 + "\r\n" + l2 + "\r\n" + l3 + "\r\n" + l4 + "\r\n" + l5 + "\r\n\r\n";
}

struct FormCase {
  const char* name;
  std::string bytes;
  std::string expected;
  int columns = 35;
};

TEST(ContinuousFormTest, BytesActAsOnAContinuousFormTextPrinter) {
  const std::vector<FormCase> cases = {
      {"nothing uses no label", "", " (0 used)"},
      {"the example label", Label("Ann Lee", "4 Elm Road", "Oakdale, OH"),
       "[0] 0:0 Ann Lee 1:0 4 Elm Road 2:0 Oakdale, OH (1 used)"},
      {"six lines are one label; the next starts only with its first byte", Label("A") + Label("B"),
       "[0] 0:0 A | [1] 0:0 B (2 used)"},
      {"an empty label still uses its place", Label("") + Label("B"), "[0] | [1] 0:0 B (2 used)"},
      {"leading spaces keep their columns", Label("Bo Ek", "  PO Box 7"), "[0] 0:0 Bo Ek 1:0   PO Box 7 (1 used)"},
      {"a line is cut at the label's edge", std::string(40, 'x') + "\r\n",
       "[0] 0:0 " + std::string(35, 'x') + " (1 used)"},
      {"a wider label takes more", std::string(45, 'x') + "\r\n", "[0] 0:0 " + std::string(40, 'x') + " (1 used)", 40},
      {"a line of 80 and the channel's break make 7 lines: the last falls on the next label",
       std::string(80, 'x') + "\r\n\r\n" + "b\r\nc\r\nd\r\ne\r\n\r\n" + "next\r\n",
       "[0] 0:0 " + std::string(35, 'x') + " 2:0 b 3:0 c 4:0 d 5:0 e | [1] 1:0 next (2 used)"},
      {"CR goes back to column 0 and overprints", "abc\rX\r\n", "[0] 0:0 abc 0:0 X (1 used)"},
      {"LF goes down a line and not back", "ab\ncd\r\n", "[0] 0:0 ab 1:2 cd (1 used)"},
      {"CR LF LF leaves an empty line", "a\r\n\nb\r\n", "[0] 0:0 a 2:0 b (1 used)"},
      {"a tab goes to the next multiple of 8", "a\tb\t\tc\r\n", "[0] 0:0 a 0:8 b 0:24 c (1 used)"},
      {"a tab from a multiple of 8 goes a whole stop", "12345678\tx\r\n", "[0] 0:0 12345678 0:16 x (1 used)"},
      {"a tab past the edge cuts what follows", "\t\t\t\tabcdef\r\n", "[0] 0:32 abc (1 used)"},
      {"backspace goes one back, not before column 0", "ab\bc\b\b\b\bd\r\n", "[0] 0:0 ab 0:1 c 0:0 d (1 used)"},
      {"a form feed goes to the top of the next label", "a\fb\r\n", "[0] 0:0 a | [1] 0:1 b (2 used)"},
      {"other control bytes do nothing but use the label", std::string("a\x01\x1b\x1a" "b\x00", 6),
       "[0] 0:0 ab (1 used)"},
      {"codes 127 to 255 print", "\x7f\x80\xdb\xff\r\n", "[0] 0:0 <127><128><219><255> (1 used)"},
      {"bytes after the last line end use the next label", Label("A") + std::string(1, '\0'), "[0] 0:0 A | [1] (2 used)"},
  };
  for (const FormCase& c : cases) {
    EXPECT_EQ(Printed(c.bytes, c.columns), c.expected) << c.name;
  }
}

TEST(ContinuousFormTest, ChunksOfAnySizeGiveTheSameText) {
  std::string bytes;
  for (int n = 0; n < 5; ++n) bytes += Label("Label " + std::to_string(n), "a\tb", std::string(50, 'x'), "ab\bc");
  const std::string whole = Printed(bytes);
  for (std::size_t chunk : {1u, 2u, 3u, 7u, 64u}) EXPECT_EQ(Printed(bytes, 35, chunk), whole) << "chunk " << chunk;
}

TEST(ContinuousFormTest, ACanvasThatFailsStopsTheFormAtTheByteThatFoundIt) {
  RecordingCanvas canvas;
  canvas.startsBeforeFailure = 1;  // the second label fails to start
  ContinuousForm form(35, canvas);
  const std::string bytes = Label("A") + Label("B");
  // The failing byte is the first of the second label: 9 bytes in.
  EXPECT_EQ(form.Feed(bytes.data(), bytes.size()), Label("A").size());
  EXPECT_EQ(canvas.log, "[0] 0:0 A | [1]");
}

}  // namespace
}  // namespace korvan
