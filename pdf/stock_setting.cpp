#include "pdf/stock_setting.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <map>
#include <set>
#include <vector>

#include "console/message_writer.h"
#include "console/refusal.h"

namespace korvan {
namespace {

// How far offset-x= and offset-y= may move the print: they meet a printer's
// feed, which is off by millimetres, not by a label.
constexpr double kLargestOffset = Inches(1);
constexpr int kMostAcrossOrDown = 1000;

constexpr std::string_view kStockKeys[] = {"paper", "width", "height", "columns", "rows",
                                            "left",  "top",   "hpitch", "vpitch"};
constexpr std::string_view kOptionList =
    "the options are start=N, outline, margin=, margin-x=, margin-y=, rotate=auto, rotate=yes or rotate=no, offset-x=, "
    "offset-y=, layout=label or layout=form, font=, size= and align=left or align=centre";
constexpr std::string_view kStocksCommand = "korvan stocks lists the stocks";

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

StockSettingResult Refused(const std::string& message) {
  std::string line = "KORVAN_LABELS: ";
  line += message;
  return {std::nullopt, line, {}};
}

// One item between commas: "key=value", or a word alone.
struct Item {
  std::string key;          // lower case
  std::string value;        // as typed
  bool hasValue = false;
  std::string text;         // the whole item, as typed
};

Item ItemOf(std::string text) {
  Item item;
  const std::size_t equals = text.find('=');
  item.key = Lower(Trimmed(std::string_view(text).substr(0, equals)));
  if (equals != std::string::npos) {
    item.value = std::string(Trimmed(std::string_view(text).substr(equals + 1)));
    item.hasValue = true;
  }
  item.text = std::move(text);
  return item;
}

// The items between commas; "\," is a comma inside an item (a part's name
// may hold one) and "\\" a backslash, as in --lines.
std::vector<Item> ItemsOf(std::string_view text) {
  std::vector<Item> items;
  std::string item;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\\' && i + 1 < text.size() && (text[i + 1] == ',' || text[i + 1] == '\\')) {
      item += text[++i];
    } else if (c == ',') {
      items.push_back(ItemOf(std::move(item)));
      item.clear();
    } else {
      item += c;
    }
  }
  items.push_back(ItemOf(std::move(item)));
  return items;
}

bool IsStockKey(std::string_view key) {
  return std::find(std::begin(kStockKeys), std::end(kStockKeys), key) != std::end(kStockKeys);
}

std::optional<int> WholeNumber(std::string_view text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

double LengthOf(const Item& item, bool mayBeNegative, std::string_view example) {
  const std::optional<double> length = ParseLength(item.value, LengthSyntax::kSetting);
  if (!length) {
    throw Refusal{item.key + "= takes a length with its unit (mm, in or pt), such as " + item.key + "=" +
                  std::string(example) + ", not " + Quoted(item.value)};
  }
  if (!mayBeNegative && *length < 0) throw Refusal{item.key + "= takes a length of 0 or more, not " + Quoted(item.value)};
  // Nothing of a stock is longer than the largest paper.
  if (IsStockKey(item.key) && *length > kLargestPaper) {
    throw Refusal{item.key + "= takes a length of at most 200 in (5080 mm), the largest paper, not " + Quoted(item.value)};
  }
  return *length;
}

struct Paper {
  double width = 0, height = 0;
  std::string name;
  bool metric = false;
};

Paper PaperOf(std::string_view value) {
  const std::string lower = Lower(value);
  if (lower == "a4") return {Millimetres(210), Millimetres(297), "A4", true};
  if (lower == "letter") return {Inches(8.5), Inches(11), "US Letter", false};
  if (lower == "legal") return {Inches(8.5), Inches(14), "US Legal", false};
  const std::size_t x = lower.find('x');
  const std::optional<double> width =
      x == std::string::npos ? std::nullopt : ParseLength(lower.substr(0, x), LengthSyntax::kSetting);
  const std::optional<double> height =
      x == std::string::npos ? std::nullopt : ParseLength(lower.substr(x + 1), LengthSyntax::kSetting);
  if (!width || !height || *width <= 0 || *height <= 0) {
    throw Refusal{"paper= takes a4, letter, legal or WIDTHxHEIGHT with units, such as paper=100mmx150mm, not " +
                  Quoted(value)};
  }
  if (*width > kLargestPaper || *height > kLargestPaper) {
    throw Refusal{"paper= is at most 200 in (5080 mm) a side, which PDF readers open, not " + Quoted(value)};
  }
  const bool metric = lower.find("mm") != std::string::npos;
  return {*width, *height, LengthText(*width, metric) + " x " + LengthText(*height, metric), metric};
}

// A stock of KORVAN_LABELS's own items.
Stock CustomStock(const std::map<std::string, Item>& items) {
  auto find = [&](std::string_view key) -> const Item* {
    const auto found = items.find(std::string(key));
    return found == items.end() ? nullptr : &found->second;
  };
  for (const std::string_view needed : {"paper", "width", "height"}) {
    if (find(needed) == nullptr) {
      throw Refusal{"a custom stock needs paper=, width= and height=; " + std::string(needed) + "= is missing"};
    }
  }
  const Paper paper = PaperOf(find("paper")->value);
  Stock stock;
  stock.name = "custom";
  stock.pageWidth = paper.width;
  stock.pageHeight = paper.height;
  stock.metric = paper.metric || Lower(find("width")->value).find("mm") != std::string::npos;
  stock.labelWidth = LengthOf(*find("width"), false, "63.5mm");
  stock.labelHeight = LengthOf(*find("height"), false, "38.1mm");
  if (stock.labelWidth <= 0 || stock.labelHeight <= 0) throw Refusal{"width= and height= must be above 0"};
  StockGrid grid;
  for (const std::string_view key : {"columns", "rows"}) {
    const Item* item = find(key);
    if (item == nullptr) continue;
    const std::optional<int> count = WholeNumber(item->value);
    if (!count || *count < 1 || *count > kMostAcrossOrDown) {
      throw Refusal{std::string(key) + "= takes a whole number from 1 to " + std::to_string(kMostAcrossOrDown) +
                    ", not " + Quoted(item->value)};
    }
    (key == "columns" ? grid.columns : grid.rows) = *count;
  }
  grid.left = find("left") ? LengthOf(*find("left"), false, "7.2mm") : 0;
  grid.top = find("top") ? LengthOf(*find("top"), false, "15.15mm") : 0;
  grid.horizontalPitch = find("hpitch") ? LengthOf(*find("hpitch"), false, "66mm") : stock.labelWidth;
  grid.verticalPitch = find("vpitch") ? LengthOf(*find("vpitch"), false, "38.1mm") : stock.labelHeight;
  stock.grids = {grid};
  PlaceLabels(stock);
  stock.description = "custom: " + GeometryText(stock, paper.name, stock.metric);
  return stock;
}

bool HasSeparator(std::string_view key) { return key.find_first_of(" -") != std::string_view::npos; }

// The stock a name means: a built-in, the catalogue's entry, or the
// built-in of the part the name ends in.
Stock NamedStock(std::string_view typed, const CatalogueSource& catalogue) {
  const std::string key = NameKey(typed);
  if (std::optional<Stock> builtIn = BuiltInStockNamed(key)) return std::move(*builtIn);
  if (key.empty() || !HasSeparator(key)) throw Refusal{"unknown label stock " + Quoted(key) + " (" + std::string(kStocksCommand) + ")"};
  const StockCatalogue& installed = catalogue();
  const bool hasCatalogue = !installed.Source().empty();
  if (hasCatalogue) {
    if (const CatalogueStock* entry = FindCatalogueStock(installed, key)) {
      if (!entry->stock) throw Refusal{entry->Name() + " cannot be used: " + entry->unusable};
      return *entry->stock;
    }
  }
  const std::string part = key.substr(key.find_first_of(" -") + 1);
  if (std::optional<Stock> builtIn = BuiltInStockNamed(part)) return std::move(*builtIn);
  if (!hasCatalogue) {
    throw Refusal{"no built-in stock is " + Quoted(key) + ", and gLabels' catalogue of stocks by brand and part is not "
                  "installed (Debian package " + std::string(kCataloguePackage) + "); " + std::string(kStocksCommand)};
  }
  throw Refusal{"unknown label stock " + Quoted(key) + " (" + std::string(kStocksCommand) + ")"};
}

void TakeOption(const Item& item, StockSetting& setting, std::optional<std::string>& start,
                std::set<std::string>& given) {
  // One value an option: a second would silently win over the first.
  if (!IsStockKey(item.key) && !given.insert(item.key).second) {
    throw Refusal{item.key + (item.hasValue ? "= is given twice" : " is given twice")};
  }
  if (item.key == "outline" && !item.hasValue) {
    setting.outline = true;
  } else if (item.key == "start" && item.hasValue) {
    start = item.value;
  } else if (item.key == "margin" && item.hasValue) {
    setting.margin = LengthOf(item, false, "2mm");
  } else if (item.key == "margin-x" && item.hasValue) {
    setting.marginX = LengthOf(item, false, "17pt");
  } else if (item.key == "margin-y" && item.hasValue) {
    setting.marginY = LengthOf(item, false, "2mm");
  } else if (item.key == "rotate" && item.hasValue) {
    const std::string value = Lower(item.value);
    if (value == "auto") {
      setting.rotate = TextTurn::kAuto;
    } else if (value == "yes") {
      setting.rotate = TextTurn::kTurned;
    } else if (value == "no") {
      setting.rotate = TextTurn::kUpright;
    } else {
      throw Refusal{"rotate= is auto, yes or no, not " + Quoted(item.value)};
    }
  } else if ((item.key == "offset-x" || item.key == "offset-y") && item.hasValue) {
    const double offset = LengthOf(item, true, "-1.5mm");
    if (std::abs(offset) > kLargestOffset + 1e-9) {
      throw Refusal{item.key + "= moves the print by at most 1 in (25.4 mm) either way, not " + Quoted(item.value)};
    }
    (item.key == "offset-x" ? setting.offsetX : setting.offsetY) = offset;
  } else if (item.key == "layout" && item.hasValue) {
    const std::string value = Lower(item.value);
    if (value == "label") {
      setting.layout = TextLayoutKind::kLabel;
    } else if (value == "form") {
      setting.layout = TextLayoutKind::kForm;
    } else {
      throw Refusal{"layout= is label or form, not " + Quoted(item.value)};
    }
  } else if (item.key == "font" && item.hasValue) {
    if (item.value.empty()) throw Refusal{"font= takes a font family, such as font=DejaVu Serif"};
    setting.fontFamily = std::string(item.value);
  } else if (item.key == "size" && item.hasValue) {
    const double size = LengthOf(item, false, "10pt");
    if (size < kSmallestTextSize - 1e-9 || size > kLargestTextSizeSetting + 1e-9) {
      throw Refusal{"size= takes a text size from 5pt to 72pt, such as size=10pt, not " + Quoted(item.value)};
    }
    setting.largestTextSize = size;
  } else if (item.key == "align" && item.hasValue) {
    const std::string value = Lower(item.value);
    if (value == "left") {
      setting.align = TextAlign::kLeft;
    } else if (value == "centre" || value == "center") {
      setting.align = TextAlign::kCentre;
    } else {
      throw Refusal{"align= is left or centre, not " + Quoted(item.value)};
    }
  } else if (IsStockKey(item.key) && item.hasValue) {
    throw Refusal{item.key + "= belongs to a custom stock, which begins with its items (paper=...), not after " +
                  Quoted(setting.stock.name)};
  } else {
    throw Refusal{"unknown option " + Quoted(Trimmed(item.text)) + " (" + std::string(kOptionList) + ")"};
  }
}

void CheckStart(const std::string& number, StockSetting& setting) {
  const int last = setting.stock.LabelsPerPage();
  if (last == 1) throw Refusal{"start= is for sheets of labels; " + setting.stock.name + " has one a page"};
  const std::optional<int> value = WholeNumber(number);
  if (!value || *value < 1 || *value > last) {
    throw Refusal{"start= takes a label from 1 to " + std::to_string(last) + " on " + setting.stock.name + ", not " +
                  Quoted(number)};
  }
  setting.start = *value;
}

// The margin options given, in words: "margin=", "margin-x= and margin-y=".
std::string MarginOptions(const StockSetting& setting) {
  std::vector<std::string> given;
  if (setting.margin) given.emplace_back("margin=");
  if (setting.marginX) given.emplace_back("margin-x=");
  if (setting.marginY) given.emplace_back("margin-y=");
  std::string text;
  for (std::size_t n = 0; n < given.size(); ++n) {
    text += (n == 0 ? "" : n + 1 == given.size() ? " and " : ", ") + given[n];
  }
  return text;
}

// The margins given leave room for text on every label of the page (on the
// part of it on the paper), where the stock's own margin, on the sides
// they leave to it, shrinks as far as it must.
void CheckMargins(const StockSetting& setting) {
  if (!setting.margin && !setting.marginX && !setting.marginY) return;
  const Stock& stock = setting.stock;
  const bool turned = setting.Turned();
  const Margins margins{setting.marginX.value_or(setting.margin.value_or(0)),
                        setting.marginY.value_or(setting.margin.value_or(0))};
  for (std::size_t n = 0; n < stock.corners.size(); ++n) {
    if (!LabelTextArea(stock, n, margins, turned).Empty()) continue;
    const std::string options = MarginOptions(setting);
    throw Refusal{options + (options.find(" and ") == std::string::npos ? " leaves" : " leave") +
                  " no room inside a label of " + LengthText(stock.labelWidth, stock.metric) + " x " +
                  LengthText(stock.labelHeight, stock.metric) + (turned ? ", its text turned" : "")};
  }
}

// The form prints from a label's top-left corner, which a CD label or an
// ellipse has no text at.
void CheckLayout(const StockSetting& setting) {
  const StockShape shape = setting.stock.shape;
  if (setting.layout == TextLayoutKind::kForm && (shape == StockShape::kCd || shape == StockShape::kEllipse)) {
    throw Refusal{"layout=form prints from a label's top left corner, and the labels of " + setting.stock.name +
                  " are " + (shape == StockShape::kCd ? "CD labels" : "ellipses") + ": use layout=label"};
  }
}

}  // namespace

StockSettingResult ParseStockSetting(std::string_view text, const CatalogueSource& catalogue) {
  StockSetting setting;
  if (Trimmed(text).empty()) return {setting, {}, {}};
  const std::vector<Item> items = ItemsOf(text);
  std::string notice;
  try {
    std::vector<const Item*> options;
    if (items.front().hasValue && IsStockKey(items.front().key)) {
      std::map<std::string, Item> stockItems;
      for (const Item& item : items) {
        if (!(item.hasValue && IsStockKey(item.key))) {
          options.push_back(&item);
        } else if (!stockItems.emplace(item.key, item).second) {
          throw Refusal{item.key + "= is given twice"};
        }
      }
      setting.stock = CustomStock(stockItems);
      if (const std::optional<std::string> problem = StockProblem(setting.stock, StockFit::kExact)) {
        throw Refusal{"the custom stock cannot be used: " + *problem};
      }
    } else {
      setting.stock = NamedStock(items.front().text, catalogue);
      for (std::size_t n = 1; n < items.size(); ++n) options.push_back(&items[n]);
      if (const std::optional<std::string> past = PastThePaper(setting.stock)) {
        notice = *past + "; the text is set on the part of each label on the paper";
      }
    }
    std::optional<std::string> start;
    std::set<std::string> given;
    for (const Item* item : options) TakeOption(*item, setting, start, given);
    if (start) CheckStart(*start, setting);
    CheckMargins(setting);
    CheckLayout(setting);
  } catch (const Refusal& refusal) {
    return Refused(refusal.why());
  }
  return {std::move(setting), {}, std::move(notice)};
}

bool StockSetting::Turned() const {
  return rotate == TextTurn::kTurned || (rotate == TextTurn::kAuto && TallerThanWide(stock));
}

Margins StockSetting::MarginsIn(double leastRoom) const {
  return FitMargins(stock, marginX ? marginX : margin, marginY ? marginY : margin, Turned(), leastRoom);
}

std::string StockSettingFromEnvironment() {
  const char* value = std::getenv("KORVAN_LABELS");
  return value != nullptr ? std::string(value) : std::string();
}

std::string StockList() {
  std::size_t width = 0;
  for (const BuiltInStock& stock : kBuiltInStocks) width = std::max(width, stock.name.size());
  std::string list;
  for (const BuiltInStock& stock : kBuiltInStocks) {
    list += "  ";
    list += stock.name;
    list.append(width - stock.name.size() + 2, ' ');
    list += stock.description;
    list += '\n';
  }
  return list;
}

}  // namespace korvan
