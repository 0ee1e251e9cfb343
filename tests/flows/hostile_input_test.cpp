// Input no user means to give: lists of megabytes on one line, random and NUL
// bytes in place of labels, names of hundreds of characters, endless refused
// entries and typing far past the limit. Each ends as the rules say, with
// nothing crashed and no descriptor left open.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <random>
#include <string>

#include "tests/support/route_faults.h"

namespace korvan::testing {
namespace {

std::string Pad(const std::string& text, std::size_t width = 80) { return text + std::string(width - text.size(), ' '); }

class HostileInput : public RouteFaultTest {
 protected:
  void ExpectMenuShown() { EXPECT_EQ(ShownRow(5, 33, 15), "1. Make one Lab"); }
  bool NoticeEverShown() const {
    for (const TextScreen& frame : fake.display.frames)
      if (RowText(frame, 22, 34, 14) == " Bad filename ") return true;
    return false;
  }
};

// The printer bytes of one line of `length` printable bytes sent from
// column 0: a CR LF after every 80th byte, and one at the end.
std::size_t PrintedLength(std::size_t length) { return length + 2 * (length / 80) + 2; }

template <class Case>
std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
  return info.param.name;
}

// ---- Ten megabytes on one line ----------------------------------------------

constexpr std::size_t kTenMegabytes = 10 * 1024 * 1024;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitizedAddresses = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitizedAddresses = true;
#else
constexpr bool kSanitizedAddresses = false;
#endif
#else
constexpr bool kSanitizedAddresses = false;
#endif

long MaxResidentKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

TEST_F(HostileInput, TenMegabytesWithoutALineEndAreOneFieldAndTheLabelEndsEarly) {
  // No comma, no CR: the whole file is the first field, the second meets the
  // end of the data (62): nothing printed, no notice, the pause, the menu.
  PutFile("HUGE.LPI", std::string(kTenMegabytes, 'x'));
  keys.Type("3\rhuge\r ").Then([&] {
    ExpectMenuShown();
    EXPECT_GE(fake.clock.slept, 8000);
  });
  keys.Type("5\ry");
  EXPECT_EQ(Run(), kExitFailed);
  EXPECT_EQ(Untold(), "printing the list HUGE stopped at label 1: Input past end of file\n");
  EXPECT_EQ(fake.printer.bytes, "");
  EXPECT_FALSE(NoticeEverShown());
  EXPECT_EQ(OpenDescriptors(), descriptorsAtStart);
}

TEST_F(HostileInput, TenMegabytesOpenedByAQuoteEndAtTheEndOfTheData) {
  // Appended, not "\"" + std::string: GCC 12 at -O3 warns falsely there of
  // an overlapping copy (-Wrestrict).
  PutFile("HUGE.LPI", std::string("\"").append(kTenMegabytes, 'x'));
  keys.Type("3\rhuge\r ").Then([&] { ExpectMenuShown(); });
  keys.Type("5\ry");
  EXPECT_EQ(Run(), kExitFailed);
  EXPECT_EQ(Untold(), "printing the list HUGE stopped at label 1: Input past end of file\n");
  EXPECT_EQ(fake.printer.bytes, "");
  EXPECT_GE(fake.clock.slept, 8000);
}

TEST_F(HostileInput, TenMegabytesOnOneLineWithFourCommasPrintAsOneLongFieldAndFourShortOnes) {
  const std::size_t length = kTenMegabytes - 8;
  PutFile("HUGE.LPI", std::string(length, 'x') + ",b,c,d,e");
  keys.Type("3\rhuge\r ").Then([&] { ExpectMenuShown(); });
  keys.Type("5\ry");
  // Measured in a child of its own, so that the memory of earlier tests does
  // not hide the growth: the program holds the field, the printer stream and
  // the captured bytes, a few times the file and no more.
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  const bool passed = RunInChild([&] {
    const long before = MaxResidentKilobytes();
    EXPECT_EQ(Run(), 0);
    const long grown = MaxResidentKilobytes() - before;
    EXPECT_EQ(fake.clock.slept, 4000) << "only the title's pause: the list ended normally";
    const std::string& bytes = fake.printer.bytes;
    EXPECT_EQ(bytes.size(), PrintedLength(length) + std::string("b\r\nc\r\nd\r\ne\r\n\r\n").size());
    EXPECT_EQ(bytes.substr(0, 84), std::string(80, 'x') + "\r\nxx");
    const std::string end = "x\r\nb\r\nc\r\nd\r\ne\r\n\r\n";
    EXPECT_EQ(bytes.substr(bytes.size() - end.size()), end);
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\r'), static_cast<long>(length / 80 + 6));
    ASSERT_EQ(write(ends[1], &grown, sizeof grown), static_cast<ssize_t>(sizeof grown));
  });
  close(ends[1]);
  long grown = -1;
  ASSERT_EQ(read(ends[0], &grown, sizeof grown), static_cast<ssize_t>(sizeof grown));
  close(ends[0]);
  EXPECT_TRUE(passed);
  RecordProperty("resident_growth_kb", static_cast<int>(grown));
  // AddressSanitizer keeps freed blocks resident in its quarantine: its
  // figure says nothing about the program's.
  if (kSanitizedAddresses) return;
  EXPECT_LT(grown, static_cast<long>(8 * kTenMegabytes / 1024)) << "kilobytes grown: " << grown;
}

// ---- Random and NUL bytes in place of labels --------------------------------

// Whether `printed`, without its line ends, is made of bytes of `file` in
// their order: nothing made up, nothing from past the end mark.
bool PrintedFromFile(const std::string& printed, const std::string& file) {
  const std::string readable = file.substr(0, file.find('\x1a'));
  std::size_t at = 0;
  for (char c : printed) {
    if (c == '\r' || c == '\n') continue;
    at = readable.find(c, at);
    if (at == std::string::npos) return false;
    ++at;
  }
  return true;
}

std::string RandomBytes(unsigned seed, std::size_t size, bool withEndMark) {
  std::mt19937 generator(seed);
  std::uniform_int_distribution<int> byte(0, 255);
  std::string bytes;
  while (bytes.size() < size) {
    const char c = static_cast<char>(byte(generator));
    if (withEndMark || c != '\x1a') bytes += c;
  }
  return bytes;
}

class RandomList : public HostileInput, public ::testing::WithParamInterface<unsigned> {};

TEST_P(RandomList, PrintsOnlyBytesOfTheFileAndReturnsToTheMenu) {
  const unsigned seed = GetParam();
  // Odd seeds have the end mark somewhere; even ones are read to the end.
  const std::string bytes = RandomBytes(seed, 4096, seed % 2 == 1);
  PutFile("RANDOM.LPI", bytes);
  PutFile("RANDOM.LP1", bytes);
  keys.Type("3\rrandom\r ").Then([&] {
    ExpectMenuShown();
    EXPECT_EQ(OpenDescriptors(), descriptorsAtStart);
  });
  // As a saved label: shown in the box, or back to the menu at 62.
  keys.Type("4\rrandom\r").Then([&] {
    const bool shown = ShownRow(22, 5, 15) == "This label will";
    if (!shown) ExpectMenuShown();
    EXPECT_EQ(OpenDescriptors(), descriptorsAtStart);
  });
  // The keys run out: the program ends at the next read. A list or label
  // that ends early is told at the end, and the run is then a failure.
  const int status = Run();
  EXPECT_EQ(status, ended.untoldFailures.empty() ? kExitDone : kExitFailed);
  for (const std::string& told : ended.untoldFailures) EXPECT_NE(told.find("RANDOM "), std::string::npos) << told;
  EXPECT_EQ(fake.printer.bytes.find('\0'), std::string::npos) << "NUL bytes are dropped";
  EXPECT_TRUE(PrintedFromFile(fake.printer.bytes, bytes));
  EXPECT_EQ(OpenDescriptors(), descriptorsAtStart);
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomList, ::testing::Range(1u, 21u));

TEST_F(HostileInput, AFileOfNulBytesIsOneEmptyFieldAndEndsEarly) {
  // More NULs than one read brings in.
  const std::string nuls(200 * 1024, '\0');
  PutFile("NULS.LPI", nuls);
  PutFile("NULS.LP1", nuls);
  keys.Type("3\rnuls\r ").Then([&] {
    ExpectMenuShown();
    EXPECT_GE(fake.clock.slept, 8000);
  });
  keys.Type("4\rnuls\r").Then([&] {
    ExpectMenuShown();
    EXPECT_EQ(fake.clock.slept, 8000) << "the route back to the menu has no pause";
  });
  keys.Type("5\ry");
  EXPECT_EQ(Run(), kExitFailed);
  EXPECT_EQ(Untold(),
            "printing the list NULS stopped at label 1: Input past end of file\n"
            "reading the saved label NULS failed: Input past end of file\n");
  EXPECT_EQ(fake.printer.bytes, "");
  EXPECT_FALSE(NoticeEverShown());
}

TEST_F(HostileInput, NulBytesInsideLabelsAreDropped) {
  static const char kBytes[] = "\"A\0n\0n\"\r\n\0\"\0\"\r\n\"B\0\"\r\n\0\0\r\n\"C\"\r\n";
  const std::string withNuls(kBytes, sizeof kBytes - 1);
  PutFile("NULS.LPI", withNuls);
  keys.Type("3\rnuls\r ").Then([&] { ExpectMenuShown(); });
  keys.Type("5\ry");
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(fake.printer.bytes, "Ann\r\n\r\nB\r\n\r\nC\r\n\r\n");
  EXPECT_EQ(fake.clock.slept, 4000) << "the list ended normally";
}

// ---- Names of 300 characters ------------------------------------------------

const std::string kLongName(300, 'a');

class LongName : public HostileInput, public ::testing::WithParamInterface<ErrorRoute> {
 protected:
  void SetUp() override { route = GetParam(); }
};

TEST_P(LongName, AsAListNameIsABadFileNameUnderTheRouteInForce) {
  InstallRoute();
  MeetFault("2\r" + kLongName + "\r", kBadFileName);
  RunAndCheck();
  EXPECT_FALSE(FileExists("AAAAAAAA.LPI"));
}

TEST_P(LongName, WhenPrintingAListIsABadFileNameWithoutANotice) {
  InstallRoute();
  PutFile("SMITH.LPI", "");
  MeetFault("3\r" + kLongName + "\r", kBadFileName, ErrorRoute::kBadFilenameNotice);
  RunAndCheck();
}

TEST_P(LongName, OfASavedLabelIsABadFileNameAndTheMenuFollowsAtOnce) {
  InstallRoute();
  PutFile("HOME.LP1", "\"1\"\r\n\"2\"\r\n\"3\"\r\n\"4\"\r\n\"5\"\r\n");
  MeetFault("4\r" + kLongName + "\r", kBadFileName, ErrorRoute::kBackToMenu);
  RunAndCheck();
}

INSTANTIATE_TEST_SUITE_P(Routes, LongName, kEveryRoute, RouteParamName);

TEST_F(HostileInput, ALongSaveNameIsAskedForAgain) {
  keys.Type("1\rAnn Lee\r\r\r\r\rYY" + kLongName + "\r").Then([&] {
    // The row cleared and the prompt shown again, with no message.
    EXPECT_EQ(ShownRow(22), Pad("          Enter Name using 8 or fewer letters ? "));
    EXPECT_EQ(Shown().Row(), 22);
    EXPECT_EQ(Shown().Column(), 49);
  });
  keys.Type("home\r1\r 5\ry");
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(FileBytes("HOME.LP1"), "\"Ann Lee\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n");
}

// ---- Endless refusals at the menu -------------------------------------------

struct Refusal {
  const char* name;
  const char* typed;
  const char* above;  // the row above "Redo from start"
};
void PrintTo(const Refusal& refusal, std::ostream* out) { *out << refusal.name; }

class MenuRefusals : public HostileInput, public ::testing::WithParamInterface<Refusal> {};

TEST_P(MenuRefusals, TenThousandInARowAreEachAskedAgainAndTheMenuStillWorks) {
  const Refusal& refusal = GetParam();
  for (int n = 0; n < 10000; ++n) keys.Type(std::string(refusal.typed) + "\r");
  keys.Then([&] {
    // The entry stands at column 1 of the bottom row of the region, below
    // the message, with the menu scrolled away above.
    EXPECT_EQ(ShownRow(23), Pad("Redo from start"));
    EXPECT_EQ(ShownRow(22), Pad(refusal.above));
    EXPECT_EQ(Shown().Row(), 24);
    EXPECT_EQ(Shown().Column(), 1);
  });
  keys.Type("2\rlist\rend\r").Then([&] {
    ExpectMenuShown();
    EXPECT_EQ(FileBytes("LIST.LPI"), "");
  });
  keys.Type("5\ry");
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(fake.display.bells, 0);
}

INSTANTIATE_TEST_SUITE_P(Kinds, MenuRefusals,
                         ::testing::Values(Refusal{"NotANumber", "abc", "abc"}, Refusal{"Overflow", "99999", "Overflow"}),
                         CaseName<Refusal>);

// ---- Typing past 255 characters ---------------------------------------------

struct Typing {
  const char* name;
  bool fullSpeed;
  std::size_t typed;
  std::size_t kept;
  int bells;
};
void PrintTo(const Typing& typing, std::ostream* out) { *out << typing.name; }

class TypingPastTheLimit : public HostileInput, public ::testing::WithParamInterface<Typing> {};

TEST_P(TypingPastTheLimit, KeepsWhatFitsAndRingsForTheRest) {
  const Typing& typing = GetParam();
  keys.Type("2\rlong\r" + std::string(typing.typed, 'x') + "\r\r\r\r\rend\r5\ry");
  OneAtATimeKeys slow(keys);
  Host host{fake.display, typing.fullSpeed ? static_cast<KeySource&>(keys) : slow, fake.clock, files, fake.printer,
            true};
  EXPECT_EQ(RunProgram(host), 0);
  EXPECT_EQ(FileBytes("LONG.LPI"), std::string("\"").append(typing.kept, 'x') + "\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n");
  EXPECT_EQ(fake.display.bells, typing.bells);
}

// One key at a time each character past the 255th is refused with a bell.
// At full speed the keys waiting go in by sixteen, and a group that would
// pass 255 is refused whole with one bell: after 240 characters every full
// group is refused, and only a last short group that fits goes in.
INSTANTIATE_TEST_SUITE_P(Speeds, TypingPastTheLimit,
                         ::testing::Values(Typing{"OneAtATime300", false, 300, 255, 45},
                                           Typing{"OneAtATime10000", false, 10000, 255, 9745},
                                           Typing{"FullSpeed300", true, 300, 252, 3},
                                           Typing{"FullSpeed10000", true, 10000, 240, 610}),
                         CaseName<Typing>);

}  // namespace
}  // namespace korvan::testing
