#include "convert/import_command.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <iostream>
#include <iterator>

#include "console/run_time_error.h"
#include "convert/cp437_conversion.h"
#include "convert/csv_table.h"
#include "convert/text_input.h"
#include "labels/file_channel.h"
#include "labels/file_name.h"
#include "labels/label_record.h"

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
    "Exit status: 0; 1 when something was changed or left out (the list is\n"
    "written); 2 when nothing was written.\n";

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

class Refusal {
 public:
  explicit Refusal(std::string why) : why_(std::move(why)) {}
  const std::string& why() const { return why_; }

 private:
  std::string why_;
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
    const char upper = c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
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

std::string ReadWholeFile(const ImportOptions& options, std::istream& standardInput) {
  if (options.file == "-") {
    std::string bytes{std::istreambuf_iterator<char>(standardInput), std::istreambuf_iterator<char>()};
    if (standardInput.bad()) throw Refusal("cannot read standard input");
    return bytes;
  }
  const int fd = open(options.file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) throw Refusal("cannot read " + options.file + ": " + std::strerror(errno));
  std::string bytes;
  char buffer[64 * 1024];
  for (;;) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got > 0) {
      bytes.append(buffer, static_cast<std::size_t>(got));
    } else if (got == 0) {
      break;
    } else if (errno != EINTR) {
      const int error = errno;
      close(fd);
      throw Refusal("cannot read " + options.file + ": " + std::strerror(error));
    }
  }
  close(fd);
  return bytes;
}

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

struct Import {
  const ImportOptions& options;
  Cp437Conversion conversion;
  std::vector<LabelRecord> labels;
  std::vector<std::string> reports;  // each a whole line, without the program's name

  void TakeRow(const CsvRow& row) {
    const std::string where = "row " + std::to_string(row.number);
    if (row.Empty()) {
      reports.push_back(where + ": empty, no label made");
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
          reports.push_back(where + ", column " + std::to_string(column) + ": " + Joined(converted.changes, "; "));
        if (converted.text.empty()) continue;
        if (!text.empty()) text += ' ';
        text += converted.text;
      }
      if (text.size() > kLongestLine) {
        reports.push_back(where + ", " + ColumnsText(columns) + ": cut to " + std::to_string(kLongestLine) +
                          " characters; left out: " + Quoted(Cp437ToUtf8(text.substr(kLongestLine))));
        text.resize(kLongestLine);
      }
    }
    if (!options.linesChosen) {
      std::vector<std::string> unused;
      for (std::size_t column = 6; column <= row.cells.size(); ++column)
        if (!row.cells[column - 1].text.empty()) unused.push_back(std::to_string(column));
      if (!unused.empty())
        reports.push_back(where + ": " + (unused.size() == 1 ? "column " : "columns ") + Joined(unused, ", ") +
                          (unused.size() == 1 ? " is" : " are") +
                          " left out (only columns 1 to 5 make the label; choose them with --lines)");
    }
    labels.push_back(std::move(label));
  }

  // A file of one column whose cells hold semicolons or tabs was most likely
  // written with another separator.
  void CheckSeparator(const std::vector<const CsvRow*>& rows) {
    if (options.separator != ',' || rows.empty()) return;
    bool otherSeparator = false;
    for (const CsvRow* row : rows) {
      if (row->cells.size() > 1) return;
      for (const CsvCell& cell : row->cells)
        otherSeparator = otherSeparator || cell.text.find_first_of(";\t") != std::string::npos;
    }
    if (otherSeparator)
      reports.push_back("every row is one column, and some hold ; or a tab: if those separate the cells, give --separator ';' or --separator tab");
  }
};

}  // namespace

int ImportCommand(const std::vector<std::string>& arguments, FileSystem& files, const CommandStreams& streams) {
  std::ostream& err = streams.err;
  const ParsedArguments parsed = ParseArguments(arguments, {"--separator", "--lines", "--encoding"}, {"--header", "--replace", "--trim"});
  if (parsed.help && parsed.error.empty()) {
    streams.out << kImportUsage;
    return 0;
  }
  ImportOptions options;
  std::string listName;
  try {
    options = ParseImportArguments(parsed);
    options.name = WithoutListExtension(options.name);
    try {
      listName = FormFileName(options.name, ".lpi", files.CurrentDirectory()).back();
    } catch (const RunTimeError& error) {
      throw Refusal("list name " + Quoted(options.name) + ": " + std::string(ErrorMessage(error.number)));
    }
  } catch (const Refusal& refusal) {
    err << "korvan: import: " << refusal.why() << "\nTry 'korvan import --help'.\n";
    return 2;
  }

  try {
    if (!options.replace) {
      FileChannel existing(files);
      bool exists = false;
      try {
        existing.OpenForReading(options.name, ".lpi");
        exists = true;
      } catch (const RunTimeError&) {
        // Not there, or not to be read: the opening for writing tells which.
      }
      existing.CloseQuietly();
      if (exists) throw Refusal(listName + " exists; give --replace to replace it");
    }
    const std::string source = options.file == "-" ? "standard input" : options.file;
    const DecodedText decoded = DecodeText(ReadWholeFile(options, streams.in), options.encoding);
    if (!decoded.problem.empty()) {
      std::string why = source + ": " + decoded.problem;
      if (options.encoding.empty()) why += " (name the file's character set with --encoding, such as --encoding WINDOWS-1252)";
      throw Refusal(why);
    }
    const CsvTable table = ReadCsv(decoded.utf8, CsvFormat{options.separator, options.trim});
    if (table.unclosedRow != 0)
      throw Refusal(source + ": row " + std::to_string(table.unclosedRow) + ", column " + std::to_string(table.unclosedColumn) +
                    ": a quote opens a cell and is never closed, so the rest of the file would be that one cell");

    Import import{options, {}, {}, {}};
    std::vector<const CsvRow*> rows;
    for (const CsvRow& row : table.rows)
      if (!(options.header && row.number == 1)) rows.push_back(&row);
    for (const CsvRow* row : rows) import.TakeRow(*row);
    import.CheckSeparator(rows);

    FileChannel list(files);
    std::size_t written = 0;
    try {
      list.OpenForWriting(options.name, ".lpi");
      for (const LabelRecord& label : import.labels) {
        for (const LabelLine& line : label) list.WriteQuotedLine(line);
        ++written;
      }
      list.CloseChannel();
    } catch (const RunTimeError& error) {
      list.CloseQuietly();
      std::string why = listName + ": " + std::string(ErrorMessage(error.number));
      if (written > 0) why += " after " + std::to_string(written) + " of " + std::to_string(import.labels.size()) + " labels";
      throw Refusal(why);
    }

    for (const std::string& report : import.reports) err << "korvan: import: " << report << '\n';
    if (import.reports.empty()) return 0;
    err << "korvan: import: " << listName << " written: " << import.labels.size()
        << (import.labels.size() == 1 ? " label" : " labels") << " from " << rows.size() << (rows.size() == 1 ? " row" : " rows")
        << ", with the changes above\n";
    return 1;
  } catch (const Refusal& refusal) {
    err << "korvan: import: " << refusal.why() << '\n';
    return 2;
  } catch (const std::bad_alloc&) {
    err << "korvan: import: out of memory\n";
    return 2;
  }
}

}  // namespace korvan
