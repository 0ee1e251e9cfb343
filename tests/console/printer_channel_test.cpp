// The printer channel's byte stream: line ends, breaks after the 80th
// printable byte, the column rules, opening at the first byte, and where a
// failure leaves the bytes and the column. Byte streams are compared as text
// with control bytes named, so a failure reads as what the printer got.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "console/printer_channel.h"
#include "console/run_time_error.h"
#include "tests/support/fake_host.h"
#include "tests/support/raised_error.h"

namespace korvan {
namespace {

using testing::CapturingPrinter;
using testing::ErrorOf;
using testing::PrinterFailureName;

const std::string kCrLf = "\r\n";

// "Ann<CR><LF>": printable ASCII as it is, control bytes by name, and bytes
// from 127 up by their code.
std::string Shown(const std::string& bytes) {
  static const char* const kControlNames[32] = {"NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL",
                                                "BS",  "TAB", "LF",  "VT",  "FF",  "CR",  "SO",  "SI",
                                                "DLE", "DC1", "DC2", "DC3", "DC4", "NAK", "SYN", "ETB",
                                                "CAN", "EM",  "SUB", "ESC", "FS",  "GS",  "RS",  "US"};
  std::string shown;
  for (char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 32) {
      shown += std::string("<") + kControlNames[b] + ">";
    } else if (b >= 127) {
      // Appended: "<" + std::string draws a false -Wrestrict from GCC 12 at -O3.
      shown += std::string("<").append(std::to_string(b)).append(">");
    } else {
      shown += c;
    }
  }
  return shown;
}

// `length` letters a to z over and over, so a misplaced break shows.
std::string Letters(std::size_t length, char first = 'a') {
  std::string text;
  for (std::size_t i = 0; i < length; ++i) text += static_cast<char>('a' + (first - 'a' + static_cast<int>(i)) % 26);
  return text;
}

class PrinterChannelTest : public ::testing::Test {
 protected:
  int Send(const Text& text) {
    return ErrorOf([&] { channel.SendLine(text); });
  }
  int SendAll(const std::vector<Text>& lines) {
    return ErrorOf([&] { channel.SendLines(lines); });
  }

  CapturingPrinter printer;
  PrinterChannel channel{printer};
};

// ---- The stream of one line, sent from column 0 ----------------------------

struct LengthCase {
  std::size_t length;
  // The printer lines the text makes, each ended by CR LF.
  std::vector<std::size_t> printerLines;
};

void PrintTo(const LengthCase& c, std::ostream* out) { *out << c.length << " letters"; }

class LineLength : public PrinterChannelTest, public ::testing::WithParamInterface<LengthCase> {};

TEST_P(LineLength, BreaksAfterEvery80thByteAndEndsWithCrLf) {
  const LengthCase& c = GetParam();
  const std::string text = Letters(c.length);
  std::string expected;
  std::size_t from = 0;
  for (std::size_t n : c.printerLines) {
    expected += text.substr(from, n) + kCrLf;
    from += n;
  }
  ASSERT_EQ(from, c.length);

  EXPECT_EQ(Send(text), 0);
  EXPECT_EQ(Shown(printer.bytes), Shown(expected));
  EXPECT_EQ(channel.PrinterColumn(), 0);
  EXPECT_EQ(printer.writes, 1);
}

INSTANTIATE_TEST_SUITE_P(
    PrinterChannel, LineLength,
    ::testing::Values(LengthCase{0, {0}}, LengthCase{1, {1}}, LengthCase{79, {79}}, LengthCase{80, {80, 0}},
                      LengthCase{81, {80, 1}}, LengthCase{159, {80, 79}}, LengthCase{160, {80, 80, 0}},
                      LengthCase{161, {80, 80, 1}}, LengthCase{239, {80, 80, 79}}, LengthCase{240, {80, 80, 80, 0}},
                      LengthCase{241, {80, 80, 80, 1}}, LengthCase{255, {80, 80, 80, 15}}),
    [](const auto& test) { return "Length" + std::to_string(test.param.length); });

// ---- What each kind of byte does to the column ----------------------------

struct ByteCase {
  const char* name;
  std::string text;
  std::string expected;
};

void PrintTo(const ByteCase& c, std::ostream* out) { *out << c.name; }

class ByteRules : public PrinterChannelTest, public ::testing::WithParamInterface<ByteCase> {};

TEST_P(ByteRules, SendTheTextAsTheColumnRulesSay) {
  EXPECT_EQ(Send(GetParam().text), 0);
  EXPECT_EQ(Shown(printer.bytes), Shown(GetParam().expected));
  EXPECT_EQ(channel.PrinterColumn(), 0);
}

const std::string kControls = std::string("\x1a\t", 2) + std::string(1, '\0') + "\x07\x1b\x0c\n";

INSTANTIATE_TEST_SUITE_P(
    PrinterChannel, ByteRules,
    ::testing::Values(
        // The CR of the text brings its LF, and the text's own LF follows.
        ByteCase{"CrInTextGivesCrLfLf", "ab\r\ncd", "ab\r\n\ncd\r\n"},
        // The CR starts the count again: 80 letters after it fill a printer line.
        ByteCase{"CrInTextStartsThePrinterLineAgain", Letters(10) + "\r" + Letters(80, 'k'),
                 Letters(10) + "\r\n" + Letters(80, 'k') + kCrLf + kCrLf},
        ByteCase{"ControlBytesSubAndTabPassAndCountForNothing", Letters(40) + kControls + Letters(41, 'o'),
                 Letters(40) + kControls + Letters(40, 'o') + kCrLf + "c" + kCrLf},
        ByteCase{"HighBytesPassAndCount", std::string(79, '\xdb') + "\x80\xff\x7f",
                 std::string(79, '\xdb') + "\x80" + kCrLf + "\xff\x7f" + kCrLf},
        ByteCase{"SpacesCount", std::string(81, ' '), std::string(80, ' ') + kCrLf + " " + kCrLf},
        // 40 letters, one taken away, 41 more: the 80th column is the last letter.
        ByteCase{"BackspaceTakesOneAway", Letters(40) + "\b" + Letters(41, 'o'),
                 Letters(40) + "\b" + Letters(41, 'o') + kCrLf + kCrLf},
        ByteCase{"BackspaceAtColumnZeroTakesNothing", "\b\b" + Letters(81),
                 "\b\b" + Letters(80) + kCrLf + "c" + kCrLf}),
    [](const auto& test) { return std::string(test.param.name); });

// Short lines are copied a word at a time while they are looked at; a CR
// anywhere in any of those words, in a line of any short length, still gets
// its LF, and the lines around it are untouched.
TEST_F(PrinterChannelTest, ACrAnywhereInAShortLineGetsItsLf) {
  for (std::size_t length = 1; length <= 20; ++length) {
    for (std::size_t at = 0; at < length; ++at) {
      std::string text = Letters(length);
      text[at] = '\r';
      CapturingPrinter shortLines;
      PrinterChannel sent{shortLines};
      EXPECT_EQ(ErrorOf([&] { sent.SendLines(std::vector<Text>{"Ann Lee", text, "Oakdale"}); }), 0);
      const std::string expected =
          "Ann Lee" + kCrLf + text.substr(0, at) + kCrLf + text.substr(at + 1) + kCrLf + "Oakdale" + kCrLf;
      EXPECT_EQ(Shown(shortLines.bytes), Shown(expected)) << "a CR at " << at << " of " << length;
    }
  }
}

TEST_F(PrinterChannelTest, ALabelAndItsEmptyLineGoInOneWrite) {
  const std::vector<Text> label = {"Ann Lee", "4 Elm Road", "Oakdale, OH", "", "", ""};
  EXPECT_EQ(SendAll(label), 0);
  EXPECT_EQ(SendAll(label), 0);
  const std::string once = "Ann Lee\r\n4 Elm Road\r\nOakdale, OH\r\n\r\n\r\n\r\n";
  EXPECT_EQ(Shown(printer.bytes), Shown(once + once));
  EXPECT_EQ(printer.writes, 2);
  EXPECT_EQ(printer.opens, 1);
}

TEST_F(PrinterChannelTest, NoLinesSendNothingAndOpenNothing) {
  EXPECT_EQ(SendAll({}), 0);
  EXPECT_FALSE(channel.IsOpen());
  EXPECT_EQ(printer.opens, 0);
  EXPECT_EQ(printer.writes, 0);
}

// ---- Opening at the first byte ---------------------------------------------

TEST_F(PrinterChannelTest, TheFirstLineOpensTheDeviceEvenWhenEmpty) {
  EXPECT_FALSE(channel.IsOpen());
  EXPECT_EQ(printer.opens, 0);
  EXPECT_EQ(Send(""), 0);
  EXPECT_TRUE(channel.IsOpen());
  EXPECT_EQ(Send("x"), 0);
  EXPECT_EQ(printer.opens, 1);
  EXPECT_EQ(Shown(printer.bytes), Shown("\r\nx\r\n"));
}

class FailedOpening : public PrinterChannelTest, public ::testing::WithParamInterface<PrinterFailure> {};

TEST_P(FailedOpening, Raises68SendsNothingAndTriesAgainAtTheNextLine) {
  printer.openFailures = 1;
  printer.openFailure = GetParam();
  EXPECT_EQ(Send("Ann Lee"), kDeviceUnavailable);
  EXPECT_FALSE(channel.IsOpen());
  EXPECT_EQ(printer.writes, 0);
  EXPECT_EQ(channel.PrinterColumn(), 0);

  EXPECT_EQ(Send("Bo Ek"), 0);
  EXPECT_TRUE(channel.IsOpen());
  EXPECT_EQ(printer.opens, 2);
  EXPECT_EQ(Shown(printer.bytes), Shown("Bo Ek\r\n"));
}

INSTANTIATE_TEST_SUITE_P(PrinterChannel, FailedOpening,
                         ::testing::Values(PrinterFailure::kUnavailable, PrinterFailure::kNotReady,
                                           PrinterFailure::kFault, PrinterFailure::kPaperOut, PrinterFailure::kIoError),
                         [](const auto& test) { return PrinterFailureName(test.param); });

// ---- Failures while writing --------------------------------------------------

struct KindCase {
  PrinterFailure failure;
  int number;
};

void PrintTo(const KindCase& c, std::ostream* out) { *out << PrinterFailureName(c.failure) << " raises " << c.number; }

class WriteFailure : public PrinterChannelTest, public ::testing::WithParamInterface<KindCase> {};

TEST_P(WriteFailure, RaisesItsNumberAtTheFailingByte) {
  printer.failAt = 5;
  printer.failure = GetParam().failure;
  EXPECT_EQ(Send("Ann Lee"), GetParam().number);
  EXPECT_EQ(Shown(printer.bytes), "Ann L");
  EXPECT_EQ(channel.PrinterColumn(), 5);
  EXPECT_TRUE(channel.IsOpen());
}

INSTANTIATE_TEST_SUITE_P(PrinterChannel, WriteFailure,
                         ::testing::Values(KindCase{PrinterFailure::kUnavailable, 68},
                                           KindCase{PrinterFailure::kNotReady, 24}, KindCase{PrinterFailure::kFault, 25},
                                           KindCase{PrinterFailure::kPaperOut, 27},
                                           KindCase{PrinterFailure::kIoError, 57}),
                         [](const auto& test) { return PrinterFailureName(test.param.failure); });

struct CutCase {
  const char* name;
  std::vector<Text> lines;
  long long failAt;         // bytes the device takes before it fails
  std::string sentBefore;   // what reached the printer
  int column;               // the column the failure leaves
  Text next;                // the line sent after the failure
  std::string nextSent;     // what that line sends
};

void PrintTo(const CutCase& c, std::ostream* out) { *out << c.name; }

class CutShort : public PrinterChannelTest, public ::testing::WithParamInterface<CutCase> {};

TEST_P(CutShort, KeepsTheColumnOfTheBytesThatWent) {
  const CutCase& c = GetParam();
  printer.failAt = c.failAt;
  EXPECT_EQ(SendAll(c.lines), kOutOfPaper);
  EXPECT_EQ(Shown(printer.bytes), Shown(c.sentBefore));
  EXPECT_EQ(channel.PrinterColumn(), c.column);

  printer.failAt = -1;
  printer.bytes.clear();
  EXPECT_EQ(Send(c.next), 0);
  EXPECT_EQ(Shown(printer.bytes), Shown(c.nextSent));
  EXPECT_EQ(channel.PrinterColumn(), 0);
}

const std::vector<Text> kLabel = {"Ann Lee", "4 Elm Road", "", "", "", ""};

INSTANTIATE_TEST_SUITE_P(
    PrinterChannel, CutShort,
    ::testing::Values(
        // Cut at its 30th byte, a line stands at column 29: 51 more bytes fit.
        CutCase{"At30thByteThen52BytesGetALineEndFirst", {Letters(60)}, 29, Letters(29), 29, Letters(52),
                kCrLf + Letters(52) + kCrLf},
        CutCase{"At30thByteThen51BytesContinueTheLine", {Letters(60)}, 29, Letters(29), 29, Letters(51),
                Letters(51) + kCrLf + kCrLf},
        CutCase{"At30thByteThenAnEmptyLineEndsIt", {Letters(60)}, 29, Letters(29), 29, "", kCrLf},
        // The break after the 80th byte refused: the column stays at 80.
        CutCase{"AtTheBreakThenAnyTextGetsALineEndFirst", {Letters(100)}, 80, Letters(80), 80, "x",
                kCrLf + "x" + kCrLf},
        CutCase{"AtTheLineEndOfTheFirstLine", kLabel, 7, "Ann Lee", 7, Letters(74), kCrLf + Letters(74) + kCrLf},
        // The CR went and set the column to 0; its LF is not made up later.
        CutCase{"BetweenCrAndItsLf", kLabel, 8, "Ann Lee\r", 0, "Bo Ek", "Bo Ek\r\n"},
        CutCase{"AtTheFirstByteOfTheSecondLine", kLabel, 9, "Ann Lee\r\n", 0, Letters(80),
                Letters(80) + kCrLf + kCrLf},
        CutCase{"AtTheCrOfATextThatHoldsOne", {"ab\rcd"}, 2, "ab", 2, Letters(78), Letters(78) + kCrLf + kCrLf},
        CutCase{"AfterAFailureAtTheFirstByte", kLabel, 0, "", 0, "Bo Ek", "Bo Ek\r\n"}),
    [](const auto& test) { return std::string(test.param.name); });

// Takes at most a few bytes a write and reports no failure for the rest.
class TrickleDevice : public PrinterDevice {
 public:
  explicit TrickleDevice(std::size_t most) : most_(most) {}
  PrinterFailure Open() override { return PrinterFailure::kNone; }
  PrinterFailure Write(const char* data, std::size_t size, std::size_t& written) override {
    ++writes;
    written = std::min(size, most_);
    bytes.append(data, written);
    return PrinterFailure::kNone;
  }
  PrinterFailure EndRun(bool) override { return PrinterFailure::kNone; }
  void Close() override {}
  std::string bytes;
  int writes = 0;

 private:
  std::size_t most_;
};

TEST(PrinterChannelPartialWrites, TheRestOfAPartialWriteFollows) {
  TrickleDevice device(7);
  PrinterChannel channel(device);
  channel.SendLines(kLabel);
  EXPECT_EQ(Shown(device.bytes), Shown("Ann Lee\r\n4 Elm Road\r\n\r\n\r\n\r\n\r\n"));
  EXPECT_EQ(device.writes, 5);  // 29 bytes, 7 at a time
  EXPECT_EQ(channel.PrinterColumn(), 0);
}

TEST(PrinterChannelPartialWrites, ADeviceThatTakesNothingWithoutAFailureRaises57) {
  TrickleDevice device(0);
  PrinterChannel channel(device);
  EXPECT_EQ(ErrorOf([&] { channel.SendLine("Ann Lee"); }), kDeviceIoError);
  EXPECT_EQ(channel.PrinterColumn(), 0);
}

// ---- Print runs: gathered into writes of up to 64 KiB ------------------------

// A label of 132 printer bytes whose second line is broken at 80, so that the
// write boundaries fall in every part of it over the copies.
const std::vector<Text> kLongLabel = {"Ann Lee", Letters(100), "Oakdale, OH", "", ""};
std::string LongLabelBytes() {
  return "Ann Lee\r\n" + Letters(80) + "\r\n" + Letters(100).substr(80) + "\r\nOakdale, OH\r\n\r\n\r\n\r\n";
}

// The column the byte rules give after the bytes, from column 0.
int ModelColumn(const std::string& bytes) {
  int column = 0;
  for (char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    if (b >= 32) ++column;
    else if (b == '\r') column = 0;
    else if (b == '\b' && column > 0) --column;
  }
  return column;
}

class PrintRun : public PrinterChannelTest {
 protected:
  // Sends `copies` copies in one run, each marked as a piece; the copy
  // (1-based) during which an error was raised, copies + 1 for one raised at
  // the run's end, 0 for none.
  int RunCopies(int copies, int* raised = nullptr) {
    int at = 0;
    const int number = ErrorOf([&] {
      channel.BeginRun();
      for (int n = 1; n <= copies; ++n) {
        at = n;
        channel.MarkPiece(n);
        channel.SendLines(kLongLabel, 1);
      }
      at = copies + 1;
      channel.EndRun();
      at = 0;
    });
    if (number != 0) channel.AbandonRun();
    if (raised) *raised = at;
    return number;
  }
};

TEST_F(PrintRun, GathersTheCopiesIntoWritesOf64KiBAndSendsTheRestAtTheEnd) {
  const int copies = 2000;  // 264,000 bytes: four whole writes and a part
  int raised = -1;
  EXPECT_EQ(RunCopies(copies, &raised), 0);
  EXPECT_EQ(raised, 0);
  std::string expected;
  for (int n = 0; n < copies; ++n) expected += LongLabelBytes();
  EXPECT_TRUE(printer.bytes == expected);
  EXPECT_EQ(printer.writes, 5);
  EXPECT_EQ(printer.largestWrite, kPrinterWriteSize);
  EXPECT_EQ(printer.opens, 1);
  EXPECT_EQ(printer.jobs.size(), 1u);
  EXPECT_EQ(channel.PrinterColumn(), 0);
}

TEST_F(PrintRun, TheFirstLineOfARunOpensTheDeviceAndAFailedOpeningSendsNothing) {
  printer.openFailures = 1;
  int raised = -1;
  EXPECT_EQ(RunCopies(3, &raised), kDeviceUnavailable);
  // At the first copy, as a printer that is not there shows at once.
  EXPECT_EQ(raised, 1);
  EXPECT_EQ(channel.FailedPiece(), 1);
  EXPECT_EQ(printer.writes, 0);
  EXPECT_TRUE(printer.jobs.empty()) << "a run that opened nothing has no job to end";
  EXPECT_EQ(RunCopies(1), 0);
  EXPECT_EQ(printer.bytes, LongLabelBytes());
}

TEST_F(PrintRun, ARunWithoutBytesOpensNothingAndEndsNoJob) {
  EXPECT_EQ(RunCopies(0), 0);
  EXPECT_EQ(printer.opens, 0);
  EXPECT_TRUE(printer.jobs.empty());
  EXPECT_FALSE(channel.IsOpen());
}

TEST_F(PrintRun, EachRunIsAJobOfADeviceThatMakesOneARun) {
  printer.oneJobPerRun = true;
  EXPECT_EQ(RunCopies(2), 0);
  EXPECT_EQ(RunCopies(1), 0);
  ASSERT_EQ(printer.jobs.size(), 2u);
  EXPECT_EQ(printer.jobs[0], LongLabelBytes() + LongLabelBytes());
  EXPECT_EQ(printer.jobs[1], LongLabelBytes());
  EXPECT_EQ(printer.opens, 2);
  EXPECT_EQ(printer.abandoned, (std::vector<bool>{false, false}));
}

TEST_F(PrintRun, AJobThatFailsRaises57AtTheRunsEndWithEveryByteSent) {
  printer.oneJobPerRun = true;
  printer.jobFailure = PrinterFailure::kIoError;
  int raised = -1;
  EXPECT_EQ(RunCopies(3, &raised), kDeviceIoError);
  EXPECT_EQ(raised, 4);
  EXPECT_EQ(channel.FailedPiece(), std::nullopt) << "no byte failed";
  EXPECT_EQ(printer.bytes, LongLabelBytes() + LongLabelBytes() + LongLabelBytes());
  EXPECT_EQ(printer.abandoned, (std::vector<bool>{false})) << "the job was ended once, at the run's end";
  EXPECT_FALSE(channel.InRun());
}

TEST_F(PrintRun, AbandoningDropsWhatWasGatheredAndEndsTheJob) {
  printer.oneJobPerRun = true;
  channel.BeginRun();
  channel.SendLine("Ann");
  EXPECT_EQ(channel.PrinterColumn(), 0);
  channel.SendLines(std::vector<Text>{Letters(30)});
  channel.AbandonRun();
  EXPECT_EQ(printer.bytes, "");
  EXPECT_EQ(printer.abandoned, (std::vector<bool>{true}));
  EXPECT_EQ(channel.PrinterColumn(), 0);
  // Abandoning again, or outside a run, does nothing.
  channel.AbandonRun();
  EXPECT_EQ(printer.jobs.size(), 1u);
}

TEST_F(PrintRun, SendGatheredHandsEverythingOverBeforeAnErrorFromElsewhere) {
  printer.oneJobPerRun = true;
  channel.BeginRun();
  channel.SendLines(kLongLabel, 1);
  EXPECT_EQ(printer.bytes, "");
  channel.SendGathered();
  EXPECT_EQ(printer.bytes, LongLabelBytes());
  channel.AbandonRun();
  EXPECT_EQ(printer.jobs, (std::vector<std::string>{LongLabelBytes()}));
  EXPECT_EQ(printer.abandoned, (std::vector<bool>{true}));
}

// ---- Lines a flow forms itself --------------------------------------------

// Forms copies of `bytes` in the channel's room until they reach its end,
// the last one crossing it as a flow may; the bytes formed.
std::size_t FormCopies(PrinterChannel& channel, const std::string& bytes) {
  const std::span<char> room = channel.RoomForLines();
  std::size_t formed = 0;
  while (formed < room.size()) {
    EXPECT_LE(formed + bytes.size(), room.size() + kPrinterRoomPastWrite);
    bytes.copy(room.data() + formed, bytes.size());
    formed += bytes.size();
  }
  channel.SendFormedLines(formed);
  return formed;
}

TEST_F(PrintRun, FormedLinesFillTheWriteBeingGatheredAndGoAsSentLinesWould) {
  const std::string label = "Ann Lee\r\n4 Elm Road\r\nOakdale, OH\r\n\r\n\r\n\r\n";
  channel.BeginRun();
  channel.SendLines(kLongLabel, 1);
  EXPECT_EQ(channel.RoomForLines().size(), kPrinterWriteSize - LongLabelBytes().size())
      << "the room ends where the write being gathered does";
  std::string expected = LongLabelBytes();
  for (int fill = 0; fill < 3; ++fill) {
    const std::size_t formed = FormCopies(channel, label);
    for (std::size_t n = 0; n < formed / label.size(); ++n) expected += label;
    // Each filled write has gone, the label that crossed its end in part.
    EXPECT_EQ(printer.bytes.size(), (fill + 1) * kPrinterWriteSize);
    channel.SendLines(kLongLabel, 1);
    expected += LongLabelBytes();
  }
  channel.EndRun();
  EXPECT_TRUE(printer.bytes == expected);
  EXPECT_EQ(printer.writes, 4);
  EXPECT_EQ(printer.largestWrite, kPrinterWriteSize);
  EXPECT_EQ(channel.PrinterColumn(), 0);
}

TEST_F(PrinterChannelTest, FormedLinesOutsideARunGoAtOnce) {
  const std::span<char> room = channel.RoomForLines();
  ASSERT_EQ(room.size(), kPrinterWriteSize);
  EXPECT_EQ(printer.opens, 1) << "the room is given with the device open, as for a line sent";
  std::string("Bo Ek\r\n").copy(room.data(), 7);
  channel.SendFormedLines(7);
  EXPECT_EQ(printer.bytes, "Bo Ek\r\n");
  EXPECT_EQ(printer.writes, 1);
}

TEST_F(PrinterChannelTest, NoRoomForFormedLinesUntilALineCutShortIsEnded) {
  printer.openFailures = 1;
  EXPECT_EQ(ErrorOf([&] { channel.RoomForLines(); }), kDeviceUnavailable);
  printer.failAt = 3;
  EXPECT_EQ(Send("Ann Lee"), kOutOfPaper);
  ASSERT_EQ(channel.PrinterColumn(), 3);
  printer.failAt = -1;
  EXPECT_TRUE(channel.RoomForLines().empty()) << "formed lines begin at column 0";
  EXPECT_EQ(Send("x"), 0);
  EXPECT_FALSE(channel.RoomForLines().empty());
  EXPECT_EQ(printer.bytes, "Annx\r\n");
}

TEST_F(PrinterChannelTest, OutsideARunABigSendGoesAtOnceInWritesOf64KiB) {
  std::vector<Text> lines(1000, Letters(100));
  EXPECT_EQ(SendAll(lines), 0);
  EXPECT_EQ(printer.bytes.size(), 1000u * 104);
  EXPECT_EQ(printer.writes, 2);
  EXPECT_EQ(printer.largestWrite, kPrinterWriteSize);
}

struct BoundaryCase {
  const char* name;
  long long failAt;
};

void PrintTo(const BoundaryCase& c, std::ostream* out) { *out << c.name; }

class WriteBoundary : public PrintRun, public ::testing::WithParamInterface<BoundaryCase> {};

TEST_P(WriteBoundary, AFailureStandsAtItsByteOnEitherSideOfAWrite) {
  const long long failAt = GetParam().failAt;
  const int copies = 2000;
  printer.oneJobPerRun = true;
  printer.failAt = failAt;
  printer.failure = PrinterFailure::kPaperOut;
  int raised = -1;
  EXPECT_EQ(RunCopies(copies, &raised), kOutOfPaper);
  std::string stream;
  for (int n = 0; n < copies; ++n) stream += LongLabelBytes();
  const std::string sent = stream.substr(0, static_cast<std::size_t>(failAt));
  // The bytes before it went, nothing after it.
  EXPECT_TRUE(printer.bytes == sent) << printer.bytes.size() << " bytes sent";
  EXPECT_EQ(channel.PrinterColumn(), ModelColumn(sent));
  // Raised by the copy that made the write holding the failing byte full,
  // or at the run's end for the last write.
  const std::size_t write = static_cast<std::size_t>(failAt) / kPrinterWriteSize;
  const std::size_t filledBy = ((write + 1) * kPrinterWriteSize + LongLabelBytes().size() - 1) / LongLabelBytes().size();
  EXPECT_EQ(raised, std::min(static_cast<int>(filledBy), copies + 1));
  // The copy that holds the failing byte, which the raising copy may be far
  // past: where the flow's progress must stand.
  EXPECT_EQ(channel.FailedPiece(), static_cast<int>(failAt / static_cast<long long>(LongLabelBytes().size())) + 1);
  // The job was abandoned, and the next line goes on from that column.
  EXPECT_EQ(printer.abandoned, (std::vector<bool>{true}));
  printer.failAt = -1;
  printer.bytes.clear();
  EXPECT_EQ(Send(Letters(60)), 0);
  const std::string next = (ModelColumn(sent) > 20 ? kCrLf : "") + Letters(60);
  EXPECT_EQ(Shown(printer.bytes.substr(0, next.size())), Shown(next));
}

INSTANTIATE_TEST_SUITE_P(
    PrintRun, WriteBoundary,
    ::testing::Values(BoundaryCase{"FirstByte", 0}, BoundaryCase{"LastByteOfTheFirstWrite", 65535},
                      BoundaryCase{"FirstByteOfTheSecondWrite", 65536},
                      BoundaryCase{"SecondByteOfTheSecondWrite", 65537},
                      BoundaryCase{"LastByteOfTheSecondWrite", 131071},
                      BoundaryCase{"FirstByteOfTheThirdWrite", 131072},
                      // 264,000 bytes: the fifth write is sent at the run's end.
                      BoundaryCase{"LastByteOfTheFourthWrite", 262143},
                      BoundaryCase{"FirstByteOfTheLastWrite", 262144},
                      BoundaryCase{"LastByteOfTheRun", 263999},
                      // The first and last bytes of a copy inside a write.
                      BoundaryCase{"FirstByteOfTheThirdCopy", 264}, BoundaryCase{"LastByteOfTheThirdCopy", 395}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(PrintRun, APieceLeftUnmarkedBelongsToThePieceBeforeIt) {
  printer.failAt = 40;
  EXPECT_EQ(ErrorOf([&] {
              channel.BeginRun();
              channel.MarkPiece(7);
              channel.SendLines(std::vector<Text>{Letters(30)});
              channel.SendLines(std::vector<Text>{Letters(30)});
              channel.EndRun();
            }),
            kOutOfPaper);
  EXPECT_EQ(channel.FailedPiece(), 7);
  channel.AbandonRun();
  // A run that marks nothing has no piece to tell.
  printer.failAt = static_cast<long long>(printer.bytes.size()) + 3;
  EXPECT_EQ(RunCopies(0), 0);
  EXPECT_EQ(ErrorOf([&] {
              channel.BeginRun();
              channel.SendLine("Ann Lee");
              channel.EndRun();
            }),
            kOutOfPaper);
  EXPECT_EQ(channel.FailedPiece(), std::nullopt);
}

// Before every call that may wait for the device the channel lets the
// console show a picture held back, and not before one that does not.
TEST(PrinterChannelWaits, TheHookRunsBeforeEveryWriteAndTheRunsEnd) {
  CapturingPrinter printer;
  printer.oneJobPerRun = true;
  std::vector<std::string> calls;
  PrinterChannel channel(printer, [&] { calls.push_back("hook"); });
  printer.atWrite = [&](std::size_t) { calls.push_back("write"); };
  printer.atEndRun = [&](bool) { calls.push_back("end"); };
  channel.BeginRun();
  for (int n = 0; n < 1000; ++n) channel.SendLines(kLongLabel, 1);  // 132,000 bytes: two whole writes
  channel.EndRun();
  EXPECT_EQ(calls, (std::vector<std::string>{"hook", "write", "hook", "write", "hook", "write", "hook", "end"}));
  calls.clear();
  channel.SendLine("Ann Lee");
  EXPECT_EQ(calls, (std::vector<std::string>{"hook", "write"})) << "a line outside a run is a write too";
}

// ---- Closing -----------------------------------------------------------------

TEST_F(PrinterChannelTest, CloseClosesAnOpenDeviceOnceAndSendsNothing) {
  channel.Close();
  EXPECT_EQ(printer.closes, 0);
  EXPECT_EQ(Send("x"), 0);
  const std::string sent = printer.bytes;
  channel.Close();
  channel.Close();
  EXPECT_EQ(printer.closes, 1);
  EXPECT_FALSE(channel.IsOpen());
  EXPECT_EQ(printer.bytes, sent);
}

}  // namespace
}  // namespace korvan
