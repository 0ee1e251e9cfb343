#pragma once
// The PDF label printer: loaded with the label stock of KORVAN_LABELS, it
// takes exactly the bytes a text printer gets, or whole labels of Unicode
// lines, and makes one PDF document of each print run, the labels laid onto
// the stock in order: on the roll one page a label, on a sheet left to
// right and top to bottom, a new page when the sheet is full.
//
// The label layout (text_layout.h) typesets each label in the family
// font= names through Pango (text_engine.h): the bytes read back into
// labels (form_reader.h) and turned into Unicode through code page 437's
// table, or the Unicode lines as given. A line the layout cuts, and a
// character no installed font has, are recorded for the run's report.
// layout=form prints the bytes as a continuous-form text printer does
// (continuous_form.h), in DejaVu Sans Mono (Debian fonts-dejavu-core),
// which has a glyph for every code of code page 437.
//
// The text can be searched and copied; only the glyphs used are embedded.
// The document goes to its sink page by page; what stays in memory to the
// end is the place of each of its objects and the number of each page,
// some 20 bytes a page (document_joiner.h).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/host_interfaces.h"
#include "console/unicode_label.h"
#include "pdf/document_joiner.h"
#include "pdf/pdf_sink.h"
#include "pdf/stock_setting.h"

namespace korvan {

// The font file layout=form sets its text in.
inline constexpr const char* kFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";

// Empty when the form's font can be loaded and has every glyph the form
// prints, and the label layout has a font; otherwise a one-line message
// that says what is missing.
std::string FontProblem();
// Empty when the setting's font= can be used; otherwise the one line that
// says why not.
std::string FontSettingProblem(const StockSetting& setting);
// Why the font file at `path` cannot be read, found without waiting (a FIFO
// in its place does not hold the program): "cannot be loaded", "is not a
// regular file"; empty when it is a regular file that can be opened.
std::string_view FontFileProblem(const char* path);

// A line the label layout could not set whole, even at the smallest size.
struct LineCut {
  std::int64_t label = 0;  // in the print, from 1
  int line = 0;            // in the label, from 1
  std::string lost;        // the characters cut off (UTF-8)
  std::int64_t beyond = 0;  // more characters lost past those (a line of over 1,024)
};

// A character that no installed font can show, drawn as a font's box for a
// missing glyph: where it stood first in the run, and how many more times.
struct MissingCharacter {
  char32_t character = 0;
  std::int64_t label = 0;  // in the print, from 1
  int line = 0;            // in the label, from 1
  std::int64_t more = 0;   // further places it stood in the run
};
// The run's report keeps this many different characters; past them, only
// their number.
inline constexpr std::size_t kMostMissingCharacters = 100;

class PdfLabelPrinter {
 public:
  // `pagesPerPart`: the most pages a part of a document has
  // (document_joiner.h); only a test names another.
  PdfLabelPrinter(StockSetting setting, std::unique_ptr<PdfSink> sink, std::int64_t pagesPerPart = kPagesPerPart);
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
  // The run's next label, whole, as Unicode lines, under the label layout
  // (layout=form takes bytes only: kUnavailable). A label the bytes before
  // it were still filling is ended first. A failure abandons the run.
  PrinterFailure PrintLabel(const UnicodeLabel& label);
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
  // The characters of the run ended last that no installed font has, in the
  // order they first stood; `MissingBeyond` counts those past the first
  // kMostMissingCharacters.
  const std::vector<MissingCharacter>& LastRunMissing() const { return missing_; }
  std::int64_t LastRunMissingBeyond() const { return missingBeyond_; }
  bool SetsUnicode() const { return setting_.layout == TextLayoutKind::kLabel; }

 private:
  class Document;

  StockSetting setting_;
  std::unique_ptr<PdfSink> sink_;
  std::int64_t pagesPerPart_;
  std::unique_ptr<Document> document_;
  bool firstRun_ = true;
  std::int64_t labelsPrinted_ = 0;
  std::vector<LineCut> cuts_;
  std::vector<MissingCharacter> missing_;
  std::int64_t missingBeyond_ = 0;

  PrinterFailure AfterFeeding(bool taken);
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
