#pragma once
// PDF documents read back through poppler-utils, for the tests of the PDF
// label printer as a whole: pdfinfo's fields, pdftotext -layout's text of
// a page or of a part of one (and of right-to-left lines in their own
// order), every word with its box (-bbox), and the fonts (pdffonts).

#include <stdio.h>

#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace korvan::testing {

// What the command wrote on its standard output.
inline std::string CommandOutput(const std::string& command) {
  std::string text;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return text;
  char buffer[4096];
  std::size_t got;
  while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, got);
  pclose(pipe);
  return text;
}

inline std::string ShellQuoted(const std::filesystem::path& path) {
  return std::string("'").append(path.string()).append("'");
}

// A field of pdfinfo's report ("Pages" gives "2"); "(no FIELD)" for a file
// that is not a valid PDF.
inline std::string PdfInfo(const std::filesystem::path& pdf, const std::string& field) {
  std::istringstream lines(CommandOutput("pdfinfo " + ShellQuoted(pdf) + " 2>&1"));
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind(field + ":", 0) == 0) {
      const std::size_t value = line.find_first_not_of(' ', field.size() + 1);
      return value == std::string::npos ? "" : line.substr(value);
    }
  }
  return "(no " + field + ")";
}

// Where on a page to read: from the top-left corner, in points.
struct PageArea {
  double x = 0, y = 0, width = 0, height = 0;  // width 0: the whole page
};

// The text of page `page` (from 1) as pdftotext -layout sets it, of the
// whole page or of `area` alone; trailing blanks, form feeds and empty last
// lines taken off.
inline std::string PageText(const std::filesystem::path& pdf, int page, PageArea area = {}) {
  std::string command = "pdftotext -layout -f " + std::to_string(page) + " -l " + std::to_string(page);
  if (area.width > 0) {
    // At pdftotext's 72 dots an inch a pixel is a point.
    command += " -x " + std::to_string(static_cast<int>(area.x)) + " -y " + std::to_string(static_cast<int>(area.y)) +
               " -W " + std::to_string(static_cast<int>(area.width)) + " -H " +
               std::to_string(static_cast<int>(area.height));
  }
  std::istringstream lines(CommandOutput(command + " " + ShellQuoted(pdf) + " - 2>&1"));
  std::string text;
  for (std::string line; std::getline(lines, line);) {
    while (!line.empty() && (line.back() == ' ' || line.back() == '\f')) line.pop_back();
    text += line + "\n";
  }
  while (text.size() >= 2 && text.substr(text.size() - 2) == "\n\n") text.pop_back();
  if (text == "\n") text.clear();
  return text;
}

// A page drawn in grey by pdftoppm: one byte a pixel, 0 black and 255 white.
struct GreyPage {
  int width = 0, height = 0;
  std::string pixels;  // row by row; empty when the page could not be drawn

  int At(int x, int y) const {
    return static_cast<unsigned char>(pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                                             static_cast<std::size_t>(x)]);
  }
};

// Page `page` (from 1) of the PDF drawn at `dpi` dots an inch.
inline GreyPage DrawnInGrey(const std::filesystem::path& pdf, int dpi, int page = 1) {
  const std::string pgm = CommandOutput("pdftoppm -gray -r " + std::to_string(dpi) + " -f " + std::to_string(page) +
                                        " -l " + std::to_string(page) + " " + ShellQuoted(pdf) + " 2>/dev/null");
  std::istringstream in(pgm);
  std::string magic;
  GreyPage drawn;
  int maximum = 0;
  in >> magic >> drawn.width >> drawn.height >> maximum;
  in.get();
  const auto header = static_cast<std::size_t>(in.tellg());
  const auto size = static_cast<std::size_t>(drawn.width) * static_cast<std::size_t>(drawn.height);
  if (magic != "P5" || maximum != 255 || !in || pgm.size() < header + size) return {};
  drawn.pixels = pgm.substr(header, size);
  return drawn;
}

// A word and its box, in points from the page's top-left corner.
struct Word {
  double x = 0, y = 0, right = 0, bottom = 0;
  std::string text;
};
struct Page {
  double width = 0, height = 0;
  std::vector<Word> words;
};

// Every word of every page with its box, from pdftotext -bbox.
inline std::vector<Page> Pages(const std::filesystem::path& pdf) {
  const std::string html = CommandOutput("pdftotext -bbox " + ShellQuoted(pdf) + " - 2>&1");
  static const std::regex page(R"re(<page width="(-?[0-9.]+)" height="(-?[0-9.]+)">)re");
  static const std::regex word(
      R"re(<word xMin="(-?[0-9.]+)" yMin="(-?[0-9.]+)" xMax="(-?[0-9.]+)" yMax="(-?[0-9.]+)">([^<]*)</word>)re");
  std::vector<Page> pages;
  std::istringstream lines(html);
  for (std::string line; std::getline(lines, line);) {
    std::smatch match;
    if (std::regex_search(line, match, page)) {
      pages.push_back({std::stod(match[1]), std::stod(match[2]), {}});
    } else if (std::regex_search(line, match, word) && !pages.empty()) {
      pages.back().words.push_back(
          {std::stod(match[1]), std::stod(match[2]), std::stod(match[3]), std::stod(match[4]), match[5]});
    }
  }
  return pages;
}

// A font of the document as pdffonts lists it: its name (a subset's with
// the six letters before it), and whether it is embedded, a subset, and
// mapped back to the characters it shows.
struct PdfFont {
  std::string name;
  bool embedded = false, subset = false, unicode = false;
};

inline std::vector<PdfFont> PdfFonts(const std::filesystem::path& pdf) {
  static const std::regex kRow(R"(^(\S+) .* (yes|no) +(yes|no) +(yes|no) +[0-9]+ +[0-9]+ *$)");
  std::istringstream lines(CommandOutput("pdffonts " + ShellQuoted(pdf) + " 2>&1"));
  std::vector<PdfFont> fonts;
  std::string line;
  for (int n = 0; std::getline(lines, line); ++n) {
    std::smatch match;
    if (n < 2) continue;  // the titles and the rule under them
    if (!std::regex_match(line, match, kRow)) {
      fonts.push_back({"(unread: " + line + ")"});
      continue;
    }
    fonts.push_back({match[1], match[2] == "yes", match[3] == "yes", match[4] == "yes"});
  }
  return fonts;
}

// pdftotext -layout's text without what it adds to right-to-left lines:
// the blanks that stand them at the right, and the marks of embedding.
inline std::string LogicalText(const std::string& layout) {
  static const std::regex kEmbedding("\xE2\x80[\xAA-\xAE]|\xE2\x81[\xA6-\xA9]");
  static const std::regex kLeadingBlanks("(^|\n) +");
  return std::regex_replace(std::regex_replace(layout, kEmbedding, ""), kLeadingBlanks, "$1");
}

inline const Word* Find(const Page& page, const std::string& text) {
  for (const Word& word : page.words) {
    if (word.text == text) return &word;
  }
  return nullptr;
}

}  // namespace korvan::testing
