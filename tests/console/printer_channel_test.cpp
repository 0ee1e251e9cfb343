// The printer channel's byte stream: line ends, breaks after the 80th
// printable byte, the column rules, opening at the first byte, and where a
// failure leaves the bytes and the column. Byte streams are compared as text
// with control bytes named, so a failure reads as what the printer got.

#include <gtest/gtest.h>

#include <algorithm>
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
