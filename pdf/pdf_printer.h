#pragma once
// The PDF label printer: loaded with the label stock of KORVAN_LABELS, it
// takes exactly the bytes a text printer gets and makes one PDF document of
// each print run, the labels laid onto the stock in order: on the roll one
// page a label, on a sheet left to right and top to bottom, a new page when
// the sheet is full. Each label's text is set by the label layout (fitted
// and centred inside the margin, text_layout.h), or by layout=form as a
// continuous-form text printer prints it (continuous_form.h). Under the label
// layout a line that is cut is recorded for the run's report.
//
// The text is set in DejaVu Sans Mono (Debian fonts-dejavu-core), which has
// a glyph for every code of code page 437, and can be searched and copied.
// Only the glyphs used are embedded: Cairo writes the one font as a simple
// subset for its Latin-1 glyphs and, when others are used (box drawing,
// Greek), a CID subset for those. The document goes to its sink page by
// page; what stays in memory to the end is the page list the PDF ends with,
// some tens of bytes a page.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/host_interfaces.h"
#include "pdf/stock_setting.h"
#include "pdf/pdf_sink.h"

namespace korvan {

// The font file the printer sets its text in.
inline constexpr const char* kFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";

// Empty when the font can be loaded and has every glyph the printer prints;
// otherwise a one-line message that says what is missing.
std::string FontProblem();
// Why the font file at `path` cannot be read, found without waiting (a FIFO
// in its place does not hold the program): "cannot be loaded", "is not a
// regular file"; empty when it is a regular file that can be opened.
std::string_view FontFileProblem(const char* path);

// A line the label layout could not set whole, even at the smallest size.
struct LineCut {
  std::int64_t label = 0;  // in the print, from 1
  int line = 0;            // in the label, from 1
  std::string lost;        // the characters cut off (code page 437)
  std::int64_t beyond = 0;  // more characters lost past those (a line of over 1,024)
};

class PdfLabelPrinter {
 public:
  PdfLabelPrinter(StockSetting setting, std::unique_ptr<PdfSink> sink);
  // Abandons a run still open.
  ~PdfLabelPrinter();
  PdfLabelPrinter(const PdfLabelPrinter&) = delete;
  PdfLabelPrinter& operator=(const PdfLabelPrinter&) = delete;

  // Starts a print run: a new document. A run still open is ended first.
  // Until a document has been made, a run begins on the label that start=
  // names; after that on the first label of a fresh page.
  PrinterFailure BeginRun();
  // The run's next bytes, as the printer gets them. `written` counts the
  // bytes taken before a failure. A failure abandons the run.
  PrinterFailure Write(const char* data, std::size_t size, std::size_t& written);
  // Ends the run: the document is finished and handed to the sink. A run
  // that no byte reached makes no document. A failure abandons the run.
  PrinterFailure EndRun();
  // Gives the run up; its document leaves nothing behind.
  void AbandonRun();

  bool RunOpen() const { return document_ != nullptr; }
  // Labels in the documents made so far.
  std::int64_t LabelsPrinted() const { return labelsPrinted_; }
  // The lines cut in the run ended last; empty under layout=form, where a
  // cut is the form's own behaviour.
  const std::vector<LineCut>& LastRunCuts() const { return cuts_; }

 private:
  class Document;

  StockSetting setting_;
  std::unique_ptr<PdfSink> sink_;
  std::unique_ptr<Document> document_;
  bool firstRun_ = true;
  std::int64_t labelsPrinted_ = 0;
  std::vector<LineCut> cuts_;
};

// The two forms of KORVAN_LPT1 that name the PDF label printer:
// "pdf:FILE" and "pdf|COMMAND".
struct PdfPrinterTarget {
  enum class Kind { kFile, kCommand };
  Kind kind = Kind::kFile;
  std::string target;  // the file's path, or the command for /bin/sh -c
};
std::optional<PdfPrinterTarget> PdfPrinterTargetOf(std::string_view setting);

}  // namespace korvan
