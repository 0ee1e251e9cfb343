#pragma once
// The PDF label printer as LPT1: "pdf:FILE" or "pdf|COMMAND" behind the
// printer interface. Each print run is one PDF document, begun at the run's
// first byte and finished at its end: under its own name in FILE's folder
// (FILE, then FILE's name numbered, never replacing a file), or as one job
// of the command. A run that an error abandons, or that the program's end
// cuts short, leaves no document: the file is never given its name, and the
// command is stopped while its input is still open, so that it never takes
// a part of a document for a whole one.
//
// Failures as the other kinds give them: a file that cannot be made 68, no
// room for it 27, a command that fails 57. A request to end the program
// (SIGTERM, SIGHUP) gives the run up and throws ProgramEnd.
//
// Under the label layout it takes whole labels of Unicode lines as well
// (UnicodeLabels), the same runs and failures as its bytes.
//
// A line the label layout cut, and a character no installed font has, are
// no failure of the print, which goes on; each is told once the program has
// ended, among the failure notes, one line each: which print (its number in
// the program's run, its file or job), which label, which line, and the
// characters lost, or the character (U+XXXX) and the Debian package with a
// font for its script.

#include <cstddef>
#include <optional>
#include <string>

#include "pdf/stock_setting.h"
#include "host/printers/lpt1_device.h"
#include "pdf/pdf_printer.h"

namespace korvan {

class PdfCommandSink;
class PdfFileSink;

class PdfPrinterDevice : public Lpt1Device, private UnicodeLabelPrinter {
 public:
  // `labels`: the stock; nothing when KORVAN_LABELS could not be used, and
  // every print is then 68.
  PdfPrinterDevice(const PdfPrinterTarget& target, std::optional<StockSetting> labels);
  ~PdfPrinterDevice() override;
  PdfPrinterDevice(const PdfPrinterDevice&) = delete;
  PdfPrinterDevice& operator=(const PdfPrinterDevice&) = delete;

  // Begins the run's document; a run begun answers at once.
  PrinterFailure Open() override;
  PrinterFailure Write(const char* data, std::size_t size, std::size_t& written) override;
  // The document is finished and handed on, or, for an abandoned run, given
  // up (its own error is the one reported).
  PrinterFailure EndRun(bool abandoned) override;
  // A run still open was cut short by the program's end: its document is
  // given up. Never throws.
  void Close() override;
  // This printer itself under the label layout; null under layout=form,
  // which prints the bytes of a text printer.
  UnicodeLabelPrinter* UnicodeLabels() override;
  // The lines cut and the characters missing, then what failed commands said.
  std::string FailureNotes() const override;
  std::string FailureReason() const override;

  // The name the last document of "pdf:FILE" was given; empty before the
  // first, and for a command.
  std::string LastFileName() const;

 private:
  // Ends the program when it has been asked to: the run is given up first.
  void EndIfAsked();

  PdfFileSink* file_ = nullptr;        // the printer's sink, for "pdf:FILE"
  PdfCommandSink* command_ = nullptr;  // or for "pdf|COMMAND"
  PrinterFailure PrintLabel(const UnicodeLabel& label) override;
  // The run's lines cut and characters missing, told as notes once the
  // run's document is made.
  void NoteRun();

  std::string target_;                 // the file or the command, for the notes
  bool usable_;
  int prints_ = 0;                     // print runs begun
  std::string cutNotes_;
  PdfLabelPrinter printer_;            // last: it owns the sink
};

}  // namespace korvan
