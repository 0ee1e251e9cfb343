#pragma once
// The CSV files that address books export, recognised by their first row:
// Google Contacts (its Google CSV of today, with First Name, Middle Name,
// Last Name, ..., Address 1 - Street, and the older one with Name, Given
// Name, ..., Group Membership), Outlook (the desktop program's and
// Outlook.com's: Business Street, Home Street, Other Street, ...) and
// Thunderbird (Display Name, Primary Email, Home Address, Work Address, ...;
// its English column titles). A row of such a file is a contact.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "convert/contact.h"
#include "convert/csv_table.h"

namespace korvan {

class ContactExport {
 public:
  // The export whose header row `names` is, or nothing.
  static std::optional<ContactExport> Recognise(const std::vector<std::string>& names);

  const std::string& Name() const { return name_; }
  // The columns that an address of the export needs and its header lacks
  // ("Home Postal Code"), and the header's columns of address parts that
  // no address reads ("Work Zip4"): a part of each address that does not
  // reach its label, told once.
  const std::vector<std::string>& MissingColumns() const { return missing_; }
  const std::vector<std::string>& UnreadColumns() const { return unread_; }
  // The column of the groups a contact is in (Google's Labels or Group
  // Membership, Outlook's Categories); 0 where the export has none.
  std::size_t GroupColumn() const { return groups_; }
  // The columns a contact is read from, ascending.
  std::vector<std::size_t> Columns() const;
  // The contact of a row, whose cells of Columns() are held.
  Contact ContactOf(const CsvRow& row) const;

 private:
  struct AddressColumns {
    ContactAddress::Kind kind = ContactAddress::Kind::kOther;
    std::size_t label = 0;  // a column that names the kind, where the export has one
    std::vector<std::size_t> street;
    std::size_t extended = 0, poBox = 0, locality = 0, region = 0, postalCode = 0, country = 0, formatted = 0;
    // The export's own titles of the parts, for telling one it lacks:
    // prefix + "City" ("Home City", "Address 1 - City").
    std::string prefix;
    const char* streetName = "Street";
    const char* regionName = "State";
    const char* postalCodeName = "Postal Code";
    const char* countryName = "Country";
  };

  std::string name_;
  std::size_t fullName_ = 0;
  std::array<std::size_t, 5> nameParts_{};  // prefix, given, additional, family, suffix
  std::size_t organisation_ = 0;
  std::size_t groups_ = 0;
  std::vector<AddressColumns> addresses_;
  std::vector<std::string> missing_, unread_;

  void CheckColumns(const std::vector<std::string>& names);
};

}  // namespace korvan
