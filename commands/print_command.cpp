#include "commands/print_command.h"

#include <algorithm>
#include <charconv>
#include <iostream>
#include <optional>
#include <set>

#include "commands/address_file_options.h"
#include "commands/print_progress.h"
#include "console/message_writer.h"
#include "console/printer_channel.h"
#include "console/program_end.h"
#include "console/run_time_error.h"
#include "console/untold_failure.h"
#include "convert/address_file.h"
#include "convert/import_reports.h"
#include "files/file_channel.h"
#include "files/label_record.h"
#include "host/files/input_file.h"
#include "host/process/standard_streams.h"
#include "labels/print_copies.h"
#include "lists/list_printing.h"

namespace korvan {

const std::string_view kPrintUsage =
    "Usage: korvan print NAME [--copies N] [--quiet]\n"
    "       korvan print --label NAME [--copies N] [--quiet]\n"
    "       korvan print --from FILE [options of korvan import] [--copies N |\n"
    "                    --copies-column NAME] [--quiet]\n"
    "Prints without the screen, through the printer KORVAN_LPT1 chooses (and\n"
    "KORVAN_LABELS for the PDF label printer), a list or a label with the bytes\n"
    "the menu sends, or the labels of an address file:\n"
    "\n"
    "  NAME              the mailing list NAME.LPI, as choice 3 prints it; NAME\n"
    "                    as typed at the menu, in the current directory or the\n"
    "                    folder it names\n"
    "  --label NAME      the saved label NAME.LP1, as choice 4 prints it\n"
    "  --copies N        the copies of each label, one after another: 1 (the\n"
    "                    default) to 32767\n"
    "  --from FILE       the labels of a CSV or vCard file (- reads standard\n"
    "                    input), read as korvan import reads it, with its\n"
    "                    options (--group, --households, --unique, --sort ...)\n"
    "                    and its reports, and no list made; to the PDF label\n"
    "                    printer (not under layout=form) the lines as\n"
    "                    written, in every script an installed font has; to\n"
    "                    every other printer in code page 437, each change\n"
    "                    told\n"
    "  --copies-column NAME  with --from: the copies of each row's label from\n"
    "                    that column of a CSV file (a blank cell: 1; 0: none;\n"
    "                    anything but 0 to 32767 is told and the row left out)\n"
    "  --quiet           no progress on standard error\n"
    "\n"
    "Christmas cards, one a household in postcode order, from a Google Contacts\n"
    "export onto a PDF sheet of Avery 5160 labels:\n"
    "  KORVAN_LPT1=pdf:xmas.pdf KORVAN_LABELS=5160 korvan print \\\n"
    "      --from contacts.csv --group Christmas --households --sort postcode\n"
    "\n"
    "The whole print is one job. While standard error is a terminal, the labels\n"
    "done, their rate and a bar are shown there. SIGTERM or Ctrl+C ends the job\n"
    "in order, as at the menu.\n"
    "\n"
    "Exit status: 0 when every label was printed as read; 1 when the print\n"
    "failed, a line was cut on a label, or --from changed or left out something\n"
    "(each told on standard error); 2 when the command line or the input is\n"
    "refused, nothing printed.\n";

namespace {

constexpr int kMostCopies = 32767;

struct PrintOptions {
  enum class Source { kList, kLabel, kFile };
  Source source = Source::kList;
  std::string name;  // the list's or the label's, as typed
  int copies = 1;
  bool quiet = false;
  AddressFileOptions file;
};

int CopiesOf(const std::string& text) {
  int copies = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), copies);
  if (error != std::errc() || end != text.data() + text.size() || copies < 1 || copies > kMostCopies)
    throw Refusal("--copies " + Quoted(text) + ": give a number from 1 to " + std::to_string(kMostCopies));
  return copies;
}

PrintOptions ParsePrintArguments(const ParsedArguments& parsed) {
  PrintOptions options;
  options.quiet = parsed.flags.contains("--quiet");
  const auto label = parsed.values.find("--label");
  const auto from = parsed.values.find("--from");
  const auto copies = parsed.values.find("--copies");
  if (label != parsed.values.end() && from != parsed.values.end()) throw Refusal("--label and --from: give one of them");
  if (copies != parsed.values.end()) options.copies = CopiesOf(copies->second);
  if (copies != parsed.values.end() && parsed.values.contains("--copies-column"))
    throw Refusal("--copies and --copies-column: give one of them");
  if (parsed.flags.contains("--groups")) throw Refusal("--groups is for korvan import: korvan import FILE --groups lists them");
  bool fileOption = false;
  for (const std::string& option : kAddressFileFlagOptions) fileOption = fileOption || parsed.flags.contains(option);
  for (const std::string& option : kAddressFileValueOptions) fileOption = fileOption || parsed.values.contains(option);
  for (const std::string& option : kAddressFileOptionalValueOptions)
    fileOption = fileOption || parsed.flags.contains(option) || parsed.values.contains(option);
  if (fileOption && from == parsed.values.end()) throw Refusal("the options of korvan import go with --from");
  const std::size_t operands = label == parsed.values.end() && from == parsed.values.end() ? 1 : 0;
  if (parsed.operands.size() < operands) throw Refusal("the name of the list to print is needed");
  if (parsed.operands.size() > operands) throw Refusal("too many names: " + Quoted(parsed.operands[operands]));
  if (label != parsed.values.end()) {
    options.source = PrintOptions::Source::kLabel;
    options.name = label->second;
  } else if (from != parsed.values.end()) {
    options.source = PrintOptions::Source::kFile;
    options.file = AddressFileOptionsOf(parsed);
    options.file.file = from->second;
  } else {
    options.source = PrintOptions::Source::kList;
    options.name = WithoutListExtension(parsed.operands[0]);
  }
  return options;
}

// An error of the file as a refusal: "the list SMITH: File not found
// (SMITH.LPI: No such file or directory)".
std::string FileErrorText(const std::string& what, const RunTimeError& error) {
  std::string text = what + ": " + std::string(ErrorMessage(error.number));
  if (!error.reason.empty()) text += " (" + error.reason + ")";
  return text;
}

class Printing {
 public:
  Printing(const PrintOptions& options, PrintHost& host, const CommandStreams& streams)
      : options_(options), host_(host), streams_(streams), err_(streams.err, "korvan: print: "), printer_(host.printer) {}

  int Run() {
    int status = 0;
    try {
      switch (options_.source) {
        case PrintOptions::Source::kList: status = List(); break;
        case PrintOptions::Source::kLabel: status = Label(); break;
        case PrintOptions::Source::kFile: status = FromFile(); break;
      }
    } catch (const ProgramEnd& end) {
      // A request to end it: the job is given up (a command stopped, no
      // PDF named) and the printer closed, as the program does.
      printer_.AbandonRun();
      printer_.Close();
      Tell();
      return end.exitStatus;
    }
    printer_.Close();
    if (Tell() && status == 0) status = 1;
    return status;
  }

 private:
  // Once the printer is closed: what the reading of a file found, what the
  // printer said, then what was lost, as the program tells them at its
  // end. True when the printer had anything to tell.
  bool Tell() {
    reports_.Write(err_);
    const std::string notes = host_.printerNotes ? host_.printerNotes() : std::string();
    streams_.err << notes;
    if (!failure_.empty()) err_.Line(failure_);
    if (!printerHint_.empty()) err_.Line(printerHint_);
    return !notes.empty();
  }

  bool ProgressShown() const { return host_.progressShown && !options_.quiet; }

  // A print cut short: the job given up, and why, as the program tells it,
  // with the printer that failed and the setting that chooses it.
  int Failed(const Task& task, const RunTimeError& error, PrintProgress& progress) {
    const std::optional<int> piece = printer_.FailedPiece();
    printer_.AbandonRun();
    progress.Finish(LabelsDone(task, error, piece));
    failure_ = UntoldFailureText(task, error, piece);
    if (error.origin == ErrorOrigin::kPrinter && host_.printerHint) printerHint_ = host_.printerHint(error);
    return 1;
  }

  // The labels that went to the printer before a failure: those before the
  // piece that holds the failing byte (the first, for a printer that could
  // not be opened), every one for a job that failed as it ended, those
  // before the label being read for a file's error.
  static std::int64_t LabelsDone(const Task& task, const RunTimeError& error, std::optional<int> failedPiece) {
    if (error.origin != ErrorOrigin::kPrinter) return std::max(task.at - 1, 0);
    return failedPiece ? std::max(*failedPiece - 1, 0) : task.at;
  }

  // A file that cannot be read as addresses: the job given up, and why.
  int Refused(const std::string& why, PrintProgress& progress, std::int64_t done) {
    printer_.AbandonRun();
    progress.Finish(done);
    failure_ = why;
    return 2;
  }

  int List() {
    const std::string what = "the list " + AsciiUpper(options_.name);
    FileChannel file(host_.files);
    try {
      file.OpenForReading(options_.name, ".lpi");
    } catch (const RunTimeError& error) {
      err_.Line(FileErrorText(what, error));
      return 2;
    }
    // The labels in all, for the bar: counted first, only where it is shown.
    std::int64_t of = 0;
    if (ProgressShown()) {
      FileChannel counter(host_.files);
      LabelRecord scratch;
      try {
        counter.OpenForReading(options_.name, ".lpi");
        of = LabelsLeft(counter, scratch).value_or(0);
      } catch (const RunTimeError&) {
      }
      counter.CloseQuietly();
    }
    PrintProgress progress(streams_.err, ProgressShown(), host_.nowMs, of);
    Task task = ListTask(options_.name);
    LabelRecord label;
    try {
      // Without a progress to show, no call a label.
      std::function<void(int)> afterLabel;
      if (ProgressShown()) afterLabel = [&progress](int done) { progress.Update(done); };
      SendListLabels(printer_, file, label, task, afterLabel, options_.copies);
    } catch (const RunTimeError& error) {
      file.CloseQuietly();
      return Failed(task, error, progress);
    }
    progress.Finish(task.at);
    file.CloseQuietly();
    return 0;
  }

  int Label() {
    LabelRecord label;
    {
      FileChannel file(host_.files);
      try {
        file.OpenForReading(options_.name, ".LP1");
        for (LabelLine& line : label) line = file.ReadField();
        file.CloseChannel();
      } catch (const RunTimeError& error) {
        file.CloseQuietly();
        err_.Line(FileErrorText("the saved label " + AsciiUpper(options_.name), error));
        return 2;
      }
    }
    PrintProgress progress(streams_.err, ProgressShown(), host_.nowMs, options_.copies);
    Task task = CopiesTask(options_.copies);
    try {
      SendCopies(printer_, label, options_.copies, [&](int copy) {
        task.at = copy;
        progress.Update(copy - 1);
      });
    } catch (const RunTimeError& error) {
      return Failed(task, error, progress);
    }
    progress.Finish(options_.copies);
    return 0;
  }

  int FromFile() {
    if (options_.file.file == "-" && &streams_.in == &std::cin && StandardInputClosed()) {
      err_.Line("standard input is closed: give the file's name, or - with a file or a pipe on standard input");
      return 2;
    }
    ImportReports& reports = reports_;
    PrintProgress progress(streams_.err, ProgressShown(), host_.nowMs, 0);
    Task task{.what = "printing the labels of " + (options_.file.file == "-" ? std::string("standard input") : options_.file.file),
              .unit = "label", .units = "labels"};
    // A printer that sets text as written (the PDF label printer under its
    // label layout) takes each label whole, its letters as the file gives
    // them; every other gets code page 437, each change told.
    AddressFileOptions file = options_.file;
    file.unicode = printer_.TakesUnicodeLabels();
    // Labels with no text at all are held back until one with text comes:
    // a file that gives nothing but empty labels is refused with nothing
    // printed.
    int emptyHeld = 0;
    const LabelRecord empty{};
    // A label and its lines are five strings in either form: code page 437
    // on the byte path, UTF-8 for a printer that sets them.
    auto send = [&](const LabelRecord& label) {
      ++task.at;
      printer_.MarkPiece(task.at);
      if (file.unicode) {
        printer_.SendUnicodeLabel(label);
      } else {
        SendLabel(printer_, label);
      }
      progress.Update(task.at);
    };
    // Each label as many times as asked: --copies, or its row's
    // --copies-column.
    const int copiesEach = options_.copies;
    auto take = [&](const LabelRecord& label, int copies) {
      copies *= copiesEach;
      if (label == empty) {
        emptyHeld += copies;
        return;
      }
      for (; emptyHeld > 0; --emptyHeld) send(empty);
      for (int copy = 0; copy < copies; ++copy) send(label);
    };
    try {
      InputFile input(file.file, streams_.in);
      printer_.BeginRun();
      // The reading calls the member of the form it makes.
      ReadAddressFile(file, [&input](std::string& bytes) { return input.Next(bytes); }, input.Source(), reports,
                      {take, take});
      for (; emptyHeld > 0; --emptyHeld) send(empty);
      printer_.EndRun();
    } catch (const RefusalAfterReports& refusal) {
      return Refused(refusal.why + "; nothing was printed", progress, task.at);
    } catch (const Refusal& refusal) {
      return Refused(refusal.why() + (task.at == 0 ? "; nothing was printed" : ""), progress, task.at);
    } catch (const InputFileFailure& failure) {
      return Refused(failure.why + (task.at == 0 ? "; nothing was printed" : ""), progress, task.at);
    } catch (const RunTimeError& error) {
      return Failed(task, error, progress);
    }
    progress.Finish(task.at);
    if (task.at == 0) reports.Note(std::string(options_.file.file == "-" ? "standard input" : options_.file.file) +
                                   " holds nothing to print");
    return reports.Empty() ? 0 : 1;
  }

  const PrintOptions& options_;
  PrintHost& host_;
  const CommandStreams& streams_;
  MessageWriter err_;
  PrinterChannel printer_;
  ImportReports reports_;  // of a file's reading
  std::string failure_;    // why the print stopped or was refused, told last
  std::string printerHint_;  // after a printer's failure: which printer, chosen how
};

}  // namespace

int PrintCommand(const std::vector<std::string>& arguments, PrintHost& host, const CommandStreams& streams) {
  OptionNames names{kAddressFileValueOptions, kAddressFileFlagOptions, kAddressFileOptionalValueOptions};
  names.values.insert({"--label", "--copies", "--from"});
  names.flags.insert("--quiet");
  PrintOptions options;
  int status = 0;
  const auto take = [&options](const ParsedArguments& parsed) { options = ParsePrintArguments(parsed); };
  if (!StartCommand("print", arguments, names, kPrintUsage, streams, take, status)) return status;
  return Printing(options, host, streams).Run();
}

}  // namespace korvan
