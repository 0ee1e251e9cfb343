#pragma once
// A file of addresses read into labels: a CSV file as spreadsheets write
// it, a recognised contact export, or a vCard file, told apart by what it
// holds, its character set decoded, every change reported. The import
// writes the labels into a list; the print command sends them to the
// printer.

#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "console/unicode_label.h"
#include "convert/csv_import.h"
#include "convert/mailing.h"
#include "convert/refusal.h"
#include "files/label_record.h"

namespace korvan {

class ImportReports;

struct AddressFileOptions {
  std::string file;      // a path, or "-" for standard input
  std::string encoding;  // --encoding; empty: UTF-8, or what a byte-order mark says
  CsvImportOptions csv;
  MailingOptions mailing;
  std::string csvOptionGiven;  // the first option that only a CSV file takes
  // The labels go to a printer of Unicode text (the PDF label printer):
  // each reaches the sink as a UnicodeLabel, its letters as written, with
  // only the changes that a printed line needs (unicode_lines.h), each
  // told; no code page 437, and no report of the label's 35 characters.
  bool unicode = false;
};

// Where the labels go, each once it is made (under --households, --unique
// or --sort, once the whole file is read), with the copies its record asks
// for (--copies-column; else 1). The one of the form read is called.
struct AddressLabelSink {
  std::function<void(const LabelRecord& label, int copies)> label;          // code page 437
  std::function<void(const UnicodeLabel& label, int copies)> unicodeLabel;  // AddressFileOptions::unicode
};

// The file's bytes, a part at a time: false at its end. Its failures are
// its own to throw.
using AddressBytes = std::function<bool(std::string& bytes)>;

// A refusal that comes after the reading began: the reports made so far
// help to see why.
struct RefusalAfterReports {
  std::string why;
};

// What the reading made.
struct AddressFileRead {
  std::size_t labels = 0;
  std::size_t made = 0;     // rows or contacts read
  std::string madeOf;       // " row", " rows", " contact", " contacts"
  // Under --groups: each group with its rows or contacts, in order, and
  // those in none under "".
  std::vector<std::pair<std::string, std::size_t>> groups;
};

// Reads the whole file, each label to `sink`, and each change and what was
// found to `reports`. Throws Refusal for a file that cannot be read as
// addresses or an option it cannot take (nothing then was meant to be made
// of it), and RefusalAfterReports when no label has any text, no contact
// has the address asked for, or none is in the groups asked for.
// `source` names the file in messages ("standard input", "a.csv").
AddressFileRead ReadAddressFile(const AddressFileOptions& options, const AddressBytes& next, const std::string& source,
                                ImportReports& reports, const AddressLabelSink& sink);

}  // namespace korvan
