// The marks of a read window and the scan of its plain lines: the marks as
// their rule states them, byte by byte, for the fast marking and the plain
// one alike; the scan's lines as the reading rule would take them, and no
// line where the rule would do anything else.

#include "files/plain_lines.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/files/visible_bytes.h"

namespace korvan {
namespace {

using testing::VisibleBytes;
using testing::VisibleList;

// A window as the file slot holds one: its bytes, then kWindowSpare bytes of
// what an earlier window left (LFs and quotes among them).
std::vector<char> Window(const std::string& bytes, const std::string& spare = "\n\"\r\n\"x\"\r\n") {
  std::vector<char> window(bytes.begin(), bytes.end());
  for (std::size_t i = 0; i < kWindowSpare; ++i) window.push_back(spare[i % spare.size()]);
  return window;
}

struct Marks {
  std::vector<std::uint64_t> lineEnds, stray;
};

// The marks as their rule says, a byte at a time from the definition.
Marks ModelMarks(const std::string& bytes) {
  const std::size_t size = bytes.size();
  Marks marks{std::vector<std::uint64_t>(MarkWords(size)), std::vector<std::uint64_t>(MarkWords(size))};
  const auto lf = [&](std::size_t i) { return i < size && bytes[i] == '\n'; };
  for (std::size_t i = 0; i < 64 * MarkWords(size); ++i) {
    bool stray = true;  // past the end
    if (i < size) {
      const auto b = static_cast<unsigned char>(bytes[i]);
      const bool odd = b < 32 || b == '"';
      stray = odd && !lf(i) && !lf(i + 1) && !lf(i + 2) && !(i > 0 && lf(i - 1));
    }
    if (lf(i)) marks.lineEnds[i / 64] |= std::uint64_t{1} << (i % 64);
    if (stray) marks.stray[i / 64] |= std::uint64_t{1} << (i % 64);
  }
  return marks;
}

Marks MarksBy(Marking marking, const std::string& bytes) {
  const std::vector<char> window = Window(bytes);
  // Filled with what an earlier window left, so a word not written shows.
  Marks marks{std::vector<std::uint64_t>(MarkWords(bytes.size()), 0x5555),
              std::vector<std::uint64_t>(MarkWords(bytes.size()), 0x5555)};
  MarkLinesBy(marking, window.data(), bytes.size(), marks.lineEnds.data(), marks.stray.data());
  return marks;
}

const char* NameOf(Marking marking) {
  switch (marking) {
    case Marking::kBytewise: return "bytewise";
    case Marking::kSse2: return "SSE2";
    case Marking::kAvx2: return "AVX2";
  }
  return "?";
}

// Windows of every length up to a few words, of the bytes each test of the
// rule turns on: the odd bytes, their neighbours in value (space, '!', '#'),
// bytes from 128 up, and plain letters, so that LFs fall at every place in a
// word and next to its edges.
std::vector<std::string> MarkedWindows() {
  const std::string alphabet = std::string("\n\r\"\0\x1A\t !#\x1F\x80\xA2\xFFxy", 16);
  std::vector<std::string> windows = {"", "\n", "\"\r\n", std::string(64, '\n'), std::string(64, '"'),
                                      std::string(63, 'x') + "\n\"", std::string(62, 'x') + "\r\n\"x\"\r\n"};
  std::uint32_t state = 12345;
  for (std::size_t size = 1; size <= 200; ++size) {
    std::string bytes;
    for (std::size_t i = 0; i < size; ++i) {
      state = state * 1664525u + 1013904223u;
      // Letters most of the time, so plain lines and stray bytes both occur.
      const std::uint32_t pick = state >> 24;
      bytes += pick < 160 ? 'x' : alphabet[pick % alphabet.size()];
    }
    windows.push_back(bytes);
  }
  return windows;
}

TEST(LineMarks, EveryByteIsMarkedAsTheRuleSaysByEveryWayOfMarking) {
  for (const Marking marking : {Marking::kBytewise, Marking::kSse2, Marking::kAvx2}) {
    if (!MarkingAvailable(marking)) {
      std::printf("marking %s: not on this processor\n", NameOf(marking));
      continue;
    }
    for (const std::string& bytes : MarkedWindows()) {
      const Marks model = ModelMarks(bytes);
      const Marks marks = MarksBy(marking, bytes);
      EXPECT_EQ(marks.lineEnds, model.lineEnds) << NameOf(marking) << " " << VisibleBytes(bytes);
      EXPECT_EQ(marks.stray, model.stray) << NameOf(marking) << " " << VisibleBytes(bytes);
    }
  }
}

TEST(LineMarks, TheFirstStrayByteIsFoundFromAnyPlaceAndPastTheEndWhenThereIsNone) {
  const std::string bytes = "\"a\"\r\n\"b\tc\"d\"\r\n" + std::string(100, 'x');
  const Marks marks = MarksBy(Marking::kBytewise, bytes);
  EXPECT_EQ(FirstStrayByte(marks.stray.data(), 1), 7u) << "the tab";
  EXPECT_EQ(FirstStrayByte(marks.stray.data(), 7), 7u);
  EXPECT_EQ(FirstStrayByte(marks.stray.data(), 8), 9u) << "the quote inside";
  EXPECT_EQ(FirstStrayByte(marks.stray.data(), 10), bytes.size()) << "the closing quote, CR and LF are not stray";
}

struct ScanCase {
  const char* name;
  std::string bytes;
  std::size_t from;
  std::size_t group;  // lines asked for at a time
  std::vector<std::string> texts;
  std::size_t position;  // where the next field begins after them
};

void PrintTo(const ScanCase& c, std::ostream* os) { *os << c.name << " " << VisibleBytes(c.bytes); }

class PlainLineScanning : public ::testing::TestWithParam<ScanCase> {};

TEST_P(PlainLineScanning, GivesTheCommonLinesAndStopsBeforeAnyOther) {
  const ScanCase& c = GetParam();
  const std::vector<char> window = Window(c.bytes);
  Marks marks{std::vector<std::uint64_t>(MarkWords(c.bytes.size())), std::vector<std::uint64_t>(MarkWords(c.bytes.size()))};
  MarkLines(window.data(), c.bytes.size(), marks.lineEnds.data(), marks.stray.data());
  PlainLineScan scan(window.data(), c.bytes.size(), marks.lineEnds.data(), FirstStrayByte(marks.stray.data(), c.from + 1),
                     c.from, 80);
  std::vector<std::string> texts;
  std::vector<std::string_view> group;
  const auto take = [&](std::string_view text) {
    EXPECT_GE(text.data(), window.data());
    EXPECT_LE(text.data() + text.size() + kWindowSpare, window.data() + window.size()) << "the spare after a text";
    group.push_back(text);
  };
  // A group not taken whole may have been handed in part: it is dropped.
  for (; scan.Next(c.group, take); group.clear()) texts.insert(texts.end(), group.begin(), group.end());
  EXPECT_EQ(VisibleList(texts), VisibleList(c.texts));
  EXPECT_EQ(scan.Position(), c.position);
}

std::string Quoted(const std::string& text) { return "\"" + text + "\"\r\n"; }

// Lines of 0 to 70 bytes, so their LFs fall at every place in the marks'
// words, a word holds many LFs or none, and a text crosses a word's edge.
std::string EveryLength() {
  std::string bytes;
  for (std::size_t size = 0; size <= 70; ++size) bytes += Quoted(std::string(size, static_cast<char>('a' + size % 26)));
  return bytes + Quoted("") + Quoted("") + Quoted("") + Quoted("") + Quoted("") + Quoted("") + Quoted("");
}
std::vector<std::string> EveryLengthTexts() {
  std::vector<std::string> texts;
  for (std::size_t size = 0; size <= 70; ++size) texts.emplace_back(size, static_cast<char>('a' + size % 26));
  texts.insert(texts.end(), 7, "");
  return texts;
}

const std::string kTwo = Quoted("Ann Lee") + Quoted("");

INSTANTIATE_TEST_SUITE_P(
    Lines, PlainLineScanning,
    ::testing::Values(
        ScanCase{"short and empty lines", Quoted("") + Quoted("a") + Quoted("Ann Lee"), 0, 1, {"", "a", "Ann Lee"}, 20},
        ScanCase{"every length, across the words of the marks", EveryLength(), 0, 1, EveryLengthTexts(),
                 EveryLength().size()},
        ScanCase{"bytes from 128 up are plain", Quoted("\x80\xDB\xFF") + Quoted("Z"), 0, 1, {"\x80\xDB\xFF", "Z"}, 12},
        ScanCase{"79 bytes are taken, 80 are not", Quoted(std::string(79, 'w')) + Quoted(std::string(80, 'w')), 0, 1,
                 {std::string(79, 'w')}, 83},
        ScanCase{"a quote inside", kTwo + Quoted("He said \"hi\""), 0, 1, {"Ann Lee", ""}, 15},
        ScanCase{"a NUL inside", kTwo + Quoted(std::string("a\0b", 3)), 0, 1, {"Ann Lee", ""}, 15},
        ScanCase{"an end mark inside", kTwo + Quoted("a\x1A"), 0, 1, {"Ann Lee", ""}, 15},
        ScanCase{"a tab inside", kTwo + Quoted("a\tb"), 0, 1, {"Ann Lee", ""}, 15},
        ScanCase{"a CR LF inside the quotes, one field", kTwo + Quoted("\r\n") + Quoted("x"), 0, 1, {"Ann Lee", ""}, 15},
        ScanCase{"a CR LF inside a text", kTwo + Quoted("ab\r\ncd"), 0, 1, {"Ann Lee", ""}, 15},
        ScanCase{"a lone quote line", kTwo + "\"\r\n" + Quoted("x"), 0, 1, {"Ann Lee", ""}, 15},
        ScanCase{"a LF alone ends the line", kTwo + "\"a\"\n" + Quoted("x"), 0, 1, {"Ann Lee", ""}, 15},
        ScanCase{"a space after the quote", kTwo + "\"a\" \r\n" + Quoted("x"), 0, 1, {"Ann Lee", ""}, 15},
        ScanCase{"two fields on a line", kTwo + "\"a\",\"b\"\r\n", 0, 1, {"Ann Lee", ""}, 15},
        ScanCase{"an unquoted field", kTwo + "a\r\n" + Quoted("x"), 0, 1, {"Ann Lee", ""}, 15},
        ScanCase{"a space before the quote", kTwo + " \"a\"\r\n", 0, 1, {"Ann Lee", ""}, 15},
        ScanCase{"an end mark after a line", kTwo + "\x1A" + Quoted("x"), 0, 1, {"Ann Lee", ""}, 15},
        ScanCase{"the window ends inside a text", kTwo + "\"Oakd", 0, 1, {"Ann Lee", ""}, 15},
        ScanCase{"the window ends between CR and LF", kTwo + "\"a\"\r", 0, 1, {"Ann Lee", ""}, 15},
        ScanCase{"a group is taken whole or not at all", kTwo + kTwo + Quoted("a") + Quoted("a\tb"), 0, 2,
                 {"Ann Lee", "", "Ann Lee", ""}, 30},
        ScanCase{"a field after a comma begins a scan", "\"x\",\"a\"\r\n" + Quoted("b"), 4, 1, {"a", "b"}, 14},
        ScanCase{"a stray byte before the start is no concern", Quoted("a\tb") + Quoted("c"), 7, 1, {"c"}, 12},
        ScanCase{"a start that is no quote gives nothing", Quoted("a") + Quoted("c"), 1, 1, {}, 1},
        ScanCase{"nothing in an empty window", "", 0, 1, {}, 0}));

}  // namespace
}  // namespace korvan
