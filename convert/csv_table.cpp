#include "convert/csv_table.h"

#include <csv.h>

#include <new>

namespace korvan {
namespace {

int NoSpaces(unsigned char) { return 0; }
int SpacesOnly(unsigned char c) { return c == CSV_SPACE; }
int SpacesAndTabs(unsigned char c) { return c == CSV_SPACE || c == CSV_TAB; }

// The default mode takes what spreadsheets write and also what people type
// by hand: a quote inside an unquoted cell (Bob "Buzz" Lee) is an ordinary
// character.
constexpr unsigned char kOptions = CSV_REPALL_NL | CSV_EMPTY_IS_NULL;

}  // namespace

// Rows as libcsv reports them. It is told about every CR and LF outside a
// row (CSV_REPALL_NL), so that a blank line counts as a row; the LF of a
// CR LF pair is then reported as a row of its own, and is dropped here.
struct CsvReader::State {
  std::function<void(const CsvRow&)> onRow;
  csv_parser parser{};
  CsvRow row;
  CsvRow blankRow;
  std::size_t rowsSeen = 0;
  std::size_t blankRowsHeld = 0;  // blank lines not yet handed on, the last of them row rowsSeen
  bool rowStarted = false;        // a field has been reported since the last row end
  int lastRowEnd = 0;             // the character that ended the last row, or 0

  void Field(void* data, std::size_t size) {
    CsvCell& cell = row.cells.emplace_back();
    // CSV_EMPTY_IS_NULL: a null pointer is an unquoted empty field.
    cell.blank = data == nullptr;
    if (data != nullptr) cell.text.assign(static_cast<const char*>(data), size);
    rowStarted = true;
  }

  void RowEnd(int c) {
    if (!rowStarted) {
      const bool secondHalfOfCrLf = c == CSV_LF && lastRowEnd == CSV_CR;
      lastRowEnd = secondHalfOfCrLf ? 0 : c;
      if (secondHalfOfCrLf || c == -1) return;
      ++rowsSeen;
      ++blankRowsHeld;
      return;
    }
    lastRowEnd = c;
    ++rowsSeen;
    // The blank lines before this row are rows after all.
    for (; blankRowsHeld > 0; --blankRowsHeld) {
      blankRow.number = rowsSeen - blankRowsHeld;
      onRow(blankRow);
    }
    row.number = rowsSeen;
    onRow(row);
    row.cells.clear();
    rowStarted = false;
  }
};

namespace {

void OnField(void* data, std::size_t size, void* state) { static_cast<CsvReader::State*>(state)->Field(data, size); }
void OnRowEnd(int c, void* state) { static_cast<CsvReader::State*>(state)->RowEnd(c); }

}  // namespace

CsvReader::CsvReader(const CsvFormat& format, std::function<void(const CsvRow&)> onRow) : state_(new State) {
  state_->onRow = std::move(onRow);
  csv_parser* parser = &state_->parser;
  if (csv_init(parser, kOptions) != 0) throw std::bad_alloc();
  csv_set_delim(parser, static_cast<unsigned char>(format.separator));
  if (!format.trimSpaces) {
    csv_set_space_func(parser, NoSpaces);
  } else {
    csv_set_space_func(parser, format.separator == '\t' ? SpacesOnly : SpacesAndTabs);
  }
}

CsvReader::~CsvReader() { csv_free(&state_->parser); }

void CsvReader::Feed(std::string_view text) {
  if (csv_parse(&state_->parser, text.data(), text.size(), OnField, OnRowEnd, state_.get()) != text.size())
    throw std::bad_alloc();  // the only failure outside strict mode
}

CsvEnd CsvReader::Finish() {
  State& state = *state_;
  // Where the last cell began, should it prove to be unclosed.
  const std::size_t openRow = state.rowsSeen + 1;
  const std::size_t openColumn = state.row.cells.size() + 1;
  // Strict at the end only: csv_fini then refuses a last field whose quote
  // was never closed, instead of ending it quietly.
  csv_set_opts(&state.parser, kOptions | CSV_STRICT | CSV_STRICT_FINI);
  CsvEnd end;
  if (csv_fini(&state.parser, OnField, OnRowEnd, &state) != 0) {
    if (csv_error(&state.parser) != CSV_EPARSE) throw std::bad_alloc();
    end.unclosedRow = openRow;
    end.unclosedColumn = openColumn;
  }
  return end;
}

bool CsvRow::Empty() const {
  for (const CsvCell& cell : cells)
    if (!cell.blank) return false;
  return true;
}

CsvTable ReadCsv(std::string_view text, const CsvFormat& format) {
  CsvTable table;
  CsvReader reader(format, [&table](const CsvRow& row) { table.rows.push_back(row); });
  reader.Feed(text);
  const CsvEnd end = reader.Finish();
  table.unclosedRow = end.unclosedRow;
  table.unclosedColumn = end.unclosedColumn;
  return table;
}

}  // namespace korvan
