#pragma once
// A contact of an address book (a vCard, a row of a contact export) and the
// label made of it: the name, the organisation where asked, the street lines
// of one address, the town line as that country writes it on an envelope,
// then the country unless it is the user's own.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "convert/label_lines.h"

namespace korvan {

struct ContactAddress {
  enum class Kind { kOther, kHome, kWork };
  Kind kind = Kind::kOther;
  bool preferred = false;  // TYPE=PREF, a PREF parameter, or the export's own mark
  int preference = 0;      // PREF=1 to 100 (1 most preferred); 0 when none is given
  std::vector<Piece> street;  // its lines
  Piece extended, poBox, locality, region, postalCode, country;
  std::string countryCode;  // ISO 3166 letters where the source gives them, such as Apple's X-ABADR
  Source source;

  bool Empty() const;
};

struct Contact {
  Source source;  // the row, or the line of BEGIN:VCARD
  Piece formattedName;
  std::vector<Piece> nameParts;  // prefix, given, additional, family, suffix: the name put together
  Piece organisation;
  std::vector<ContactAddress> addresses;
  std::size_t addressesLeftOut = 0;  // past kAddressesAtMost
  // Outlook's X-MS-OL-DEFAULT-POSTAL-ADDRESS: the kind of its mailing address.
  std::optional<ContactAddress::Kind> defaultPostal;
  // The given and family name where the file says which is which (vCard N,
  // an export's name columns), UTF-8; empty where it does not.
  std::string givenName, familyName;
  // The groups or categories it is in (vCard CATEGORIES, an export's
  // group column), as written.
  std::vector<std::string> groups;

  static constexpr std::size_t kAddressesAtMost = 16;
  // The name as the label shows it, UTF-8: FN, else the parts of N.
  std::string Name() const;
};

enum class AddressChoice { kDefault, kHome, kWork, kPreferred };

struct ContactLabelOptions {
  AddressChoice address = AddressChoice::kDefault;
  bool organisation = false;  // --org
  std::string ownCountry;     // --country, or the locale's; empty when unknown
  bool keepEmptyLines = false;
};

// The planned lines of a contact's label, or why it is left out.
struct ContactPlan {
  std::vector<PlannedLine> lines;  // at most five
  std::string leftOut;             // empty, or why no label is made
  std::string joined;              // empty, or how lines were joined to fit five
  bool noName = false;             // FN, N and the organisation are all empty: the label has no name line
  // The address the label is of (null when left out), and the ISO letters
  // of its country: its own country field's, else those Apple's X-ABADR
  // gives, else the user's own for an address without a country; empty
  // when not known.
  const ContactAddress* address = nullptr;
  std::string countryCode;
};

// Precondition: the contact's text is UTF-8.
ContactPlan PlanContactLabel(const Contact& contact, const ContactLabelOptions& options);

// Text without the spaces and tabs around it.
std::string TrimmedBlanks(std::string_view text);

// The ISO 3166 letters of a country as an address or the user writes it
// ("USA", "Deutschland", "de"), for the countries whose envelope form is
// known; empty otherwise.
std::string CountryCode(const std::string& country);

// The user's own country from the locale's settings (LC_ALL, LC_ADDRESS,
// LANG: de_DE.UTF-8 gives DE); empty for C and POSIX.
std::string LocaleCountry();

// What a contact's label is made of, for the line that tells how a file is read.
std::string ContactLabelsText(const ContactLabelOptions& options);

// How the label tells the address chosen: "the preferred one, else the first".
std::string AddressChoiceText(AddressChoice choice);

}  // namespace korvan
