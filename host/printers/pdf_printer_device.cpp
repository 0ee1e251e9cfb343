/*
 * Turns the bytes or Unicode labels of a print run into one PDF document through PdfLabelPrinter,
 * which passes it to a file sink or a command sink. A run goes through Open, then Write or
 * PrintLabel, then EndRun; a successful EndRun also gathers notes on cut lines and missing
 * characters, which FailureNotes returns later. A request to end the program is looked for around
 * the printing calls, and the run is given up before the exception leaves.
 */
#include "host/printers/pdf_printer_device.h"

#include <cstdio>
#include <memory>
#include <utility>

#include "console/message_writer.h"
#include "console/program_end.h"
#include "console/utf8.h"
#include "host/printers/pdf_command_sink.h"
#include "host/printers/pdf_file_sink.h"
#include "host/process/signals.h"
#include "pdf/script_fonts.h"

namespace korvan {
namespace {

// Sets just one of `file` and `command`, leaving the other as it was. The pointer does not own the
// sink: it is good only as long as the holder of the returned unique_ptr keeps it.
std::unique_ptr<PdfSink> SinkOf(const PdfPrinterTarget& target, PdfFileSink*& file, PdfCommandSink*& command) {
  if (target.kind == PdfPrinterTarget::Kind::kCommand) {
    auto sink = std::make_unique<PdfCommandSink>(target.target);
    command = sink.get();
    return sink;
  }
  auto sink = std::make_unique<PdfFileSink>(target.target);
  file = sink.get();
  return sink;
}

// Characters in UTF-8, counted by their lead bytes.
std::int64_t CharacterCount(std::string_view text) {
  std::int64_t count = 0;
  // A continuation byte has the form 10xxxxxx and is skipped: C3 A9 (é) counts once, for C3 alone.
  for (const char byte : text) count += (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
  return count;
}

std::string CodePointText(char32_t character) {
  char hex[16];
  std::snprintf(hex, sizeof hex, "U+%04X", static_cast<unsigned>(character));
  return hex;
}

std::string MissingNote(const std::string& print, const MissingCharacter& missing) {
  std::string line = print + ", label " + std::to_string(missing.label) + ", line " + std::to_string(missing.line) +
                     ": no installed font has " + CodePointText(missing.character) + " \"";
  AppendUtf8(missing.character, line);
  line += "\"";
  const ScriptFont font = ScriptFontOf(missing.character);
  if (font.package.empty()) {
    line += "; no Debian package known here has a font for it";
  } else {
    // An empty script name leaves the script out and names the package alone.
    line += font.script.empty() ? "; Debian's " : "; a font for " + std::string(font.script) + " is in Debian's ";
    line.append(font.package);
  }
  if (missing.more > 0) {
    line += " (and " + std::to_string(missing.more) + (missing.more == 1 ? " more place)" : " more places)");
  }
  return line;
}

}  // namespace

// SinkOf fills file_ and command_ while printer_ is being initialized. Both must stay declared
// before printer_, or their nullptr initializers would run later and wipe what it set.
PdfPrinterDevice::PdfPrinterDevice(const PdfPrinterTarget& target, std::optional<StockSetting> labels)
    : target_(target.target),
      usable_(labels.has_value()),
      printer_(labels ? std::move(*labels) : StockSetting{}, SinkOf(target, file_, command_)) {}

PdfPrinterDevice::~PdfPrinterDevice() { Close(); }

PrinterFailure PdfPrinterDevice::Open() {
  if (printer_.RunOpen()) return PrinterFailure::kNone;
  if (!usable_) return PrinterFailure::kUnavailable;
  // Counted before BeginRun, so a run that fails to begin still uses up a number; a repeated Open
  // within a run does not.
  ++prints_;
  return printer_.BeginRun();
}

PrinterFailure PdfPrinterDevice::Write(const char* data, std::size_t size, std::size_t& written) {
  written = 0;
  EndIfAsked();
  const PrinterFailure failure = printer_.Write(data, size, written);
  // A request to end the program that cut a write to the sink short shows
  // as a failed write; it is the program's end, not a printer's fault.
  if (failure != PrinterFailure::kNone) EndIfAsked();
  return failure;
}

UnicodeLabelPrinter* PdfPrinterDevice::UnicodeLabels() { return printer_.SetsUnicode() ? this : nullptr; }

PrinterFailure PdfPrinterDevice::PrintLabel(const UnicodeLabel& label) {
  EndIfAsked();
  // Does not begin a run itself: Open must have succeeded first.
  if (!printer_.RunOpen()) return PrinterFailure::kUnavailable;
  const PrinterFailure failure = printer_.PrintLabel(label);
  if (failure != PrinterFailure::kNone) EndIfAsked();
  return failure;
}

PrinterFailure PdfPrinterDevice::EndRun(bool abandoned) {
  if (abandoned) {
    printer_.AbandonRun();
    return PrinterFailure::kNone;
  }
  const PrinterFailure failure = printer_.EndRun();
  if (failure != PrinterFailure::kNone) {
    // A file sink reports a write cut short by a request to end as a plain failure; this turns it
    // into the program's end.
    EndIfAsked();
    return failure;
  }
  // Only after a successful end, as the file sink sets LastName when it commits; earlier, the
  // notes would carry the previous document's name.
  NoteRun();
  return failure;
}

void PdfPrinterDevice::NoteRun() {
  const std::vector<LineCut>& cuts = printer_.LastRunCuts();
  const std::vector<MissingCharacter>& missing = printer_.LastRunMissing();
  if (cuts.empty() && missing.empty()) return;
  std::string print = "print " + std::to_string(prints_);
  if (file_ != nullptr) {
    // A device or a FIFO has no name of its own: its path is the name.
    print.append(" (").append(file_->LastName().empty() ? target_ : file_->LastName()).append(")");
  } else {
    print.append(" (the job of ").append(target_).append(")");
  }
  for (const LineCut& cut : cuts) {
    // With "abc" in `lost` and 5 in `beyond`, the note reads: 8 characters lost: "abc" and 5 more.
    const std::int64_t count = CharacterCount(cut.lost) + cut.beyond;
    std::string line = print + ", label " + std::to_string(cut.label) + ", line " + std::to_string(cut.line) +
                       ": cut, " + std::to_string(count) + (count == 1 ? " character" : " characters") +
                       " lost: \"" + cut.lost + "\"";
    if (cut.beyond > 0) line += " and " + std::to_string(cut.beyond) + " more";
    cutNotes_ += MessageLine(line);
  }
  for (const MissingCharacter& character : missing) cutNotes_ += MessageLine(MissingNote(print, character));
  if (const std::int64_t beyond = printer_.LastRunMissingBeyond(); beyond > 0) {
    cutNotes_ += MessageLine(print + ": " + std::to_string(beyond) + (beyond == 1 ? " more place" : " more places") +
                             " with a character no installed font has");
  }
}

void PdfPrinterDevice::Close() { printer_.AbandonRun(); }

std::string PdfPrinterDevice::FailureNotes() const {
  return cutNotes_ + (command_ != nullptr ? command_->FailureNotes() : std::string());
}

std::string PdfPrinterDevice::FailureReason() const {
  if (!usable_) return "KORVAN_LABELS names no stock that can be used";
  // Without a command sink there is a file sink, so file_ is not null here.
  return command_ != nullptr ? command_->FailureReason() : file_->FailureReason();
}

std::string PdfPrinterDevice::LastFileName() const { return file_ != nullptr ? file_->LastName() : std::string(); }

void PdfPrinterDevice::EndIfAsked() {
  if (const int signal = TerminationSignal(); signal != 0) {
    // Before EndBySignal, which throws: nothing after it would run.
    printer_.AbandonRun();
    EndBySignal(signal);
  }
}

}  // namespace korvan
