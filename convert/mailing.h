#pragma once
// The tools of a mailing over the labels of an address file: who gets a
// label (--group), one label per household (--households), no label twice
// (--unique), and their order (--sort). Without the last three every label
// goes on as it is made; with them the labels are held (a few hundred
// bytes each) until the file has been read.

#include <cstddef>
#include <functional>
#include <string>
#include <deque>
#include <string_view>
#include <vector>

#include "convert/label_lines.h"

namespace korvan {

class ImportReports;

struct MailingOptions {
  std::vector<std::string> groups;  // --group: a contact in any of them, any case; empty: every one
  bool listGroups = false;          // --groups: the groups counted, no label made
  std::string groupColumn;          // --group-column: the CSV column of the groups
  enum class Households { kNone, kNames, kFamily };
  Households households = Households::kNone;  // --households, --households=family
  bool unique = false;                        // --unique
  enum class Order { kFile, kName, kPostcode, kColumn };
  Order order = Order::kFile;  // --sort
  std::string sortColumn;      // --sort COLUMN
  std::string copiesColumn;    // --copies-column (korvan print)

  bool HoldsLabels() const { return households != Households::kNone || unique || order != Order::kFile; }
};

// Who a label is for and where it goes, as far as the file says.
struct Addressee {
  // UTF-8. From the file's own fields where it has them (`namesKnown`: a
  // contact's, both empty when it has no name), else from the label's
  // first line (its last word the surname).
  std::string given, surname;
  bool namesKnown = false;
  // The address as compared for a household; empty: the label's lines
  // after the first.
  std::string addressKey;
  // The country's ISO letters, or the country as written where they are
  // not known; empty: the user's own. And the postal code.
  std::string country, postcode;
  bool postcodeKnown = false;  // the file says which field is the postal code
  std::string sortText;        // the cell of --sort COLUMN
};

// Text as compared for a household or a group: lower case by Unicode's
// rules, without blanks or punctuation ("4 Elm Rd." is "4elmrd").
std::string LooseKey(std::string_view utf8);

// The groups of a cell: Google's "* myContacts ::: Friends" at its :::,
// else at commas and semicolons, each trimmed, "* " (Google's own groups)
// taken off.
std::vector<std::string> SplitGroups(std::string_view cell);

// A key whose byte order is the order of the texts for a reader: the
// locale's collation (LC_ALL, LC_COLLATE, LANG) where it has one, else
// letters without their accents and case, then as written; runs of digits
// in the order of their numbers.
std::string CollationKey(std::string_view utf8);

class Mailing {
 public:
  using Emit = std::function<void(const LabelRecord& label, int copies)>;
  // `ownCountry`: ISO letters, or empty. `outputForm` turns UTF-8 into the
  // labels' form with nothing told (code page 437, or printable UTF-8);
  // `lines` tells the merged name lines that do not fit. `vcard`: the
  // records are contacts at lines of a vCard file, otherwise rows.
  Mailing(const MailingOptions& options, std::string ownCountry, bool vcard, LabelLines& lines, ImportReports& reports,
          Emit emit);

  // A label made, of the record at `source`.
  void Take(LabelRecord&& label, const Addressee& who, const Source& source, int copies);
  // The labels held, merged, left out and ordered as asked, given on.
  void Finish();

 private:
  // A label held, in few bytes: some hundreds each, so that 100,000 of
  // them stay well under 64 MB.
  struct Held {
    std::string lines;        // the label's five lines, each ended by \n
    std::string names;        // under --households, where the file names them: given \x1F surname, in the labels' form
    std::string surnameKey;   // under --households: the surname as compared
    std::string addressKey;   // under --households: the address as compared; empty: never merged
    std::string sortKey;      // under --sort
    std::size_t row = 0;      // of the record's Source
    int copies = 1;
    bool leftOut = false;     // merged into a household before it, or a repeat
    bool nameless = false;    // a contact without a name: of no family, and no part of a household's name
  };

  void MergeHouseholds();
  std::string HouseholdName(const std::vector<const Held*>& members) const;
  void LeaveOutRepeats();
  std::string Where(std::size_t row) const;

  const MailingOptions& options_;
  std::string ownCountry_;
  bool vcard_;
  LabelLines& lines_;
  ImportReports& reports_;
  Emit emit_;
  std::deque<Held> held_;  // a deque: no copy of them all as it grows
};

}  // namespace korvan
