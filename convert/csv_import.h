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

using LabelSink = std::function<void(const LabelRecord&)>;

class CsvImport {
 public:
  CsvImport(const CsvImportOptions& options, ImportReports& reports, Cp437Conversion& conversion, LabelSink sink);

  // The next part of the file's text (UTF-8). Throws Refusal when the first
  // row leaves --lines or the contact options without meaning.
  void Feed(std::string_view text);
  // The end of the file. Throws Refusal for a quote never closed.
  void Finish(const std::string& source);

  std::size_t rows() const { return rows_; }
  std::size_t labels() const { return labels_; }
  std::size_t labelsWithText() const { return labelsWithText_; }
  bool contacts() const { return mode_ == Mode::kContacts; }

 private:
  enum class Mode { kFirstFive, kChosen, kContacts };

  void TakeRow(const CsvRow& row);
  void TakeFirstRow(const CsvRow& row);
  void MakeLabel(const CsvRow& row);
  void Emit(const LabelRecord& label);

  const CsvImportOptions& options_;
  ImportReports& reports_;
  LabelLines lines_;
  LabelSink sink_;
  CsvReader reader_;
  Mode mode_ = Mode::kFirstFive;
  LineColumns columns_;
  std::optional<ContactExport> export_;
  std::size_t rows_ = 0;
  std::size_t labels_ = 0;
  std::size_t labelsWithText_ = 0;
  std::size_t widestRow_ = 0;
  bool firstRowTaken_ = false;
  // For the hint that another separator was meant.
  bool oneColumnOnly_ = true;
  bool otherSeparatorSeen_ = false;
};

}  // namespace korvan
