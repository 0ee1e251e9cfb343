#include "pdf/pdf_printer.h"

#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <fcntl.h>
#include <ft2build.h>
#include <sys/stat.h>
#include <unistd.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

#include "codepage/cp437.h"
#include "pdf/continuous_form.h"
#include "pdf/text_layout.h"
#include "pdf/form_reader.h"
#include "pdf/label_outline.h"
#include "pdf/page_group_blanker.h"

namespace korvan {
namespace {

constexpr double kCharacterPitch = kPointsPerInch / 10;  // at 10 characters to the inch
constexpr double kOutlineWidth = 0.5;
constexpr double kOutlineGrey = 0.6;

// The one font of every document, loaded once for the program's run and kept
// to its end: Cairo may hold on to a face after the documents are gone.
struct TextFont {
  FT_Library library = nullptr;
  cairo_font_face_t* face = nullptr;
  double advance = 0;  // of every glyph, in ems: the font is monospaced
  double ascent = 0;   // above the baseline, in ems
  double descent = 0;  // below it, in ems, positive
  std::array<unsigned long, 256> glyph{};  // glyph index of each printable code
  std::array<std::string, 256> utf8;       // the text each glyph stands for
  std::string problem;                     // empty when the font serves
};

TextFont LoadTextFont() {
  TextFont font;
  const std::string source = std::string("the font ") + kFontFile + " (Debian package fonts-dejavu-core)";
  FT_Face face = nullptr;
  if (const std::string_view problem = FontFileProblem(kFontFile); !problem.empty()) {
    font.problem = source + " " + std::string(problem);
    return font;
  }
  if (FT_Init_FreeType(&font.library) != 0 || FT_New_Face(font.library, kFontFile, 0, &face) != 0) {
    font.problem = source + " cannot be loaded";
    return font;
  }
  const double units = face->units_per_EM;
  const FT_UInt zero = FT_Get_Char_Index(face, '0');
  if (units <= 0 || zero == 0 || FT_Load_Glyph(face, zero, FT_LOAD_NO_SCALE) != 0) {
    font.problem = source + " is not a usable font";
    return font;
  }
  font.advance = static_cast<double>(face->glyph->advance.x) / units;
  font.ascent = face->ascender / units;
  font.descent = -face->descender / units;
  for (int code = 32; code < 256; ++code) {
    const auto index = static_cast<std::size_t>(code);
    const char32_t character = Cp437ToUnicode(static_cast<std::uint8_t>(code));
    font.glyph[index] = FT_Get_Char_Index(face, character);
    AppendGlyphUtf8(static_cast<std::uint8_t>(code), font.utf8[index]);
    if (font.glyph[index] == 0 && font.problem.empty()) {
      char hex[16];
      std::snprintf(hex, sizeof hex, "U+%04X", static_cast<unsigned>(character));
      font.problem = source + " has no glyph for " + hex;
    }
  }
  font.face = cairo_ft_font_face_create_for_ft_face(face, 0);
  // The face is Cairo's from here on: it is done with when Cairo's font is.
  static const cairo_user_data_key_t kFaceKey{};
  cairo_font_face_set_user_data(font.face, &kFaceKey, face,
                                [](void* ftFace) { FT_Done_Face(static_cast<FT_Face>(ftFace)); });
  return font;
}

const TextFont& TheTextFont() {
  static const TextFont font = LoadTextFont();
  return font;
}

bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

}  // namespace

std::string FontProblem() { return TheTextFont().problem; }

std::string_view FontFileProblem(const char* path) {
  // Looked at without waiting: FreeType would wait for ever in open() on a
  // FIFO put in the font's place, before the terminal is even set up.
  const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return "cannot be loaded";
  struct stat status {};
  const bool regular = fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
  close(fd);
  return regular ? "" : "is not a regular file";
}

std::optional<PdfPrinterTarget> PdfPrinterTargetOf(std::string_view setting) {
  if (StartsWith(setting, "pdf:")) return PdfPrinterTarget{PdfPrinterTarget::Kind::kFile, std::string(setting.substr(4))};
  if (StartsWith(setting, "pdf|")) {
    return PdfPrinterTarget{PdfPrinterTarget::Kind::kCommand, std::string(setting.substr(4))};
  }
  return std::nullopt;
}

// ------------------------------------------------------------ the document

// One print run's PDF: the labels drawn through Cairo onto the pages of the
// stock, from the form (layout=form) or from whole labels (the label
// layout). Cairo writes each page out as it is shown, and the font subset
// at the end, through WriteOut and the page group blanker to the sink.
class PdfLabelPrinter::Document : public FormCanvas, public LabelTaker {
 public:
  Document(const StockSetting& setting, std::int64_t firstSlot, PdfSink& sink, const TextFont& font)
      : setting_(setting),
        stock_(setting.stock),
        firstSlot_(firstSlot),
        layout_(TextLayoutOf(stock_)),
        sink_(sink),
        font_(font),
        metrics_{font.advance, font.ascent, font.descent},
        blanker_([this](const unsigned char* data, std::size_t size) { return ToSink(data, size); }) {
    if (setting.layout == TextLayoutKind::kForm) {
      form_.emplace(layout_.columns, *this);
      fontSize_ = layout_.glyphScale * kCharacterPitch / font_.advance;
      // The glyphs' full height, ascent to descent, centred on the line.
      baseline_ = (layout_.linePitch + (font_.ascent - font_.descent) * fontSize_) / 2;
    } else {
      reader_.emplace(*this);
      fontSize_ = kLargestCharacterSize;
    }
  }

  ~Document() override {
    // An unfinished document is given up: nothing more reaches the sink.
    discarding_ = true;
    if (cr_ != nullptr) cairo_destroy(cr_);
    if (surface_ != nullptr) cairo_surface_destroy(surface_);
  }

  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;

  std::size_t Feed(const char* data, std::size_t size) {
    return form_ ? form_->Feed(data, size) : reader_->Feed(data, size);
  }
  bool Flush() { return form_ ? form_->Flush() : reader_->Flush(); }
  std::int64_t LabelsUsed() const { return form_ ? form_->LabelsUsed() : reader_->LabelsUsed(); }
  std::vector<LineCut>& Cuts() { return cuts_; }

  // ------------------------------------------------- the form (layout=form)

  bool StartLabel(std::int64_t label) override {
    if (!PlaceLabel(label)) return false;
    return Good();
  }

  bool PrintText(int line, int column, std::string_view bytes) override {
    ShowGlyphs(bytes, labelX_ + column * layout_.characterPitch, layout_.characterPitch,
               labelY_ + line * layout_.linePitch + baseline_);
    return Good();
  }

  // ------------------------------------------------- the label layout

  bool TakeLabel(std::int64_t label, const LabelText& text) override {
    if (!PlaceLabel(label)) return false;
    std::array<int, kLinesPerLabel> lengths{};
    int lines = 0, longest = 0;
    for (int n = 0; n < kLinesPerLabel; ++n) {
      const std::string& line = text.lines[static_cast<std::size_t>(n)];
      const std::size_t last = line.find_last_not_of(' ');
      const std::int64_t length = (last == std::string::npos ? 0 : static_cast<std::int64_t>(last) + 1) +
                                  text.beyond[static_cast<std::size_t>(n)];
      lengths[static_cast<std::size_t>(n)] = static_cast<int>(std::min<std::int64_t>(length, 1 << 30));
      if (length > 0) lines = n + 1;
      longest = std::max(longest, lengths[static_cast<std::size_t>(n)]);
    }
    if (lines == 0) return Good();
    const auto slot = static_cast<std::size_t>((firstSlot_ + label) % stock_.LabelsPerPage());
    const TextArea area = LabelTextArea(stock_, slot, setting_.Margin());
    const LabelBox box{labelX_ + area.x, labelY_ + area.y, area.width, area.height,
                       area.round ? StockShape::kRound : StockShape::kRectangle, 0};
    const LabelTextSetting set = SetLabelText(box, metrics_, longest, lines);
    if (set.size != fontSize_) {
      fontSize_ = set.size;
      cairo_set_font_size(cr_, fontSize_);
    }
    // The label's lines in one call: Cairo notes the extents of each call
    // for the page, and one box a label costs it less than one a line.
    ClearGlyphs();
    for (int n = 0; n < lines; ++n) {
      const auto index = static_cast<std::size_t>(n);
      const std::string& line = text.lines[index];
      const int length = lengths[index];
      if (length == 0) continue;
      const auto shown = static_cast<std::size_t>(std::min(length, set.columns));
      if (shown > 0) {
        AddGlyphs(std::string_view(line).substr(0, shown), set.left, set.characterPitch,
                  set.firstBaseline + n * set.linePitch);
      }
      if (length > set.columns) {
        const std::size_t stored = std::min<std::size_t>(line.size(), static_cast<std::size_t>(length));
        cuts_.push_back({label + 1, n + 1, line.substr(std::min(shown, stored), stored - std::min(shown, stored)),
                         text.beyond[index]});
      }
    }
    ShowGlyphsAdded();
    return Good();
  }

  // Shows the last page and writes the rest of the document.
  PrinterFailure Finish() {
    if (surface_ == nullptr) return PrinterFailure::kNone;
    cairo_surface_finish(surface_);
    if (sinkFailure_ == PrinterFailure::kNone && !blanker_.Finish() && sinkFailure_ == PrinterFailure::kNone) {
      sinkFailure_ = PrinterFailure::kIoError;
    }
    return Failure();
  }

  PrinterFailure Failure() const {
    if (sinkFailure_ != PrinterFailure::kNone) return sinkFailure_;
    if (surface_ != nullptr && cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS) return PrinterFailure::kIoError;
    if (cr_ != nullptr && cairo_status(cr_) != CAIRO_STATUS_SUCCESS) return PrinterFailure::kIoError;
    return PrinterFailure::kNone;
  }

 private:
  static cairo_status_t WriteOut(void* closure, const unsigned char* data, unsigned int length) {
    auto& self = *static_cast<Document*>(closure);
    if (self.discarding_ || self.sinkFailure_ != PrinterFailure::kNone) return CAIRO_STATUS_WRITE_ERROR;
    return self.blanker_.Write(data, length) ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
  }

  bool ToSink(const unsigned char* data, std::size_t size) {
    if (sinkFailure_ != PrinterFailure::kNone) return false;
    sinkFailure_ = sink_.Write(data, size);
    return sinkFailure_ == PrinterFailure::kNone;
  }

  // The page of label `label` is the one drawn, and labelX_, labelY_ its
  // corner, moved by the offsets.
  bool PlaceLabel(std::int64_t label) {
    if (surface_ == nullptr && !Create()) return false;
    const LabelPlace place = PlaceOfSlot(stock_, firstSlot_ + label);
    if (place.page != page_) {
      if (page_ >= 0) {
        cairo_show_page(cr_);
        if (!Good()) return false;
      }
      page_ = place.page;
      if (setting_.outline) DrawOutlines();
    }
    labelX_ = place.x + setting_.offsetX;
    labelY_ = place.y + setting_.offsetY;
    return true;
  }

  void ShowGlyphs(std::string_view bytes, double x, double pitch, double y) {
    ClearGlyphs();
    AddGlyphs(bytes, x, pitch, y);
    ShowGlyphsAdded();
  }

  void ClearGlyphs() {
    glyphs_.clear();
    clusters_.clear();
    text_.clear();
  }

  // Glyphs from x, `pitch` apart, on the baseline y, to be shown together.
  void AddGlyphs(std::string_view bytes, double x, double pitch, double y) {
    for (const char byte : bytes) {
      const auto code = static_cast<unsigned char>(byte);
      const std::string& utf8 = font_.utf8[code];
      glyphs_.push_back({font_.glyph[code], x, y});
      clusters_.push_back({static_cast<int>(utf8.size()), 1});
      text_ += utf8;
      x += pitch;
    }
  }

  void ShowGlyphsAdded() {
    if (glyphs_.empty()) return;
    cairo_show_text_glyphs(cr_, text_.data(), static_cast<int>(text_.size()), glyphs_.data(),
                           static_cast<int>(glyphs_.size()), clusters_.data(), static_cast<int>(clusters_.size()),
                           cairo_text_cluster_flags_t{});
  }

  bool Create() {
    surface_ = cairo_pdf_surface_create_for_stream(&Document::WriteOut, this, stock_.pageWidth, stock_.pageHeight);
    cairo_pdf_surface_set_metadata(surface_, CAIRO_PDF_METADATA_TITLE, "Labels");
    cairo_pdf_surface_set_metadata(surface_, CAIRO_PDF_METADATA_CREATOR, "Korvan");
    cr_ = cairo_create(surface_);
    cairo_set_font_face(cr_, font_.face);
    cairo_set_font_size(cr_, fontSize_);
    // Outlines and advances exactly as the font draws them: every glyph is
    // placed on its column, and nothing is fitted to a device's pixels.
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_set_font_options(cr_, options);
    cairo_font_options_destroy(options);
    cairo_set_source_rgb(cr_, 0, 0, 0);
    return Good();
  }

  // The edge of every label of the page, just inside it, moved by the
  // offsets as the text is.
  void DrawOutlines() {
    cairo_save(cr_);
    cairo_set_source_rgb(cr_, kOutlineGrey, kOutlineGrey, kOutlineGrey);
    cairo_set_line_width(cr_, kOutlineWidth);
    const double inset = kOutlineWidth / 2;
    for (const LabelCorner& corner : stock_.corners) {
      const double x = corner.x + setting_.offsetX, y = corner.y + setting_.offsetY;
      if (stock_.shape == StockShape::kRound) {
        const double radius = stock_.labelWidth / 2;
        cairo_new_sub_path(cr_);
        cairo_arc(cr_, x + radius, y + radius, radius - inset, 0, 2 * M_PI);
      } else if (stock_.shape != StockShape::kRectangle) {
        AddShapeOutline(cr_, stock_, x, y, inset);
      } else {
        cairo_rectangle(cr_, x + inset, y + inset, stock_.labelWidth - kOutlineWidth,
                        stock_.labelHeight - kOutlineWidth);
      }
    }
    cairo_stroke(cr_);
    cairo_restore(cr_);
  }

  bool Good() const { return Failure() == PrinterFailure::kNone; }

  const StockSetting& setting_;
  const Stock& stock_;
  const std::int64_t firstSlot_;
  const LabelTextLayout layout_;  // the form's
  PdfSink& sink_;
  const TextFont& font_;
  const FontMetrics metrics_;
  double fontSize_ = 0;
  double baseline_ = 0;  // the form's, from a line's top

  cairo_surface_t* surface_ = nullptr;  // made at the first label
  cairo_t* cr_ = nullptr;
  std::int64_t page_ = -1;  // the page being drawn
  double labelX_ = 0, labelY_ = 0;
  PrinterFailure sinkFailure_ = PrinterFailure::kNone;
  bool discarding_ = false;
  PageGroupBlanker blanker_;

  std::vector<cairo_glyph_t> glyphs_;
  std::vector<cairo_text_cluster_t> clusters_;
  std::string text_;
  std::vector<LineCut> cuts_;

  // Last: made with this taker or canvas.
  std::optional<ContinuousForm> form_;
  std::optional<FormReader> reader_;
};

// ------------------------------------------------------------- the printer

PdfLabelPrinter::PdfLabelPrinter(StockSetting setting, std::unique_ptr<PdfSink> sink)
    : setting_(setting), sink_(std::move(sink)) {}

PdfLabelPrinter::~PdfLabelPrinter() { AbandonRun(); }

PrinterFailure PdfLabelPrinter::BeginRun() {
  if (document_ != nullptr) {
    if (const PrinterFailure failure = EndRun(); failure != PrinterFailure::kNone) return failure;
  }
  const TextFont& font = TheTextFont();
  if (!font.problem.empty()) return PrinterFailure::kUnavailable;
  if (const PrinterFailure failure = sink_->Begin(); failure != PrinterFailure::kNone) return failure;
  const std::int64_t firstSlot = firstRun_ ? setting_.start - 1 : 0;
  cuts_.clear();
  document_ = std::make_unique<Document>(setting_, firstSlot, *sink_, font);
  return PrinterFailure::kNone;
}

PrinterFailure PdfLabelPrinter::Write(const char* data, std::size_t size, std::size_t& written) {
  written = 0;
  if (document_ == nullptr) return PrinterFailure::kUnavailable;
  written = document_->Feed(data, size);
  const PrinterFailure failure = document_->Failure();
  if (written < size || failure != PrinterFailure::kNone) {
    AbandonRun();
    return failure != PrinterFailure::kNone ? failure : PrinterFailure::kIoError;
  }
  return PrinterFailure::kNone;
}

PrinterFailure PdfLabelPrinter::EndRun() {
  if (document_ == nullptr) return PrinterFailure::kNone;
  const std::int64_t labels = document_->LabelsUsed();
  if (labels == 0) {
    AbandonRun();
    return PrinterFailure::kNone;
  }
  document_->Flush();
  PrinterFailure failure = document_->Finish();
  if (failure != PrinterFailure::kNone) {
    AbandonRun();
    return failure;
  }
  cuts_ = std::move(document_->Cuts());
  document_.reset();
  failure = sink_->Commit();
  if (failure != PrinterFailure::kNone) return failure;
  firstRun_ = false;
  labelsPrinted_ += labels;
  return PrinterFailure::kNone;
}

void PdfLabelPrinter::AbandonRun() {
  if (document_ == nullptr) return;
  cuts_.clear();
  document_.reset();
  sink_->Abandon();
}

}  // namespace korvan
