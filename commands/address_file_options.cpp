#include "commands/address_file_options.h"

#include <optional>

#include "convert/contact.h"
#include "convert/line_places.h"
#include "convert/text_input.h"

namespace korvan {

const std::set<std::string> kAddressFileValueOptions = {"--separator", "--lines", "--encoding", "--address",
                                                        "--country"};
const std::set<std::string> kAddressFileFlagOptions = {"--header", "--trim", "--keep-empty-lines", "--org"};


AddressFileOptions AddressFileOptionsOf(const ParsedArguments& parsed) {
  AddressFileOptions options;
  CsvImportOptions& csv = options.csv;
  csv.header = parsed.flags.contains("--header");
  csv.format.trimSpaces = parsed.flags.contains("--trim");
  csv.keepEmptyLines = parsed.flags.contains("--keep-empty-lines");
  csv.contact.keepEmptyLines = csv.keepEmptyLines;
  for (const char* option : {"--header", "--trim"})
    if (parsed.flags.contains(option) && options.csvOptionGiven.empty()) options.csvOptionGiven = option;
  if (const auto found = parsed.values.find("--separator"); found != parsed.values.end()) {
    const std::optional<char> separator = ParseSeparator(found->second);
    if (!separator) throw Refusal("--separator " + Quoted(found->second) + ": give one character, such as ; or tab");
    csv.format.separator = *separator;
    if (options.csvOptionGiven.empty()) options.csvOptionGiven = "--separator";
  }
  if (const auto found = parsed.values.find("--lines"); found != parsed.values.end()) {
    csv.linesText = found->second;
    csv.places = ParseLinePlaces(found->second);
    // Numbers are checked at once; names, and what may be letters, once the
    // first row is read, which may be a header.
    for (const LinePlace& place : *csv.places)
      for (const std::string& column : place.columns)
        if (column.find_first_not_of("0123456789") == std::string::npos && ColumnNumber(column) == 0)
          throw Refusal("--lines " + found->second + ": " + Quoted(column) + " is not a column number or letter");
    options.csvOptionGiven = "--lines";
  }
  if (const auto found = parsed.values.find("--encoding"); found != parsed.values.end()) {
    options.encoding = found->second;
    if (!KnownEncoding(options.encoding))
      throw Refusal("--encoding " + Quoted(options.encoding) + ": unknown character set (iconv -l lists them)");
  }
  ContactLabelOptions& contact = csv.contact;
  contact.organisation = parsed.flags.contains("--org");
  if (contact.organisation) csv.contactOptionGiven = "--org";
  if (const auto found = parsed.values.find("--address"); found != parsed.values.end()) {
    const std::string& which = found->second;
    if (which == "home") {
      contact.address = AddressChoice::kHome;
    } else if (which == "work") {
      contact.address = AddressChoice::kWork;
    } else if (which == "pref" || which == "preferred") {
      contact.address = AddressChoice::kPreferred;
    } else {
      throw Refusal("--address " + Quoted(which) + ": give home, work or pref");
    }
    if (csv.contactOptionGiven.empty()) csv.contactOptionGiven = "--address";
  }
  contact.ownCountry = LocaleCountry();
  if (const auto found = parsed.values.find("--country"); found != parsed.values.end()) {
    contact.ownCountry = found->second;
    if (csv.contactOptionGiven.empty()) csv.contactOptionGiven = "--country";
  }
  return options;
}

}  // namespace korvan
