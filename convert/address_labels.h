#pragma once
// The steps every row or contact of an address file takes on its way to a
// label, whatever the file: chosen by its groups (--group, or counted for
// --groups), its copies read (--copies-column), its lines made (code page
// 437 or Unicode), and through the mailing tools (--households, --unique,
// --sort) to the sink.

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "convert/address_file.h"
#include "convert/contact.h"
#include "convert/cp437_conversion.h"
#include "convert/label_lines.h"
#include "convert/mailing.h"

namespace korvan {

class ImportReports;

// A row or contact with its label planned.
struct AddressRecord {
  Source source;  // the row, or the line of BEGIN:VCARD
  std::vector<PlannedLine> lines;
  bool closeUp = false;
  Addressee who;
  std::string copies;  // the cell of --copies-column
  bool copiesGiven = false;
};

// Who a contact's label is for: its names, the address planned, its
// country and postal code.
Addressee AddresseeOf(const Contact& contact, const ContactPlan& plan);

class AddressLabels {
 public:
  // `vcard`: the records are the contacts of a vCard file, otherwise rows.
  AddressLabels(const AddressFileOptions& options, bool vcard, ImportReports& reports, const AddressLabelSink& sink);

  // Whether a record in `groups` is chosen; under --groups each is
  // counted, and none is.
  bool Chosen(const std::vector<std::string>& groups);
  void Take(AddressRecord&& record);
  // The end of the file: the labels held go on.
  void Finish();

  std::size_t records() const { return records_; }  // taken, whatever became of them
  std::size_t labels() const { return labels_; }
  std::size_t labelsWithText() const { return labelsWithText_; }
  std::size_t chosen() const { return chosen_; }
  std::size_t notChosen() const { return notChosen_; }
  // Under --groups: each group as first written, with its records, and
  // the records in none (under the name "").
  std::vector<std::pair<std::string, std::size_t>> Groups() const;

 private:
  void Emit(const LabelRecord& label, int copies);

  const AddressFileOptions& options_;
  bool vcard_;
  ImportReports& reports_;
  const AddressLabelSink& sink_;
  Cp437Conversion conversion_;
  LabelLines lines_;
  Mailing mailing_;
  std::vector<std::string> groupKeys_;  // of --group
  std::vector<std::pair<std::string, std::size_t>> groups_;
  std::vector<std::string> groupsFound_;  // the keys of groups_
  std::size_t ungrouped_ = 0;
  std::size_t records_ = 0, labels_ = 0, labelsWithText_ = 0, chosen_ = 0, notChosen_ = 0;
};

}  // namespace korvan
