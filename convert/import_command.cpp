#include "convert/import_command.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <iostream>

#include "console/run_time_error.h"
#include "console/text.h"
#include "host/command_signals.h"
#include "convert/cp437_conversion.h"
#include "convert/csv_table.h"
#include "convert/new_list_file.h"
#include "convert/text_input.h"
#include "files/file_name.h"
#include "files/label_record.h"
#include "host/posix_file_system.h"

namespace korvan {

const std::string_view kImportUsage =
    "Usage: korvan import FILE.csv NAME [options]\n"
    "Makes the mailing list NAME.LPI in the current directory from a CSV file\n"
    "(- reads standard input): one label a row, its first five columns the five\n"
    "lines of the label; missing columns leave lines empty.\n"
    "\n"
    "  --header          the first row holds column titles: no label is made of it\n"
    "  --separator=C     cells are separated by C: , (the default), ; or tab\n"
    "  --lines=LIST      the columns that make the five lines, by number (1 is the\n"
    "                    first) or letter (A is the first), for example 1,2,3+4+5:\n"
    "                    columns joined by + share a line, a space between them;\n"
    "                    an empty place leaves its line empty\n"
    "  --encoding=NAME   the file's character set when it is not UTF-8, such as\n"
    "                    WINDOWS-1252 or ISO-8859-15 (iconv -l lists them)\n"
    "  --trim            drop spaces around unquoted cells\n"
    "  --replace         replace NAME.LPI when it exists (otherwise refused)\n"
    "\n"
    "Text is stored in code page 437. What cannot be stored as it is, is changed\n"
    "and each change is reported on standard error by row and column: a character\n"
    "that code page 437 lacks becomes its nearest plain form (l for \xC5\x82) or ?, a\n"
    "double quote an apostrophe, a line break or tab in a cell a space; a line is\n"
    "cut at 255 characters. An empty row makes no label.\n"
    "\n"
    "The list is written whole beside NAME.LPI and takes its place only at the\n"
    "end, so that a failure (a full disk, a file that cannot be read) leaves the\n"
    "list there as it was. A list that another run of Korvan is writing is not\n"
    "replaced.\n"
    "\n"
    "Exit status: 0; 1 when something was changed or left out (the list is\n"
    "written); 2 when nothing was changed.\n";

namespace {

constexpr std::size_t kLongestLine = 255;

using LineColumns = std::array<std::vector<std::size_t>, 5>;  // 1-based column numbers of each line

struct ImportOptions {
  std::string file;
  std::string name;
  char separator = ',';
  bool header = false;
  bool replace = false;
  bool trim = false;
  bool linesChosen = false;
  LineColumns lines{{{1}, {2}, {3}, {4}, {5}}};
  std::string encoding;
};

// A column by number (1 is the first) or by its spreadsheet letters (A is
// the first, AA the 27th); 0 when it is neither.
std::size_t ColumnNumber(const std::string& text) {
  if (text.empty()) return 0;
  std::size_t number = 0;
  if (text[0] >= '0' && text[0] <= '9') {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || end != text.data() + text.size() || number > 100000) return 0;
    return number;
  }
  if (text.size() > 3) return 0;
  for (char c : text) {
    const char upper = AsciiUpper(c);
    if (upper < 'A' || upper > 'Z') return 0;
    number = number * 26 + static_cast<std::size_t>(upper - 'A' + 1);
  }
  return number;
}

LineColumns ParseLines(const std::string& list) {
  LineColumns lines;
  std::size_t line = 0;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = std::min(list.find(',', start), list.size());
    if (line == lines.size()) throw Refusal("--lines " + list + " names more than five lines");
    const std::string place = list.substr(start, comma - start);
    for (std::size_t from = 0; !place.empty();) {
      const std::size_t plus = std::min(place.find('+', from), place.size());
      const std::string column = place.substr(from, plus - from);
      const std::size_t number = ColumnNumber(column);
      if (number == 0) throw Refusal("--lines " + list + ": " + Quoted(column) + " is not a column number or letter");
      lines[line].push_back(number);
      if (plus == place.size()) break;
      from = plus + 1;
    }
    ++line;
    if (comma == list.size()) break;
    start = comma + 1;
  }
  return lines;
}

ImportOptions ParseImportArguments(const ParsedArguments& parsed) {
  if (!parsed.error.empty()) throw Refusal(parsed.error);
  if (parsed.operands.size() != 2)
    throw Refusal(parsed.operands.size() < 2 ? "the CSV file and the list's name are needed" : "too many names: " + Quoted(parsed.operands[2]));
  ImportOptions options;
  options.file = parsed.operands[0];
  options.name = parsed.operands[1];
  options.header = parsed.flags.contains("--header");
  options.replace = parsed.flags.contains("--replace");
  options.trim = parsed.flags.contains("--trim");
  if (const auto found = parsed.values.find("--separator"); found != parsed.values.end()) {
    const std::optional<char> separator = ParseSeparator(found->second);
    if (!separator) throw Refusal("--separator " + Quoted(found->second) + ": give one character, such as ; or tab");
    options.separator = *separator;
  }
  if (const auto found = parsed.values.find("--lines"); found != parsed.values.end()) {
    options.lines = ParseLines(found->second);
    options.linesChosen = true;
  }
  if (const auto found = parsed.values.find("--encoding"); found != parsed.values.end()) {
    options.encoding = found->second;
    if (!KnownEncoding(options.encoding)) throw Refusal("--encoding " + Quoted(options.encoding) + ": unknown character set (iconv -l lists them)");
  }
  return options;
}

// The CSV file's bytes a part at a time: the named file, or standard input
// for "-". Opened before the new list is begun, so that a file that cannot
// be read is told before anything else is done.
class CsvInput {
 public:
  CsvInput(const ImportOptions& options, std::istream& standardInput)
      : name_(options.file), standardInput_(standardInput) {
    if (name_ == "-") return;
    do {
      fd_ = open(name_.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    } while (fd_ < 0 && errno == EINTR);
    if (fd_ < 0) throw Refusal("cannot read " + name_ + ": " + std::strerror(errno));
  }
  ~CsvInput() {
    if (fd_ >= 0) close(fd_);
  }
  CsvInput(const CsvInput&) = delete;
  CsvInput& operator=(const CsvInput&) = delete;

  // The next part of the file in `bytes`; false at its end.
  bool Next(std::string& bytes) {
    bytes.resize(kPart);
    if (fd_ < 0) {
      standardInput_.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
      bytes.resize(static_cast<std::size_t>(standardInput_.gcount()));
      if (standardInput_.bad()) throw Refusal("cannot read standard input");
      return !bytes.empty();
    }
    for (;;) {
      const ssize_t got = read(fd_, bytes.data(), bytes.size());
      if (got >= 0) {
        bytes.resize(static_cast<std::size_t>(got));
        return got > 0;
      }
      if (errno != EINTR) throw Refusal("cannot read " + name_ + ": " + std::strerror(errno));
    }
  }

 private:
  static constexpr std::size_t kPart = 64 * 1024;
  std::string name_;
  std::istream& standardInput_;
  int fd_ = -1;
};

std::string ColumnsText(const std::vector<std::size_t>& columns) {
  std::string text = columns.size() == 1 ? "column " : "columns ";
  for (std::size_t i = 0; i < columns.size(); ++i) {
    // Appended: GCC 12 at -O3 warns falsely (-Wrestrict) on "+" + std::string.
    if (i > 0) text += '+';
    text += std::to_string(columns[i]);
  }
  return text;
}

std::string Joined(const std::vector<std::string>& parts, std::string_view between) {
  std::string text;
  for (std::size_t i = 0; i < parts.size(); ++i) text += (i ? std::string(between) : "") + parts[i];
  return text;
}

// Rows into labels as they are read, each label written to the new list at
// once: only the row being read and the reports are held.
struct Import {
  const ImportOptions& options;
  NewListFile& list;
  Cp437Conversion conversion;
  std::string reports;  // whole lines, each with the program's name
  std::size_t rows = 0;
  std::size_t labels = 0;
  // For the hint that another separator was meant.
  bool oneColumnOnly = true;
  bool otherSeparatorSeen = false;

  void Report(const std::string& text) {
    reports += "korvan: import: ";
    reports += text;
    reports += '\n';
  }

  void TakeRow(const CsvRow& row) {
    if (options.header && row.number == 1) return;
    ++rows;
    oneColumnOnly = oneColumnOnly && row.cells.size() <= 1;
    for (const CsvCell& cell : row.cells)
      otherSeparatorSeen = otherSeparatorSeen || cell.text.find_first_of(";\t") != std::string::npos;
    const std::string where = "row " + std::to_string(row.number);
    if (row.Empty()) {
      Report(where + ": empty, no label made");
      return;
    }
    LabelRecord label;
    for (std::size_t line = 0; line < label.size(); ++line) {
      const std::vector<std::size_t>& columns = options.lines[line];
      Text& text = label[line];
      for (std::size_t column : columns) {
        if (column > row.cells.size() || row.cells[column - 1].text.empty()) continue;
        ConvertedText converted = conversion.Convert(row.cells[column - 1].text);
        if (!converted.changes.empty())
          Report(where + ", column " + std::to_string(column) + ": " + Joined(converted.changes, "; "));
        if (converted.text.empty()) continue;
        if (!text.empty()) text += ' ';
        text += converted.text;
      }
      if (text.size() > kLongestLine) {
        Report(where + ", " + ColumnsText(columns) + ": cut to " + std::to_string(kLongestLine) +
               " characters; left out: " + Quoted(Cp437ToUtf8(text.substr(kLongestLine))));
        text.resize(kLongestLine);
      }
    }
    if (!options.linesChosen) {
      std::vector<std::string> unused;
      for (std::size_t column = 6; column <= row.cells.size(); ++column)
        if (!row.cells[column - 1].text.empty()) unused.push_back(std::to_string(column));
      if (!unused.empty())
        Report(where + ": " + (unused.size() == 1 ? "column " : "columns ") + Joined(unused, ", ") +
               (unused.size() == 1 ? " is" : " are") + " left out (only columns 1 to 5 make the label; choose them with --lines)");
    }
    for (const LabelLine& line : label) list.WriteLine(line);
    ++labels;
  }

  // A file of one column whose cells hold semicolons or tabs was most likely
  // written with another separator.
  void CheckSeparator() {
    if (options.separator == ',' && rows > 0 && oneColumnOnly && otherSeparatorSeen)
      Report("every row is one column, and some hold ; or a tab: if those separate the cells, give --separator ';' or --separator tab");
  }
};

// Why the new list did not take its place, in words.
std::string NotWrittenText(const ListNotWritten& failure, const std::string& listName) {
  switch (failure.why) {
    case ListNotWritten::Why::kExists: return listName + " exists; give --replace to replace it";
    case ListNotWritten::Why::kAppeared:
      return listName + " was made by another program while the CSV file was read; give --replace to replace it";
    case ListNotWritten::Why::kInUse: return listName + " is being written by another run of Korvan";
    case ListNotWritten::Why::kFailure: break;
  }
  return listName + ": " + std::string(ErrorMessage(failure.errorNumber));
}

}  // namespace

int ImportCommand(const std::vector<std::string>& arguments, PosixFileSystem& files, const CommandStreams& streams) {
  SetCommandSignals(PipeEnd::kFailsTheWrite);
  std::ostream& err = streams.err;
  const ParsedArguments parsed = ParseArguments(arguments, {"--separator", "--lines", "--encoding"}, {"--header", "--replace", "--trim"});
  if (parsed.help && parsed.error.empty()) {
    streams.out << kImportUsage;
    return 0;
  }
  ImportOptions options;
  DosPath path;
  try {
    options = ParseImportArguments(parsed);
    options.name = WithoutListExtension(options.name);
    try {
      path = FormFileName(options.name, ".lpi", files.CurrentDirectory());
    } catch (const RunTimeError& error) {
      throw Refusal("list name " + Quoted(options.name) + ": " + std::string(ErrorMessage(error.number)));
    }
  } catch (const Refusal& refusal) {
    err << "korvan: import: " << refusal.why() << "\nTry 'korvan import --help'.\n";
    return 2;
  }
  const std::string& listName = path.back();

  // Every failure from here on leaves the list, or its absence, as it was.
  constexpr std::string_view kNothingChanged = "; nothing was changed\n";
  try {
    NewListFile list(files, path, options.replace);
    CsvInput input(options, streams.in);
    list.Create();
    const std::string source = options.file == "-" ? "standard input" : options.file;
    Import import{options, list, {}, {}};
    TextDecoder decoder(options.encoding);
    CsvReader csv(CsvFormat{options.separator, options.trim}, [&import](const CsvRow& row) { import.TakeRow(row); });
    std::string bytes, text;
    for (bool more = true; more;) {
      more = input.Next(bytes);
      text.clear();
      if (!(more ? decoder.Decode(bytes, text) : decoder.Finish(text))) {
        std::string why = source + ": " + decoder.problem();
        if (options.encoding.empty()) why += " (name the file's character set with --encoding, such as --encoding WINDOWS-1252)";
        throw Refusal(why);
      }
      csv.Feed(text);
    }
    const CsvEnd end = csv.Finish();
    if (end.unclosedRow != 0)
      throw Refusal(source + ": row " + std::to_string(end.unclosedRow) + ", column " + std::to_string(end.unclosedColumn) +
                    ": a quote opens a cell and is never closed, so the rest of the file would be that one cell");
    import.CheckSeparator();
    list.Commit();

    // Told once the list is in place: a reader of these lines that has gone
    // cannot cut the import short.
    err << import.reports;
    if (import.reports.empty()) return 0;
    err << "korvan: import: " << listName << " written: " << import.labels << (import.labels == 1 ? " label" : " labels")
        << " from " << import.rows << (import.rows == 1 ? " row" : " rows") << ", with the changes above\n";
    return 1;
  } catch (const ListNotWritten& failure) {
    err << "korvan: import: " << NotWrittenText(failure, listName)
        << (failure.why == ListNotWritten::Why::kExists ? "\n" : kNothingChanged);
    return 2;
  } catch (const Refusal& refusal) {
    err << "korvan: import: " << refusal.why() << kNothingChanged;
    return 2;
  } catch (const std::bad_alloc&) {
    err << "korvan: import: out of memory" << kNothingChanged;
    return 2;
  }
}

}  // namespace korvan
