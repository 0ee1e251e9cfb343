#include "convert/contact_exports.h"

#include <algorithm>

#include "console/text.h"
#include "convert/line_places.h"
#include "convert/mailing.h"

namespace korvan {
namespace {

// Columns by name in a header row: 0 for a name it lacks.
class Header {
 public:
  explicit Header(const std::vector<std::string>& names) {
    for (const std::string& name : names) keys_.push_back(HeaderKey(name));
  }
  std::size_t operator()(const std::string& name) const {
    const auto found = std::find(keys_.begin(), keys_.end(), HeaderKey(name));
    return found == keys_.end() ? 0 : static_cast<std::size_t>(found - keys_.begin()) + 1;
  }
  // The first of the names the header has.
  std::size_t Any(std::initializer_list<std::string> names) const {
    for (const std::string& name : names)
      if (const std::size_t found = (*this)(name)) return found;
    return 0;
  }
  bool HasAll(std::initializer_list<const char*> names) const {
    for (const char* name : names)
      if ((*this)(name) == 0) return false;
    return true;
  }

 private:
  std::vector<std::string> keys_;
};

Piece PieceOf(const CsvRow& row, std::size_t column) {
  Piece piece;
  piece.source = {row.number, column};
  if (column == 0) return piece;
  if (const CsvCell* cell = row.Cell(column)) {
    piece.text = cell->text;
    piece.charactersLeftOut = cell->charactersLeftOut;
  }
  return piece;
}

// Google's kind of an address, as its Label (or Type) column words it; a
// leading "* " marks the one it takes first.
void ReadLabel(const std::string& label, ContactAddress& address) {
  std::string key = HeaderKey(label);
  if (key.starts_with("* ")) {
    address.preferred = true;
    key = HeaderKey(key.substr(2));
  }
  if (key == "HOME") address.kind = ContactAddress::Kind::kHome;
  if (key == "WORK") address.kind = ContactAddress::Kind::kWork;
}

}  // namespace

std::optional<ContactExport> ContactExport::Recognise(const std::vector<std::string>& names) {
  const Header column(names);
  ContactExport found;
  if (column.HasAll({"First Name", "Last Name", "Phonetic First Name", "File As"}) ||
      column.HasAll({"Name", "Given Name", "Family Name", "Group Membership"})) {
    const bool older = column("Phonetic First Name") == 0;
    found.name_ = "Google Contacts";
    found.fullName_ = older ? column("Name") : 0;
    found.nameParts_ = older ? std::array<std::size_t, 5>{column("Name Prefix"), column("Given Name"), column("Additional Name"),
                                                        column("Family Name"), column("Name Suffix")}
                             : std::array<std::size_t, 5>{column("Name Prefix"), column("First Name"), column("Middle Name"),
                                                        column("Last Name"), column("Name Suffix")};
    found.organisation_ = older ? column("Organization 1 - Name") : column("Organization Name");
    // As many addresses as the export has columns for: Address 1, Address 2 ...
    for (int n = 1; n <= 20; ++n) {
      const std::string prefix = "Address " + std::to_string(n) + " - ";
      AddressColumns address;
      address.label = column(prefix + (older ? "Type" : "Label"));
      address.street = {column(prefix + "Street")};
      address.extended = column(prefix + "Extended Address");
      address.poBox = column(prefix + "PO Box");
      address.locality = column(prefix + "City");
      address.region = column(prefix + "Region");
      address.postalCode = column(prefix + "Postal Code");
      address.country = column(prefix + "Country");
      address.formatted = column(prefix + "Formatted");
      address.prefix = prefix;
      address.regionName = "Region";
      if (address.street[0] == 0 && address.locality == 0 && address.formatted == 0) break;
      found.addresses_.push_back(address);
    }
    found.groups_ = column.Any({"Labels", "Group Membership"});
    found.CheckColumns(names);
    return found;
  }
  if (column.HasAll({"First Name", "Last Name", "Display Name", "Primary Email", "Home Address", "Work Address"})) {
    found.name_ = "Thunderbird";
    found.fullName_ = column("Display Name");
    found.nameParts_ = {0, column("First Name"), 0, column("Last Name"), 0};
    found.organisation_ = column("Organization");
    for (const auto& [kind, prefix] : {std::pair{ContactAddress::Kind::kHome, "Home "}, std::pair{ContactAddress::Kind::kWork, "Work "}}) {
      AddressColumns address;
      address.kind = kind;
      const std::string p = prefix;
      address.street = {column(p + "Address"), column(p + "Address 2")};
      address.locality = column(p + "City");
      address.region = column(p + "State");
      address.postalCode = column.Any({p + "ZipCode", p + "Zip Code", p + "Postal Code"});
      address.country = column(p + "Country");
      address.prefix = p;
      address.streetName = "Address";
      address.postalCodeName = "ZipCode";
      found.addresses_.push_back(address);
    }
    found.CheckColumns(names);
    return found;
  }
  if (column.HasAll({"First Name", "Last Name", "Business Street", "Home Street"})) {
    found.name_ = "Outlook";
    found.nameParts_ = {column("Title"), column("First Name"), column("Middle Name"), column("Last Name"), column("Suffix")};
    found.organisation_ = column("Company");
    // The business address also under the words other programs write
    // for it ("Work City"), and the postal code under theirs ("ZipCode").
    struct Kind {
      ContactAddress::Kind kind;
      std::string prefix, alias;
    };
    for (const Kind& kind : {Kind{ContactAddress::Kind::kWork, "Business ", "Work "}, Kind{ContactAddress::Kind::kHome, "Home ", "Home "},
                             Kind{ContactAddress::Kind::kOther, "Other ", "Other "}}) {
      AddressColumns address;
      address.kind = kind.kind;
      const std::string& p = kind.prefix;
      const std::string& a = kind.alias;
      address.street = {column.Any({p + "Street", a + "Street"}), column.Any({p + "Street 2", a + "Street 2"}),
                        column.Any({p + "Street 3", a + "Street 3"})};
      address.poBox = column.Any({p + "Address PO Box", a + "Address PO Box"});
      address.locality = column.Any({p + "City", a + "City"});
      address.region = column.Any({p + "State", a + "State"});
      address.postalCode = column.Any({p + "Postal Code", p + "ZipCode", p + "Zip Code", p + "ZIP", a + "Postal Code",
                                       a + "ZipCode", a + "Zip Code", a + "ZIP"});
      address.country = column.Any({p + "Country/Region", p + "Country", a + "Country/Region", a + "Country"});
      address.prefix = p;
      address.countryName = "Country/Region";
      if (address.street[0] != 0 || address.locality != 0) found.addresses_.push_back(address);
    }
    found.groups_ = column("Categories");
    found.CheckColumns(names);
    return found;
  }
  return std::nullopt;
}

void ContactExport::CheckColumns(const std::vector<std::string>& names) {
  std::vector<std::size_t> read = Columns();
  for (const AddressColumns& address : addresses_) {
    // An address given only in its formatted form needs no parts.
    if (address.formatted != 0) continue;
    const std::pair<std::size_t, const char*> parts[] = {{address.street[0], address.streetName},
                                                         {address.locality, "City"},
                                                         {address.region, address.regionName},
                                                         {address.postalCode, address.postalCodeName},
                                                         {address.country, address.countryName}};
    for (const auto& [part, name] : parts)
      if (part == 0) missing_.push_back(address.prefix + name);
  }
  // A column of an address part that no address reads.
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (std::binary_search(read.begin(), read.end(), i + 1)) continue;
    const std::string key = HeaderKey(names[i]);
    for (const char* word : {"STREET", "CITY", "STATE", "ZIP", "POSTAL", "POSTCODE", "COUNTRY", "REGION", "PROVINCE", "TOWN", "PO BOX"})
      if (key.find(word) != std::string::npos) {
        unread_.push_back(names[i]);
        break;
      }
  }
}

std::vector<std::size_t> ContactExport::Columns() const {
  std::vector<std::size_t> columns = {fullName_, organisation_, groups_};
  columns.insert(columns.end(), nameParts_.begin(), nameParts_.end());
  for (const AddressColumns& address : addresses_) {
    columns.insert(columns.end(), address.street.begin(), address.street.end());
    columns.insert(columns.end(), {address.label, address.extended, address.poBox, address.locality, address.region,
                                   address.postalCode, address.country, address.formatted});
  }
  std::sort(columns.begin(), columns.end());
  columns.erase(std::unique(columns.begin(), columns.end()), columns.end());
  if (!columns.empty() && columns.front() == 0) columns.erase(columns.begin());
  return columns;
}

Contact ContactExport::ContactOf(const CsvRow& row) const {
  Contact contact;
  contact.source = {row.number, 0};
  contact.formattedName = PieceOf(row, fullName_);
  for (std::size_t part : nameParts_)
    if (part != 0) contact.nameParts.push_back(PieceOf(row, part));
  contact.givenName = TrimmedBlanks(PieceOf(row, nameParts_[1]).text);
  contact.familyName = TrimmedBlanks(PieceOf(row, nameParts_[3]).text);
  if (groups_ != 0) contact.groups = SplitGroups(PieceOf(row, groups_).text);
  contact.organisation = PieceOf(row, organisation_);
  for (const AddressColumns& columns : addresses_) {
    ContactAddress address;
    address.kind = columns.kind;
    address.source = {row.number, 0};
    if (columns.label != 0) ReadLabel(PieceOf(row, columns.label).text, address);
    for (std::size_t street : columns.street)
      if (street != 0) address.street.push_back(PieceOf(row, street));
    address.extended = PieceOf(row, columns.extended);
    address.poBox = PieceOf(row, columns.poBox);
    address.locality = PieceOf(row, columns.locality);
    address.region = PieceOf(row, columns.region);
    address.postalCode = PieceOf(row, columns.postalCode);
    address.country = PieceOf(row, columns.country);
    // Only the formatted form filled in: its lines are the address.
    if (address.Empty() && columns.formatted != 0) address.street = {PieceOf(row, columns.formatted)};
    contact.addresses.push_back(std::move(address));
  }
  return contact;
}

}  // namespace korvan
