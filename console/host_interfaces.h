#pragma once
// The platform as the core sees it: small abstract interfaces that host/
// implements on Linux and tests implement with fakes. Failures come back as
// kinds, never as errno values; the core turns them into error numbers.
//
// The end of the program is one thing at every interface: a request to end
// it (SIGTERM, SIGHUP, a terminal that has gone) met during a call is thrown
// as ProgramEnd with 128 + the signal (EndBySignal), never returned as a
// value. Every call that may wait looks for it while it waits (NextKey,
// Sleep, reading a file, a printer's Write and EndRun); the core lets it
// pass to the screen loop, which closes what is open.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "console/key.h"
#include "console/program_end.h"
#include "console/text.h"
#include "console/unicode_label.h"

namespace korvan {

class TextScreen;

// Shows the 25 x 80 picture of the TextScreen with its cursor.
class Display {
 public:
  virtual ~Display() = default;
  // Show the picture now: the program is about to wait.
  virtual void Present(const TextScreen& screen) = 0;
  // Long output in progress: show the picture unless one was shown too
  // recently (about 60 pictures a second at most); a picture held back is
  // shown by the next PresentSoon once the interval has passed.
  virtual void PresentSoon(const TextScreen& screen) = 0;
  // The program is about to make a call that may block (a printer write):
  // when PresentSoon held a picture back since the last showing, show the
  // screen now; otherwise nothing.
  virtual void PresentHeld(const TextScreen& screen) = 0;
  virtual void Bell() = 0;
};

// What a key read gives: a key, or the end of redirected input, which the
// entry that reads settles.
struct KeyEvent {
  enum class Kind { kKey, kEndOfInput };
  Kind kind = Kind::kKey;
  Key key{};
};

class KeySource {
 public:
  virtual ~KeySource() = default;
  // Waits for the next key. Keys typed earlier are taken first. A request
  // to end the program, waiting or met before a key, throws ProgramEnd.
  virtual KeyEvent NextKey() = 0;
  // True when a key or the end of the input is already there, so NextKey
  // would give it without waiting. A request to end the program is neither:
  // false, and the next NextKey throws.
  virtual bool KeyWaiting() = 0;
  // Drops every key typed so far.
  virtual void DiscardTypeAhead() = 0;
};

struct TimeOfDay {
  int hours = 0, minutes = 0, seconds = 0, hundredths = 0;
};
struct Date {
  int year = 1980, month = 1, day = 1;
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual TimeOfDay Now() = 0;
  virtual Date Today() = 0;
  // Lets time pass without reading keys: the pause sleeps between readings.
  // A request to end the program meanwhile throws ProgramEnd.
  virtual void Sleep(int milliseconds) = 0;
};

// How a file-system operation failed.
enum class FileFailure {
  kNone,
  kNotFound,         // no such file
  kPathNotFound,     // a directory on the path is missing or is not a directory
  kAccessDenied,     // refused; also a directory in the file's place
  kReadOnly,         // read-only file system
  kLocked,           // lock or sharing violation, busy
  kNoSpace,          // disk full, quota
  kNoHandles,        // no free descriptor
  kIoError,
  kNoDevice,
  kNameTooLong,
  kNoMedium,
  kWrongMedium,
  kOther,
};

using FileHandle = int;

// A path from the root of drive C:, one component each, in code page 437
// as the name-forming rule produced it (upper case for typed components).
using DosPath = std::vector<Text>;

struct DirectoryEntry {
  Text name;  // as the host stores it, in code page 437 ('?' where it has no code)
  bool isDirectory = false;
  bool isRegularFile = false;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // The current directory from the root, as the host stores its names.
  virtual DosPath CurrentDirectory() = 0;
  // Each component is found among the existing entries without regard to
  // case (an exact match first); a new file gets the name as given.
  virtual FileFailure OpenForReading(const DosPath& path, FileHandle& handle) = 0;
  virtual FileFailure OpenForWriting(const DosPath& path, FileHandle& handle) = 0;
  // Reads up to `size` bytes; `got` 0 with kNone at the end of the file.
  virtual FileFailure Read(FileHandle handle, char* buffer, std::size_t size, std::size_t& got) = 0;
  // Writes the bytes; `written` tells how many the disk took before a failure.
  virtual FileFailure Write(FileHandle handle, const char* data, std::size_t size, std::size_t& written) = 0;
  // Cuts a file open for writing back to its first `size` bytes (no more
  // than it holds); later writes go on from there. After a write the disk
  // took only part of, so that the file ends with the last whole line.
  virtual FileFailure Truncate(FileHandle handle, std::uint64_t size) = 0;
  virtual FileFailure Close(FileHandle handle) = 0;
  virtual FileFailure List(const DosPath& directory, std::vector<DirectoryEntry>& entries) = 0;
  virtual FileFailure FreeSpace(const DosPath& directory, std::uint64_t& bytes) = 0;
  // Why the last failing operation failed, in the host's words, for the
  // messages after the end ("SMITH.LPI: No space left on device"); empty
  // when the host has nothing to add to the failure's kind.
  virtual std::string FailureReason() const { return {}; }
};

// How the printer device failed.
enum class PrinterFailure {
  kNone,
  kUnavailable,  // cannot be opened, no such device, gone: 68
  kNotReady,     // off line, would block: 24
  kFault,        // error reported by the printer: 25
  kPaperOut,     // 27
  kIoError,      // anything else: 57
};

// The printer as the channel drives it. Every byte of a print run (the copies
// of one print, or a whole mailing list) goes to the device between the start
// of the run and EndRun:
//
//   Open (at the run's first byte; an open device answers kNone at once),
//   Write ... (the run's bytes, gathered into writes of up to 64 KiB),
//   EndRun (only after a run that opened the device).
//
// A device that makes one job per run (a command fed on its standard input, a
// PDF document) starts the job at Open and finishes it at EndRun, which is
// where its failure shows; afterwards it is closed, and the next run's first
// byte opens it again. A device or a file stays open from its first byte to
// the program's end, and its EndRun does nothing.
//
// Write and EndRun may wait (a pipe that is full, a command still running).
// A request to end the program cuts such a wait short: the device then ends
// the job at once and throws ProgramEnd, and the channel raises nothing.
class UnicodeLabelPrinter;

class PrinterDevice {
 public:
  virtual ~PrinterDevice() = default;
  virtual PrinterFailure Open() = 0;
  // Sends the bytes; `written` tells how many went before a failure.
  virtual PrinterFailure Write(const char* data, std::size_t size, std::size_t& written) = 0;
  // The run is over: a one-job-per-run device closes the job and waits for
  // it, and returns its failure (a command that ended with a non-zero status
  // or by a signal: kIoError). `abandoned`: an error cut the run short; the
  // job is ended all the same, and the run's own error is the one reported.
  // Every device says what it does here, and one that wraps another passes
  // it on: a run that never ends would make a whole program one job.
  virtual PrinterFailure EndRun(bool abandoned) = 0;
  // At the program's end: closes the device; a job still running is ended
  // (waited for, or stopped when the program was asked to end).
  virtual void Close() = 0;
  // Why the last failure happened, in the host's words, for the messages
  // after the end ("pdf:/no/such/x.pdf: No such file or directory"); empty
  // when the host has nothing to add to the failure's kind.
  virtual std::string FailureReason() const { return {}; }
  // The device's way to take whole labels of Unicode lines, or null. Only
  // a printer that sets text as written has one (the PDF label printer
  // under its label layout); every other takes code page 437 bytes.
  virtual UnicodeLabelPrinter* UnicodeLabels() { return nullptr; }
};

// Whole labels of Unicode lines, the other way into a print run of a
// device that has one: a label here is one piece of the run, as the five
// lines and the empty one of a label are on the byte path, and the two may
// follow each other in a run. Called between the run's Open and EndRun as
// Write is, with the same failures, and a request to end the program met
// here throws ProgramEnd as there.
class UnicodeLabelPrinter {
 public:
  virtual ~UnicodeLabelPrinter() = default;
  // Sets the run's next label. A label the bytes before it were still
  // filling is ended first.
  virtual PrinterFailure PrintLabel(const UnicodeLabel& label) = 0;
};

// Everything the core reaches of the platform.
struct Host {
  Display& display;
  KeySource& keys;
  Clock& clock;
  FileSystem& files;
  PrinterDevice& printer;
  // Keyboard input and screen output are both the console (a terminal);
  // the key wait at the program's end is made only then.
  bool interactive = true;
};

}  // namespace korvan
