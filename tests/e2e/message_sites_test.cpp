// Every place a message leaves the program, fed outside text that would act
// on a terminal (an OSC that sets the title, BEL, a CSI that clears the
// screen as ESC [ and as the one C1 character, a byte that is not UTF-8):
// what reaches standard error holds no control byte but the line ends.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "host/end_messages.h"
#include "host/printers/printer_command.h"
#include "tests/support/pty_terminal.h"
#include "tests/support/real_files.h"

namespace korvan::testing {
namespace {

// ESC ] 0 ; ... BEL, ESC [ 2 J, CSI 2 J as U+009B, and 0xFF.
const std::string kHostile = "evil\x1B]0;PWNED\x07\x1B[2J\xC2\x9B" "2J\xFF";

// The first byte of `text` that is a control (but a line end), DEL, a C1
// control or not part of valid UTF-8, with its place; empty when none is.
std::string UnsafeByte(const std::string& text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    const std::string at = " at " + std::to_string(i) + ": " + ::testing::PrintToString(text.substr(i, 12));
    if (b == '\n') {
      ++i;
    } else if (b < 0x20 || b == 0x7F) {
      return "control byte" + at;
    } else if (b < 0x80) {
      ++i;
    } else {
      const std::size_t length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 ? 2 : 0;
      if (length == 0 || i + length > text.size()) return "byte that is not UTF-8" + at;
      for (std::size_t k = 1; k < length; ++k)
        if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return "byte that is not UTF-8" + at;
      if (b == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0) return "C1 control" + at;
      i += length;
    }
  }
  return "";
}

TEST(UnsafeByte, FindsWhatTheMessagesMustNotHold) {
  EXPECT_EQ(UnsafeByte("korvan: fine \xC3\xA9\n"), "");
  EXPECT_NE(UnsafeByte(kHostile), "");
  EXPECT_NE(UnsafeByte("a\xC2\x9B"), "");
  EXPECT_NE(UnsafeByte("a\xFF"), "");
  EXPECT_NE(UnsafeByte("a\tb"), "");
}

// kHostile as a message shows it.
const std::string kShown = "evil\\x1b]0;PWNED\\x07\\x1b[2J\\xc2\\x9b2J\\xff";

struct MessageSite {
  const char* name;
  // Runs the site with kHostile in its outside text; gives what it wrote as
  // messages.
  std::function<std::string()> messages;
  // How the outside text is shown there.
  std::string shown = kShown;
};

void PrintTo(const MessageSite& site, std::ostream* out) { *out << site.name; }

// The real program with these arguments and settings, its keys from a pipe.
std::string StandardError(std::vector<std::string> arguments, std::map<std::string, std::string> environment = {},
                          const std::string& keys = "") {
  // A saved label to list, so that choice 4 can put its route in force.
  TemporaryDirectory directory;
  WriteBytes(directory.path() / "HOME.LP1", "\"Ann\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n");
  RunOptions options;
  options.directory = directory.path().string();
  options.binary = KORVAN_BINARY;
  options.arguments = std::move(arguments);
  options.environment = std::move(environment);
  return RunPiped(keys, options).errors;
}

// A printer that cannot be opened: its path, and so the system's reason,
// holds the outside text.
const std::string kHostilePrinter = "/no/such/" + kHostile + "/labels.prn";
// A command that fails and says so in the outside text.
const std::string kHostileCommand = "|cat >/dev/null; printf 'lp: " + std::string("\\033]0;PWNED\\007\\033[2J\\302\\233\\377") +
                                    "\\n' >&2; exit 1 #" + kHostile;

const MessageSite kSites[] = {
    {"UnknownOption", [] { return StandardError({"--" + kHostile}); }},
    {"UnknownCommand", [] { return StandardError({kHostile}); }},
    {"OperandOfACommandWithoutAny", [] { return StandardError({"--version", kHostile}); }},
    {"LabelStockSetting", [] { return StandardError({}, {{"KORVAN_LABELS", kHostile}}); }},
    {"LabelStockOption", [] { return StandardError({}, {{"KORVAN_LABELS", "5160," + kHostile}}); }},
    // A fatal report: the printer hint names the setting and the reason.
    {"PrinterHintAfterTheReport",
     [] { return StandardError({}, {{"KORVAN_LPT1", kHostilePrinter}}, "1\rAnn\r\r\r\r\rYN1\r x"); }},
    // Under a route: the line told at the end names the reason.
    {"PrintLostUnderARoute",
     [] { return StandardError({}, {{"KORVAN_LPT1", kHostilePrinter}}, "4\rnosuch\r1\rAnn\r\r\r\r\rYN1\r 5\ry"); }},
    // The command's note: its text and the lines it wrote on its error output.
    {"PrinterCommandNote", [] { return StandardError({}, {{"KORVAN_LPT1", kHostileCommand}}, "1\rAnn\r\r\r\r\rYN1\r x"); }},
    {"ImportFileName", [] { return StandardError({"import", kHostile + ".csv", "list"}); }},
    {"ImportEncoding", [] { return StandardError({"import", "-", "list", "--encoding=" + kHostile}); }},
    {"ImportListName", [] { return StandardError({"import", "-", kHostile}); }},
    {"ImportUnknownOption", [] { return StandardError({"import", "-", "list", "--" + kHostile}); }},
    // A cell whose control characters are left out, told by their codes
    // (without the byte that is not UTF-8, which refuses the file).
    {"ImportCell",
     [] { return StandardError({"import", "-", "list"}, {}, "\"" + kHostile.substr(0, kHostile.size() - 1) + "\",b\n"); },
     "U+001B"},
    {"ExportListName", [] { return StandardError({"export", kHostile}); }},
    {"ExportUnknownOption", [] { return StandardError({"export", "list", "--" + kHostile}); }},
    {"TerminalThatCannotBeSetUp", [] { return InitializationHint(TerminalFailure::kType, kHostile.c_str()); }},
    {"FatalReportLines",
     [] {
       RunTimeError error(kDeviceUnavailable);
       error.reason = kHostile;
       return FatalReportLines(error, PrinterInUse{kHostile, "/dev/lp0", true, kHostile});
     }},
};

class MessageSites : public ::testing::TestWithParam<MessageSite> {};

TEST_P(MessageSites, ShowOutsideTextWithoutAControlByte) {
  const std::string messages = GetParam().messages();
  ASSERT_FALSE(messages.empty()) << "the site wrote no message";
  EXPECT_EQ(UnsafeByte(messages), "") << messages;
  // The outside text is there, shown, not dropped.
  EXPECT_NE(messages.find(GetParam().shown), std::string::npos) << messages;
}

INSTANTIATE_TEST_SUITE_P(Table, MessageSites, ::testing::ValuesIn(kSites),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace korvan::testing
