#include "pdf/glabels_catalogue.h"

#include <expat.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <string_view>
#include <utility>

#include "pdf/length.h"

namespace korvan {
namespace {

namespace fs = std::filesystem;

struct PaperSize {
  std::string name;
  double width = 0, height = 0;
  bool metric = true;
};

// One Template element while it is read.
struct TemplateBeingRead {
  CatalogueStock entry;
  std::string size;                 // the paper's id, or "Other"
  std::string width, height;        // the paper's, for "Other"
  std::string shape;                // the first label element's name
  bool inLabel = false;             // inside that first label element
  bool marginSeen = false;
  Stock stock;
};

struct Reader {
  std::map<std::string, PaperSize>* papers = nullptr;
  std::vector<TemplateBeingRead>* templates = nullptr;
  std::optional<TemplateBeingRead> current;
  std::string lengthProblem;  // the first length that could not be read
  std::string folder;         // of the file being read
};

const char* Attribute(const XML_Char** attributes, const char* name) {
  for (int n = 0; attributes[n] != nullptr; n += 2) {
    if (std::strcmp(attributes[n], name) == 0) return attributes[n + 1];
  }
  return nullptr;
}

std::string Text(const XML_Char** attributes, const char* name) {
  const char* value = Attribute(attributes, name);
  return value != nullptr ? value : "";
}

double Length(Reader& reader, const XML_Char** attributes, const char* name, double otherwise) {
  const char* value = Attribute(attributes, name);
  // An empty value is the attribute left out (the catalogue has x0="").
  if (value == nullptr || *value == '\0') return otherwise;
  const std::optional<double> length = ParseLength(value, LengthSyntax::kCatalogue);
  if (!length) {
    if (reader.lengthProblem.empty()) reader.lengthProblem = std::string(name) + "=\"" + value + "\" is no length";
    return otherwise;
  }
  return *length;
}

int Count(const XML_Char** attributes, const char* name) {
  const char* value = Attribute(attributes, name);
  if (value == nullptr) return 0;
  char* end = nullptr;
  const long count = std::strtol(value, &end, 0);  // %u, 0x%x or 0%o, as the DTD allows
  return end != value && *end == '\0' && count > 0 && count <= 100000 ? static_cast<int>(count) : 0;
}

bool Named(const XML_Char* element, const char* name) { return std::strcmp(element, name) == 0; }

void XMLCALL StartElement(void* data, const XML_Char* element, const XML_Char** attributes) {
  Reader& reader = *static_cast<Reader*>(data);
  if (Named(element, "Paper-size")) {
    PaperSize paper;
    paper.name = Text(attributes, "name");
    if (paper.name.empty()) paper.name = Text(attributes, "_name");
    const std::string id = Text(attributes, "id");
    if (paper.name.empty()) paper.name = id;
    paper.width = Length(reader, attributes, "width", 0);
    paper.height = Length(reader, attributes, "height", 0);
    paper.metric = id.rfind("US", 0) != 0;
    (*reader.papers)[id] = paper;
  } else if (Named(element, "Template")) {
    TemplateBeingRead read;
    read.entry.brand = Text(attributes, "brand");
    read.entry.part = Text(attributes, "part");
    read.entry.equivalentOf = Text(attributes, "equiv");
    read.entry.folder = reader.folder;
    read.entry.description = Text(attributes, "description");
    if (read.entry.description.empty()) read.entry.description = Text(attributes, "_description");
    read.size = Text(attributes, "size");
    read.width = Text(attributes, "width");
    read.height = Text(attributes, "height");
    reader.current = std::move(read);
  } else if (reader.current) {
    TemplateBeingRead& read = *reader.current;
    const std::string_view name(element);
    if (name.rfind("Label-", 0) == 0) {
      if (!read.shape.empty()) return;  // gLabels too uses the first
      read.shape = name.substr(6);
      read.inLabel = true;
      if (read.shape == "rectangle") {
        read.stock.labelWidth = Length(reader, attributes, "width", 0);
        read.stock.labelHeight = Length(reader, attributes, "height", 0);
      } else if (read.shape == "round") {
        read.stock.shape = StockShape::kRound;
        read.stock.labelWidth = read.stock.labelHeight = 2 * Length(reader, attributes, "radius", 0);
      } else if (read.shape == "ellipse") {
        read.stock.shape = StockShape::kEllipse;
        read.stock.labelWidth = Length(reader, attributes, "width", 0);
        read.stock.labelHeight = Length(reader, attributes, "height", 0);
      } else if (read.shape == "cd") {
        // A disc, cut straight where its label's width or height is given
        // smaller than its diameter.
        read.stock.shape = StockShape::kCd;
        read.stock.discRadius = Length(reader, attributes, "radius", 0);
        read.stock.holeRadius = Length(reader, attributes, "hole", 0);
        const double diameter = 2 * read.stock.discRadius;
        read.stock.labelWidth = std::min(Length(reader, attributes, "width", diameter), diameter);
        read.stock.labelHeight = std::min(Length(reader, attributes, "height", diameter), diameter);
      }
    } else if (read.inLabel && name == "Markup-margin" && !read.marginSeen) {
      read.marginSeen = true;
      const double margin = Length(reader, attributes, "size", 0);
      // A margin of 0 is a template that gives none: the default stands.
      if (margin > 0) read.stock.margin = margin;
    } else if (read.inLabel && name == "Layout") {
      StockGrid grid;
      grid.columns = Count(attributes, "nx");
      grid.rows = Count(attributes, "ny");
      grid.left = Length(reader, attributes, "x0", 0);
      grid.top = Length(reader, attributes, "y0", 0);
      grid.horizontalPitch = Length(reader, attributes, "dx", 0);
      grid.verticalPitch = Length(reader, attributes, "dy", 0);
      // One layout given twice (the catalogue has some) is one layout.
      const auto same = [&grid](const StockGrid& other) {
        return other.columns == grid.columns && other.rows == grid.rows && other.left == grid.left &&
               other.top == grid.top && other.horizontalPitch == grid.horizontalPitch &&
               other.verticalPitch == grid.verticalPitch;
      };
      if (std::none_of(read.stock.grids.begin(), read.stock.grids.end(), same)) read.stock.grids.push_back(grid);
    }
  }
}

void XMLCALL EndElement(void* data, const XML_Char* element) {
  Reader& reader = *static_cast<Reader*>(data);
  if (!reader.current) return;
  if (Named(element, "Template")) {
    reader.templates->push_back(std::move(*reader.current));
    reader.current.reset();
  } else if (std::strncmp(element, "Label-", 6) == 0) {
    reader.current->inLabel = false;
  }
}

// The bytes of a catalogue file, or why they cannot be had. Opened without
// waiting, so that a FIFO (or a device) put among the templates holds
// nothing up: only a regular file is read.
std::optional<std::string> FileText(const fs::path& path, std::string& text) {
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return std::string("cannot be read: ") + std::strerror(errno);
  struct stat status {};
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    close(fd);
    return "not a regular file, skipped";
  }
  char buffer[65536];
  for (;;) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got > 0) {
      text.append(buffer, static_cast<std::size_t>(got));
    } else if (got == 0) {
      break;
    } else if (errno != EINTR) {
      const int error = errno;
      close(fd);
      return std::string("cannot be read: ") + std::strerror(error);
    }
  }
  close(fd);
  return std::nullopt;
}

// Parses one file; a problem is the reason it could not be read.
std::optional<std::string> ReadFile(const fs::path& path, Reader& reader) {
  std::string text;
  if (std::optional<std::string> problem = FileText(path, text)) return problem;
  XML_Parser parser = XML_ParserCreate(nullptr);
  if (parser == nullptr) return "cannot be read: out of memory";
  XML_SetUserData(parser, &reader);
  XML_SetElementHandler(parser, StartElement, EndElement);
  std::optional<std::string> problem;
  if (XML_Parse(parser, text.data(), static_cast<int>(text.size()), XML_TRUE) == XML_STATUS_ERROR) {
    problem = "line " + std::to_string(XML_GetCurrentLineNumber(parser)) + ": " +
              XML_ErrorString(XML_GetErrorCode(parser));
    reader.current.reset();
  }
  XML_ParserFree(parser);
  return problem;
}

std::vector<fs::path> FilesOf(const std::string& folder, std::string_view ending) {
  std::vector<fs::path> files;
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (name.size() > ending.size() && name.compare(name.size() - ending.size(), ending.size(), ending) == 0) {
      files.push_back(it->path());
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

// Templates whose geometry the catalogue gives otherwise than their maker
// publishes it, and the built-in stock that has the maker's: gLabels' Avery
// 5160 puts its columns 5/32 in from the edges and 9/32 in apart, where
// Avery's are 3/16 in and 1/8 in; its 7160 (L7160, J8160) has labels of
// 181.4 pt, 64 mm, where Avery's are 63.5 mm. Their equivalents follow.
struct MakersGeometry {
  std::string_view brand, part, builtIn;
};
constexpr MakersGeometry kMakersGeometry[] = {{"avery", "5160", "5160"}, {"avery", "7160", "l7160"}};

// The maker's labels and layout for the template, its paper and margin kept.
void TakeMakersGeometry(const CatalogueStock& entry, Stock& stock) {
  for (const MakersGeometry& makers : kMakersGeometry) {
    if (NameKey(entry.brand) != makers.brand || NameKey(entry.part) != makers.part) continue;
    const std::optional<Stock> builtIn = BuiltInStockNamed(makers.builtIn);
    stock.labelWidth = builtIn->labelWidth;
    stock.labelHeight = builtIn->labelHeight;
    stock.grids = builtIn->grids;
  }
}

// The stock of a template read whole, or why it cannot be used.
void Finish(TemplateBeingRead& read, const std::map<std::string, PaperSize>& papers) {
  CatalogueStock& entry = read.entry;
  Stock& stock = read.stock;
  stock.name = entry.Name();
  if (read.size == "Other" || read.size.empty()) {
    const std::optional<double> width = ParseLength(read.width, LengthSyntax::kCatalogue);
    const std::optional<double> height = ParseLength(read.height, LengthSyntax::kCatalogue);
    stock.metric = read.width.find('m') != std::string::npos;
    if (width && height) {
      stock.pageWidth = *width;
      stock.pageHeight = *height;
      entry.paper = LengthText(*width, stock.metric);
      entry.paper.erase(entry.paper.rfind(' '));
      entry.paper += " x " + LengthText(*height, stock.metric);
    }
  } else if (const auto paper = papers.find(read.size); paper != papers.end()) {
    stock.pageWidth = paper->second.width;
    stock.pageHeight = paper->second.height;
    stock.metric = paper->second.metric;
    entry.paper = paper->second.name;
  } else {
    entry.unusable = "its paper size \"" + read.size + "\" is not in the catalogue's paper sizes";
    return;
  }
  if (read.shape.empty()) {
    entry.unusable = "it has no label";
  } else if (read.shape != "rectangle" && read.shape != "round" && read.shape != "ellipse" && read.shape != "cd") {
    entry.unusable = "its labels are of a shape gLabels does not know, \"" + read.shape + "\"";
  } else {
    TakeMakersGeometry(entry, stock);
    PlaceLabels(stock);
    if (const std::optional<std::string> problem = StockProblem(stock, StockFit::kCatalogue)) {
      entry.unusable = *problem;
    } else {
      stock.description = GeometryText(stock, entry.paper, stock.metric);
      if (!entry.description.empty()) stock.description += " (" + entry.description + ")";
      entry.stock = std::move(stock);
    }
  }
}

}  // namespace

GlabelsCatalogue::GlabelsCatalogue(const std::string& folder, const std::string& userFolder) {
  std::error_code error;
  if (!fs::is_directory(folder, error)) return;
  std::map<std::string, PaperSize> papers;
  std::vector<TemplateBeingRead> read;
  Reader reader{&papers, &read, std::nullopt, {}, {}};
  // Each file with the folder its templates are told to come from.
  std::vector<std::pair<fs::path, std::string>> files = {{fs::path(folder) / "paper-sizes.xml", folder}};
  for (const fs::path& file : FilesOf(folder, "-templates.xml")) files.emplace_back(file, folder);
  if (!userFolder.empty()) {
    for (const fs::path& file : FilesOf(userFolder, ".template")) files.emplace_back(file, userFolder);
  }
  for (const auto& [file, from] : files) {
    reader.lengthProblem.clear();
    reader.folder = from;
    if (const std::optional<std::string> problem = ReadFile(file, reader)) {
      problems_.push_back(file.string() + ": " + *problem);
    } else if (!reader.lengthProblem.empty()) {
      problems_.push_back(file.string() + ": " + reader.lengthProblem);
    }
  }
  source_ = folder;
  for (TemplateBeingRead& one : read) {
    if (one.entry.equivalentOf.empty()) Finish(one, papers);
  }
  // An equivalent is the part it names, of the same brand, under its own
  // name; that part may be an equivalent too, and so on to a template.
  std::map<std::string, const TemplateBeingRead*> parts;
  for (const TemplateBeingRead& one : read) parts.emplace(NameKey(one.entry.brand) + " " + NameKey(one.entry.part), &one);
  for (TemplateBeingRead& one : read) {
    CatalogueStock& entry = one.entry;
    if (entry.equivalentOf.empty()) continue;
    const TemplateBeingRead* original = &one;
    std::string chain;
    std::vector<const TemplateBeingRead*> seen = {&one};
    while (!original->entry.equivalentOf.empty()) {
      const std::string named = entry.brand + " " + original->entry.equivalentOf;
      chain += (chain.empty() ? "it is the same as " : ", which is the same as ") + named;
      const auto found = parts.find(NameKey(entry.brand) + " " + NameKey(original->entry.equivalentOf));
      if (found == parts.end()) {
        entry.unusable = chain + ", which is not in the catalogue";
        break;
      }
      original = found->second;
      if (std::find(seen.begin(), seen.end(), original) != seen.end()) {
        entry.unusable = chain + " again: a loop that never reaches a template";
        break;
      }
      seen.push_back(original);
    }
    if (!entry.unusable.empty()) continue;
    entry.paper = original->entry.paper;
    if (entry.description.empty()) entry.description = original->entry.description;
    entry.unusable = original->entry.unusable;
    if (original->entry.stock) {
      entry.stock = original->entry.stock;
      entry.stock->name = entry.Name();
    }
  }
  for (TemplateBeingRead& one : read) stocks_.push_back(std::move(one.entry));
}

const GlabelsCatalogue& InstalledCatalogue() {
  static const GlabelsCatalogue catalogue = [] {
    const char* home = std::getenv("HOME");
    const std::string user = home != nullptr && *home != '\0' ? std::string(home) + "/.config/libglabels/templates" : "";
    return GlabelsCatalogue(kGlabelsTemplateFolder, user);
  }();
  return catalogue;
}

}  // namespace korvan
