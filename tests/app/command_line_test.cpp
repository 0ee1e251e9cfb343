// The command line as a table: what each form of it writes on standard
// output and error, the status it gives, and whether the program on the
// screen starts; with a command that takes operands and a setting check of
// the kinds that the table has room for.

#include "app/command_line.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace korvan {
namespace {

struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
  int screenRuns = 0;
};

class CommandLineTest : public ::testing::Test {
 protected:
  Outcome Run(const std::vector<std::string>& arguments) {
    Outcome outcome;
    line.interactive = [&outcome] {
      ++outcome.screenRuns;
      return 42;  // whatever the program on the screen ends with is passed on
    };
    line.environment = [this](const char* name) -> const char* {
      const auto found = environment.find(name);
      return found == environment.end() ? nullptr : found->second.c_str();
    };
    std::ostringstream out, err;
    outcome.status = RunCommandLine(line, arguments, out, err);
    outcome.out = out.str();
    outcome.err = err.str();
    return outcome;
  }

  CommandLine line;
  std::map<std::string, std::string> environment;
};

TEST_F(CommandLineTest, EachFormWritesItsTextAndGivesItsStatus) {
  const std::string usage = UsageText(line);
  const struct {
    std::vector<std::string> arguments;
    int status;
    std::string out;
    std::string err;
  } cases[] = {
      {{"--help"}, 0, usage, ""},
      {{"-h"}, 0, usage, ""},
      {{"--version"}, 0, "Korvan 1.8\n", ""},
      {{"--bogus"}, 2, "", "korvan: unknown option '--bogus'; 'korvan --help' shows the usage\n"},
      {{"-x"}, 2, "", "korvan: unknown option '-x'; 'korvan --help' shows the usage\n"},
      {{"-"}, 2, "", "korvan: unknown option '-'; 'korvan --help' shows the usage\n"},
      {{"--"}, 2, "", "korvan: unknown option '--'; 'korvan --help' shows the usage\n"},
      {{"--HELP"}, 2, "", "korvan: unknown option '--HELP'; 'korvan --help' shows the usage\n"},
      {{"-help"}, 2, "", "korvan: unknown option '-help'; 'korvan --help' shows the usage\n"},
      {{"--help="}, 2, "", "korvan: unknown option '--help='; 'korvan --help' shows the usage\n"},
      {{"labels"}, 2, "", "korvan: unknown command 'labels'; 'korvan --help' shows the usage\n"},
      {{""}, 2, "", "korvan: unknown command ''; 'korvan --help' shows the usage\n"},
      {{"--version", "now"}, 2, "", "korvan: --version takes no arguments, not 'now'; 'korvan --help' shows the usage\n"},
      {{"-h", "-h"}, 2, "", "korvan: --help takes no arguments, not '-h'; 'korvan --help' shows the usage\n"},
      // A control byte in an argument would break the one line or act on
      // the terminal.
      {{"a\nb\x1b[2J"}, 2, "", "korvan: unknown command 'a\\x0ab\\x1b[2J'; 'korvan --help' shows the usage\n"},
      // The first argument decides: what follows a wrong one is not read.
      {{"--bogus", "--help"}, 2, "", "korvan: unknown option '--bogus'; 'korvan --help' shows the usage\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    const Outcome outcome = Run(c.arguments);
    EXPECT_EQ(outcome.status, c.status);
    EXPECT_EQ(outcome.out, c.out);
    EXPECT_EQ(outcome.err, c.err);
    EXPECT_EQ(outcome.screenRuns, 0) << "the terminal was touched";
  }
}

TEST_F(CommandLineTest, NoArgumentsStartTheProgramOnTheScreenAndPassItsStatusOn) {
  const Outcome outcome = Run({});
  EXPECT_EQ(outcome.screenRuns, 1);
  EXPECT_EQ(outcome.status, 42);
  EXPECT_EQ(outcome.out + outcome.err, "");
}

TEST_F(CommandLineTest, TheUsageSaysWhatANewcomerNeeds) {
  const std::string usage = UsageText(line);
  for (const char* needed : {"Usage: korvan", "address labels", "--help", "--version", "KORVAN_LPT1",
                             "/dev/usb/lp0", "|command", "standard input redirected",
                             "standard output redirected", "Exit status: 0", "1 after an", "2 for a command line",
                             "128 + N", "man korvan", "doc/korvan.1"}) {
    EXPECT_NE(usage.find(needed), std::string::npos) << needed;
  }
  std::istringstream lines(usage);
  for (std::string row; std::getline(lines, row);) EXPECT_LE(row.size(), 79u) << row;
}

TEST_F(CommandLineTest, TheUsageListsThePdfFormsAndTheLabelStocksAfterTheirSetting) {
  line.labelStocks = "  roll  one a page\n  5160  thirty a page\n";
  const std::string usage = UsageText(line);
  for (const char* needed : {"  pdf:FILE", "  pdf|command", "KORVAN_LABELS", "start=N", "outline"}) {
    EXPECT_NE(usage.find(needed), std::string::npos) << needed;
  }
  const std::size_t stocks = usage.find(line.labelStocks);
  ASSERT_NE(stocks, std::string::npos) << usage;
  EXPECT_LT(usage.find("KORVAN_LABELS"), stocks);
  EXPECT_EQ(usage.find("\nWith standard input redirected"), stocks + line.labelStocks.size());
}

// A usage that never reached its reader is not a success.
TEST_F(CommandLineTest, AnOutputThatRefusesTheTextFails) {
  for (const char* argument : {"--help", "--version"}) {
    SCOPED_TRACE(argument);
    std::ostringstream out, err;
    out.setstate(std::ios::badbit);
    line.interactive = [] { return 0; };
    EXPECT_EQ(RunCommandLine(line, std::vector<std::string>{argument}, out, err), 1);
    EXPECT_EQ(err.str(), "korvan: cannot write on standard output\n");
  }
}

// The table has room for commands with operands, each listed in the usage.
TEST_F(CommandLineTest, ACommandOfTheTableGetsItsOperandsWithinItsCounts) {
  std::vector<std::string> given;
  line.commands.push_back({"import", "", "FILE.csv NAME", "make the mailing list NAME from FILE.csv", 2, 2,
                           [&given](const CommandCall& call) {
                             given.assign(call.operands.begin(), call.operands.end());
                             call.out << "imported\n";
                             return 0;
                           }});
  const std::string usage = UsageText(line);
  EXPECT_NE(usage.find("  korvan import FILE.csv NAME   make the mailing list NAME from FILE.csv\n"),
            std::string::npos)
      << usage;

  const Outcome done = Run({"import", "a.csv", "smith"});
  EXPECT_EQ(done.status, 0);
  EXPECT_EQ(done.out, "imported\n");
  EXPECT_EQ(given, (std::vector<std::string>{"a.csv", "smith"}));

  for (const std::vector<std::string>& wrong :
       {std::vector<std::string>{"import"}, {"import", "a.csv"}, {"import", "a.csv", "smith", "more"}}) {
    SCOPED_TRACE(::testing::PrintToString(wrong));
    const Outcome refused = Run(wrong);
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.err, "korvan: import takes FILE.csv NAME; 'korvan --help' shows the usage\n");
  }
}

// A setting that cannot be used is told before the terminal is touched.
TEST_F(CommandLineTest, ASettingThatFailsItsCheckStopsTheStartWithStatusTwo) {
  line.settings.push_back({"KORVAN_STOCK", [](std::string_view value) -> std::optional<std::string> {
                             if (value == "avery") return std::nullopt;
                             return std::string("not a label stock");
                           }});
  const struct {
    std::optional<std::string> value;
    int status;
    std::string err;
    int screenRuns;
  } cases[] = {
      {std::nullopt, 42, "", 1},
      {"avery", 42, "", 1},
      {"bad", 2, "korvan: KORVAN_STOCK=bad: not a label stock\n", 0},
      {"b\ad", 2, "korvan: KORVAN_STOCK=b\\x07d: not a label stock\n", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value.value_or("(unset)"));
    environment.clear();
    if (c.value) environment["KORVAN_STOCK"] = *c.value;
    const Outcome outcome = Run({});
    EXPECT_EQ(outcome.status, c.status);
    EXPECT_EQ(outcome.err, c.err);
    EXPECT_EQ(outcome.screenRuns, c.screenRuns);
  }
  // --help does not depend on the settings.
  environment["KORVAN_STOCK"] = "bad";
  EXPECT_EQ(Run({"--help"}).status, 0);
}

// A setting that can be used but is worth a word is told once, and the
// program starts all the same.
TEST_F(CommandLineTest, ASettingsNoticeIsToldAndTheStartGoesOn) {
  line.settings.push_back({"KORVAN_STOCK", [](std::string_view value) -> std::optional<std::string> {
                             if (value == "bad") return std::string("not a label stock");
                             return std::nullopt;
                           },
                           [](std::string_view value) -> std::optional<std::string> {
                             if (value == "edge") return std::string("its labels pass the paper");
                             return std::nullopt;
                           }});
  environment["KORVAN_STOCK"] = "edge";
  const Outcome told = Run({});
  EXPECT_EQ(told.status, 42);
  EXPECT_EQ(told.err, "korvan: KORVAN_STOCK=edge: its labels pass the paper\n");
  EXPECT_EQ(told.screenRuns, 1);
  environment["KORVAN_STOCK"] = "bad";
  EXPECT_EQ(Run({}).err, "korvan: KORVAN_STOCK=bad: not a label stock\n");
  environment["KORVAN_STOCK"] = "plain";
  EXPECT_EQ(Run({}).err, "");
}

}  // namespace
}  // namespace korvan
