#include "pdf/text_engine.h"

#include <cairo-ft.h>
#include <fcntl.h>
#include <ft2build.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-font.h>
#include <sys/stat.h>
#include <unistd.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <unordered_map>

#include "console/utf8.h"

namespace korvan {
namespace {

// The size every line is shaped at, points. Without hinting, Pango's
// positions scale exactly with the size, and at this one a Pango unit is
// well under a thousandth of an em.
constexpr double kReferenceSize = 100;
constexpr double kUnitsPerEm = kReferenceSize * PANGO_SCALE;

// The stores' bounds: past them, they are emptied between labels.
constexpr std::size_t kMostWords = 8192;
constexpr std::size_t kMostLines = 1024;

// The generic families fontconfig resolves itself; Pango lists the others.
constexpr std::string_view kGenericFamilies[] = {"sans-serif", "sans", "serif", "monospace", "mono"};

bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && g_ascii_strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// A character that makes a line need more than its own font from left to
// right: right-to-left letters (Hebrew to N'Ko, the presentation forms)
// and the marks that set direction.
bool NeedsWholeLine(char32_t c) {
  return (c >= 0x0590 && c < 0x0900) || (c >= 0xFB1D && c <= 0xFEFF) || (c >= 0x200E && c <= 0x200F) ||
         (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c >= 0x10000;
}

constexpr char32_t kNoCharacter = 0xFFFFFFFF;

constexpr float kUnknownKerning = 1e30f;
constexpr float kNotByPairs = -1e30f;

// The next character of valid UTF-8 at `at`, which moves past it.
char32_t NextCharacter(std::string_view text, std::size_t& at) {
  const Utf8Read read = ReadUtf8(text.substr(at));
  at += std::max<std::size_t>(read.length, 1);
  return read.kind == Utf8Read::Kind::kCharacter ? read.character : kNoCharacter;
}

}  // namespace

struct TextEngine::Pango {
  PangoFontMap* map = nullptr;
  PangoContext* context = nullptr;
  PangoFontDescription* description = nullptr;
  PangoFont* primary = nullptr;
  PangoGlyphString* glyphs = nullptr;

  struct Font {
    PangoFont* font;
    cairo_font_face_t* face;
  };
  std::vector<Font> fonts;                        // 0 the primary
  std::unordered_map<PangoFont*, int> fontIndex;
  // Of the primary font, for the characters below U+10000: 0 not looked at
  // yet, 1 it has the character, 2 it has not.
  std::vector<std::uint8_t> covered = std::vector<std::uint8_t>(0x10000, 0);
  std::uint32_t space = 0;  // the primary font's glyph for U+0020
  double spaceAdvance = 0;  // ems
  std::unordered_map<std::string, Word> words;
  // Latin-1's letters in the primary font, for the words of them: each
  // character's glyph and advance, and what each pair of them moves the
  // second by (kerning), all from Pango's own shaping of the character or
  // the pair, looked up once each. A character with no glyph of its own, or
  // a pair the font joins into one glyph, is not set so (kNotByPairs).
  struct Letter {
    std::uint32_t glyph = 0;
    float advance = 0;  // ems
    std::uint8_t state = 0;  // 0 not looked at, 1 set by pairs, 2 not
  };
  std::array<Letter, 256> letters{};
  std::vector<float> kerning = std::vector<float>(256 * 256, kUnknownKerning);
  std::unordered_map<std::string, ShapedLine> lines;

  ~Pango() {
    if (glyphs != nullptr) pango_glyph_string_free(glyphs);
    for (const Font& font : fonts) {
      g_object_unref(font.font);
      if (font.face != nullptr) cairo_font_face_destroy(font.face);
    }
    if (description != nullptr) pango_font_description_free(description);
    if (context != nullptr) g_object_unref(context);
    if (map != nullptr) g_object_unref(map);
  }
};

struct TextEngine::Word {
  std::vector<ShapedGlyph> glyphs;
  std::vector<std::pair<std::uint16_t, std::uint16_t>> clusters;
  double advance = 0;  // ems
};

namespace {

// Pango over fontconfig, with Cairo's fonts, measured as the page will be
// drawn: no hinting, no positions rounded to a device's pixels.
PangoContext* MakeContext(PangoFontMap* map) {
  PangoContext* context = pango_font_map_create_context(map);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  pango_cairo_context_set_font_options(context, options);
  cairo_font_options_destroy(options);
  pango_context_set_round_glyph_positions(context, FALSE);
  return context;
}

// A large font file read with pread(), not mapped: Cairo reads a whole
// table of the font when it writes the font's subset at the document's end
// (all 16 MB of Noto Sans CJK's outlines), and a mapped file's pages it
// touched would stay in the program's memory beside the copy. A smaller
// file is read as Pango reads it, mapped, which costs less.
constexpr off_t kLargeFontFile = 4 << 20;
unsigned long ReadFontFile(FT_Stream stream, unsigned long offset, unsigned char* buffer, unsigned long count) {
  const int fd = static_cast<int>(stream->descriptor.value);
  // A count of 0 is a seek, which fails with a value other than 0.
  if (count == 0) return offset <= stream->size ? 0 : 1;
  unsigned long got = 0;
  while (got < count) {
    const ssize_t n = pread(fd, buffer + got, count - got, static_cast<off_t>(offset + got));
    if (n <= 0) break;
    got += static_cast<unsigned long>(n);
  }
  return got;
}

void CloseFontFile(FT_Stream stream) { close(static_cast<int>(stream->descriptor.value)); }

FT_Library FreeType() {
  static FT_Library library = [] {
    FT_Library made = nullptr;
    return FT_Init_FreeType(&made) == 0 ? made : nullptr;
  }();
  return library;
}

// The Cairo face of Pango's font, over the same file and face index read
// as above; nothing when it cannot be made so, or need not be.
cairo_font_face_t* FaceReadFromFile(PangoFont* font) {
  if (!PANGO_IS_FC_FONT(font) || FreeType() == nullptr) return nullptr;
  FcPattern* pattern = pango_fc_font_get_pattern(PANGO_FC_FONT(font));
  FcChar8* file = nullptr;
  int index = 0;
  if (pattern == nullptr || FcPatternGetString(pattern, FC_FILE, 0, &file) != FcResultMatch) return nullptr;
  FcPatternGetInteger(pattern, FC_INDEX, 0, &index);
  const int fd = open(reinterpret_cast<const char*>(file), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  struct stat status {};
  if (fd < 0) return nullptr;
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size < kLargeFontFile) {
    close(fd);
    return nullptr;
  }
  auto* stream = new FT_StreamRec{};
  stream->size = static_cast<unsigned long>(status.st_size);
  stream->descriptor.value = fd;
  stream->read = ReadFontFile;
  stream->close = CloseFontFile;
  FT_Open_Args args{};
  args.flags = FT_OPEN_STREAM;
  args.stream = stream;
  FT_Face face = nullptr;
  if (FT_Open_Face(FreeType(), &args, index & 0xFFFF, &face) != 0) {
    // FreeType has closed the stream.
    delete stream;
    return nullptr;
  }
  cairo_font_face_t* cairoFace = cairo_ft_font_face_create_for_ft_face(face, 0);
  struct Owned {
    FT_Face face;
    FT_Stream stream;
  };
  static const cairo_user_data_key_t kFaceKey{};
  cairo_font_face_set_user_data(cairoFace, &kFaceKey, new Owned{face, stream}, [](void* data) {
    auto* owned = static_cast<Owned*>(data);
    FT_Done_Face(owned->face);
    delete owned->stream;
    delete owned;
  });
  return cairoFace;
}

PangoFontMap* FontMap() {
  // One map for the program: fontconfig's list of fonts is read once.
  static PangoFontMap* const map = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
  return map;
}

}  // namespace

TextEngine* TextEngine::Of(std::string_view family) {
  // Kept to the program's very end, never taken apart: Pango, fontconfig
  // and Cairo hold on to what the engines share with them.
  static auto& engines = *new std::map<std::string, std::unique_ptr<TextEngine>, std::less<>>;
  if (const auto found = engines.find(family); found != engines.end()) return found->second.get();
  std::unique_ptr<TextEngine> engine;
  auto pango = std::make_unique<Pango>();
  if (PangoFontMap* map = FontMap(); map != nullptr) {
    pango->map = PANGO_FONT_MAP(g_object_ref(map));
    pango->context = MakeContext(pango->map);
    pango->description = pango_font_description_new();
    pango_font_description_set_family(pango->description, std::string(family).c_str());
    pango_font_description_set_absolute_size(pango->description, kUnitsPerEm);
    pango->primary = pango_font_map_load_font(pango->map, pango->context, pango->description);
  }
  if (pango->primary != nullptr && pango_font_has_char(pango->primary, 'A')) {
    engine.reset(new TextEngine(std::move(pango)));
  }
  TextEngine* made = engine.get();
  engines.emplace(std::string(family), std::move(engine));
  return made;
}

TextEngine::TextEngine(std::unique_ptr<Pango> pango) : pango_(std::move(pango)) {
  Pango& p = *pango_;
  PangoFontMetrics* metrics = pango_font_get_metrics(p.primary, nullptr);
  metrics_.ascent = pango_font_metrics_get_ascent(metrics) / kUnitsPerEm;
  metrics_.descent = pango_font_metrics_get_descent(metrics) / kUnitsPerEm;
  metrics_.height = std::max(pango_font_metrics_get_height(metrics) / kUnitsPerEm, metrics_.ascent + metrics_.descent);
  pango_font_metrics_unref(metrics);
  FontIndex(p.primary);  // 0
  g_object_unref(p.primary);  // FontIndex holds it
  pango_context_set_font_description(p.context, p.description);
  p.glyphs = pango_glyph_string_new();
  const Word& space = ShapeWord(" ");
  p.space = space.glyphs.empty() ? 0 : space.glyphs.front().index;
  p.spaceAdvance = space.advance;
}

TextEngine::~TextEngine() = default;

int TextEngine::FontIndex(void* pangoFont) {
  Pango& p = *pango_;
  auto* font = static_cast<PangoFont*>(pangoFont);
  if (const auto found = p.fontIndex.find(font); found != p.fontIndex.end()) return found->second;
  cairo_font_face_t* face = FaceReadFromFile(font);
  if (face == nullptr) {
    cairo_scaled_font_t* scaled = pango_cairo_font_get_scaled_font(PANGO_CAIRO_FONT(font));
    face = scaled != nullptr ? cairo_font_face_reference(cairo_scaled_font_get_font_face(scaled)) : nullptr;
  }
  const int index = static_cast<int>(p.fonts.size());
  p.fonts.push_back({PANGO_FONT(g_object_ref(font)), face});
  p.fontIndex.emplace(font, index);
  return index;
}

cairo_font_face_t* TextEngine::FontFace(int font) const { return pango_->fonts[static_cast<std::size_t>(font)].face; }

void TextEngine::StartLabel() {
  Pango& p = *pango_;
  if (p.words.size() > kMostWords) p.words.clear();
  if (p.lines.size() > kMostLines) p.lines.clear();
}

const ShapedLine& TextEngine::Shape(std::string_view text) {
  Pango& p = *pango_;
  const std::string key(text);
  if (const auto found = p.lines.find(key); found != p.lines.end()) return found->second;
  ShapedLine line;
  if (WordsWillDo(text)) {
    ShapeByWords(text, line);
  } else {
    ShapeWhole(text, line);
  }
  return p.lines.emplace(key, std::move(line)).first->second;
}

bool TextEngine::WordsWillDo(std::string_view text) {
  Pango& p = *pango_;
  for (std::size_t at = 0; at < text.size();) {
    const char32_t c = NextCharacter(text, at);
    if (c == kNoCharacter || NeedsWholeLine(c)) return false;
    std::uint8_t& covered = p.covered[c];
    if (covered == 0) covered = pango_font_has_char(p.fonts[0].font, c) ? 1 : 2;
    if (covered != 1) return false;
  }
  return true;
}

void TextEngine::ShapeByWords(std::string_view text, ShapedLine& line) {
  Pango& p = *pango_;
  ShapedRun run;
  double x = 0;
  for (std::size_t at = 0; at < text.size();) {
    if (text[at] == ' ') {
      run.glyphs.push_back({p.space, static_cast<float>(x), 0});
      run.clusters.emplace_back(1, 1);
      run.text += ' ';
      x += p.spaceAdvance;
      ++at;
      continue;
    }
    std::size_t end = text.find(' ', at);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view piece = text.substr(at, end - at);
    if (const double advance = SetByPairs(piece, x, run); advance >= 0) {
      run.text += piece;
      x += advance;
      at = end;
      continue;
    }
    const Word& word = ShapeWord(piece);
    for (const ShapedGlyph& glyph : word.glyphs) {
      run.glyphs.push_back({glyph.index, static_cast<float>(x + glyph.x), glyph.y});
    }
    run.clusters.insert(run.clusters.end(), word.clusters.begin(), word.clusters.end());
    run.text += piece;
    x += word.advance;
    at = end;
  }
  line.width = x;
  line.runs.push_back(std::move(run));
}

namespace {

// The cluster starts of a glyph string are byte offsets in its item's text,
// in the glyphs' order: rising from left to right, falling in a
// right-to-left item. A cluster ends where the one after it in the text
// begins. Glyphs that draw nothing (a zero-width character) are left out.
template <typename Glyph>
void TakeClusters(const PangoGlyphString* glyphs, std::string_view itemText, bool rightToLeft, double x0,
                  std::vector<ShapedGlyph>& out, std::string& text,
                  std::vector<std::pair<std::uint16_t, std::uint16_t>>& clusters, Glyph onGlyph) {
  const int count = glyphs->num_glyphs;
  double x = x0;
  for (int first = 0; first < count;) {
    const int start = glyphs->log_clusters[first];
    int last = first;
    while (last + 1 < count && glyphs->log_clusters[last + 1] == start) ++last;
    int end = static_cast<int>(itemText.size());
    if (!rightToLeft && last + 1 < count) end = glyphs->log_clusters[last + 1];
    if (rightToLeft && first > 0) end = glyphs->log_clusters[first - 1];
    int drawn = 0;
    for (int n = first; n <= last; ++n) {
      const PangoGlyphInfo& info = glyphs->glyphs[n];
      if (info.glyph != PANGO_GLYPH_EMPTY) {
        std::uint32_t index = info.glyph;
        if ((index & PANGO_GLYPH_UNKNOWN_FLAG) != 0) {
          if (index != PANGO_GLYPH_INVALID_INPUT) onGlyph(static_cast<char32_t>(index & ~PANGO_GLYPH_UNKNOWN_FLAG));
          index = 0;  // the font's own box for a missing glyph
        }
        out.push_back({index, static_cast<float>((x + info.geometry.x_offset) / kUnitsPerEm),
                       static_cast<float>(info.geometry.y_offset / kUnitsPerEm)});
        ++drawn;
      }
      x += info.geometry.width;
    }
    if (drawn > 0 && end > start) {
      text.append(itemText.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start)));
      clusters.emplace_back(static_cast<std::uint16_t>(end - start), static_cast<std::uint16_t>(drawn));
    }
    first = last + 1;
  }
}

}  // namespace

double TextEngine::SetByPairs(std::string_view piece, double x, ShapedRun& run) {
  Pango& p = *pango_;
  // Latin-1 only: one or two bytes a character.
  std::array<std::uint8_t, 64> codes{};
  std::size_t count = 0;
  for (std::size_t at = 0; at < piece.size(); ++at) {
    const auto byte = static_cast<unsigned char>(piece[at]);
    if (count == codes.size()) return -1;
    if (byte < 0x80) {
      codes[count++] = byte;
    } else if ((byte == 0xC2 || byte == 0xC3) && at + 1 < piece.size()) {
      codes[count++] = static_cast<std::uint8_t>(((byte & 0x03) << 6) | (static_cast<unsigned char>(piece[++at]) & 0x3F));
    } else {
      return -1;
    }
  }
  for (std::size_t n = 0; n < count; ++n) {
    Pango::Letter& letter = p.letters[codes[n]];
    if (letter.state == 0) {
      const char32_t c = codes[n];
      std::string one;
      AppendUtf8(c, one);
      const Word& shaped = ShapeWord(one);
      const bool single = shaped.glyphs.size() == 1 && shaped.glyphs[0].x == 0 && shaped.glyphs[0].y == 0 &&
                          !g_unichar_ismark(static_cast<gunichar>(c));
      letter = {single ? shaped.glyphs[0].index : 0, static_cast<float>(shaped.advance),
                static_cast<std::uint8_t>(single ? 1 : 2)};
    }
    if (letter.state != 1) return -1;
  }
  for (std::size_t n = 0; n + 1 < count; ++n) {
    float& kerning = p.kerning[codes[n] * 256u + codes[n + 1]];
    if (kerning == kUnknownKerning) {
      std::string pair;
      AppendUtf8(codes[n], pair);
      AppendUtf8(codes[n + 1], pair);
      const Word& shaped = ShapeWord(pair);
      const Pango::Letter& first = p.letters[codes[n]];
      const Pango::Letter& second = p.letters[codes[n + 1]];
      const bool apart = shaped.glyphs.size() == 2 && shaped.glyphs[0].index == first.glyph &&
                         shaped.glyphs[1].index == second.glyph && shaped.glyphs[0].x == 0 &&
                         shaped.glyphs[0].y == 0 && shaped.glyphs[1].y == 0;
      kerning = apart ? static_cast<float>(shaped.glyphs[1].x - first.advance) : kNotByPairs;
    }
    if (kerning == kNotByPairs) return -1;
  }
  double at = x;
  for (std::size_t n = 0; n < count; ++n) {
    if (n > 0) at += p.kerning[codes[n - 1] * 256u + codes[n]];
    const Pango::Letter& letter = p.letters[codes[n]];
    run.glyphs.push_back({letter.glyph, static_cast<float>(at), 0});
    run.clusters.emplace_back(codes[n] < 0x80 ? 1 : 2, 1);
    at += letter.advance;
  }
  return at - x;
}

const TextEngine::Word& TextEngine::ShapeWord(std::string_view piece) {
  Pango& p = *pango_;
  const std::string key(piece);
  if (const auto found = p.words.find(key); found != p.words.end()) return found->second;
  PangoAnalysis analysis{};
  analysis.font = p.fonts[0].font;
  analysis.gravity = PANGO_GRAVITY_SOUTH;
  // The word's script is that of its first letter that has one.
  PangoScript script = PANGO_SCRIPT_COMMON;
  for (std::size_t at = 0; at < piece.size();) {
    const auto found = static_cast<PangoScript>(g_unichar_get_script(NextCharacter(piece, at)));
    if (found != PANGO_SCRIPT_COMMON && found != PANGO_SCRIPT_INHERITED) {
      script = found;
      break;
    }
  }
  analysis.script = static_cast<guint8>(script);
  analysis.language = pango_script_get_sample_language(script);
  if (analysis.language == nullptr) analysis.language = pango_language_get_default();
  pango_shape_with_flags(piece.data(), static_cast<int>(piece.size()), piece.data(), static_cast<int>(piece.size()),
                         &analysis, p.glyphs, PANGO_SHAPE_NONE);
  Word word;
  std::string text;
  TakeClusters(p.glyphs, piece, false, 0, word.glyphs, text, word.clusters, [](char32_t) {});
  word.advance = pango_glyph_string_get_width(p.glyphs) / kUnitsPerEm;
  return p.words.emplace(key, std::move(word)).first->second;
}

// The line's items as a PangoLayout makes them (a font, a script and a
// direction each, the font from fontconfig's fallback where the family
// lacks a character; the paragraph's direction that of its first strong
// character), shaped and put in their visual order, as the layout would
// set them. Not through a layout: one asks every glyph's ink extents of
// its font's Cairo face, which opens the font file a second time (Noto
// Sans CJK's 19 MB mapped anew) and decodes each glyph's outline, all for
// measures the label layout never uses.
void TextEngine::ShapeWhole(std::string_view text, ShapedLine& line) {
  Pango& p = *pango_;
  const int length = static_cast<int>(text.size());
  GList* logical =
      pango_itemize_with_base_dir(p.context, PANGO_DIRECTION_WEAK_LTR, text.data(), 0, length, nullptr, nullptr);
  // The paragraph's level, 0 from left to right and 1 from right to left,
  // is the lowest of its items': its first strong character's stands so.
  int lowest = 0;
  for (GList* node = logical; node != nullptr; node = node->next) {
    const int level = static_cast<const PangoItem*>(node->data)->analysis.level;
    if (node == logical || level < lowest) lowest = level;
  }
  line.rightToLeft = lowest == 1;
  GList* visual = pango_reorder_items(logical);
  double x = 0;
  for (GList* node = visual; node != nullptr; node = node->next) {
    const auto* item = static_cast<const PangoItem*>(node->data);
    pango_shape_with_flags(text.data() + item->offset, item->length, text.data(), length, &item->analysis, p.glyphs,
                           PANGO_SHAPE_NONE);
    ShapedRun run;
    run.font = FontIndex(item->analysis.font);
    const std::string_view itemText = text.substr(static_cast<std::size_t>(item->offset),
                                                  static_cast<std::size_t>(item->length));
    TakeClusters(p.glyphs, itemText, item->analysis.level % 2 == 1, x * kUnitsPerEm, run.glyphs, run.text,
                 run.clusters, [&line](char32_t c) { line.missing.push_back(c); });
    x += pango_glyph_string_get_width(p.glyphs) / kUnitsPerEm;
    if (!run.glyphs.empty()) line.runs.push_back(std::move(run));
  }
  line.width = x;
  g_list_free(visual);
  g_list_free_full(logical, reinterpret_cast<GDestroyNotify>(pango_item_free));
}

std::string FontFamilyProblem(std::string_view family) {
  for (const std::string_view generic : kGenericFamilies) {
    if (SameName(family, generic)) return {};
  }
  PangoFontMap* map = FontMap();
  if (map == nullptr) return TextEngineProblem();
  PangoFontFamily** families = nullptr;
  int count = 0;
  pango_font_map_list_families(map, &families, &count);
  bool found = false;
  for (int n = 0; n < count && !found; ++n) found = SameName(family, pango_font_family_get_name(families[n]));
  g_free(families);
  if (found) return {};
  std::string line = "font= names no font family installed here: \"";
  line.append(family);
  line += "\" (fc-list : family lists them)";
  return line;
}

std::string TextEngineProblem() {
  if (TextEngine::Of(kDefaultFontFamily) != nullptr) return {};
  return "no font can be loaded for the label layout (Debian package fonts-dejavu-core)";
}

}  // namespace korvan

#if defined(__SANITIZE_ADDRESS__)
// For the builds under AddressSanitizer, whose LeakSanitizer would fail
// every run that sets text: fontconfig keeps the values of the patterns
// Pango caches as offsets from the pattern, which LeakSanitizer cannot
// follow, so each looks lost. And Cairo 1.16 loses a few small arrays as
// it writes the subset of an OpenType font with CFF outlines (Noto Sans
// CJK), whose stacks end inside Cairo. Here, as the program and every test
// that sets text link this file.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\nleak:libcairo.so\n"; }
// Quiet about them: a command's error output is the program's own.
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
#endif
