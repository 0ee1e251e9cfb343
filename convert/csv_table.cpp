#include "convert/csv_table.h"

#include <csv.h>

#include <new>

namespace korvan {
namespace {

int NoSpaces(unsigned char) { return 0; }
int SpacesOnly(unsigned char c) { return c == CSV_SPACE; }
int SpacesAndTabs(unsigned char c) { return c == CSV_SPACE || c == CSV_TAB; }

// Rows as libcsv reports them. It is told about every CR and LF outside a
// row (CSV_REPALL_NL), so that a blank line counts as a row; the LF of a
// CR LF pair is then reported as a row of its own, and is dropped here.
struct Collector {
  CsvTable table;
  CsvRow row;
  std::size_t rowsSeen = 0;
  bool rowStarted = false;  // a field has been reported since the last row end
  int lastRowEnd = 0;       // the character that ended the last row, or 0

  void Field(void* data, std::size_t size) {
    CsvCell cell;
    // CSV_EMPTY_IS_NULL: a null pointer is an unquoted empty field.
    cell.blank = data == nullptr;
    if (data != nullptr) cell.text.assign(static_cast<const char*>(data), size);
    row.cells.push_back(std::move(cell));
    rowStarted = true;
  }

  void RowEnd(int c) {
    if (!rowStarted) {
      const bool secondHalfOfCrLf = c == CSV_LF && lastRowEnd == CSV_CR;
      lastRowEnd = secondHalfOfCrLf ? 0 : c;
      if (secondHalfOfCrLf || c == -1) return;
    } else {
      lastRowEnd = c;
    }
    row.number = ++rowsSeen;
    table.rows.push_back(std::move(row));
    row = CsvRow{};
    rowStarted = false;
  }
};

void OnField(void* data, std::size_t size, void* collector) { static_cast<Collector*>(collector)->Field(data, size); }
void OnRowEnd(int c, void* collector) { static_cast<Collector*>(collector)->RowEnd(c); }

class Parser {
 public:
  explicit Parser(unsigned char options) {
    if (csv_init(&parser_, options) != 0) throw std::bad_alloc();
  }
  ~Parser() { csv_free(&parser_); }
  Parser(const Parser&) = delete;
  Parser& operator=(const Parser&) = delete;
  csv_parser* operator->() { return &parser_; }
  csv_parser* get() { return &parser_; }

 private:
  csv_parser parser_{};
};

}  // namespace

bool CsvRow::Empty() const {
  for (const CsvCell& cell : cells)
    if (!cell.blank) return false;
  return true;
}

CsvTable ReadCsv(std::string_view text, const CsvFormat& format) {
  // The default mode takes what spreadsheets write and also what people
  // type by hand: a quote inside an unquoted cell (Bob "Buzz" Lee) is an
  // ordinary character.
  constexpr unsigned char kOptions = CSV_REPALL_NL | CSV_EMPTY_IS_NULL;
  Parser parser(kOptions);
  csv_set_delim(parser.get(), static_cast<unsigned char>(format.separator));
  if (!format.trimSpaces) {
    csv_set_space_func(parser.get(), NoSpaces);
  } else {
    csv_set_space_func(parser.get(), format.separator == '\t' ? SpacesOnly : SpacesAndTabs);
  }
  Collector collector;
  if (csv_parse(parser.get(), text.data(), text.size(), OnField, OnRowEnd, &collector) != text.size())
    throw std::bad_alloc();  // the only failure outside strict mode
  // Where the last cell began, should it prove to be unclosed.
  const std::size_t openRow = collector.rowsSeen + 1;
  const std::size_t openColumn = collector.row.cells.size() + 1;
  // Strict at the end only: csv_fini then refuses a last field whose quote
  // was never closed, instead of ending it quietly.
  csv_set_opts(parser.get(), kOptions | CSV_STRICT | CSV_STRICT_FINI);
  if (csv_fini(parser.get(), OnField, OnRowEnd, &collector) != 0) {
    if (csv_error(parser.get()) != CSV_EPARSE) throw std::bad_alloc();
    collector.table.unclosedRow = openRow;
    collector.table.unclosedColumn = openColumn;
  }
  std::vector<CsvRow>& rows = collector.table.rows;
  while (!rows.empty() && rows.back().cells.empty()) rows.pop_back();
  return std::move(collector.table);
}

}  // namespace korvan
