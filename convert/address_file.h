#pragma once
// A file of addresses read into labels: a CSV file as spreadsheets write
// it, a recognised contact export, or a vCard file, told apart by what it
// holds, its character set decoded, every change reported. The import
// writes the labels into a list; the print command sends them to the
// printer.

#include <cstddef>
#include <istream>
#include <set>
#include <string>

#include "convert/command_line.h"
#include "convert/csv_import.h"

namespace korvan {

class ImportReports;

// The options that say how an address file is read (the import's and the
// print command's alike), by name with their dashes.
extern const std::set<std::string> kAddressFileValueOptions;
extern const std::set<std::string> kAddressFileFlagOptions;

struct AddressFileOptions {
  std::string file;      // a path, or "-" for standard input
  std::string encoding;  // --encoding; empty: UTF-8, or what a byte-order mark says
  CsvImportOptions csv;
  std::string csvOptionGiven;  // the first option that only a CSV file takes
};

// The options of `parsed` that say how the file is read; the file itself is
// not set. Throws Refusal for one that cannot be used.
AddressFileOptions AddressFileOptionsOf(const ParsedArguments& parsed);

// The file's bytes a part at a time: the named file, or standard input for
// "-". Opened at once, so that a file that cannot be read is told before
// anything else is done. Throws Refusal.
class AddressFileInput {
 public:
  AddressFileInput(const std::string& name, std::istream& standardInput);
  ~AddressFileInput();
  AddressFileInput(const AddressFileInput&) = delete;
  AddressFileInput& operator=(const AddressFileInput&) = delete;

  // The next part of the file in `bytes`; false at its end. Throws Refusal.
  bool Next(std::string& bytes);
  // "standard input", or the file's name, for messages.
  std::string Source() const { return name_ == "-" ? "standard input" : name_; }

 private:
  static constexpr std::size_t kPart = 64 * 1024;
  std::string name_;
  std::istream& standardInput_;
  int fd_ = -1;
  bool owned_ = false;
};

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
AddressFileRead ReadAddressFile(const AddressFileOptions& options, AddressFileInput& input, ImportReports& reports,
                                const LabelSink& sink);

}  // namespace korvan
