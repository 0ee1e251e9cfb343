#include "convert/import_command.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>

#include "console/message_writer.h"
#include "console/run_time_error.h"
#include "host/command_signals.h"
#include "convert/cp437_conversion.h"
#include "convert/csv_import.h"
#include "convert/import_reports.h"
#include "convert/input_kind.h"
#include "convert/new_list_file.h"
#include "convert/text_input.h"
#include "convert/vcard_import.h"
#include "files/file_name.h"
#include "files/label_record.h"
#include "host/posix_file_system.h"

namespace korvan {

const std::string_view kImportUsage =
    "Usage: korvan import FILE NAME [options]\n"
    "Makes the mailing list NAME.LPI from FILE (- reads standard input), a CSV file\n"
    "as spreadsheets write it or a vCard file as address books write it, told\n"
    "apart by what they hold. NAME is made in the current directory, or in the\n"
    "folder it names (letters/smith, /tmp/smith), as a name typed at the menu.\n"
    "\n"
    "A CSV file gives one label a row: its first five columns are the five lines,\n"
    "missing columns leave lines empty. The first row of a contact export of\n"
    "Google Contacts, Outlook or Thunderbird is recognised, and each contact\n"
    "makes a label as a vCard does. A vCard file (2.1, 3.0, 4.0) gives one label\n"
    "a contact: the name, the street lines of the address, the town line as the\n"
    "country writes it (Oakdale OH 44120; 80331 Munich), then the country unless\n"
    "it is yours. A contact without an address is left out.\n"
    "\n"
    "  --header          the first row holds column titles: no label is made of it\n"
    "  --separator=C     cells are separated by C: , (the default), ; or tab\n"
    "  --lines=LIST      the columns that make the five lines, by name (with a\n"
    "                    header row), number (1 is the first) or letter (A is\n"
    "                    the first), for example 1,2,3+4+5 or\n"
    "                    \"Name,Street,City+ZIP\": columns joined by + share a\n"
    "                    line, a space between them; \\, and \\+ in a name stand\n"
    "                    for a comma and a plus; an empty place leaves its line\n"
    "                    empty\n"
    "  --keep-empty-lines  keep the lines that empty cells leave where they are\n"
    "                    (otherwise they move to the end of the label)\n"
    "  --encoding=NAME   the file's character set when it is not UTF-8, such as\n"
    "                    WINDOWS-1252 (LibreOffice's own default for CSV) or\n"
    "                    ISO-8859-15 (iconv -l lists them); UTF-16 with a\n"
    "                    byte-order mark is read as it is\n"
    "  --trim            drop spaces around unquoted cells\n"
    "  --org             put a contact's organisation under its name\n"
    "  --address=WHICH   a contact's address: home, work or pref (the default: the\n"
    "                    preferred one, else the first)\n"
    "  --country=NAME    your own country (US, DE, Germany ...), which the labels\n"
    "                    leave out (the default: the locale's, such as en_US)\n"
    "  --replace         replace NAME.LPI when it exists (otherwise refused)\n"
    "\n"
    "Text is stored in code page 437. What cannot be stored as it is, is changed\n"
    "and each change is reported on standard error by row and column (by line in\n"
    "a vCard): a character that code page 437 lacks becomes its nearest plain form\n"
    "(l for \xC5\x82, -> for \xE2\x86\x92) or ?, a double quote an apostrophe, a line break or tab\n"
    "in a cell a space; a line is cut at 255 characters, and one longer than the\n"
    "label's 35 is told. An empty row makes no label. After 100 reports of a kind\n"
    "the rest are counted.\n"
    "\n"
    "The list is written whole beside NAME.LPI and takes its place only at the\n"
    "end, so that a failure (a full disk, a file that cannot be read) leaves the\n"
    "list there as it was. A list that another run of Korvan is writing is not\n"
    "replaced. XML, HTML, PDF and ZIP files (.fods, .ods, .xlsx) are refused:\n"
    "save them as CSV first.\n"
    "\n"
    "Exit status: 0; 1 when something was changed, left out or reported (the list\n"
    "is written); 2 when nothing was changed.\n";

namespace {

struct ImportOptions {
  std::string file;
  std::string name;
  bool replace = false;
  std::string encoding;
  CsvImportOptions csv;
  std::string csvOptionGiven;  // the first option that only a CSV file takes
};

ImportOptions ParseImportArguments(const ParsedArguments& parsed) {
  if (!parsed.error.empty()) throw Refusal(parsed.error);
  if (parsed.operands.size() != 2)
    throw Refusal(parsed.operands.size() < 2 ? "the file and the list's name are needed" : "too many names: " + Quoted(parsed.operands[2]));
  ImportOptions options;
  options.file = parsed.operands[0];
  options.name = parsed.operands[1];
  options.replace = parsed.flags.contains("--replace");
  CsvImportOptions& csv = options.csv;
  csv.header = parsed.flags.contains("--header");
  csv.format.trimSpaces = parsed.flags.contains("--trim");
  csv.keepEmptyLines = parsed.flags.contains("--keep-empty-lines");
  csv.contact.keepEmptyLines = csv.keepEmptyLines;
  for (const char* option : {"--header", "--trim"})
    if (parsed.flags.contains(option) && options.csvOptionGiven.empty()) options.csvOptionGiven = option;
  if (const auto found = parsed.values.find("--separator"); found != parsed.values.end()) {
    const std::optional<char> separator = ParseSeparator(found->second);
    if (!separator) throw Refusal("--separator " + Quoted(found->second) + ": give one character, such as ; or tab");
    csv.format.separator = *separator;
    if (options.csvOptionGiven.empty()) options.csvOptionGiven = "--separator";
  }
  if (const auto found = parsed.values.find("--lines"); found != parsed.values.end()) {
    csv.linesText = found->second;
    csv.places = ParseLinePlaces(found->second);
    // Numbers are checked at once; names, and what may be letters, once the
    // first row is read, which may be a header.
    for (const LinePlace& place : *csv.places)
      for (const std::string& column : place.columns)
        if (column.find_first_not_of("0123456789") == std::string::npos && ColumnNumber(column) == 0)
          throw Refusal("--lines " + found->second + ": " + Quoted(column) + " is not a column number or letter");
    options.csvOptionGiven = "--lines";
  }
  if (const auto found = parsed.values.find("--encoding"); found != parsed.values.end()) {
    options.encoding = found->second;
    if (!KnownEncoding(options.encoding))
      throw Refusal("--encoding " + Quoted(options.encoding) + ": unknown character set (iconv -l lists them)");
  }
  ContactLabelOptions& contact = csv.contact;
  contact.organisation = parsed.flags.contains("--org");
  if (contact.organisation) csv.contactOptionGiven = "--org";
  if (const auto found = parsed.values.find("--address"); found != parsed.values.end()) {
    const std::string& which = found->second;
    if (which == "home") {
      contact.address = AddressChoice::kHome;
    } else if (which == "work") {
      contact.address = AddressChoice::kWork;
    } else if (which == "pref" || which == "preferred") {
      contact.address = AddressChoice::kPreferred;
    } else {
      throw Refusal("--address " + Quoted(which) + ": give home, work or pref");
    }
    if (csv.contactOptionGiven.empty()) csv.contactOptionGiven = "--address";
  }
  contact.ownCountry = LocaleCountry();
  if (const auto found = parsed.values.find("--country"); found != parsed.values.end()) {
    contact.ownCountry = found->second;
    if (csv.contactOptionGiven.empty()) csv.contactOptionGiven = "--country";
  }
  return options;
}

// The list's path as the user gave it: the folder typed, then the name
// formed ("letters/SMITH.LPI", "/etc/X.LPI").
std::string ShownListName(const std::string& typed, const DosPath& path) {
  const std::size_t slash = typed.find_last_of("/\\:");
  return (slash == std::string::npos ? std::string() : typed.substr(0, slash + 1)) + path.back();
}

// The file's bytes a part at a time: the named file, or standard input for
// "-". Opened before the new list is begun, so that a file that cannot be
// read is told before anything else is done.
class ImportInput {
 public:
  ImportInput(const std::string& name, std::istream& standardInput) : name_(name), standardInput_(standardInput) {
    if (name_ == "-") {
      // The process's own standard input is read as a descriptor, so that a
      // failing read is told as one.
      if (&standardInput_ == &std::cin) fd_ = STDIN_FILENO;
      return;
    }
    do {
      fd_ = open(name_.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    } while (fd_ < 0 && errno == EINTR);
    if (fd_ < 0) throw Refusal("cannot read " + name_ + ": " + std::strerror(errno));
    owned_ = true;
  }
  ~ImportInput() {
    if (owned_) close(fd_);
  }
  ImportInput(const ImportInput&) = delete;
  ImportInput& operator=(const ImportInput&) = delete;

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
      if (errno != EINTR) throw Refusal("cannot read " + Source() + ": " + std::strerror(errno));
    }
  }

  std::string Source() const { return name_ == "-" ? "standard input" : name_; }

 private:
  static constexpr std::size_t kPart = 64 * 1024;
  std::string name_;
  std::istream& standardInput_;
  int fd_ = -1;
  bool owned_ = false;
};

// Why the new list did not take its place, in words.
std::string NotWrittenText(const ListNotWritten& failure, const std::string& listName) {
  switch (failure.why) {
    case ListNotWritten::Why::kExists: return listName + " exists; give --replace to replace it";
    case ListNotWritten::Why::kAppeared:
      return listName + " was made by another program while the file was read; give --replace to replace it";
    case ListNotWritten::Why::kInUse: return listName + " is being written by another run of Korvan";
    case ListNotWritten::Why::kFailure: break;
  }
  return listName + ": " + std::string(ErrorMessage(failure.errorNumber));
}

// A refusal that comes after the reading began: the reports made so far
// help to see why.
struct RefusalAfterReports {
  std::string why;
};

constexpr std::string_view kEncodingHint = " (name the file's character set with --encoding, such as --encoding WINDOWS-1252)";

}  // namespace

int ImportCommand(const std::vector<std::string>& arguments, PosixFileSystem& files, const CommandStreams& streams) {
  SetCommandSignals(PipeEnd::kFailsTheWrite);
  const bool standardInputClosed = &streams.in == &std::cin && StandardInputClosed();
  MessageWriter err(streams.err, "korvan: import: ");
  const ParsedArguments parsed = ParseArguments(arguments, {"--separator", "--lines", "--encoding", "--address", "--country"},
                                                {"--header", "--replace", "--trim", "--keep-empty-lines", "--org"});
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
    err.Line(refusal.why());
    streams.err << MessageLine("Try 'korvan import --help'.", "");
    return 2;
  }
  const std::string listName = ShownListName(options.name, path);
  if (options.file == "-" && standardInputClosed) {
    err.Line("standard input is closed: give the file's name, or - with a file or a pipe on standard input; nothing was changed");
    return 2;
  }

  // Every failure from here on leaves the list, or its absence, as it was.
  const std::string kNothingChanged = "; nothing was changed";
  ImportReports reports;
  try {
    NewListFile list(files, path, options.replace);
    ImportInput input(options.file, streams.in);
    list.Create();
    const std::string source = input.Source();

    std::string start, part;
    bool more = true;
    while (start.size() < kRecognisedFrom && (more = input.Next(part))) start += part;
    const InputKind kind = RecogniseInput(start, options.encoding);
    if (!kind.refusal.empty()) throw Refusal(source + " " + kind.refusal);
    if (!kind.byteOrderMark.empty()) reports.Note(source + ": read as " + kind.byteOrderMark + ", as its byte-order mark says");

    Cp437Conversion conversion;
    const LabelSink sink = [&list](const LabelRecord& label) {
      for (const LabelLine& line : label) list.WriteLine(line);
    };
    TextDecoder decoder(kind.encoding);
    const bool decoded = !kind.encoding.empty() || kind.format == InputKind::Format::kCsv;
    std::string text;
    // Each part of the file as the reader takes it: UTF-8 through the
    // decoder, or, for a vCard in no character set named, as it stands
    // (its values are checked, each in its own CHARSET).
    auto partText = [&](std::string_view bytes, bool last) -> std::string_view {
      if (!decoded) return bytes;
      text.clear();
      if (!(last ? decoder.Finish(text) : decoder.Decode(bytes, text)))
        throw Refusal(source + ": " + decoder.problem() + (kind.encoding.empty() ? std::string(kEncodingHint) : ""));
      return text;
    };

    std::size_t labels = 0, labelsWithText = 0, made = 0;
    std::string madeOf;
    if (kind.format == InputKind::Format::kVcard) {
      if (!options.csvOptionGiven.empty())
        throw Refusal(options.csvOptionGiven + " is for CSV files, and " + source + " is a vCard file");
      reports.Note(source + " is a vCard file: " + ContactLabelsText(options.csv.contact));
      reports.Note("the address of each contact: " + AddressChoiceText(options.csv.contact.address));
      VcardImport vcard(options.csv.contact, options.encoding, decoded, reports, conversion, sink);
      try {
        std::string_view first = partText(start, false);
        if (!decoded && first.starts_with("\xEF\xBB\xBF")) first.remove_prefix(3);
        vcard.Feed(first);
        while (more && (more = input.Next(part))) vcard.Feed(partText(part, false));
        vcard.Feed(partText({}, true));
        vcard.Finish();
      } catch (const Refusal& refusal) {
        if (refusal.why().starts_with(source)) throw;
        throw Refusal(source + ": " + refusal.why() + (options.encoding.empty() ? std::string(kEncodingHint) : ""));
      }
      labels = vcard.labels();
      labelsWithText = vcard.labelsWithText();
      made = vcard.contacts();
      madeOf = made == 1 ? " contact" : " contacts";
      if (made > 0 && labels == 0)
        throw RefusalAfterReports{"no contact has " + AddressChoiceText(options.csv.contact.address) + ": no label to make"};
    } else {
      CsvImport csv(options.csv, reports, conversion, sink);
      csv.Feed(partText(start, false));
      while (more && (more = input.Next(part))) csv.Feed(partText(part, false));
      csv.Feed(partText({}, true));
      csv.Finish(source);
      labels = csv.labels();
      labelsWithText = csv.labelsWithText();
      made = csv.rows();
      madeOf = made == 1 ? " row" : " rows";
      if (csv.contacts() && made > 0 && labels == 0)
        throw RefusalAfterReports{"no contact has " + AddressChoiceText(options.csv.contact.address) + ": no label to make"};
    }
    if (labels > 0 && labelsWithText == 0)
      throw RefusalAfterReports{"every label came out empty" +
                                (options.csv.places ? ": the columns of --lines " + options.csv.linesText + " hold nothing" : std::string())};
    if (labels == 0 && made == 0) reports.Note(source + " holds nothing to make labels of: " + listName + " is written with no labels");
    list.Commit();

    // Told once the list is in place: a reader of these lines that has gone
    // cannot cut the import short.
    reports.Write(err);
    if (reports.Empty()) return 0;
    err.Line(listName + " written: " + Counted(labels, "label", "labels") + " from " + std::to_string(made) + madeOf +
             ", with the changes above");
    return 1;
  } catch (const ListNotWritten& failure) {
    err.Line(NotWrittenText(failure, listName) + (failure.why == ListNotWritten::Why::kExists ? "" : kNothingChanged));
    return 2;
  } catch (const RefusalAfterReports& refusal) {
    reports.Write(err);
    err.Line(refusal.why + kNothingChanged);
    return 2;
  } catch (const Refusal& refusal) {
    err.Line(refusal.why() + kNothingChanged);
    return 2;
  } catch (const std::bad_alloc&) {
    err.Line("out of memory" + kNothingChanged);
    return 2;
  }
}

}  // namespace korvan
