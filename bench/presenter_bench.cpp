// Bytes the presenter sends to an xterm-256color terminal (a pseudo-terminal
// read back here) for a full-screen draw, a one-cell change, the echo of one
// typed character, and a full main-menu redraw; then, in a window of 80 x
// 24, a full redraw of the mailing list's entry and the shifts of the view
// as the cursor reaches row 25 and leaves it. Prints figures; not a test.

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <clocale>
#include <thread>
#include <cstdio>
#include <string>
#include <sys/ioctl.h>

#include "console/text_screen.h"
#include "host/process/monotonic_time.h"
#include "host/terminal/presenter.h"
#include "host/terminal/terminal.h"

namespace {

// The terminal's side is read all the time by a thread of its own: a full
// draw is larger than the pseudo-terminal's buffer, and a writer with no
// reader would block.
std::atomic<std::size_t> received{0};
std::atomic<bool> running{true};

void Reader(int fd) {
  char buffer[8192];
  struct pollfd input = {fd, POLLIN, 0};
  while (running) {
    if (poll(&input, 1, 20) <= 0) continue;
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n > 0) received += static_cast<std::size_t>(n);
  }
}

// Bytes received since the last call, once the terminal has gone quiet.
std::size_t Drain(int) {
  static std::size_t counted = 0;
  std::size_t seen = received;
  do {
    seen = received;
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
  } while (received != seen);
  const std::size_t bytes = seen - counted;
  counted = seen;
  return bytes;
}

void DrawMenu(korvan::TextScreen& screen) {
  using korvan::Text;
  screen.SetColours(15, 0);
  screen.ClearScreen();
  screen.SetColours(15, 4);
  screen.WriteLine("12-22-2026");
  screen.PlaceCursor(1, 33);
  screen.SetColours(15, 1);
  screen.WriteLine(" Korvan Program v1.8");
  screen.SetColours(15, 0);
  screen.WriteLine(korvan::RepeatChar(80, 177));
  screen.WriteLine("");
  screen.WriteLine("");
  const char* const labels[] = {" Make one Label", " Make a mailing list", " Print a mailing list",
                                " Print saved label", " Exit"};
  for (int item = 0; item < 5; ++item) {
    screen.SetColours(14, 0);
    screen.MoveToColumn(33);
    screen.WriteText(Text(1, static_cast<char>('1' + item)) + ".");
    screen.SetColours(15, 0);
    screen.WriteLine(labels[item]);
    if (item < 4) screen.WriteLine("");
  }
  screen.PlaceCursor(22, 20);
  screen.SetColours(14, 0);
  screen.WriteText("Enter Selection --> ");
  screen.SetColours(15, 0);
}

// The mailing list's entry with four lines of 255 characters typed: rows 10
// to 25 full, the cursor on row 25.
void DrawFullMailingList(korvan::TextScreen& screen) {
  DrawMenu(screen);
  screen.SetColours(15, 0);
  screen.SetTextRegion(3, 25);
  screen.ClearScreen();
  screen.WriteLine("Enter a file name using 8 or fewer letters.");
  screen.WriteLine("smith");
  screen.WriteLine("");
  screen.WriteLine("Enter information just as it will appear on the label");
  screen.WriteLine("Enter <end> at the first line to stop.");
  screen.WriteLine("You must stay within these lines.");
  screen.MoveToColumn(3);
  screen.WriteLine("|________________________________|");
  screen.SetTextRegion(10, 25);
  for (char line = '1'; line <= '4'; ++line) {
    screen.WriteText(korvan::Text{'#', line, ' '});
    screen.WriteText(korvan::RepeatChar(255, 'a' + line - '1'));
    if (line != '4') screen.EndLine();
  }
}

}  // namespace

int main() {
  std::setlocale(LC_ALL, "C.UTF-8");
  int master = -1, slave = -1;
  struct winsize size {};
  size.ws_row = 25;
  size.ws_col = 80;
  if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) return 1;
  fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
  korvan::TerminalOptions options;
  options.inFd = slave;
  options.outFd = slave;
  options.keyboard = false;
  options.type = "xterm-256color";
  std::thread reader(Reader, master);
  korvan::Terminal terminal;
  if (!terminal.Start(options)) return 1;
  korvan::Presenter presenter(terminal, korvan::MonotonicMs);
  Drain(master);

  korvan::TextScreen screen;
  // Every cell different from its neighbour's colours: the worst full draw.
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      screen.SetColours((row + column) % 16, (row * 3 + column) % 8);
      screen.SetCursorCell(row, column);
      screen.PutGlyph(static_cast<std::uint8_t>(32 + (row * 80 + column) % 200));
    }
  }
  presenter.Present(screen);
  const std::size_t full = Drain(master);

  screen.SetColours(15, 0);
  screen.SetCursorCell(12, 40);
  screen.PutGlyph('x');
  presenter.Present(screen);
  const std::size_t oneCell = Drain(master);

  DrawMenu(screen);
  presenter.Present(screen);
  const std::size_t menuFromOther = Drain(master);

  screen.SetCursorShape(korvan::CursorShape::kUnderline);
  presenter.Present(screen);
  Drain(master);
  screen.PutGlyph('1');
  presenter.Present(screen);
  const std::size_t echo = Drain(master);

  screen.SetCursorShape(korvan::CursorShape::kHidden);
  presenter.Redraw();
  const std::size_t menuRedraw = Drain(master);

  // The default window of most terminals: 24 rows.
  size.ws_row = 24;
  ioctl(master, TIOCSWINSZ, &size);
  presenter.Resize();
  Drain(master);
  DrawFullMailingList(screen);
  screen.SetCursorCell(24, 1);
  presenter.Present(screen);
  Drain(master);
  presenter.Redraw();
  const std::size_t listRedraw24 = Drain(master);
  screen.SetCursorCell(25, 19);
  presenter.Present(screen);
  const std::size_t viewDown = Drain(master);
  screen.SetCursorCell(24, 1);
  presenter.Present(screen);
  const std::size_t viewUp = Drain(master);

  std::printf("presenter bytes, xterm-256color, 80 x 25\n");
  std::printf("  full screen, every cell in new colours: %zu\n", full);
  std::printf("  one cell changed:                       %zu\n", oneCell);
  std::printf("  one typed character echoed (cursor on): %zu\n", echo);
  std::printf("  main menu over a full screen:           %zu\n", menuFromOther);
  std::printf("  main menu, full redraw (resize, resume): %zu\n", menuRedraw);
  std::printf("presenter bytes, xterm-256color, 80 x 24\n");
  std::printf("  mailing list, rows 10-25 full, full redraw: %zu\n", listRedraw24);
  std::printf("  view to rows 2-25 (cursor to row 25):       %zu\n", viewDown);
  std::printf("  view to rows 1-24 (cursor off row 25):      %zu\n", viewUp);
  terminal.Restore();
  Drain(master);
  running = false;
  reader.join();
  close(slave);
  close(master);
  return 0;
}
