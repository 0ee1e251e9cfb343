// The columns of --lines and of the options that name one column: by the
// header's name, by number, by letters.

#include "convert/line_places.h"

#include <gtest/gtest.h>

#include "convert/refusal.h"

namespace korvan {
namespace {

struct PlaceCase {
  const char* name;
  std::string lines;                  // --lines
  std::vector<std::string> header;    // the first row's names; empty: no header
  std::vector<std::vector<std::size_t>> columns;  // of each line
};

class ResolveLinePlacesTest : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(ResolveLinePlacesTest, FindsEachColumn) {
  const PlaceCase& c = GetParam();
  const LineColumns lines = ResolveLinePlaces(ParseLinePlaces(c.lines), c.lines, c.header.empty() ? nullptr : &c.header);
  std::vector<std::vector<std::size_t>> columns(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(c.columns.size()));
  EXPECT_EQ(columns, c.columns);
}

INSTANTIATE_TEST_SUITE_P(
    Places, ResolveLinePlacesTest,
    ::testing::Values(PlaceCase{"Numbers", "1,2,3+4+5", {}, {{1}, {2}, {3, 4, 5}}},
                      PlaceCase{"Letters", "A,b,AA", {}, {{1}, {2}, {27}}},
                      PlaceCase{"NamesInAnyCaseAndBlanks", " name ,CITY+zip", {"Name", "City", "ZIP"}, {{1}, {2, 3}}},
                      // Two columns of one name: the first is meant.
                      PlaceCase{"TheFirstOfTwoOfOneName", "Street", {"Name", "Street", "Street"}, {{2}}},
                      // A name of the header wins over the letters it spells.
                      PlaceCase{"ANameBeforeLetters", "B", {"A", "C", "B"}, {{3}}},
                      PlaceCase{"AnEscapedCommaAndPlus", "Town\\, State,C\\+D", {"Town, State", "C+D"}, {{1}, {2}}},
                      PlaceCase{"AnEmptyPlace", "1,,3", {}, {{1}, {}, {3}}}),
    [](const ::testing::TestParamInfo<PlaceCase>& param) { return std::string(param.param.name); });

TEST(ResolveLinePlaces, AColumnThatIsNoneIsRefusedByName) {
  const std::vector<std::string> header = {"Name"};
  try {
    ResolveLinePlaces(ParseLinePlaces("Name,Street"), "Name,Street", &header);
    FAIL() << "not refused";
  } catch (const Refusal& refusal) {
    EXPECT_EQ(refusal.why(), "--lines Name,Street: \"Street\" is no column's name in the first row, nor a column number or letter");
  }
  try {
    ResolveColumn("--sort", "Zip Code", nullptr);
    FAIL() << "not refused";
  } catch (const Refusal& refusal) {
    EXPECT_EQ(refusal.why(), "--sort \"Zip Code\" is not a column number or letter (a column's name needs --header)");
  }
}

}  // namespace
}  // namespace korvan
