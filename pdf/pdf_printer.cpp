#include "pdf/pdf_printer.h"

#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <fcntl.h>
#include <glib.h>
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
#include "console/utf8.h"
#include "pdf/continuous_form.h"
#include "pdf/document_joiner.h"
#include "pdf/form_reader.h"
#include "pdf/label_outline.h"
#include "pdf/page_group_blanker.h"
#include "pdf/text_engine.h"
#include "pdf/text_layout.h"

namespace korvan {
namespace {

constexpr double kCharacterPitch = kPointsPerInch / 10;  // at 10 characters to the inch
constexpr double kOutlineWidth = 0.5;
constexpr double kOutlineGrey = 0.6;

// The form's font, loaded once for the program's run and kept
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

std::string FontProblem() {
  const std::string& form = TheTextFont().problem;
  return form.empty() ? TextEngineProblem() : form;
}

std::string FontSettingProblem(const StockSetting& setting) {
  if (setting.layout == TextLayoutKind::kForm) return {};
  return FontFamilyProblem(setting.fontFamily);
}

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

namespace {

// The line without the blanks at its end, which are no part of it.
std::string_view WithoutTrailingBlanks(std::string_view line) {
  const std::size_t last = line.find_last_not_of(' ');
  return last == std::string_view::npos ? std::string_view() : line.substr(0, last + 1);
}

// Code page 437 bytes as the text their glyphs stand for: from 32 to 126
// ASCII's own, the rest (127 a house, 128 to 255) through the table.
std::string Cp437Utf8(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  for (const char byte : bytes) {
    if (static_cast<unsigned char>(byte) < 0x7F) {
      text += byte;
    } else {
      AppendGlyphUtf8(static_cast<std::uint8_t>(byte), text);
    }
  }
  return text;
}

// Where a line may be cut: after each character that a combining mark
// does not follow, so that no mark is parted from its letter.
std::vector<std::size_t> CutPlaces(std::string_view line) {
  std::vector<std::size_t> places;
  for (std::size_t at = 0; at < line.size();) {
    const Utf8Read read = ReadUtf8(line.substr(at));
    at += std::max<std::size_t>(read.length, 1);
    if (at >= line.size()) break;
    const Utf8Read next = ReadUtf8(line.substr(at));
    if (next.kind != Utf8Read::Kind::kCharacter || !g_unichar_ismark(static_cast<gunichar>(next.character))) places.push_back(at);
  }
  return places;
}

}  // namespace

// One print run's PDF: the labels drawn through Cairo onto the pages of the
// stock, from the form (layout=form) or from whole labels (the label
// layout). Cairo writes each page out as it is shown, and the fonts at the
// end, through WriteOut, the page group blanker and the joiner to the sink;
// a long document is made of parts of a bounded number of pages, each
// Cairo's own document, which the joiner makes one.
class PdfLabelPrinter::Document : public FormCanvas, public LabelTaker {
 public:
  Document(const StockSetting& setting, std::int64_t firstSlot, PdfSink& sink, const TextFont& font,
           TextEngine* engine, std::int64_t pagesPerPart)
      : setting_(setting),
        stock_(setting.stock),
        firstSlot_(firstSlot),
        turned_(setting.Turned()),
        layout_(TextLayoutOf(stock_, turned_)),
        sink_(sink),
        font_(font),
        engine_(engine),
        pagesPerPart_(pagesPerPart),
        joiner_([this](const unsigned char* data, std::size_t size) { return ToSink(data, size); }),
        blanker_([this](const unsigned char* data, std::size_t size) { return joiner_.Write(data, size); }) {
    if (setting.layout == TextLayoutKind::kForm) {
      form_.emplace(layout_.columns, *this);
      fontSize_ = layout_.glyphScale * kCharacterPitch / font_.advance;
      // The glyphs' full height, ascent to descent, centred on the line.
      baseline_ = (layout_.linePitch + (font_.ascent - font_.descent) * fontSize_) / 2;
    } else {
      reader_.emplace(*this);
      margins_ = setting.MarginsIn(SmallestLineHeight(engine_->Metrics()));
      runSize_ = RunSize();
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
  std::int64_t LabelsUsed() const {
    if (form_) return form_->LabelsUsed();
    return labels_ + (reader_->LabelsUsed() > readerLabels_ ? 1 : 0);
  }
  std::vector<LineCut>& Cuts() { return cuts_; }
  std::vector<MissingCharacter>& Missing() { return missing_; }
  std::int64_t MissingBeyond() const { return missingBeyond_; }

  // ------------------------------------------------- the form (layout=form)

  bool StartLabel(std::int64_t label) override {
    if (!PlaceLabel(label)) return false;
    return Good();
  }

  bool PrintText(int line, int column, std::string_view bytes) override {
    const double along = column * layout_.characterPitch, down = line * layout_.linePitch + baseline_;
    if (turned_) {
      // From the label's bottom-left corner, up the label.
      ShowGlyphs(bytes, labelX_ + down, labelY_ + stock_.labelHeight - along, 0, -layout_.characterPitch);
    } else {
      ShowGlyphs(bytes, labelX_ + along, labelY_ + down, layout_.characterPitch, 0);
    }
    return Good();
  }

  // ------------------------------------------------- the label layout

  // A label read back from the bytes.
  bool TakeLabel(std::int64_t, const LabelText& text) override {
    ++readerLabels_;
    std::array<std::string, kLinesPerLabel> lines;
    for (std::size_t n = 0; n < lines.size(); ++n) lines[n] = Cp437Utf8(WithoutTrailingBlanks(text.lines[n]));
    return SetLabel(lines, text.beyond);
  }

  // A label given whole: the one the bytes were filling ends first.
  bool TakeUnicodeLabel(const UnicodeLabel& label) {
    if (!reader_->Flush()) return false;
    std::array<std::string, kLinesPerLabel> lines;
    for (std::size_t n = 0; n < label.size(); ++n) lines[n] = std::string(WithoutTrailingBlanks(label[n]));
    return SetLabel(lines, {});
  }

  // Shows the last page and writes the rest of the document.
  PrinterFailure Finish() {
    if (surface_ == nullptr) return PrinterFailure::kNone;
    cairo_surface_finish(surface_);
    if (sinkFailure_ == PrinterFailure::kNone && (!blanker_.Finish() || !joiner_.Finish()) &&
        sinkFailure_ == PrinterFailure::kNone) {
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

  // The frame of the label in `slot` of a page whose corner is at x, y: its
  // text area (on a CD or an ellipse the rectangle the shape holds, on a
  // label partly off the paper the part on it, on a round label the square
  // of its circle), turned with the text.
  TextFrame FrameOf(std::size_t slot, double x, double y) const {
    return TextFrameOf(LabelTextArea(stock_, slot, margins_, turned_), x, y);
  }

  // The run's one size: five lines down the tallest frame of a page.
  double RunSize() const {
    double tallest = 0;
    TextFrame frame;
    for (std::size_t slot = 0; slot < stock_.corners.size(); ++slot) {
      const TextFrame each = FrameOf(slot, 0, 0);
      if (each.height > tallest) {
        tallest = each.height;
        frame = each;
      }
    }
    return RunTextSize(frame, engine_->Metrics(), setting_.largestTextSize);
  }

  // The glyphs of one font in the label being set, shown in one call:
  // Cairo notes the extents of each call for the page, and one box a label
  // costs it less than one a line.
  struct FontGlyphs {
    int font = -1;
    std::vector<cairo_glyph_t> glyphs;
    std::vector<cairo_text_cluster_t> clusters;
    std::string text;
  };

  FontGlyphs& GlyphsOf(int font) {
    for (std::size_t n = 0; n < usedGroups_; ++n) {
      if (groups_[n].font == font) return groups_[n];
    }
    if (usedGroups_ == groups_.size()) groups_.emplace_back();
    FontGlyphs& group = groups_[usedGroups_++];
    group.font = font;
    group.glyphs.clear();
    group.clusters.clear();
    group.text.clear();
    return group;
  }

  void AddLine(const ShapedLine& line, const TextFrame& frame, double x, double baseline, double size) {
    for (const ShapedRun& run : line.runs) {
      FontGlyphs& group = GlyphsOf(run.font);
      for (const ShapedGlyph& glyph : run.glyphs) {
        const PagePoint at = OnPage(frame, x + glyph.x * size, baseline + glyph.y * size);
        group.glyphs.push_back({glyph.index, at.x, at.y});
      }
      for (const auto& [bytes, glyphs] : run.clusters) group.clusters.push_back({bytes, glyphs});
      group.text += run.text;
    }
  }

  // The longest start of `line` that fits `room` ems across, shaped.
  const ShapedLine& CutToFit(const std::string& line, double room, std::string_view& kept) {
    const std::vector<std::size_t> places = CutPlaces(line);
    std::size_t low = 0, high = places.size();  // places[low - 1] fits; the line itself does not
    while (low < high) {
      const std::size_t middle = (low + high + 1) / 2;
      if (engine_->Shape(std::string_view(line).substr(0, places[middle - 1])).width <= room) {
        low = middle;
      } else {
        high = middle - 1;
      }
    }
    kept = std::string_view(line).substr(0, low == 0 ? 0 : places[low - 1]);
    return engine_->Shape(kept);
  }

  void NoteMissing(char32_t character, std::int64_t label, int line) {
    for (MissingCharacter& known : missing_) {
      if (known.character == character) {
        ++known.more;
        return;
      }
    }
    if (missing_.size() < kMostMissingCharacters) {
      missing_.push_back({character, label, line, 0});
    } else {
      ++missingBeyond_;
    }
  }

  bool SetLabel(const std::array<std::string, kLinesPerLabel>& lines,
                const std::array<std::int64_t, kLinesPerLabel>& beyond) {
    const std::int64_t label = labels_++;
    if (!PlaceLabel(label)) return false;
    int count = 0;
    for (int n = 0; n < kLinesPerLabel; ++n) {
      if (!lines[static_cast<std::size_t>(n)].empty() || beyond[static_cast<std::size_t>(n)] > 0) count = n + 1;
    }
    if (count == 0) return Good();
    engine_->StartLabel();
    std::array<const ShapedLine*, kLinesPerLabel> shaped{};
    double longest = 0;
    for (int n = 0; n < count; ++n) {
      const auto index = static_cast<std::size_t>(n);
      shaped[index] = &engine_->Shape(lines[index]);
      longest = std::max(longest, shaped[index]->width);
    }
    const auto slot = static_cast<std::size_t>((firstSlot_ + label) % stock_.LabelsPerPage());
    const TextFrame frame = FrameOf(slot, labelX_, labelY_);
    const LabelTextPlace place = PlaceLabelText(frame, engine_->Metrics(), runSize_, longest, count);
    // The small allowance keeps a line that fits exactly from losing its
    // last character to rounding.
    const double room = place.across / place.size + 1e-6;
    usedGroups_ = 0;
    for (int n = 0; n < count; ++n) {
      const auto index = static_cast<std::size_t>(n);
      const std::string& text = lines[index];
      const ShapedLine* line = shaped[index];
      if (line->width > room || beyond[index] > 0) {
        std::string_view kept;
        line = &CutToFit(text, room, kept);
        cuts_.push_back({label + 1, n + 1, text.substr(kept.size()), beyond[index]});
      }
      for (const char32_t character : line->missing) NoteMissing(character, label + 1, n + 1);
      const double width = line->width * place.size;
      AddLine(*line, frame, LineStart(frame, place, setting_.align, line->rightToLeft, width),
              place.firstBaseline + n * place.linePitch, place.size);
    }
    for (std::size_t n = 0; n < usedGroups_; ++n) ShowGroup(groups_[n], frame, place.size);
    return Good();
  }

  void ShowGroup(const FontGlyphs& group, const TextFrame& frame, double size) {
    if (group.glyphs.empty()) return;
    cairo_font_face_t* face = engine_->FontFace(group.font);
    if (face != shownFace_) {
      cairo_set_font_face(cr_, face);
      shownFace_ = face;
      shownSize_ = 0;
    }
    if (size != shownSize_) {
      // The glyphs turn with the frame's lines.
      cairo_matrix_t matrix;
      cairo_matrix_init(&matrix, size * frame.acrossX, size * frame.acrossY, -size * frame.acrossY,
                        size * frame.acrossX, 0, 0);
      cairo_set_font_matrix(cr_, &matrix);
      shownSize_ = size;
    }
    cairo_show_text_glyphs(cr_, group.text.data(), static_cast<int>(group.text.size()), group.glyphs.data(),
                           static_cast<int>(group.glyphs.size()), group.clusters.data(),
                           static_cast<int>(group.clusters.size()), cairo_text_cluster_flags_t{});
  }

  // The page of label `label` is the one drawn, and labelX_, labelY_ its
  // corner, moved by the offsets.
  bool PlaceLabel(std::int64_t label) {
    if (surface_ == nullptr && !Create()) return false;
    const LabelPlace place = PlaceOfSlot(stock_, firstSlot_ + label);
    if (place.page != page_) {
      if (page_ >= 0 && ++pagesInPart_ == pagesPerPart_) {
        if (!NextPart()) return false;
      } else if (page_ >= 0) {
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

  // The part drawn is ended (its last page shown) and the next begun.
  bool NextPart() {
    joiner_.AnotherPartFollows();
    cairo_destroy(cr_);
    cr_ = nullptr;
    cairo_surface_finish(surface_);
    const bool finished = cairo_surface_status(surface_) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface_);
    surface_ = nullptr;
    if (!finished || sinkFailure_ != PrinterFailure::kNone || !blanker_.Finish()) {
      if (sinkFailure_ == PrinterFailure::kNone) sinkFailure_ = PrinterFailure::kIoError;
      return false;
    }
    joiner_.PartBegins();
    pagesInPart_ = 0;
    shownFace_ = nullptr;
    shownSize_ = 0;
    return Create();
  }

  // The form's glyphs from x, y on their baseline, each the next one's
  // step (dx, dy) before it.
  void ShowGlyphs(std::string_view bytes, double x, double y, double dx, double dy) {
    glyphs_.clear();
    clusters_.clear();
    text_.clear();
    for (const char byte : bytes) {
      const auto code = static_cast<unsigned char>(byte);
      const std::string& utf8 = font_.utf8[code];
      glyphs_.push_back({font_.glyph[code], x, y});
      clusters_.push_back({static_cast<int>(utf8.size()), 1});
      text_ += utf8;
      x += dx;
      y += dy;
    }
    if (glyphs_.empty()) return;
    cairo_show_text_glyphs(cr_, text_.data(), static_cast<int>(text_.size()), glyphs_.data(),
                           static_cast<int>(glyphs_.size()), clusters_.data(), static_cast<int>(clusters_.size()),
                           cairo_text_cluster_flags_t{});
  }

  bool Create() {
    surface_ = cairo_pdf_surface_create_for_stream(&Document::WriteOut, this, stock_.pageWidth, stock_.pageHeight);
    // Cairo from 1.17.6 on puts objects into compressed object streams,
    // where the page group blanker cannot see the page objects, unless the
    // document is PDF 1.4. Before that Cairo writes none, and PDF 1.5 keeps
    // the text of a cluster whose glyphs are not its characters one by one
    // (a Devanagari vowel sign before its consonant) as ActualText, which
    // 1.4 has not.
    if (cairo_version() >= CAIRO_VERSION_ENCODE(1, 17, 6)) {
      cairo_pdf_surface_restrict_to_version(surface_, CAIRO_PDF_VERSION_1_4);
    }
    cairo_pdf_surface_set_metadata(surface_, CAIRO_PDF_METADATA_TITLE, "Labels");
    cairo_pdf_surface_set_metadata(surface_, CAIRO_PDF_METADATA_CREATOR, "Korvan");
    cr_ = cairo_create(surface_);
    if (form_) {
      cairo_set_font_face(cr_, font_.face);
      if (turned_) {
        cairo_matrix_t matrix;
        cairo_matrix_init(&matrix, 0, -fontSize_, fontSize_, 0, 0, 0);
        cairo_set_font_matrix(cr_, &matrix);
      } else {
        cairo_set_font_size(cr_, fontSize_);
      }
    }
    // Outlines and advances exactly as the font draws them: every glyph is
    // placed where the layout put it, and nothing is fitted to a device's
    // pixels.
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
  const bool turned_;             // the text a quarter anticlockwise
  const LabelTextLayout layout_;  // the form's
  PdfSink& sink_;
  const TextFont& font_;          // the form's
  TextEngine* const engine_;      // the label layout's
  double fontSize_ = 0;           // the form's
  double baseline_ = 0;           // the form's, from a line's top
  double runSize_ = 0;            // the label layout's
  Margins margins_;               // the label layout's
  std::int64_t labels_ = 0;       // labels the label layout has set
  std::int64_t readerLabels_ = 0;  // of those, the ones read from the bytes

  cairo_surface_t* surface_ = nullptr;  // made at the first label
  cairo_t* cr_ = nullptr;
  std::int64_t page_ = -1;  // the page being drawn
  double labelX_ = 0, labelY_ = 0;
  PrinterFailure sinkFailure_ = PrinterFailure::kNone;
  bool discarding_ = false;
  const std::int64_t pagesPerPart_;
  std::int64_t pagesInPart_ = 0;  // pages shown of the part being drawn
  DocumentJoiner joiner_;
  PageGroupBlanker blanker_;

  // The form's glyphs of one call.
  std::vector<cairo_glyph_t> glyphs_;
  std::vector<cairo_text_cluster_t> clusters_;
  std::string text_;
  // The label layout's, one group a font; the first usedGroups_ in use.
  std::vector<FontGlyphs> groups_;
  std::size_t usedGroups_ = 0;
  cairo_font_face_t* shownFace_ = nullptr;
  double shownSize_ = 0;

  std::vector<LineCut> cuts_;
  std::vector<MissingCharacter> missing_;
  std::int64_t missingBeyond_ = 0;

  // Last: made with this taker or canvas.
  std::optional<ContinuousForm> form_;
  std::optional<FormReader> reader_;
};

// ------------------------------------------------------------- the printer

PdfLabelPrinter::PdfLabelPrinter(StockSetting setting, std::unique_ptr<PdfSink> sink, std::int64_t pagesPerPart)
    : setting_(setting), sink_(std::move(sink)), pagesPerPart_(pagesPerPart) {}

PdfLabelPrinter::~PdfLabelPrinter() { AbandonRun(); }

PrinterFailure PdfLabelPrinter::BeginRun() {
  if (document_ != nullptr) {
    if (const PrinterFailure failure = EndRun(); failure != PrinterFailure::kNone) return failure;
  }
  const TextFont& font = TheTextFont();
  TextEngine* engine = nullptr;
  if (setting_.layout == TextLayoutKind::kForm) {
    if (!font.problem.empty()) return PrinterFailure::kUnavailable;
  } else {
    engine = TextEngine::Of(setting_.fontFamily);
    if (engine == nullptr) return PrinterFailure::kUnavailable;
  }
  if (const PrinterFailure failure = sink_->Begin(); failure != PrinterFailure::kNone) return failure;
  const std::int64_t firstSlot = firstRun_ ? setting_.start - 1 : 0;
  cuts_.clear();
  missing_.clear();
  missingBeyond_ = 0;
  document_ = std::make_unique<Document>(setting_, firstSlot, *sink_, font, engine, pagesPerPart_);
  return PrinterFailure::kNone;
}

PrinterFailure PdfLabelPrinter::AfterFeeding(bool taken) {
  const PrinterFailure failure = document_->Failure();
  if (!taken || failure != PrinterFailure::kNone) {
    AbandonRun();
    return failure != PrinterFailure::kNone ? failure : PrinterFailure::kIoError;
  }
  return PrinterFailure::kNone;
}

PrinterFailure PdfLabelPrinter::Write(const char* data, std::size_t size, std::size_t& written) {
  written = 0;
  if (document_ == nullptr) return PrinterFailure::kUnavailable;
  written = document_->Feed(data, size);
  return AfterFeeding(written == size);
}

PrinterFailure PdfLabelPrinter::PrintLabel(const UnicodeLabel& label) {
  if (document_ == nullptr || !SetsUnicode()) return PrinterFailure::kUnavailable;
  return AfterFeeding(document_->TakeUnicodeLabel(label));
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
  missing_ = std::move(document_->Missing());
  missingBeyond_ = document_->MissingBeyond();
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
  missing_.clear();
  missingBeyond_ = 0;
  document_.reset();
  sink_->Abandon();
}

}  // namespace korvan
