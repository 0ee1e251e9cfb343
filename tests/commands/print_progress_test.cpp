// The progress line of korvan print: its words, bar and rate for each count,
// and how it is written over itself on the terminal.

#include "commands/print_progress.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace korvan::testing {
namespace {

TEST(PrintProgressLineTest, SaysTheCountTheBarAndTheRate) {
  const struct {
    std::int64_t done, of, ms;
    std::string line;
  } cases[] = {
      {0, 0, 0, "korvan: print: 0 labels"},
      {1, 0, 0, "korvan: print: 1 label"},
      {1234, 0, 2000, "korvan: print: 1,234 labels, 617 a second"},
      {0, 1, 0, "korvan: print: 0 of 1 label [....................]"},
      {1, 1, 0, "korvan: print: 1 of 1 label [####################]"},
      {15, 40, 100, "korvan: print: 15 of 40 labels [#######.............], 150 a second"},
      {39, 40, 0, "korvan: print: 39 of 40 labels [###################.]"},
      {300000, 300000, 1000, "korvan: print: 300,000 of 300,000 labels [####################], 300,000 a second"},
      // More than were counted (a list that grew): the bar is full, no more.
      {3, 2, 0, "korvan: print: 3 of 2 labels [####################]"},
      // Nothing done yet, as a printer that could not be opened leaves it.
      {-1, 2, 100, "korvan: print: 0 of 2 labels [....................], 0 a second"},
      {-100, 0, 0, "korvan: print: 0 labels"},
      // A clock that stood still, or went back: no rate.
      {5, 10, -20, "korvan: print: 5 of 10 labels [##########..........]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.done << " of " << c.of << " after " << c.ms << " ms");
    EXPECT_EQ(PrintProgress::Line(c.done, c.of, c.ms), c.line);
  }
}

class PrintProgressTest : public ::testing::Test {
 protected:
  PrintProgress Progress(bool shown, std::int64_t of) {
    return PrintProgress(out, shown, [this] { return now; }, of);
  }
  std::ostringstream out;
  std::int64_t now = 1000;
};

// A picture at most every 100 ms, the clock looked at every 16th label; a
// shorter line covers the longer one before it; the last one ends the line.
TEST_F(PrintProgressTest, IsWrittenOverItselfAFewTimesASecondAndEndedOnce) {
  PrintProgress progress = Progress(true, 0);
  for (int done = 1; done <= 15; ++done) {
    now += 1000;
    progress.Update(done);
  }
  EXPECT_EQ(out.str(), "") << "the clock read before the 16th label";
  now += 1000;
  progress.Update(16);
  EXPECT_EQ(out.str(), "\rkorvan: print: 16 labels, 1 a second");
  for (int done = 17; done <= 32; ++done) progress.Update(done);
  EXPECT_EQ(out.str(), "\rkorvan: print: 16 labels, 1 a second") << "shown again within 100 ms";
  now += 16000;
  progress.Finish(32);
  EXPECT_EQ(out.str(), "\rkorvan: print: 16 labels, 1 a second\rkorvan: print: 32 labels, 1 a second\n");
  progress.Finish(33);
  progress.Update(48);
  EXPECT_EQ(out.str(), "\rkorvan: print: 16 labels, 1 a second\rkorvan: print: 32 labels, 1 a second\n")
      << "written after its end";
}

TEST_F(PrintProgressTest, AShorterLineCoversTheLongerOneBeforeIt) {
  PrintProgress progress = Progress(true, 0);
  now += 100;
  for (int done = 1; done <= 16; ++done) progress.Update(1000 + done);
  now += 100;
  for (int done = 1; done <= 16; ++done) progress.Update(done);
  EXPECT_EQ(out.str(), "\rkorvan: print: 1,016 labels, 10,160 a second\rkorvan: print: 16 labels, 80 a second       ");
}

TEST_F(PrintProgressTest, NotShownWritesNothing) {
  PrintProgress progress = Progress(false, 40);
  for (int done = 1; done <= 40; ++done) {
    now += 1000;
    progress.Update(done);
  }
  progress.Finish(40);
  EXPECT_EQ(out.str(), "");
}

}  // namespace
}  // namespace korvan::testing
