// What a file is, told by its first bytes alone.

#include "convert/input_kind.h"

#include <gtest/gtest.h>

namespace korvan {
namespace {

struct KindCase {
  const char* name;
  std::string start;
  // What the caller asks for; readAs is what must come back. They differ where a byte-order mark
  // decides: nothing given, UTF-16 read.
  std::string encoding;  // --encoding
  InputKind::Format format;
  std::string readAs;       // the encoding it is read in
  std::string refusedWith;  // the start of the refusal, or empty
};

class RecogniseInputTest : public ::testing::TestWithParam<KindCase> {};

TEST_P(RecogniseInputTest, TellsTheKindByTheContent) {
  const KindCase& c = GetParam();
  const InputKind kind = RecogniseInput(c.start, c.encoding);
  // Only the start of the refusal is compared. An empty refusedWith makes this hold for any
  // refusal, so the next check is the one that catches a file refused by mistake.
  EXPECT_EQ(kind.refusal.substr(0, c.refusedWith.size()), c.refusedWith);
  EXPECT_EQ(kind.refusal.empty(), c.refusedWith.empty()) << kind.refusal;
  // For a refused file the format is not compared, so the kCsv in those cases is only a filler.
  if (c.refusedWith.empty()) {
    EXPECT_EQ(kind.format, c.format);
  }
  EXPECT_EQ(kind.encoding, c.readAs);
}

// Right for ASCII text only, where the high byte of each character is zero.
std::string Utf16Le(std::string_view text) {
  std::string bytes = "\xFF\xFE";
  for (char c : text) {
    bytes += c;
    bytes += '\0';
  }
  return bytes;
}

constexpr auto kCsv = InputKind::Format::kCsv;
constexpr auto kVcard = InputKind::Format::kVcard;

// The mark and "BEGIN" are two literals because B and E are hex digits: in one literal, \xBF would
// take them in. The lengths 12 and 8 keep the NUL bytes, at which a plain literal would end. The
// vCard cases show that blank lines, case and a byte-order mark before BEGIN do not matter.
INSTANTIATE_TEST_SUITE_P(
    Starts, RecogniseInputTest,
    ::testing::Values(KindCase{"Csv", "Name,Street\r\n", "", kCsv, "", ""},
                      KindCase{"Vcard", "BEGIN:VCARD\r\nVERSION:3.0\r\n", "", kVcard, "", ""},
                      KindCase{"VcardInAnyCaseAfterBlankLines", "\r\n  begin:vcard\n", "", kVcard, "", ""},
                      // A byte-order mark is no text of the file.
                      KindCase{"VcardAfterAUtf8ByteOrderMark", "\xEF\xBB\xBF" "BEGIN:VCARD\r\n", "", kVcard, "", ""},
                      KindCase{"VcardInUtf16WithItsMark", Utf16Le("BEGIN:VCARD\r\n"), "", kVcard, "UTF-16", ""},
                      KindCase{"VcardInTheEncodingGiven", "BEGIN:VCARD\r\nFN:Zo\xEB\r\n", "ISO-8859-1", kVcard, "ISO-8859-1", ""},
                      KindCase{"Utf16WithoutItsMark", std::string("A\0n\0n\0,\0L\0e\0", 12), "", kCsv, "",
                               "looks like UTF-16 text without a byte-order mark: give --encoding UTF-16LE"},
                      KindCase{"NulBytes", std::string(8, '\0'), "", kCsv, "", "holds NUL bytes"},
                      KindCase{"Pdf", "%PDF-1.7\n", "", kCsv, "", "is a PDF document"},
                      KindCase{"Zip", "PK\x03\x04rest", "", kCsv, "", "is a ZIP container"},
                      KindCase{"Xml", "\xEF\xBB\xBF<?xml version=\"1.0\"?>", "", kCsv, "", "is XML"},
                      KindCase{"Html", "<!DOCTYPE html>", "", kCsv, "", "is HTML"},
                      KindCase{"Rtf", "{\\rtf1\\ansi", "", kCsv, "", "is an RTF document"}),
    [](const ::testing::TestParamInfo<KindCase>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace korvan
