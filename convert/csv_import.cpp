#include "convert/csv_import.h"

#include <algorithm>

#include "convert/address_labels.h"
#include "convert/import_reports.h"
#include "convert/refusal.h"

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

// "\"Home City\", \"Home State\"", at most the first ten named.
std::string ListOfNames(const std::vector<std::string>& names) {
  constexpr std::size_t kNamed = 10;
  std::string text;
  for (std::size_t i = 0; i < names.size() && i < kNamed; ++i) text += (i ? ", " : "") + QuotedPart(names[i]);
  if (names.size() > kNamed) text += " and " + std::to_string(names.size() - kNamed) + " more";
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

CsvImport::CsvImport(const AddressFileOptions& options, ImportReports& reports, AddressLabels& labels)
    : options_(options.csv),
      mailing_(options.mailing),
      reports_(reports),
      labels_(labels),
      reader_(options.csv.format, [this](const CsvRow& row) { TakeRow(row); }) {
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

void CsvImport::Hold(std::vector<std::size_t> columns) {
  for (std::size_t column : {groupColumn_, sortColumn_, copiesColumn_})
    if (column != 0) columns.push_back(column);
  std::sort(columns.begin(), columns.end());
  columns.erase(std::unique(columns.begin(), columns.end()), columns.end());
  reader_.Hold(std::move(columns));
}

void CsvImport::TakeFirstRow(const CsvRow& row) {
  std::vector<std::string> names;
  for (const CsvCell& cell : row.cells) {
    names.resize(cell.column - 1);
    names.push_back(cell.text);
  }
  export_ = ContactExport::Recognise(names);
  const bool header = options_.header || export_;
  FindOptionColumns(header ? &names : nullptr);
  if (options_.places) {
    columns_ = ResolveLinePlaces(*options_.places, options_.linesText, header ? &names : nullptr);
    mode_ = Mode::kChosen;
    // An export's own columns besides, which still say who a row is for.
    std::vector<std::size_t> held = AllColumns(columns_);
    if (export_) {
      const std::vector<std::size_t> contact = export_->Columns();
      held.insert(held.end(), contact.begin(), contact.end());
    }
    Hold(std::move(held));
    if (export_)
      reports_.Note("the first row is the header of contacts exported by " + export_->Name() + "; --lines chooses the columns of the lines");
  } else if (export_) {
    mode_ = Mode::kContacts;
    Hold(export_->Columns());
    reports_.Note("the first row is the header of contacts exported by " + export_->Name() + ": " + ContactLabelsText(options_.contact));
    reports_.Note("the address of each contact: " + AddressChoiceText(options_.contact.address));
    if (!export_->MissingColumns().empty())
      reports_.Add(ReportKind::kLeftOutColumns, "the first row names no column " + export_->Name() + " writes for " +
                                                    ListOfNames(export_->MissingColumns()) +
                                                    ": those parts of the addresses are not on the labels");
    if (!export_->UnreadColumns().empty())
      reports_.Add(ReportKind::kLeftOutColumns, "the columns " + ListOfNames(export_->UnreadColumns()) + " are no part of " +
                                                    export_->Name() + "'s addresses: left out of the labels");
  } else {
    Hold({1, 2, 3, 4, 5});
  }
  if (!options_.contactOptionGiven.empty() && mode_ != Mode::kContacts)
    throw Refusal(options_.contactOptionGiven +
                  " is for vCard files and the contact exports of Google Contacts, Outlook and Thunderbird, and the first row of "
                  "this file is no such export's" +
                  (mode_ == Mode::kChosen && export_ ? " that --lines leaves to the contacts" : ""));
}

void CsvImport::FindOptionColumns(const std::vector<std::string>* header) {
  if (!mailing_.groupColumn.empty()) {
    groupColumn_ = ResolveColumn("--group-column", mailing_.groupColumn, header);
  } else if (export_) {
    groupColumn_ = export_->GroupColumn();
  }
  if ((!mailing_.groups.empty() || mailing_.listGroups) && groupColumn_ == 0)
    throw Refusal(std::string(mailing_.listGroups ? "--groups" : "--group") + ": " +
                  (export_ ? export_->Name() + "'s export" : std::string("this file")) +
                  " has no column of groups: name the column with --group-column");
  if (mailing_.order == MailingOptions::Order::kColumn) sortColumn_ = ResolveColumn("--sort", mailing_.sortColumn, header);
  if ((mailing_.order == MailingOptions::Order::kName || mailing_.order == MailingOptions::Order::kPostcode) && !export_)
    throw Refusal(std::string("--sort ") + (mailing_.order == MailingOptions::Order::kName ? "name" : "postcode") +
                  " needs a file that says which field is the " +
                  (mailing_.order == MailingOptions::Order::kName ? "surname" : "postal code") +
                  " (a vCard file or a contact export), and the first row of this file is no export's: give --sort with the "
                  "column's name (and --header)");
  if (!mailing_.copiesColumn.empty()) copiesColumn_ = ResolveColumn("--copies-column", mailing_.copiesColumn, header);
}

std::vector<PlannedLine> CsvImport::FirstFive(const CsvRow& row) {
  std::vector<PlannedLine> planned;
  for (std::size_t column = 1; column <= kFirstFive; ++column) planned.push_back({{PieceOf(row, column)}, true});
  // Cells past the fifth column are held only on the first row, and where
  // an option reads them.
  const auto used = [this](std::size_t column) {
    return column <= kFirstFive || column == groupColumn_ || column == sortColumn_ || column == copiesColumn_;
  };
  std::vector<std::size_t> unused;
  std::size_t unusedCount = row.otherFilledCount;
  for (const CsvCell& cell : row.cells)
    if (!used(cell.column) && !cell.blank) {
      ++unusedCount;
      if (unused.size() < CsvReader::kOtherFilledTold) unused.push_back(cell.column);
    }
  for (std::size_t column : row.otherFilled)
    if (unused.size() < CsvReader::kOtherFilledTold && !used(column)) unused.push_back(column);
  std::sort(unused.begin(), unused.end());
  if (unusedCount > 0)
    reports_.Add(ReportKind::kLeftOutColumns,
                 "row " + std::to_string(row.number) + ": " + (unusedCount == 1 ? "column " : "columns ") +
                     ColumnList(unused, unusedCount) + (unusedCount == 1 ? " is" : " are") +
                     " left out (only columns 1 to 5 make the label; choose them with --lines)");
  return planned;
}

Addressee CsvImport::AddresseeOfRow(const CsvRow& row, const Contact* contact, const ContactPlan* plan) const {
  Addressee who;
  if (contact != nullptr && plan != nullptr) who = AddresseeOf(*contact, *plan);
  if (sortColumn_ != 0) who.sortText = PieceOf(row, sortColumn_).text;
  return who;
}

void CsvImport::MakeLabel(const CsvRow& row) {
  if (!labels_.Chosen(groupColumn_ != 0 ? SplitGroups(PieceOf(row, groupColumn_).text) : std::vector<std::string>())) return;
  AddressRecord record;
  record.source = {row.number, 0};
  if (copiesColumn_ != 0) {
    record.copies = PieceOf(row, copiesColumn_).text;
    record.copiesGiven = true;
  }
  switch (mode_) {
    case Mode::kFirstFive:
      record.lines = FirstFive(row);
      record.who = AddresseeOfRow(row, nullptr, nullptr);
      break;
    case Mode::kChosen:
      for (std::size_t line = 0; line < options_.places->size(); ++line) {
        PlannedLine& plannedLine = record.lines.emplace_back();
        plannedLine.fixed = (*options_.places)[line].Empty();
        for (std::size_t column : columns_[line]) plannedLine.pieces.push_back(PieceOf(row, column));
      }
      record.closeUp = !options_.keepEmptyLines;
      if (export_) {
        // The export still says who the row is for, and where.
        const Contact contact = export_->ContactOf(row);
        const ContactPlan plan = PlanContactLabel(contact, options_.contact);
        record.who = AddresseeOfRow(row, &contact, &plan);
      } else {
        record.who = AddresseeOfRow(row, nullptr, nullptr);
      }
      break;
    case Mode::kContacts: {
      const Contact contact = export_->ContactOf(row);
      ContactPlan plan = PlanContactLabel(contact, options_.contact);
      const std::string named = "row " + std::to_string(row.number) + " (" + QuotedPart(contact.Name()) + ")";
      if (!plan.leftOut.empty()) {
        reports_.Add(ReportKind::kLeftOutContact, named + ": " + plan.leftOut + ", left out");
        return;
      }
      if (!plan.joined.empty()) reports_.Add(ReportKind::kLinesJoined, named + ": " + plan.joined);
      if (plan.noName)
        reports_.Add(ReportKind::kNoName,
                     "row " + std::to_string(row.number) + ": no name (its name columns are empty), so its label begins with the address");
      record.who = AddresseeOfRow(row, &contact, &plan);
      record.lines = std::move(plan.lines);
      record.closeUp = !options_.keepEmptyLines;
      break;
    }
  }
  labels_.Take(std::move(record));
}

void CsvImport::Finish(const std::string& source) {
  const CsvEnd end = reader_.Finish();
  if (end.unclosedRow != 0)
    throw Refusal(source + ": row " + std::to_string(end.unclosedRow) + ", column " + std::to_string(end.unclosedColumn) +
                  ": a quote opens a cell and is never closed, so the rest of the file would be that one cell");
  if (mode_ == Mode::kChosen && rows_ > 0) {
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
