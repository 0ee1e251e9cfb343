// The reading rule of label files, over bytes in memory.

#include "files/field_reader.h"

#include <gtest/gtest.h>

#include "tests/files/visible_bytes.h"

namespace korvan {
namespace {

using testing::VisibleBytes;
using testing::VisibleList;

// Every value until the end of the data; the end is read twice, to show that
// it stays.
std::vector<std::string> ReadAll(const std::string& bytes) {
  MemoryByteSource source(bytes);
  std::vector<std::string> values;
  while (auto value = ReadFieldFrom(source)) values.push_back(*value);
  EXPECT_FALSE(ReadFieldFrom(source).has_value()) << "the end of the data did not stay";
  return values;
}

struct ReadCase {
  const char* name;
  std::string bytes;
  std::vector<std::string> values;
};

void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name << " " << VisibleBytes(c.bytes); }

class FieldReading : public ::testing::TestWithParam<ReadCase> {};

TEST_P(FieldReading, GivesTheValuesInOrder) {
  const ReadCase& c = GetParam();
  EXPECT_EQ(VisibleList(ReadAll(c.bytes)), VisibleList(c.values)) << VisibleBytes(c.bytes);
}

const std::string kLong(300, 'x');

INSTANTIATE_TEST_SUITE_P(
    Rule, FieldReading,
    ::testing::Values(
        ReadCase{"QuotedLine", "\"Ann Lee\"\r\n", {"Ann Lee"}},
        ReadCase{"EmptyQuotedLine", "\"\"\r\n\"\"\r\n", {"", ""}},
        ReadCase{"SpacesAndCommasInsideQuotes", "\"  a, b  \"\r\n", {"  a, b  "}},
        ReadCase{"SpacesBeforeTheQuoteSkipped", "   \"x\"\r\n", {"x"}},
        ReadCase{"SpacesThenCommaAfterTheQuote", "\"a\"   ,\"b\"\r\n", {"a", "b"}},
        ReadCase{"OtherCharacterAfterTheQuoteLeft", "\"a\"b\r\n", {"a", "b"}},
        ReadCase{"LoneCarriageReturnAfterQuote", "\"a\"\r\"b\"", {"a", "b"}},
        ReadCase{"LineEndsInsideQuotesKept", "\"a\r\nb\"\r\n", {"a\r\nb"}},
        ReadCase{"NulDroppedInQuotes", std::string("\"a\0b\"\r\n", 7), {"ab"}},
        ReadCase{"EndOfDataEndsAQuotedValue", "\"abc", {"abc"}},
        ReadCase{"NoLineEndAfterTheLastLine", "\"a\"\r\n\"b\"", {"a", "b"}},
        ReadCase{"QuoteInsideALine", "\"He said \"hi\"\"\r\n", {"He said ", "hi\"\""}},
        ReadCase{"UnquotedFieldsToCommaAndLineEnd", "abc,def\r\nghi", {"abc", "def", "ghi"}},
        ReadCase{"UnquotedTrimmed", "  \tab c  ,x", {"ab c", "x"}},
        ReadCase{"UnquotedNulDropped", std::string("a\0b\r\n", 5), {"ab"}},
        ReadCase{"UnquotedLineFeedAndCarriageReturnAfterItDropped", "ab\n\rcd\r\nef", {"abcd", "ef"}},
        ReadCase{"UnquotedLeadingLineFeedDropped", "\nab\r\n", {"ab"}},
        ReadCase{"UnquotedValueBeginningWithAQuote", "\t\"ab\"cd\r\n", {"ab"}},
        ReadCase{"UnquotedValueWithAnOpenQuote", "\t\"ab  \r\n", {"ab"}},
        ReadCase{"EmptyLine", "\r\n", {""}},
        ReadCase{"EmptyLineAmongLines", "\"a\"\r\n\r\n\"b\"\r\n", {"a", "", "b"}},
        ReadCase{"OnlySpacesIsTheEnd", "   ", {}},
        ReadCase{"EndMarkEndsTheData", "\"a\"\r\n\x1A\"b\"\r\n", {"a"}},
        ReadCase{"EndMarkEndsAQuotedValue", "\"ab\x1A" "cd\"", {"ab"}},
        ReadCase{"EndMarkEndsAnUnquotedValue", "ab\x1A" "cd", {"ab"}},
        ReadCase{"LongFieldReadWhole", "\"" + kLong + "\"\r\n" + kLong, {kLong, kLong}}),
    [](const ::testing::TestParamInfo<ReadCase>& param) { return std::string(param.param.name); });

TEST(FieldReading, LeavesTheNextFieldAtTheStartOfTheNextLine) {
  const std::string bytes = "\"a\"\r\n\"b\"\r\n";
  MemoryByteSource source(bytes);
  ASSERT_EQ(ReadFieldFrom(source), "a");
  EXPECT_EQ(source.Position(), 5u);
}

TEST(FieldReading, NeverConsumesTheEndMark) {
  const std::string bytes = "\"a\"\x1A";
  MemoryByteSource source(bytes);
  ASSERT_EQ(ReadFieldFrom(source), "a");
  EXPECT_FALSE(ReadFieldFrom(source).has_value());
  EXPECT_EQ(source.Position(), 3u);
}

}  // namespace
}  // namespace korvan
