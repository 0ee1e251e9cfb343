#pragma once
// A file of addresses read into labels: a CSV file as spreadsheets write
// it, a recognised contact export, or a vCard file, told apart by what it
// holds, its character set decoded, every change reported. The import
// writes the labels into a list; the print command sends them to the
// printer.

#include <cstddef>
#include <functional>
#include <string>

#include "convert/csv_import.h"
#include "convert/refusal.h"

namespace korvan {

class ImportReports;

struct AddressFileOptions {
  std::string file;      // a path, or "-" for standard input
  std::string encoding;  // --encoding; empty: UTF-8, or what a byte-order mark says
  CsvImportOptions csv;
  std::string csvOptionGiven;  // the first option that only a CSV file takes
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
};

// Reads the whole file, each label to `sink` as it is made, and each change
// and what was found to `reports`. Throws Refusal for a file that cannot be
// read as addresses (nothing then was meant to be made of it), and
// RefusalAfterReports when no label has any text, or no contact the
// address asked for.
// `source` names the file in messages ("standard input", "a.csv").
AddressFileRead ReadAddressFile(const AddressFileOptions& options, const AddressBytes& next, const std::string& source,
                                ImportReports& reports, const LabelSink& sink);

}  // namespace korvan
