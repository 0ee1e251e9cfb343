#include "convert/csv_import.h"

#include <algorithm>

#include "convert/refusal.h"
#include "convert/import_reports.h"

namespace korvan {
namespace {

constexpr std::size_t kFirstFive = 5;

std::vector<std::size_t> AllColumns(const LineColumns& lines) {
  std::vector<std::size_t> columns;
  for (const std::vector<std::size_t>& line : lines) columns.insert(columns.end(), line.begin(), line.end());
  std::sort(columns.begin(), columns.end());
  columns.erase(std::unique(columns.begin(), columns.end()), columns.end());
  return columns;
}

std::string ColumnList(const std::vector<std::size_t>& columns, std::size_t all) {
  std::string text;
  for (std::size_t i = 0; i < columns.size(); ++i) text += (i ? ", " : "") + std::to_string(columns[i]);
  if (all > columns.size()) text += " and " + std::to_string(all - columns.size()) + " more";
  return text;
}

Piece PieceOf(const CsvRow& row, std::size_t column) {
  Piece piece;
  piece.source = {row.number, column};
  if (const CsvCell* cell = row.Cell(column)) {
    piece.text = cell->text;
    piece.charactersLeftOut = cell->charactersLeftOut;
  }
  return piece;
}

}  // namespace

CsvImport::CsvImport(const CsvImportOptions& options, ImportReports& reports, Cp437Conversion& conversion, LabelSink sink)
    : options_(options),
      reports_(reports),
      lines_(conversion, reports),
      sink_(std::move(sink)),
      reader_(options.format, [this](const CsvRow& row) { TakeRow(row); }) {
  // Columns chosen by number are held from the first row on, however far
  // out they are; the first row is held whole besides, to be read as a
  // header.
  if (options_.places && ResolvedWithoutNames(*options_.places))
    reader_.Hold(AllColumns(ResolveLinePlaces(*options_.places, options_.linesText, nullptr)), CsvReader::kHeldColumnsAtFirst);
}

void CsvImport::Feed(std::string_view text) { reader_.Feed(text); }

void CsvImport::TakeRow(const CsvRow& row) {
  if (!firstRowTaken_) {
    firstRowTaken_ = true;
    TakeFirstRow(row);
    if (options_.header || export_) return;
  }
  ++rows_;
  if (row.Empty()) {
    reports_.Add(ReportKind::kEmptyRow, "row " + std::to_string(row.number) + ": empty, no label made");
    return;
  }
  widestRow_ = std::max(widestRow_, row.columns);
  oneColumnOnly_ = oneColumnOnly_ && row.columns <= 1;
  otherSeparatorSeen_ = otherSeparatorSeen_ || row.otherSeparatorSeen;
  MakeLabel(row);
}

void CsvImport::TakeFirstRow(const CsvRow& row) {
  std::vector<std::string> names;
  for (const CsvCell& cell : row.cells) {
    names.resize(cell.column - 1);
    names.push_back(cell.text);
  }
  export_ = ContactExport::Recognise(names);
  const bool header = options_.header || export_;
  if (options_.places) {
    columns_ = ResolveLinePlaces(*options_.places, options_.linesText, header ? &names : nullptr);
    mode_ = Mode::kChosen;
    reader_.Hold(AllColumns(columns_));
    if (export_)
      reports_.Note("the first row is the header of contacts exported by " + export_->Name() + "; --lines chooses the columns of the lines");
  } else if (export_) {
    mode_ = Mode::kContacts;
    reader_.Hold(export_->Columns());
    reports_.Note("the first row is the header of contacts exported by " + export_->Name() + ": " + ContactLabelsText(options_.contact));
    reports_.Note("the address of each contact: " + AddressChoiceText(options_.contact.address));
  } else {
    reader_.Hold({1, 2, 3, 4, 5});
  }
  if (!options_.contactOptionGiven.empty() && mode_ != Mode::kContacts)
    throw Refusal(options_.contactOptionGiven +
                  " is for vCard files and the contact exports of Google Contacts, Outlook and Thunderbird, and the first row of "
                  "this file is no such export's" +
                  (mode_ == Mode::kChosen && export_ ? " that --lines leaves to the contacts" : ""));
}

void CsvImport::MakeLabel(const CsvRow& row) {
  const std::string where = "row " + std::to_string(row.number);
  std::vector<PlannedLine> planned;
  bool closeUp = false;
  switch (mode_) {
    case Mode::kFirstFive: {
      for (std::size_t column = 1; column <= kFirstFive; ++column) planned.push_back({{PieceOf(row, column)}, true});
      // Cells past the fifth column are held only on the first row.
      std::vector<std::size_t> unused;
      std::size_t unusedCount = row.otherFilledCount;
      for (const CsvCell& cell : row.cells)
        if (cell.column > kFirstFive && !cell.blank) {
          ++unusedCount;
          if (unused.size() < CsvReader::kOtherFilledTold) unused.push_back(cell.column);
        }
      for (std::size_t column : row.otherFilled)
        if (unused.size() < CsvReader::kOtherFilledTold && column > kFirstFive) unused.push_back(column);
      if (unusedCount > 0)
        reports_.Add(ReportKind::kLeftOutColumns,
                     where + ": " + (unusedCount == 1 ? "column " : "columns ") + ColumnList(unused, unusedCount) +
                         (unusedCount == 1 ? " is" : " are") +
                         " left out (only columns 1 to 5 make the label; choose them with --lines)");
      break;
    }
    case Mode::kChosen:
      for (std::size_t line = 0; line < options_.places->size(); ++line) {
        PlannedLine& plannedLine = planned.emplace_back();
        plannedLine.fixed = (*options_.places)[line].Empty();
        for (std::size_t column : columns_[line]) plannedLine.pieces.push_back(PieceOf(row, column));
      }
      closeUp = !options_.keepEmptyLines;
      break;
    case Mode::kContacts: {
      const Contact contact = export_->ContactOf(row);
      const ContactPlan plan = PlanContactLabel(contact, options_.contact);
      const std::string named = where + " (" + QuotedPart(contact.Name()) + ")";
      if (!plan.leftOut.empty()) {
        reports_.Add(ReportKind::kLeftOutContact, named + ": " + plan.leftOut + ", left out");
        return;
      }
      if (!plan.joined.empty()) reports_.Add(ReportKind::kLinesJoined, named + ": " + plan.joined);
      planned = plan.lines;
      closeUp = !options_.keepEmptyLines;
      break;
    }
  }
  Emit(lines_.Make(planned, closeUp));
}

void CsvImport::Emit(const LabelRecord& label) {
  sink_(label);
  ++labels_;
  if (std::any_of(label.begin(), label.end(), [](const LabelLine& line) { return !line.empty(); })) ++labelsWithText_;
}

void CsvImport::Finish(const std::string& source) {
  const CsvEnd end = reader_.Finish();
  if (end.unclosedRow != 0)
    throw Refusal(source + ": row " + std::to_string(end.unclosedRow) + ", column " + std::to_string(end.unclosedColumn) +
                  ": a quote opens a cell and is never closed, so the rest of the file would be that one cell");
  if (mode_ == Mode::kChosen && labels_ > 0) {
    for (std::size_t column : AllColumns(columns_))
      if (column > widestRow_)
        reports_.Add(ReportKind::kMissingColumn, "--lines " + options_.linesText + ": no row has column " + std::to_string(column) +
                                                     " (" + ColumnLetters(column) + ")");
  }
  // A file of one column whose cells hold semicolons or tabs was most likely
  // written with another separator.
  if (mode_ != Mode::kContacts && options_.format.separator == ',' && rows_ > 0 && oneColumnOnly_ && otherSeparatorSeen_)
    reports_.Add(ReportKind::kLeftOutColumns,
                 "every row is one column, and some hold ; or a tab: if those separate the cells, give --separator ';' or "
                 "--separator tab");
}

}  // namespace korvan
