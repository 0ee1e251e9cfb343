#pragma once
// The rows of a CSV file into labels: the first five columns as the five
// lines, the columns --lines chooses (by number, letter or header name), or
// the contacts of a recognised address book export, one label a row.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "convert/contact.h"
#include "convert/contact_exports.h"
#include "convert/csv_table.h"
#include "convert/label_lines.h"
#include "convert/line_places.h"
#include "convert/mailing.h"

namespace korvan {

class Cp437Conversion;
class ImportReports;

struct CsvImportOptions {
  CsvFormat format;
  bool header = false;  // --header
  bool keepEmptyLines = false;
  std::optional<std::vector<LinePlace>> places;  // --lines
  std::string linesText;                         // --lines as written, for messages
  ContactLabelOptions contact;
  std::string contactOptionGiven;  // the first of --org, --address, --country given, or empty
};

struct AddressFileOptions;
class AddressLabels;

class CsvImport {
 public:
  CsvImport(const AddressFileOptions& options, ImportReports& reports, AddressLabels& labels);

  // The next part of the file's text (UTF-8). Throws Refusal when the first
  // row leaves --lines or the contact options without meaning.
  void Feed(std::string_view text);
  // The end of the file. Throws Refusal for a quote never closed.
  void Finish(const std::string& source);

  std::size_t rows() const { return rows_; }
  bool contacts() const { return mode_ == Mode::kContacts; }

 private:
  enum class Mode { kFirstFive, kChosen, kContacts };

  void TakeRow(const CsvRow& row);
  void TakeFirstRow(const CsvRow& row);
  void FindOptionColumns(const std::vector<std::string>* header);
  void Hold(std::vector<std::size_t> columns);
  void MakeLabel(const CsvRow& row);
  std::vector<PlannedLine> FirstFive(const CsvRow& row);
  Addressee AddresseeOfRow(const CsvRow& row, const Contact* contact, const ContactPlan* plan) const;

  const CsvImportOptions& options_;
  const MailingOptions& mailing_;
  ImportReports& reports_;
  AddressLabels& labels_;
  CsvReader reader_;
  Mode mode_ = Mode::kFirstFive;
  LineColumns columns_;
  std::optional<ContactExport> export_;
  // The columns of --group-column (or the export's groups), --sort COLUMN
  // and --copies-column; 0 for none.
  std::size_t groupColumn_ = 0, sortColumn_ = 0, copiesColumn_ = 0;
  std::size_t rows_ = 0;
  std::size_t widestRow_ = 0;
  bool firstRowTaken_ = false;
  // For the hint that another separator was meant.
  bool oneColumnOnly_ = true;
  bool otherSeparatorSeen_ = false;
};

}  // namespace korvan
