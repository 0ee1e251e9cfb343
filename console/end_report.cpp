#include "console/end_report.h"

#include <array>
#include <cstdio>

namespace korvan {

namespace {

// The report's items in order; each is written by itself, so an item that
// does not fit in the rest of a row begins the next one.
std::array<Text, 8> ReportItems(const RunTimeError& error) {
  char place[16];
  std::snprintf(place, sizeof place, "%04X:%04X", error.segment, error.offset);
  return {Text(ErrorMessage(error.number)), " in ", "line ", "No line number in ", "module ", "KORVAN  ",
          " at address ", place};
}

}  // namespace

void WriteFatalReport(TextScreen& screen, const RunTimeError& error) {
  screen.EndLine();
  for (const Text& item : ReportItems(error)) screen.WriteText(item);
  screen.EndLine();
}

std::string FatalReportText(const RunTimeError& error) {
  std::string text;
  for (const Text& item : ReportItems(error)) text += item;
  return text;
}

void WaitForKeyAtEnd(Console& console) {
  TextScreen& screen = console.screen;
  screen.EndLine();
  screen.WriteText("Hit any key to return to system");
  screen.SetCursorShape(CursorShape::kHidden);
  console.Present();
  console.host.clock.Sleep(250);
  // Keys typed while the report was written do not count as the answer.
  console.host.keys.DiscardTypeAhead();
  // Any key, or the end of the input. A request to end the program (a
  // hang-up, SIGTERM) is thrown by the host, and the end under way goes on
  // with its status, as when it comes during the delay.
  console.host.keys.NextKey();
  screen.EndLine();
  console.Present();
}

}  // namespace korvan
