#include "commands/import_command.h"

#include <iostream>
#include <set>

#include "commands/address_file_options.h"
#include "console/message_writer.h"
#include "console/run_time_error.h"
#include "convert/address_file.h"
#include "convert/import_reports.h"
#include "files/file_channel.h"
#include "host/process/command_signals.h"
#include "host/files/input_file.h"
#include "host/files/new_list_file.h"
#include "host/process/standard_streams.h"
#include "files/file_name.h"
#include "files/label_record.h"
#include "host/files/posix_file_system.h"

namespace korvan {

const std::string_view kImportUsage =
    "Usage: korvan import FILE NAME [options]\n"
    "       korvan import FILE --groups\n"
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
    "  --trim            drop spaces and tabs around cells (tabs where they do not\n"
    "                    separate the cells)\n"
    "  --org             put a contact's organisation under its name\n"
    "  --address=WHICH   a contact's address: home, work or pref (the default: the\n"
    "                    preferred one, else the first)\n"
    "  --country=NAME    your own country (US, DE, Germany ...), which the labels\n"
    "                    leave out (the default: the locale's, such as en_US)\n"
    "  --replace         replace NAME.LPI when it exists (otherwise refused)\n"
    "\n"
    "For a mailing:\n"
    "  --group=NAME      only the contacts in the group NAME (vCard CATEGORIES,\n"
    "                    Google's Labels, Outlook's Categories), any case; given\n"
    "                    again, those in any of the groups\n"
    "  --group-column=C  the CSV column C holds the groups\n"
    "  --groups          list the groups of FILE with their contacts; no list\n"
    "  --households      one label for the contacts at one address: \"Jerry &\n"
    "                    Beth Smith\", \"Jerry Smith & Ann Lee\", \"The Smith Family\"\n"
    "                    past two of one name (--households=family: always so)\n"
    "  --unique          leave out a label the same as one before\n"
    "  --sort=ORDER      name (surname, then given name), postcode (your country\n"
    "                    first, then by country, each by its postal codes), or a\n"
    "                    CSV column's name (with --header); otherwise the file's\n"
    "                    order\n"
    "Each merge and each label left out is told; what was asked for keeps the\n"
    "status 0. A Christmas-card list from a Google Contacts export, one label a\n"
    "household in postcode order, printed on a PDF sheet of labels:\n"
    "  korvan import contacts.csv xmas --group Christmas --households \\\n"
    "      --sort postcode\n"
    "  KORVAN_LPT1=pdf:xmas.pdf KORVAN_LABELS=5160 korvan print xmas\n"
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
    "end, so that a failure (a full disk, a file that cannot be read or is cut\n"
    "short while it is read) leaves the list there as it was. A list that\n"
    "another run of Korvan is writing is not replaced. XML, HTML, PDF and ZIP\n"
    "files (.fods, .ods, .xlsx) are refused: save them as CSV first.\n"
    "\n"
    "Exit status: 0 when every row or contact was taken as it was; 1 when\n"
    "something was changed, left out or reported (the list is written); 2 when\n"
    "the command line or the file is refused or the list cannot be written,\n"
    "and the list there, or its absence, is left as it was.\n";

namespace {

struct ImportOptions {
  std::string name;
  bool replace = false;
  AddressFileOptions file;
};

ImportOptions ParseImportArguments(const ParsedArguments& parsed) {
  for (const char* option : {"--copies", "--copies-column"})
    if (parsed.values.contains(option))
      throw Refusal(std::string(option) + " is for korvan print: a list holds each label once");
  ImportOptions options;
  options.file = AddressFileOptionsOf(parsed);
  // --groups reads the file for its groups alone: no list is named.
  const std::size_t names = options.file.mailing.listGroups ? 1 : 2;
  if (parsed.operands.size() != names)
    throw Refusal(parsed.operands.size() < names ? (names == 1 ? "the file is needed" : "the file and the list's name are needed")
                                                 : "too many names: " + Quoted(parsed.operands[names]));
  options.file.file = parsed.operands[0];
  if (names == 2) options.name = parsed.operands[1];
  options.replace = parsed.flags.contains("--replace");
  return options;
}

// korvan import FILE --groups: each group of the file with its contacts
// or rows, on standard output; nothing written.
int ListGroups(const ImportOptions& options, const CommandStreams& streams, MessageWriter& err) {
  ImportReports reports;
  try {
    InputFile input(options.file.file, streams.in);
    const AddressFileRead read = ReadAddressFile(
        options.file, [&input](std::string& bytes) { return input.Next(bytes); }, input.Source(), reports,
        {[](const LabelRecord&, int) {}, [](const UnicodeLabel&, int) {}});
    const std::string unit = read.madeOf.starts_with(" contact") ? "contact" : "row";
    for (const auto& [group, count] : read.groups)
      streams.out << MessageLine((group.empty() ? std::string("(in no group)") : group) + ": " + Counted(count, unit, unit + "s"), "");
    return 0;
  } catch (const RefusalAfterReports& refusal) {
    err.Line(refusal.why);
  } catch (const Refusal& refusal) {
    err.Line(refusal.why());
  } catch (const InputFileFailure& failure) {
    err.Line(failure.why);
  }
  return 2;
}

// The list's path as the user gave it: the folder typed, then the name
// formed ("letters/SMITH.LPI", "/etc/X.LPI").
std::string ShownListName(const std::string& typed, const DosPath& path) {
  const std::size_t slash = typed.find_last_of("/\\:");
  return (slash == std::string::npos ? std::string() : typed.substr(0, slash + 1)) + path.back();
}

// The file slot's name of the step at which the new list failed, for the
// number the screen gives the failure (61 "Disk full" ...).
FileOperation OperationOf(ListNotWritten::Step step) {
  switch (step) {
    case ListNotWritten::Step::kOpening: return FileOperation::kOpenForWriting;
    case ListNotWritten::Step::kWriting: return FileOperation::kWrite;
    case ListNotWritten::Step::kClosing: return FileOperation::kClose;
  }
  return FileOperation::kWrite;
}

// Why the new list did not take its place, in words.
std::string NotWrittenText(const ListNotWritten& failure, const std::string& listName) {
  switch (failure.why) {
    case ListNotWritten::Why::kExists: return listName + " exists; give --replace to replace it";
    case ListNotWritten::Why::kAppeared:
      return listName + " was made by another program while the file was read; give --replace to replace it";
    case ListNotWritten::Why::kInUse: return listName + " is being written by another run of Korvan";
    case ListNotWritten::Why::kFailure: break;
  }
  return listName + ": " + std::string(ErrorMessage(FileErrorNumber(failure.failure, OperationOf(failure.step))));
}

}  // namespace

int ImportCommand(const std::vector<std::string>& arguments, PosixFileSystem& files, const CommandStreams& streams) {
  SetCommandSignals(PipeEnd::kFailsTheWrite);
  const bool standardInputClosed = &streams.in == &std::cin && StandardInputClosed();
  MessageWriter err(streams.err, "korvan: import: ");
  OptionNames names{kAddressFileValueOptions, kAddressFileFlagOptions, kAddressFileOptionalValueOptions};
  names.flags.insert("--replace");
  names.values.insert("--copies");  // told that it is for korvan print
  ImportOptions options;
  DosPath path;
  int status = 0;
  const auto take = [&](const ParsedArguments& parsed) {
    options = ParseImportArguments(parsed);
    // --groups names no list.
    if (options.file.mailing.listGroups) return;
    options.name = WithoutListExtension(options.name);
    try {
      path = FormFileName(options.name, ".lpi", files.CurrentDirectory());
    } catch (const RunTimeError& error) {
      throw Refusal("list name " + Quoted(options.name) + ": " + std::string(ErrorMessage(error.number)));
    }
  };
  if (!StartCommand("import", arguments, names, kImportUsage, streams, take, status)) return status;
  if (options.file.mailing.listGroups) {
    if (options.file.file == "-" && standardInputClosed) {
      err.Line("standard input is closed: give the file's name, or - with a file or a pipe on standard input");
      return 2;
    }
    return ListGroups(options, streams, err);
  }
  const std::string listName = ShownListName(options.name, path);
  if (options.file.file == "-" && standardInputClosed) {
    err.Line("standard input is closed: give the file's name, or - with a file or a pipe on standard input; nothing was changed");
    return 2;
  }

  // Every failure from here on leaves the list, or its absence, as it was.
  const std::string kNothingChanged = "; nothing was changed";
  ImportReports reports;
  try {
    NewListFile list(files, path, options.replace);
    InputFile input(options.file.file, streams.in);
    list.Create();
    const std::string source = input.Source();
    const AddressFileRead read = ReadAddressFile(
        options.file, [&input](std::string& bytes) { return input.Next(bytes); }, source, reports,
        {[&list](const LabelRecord& label, int) {
           for (const LabelLine& line : label) list.WriteLine(line);
         },
         {}});
    if (read.labels == 0 && read.made == 0)
      reports.Note(source + " holds nothing to make labels of: " + listName + " is written with no labels");
    list.Commit();

    // Told once the list is in place: a reader of these lines that has gone
    // cannot cut the import short.
    reports.Write(err);
    if (reports.Empty()) return 0;
    err.Line(listName + " written: " + Counted(read.labels, "label", "labels") + " from " + std::to_string(read.made) +
             read.madeOf + ", with the changes above");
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
  } catch (const InputFileFailure& failure) {
    err.Line(failure.why + kNothingChanged);
    return 2;
  } catch (const std::bad_alloc&) {
    err.Line("out of memory" + kNothingChanged);
    return 2;
  }
}

}  // namespace korvan
