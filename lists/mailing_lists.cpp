#include "lists/mailing_lists.h"

#include <cstring>
#include <span>
#include <string_view>

#include "console/keyboard_entry.h"
#include "console/printer_channel.h"
#include "files/directory_listing.h"
#include "files/plain_lines.h"
#include "labels/print_copies.h"
#include "pieces/screen_pieces.h"

namespace korvan {
namespace {

// A text is copied in a piece of a fixed size, which may run past its end
// (over bytes that the next line writes again), and a longer one with a
// second piece: a copy of a fixed size takes no branch on the text's length,
// which in a list follows no pattern, and most texts fit the first piece.
constexpr std::size_t kFirstPiece = 48;
constexpr std::size_t kSecondPiece = 32;
static_assert(kFirstPiece + kSecondPiece >= kPrinterWidth - 1);
// The most printer bytes of a common label: five lines of at most
// kPrinterWidth - 1 bytes with their CR LF, and the empty line.
constexpr std::size_t kMostCommonLabel = 5 * (kPrinterWidth + 1) + 2;
// A text ends before the read window does, so its pieces read no further
// than the spare bytes after the window; a label begun before the end of the
// printer's room ends, pieces and all, within the room past it.
static_assert(kFirstPiece + kSecondPiece <= kWindowSpare);
static_assert(kMostCommonLabel + kFirstPiece + kSecondPiece <= kPrinterRoomPastWrite);

void CopyInPieces(char* to, std::string_view text) {
  std::memcpy(to, text.data(), kFirstPiece);
  if (text.size() > kFirstPiece) std::memcpy(to + kFirstPiece, text.data() + kFirstPiece, kSecondPiece);
}

// The labels from the next field on, while each is five common lines
// (files/plain_lines.h) with texts of fewer than kPrinterWidth bytes: their
// printer bytes are formed here straight from the file's read window, as
// SendLabel would send them, since the printer's rules add to such a text
// nothing but its CR LF. Stops after the label that fills the write being
// gathered, so that the printer is written after the same label as by
// SendLabel. The current label is left holding the last label printed.
// False, with nothing read or sent, when the next label is not such.
bool PrintCommonLabels(FileChannel& file, PrinterChannel& printer, LabelRecord& current) {
  PlainLineScan lines = file.PlainLines(kPrinterWidth);
  // The printer is opened only for a label read whole, as SendLabel does.
  if (PlainLineScan first = lines; !first.Next(current.size(), [](std::string_view) {})) return false;
  const std::span<char> room = printer.RoomForLines();
  if (room.empty()) return false;
  char* const start = room.data();
  char* end = start;   // after the last whole label formed
  char* last = start;  // where that label begins
  while (end < start + room.size()) {
    char* to = end;
    // A label that is not common leaves what it formed of itself past
    // `end`, to be written over.
    const bool whole = lines.Next(current.size(), [&to](std::string_view text) {
      CopyInPieces(to, text);
      to += text.size();
      std::memcpy(to, "\r\n", 2);
      to += 2;
    });
    if (!whole) break;
    std::memcpy(to, "\r\n", 2);
    last = end;
    end = to + 2;
  }
  file.TakeThrough(lines);
  // The last label's texts are its printer lines without their CR LF, as
  // common texts hold no CR.
  std::string_view printed(last, static_cast<std::size_t>(end - last));
  for (LabelLine& line : current) {
    const std::size_t lineEnd = printed.find('\r');
    line.assign(printed.substr(0, lineEnd));
    printed.remove_prefix(lineEnd + 2);
  }
  printer.SendFormedLines(static_cast<std::size_t>(end - start));
  return true;
}

}  // namespace

ScreenId MakeMailingList(Session& session) {
  Console& console = session.console;
  TextScreen& screen = console.screen;
  FileChannel& file = session.fileSlot;
  screen.ClearScreen();
  HeaderBand(console);
  screen.WriteLine("Enter a file name using 8 or fewer letters.");
  const Text name = FieldEntry(console, {.kind = FieldKind::kTextValue, .lineEndAfterEnter = true}).text;
  // Opened (and an old list replaced) before the entry screen is drawn.
  file.OpenForWriting(name, ".lpi");

  screen.WriteLine("");
  screen.WriteLine("Enter information just as it will appear on the label");
  screen.WriteLine("Enter <end> at the first line to stop.");
  screen.WriteLine("You must stay within these lines.");
  screen.MoveToColumn(3);
  screen.WriteLine("|________________________________|");
  screen.WriteLine("");
  // Rows 1-9 stay while labels are typed and scroll below them.
  screen.SetTextRegion(10, 25);

  LabelRecord& label = session.currentLabel;
  for (;;) {
    screen.WriteText("#1 ");
    label[0] = LineEntry(console);
    // Only the first line of a label can end the list, compared exactly.
    if (label[0] == "end") break;
    // Each line goes to the file as soon as it is typed.
    file.WriteQuotedLine(label[0]);
    for (std::size_t n = 1; n < 5; ++n) {
      screen.WriteText(Text{'#', static_cast<char>('1' + n), ' '});
      label[n] = LineEntry(console);
      file.WriteQuotedLine(label[n]);
    }
    screen.ClearScreen();
  }
  file.CloseChannel();
  screen.ResetTextRegion();
  return ScreenId::kMainMenu;
}

ScreenId PrintMailingList(Session& session) {
  Console& console = session.console;
  TextScreen& screen = console.screen;
  FileChannel& file = session.fileSlot;
  // First of all, so that every error of this flow, the listing's included,
  // shows the notice.
  console.route = ErrorRoute::kBadFilenameNotice;
  screen.ClearScreen();
  HeaderBand(console);
  DirectoryListing(console, "*.lpi");
  screen.PlaceCursor(22, 1);
  screen.WriteText("Enter filename but not the `.LPI' ");
  const Text name = FieldEntry(console, {.kind = FieldKind::kTextValue, .lineEndAfterEnter = true}).text;
  file.OpenForReading(name, ".lpi");
  PrinterReadyPrompt(console);
  // The whole list is one print run. An error abandons the run in the
  // screen loop.
  console.printer.BeginRun();
  // The labels before a faulty one have been printed when its error is
  // raised; a printer failure among them is raised in its place, as it came
  // first.
  const auto read = [&console](auto step) {
    try {
      return step();
    } catch (const RunTimeError&) {
      console.printer.SendGathered();
      throw;
    }
  };
  for (;;) {
    if (read([&file] { return file.AtFileEnd(); })) break;
    // Labels of the common shape go straight from the file to the printer;
    // any other is read by the rule, the whole label before any of it is
    // printed.
    if (PrintCommonLabels(file, console.printer, session.currentLabel)) continue;
    read([&] { file.ReadFieldsInto(session.currentLabel); });
    SendLabel(console, session.currentLabel);
  }
  console.printer.EndRun();
  file.CloseChannel();
  return ScreenId::kMainMenu;
}

}  // namespace korvan
