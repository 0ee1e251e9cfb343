#pragma once
// The label layout's text engine: Pango over Cairo for one font family,
// HarfBuzz shaping, FriBidi's direction and fontconfig's fallback for a
// character the family lacks. A line is shaped once at a reference size
// and measured in ems, so that the one result serves every size.
//
// Most lines need no more than the family's own font from left to right:
// those are shaped a word at a time (kerning and ligatures inside a word),
// each word kept for the lines that hold it again; a word of Latin-1
// letters that the font neither joins nor moves but pair by pair is put
// together from each letter's and each pair's own shaping. Any other line (a
// character from a fallback font, right-to-left text) is itemized, shaped
// and reordered whole, as a PangoLayout sets it, and is kept too. Both
// stores are bounded: they are emptied, between labels, once they hold
// more than a few thousand.

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pdf/text_layout.h"

namespace korvan {

struct ShapedGlyph {
  std::uint32_t index = 0;  // in its font
  float x = 0, y = 0;       // ems from the line's start on its baseline, y down
};

// Glyphs in one font, with the text they stand for: the characters of each
// cluster in the glyphs' order, and each cluster's bytes and glyphs.
struct ShapedRun {
  int font = 0;  // TextEngine::FontFace
  std::vector<ShapedGlyph> glyphs;
  std::string text;
  std::vector<std::pair<std::uint16_t, std::uint16_t>> clusters;  // bytes, glyphs
};

struct ShapedLine {
  double width = 0;  // ems
  bool rightToLeft = false;
  std::vector<ShapedRun> runs;
  // The characters no installed font has, in the line's order: each drawn
  // as its font's missing-glyph box.
  std::vector<char32_t> missing;
};

class TextEngine {
 public:
  // The engine of the family (as KORVAN_LABELS names it), made once for the
  // program and kept; nothing when no font can be loaded at all.
  static TextEngine* Of(std::string_view family);
  ~TextEngine();
  TextEngine(const TextEngine&) = delete;
  TextEngine& operator=(const TextEngine&) = delete;

  const LineMetrics& Metrics() const { return metrics_; }

  // The line (UTF-8, no control character) shaped. The result stays until
  // the next StartLabel.
  const ShapedLine& Shape(std::string_view text);
  // A label begins: the stores are emptied here when they have grown past
  // their bounds, so that nothing a label holds is taken from under it.
  void StartLabel();

  // The Cairo face of a font a run names; the engine keeps it.
  cairo_font_face_t* FontFace(int font) const;

 private:
  struct Pango;
  struct Word;
  explicit TextEngine(std::unique_ptr<Pango> pango);

  bool WordsWillDo(std::string_view text);
  void ShapeByWords(std::string_view text, ShapedLine& line);
  // Sets a word of Latin-1 letters from x into the run, a glyph a letter
  // moved by the pairs' kerning, as shaping it would: gives its advance in
  // ems, or -1 when the word is not one the pairs can set.
  double SetByPairs(std::string_view word, double x, ShapedRun& run);
  const Word& ShapeWord(std::string_view word);
  void ShapeWhole(std::string_view text, ShapedLine& line);
  int FontIndex(void* pangoFont);

  std::unique_ptr<Pango> pango_;
  LineMetrics metrics_;
};

// Empty when `family` is a font family installed (in any case) or one of
// fontconfig's generic families (sans-serif, serif, monospace); else the
// one line that says it is not, and where to look.
std::string FontFamilyProblem(std::string_view family);

// Empty when the label layout has a font to set text in; else why not.
std::string TextEngineProblem();

}  // namespace korvan
