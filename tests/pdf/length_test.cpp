// Lengths with their units: as a setting writes them, and as gLabels' catalogue
// does.

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

#include "pdf/length.h"

namespace korvan {
namespace {

// Runs a table of texts through ParseLength under both syntaxes and checks the points that come
// back, or that none do. Each row carries one expectation per syntax, so "5" can be refused in a
// setting yet read as 5 points in the catalogue.
struct LengthCase {
  const char* text;
  double setting;    // points; NaN: refused
  double catalogue;  // points; NaN: refused
};

TEST(LengthTest, ASettingsLengthCarriesMmInOrPtAndTheCatalogueAlsoCmPcAndBarePoints) {
  const double no = std::nan("");
  const std::vector<LengthCase> cases = {
      {"25.4mm", 72, 72},   {"1in", 72, 72},           {"12pt", 12, 12},          {" 2 MM ", Millimetres(2), Millimetres(2)},
      {"-1.5mm", Millimetres(-1.5), Millimetres(-1.5)}, {"+3pt", 3, 3},           {"1e1pt", 10, 10},
      {"5", no, 5},         {"2.54cm", no, 72},        {"1pc", no, 12},           {"mm", no, no},
      {"", no, no},         {"1inch", no, no},         {"1 in x", no, no},        {"0x10pt", no, no},
  };
  for (const LengthCase& c : cases) {
    for (const LengthSyntax syntax : {LengthSyntax::kSetting, LengthSyntax::kCatalogue}) {
      const double expected = syntax == LengthSyntax::kSetting ? c.setting : c.catalogue;
      const std::optional<double> got = ParseLength(c.text, syntax);
      // NaN equals nothing, itself included, so a refusal is told by isnan and not by ==.
      if (std::isnan(expected)) {
        EXPECT_FALSE(got) << '"' << c.text << '"';
      } else {
        // Fatal, unlike the check above: an empty optional must not be dereferenced below, so the
        // remaining rows go unrun.
        ASSERT_TRUE(got) << '"' << c.text << '"';
        EXPECT_NEAR(*got, expected, 1e-9) << '"' << c.text << '"';
      }
    }
  }
}

}  // namespace
}  // namespace korvan
