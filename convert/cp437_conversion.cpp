#include "convert/cp437_conversion.h"

#include <iconv.h>
#include <locale.h>

#include <algorithm>
#include <array>
#include <cstdio>

#include "codepage/cp437.h"
#include "console/utf8.h"
#include "convert/unicode_lines.h"

namespace korvan {
namespace {

constexpr char32_t kGrave = 0x0300, kAcute = 0x0301, kCircumflex = 0x0302, kTilde = 0x0303, kDiaeresis = 0x0308,
                   kRing = 0x030A, kCedilla = 0x0327;

// A letter and a combining accent that code page 437 has as one character.
struct Composition {
  char base;
  char32_t accent;
  char32_t composed;
};
constexpr std::array<Composition, 31> kCompositions = {{
    {'C', kCedilla, U'Ç'},    {'u', kDiaeresis, U'ü'}, {'e', kAcute, U'é'},      {'a', kCircumflex, U'â'},
    {'a', kDiaeresis, U'ä'},  {'a', kGrave, U'à'},     {'a', kRing, U'å'},       {'c', kCedilla, U'ç'},
    {'e', kCircumflex, U'ê'}, {'e', kDiaeresis, U'ë'}, {'e', kGrave, U'è'},      {'i', kDiaeresis, U'ï'},
    {'i', kCircumflex, U'î'}, {'i', kGrave, U'ì'},     {'A', kDiaeresis, U'Ä'},  {'A', kRing, U'Å'},
    {'E', kAcute, U'É'},      {'o', kCircumflex, U'ô'}, {'o', kDiaeresis, U'ö'}, {'o', kGrave, U'ò'},
    {'u', kCircumflex, U'û'}, {'u', kGrave, U'ù'},     {'y', kDiaeresis, U'ÿ'},  {'O', kDiaeresis, U'Ö'},
    {'U', kDiaeresis, U'Ü'},  {'a', kAcute, U'á'},     {'i', kAcute, U'í'},      {'o', kAcute, U'ó'},
    {'u', kAcute, U'ú'},      {'n', kTilde, U'ñ'},     {'N', kTilde, U'Ñ'},
}};

bool IsCombiningMark(char32_t c) {
  return (c >= 0x0300 && c <= 0x036F) || (c >= 0x1AB0 && c <= 0x1AFF) || (c >= 0x1DC0 && c <= 0x1DFF) ||
         (c >= 0x20D0 && c <= 0x20FF) || (c >= 0xFE20 && c <= 0xFE2F);
}

bool IsControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c < 0xA0); }

// A code that a label file must not hold: the reading rule and the printer
// take 0Dh and 0Ah as line ends and 1Ah as the end of the list, and the
// others reach the printer as its own control codes.
bool IsControlCode(std::uint8_t code) { return code < 0x20 || code == 0x7F; }

// The plain form of each glyph whose code is a control code (1 to 31, 127),
// or "?" where it has none.
constexpr std::array<std::string_view, 32> kControlGlyphPlainForms = {{
    "?",  ":)", ":)", "?",  "?",  "?",  "?", "*", "?",  "o",   "?", "?",  "?", "?",  "?", "*",
    ">",  "<",  "|",  "!!", "P",  "S",  "-", "|", "^",  "v",   "->", "<-", "L", "<->", "^", "v",
}};

std::string_view ControlGlyphPlainForm(std::uint8_t code) {
  return code < kControlGlyphPlainForms.size() ? kControlGlyphPlainForms[code] : "?";
}

std::string CodeText(std::uint8_t code) {
  char text[8];
  std::snprintf(text, sizeof text, "%02Xh", code);
  return text;
}

// Precondition: valid UTF-8 at `i`. Gives the character and moves `i` past it.
char32_t NextCharacter(std::string_view text, std::size_t& i) {
  const auto lead = static_cast<unsigned char>(text[i]);
  if (lead < 0x80) {
    ++i;
    return lead;
  }
  const Utf8Read read = ReadUtf8(text.substr(i));
  i += read.length;
  return read.character;
}

void Note(std::vector<std::string>& changes, std::string change) { NoteChange(changes, std::move(change)); }

}  // namespace

std::string Cp437ToUtf8(const Text& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) AppendGlyphUtf8(static_cast<std::uint8_t>(c), out);
  return out;
}

Cp437Conversion::Cp437Conversion() {
  iconv_t cd = iconv_open("CP437//TRANSLIT", "UTF-8");
  iconv_ = cd == reinterpret_cast<iconv_t>(-1) ? nullptr : cd;
  // glibc transliterates by the tables of the thread's LC_CTYPE locale; in
  // the C locale most accented letters outside Latin-1 become '?', while
  // C.UTF-8 has the tables that take the accent off (ł to l, ő to o). It is
  // used for the conversion alone, whatever the user's locale, so the
  // result does not depend on it.
  locale_ = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
}

Cp437Conversion::~Cp437Conversion() {
  if (iconv_ != nullptr) iconv_close(static_cast<iconv_t>(iconv_));
  if (locale_ != nullptr) freelocale(static_cast<locale_t>(locale_));
}

Text Cp437Conversion::Transliterate(std::string_view character) {
  if (iconv_ == nullptr) return "?";
  const locale_t previous = locale_ != nullptr ? uselocale(static_cast<locale_t>(locale_)) : nullptr;
  iconv_t cd = static_cast<iconv_t>(iconv_);
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  std::string in(character);
  char* inPointer = in.data();
  std::size_t inLeft = in.size();
  char out[32];
  char* outPointer = out;
  std::size_t outLeft = sizeof out;
  const std::size_t result = iconv(cd, &inPointer, &inLeft, &outPointer, &outLeft);
  if (previous != nullptr) uselocale(previous);
  // No rule at all is an error in some locales and '?' in others: both mean
  // there is no plain form.
  Text text(out, static_cast<std::size_t>(outPointer - out));
  if (result == static_cast<std::size_t>(-1) || text.find('?') != Text::npos) return "?";
  // A plain form is printable text; a control code there would break the list.
  for (char c : text)
    if (IsControlCode(static_cast<std::uint8_t>(c))) return "?";
  return text;
}

namespace {

// What a printed line cannot hold, whatever the code page: false when `c`
// is none of it. A double quote (which a label file cannot hold), a line
// break and a tab take a stand-in; other control characters and an accent
// with no letter before it are left out.
bool TakeLineRule(char32_t c, std::string_view utf8, std::size_t& i, ConvertedText& converted) {
  if (c == '"') {
    converted.text += '\'';
    Note(converted.changes, "a double quote became an apostrophe");
  } else if (c == '\r' || c == '\n') {
    if (c == '\r' && i < utf8.size() && utf8[i] == '\n') ++i;
    converted.text += ' ';
    Note(converted.changes, "a line break became a space");
  } else if (c == '\t') {
    converted.text += ' ';
    Note(converted.changes, "a tab became a space");
  } else if (IsControl(c)) {
    Note(converted.changes, "the control character " + CodeName(c) + " was left out");
  } else if (IsCombiningMark(c)) {
    Note(converted.changes, "the accent " + CodeName(c) + ", with no letter before it, was left out");
  } else {
    return false;
  }
  return true;
}

// The combining accents after `end`, which belong to the character before
// them; `end` moves past them.
std::vector<char32_t> AccentsAfter(std::string_view utf8, std::size_t& end) {
  std::vector<char32_t> accents;
  for (std::size_t next = end; next < utf8.size();) {
    const char32_t mark = NextCharacter(utf8, next);
    if (!IsCombiningMark(mark)) break;
    accents.push_back(mark);
    end = next;
  }
  return accents;
}

// The letter that code page 437 has for `c` and its first accent, or `c`.
char32_t Composed(char32_t c, const std::vector<char32_t>& accents) {
  if (accents.empty()) return c;
  for (const Composition& composition : kCompositions)
    if (static_cast<char32_t>(composition.base) == c && composition.accent == accents[0]) return composition.composed;
  return c;
}

}  // namespace

ConvertedText Cp437Conversion::Convert(std::string_view utf8) {
  ConvertedText converted;
  for (std::size_t i = 0; i < utf8.size();) {
    const std::size_t start = i;
    const char32_t c = NextCharacter(utf8, i);
    if (TakeLineRule(c, utf8, i, converted)) continue;
    std::size_t end = i;
    const std::vector<char32_t> accents = AccentsAfter(utf8, end);
    const char32_t character = Composed(c, accents);
    const std::size_t accentsTaken = character != c ? 1 : 0;
    const std::string original(utf8.substr(start, end - start));
    const std::optional<std::uint8_t> code = UnicodeToCp437(character);
    if (code && IsControlCode(*code)) {
      // A glyph that the screen shows for a control code: stored as that
      // code it would break the list, so it takes a plain form.
      converted.text += ControlGlyphPlainForm(*code);
      Note(converted.changes, original + " (code " + CodeText(*code) + ", a control code in a list) became " +
                                  std::string(ControlGlyphPlainForm(*code)));
    } else if (code) {
      converted.text += static_cast<char>(*code);
      if (accentsTaken != accents.size()) Note(converted.changes, original + " became " + Cp437ToUtf8(Text(1, static_cast<char>(*code))));
    } else {
      // Accents after a character without a code go with the plain form.
      Text bytes = Transliterate(utf8.substr(start, i - start));
      std::replace(bytes.begin(), bytes.end(), '"', '\'');
      converted.text += bytes;
      if (bytes == "?") {
        Note(converted.changes, original + " has no code page 437 form and became ?");
      } else if (bytes.empty()) {
        Note(converted.changes, "the character " + CodeName(c) + " was left out");
      } else {
        Note(converted.changes, original + " became " + Cp437ToUtf8(bytes));
      }
    }
    i = end;
  }
  return converted;
}

}  // namespace korvan
