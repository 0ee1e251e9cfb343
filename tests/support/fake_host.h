#pragma once
// A fake host for in-process tests: scripted keys, a clock that pauses take
// no wall time from, a printer that captures its bytes and fails on demand,
// and a display that counts what it was asked to show.

#include <cstddef>
#include <deque>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "console/host_interfaces.h"
#include "console/text_screen.h"

namespace korvan::testing {

class FakeDisplay : public Display {
 public:
  void Present(const TextScreen& screen) override {
    ++presents;
    held = false;
    shown = screen;
    if (frames.size() < 2000) frames.push_back(screen);
  }
  // Every picture of PresentSoon counts as held back until the next
  // PresentHeld or Present, as if each came within the rate limit.
  void PresentSoon(const TextScreen& screen) override {
    ++soonPresents;
    shownSoon = screen;
    held = true;
  }
  void PresentHeld(const TextScreen& screen) override {
    if (!held) return;
    ++heldPresents;
    Present(screen);
  }
  void Bell() override { ++bells; }
  // The picture last shown, as the user saw it, and the first pictures shown.
  TextScreen shown;
  TextScreen shownSoon;
  std::vector<TextScreen> frames;
  int presents = 0;
  int soonPresents = 0;
  int heldPresents = 0;
  bool held = false;
  int bells = 0;
};

// One read of a script: a key, the end of the input, or a request to end
// the program by a signal, which the read throws as ProgramEnd, as the
// host's key sources do.
struct ScriptedEvent {
  enum class Kind { kKey, kEndOfInput, kTerminate };
  Kind kind = Kind::kKey;
  Key key{};
  int signal = 0;  // for kTerminate
};

// Keys are taken in order; when the script runs out the input has ended.
// Every Then check must have run by the time the keys are destroyed: one
// that never ran fails the test.
class ScriptedKeys : public KeySource {
 public:
  ScriptedKeys();
  ScriptedKeys(const ScriptedKeys&) = delete;
  ScriptedKeys& operator=(const ScriptedKeys&) = delete;
  ~ScriptedKeys() override;

  KeyEvent NextKey() override;
  // A request to end the program is no key waiting, and neither is a key
  // with a check before it: the program then shows its picture and waits,
  // so that the check sees what the user would.
  bool KeyWaiting() override;
  void DiscardTypeAhead() override { script.clear(); ++discards; }

  // Plain characters, one key each ('\r' is Enter).
  ScriptedKeys& Type(const std::string& text);
  ScriptedKeys& Press(Key key);
  ScriptedKeys& Press(KeyName name) { return Press(Key::Named(name)); }
  ScriptedKeys& Terminate(int signal);
  // Runs `check` when the program asks for the next key scripted after it,
  // so a test can look at the screen at that moment.
  ScriptedKeys& Then(std::function<void()> check);

  // Fails the test for each check not run yet, and drops them.
  void ReportUnrunChecks();

  std::deque<ScriptedEvent> script;
  std::map<int, std::vector<std::function<void()>>> checks;  // by the index of the key they precede
  int discards = 0;
  int taken = 0;
};

// For a program run in a child process, where the checks of the scripts
// run: the child reports the checks it left unrun, in every script alive,
// and the parent then drops its own copies of them.
void ReportEveryUnrunCheck();
void DropEveryUnrunCheck();

// Hands on the keys of another source as typed one at a time: no key is
// ever waiting, so nothing is collected as type-ahead.
class OneAtATimeKeys : public KeySource {
 public:
  explicit OneAtATimeKeys(KeySource& keys) : keys_(keys) {}
  KeyEvent NextKey() override { return keys_.NextKey(); }
  bool KeyWaiting() override { return false; }
  void DiscardTypeAhead() override { keys_.DiscardTypeAhead(); }

 private:
  KeySource& keys_;
};

// Starts at 12:00:00.00 on 2026-12-22; Sleep moves it on.
class FakeClock : public Clock {
 public:
  TimeOfDay Now() override;
  Date Today() override { return today; }
  void Sleep(int milliseconds) override;
  void Set(int hours, int minutes, int seconds, int hundredths);

  long long hundredthsSinceMidnight = 12LL * 3600 * 100;
  Date today{2026, 12, 22};
  long long slept = 0;  // milliseconds
};

// Captures every byte; fails its opening `openFailures` times, and fails with
// `failure` once `failAt` bytes have been taken (when failAt >= 0). An open
// printer answers Open at once. Runs: with `oneJobPerRun` it closes at every
// EndRun, as a command does, and `jobFailure` is the job's failure. With
// `takesUnicodeLabels` it takes whole labels of Unicode lines as well, as
// the PDF label printer under its label layout does, each captured among
// the bytes as "[line|line|line|line|line]" and failing as those bytes would.
class CapturingPrinter : public PrinterDevice, private UnicodeLabelPrinter {
 public:
  PrinterFailure Open() override;
  PrinterFailure Write(const char* data, std::size_t size, std::size_t& written) override;
  PrinterFailure EndRun(bool abandoned) override;
  UnicodeLabelPrinter* UnicodeLabels() override { return takesUnicodeLabels ? this : nullptr; }
  void Close() override {
    ++closes;
    open = false;
  }

  std::string bytes;
  bool open = false;
  int opens = 0;
  int openFailures = 0;
  PrinterFailure openFailure = PrinterFailure::kUnavailable;
  long long failAt = -1;
  PrinterFailure failure = PrinterFailure::kPaperOut;
  int writes = 0;
  std::size_t largestWrite = 0;
  int closes = 0;
  bool takesUnicodeLabels = false;

  bool oneJobPerRun = false;
  PrinterFailure jobFailure = PrinterFailure::kNone;
  // The bytes of each run ended so far, and whether an error abandoned it.
  std::vector<std::string> jobs;
  std::vector<bool> abandoned;
  // Called at EndRun, before the job is closed; at each Write, with its
  // size, before a byte is taken.
  std::function<void(bool abandoned)> atEndRun;
  std::function<void(std::size_t size)> atWrite;

 private:
  PrinterFailure PrintLabel(const UnicodeLabel& label) override;

  std::size_t jobStart_ = 0;
};

// The failure's name, for test names and messages.
std::string PrinterFailureName(PrinterFailure failure);

// A file system that refuses everything; tests that touch files supply the
// real one over a temporary directory.
class NoFileSystem : public FileSystem {
 public:
  DosPath CurrentDirectory() override { return {}; }
  FileFailure OpenForReading(const DosPath&, FileHandle&) override { return FileFailure::kNotFound; }
  FileFailure OpenForWriting(const DosPath&, FileHandle&) override { return FileFailure::kAccessDenied; }
  FileFailure Read(FileHandle, char*, std::size_t, std::size_t& got) override { got = 0; return FileFailure::kIoError; }
  FileFailure Write(FileHandle, const char*, std::size_t, std::size_t& written) override { written = 0; return FileFailure::kIoError; }
  FileFailure Truncate(FileHandle, std::uint64_t) override { return FileFailure::kIoError; }
  FileFailure Close(FileHandle) override { return FileFailure::kNone; }
  FileFailure List(const DosPath&, std::vector<DirectoryEntry>&) override { return FileFailure::kNone; }
  FileFailure FreeSpace(const DosPath&, std::uint64_t& bytes) override { bytes = 0; return FileFailure::kNone; }
};

struct FakeHost {
  explicit FakeHost(FileSystem& fileSystem) : host{display, keys, clock, fileSystem, printer, true} {}
  FakeHost() : FakeHost(noFiles) {}

  NoFileSystem noFiles;
  FakeDisplay display;
  ScriptedKeys keys;
  FakeClock clock;
  CapturingPrinter printer;
  Host host;
};

// The screen as 25 rows of text (code page 437 bytes), trailing blanks kept.
std::vector<std::string> ScreenRows(const TextScreen& screen);
// One row's text from `column` for `length` cells.
std::string RowText(const TextScreen& screen, int row, int column = 1, int length = 80);
// True when every cell of the row range has the attribute.
bool RowHasAttribute(const TextScreen& screen, int row, int firstColumn, int lastColumn, std::uint8_t attribute);

}  // namespace korvan::testing
