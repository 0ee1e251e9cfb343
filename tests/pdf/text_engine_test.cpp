// The text engine against Pango's own layout of the same line in the same
// font: however the engine sets a line (a word at a time, Latin-1 letters
// by their pairs, or whole), its width and its glyphs are the layout's.
// And a family is known only when a font of it is installed.

#include <gtest/gtest.h>
#include <pango/pangocairo.h>

#include <string>
#include <vector>

#include "pdf/text_engine.h"

namespace korvan {
namespace {

// The width in ems and the glyphs of the line as a PangoLayout sets it.
struct Laid {
  double width = 0;
  std::vector<unsigned> glyphs;
  bool rightToLeft = false;
};

Laid LaidOut(const char* family, const std::string& text) {
  PangoFontMap* map = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
  PangoContext* context = pango_font_map_create_context(map);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  pango_cairo_context_set_font_options(context, options);
  cairo_font_options_destroy(options);
  pango_context_set_round_glyph_positions(context, FALSE);
  PangoLayout* layout = pango_layout_new(context);
  PangoFontDescription* description = pango_font_description_new();
  pango_font_description_set_family(description, family);
  pango_font_description_set_absolute_size(description, 100 * PANGO_SCALE);
  pango_layout_set_font_description(layout, description);
  pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
  PangoRectangle logical{};
  PangoLayoutLine* line = pango_layout_get_line_readonly(layout, 0);
  pango_layout_line_get_extents(line, nullptr, &logical);
  Laid laid{logical.width / (100.0 * PANGO_SCALE), {}, line->resolved_dir == PANGO_DIRECTION_RTL};
  for (GSList* run = line->runs; run != nullptr; run = run->next) {
    const PangoGlyphString* glyphs = static_cast<PangoGlyphItem*>(run->data)->glyphs;
    for (int n = 0; n < glyphs->num_glyphs; ++n) laid.glyphs.push_back(glyphs->glyphs[n].glyph);
  }
  pango_font_description_free(description);
  g_object_unref(layout);
  g_object_unref(context);
  g_object_unref(map);
  return laid;
}

TEST(TextEngineTest, ALineIsSetAsPangosLayoutSetsIt) {
  const std::vector<std::string> lines = {
      "AVATAR Tokyo, WAVY Yvonne", "Ärztehaus Öffnungszeiten: façade, Øresund", "office affluent fjord",
      "  PO Box 7", "Łukasz Żółw, ul. Świętokrzyska", "Nguyễn Thị Hương", "Δημήτρης Παπαδόπουλος",
      "דוד כהן 12", "Ann Lee 北京市",
      // Lines of several fonts and directions, each in the layout's order.
      "12 שלום Ann Lee, 4 Elm", "Ann Lee: דוד כהן, רחוב הרצל 5", "محمد عبد الله 12 Riyadh", "राजेश कुमार शर्मा",
      "山田太郎 東京都 Tokyo 100-0005", "(Δημήτρης) – דוד",
  };
  for (const char* family : {"sans-serif", "DejaVu Serif", "DejaVu Sans Mono"}) {
    TextEngine* engine = TextEngine::Of(family);
    ASSERT_NE(engine, nullptr) << family;
    for (int round = 0; round < 2; ++round) {  // set afresh, then from what the engine kept
      engine->StartLabel();
      for (const std::string& text : lines) {
        SCOPED_TRACE(std::string(family) + ": " + text);
        const Laid laid = LaidOut(family, text);
        const ShapedLine& line = engine->Shape(text);
        EXPECT_NEAR(line.width, laid.width, 1e-4);
        EXPECT_EQ(line.rightToLeft, laid.rightToLeft);
        std::vector<unsigned> glyphs;
        for (const ShapedRun& run : line.runs) {
          for (const ShapedGlyph& glyph : run.glyphs) glyphs.push_back(glyph.index);
        }
        // Pango's layout may draw no glyph for a blank at a right-to-left
        // line's edge; the rest are the same, in its order.
        EXPECT_EQ(glyphs, laid.glyphs);
        EXPECT_TRUE(line.missing.empty());
      }
    }
  }
}

TEST(TextEngineTest, AFamilyIsKnownOnlyWhenAFontOfItIsInstalled) {
  const struct {
    const char* family;
    bool known;
  } cases[] = {
      {"sans-serif", true}, {"Serif", true},        {"monospace", true},  {"DejaVu Sans", true},
      {"dejavu serif", true}, {"LIBERATION SANS", true}, {"DejaVu", false}, {"Comic Nonesuch", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FontFamilyProblem(c.family).empty(), c.known) << c.family << ": " << FontFamilyProblem(c.family);
  }
  EXPECT_EQ(FontFamilyProblem("Comic Nonesuch"),
            "font= names no font family installed here: \"Comic Nonesuch\" (fc-list : family lists them)");
  EXPECT_EQ(TextEngineProblem(), "");
}

}  // namespace
}  // namespace korvan
