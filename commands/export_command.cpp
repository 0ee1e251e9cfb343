#include "commands/export_command.h"

#include <cerrno>
#include <cstring>
#include <iostream>

#include "console/message_writer.h"
#include "console/run_time_error.h"
#include "host/process/command_signals.h"
#include "convert/cp437_conversion.h"
#include "files/file_channel.h"
#include "files/file_name.h"
#include "files/label_record.h"

namespace korvan {

const std::string_view kExportUsage =
    "Usage: korvan export NAME [options]\n"
    "Writes the mailing list NAME.LPI of the current directory as CSV on standard\n"
    "output: one label a row, its five lines the five columns, UTF-8, every cell\n"
    "in quotes, CR LF line ends. The list is read as choice 3 reads it to print.\n"
    "\n"
    "  --header          begin with a row of column titles, Line 1 to Line 5\n"
    "  --separator=C     separate the cells by C: , (the default), ; or tab\n"
    "  --bom             begin with a UTF-8 byte-order mark, for spreadsheets that\n"
    "                    take a file without one for their own code page\n"
    "\n"
    "Exit status: 0; 1 when the list cannot be read to its end, as when it stops\n"
    "at an end mark (1Ah) or its last label is short, or standard output fails\n"
    "on the way (a full disk): the labels before are written and the reason goes\n"
    "on standard error; 2 when nothing was written.\n";

namespace {

constexpr char kEndMark = 0x1A;

void AppendCell(std::string& row, const Text& line) {
  row += '"';
  for (char c : Cp437ToUtf8(line)) {
    if (c == '"') row += '"';
    row += c;
  }
  row += '"';
}

void AppendRow(std::string& out, const LabelRecord& label, char separator) {
  for (std::size_t i = 0; i < label.size(); ++i) {
    if (i > 0) out += separator;
    AppendCell(out, label[i]);
  }
  out += "\r\n";
}

// Where the reading rule stops early in the file: the first 1Ah byte, when
// anything but more 1Ah bytes follows it. The file slot never tells, since
// for it the data simply ends there.
struct EndMark {
  std::uint64_t offset = 0;     // 0-based
  std::uint64_t bytesAfter = 0;  // other than 1Ah
};

std::optional<EndMark> FindEarlyEndMark(FileSystem& files, const DosPath& path) {
  FileHandle handle = -1;
  if (files.OpenForReading(path, handle) != FileFailure::kNone) return std::nullopt;
  std::optional<EndMark> mark;
  std::uint64_t offset = 0;
  std::vector<char> buffer(64 * 1024);
  for (;;) {
    std::size_t got = 0;
    if (files.Read(handle, buffer.data(), buffer.size(), got) != FileFailure::kNone || got == 0) break;
    for (std::size_t i = 0; i < got; ++i, ++offset) {
      if (!mark) {
        if (buffer[i] == kEndMark) mark = EndMark{offset, 0};
      } else if (buffer[i] != kEndMark) {
        ++mark->bytesAfter;
      }
    }
  }
  files.Close(handle);
  if (mark && mark->bytesAfter == 0) return std::nullopt;
  return mark;
}

std::string Plural(std::uint64_t count, std::string_view one, std::string_view many) {
  return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

struct ExportOptions {
  std::string name;  // as typed, without .LPI
  char separator = ',';
  bool header = false;
  bool byteOrderMark = false;
  DosPath path;
  std::string listName;  // the folder as typed, then the name formed
};

ExportOptions ParseExportArguments(const ParsedArguments& parsed, FileSystem& files) {
  if (parsed.operands.size() != 1)
    throw Refusal(parsed.operands.empty() ? "the list's name is needed" : "too many names: " + Quoted(parsed.operands[1]));
  ExportOptions options;
  options.name = WithoutListExtension(parsed.operands[0]);
  options.header = parsed.flags.contains("--header");
  options.byteOrderMark = parsed.flags.contains("--bom");
  if (const auto found = parsed.values.find("--separator"); found != parsed.values.end()) {
    const std::optional<char> chosen = ParseSeparator(found->second);
    if (!chosen) throw Refusal("--separator " + Quoted(found->second) + ": give one character, such as ; or tab");
    options.separator = *chosen;
  }
  try {
    options.path = FormFileName(options.name, ".lpi", files.CurrentDirectory());
  } catch (const RunTimeError& error) {
    throw Refusal("list name " + Quoted(options.name) + ": " + std::string(ErrorMessage(error.number)));
  }
  const std::size_t slash = options.name.find_last_of("/\\:");
  options.listName =
      (slash == std::string::npos ? std::string() : options.name.substr(0, slash + 1)) + options.path.back();
  return options;
}

// What the reading of the list came to.
struct ExportRead {
  std::size_t labels = 0;
  std::vector<std::string> reports;  // each a line after the list's name
  bool failed = false;               // a file error stopped it: status 2
};

// Standard output as the export writes it: the first write that fails ends
// the writing, with the system's reason where it gave one (the stream
// itself tells none).
class Output {
 public:
  explicit Output(std::ostream& out) : out_(out) {}
  // False once a write has failed.
  bool Write(const std::string& bytes) {
    if (failed_) return false;
    errno = 0;
    out_ << bytes;
    out_.flush();
    if (out_) return true;
    failed_ = true;
    error_ = errno;
    return false;
  }
  bool Failed() const { return failed_; }
  // The system's reason; 0 when none is known.
  int Error() const { return error_; }

 private:
  std::ostream& out_;
  bool failed_ = false;
  int error_ = 0;
};

// Writes every whole label of the open list as a CSV row on `out`, a few
// labels at a time, so that a long list needs little memory; an output that
// takes no more (a full disk) ends the reading. A label that the list ends
// in the middle of is told, not written, as printing stops there too.
ExportRead WriteRows(FileChannel& list, const ExportOptions& options, Output& out) {
  std::string rows;
  if (options.byteOrderMark) rows += "\xEF\xBB\xBF";
  if (options.header) AppendRow(rows, {"Line 1", "Line 2", "Line 3", "Line 4", "Line 5"}, options.separator);
  ExportRead read;
  try {
    while (!list.AtFileEnd()) {
      LabelRecord label;
      std::size_t lines = 0;
      try {
        for (; lines < label.size(); ++lines) label[lines] = list.ReadField();
      } catch (const RunTimeError& error) {
        if (error.number != kInputPastEndOfFile) throw;
        std::string shown;
        for (std::size_t i = 0; i < lines; ++i) shown += (i ? ", " : "") + Quoted(Cp437ToUtf8(label[i]));
        // With no line read, only spaces were left: the rule skips them
        // before a field and then meets the end.
        read.reports.push_back("after label " + std::to_string(read.labels) + " the list holds " +
                               (lines ? Plural(lines, "more line", "more lines") + ", not a whole label of five: " + shown
                                      : std::string("only spaces, not a label")) +
                               "; not exported");
        break;
      }
      AppendRow(rows, label, options.separator);
      ++read.labels;
      if (rows.size() >= 64 * 1024) {
        if (!out.Write(rows)) break;
        rows.clear();
      }
    }
    list.CloseChannel();
  } catch (const RunTimeError& error) {
    list.CloseQuietly();
    read.reports.push_back(std::string(ErrorMessage(error.number)) + " after label " + std::to_string(read.labels));
    read.failed = true;
  }
  out.Write(rows);
  return read;
}

}  // namespace

int ExportCommand(const std::vector<std::string>& arguments, FileSystem& files, const CommandStreams& streams) {
  SetCommandSignals(PipeEnd::kEndsTheCommand);
  MessageWriter err(streams.err, "korvan: export: ");
  ExportOptions options;
  int status = 0;
  const auto take = [&](const ParsedArguments& parsed) { options = ParseExportArguments(parsed, files); };
  const OptionNames names{.values = {"--separator"}, .flags = {"--header", "--bom"}, .optionalValues = {}};
  if (!StartCommand("export", arguments, names, kExportUsage, streams, take, status)) return status;

  FileChannel list(files);
  try {
    list.OpenForReading(options.name, ".lpi");
  } catch (const RunTimeError& error) {
    err.Line(options.listName + ": " + std::string(ErrorMessage(error.number)));
    return 2;
  }
  // An output that takes nothing at all (closed, or opened for reading
  // only) has had nothing written: status 2. One that fails on the way (a
  // full disk, a file-size limit) holds part of the CSV: a failure after
  // writing, status 1, as for a list that cannot be read to its end.
  const bool unusable = !streams.out;
  Output out(streams.out);
  ExportRead read = unusable ? ExportRead{} : WriteRows(list, options, out);
  if (unusable || out.Failed()) {
    list.CloseQuietly();
    const int error = out.Error();
    const bool nothingWritten = unusable || error == EBADF;
    err.Line("standard output could not be written" + (error != 0 ? ": " + std::string(std::strerror(error)) : "") +
             (nothingWritten ? "" : "; the CSV there is not whole"));
    return nothingWritten ? 2 : 1;
  }
  if (const std::optional<EndMark> mark = FindEarlyEndMark(files, options.path))
    read.reports.insert(read.reports.begin(), "an end mark (1Ah) at byte " + std::to_string(mark->offset + 1) +
                                                  " ends the list for the reading rule; " +
                                                  Plural(mark->bytesAfter, "byte after it is", "bytes after it are") +
                                                  " not read");
  for (const std::string& report : read.reports) err.Line(options.listName + ": " + report);
  if (read.failed) return 2;
  if (read.reports.empty()) return 0;
  err.Line(options.listName + ": " + Plural(read.labels, "label", "labels") + " exported");
  return 1;
}

}  // namespace korvan
