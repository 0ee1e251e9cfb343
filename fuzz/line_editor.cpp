// The line editor over arbitrary key streams: every character code and every
// named key, type-ahead collected or keys arriving one at a time, from any
// start cell of three text regions, ended by Enter, Ctrl+C or Ctrl+Break, the
// end of the input or a request to terminate.
//
// The editor is checked against a model of the editing rules written from
// the table of keys: at every wait for a key the screen shows the model's
// text from the start cell in the entry's colours, blanks where a longer
// text stood, leaves every other cell alone (unless the echo scrolled) and
// has the cursor on the edit position's cell in the insert mode's shape. The
// text never passes 255 codes; the bells, the function-key line switch and
// the way out are the model's; the only ways out are Enter, ProgramEnd and
// RunTimeError 62.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/end_report.h"
#include "console/line_editor.h"
#include "console/run_time_error.h"
#include "fuzz/fuzz_check.h"
#include "tests/support/fake_host.h"

namespace korvan {
namespace {

// A read of the keys: a key, the end of the input, or a request to end.
using Event = testing::ScriptedEvent;

constexpr std::size_t kLimit = 255;
constexpr std::size_t kGroup = 16;
constexpr int kSignal = 15;
constexpr std::uint8_t kFill = 0xB1;  // the picture under the entry
const std::uint8_t kFillAttribute = CellAttribute(2, 0);

// What the key does, by the table of editing keys.
enum class Act { kType, kEnter, kBackspace, kDelete, kLeft, kRight, kHome, kEnd, kWordLeft, kWordRight,
                 kDeleteToEnd, kClear, kInsert, kTab, kBreak, kInsertOff, kNothing, kSwitchLine, kBell };

Act ActOf(const Key& key) {
  switch (key.name) {
    case KeyName::kCharacter:
      switch (key.code) {
        case 0: case 7: case 12: case 30: case 31: return Act::kBell;  // Ctrl+2, Ctrl+G, Ctrl+L, Ctrl+6, Ctrl+-
        case 2: return Act::kWordLeft;
        case 3: return Act::kBreak;
        case 5: return Act::kDeleteToEnd;
        case 6: return Act::kWordRight;
        case 8: return Act::kBackspace;
        case 9: return Act::kTab;
        case 10: return Act::kInsertOff;  // Ctrl+Enter
        case 11: return Act::kHome;
        case 13: return Act::kEnter;
        case 14: return Act::kEnd;
        case 18: return Act::kInsert;
        case 20: return Act::kSwitchLine;
        case 21: case 27: return Act::kClear;
        case 28: return Act::kRight;
        case 29: return Act::kLeft;
        case 253: return Act::kNothing;
        default: return Act::kType;
      }
    case KeyName::kLeft: return Act::kLeft;
    case KeyName::kRight: return Act::kRight;
    case KeyName::kHome: return Act::kHome;
    case KeyName::kEnd: return Act::kEnd;
    case KeyName::kInsert: return Act::kInsert;
    case KeyName::kDelete: return Act::kDelete;
    case KeyName::kCtrlLeft: return Act::kWordLeft;
    case KeyName::kCtrlRight: return Act::kWordRight;
    case KeyName::kCtrlEnd: return Act::kDeleteToEnd;
    case KeyName::kBreak: return Act::kBreak;
    case KeyName::kFunction: return key.modifier == KeyModifier::kNone ? Act::kNothing : Act::kBell;
    case KeyName::kUnnamed: return Act::kNothing;
    default: return Act::kBell;  // Up, Down, PgUp, PgDn, Ctrl+Home, Ctrl+PgUp/PgDn, Shift+Tab, Ctrl+PrtSc, Ctrl+2, Alt keys
  }
}

bool IsWord(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

struct State {
  Text text;
  std::size_t position = 0;
  bool insert = false;
  std::size_t widest = 0;  // the longest text drawn so far
};

enum class Ending { kEnter, kBreak, kEndOfInput, kTerminate };

// The model's run over the events: the states seen at each wait for a key,
// the bells, the switch and the way out.
struct ModelRun {
  std::vector<State> waits;
  State last;
  int bells = 0;
  bool functionKeyLine = false;
  Ending ending = Ending::kEndOfInput;
};

bool Type(State& s, const Text& characters) {
  const std::size_t length = s.insert ? s.text.size() + characters.size()
                                      : std::max(s.text.size(), s.position + characters.size());
  if (length > kLimit) return false;
  if (s.insert) {
    s.text.insert(s.position, characters);
  } else {
    s.text.replace(s.position, characters.size(), characters);
  }
  s.position += characters.size();
  return true;
}

ModelRun Model(const std::vector<Event>& events, bool typeAhead) {
  ModelRun run;
  State s;
  std::size_t next = 0;
  bool fetched = false;  // events[next] was taken while collecting, without a wait
  for (;;) {
    if (!fetched) run.waits.push_back(s);
    fetched = false;
    if (next == events.size()) break;  // the script has run out: end of input
    const Event& event = events[next++];
    if (event.kind == Event::Kind::kEndOfInput) break;
    if (event.kind == Event::Kind::kTerminate) {
      run.ending = Ending::kTerminate;
      break;
    }
    const Act act = ActOf(event.key);
    switch (act) {
      case Act::kLeft: case Act::kRight: case Act::kHome: case Act::kEnd: case Act::kWordLeft:
      case Act::kWordRight: case Act::kDeleteToEnd: case Act::kClear: case Act::kInsertOff:
        s.insert = false;
        break;
      default: break;
    }
    bool done = false;
    switch (act) {
      case Act::kType: {
        Text group(1, static_cast<char>(event.key.code));
        // Keys already waiting are collected with it; a key that is not a
        // character is taken too, and acted on next without a wait.
        while (typeAhead && group.size() < kGroup && next < events.size()) {
          const Event& more = events[next++];
          // A request to end the program is no key waiting: the group
          // ends, and the request comes at the next wait.
          if (more.kind == Event::Kind::kTerminate) {
            --next;
            break;
          }
          if (more.kind != Event::Kind::kKey || ActOf(more.key) != Act::kType) {
            --next;
            fetched = true;
            break;
          }
          group += static_cast<char>(more.key.code);
        }
        if (!Type(s, group)) ++run.bells;
        break;
      }
      case Act::kEnter: run.ending = Ending::kEnter; done = true; break;
      case Act::kBackspace:
        if (!s.text.empty()) {
          if (s.position > 0) --s.position;
          if (s.position < s.text.size()) s.text.erase(s.position, 1);
        }
        break;
      case Act::kDelete:
        if (s.position < s.text.size()) s.text.erase(s.position, 1);
        break;
      case Act::kLeft:
        if (s.position > 0) --s.position;
        break;
      case Act::kRight:
        if (s.position < s.text.size()) {
          ++s.position;
        } else if (!Type(s, " ")) {
          ++run.bells;
        }
        break;
      case Act::kHome: s.position = 0; break;
      case Act::kEnd: s.position = s.text.size(); break;
      case Act::kWordLeft:
        while (s.position > 0 && !IsWord(s.text[s.position - 1])) --s.position;
        while (s.position > 0 && IsWord(s.text[s.position - 1])) --s.position;
        break;
      case Act::kWordRight:
        while (s.position < s.text.size() && IsWord(s.text[s.position])) ++s.position;
        while (s.position < s.text.size() && !IsWord(s.text[s.position])) ++s.position;
        break;
      case Act::kDeleteToEnd: s.text.erase(s.position); break;
      case Act::kClear:
        s.text.clear();
        s.position = 0;
        break;
      case Act::kInsert: s.insert = !s.insert; break;
      case Act::kTab:
        for (std::size_t n = 8 - s.position % 8; n > 0; --n)
          if (!Type(s, " ")) ++run.bells;
        break;
      case Act::kBreak: run.ending = Ending::kBreak; done = true; break;
      case Act::kSwitchLine: run.functionKeyLine = !run.functionKeyLine; break;
      case Act::kBell: ++run.bells; break;
      case Act::kInsertOff: case Act::kNothing: break;
    }
    if (act == Act::kEnter) s.insert = false;
    s.widest = std::max(s.widest, s.text.size());
    if (done) break;
  }
  run.last = s;
  return run;
}

// Where the entry began, and the cells of its text from there.
struct Place {
  int row;
  int column;  // 1 to 81
  int bottom;  // of the text region

  // Rows the region has scrolled once `widest` codes were drawn.
  int Scrolled(std::size_t widest) const {
    if (widest == 0) return 0;
    const int lastRow = row + (column - 1 + static_cast<int>(widest) - 1) / kColumns;
    return std::max(0, lastRow - bottom);
  }
  // The cell of code i with the start moved up by the scrolling.
  void CellOf(std::size_t i, int scrolled, int& r, int& c) const {
    const int offset = column - 1 + static_cast<int>(i);
    r = row - scrolled + offset / kColumns;
    c = offset % kColumns + 1;
  }
  void CursorOf(const State& s, int scrolled, int& r, int& c) const {
    if (s.position < s.text.size()) {
      CellOf(s.position, scrolled, r, c);
    } else if (s.position == 0) {
      r = row - scrolled;
      c = column;
    } else {
      CellOf(s.position - 1, scrolled, r, c);
      ++c;
    }
  }
};

// `everyCell`: also that no cell outside the text was written, a look at
// the whole screen kept for the last picture, as a stray cell stays.
void CheckPicture(const TextScreen& screen, const State& s, const Place& place, std::uint8_t attribute, bool cursor,
                  bool everyCell) {
  KORVAN_CHECK(s.text.size() <= kLimit, "the edit buffer never exceeds 255 codes");
  const int scrolled = place.Scrolled(s.widest);
  std::vector<bool> covered(kRows * kColumns, false);
  for (std::size_t i = 0; i < s.widest; ++i) {
    int r = 0, c = 0;
    place.CellOf(i, scrolled, r, c);
    covered[static_cast<std::size_t>((r - 1) * kColumns + c - 1)] = true;
    const Cell& cell = screen.CellAt(r, c);
    const std::uint8_t want = i < s.text.size() ? static_cast<std::uint8_t>(s.text[i]) : std::uint8_t{' '};
    KORVAN_CHECK(cell.code == want, i < s.text.size() ? "the screen shows the text from the start cell"
                                                      : "cells a longer text covered are blanked");
    KORVAN_CHECK(cell.attribute == attribute, "the echo is in the colours in force");
  }
  if (everyCell && scrolled == 0) {
    for (int r = 1; r <= kRows; ++r)
      for (int c = 1; c <= kColumns; ++c)
        if (!covered[static_cast<std::size_t>((r - 1) * kColumns + c - 1)])
          KORVAN_CHECK(screen.CellAt(r, c) == (Cell{kFill, kFillAttribute}), "the echo touches no other cell");
  }
  int r = 0, c = 0;
  place.CursorOf(s, scrolled, r, c);
  KORVAN_CHECK(screen.Row() == r && screen.Column() == c, "the cursor is on the cell of the edit position");
  if (cursor)
    KORVAN_CHECK(screen.GetCursorShape() == (s.insert ? CursorShape::kHalfBlock : CursorShape::kUnderline),
                 "the cursor shows the insert mode while the editor waits");
}

// Checks each picture the editor shows before it waits against the model's
// state at that wait.
class CheckingDisplay : public Display {
 public:
  CheckingDisplay(const ModelRun& run, const Place& place, std::uint8_t attribute)
      : run_(run), place_(place), attribute_(attribute) {}
  void Present(const TextScreen& screen) override {
    if (!checking) return;
    KORVAN_CHECK(waits_ < run_.waits.size(), "the editor waits for a key only where the model does");
    CheckPicture(screen, run_.waits[waits_], place_, attribute_, true, waits_ + 1 == run_.waits.size());
    ++waits_;
  }
  void PresentSoon(const TextScreen&) override {}
  void PresentHeld(const TextScreen&) override {}
  void Bell() override { ++bells; }
  std::size_t Waits() const { return waits_; }
  int bells = 0;
  bool checking = true;

 private:
  const ModelRun& run_;
  const Place& place_;
  std::uint8_t attribute_;
  std::size_t waits_ = 0;
};

constexpr char kTopRow[] = "1234567890-=";

// Every byte but FFh is that character; FFh, n (and a parameter for the
// keys that carry one) is a named key, the character FFh, the end of the
// input or a request to terminate.
std::vector<Event> DecodeKeys(fuzz::Bytes& in) {
  std::vector<Event> events;
  while (!in.Empty()) {
    const std::uint8_t b = in.Next();
    if (b != 0xFF) {
      events.push_back({Event::Kind::kKey, Key::Character(b)});
      continue;
    }
    const int n = in.Next() % 27;
    if (n == 0) {
      events.push_back({Event::Kind::kKey, Key::Character(0xFF)});
    } else if (n == 25) {
      events.push_back({Event::Kind::kTerminate, {}, kSignal});
    } else if (n == 26) {
      events.push_back({Event::Kind::kEndOfInput, {}});
    } else {
      Key key = Key::Named(static_cast<KeyName>(n));
      if (key.name == KeyName::kFunction) {
        const int m = in.Next();
        key = Key::Function(1 + m % 12, static_cast<KeyModifier>(m / 12 % 4));
      } else if (key.name == KeyName::kAltLetter) {
        key.code = static_cast<std::uint8_t>('A' + in.Next() % 26);
      } else if (key.name == KeyName::kAltDigit) {
        key.code = static_cast<std::uint8_t>(kTopRow[in.Next() % 12]);
      }
      events.push_back({Event::Kind::kKey, key});
    }
  }
  return events;
}

}  // namespace
}  // namespace korvan

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace korvan;
  fuzz::Bytes in(data, size);
  const std::uint8_t layout = in.Next();
  const std::uint8_t rowChoice = in.Next();
  const std::uint8_t columnChoice = in.Next();
  // The regions the program uses: rows 1-24 at start, 10-25 while a mailing
  // list is typed, 1-25 after that.
  static constexpr int kRegions[3][2] = {{1, 24}, {10, 25}, {1, 25}};
  const int* region = kRegions[layout % 3];
  const bool typeAhead = (layout & 0x10) == 0;
  const int foreground = (layout >> 5) & 7 ? 15 : 14;
  const int background = (layout >> 2) & 3;
  Place place{region[0] + rowChoice % (region[1] - region[0] + 1), 1 + columnChoice % 81, region[1]};
  const std::vector<Event> events = DecodeKeys(in);
  const ModelRun run = Model(events, typeAhead);
  const std::uint8_t attribute = CellAttribute(foreground, background);

  testing::FakeHost fake;
  fake.keys.script.assign(events.begin(), events.end());
  CheckingDisplay display(run, place, attribute);
  testing::OneAtATimeKeys oneAtATime(fake.keys);
  Host host{display, typeAhead ? static_cast<KeySource&>(fake.keys) : oneAtATime, fake.clock, fake.noFiles, fake.printer, true};
  Console console(host);
  TextScreen& screen = console.screen;
  // A picture under the entry, so that a cell written by mistake shows.
  screen.SetColours(2, 0);
  for (int r = 1; r <= kRows; ++r) {
    screen.SetCursorCell(r, 1);
    for (int c = 1; c <= kColumns; ++c) screen.PutGlyph(kFill);
  }
  screen.SetTextRegion(region[0], region[1]);
  screen.SetColours(foreground, background);
  // Column 81 is the pending wrap a prompt filling its row leaves.
  screen.SetCursorCell(place.row, place.column);

  Ending ending = Ending::kEndOfInput;
  Text returned;
  try {
    returned = LineEditor(console);
    ending = Ending::kEnter;
  } catch (const ProgramEnd& end) {
    if (end.keyWait) {
      KORVAN_CHECK(end.exitStatus == 0, "a break ends with status 0");
      ending = Ending::kBreak;
    } else {
      KORVAN_CHECK(end.exitStatus == 128 + kSignal, "a terminate request ends with 128 + the signal");
      ending = Ending::kTerminate;
    }
  } catch (const RunTimeError& error) {
    KORVAN_CHECK(error.number == kInputPastEndOfFile, "the only error of the editor is 62 at the end of input");
  } catch (...) {
    KORVAN_CHECK(false, "the editor ends by Enter, ProgramEnd or RunTimeError 62 and nothing else");
  }
  console.RingBells();
  KORVAN_CHECK(ending == run.ending, "the editor ends the way the keys say");
  KORVAN_CHECK(display.Waits() == run.waits.size(), "the editor waits for a key as often as the model");
  KORVAN_CHECK(display.bells == run.bells, "a bell for every refused key and every refused group");
  KORVAN_CHECK(screen.FunctionKeyLine() == run.functionKeyLine, "Ctrl+T switches the function-key line");
  switch (ending) {
    case Ending::kEnter:
      KORVAN_CHECK(returned == run.last.text, "Enter returns the text of the edit buffer");
      KORVAN_CHECK(returned.size() <= kLimit, "the returned text is 255 codes at most");
      CheckPicture(screen, run.last, place, attribute, false, true);
      break;
    case Ending::kBreak: {
      KORVAN_CHECK(fake.keys.discards == 1 && fake.keys.script.empty(), "a break drops the keys typed ahead");
      State atEnd = run.last;
      atEnd.position = atEnd.text.size();
      const Text shown = atEnd.text + "*Break*";
      if (place.Scrolled(std::max(atEnd.widest, shown.size())) == 0) {
        for (std::size_t i = 0; i < shown.size(); ++i) {
          int r = 0, c = 0;
          place.CellOf(i, 0, r, c);
          KORVAN_CHECK(screen.CellAt(r, c).code == static_cast<std::uint8_t>(shown[i]),
                       "*Break* follows the text on the screen");
        }
      }
      break;
    }
    case Ending::kEndOfInput:
      KORVAN_CHECK(console.inputEnded, "the end of input is remembered");
      // Met a second time, the end of the input ends the program in order.
      try {
        display.checking = false;
        fake.keys.script.clear();
        LineEditor(console);
        KORVAN_CHECK(false, "an editor at the end of input returns nothing");
      } catch (const ProgramEnd& end) {
        KORVAN_CHECK(!end.keyWait && end.exitStatus == 0, "the end of input met again ends the program in order");
      }
      break;
    case Ending::kTerminate: break;
  }
  return 0;
}
