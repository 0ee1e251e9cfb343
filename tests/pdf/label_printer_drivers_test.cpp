// Korvan's PDFs through the real CUPS drivers of the label printers people
// buy for addresses: Debian's printer-driver-dymo (the LabelWriter 450) and
// printer-driver-ptouch (the Brother QL-570), each as its queue runs it,
// the PDF through pdftopdf and then the filters its PPD names. The driver's
// byte stream is decoded into the dots it prints, which must hold the whole
// address, the right way round, nothing cut: every dot inside a word of the
// PDF, every word's dots from its one end to the other. With the margins
// the README gives, every word stands inside the printable area the PPD
// gives; without them a long line loses its ends to the driver, which this
// shows too.
//
// KORVAN_DRIVER_PICTURES=FOLDER writes each label's dots there as a PBM
// file, to be looked at.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "host/printers/pdf_file_sink.h"
#include "pdf/glabels_catalogue.h"
#include "pdf/pdf_printer.h"
#include "tests/support/fake_host.h"
#include "tests/support/label_printer_streams.h"
#include "tests/support/pdf_reading.h"
#include "tests/support/real_files.h"

namespace korvan {
namespace {

namespace fs = std::filesystem;
using testing::CommandOutput;
using testing::DecodedStream;
using testing::DotPicture;
using testing::Page;
using testing::Pages;
using testing::PrinterFailureName;
using testing::ShellQuoted;
using testing::Word;

constexpr double kDotsPerPoint = 300.0 / 72;  // both drivers print at 300 dpi
constexpr const char* kFilters = "/usr/lib/cups/filter";

// The printable area a PPD gives a media, from the page's top-left corner
// in points, and the media's size.
struct Media {
  double width = 0, height = 0;
  double left = 0, top = 0, right = 0, bottom = 0;
};

std::optional<Media> MediaOf(const std::string& ppd, const std::string& name) {
  const auto figures = [&](const std::string& keyword) -> std::vector<double> {
    const std::regex line("\\*" + keyword + " " + std::regex_replace(name, std::regex(R"([.])"), R"(\.)") +
                          R"re((/[^:]*)?: "([^"]*)")re");
    std::smatch match;
    if (!std::regex_search(ppd, match, line)) return {};
    std::istringstream in(match[2].str());
    std::vector<double> values;
    for (double value; in >> value;) values.push_back(value);
    return values;
  };
  const std::vector<double> size = figures("PaperDimension"), area = figures("ImageableArea");
  if (size.size() != 2 || area.size() != 4) return std::nullopt;
  // PostScript's lower-left corner and upper-right, y up.
  return Media{size[0], size[1], area[0], size[1] - area[3], area[2], size[1] - area[1]};
}

enum class Driver { kLabelWriter, kBrotherQl };

struct DriverCase {
  const char* name;
  const char* labels;  // KORVAN_LABELS
  Driver driver;
  const char* media;   // the PPD's name of the label, lp's -o media=
  bool whole;          // the margins keep every word inside the printable area
};

const UnicodeLabel kAddress = {"Prof. Dr. Friedrich Wilhelm von Hohenzollern-Sigmaringen", "Friedrichstrasse 1234, Apartment 56",
                               "10117 Berlin-Mitte", "GERMANY", ""};

class LabelPrinterDriversTest : public ::testing::Test {
 protected:
  fs::path PrintPdf(const char* labels) {
    const StockSettingResult parsed = ParseStockSetting(labels, InstalledCatalogue);
    EXPECT_TRUE(parsed.setting) << parsed.message;
    setting = parsed.setting.value_or(StockSetting{});
    auto sink = std::make_unique<PdfFileSink>((temporary.path() / "label.pdf").string());
    PdfFileSink& files = *sink;
    PdfLabelPrinter printer(setting, std::move(sink));
    EXPECT_EQ(PrinterFailureName(printer.BeginRun()), "None");
    EXPECT_EQ(PrinterFailureName(printer.PrintLabel(kAddress)), "None");
    EXPECT_EQ(PrinterFailureName(printer.EndRun()), "None");
    EXPECT_TRUE(printer.LastRunCuts().empty());
    return files.LastName();
  }

  // The driver's PPD, as its CUPS driver program gives it to lpadmin -m.
  std::string Ppd(Driver driver) {
    const std::string command = driver == Driver::kLabelWriter
                                    ? "/usr/lib/cups/driver/dymo cat dymo:0/cups/model/lw450.ppd"
                                    : "/usr/lib/cups/driver/ptouch cat ptouch:0/ppd/ptouch-driver/Brother-QL-570-ptouch-ql.ppd";
    const std::string ppd = CommandOutput(command + " 2>/dev/null");
    testing::WriteBytes(temporary.path() / "driver.ppd", ppd);
    return ppd;
  }

  // The bytes the queue sends the printer: the PDF through pdftopdf, then
  // the filters the PPD names (a raster from Ghostscript and DYMO's
  // raster2dymolw; Brother's foomatic-rip, which runs Ghostscript and
  // rastertoptch), with the environment cupsd gives them. The queue is a
  // network one: DYMO's status monitor asks only a USB printer.
  std::string QueueBytes(Driver driver, const std::string& media, const fs::path& pdf) {
    const std::string options = "'media=" + media + "'";
    const std::string args = " 1 korvan labels 1 " + options;
    const std::string chain =
        driver == Driver::kLabelWriter
            ? "pdftopdf" + args + " " + ShellQuoted(pdf) + " | gstoraster" + args + " | raster2dymolw" + args
            : "pdftopdf" + args + " " + ShellQuoted(pdf) + " | foomatic-rip" + args;
    const std::string final = driver == Driver::kLabelWriter ? "application/vnd.cups-raster" : "application/vnd.cups-pdf";
    const fs::path out = temporary.path() / "printer.bin", log = temporary.path() / "filters.log";
    const std::string command = "cd " + ShellQuoted(temporary.path()) + " && env -i PATH=" + kFilters +
                                ":/usr/bin:/bin CUPS_SERVERBIN=/usr/lib/cups CUPS_DATADIR=/usr/share/cups "
                                "CUPS_SERVERROOT=/etc/cups TMPDIR=" + ShellQuoted(temporary.path()) +
                                " PPD=driver.ppd DEVICE_URI=socket://localhost CONTENT_TYPE=application/pdf "
                                "FINAL_CONTENT_TYPE=" + final + " sh -c " + ShellQuoted(chain) + " >" +
                                ShellQuoted(out) + " 2>" + ShellQuoted(log) + "; echo $?";
    EXPECT_EQ(CommandOutput(command), "0\n") << testing::ReadBytes(log).substr(0, 4000);
    return testing::ReadBytes(out);
  }

  testing::TemporaryDirectory temporary;
  StockSetting setting;
};

// A word's box on the media, in dots.
struct DotBox {
  double left, top, right, bottom;
};

std::vector<DotBox> WordBoxes(const Page& page, const Media& media) {
  // pdftopdf centres the PDF's page on the media, cropping what passes it.
  const double ox = (media.width - page.width) / 2, oy = (media.height - page.height) / 2;
  std::vector<DotBox> boxes;
  for (const Word& word : page.words) {
    boxes.push_back({(word.x + ox) * kDotsPerPoint, (word.y + oy) * kDotsPerPoint, (word.right + ox) * kDotsPerPoint,
                     (word.bottom + oy) * kDotsPerPoint});
  }
  return boxes;
}

// A grid of the media's dots, from its top-left corner.
class MediaDots {
 public:
  explicit MediaDots(const Media& media)
      : width_(static_cast<int>(std::ceil(media.width * kDotsPerPoint))),
        height_(static_cast<int>(std::ceil(media.height * kDotsPerPoint))),
        dots_(static_cast<std::size_t>(width_ * height_), 0) {}
  void Set(int x, int y) {
    if (x >= 0 && y >= 0 && x < width_ && y < height_) dots_[static_cast<std::size_t>(y * width_ + x)] = 1;
  }
  bool At(int x, int y) const {
    return x >= 0 && y >= 0 && x < width_ && y < height_ && dots_[static_cast<std::size_t>(y * width_ + x)] != 0;
  }
  // Whether a dot stands within one dot of (x, y): what two renderers'
  // edges differ by.
  bool Near(int x, int y) const {
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) {
        if (At(x + dx, y + dy)) return true;
      }
    }
    return false;
  }

 private:
  int width_, height_;
  std::vector<std::uint8_t> dots_;
};

struct Dot {
  int x, y;
};

std::vector<Dot> Dots(const DotPicture& picture) {
  std::vector<Dot> dots;
  for (int y = 0; y < picture.Height(); ++y) {
    for (int x = 0; x < picture.width; ++x) {
      if (picture.At(x, y)) dots.push_back({x, y});
    }
  }
  return dots;
}

// The PDF's page as poppler draws it at the drivers' 300 dpi, on the media:
// pdftopdf centres the page on the media, cropping what passes it.
std::vector<Dot> DrawnPage(const fs::path& pdf, const Page& page, const Media& media) {
  const testing::GreyPage drawn = testing::DrawnInGrey(pdf, 300);
  const int ox = static_cast<int>(std::lround((media.width - page.width) / 2 * kDotsPerPoint));
  const int oy = static_cast<int>(std::lround((media.height - page.height) / 2 * kDotsPerPoint));
  std::vector<Dot> dots;
  for (int y = 0; y < drawn.height; ++y) {
    for (int x = 0; x < drawn.width; ++x) {
      if (drawn.At(x, y) < 128) dots.push_back({x + ox, y + oy});
    }
  }
  return dots;
}

// The dots' place on the media: the picture's dot (x, y) stands at dot
// (x + dx, y + dy) of the media.
struct Placement {
  int dx = 0, dy = 0;
};

std::size_t DotsOn(const std::vector<Dot>& dots, const MediaDots& drawn, Placement placed, std::size_t every = 1) {
  std::size_t on = 0;
  for (std::size_t n = 0; n < dots.size(); n += every) on += drawn.Near(dots[n].x + placed.dx, dots[n].y + placed.dy) ? 1 : 0;
  return on;
}

// The placement within the bounds that puts the most of the driver's dots
// on the page as drawn: by steps of 3 dots, then each dot around the best.
Placement BestPlacement(const std::vector<Dot>& dots, const MediaDots& drawn, Placement low, Placement high) {
  Placement best = low;
  std::size_t most = 0;
  for (int dy = low.dy; dy <= high.dy; dy += 3) {
    for (int dx = low.dx; dx <= high.dx; dx += 3) {
      if (const std::size_t on = DotsOn(dots, drawn, {dx, dy}, 7); on > most) most = on, best = {dx, dy};
    }
  }
  const Placement coarse = best;
  most = 0;
  for (int dy = coarse.dy - 3; dy <= coarse.dy + 3; ++dy) {
    for (int dx = coarse.dx - 3; dx <= coarse.dx + 3; ++dx) {
      if (const std::size_t on = DotsOn(dots, drawn, {dx, dy}); on > most) most = on, best = {dx, dy};
    }
  }
  return best;
}

// Each catalogue stock through its driver: with the README's margin-x every
// word inside the printable area and the driver's dots all of it; with the
// default margin the line that fills the label loses its ends (DYMO's top
// 16.56 pt, Brother's 8.4 pt at each end), the dots of its end words short.
TEST_F(LabelPrinterDriversTest, TheDriversPrintTheWholeAddressTheRightWayRound) {
  if (InstalledCatalogue().Source().empty()) GTEST_SKIP() << "gLabels' catalogue (glabels-data) is not installed";
  const DriverCase cases[] = {
      {"dymo-99010", "dymo 99010,margin-x=17pt", Driver::kLabelWriter, "w79h252.2", true},
      {"dymo-99012", "dymo 99012,margin-x=17.5pt", Driver::kLabelWriter, "w102h252.1", true},
      {"brother-dk-1201", "brother dk-1201,margin-x=9pt", Driver::kBrotherQl, "29x90mm", true},
      {"dymo-99010-default-margin", "dymo 99010", Driver::kLabelWriter, "w79h252.2", false},
      {"brother-dk-1201-default-margin", "brother dk-1201", Driver::kBrotherQl, "29x90mm", false},
  };
  for (const DriverCase& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path pdf = PrintPdf(c.labels);
    ASSERT_TRUE(setting.Turned());
    const std::string ppd = Ppd(c.driver);
    ASSERT_FALSE(ppd.empty()) << "the CUPS driver is not installed: Debian's "
                              << (c.driver == Driver::kLabelWriter ? "printer-driver-dymo" : "printer-driver-ptouch");
    const std::optional<Media> media = MediaOf(ppd, c.media);
    ASSERT_TRUE(media) << "no " << c.media << " in the PPD";
    const std::vector<Page> pages = Pages(pdf);
    ASSERT_EQ(pages.size(), 1u);

    // The layout: every word inside the printable area, or, without the
    // margins, not.
    const std::vector<DotBox> words = WordBoxes(pages[0], *media);
    std::vector<bool> outside;
    for (const DotBox& word : words) {
      outside.push_back(word.left < media->left * kDotsPerPoint || word.top < media->top * kDotsPerPoint ||
                        word.right > media->right * kDotsPerPoint || word.bottom > media->bottom * kDotsPerPoint);
    }
    EXPECT_EQ(std::count(outside.begin(), outside.end(), true) == 0, c.whole);
    // Turned a quarter anticlockwise: the address's first word at the
    // label's bottom-left corner, the lines read from the bottom up.
    ASSERT_EQ(pages[0].words.front().text, "Prof.");
    for (const DotBox& word : words) {
      EXPECT_GE(word.left, words.front().left - 0.5);
      EXPECT_LE(word.bottom, words.front().bottom + 0.5);
    }

    // The driver's dots.
    const std::string bytes = QueueBytes(c.driver, c.media, pdf);
    const DecodedStream decoded =
        c.driver == Driver::kLabelWriter ? testing::LabelWriterLabels(bytes) : testing::BrotherQlLabels(bytes);
    ASSERT_EQ(decoded.problem, "");
    ASSERT_EQ(decoded.labels.size(), 1u);
    const DotPicture& picture = decoded.labels[0];
    if (const char* folder = std::getenv("KORVAN_DRIVER_PICTURES")) {
      testing::WritePbm(picture, fs::path(folder) / (std::string(c.name) + ".pbm"));
    }
    const std::vector<Dot> dots = Dots(picture);
    ASSERT_GT(dots.size(), 2000u);

    // The page as drawn, on the media; the driver's dots placed on it where
    // most of them fall on its ink. The LabelWriter's stand from the
    // printable area's left and top, its first line there; the QL's rows
    // after its feed margin, the label's width somewhere on its 720 pins.
    const std::vector<Dot> ink = DrawnPage(pdf, pages[0], *media);
    MediaDots drawn(*media), printed(*media);
    for (const Dot& dot : ink) drawn.Set(dot.x, dot.y);
    const int top = static_cast<int>(std::lround(media->top * kDotsPerPoint));
    const int left = static_cast<int>(std::lround(media->left * kDotsPerPoint));
    const Placement placed =
        c.driver == Driver::kLabelWriter
            ? BestPlacement(dots, drawn, {left - 12, top - 12}, {left + 12, top + 12})
            : BestPlacement(dots, drawn, {left - picture.width, top - 12}, {left, top + 12});
    EXPECT_NEAR(placed.dy, top, 2);
    if (c.driver == Driver::kLabelWriter) {
      EXPECT_NEAR(placed.dx, left, 2);
    }
    for (const Dot& dot : dots) printed.Set(dot.x + placed.dx, dot.y + placed.dy);

    // Nothing printed but the page's ink: a picture turned, mirrored or
    // read the other way puts most of its dots where the page has none.
    const std::size_t on = DotsOn(dots, drawn, placed);
    EXPECT_GE(on, dots.size() * 98 / 100) << on << " of " << dots.size() << " dots on the page's ink";

    // Each word's ink printed, from its one end to the other along its
    // line (up the label), to a dot; a word past the printable area short.
    for (std::size_t n = 0; n < words.size(); ++n) {
      const DotBox& box = words[n];
      std::size_t inWord = 0, kept = 0;
      int first = 1 << 30, last = -1, keptFirst = 1 << 30, keptLast = -1;
      for (const Dot& dot : ink) {
        if (dot.x < box.left || dot.x > box.right || dot.y < box.top || dot.y > box.bottom) continue;
        ++inWord;
        first = std::min(first, dot.y), last = std::max(last, dot.y);
        if (!printed.Near(dot.x, dot.y)) continue;
        ++kept;
        keptFirst = std::min(keptFirst, dot.y), keptLast = std::max(keptLast, dot.y);
      }
      const bool whole = inWord > 0 && kept * 100 >= inWord * 97 && keptFirst <= first + 2 && keptLast >= last - 2;
      EXPECT_EQ(whole, !outside[n]) << pages[0].words[n].text
                                    << (outside[n] ? ", which passes the printable area," : "") << ": " << kept
                                    << " of its " << inWord << " dots printed, from " << keptFirst << " to "
                                    << keptLast << " of " << first << " to " << last;
    }
  }
}

}  // namespace
}  // namespace korvan
