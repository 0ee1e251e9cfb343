#include "commands/address_file_options.h"

#include <optional>

#include "convert/contact.h"
#include "convert/line_places.h"
#include "convert/text_input.h"

namespace korvan {

const std::set<std::string> kAddressFileValueOptions = {"--separator", "--lines",      "--encoding",     "--address",
                                                        "--country",   "--group",      "--group-column", "--sort",
                                                        "--copies-column"};
const std::set<std::string> kAddressFileFlagOptions = {"--header", "--trim", "--keep-empty-lines", "--org", "--groups", "--unique"};
const std::set<std::string> kAddressFileOptionalValueOptions = {"--households"};

namespace {

// --group, --groups, --households, --unique and --sort.
void ReadMailingOptions(const ParsedArguments& parsed, AddressFileOptions& options) {
  MailingOptions& mailing = options.mailing;
  if (const auto found = parsed.allValues.find("--group"); found != parsed.allValues.end()) {
    for (const std::string& group : found->second) {
      if (group.find_first_not_of(" \t") == std::string::npos) throw Refusal("--group needs the name of a group");
      mailing.groups.push_back(group);
    }
  }
  mailing.listGroups = parsed.flags.contains("--groups");
  if (mailing.listGroups && !mailing.groups.empty()) throw Refusal("--group and --groups: give one of them");
  if (const auto found = parsed.values.find("--group-column"); found != parsed.values.end()) {
    mailing.groupColumn = found->second;
    if (options.csvOptionGiven.empty()) options.csvOptionGiven = "--group-column";
  }
  if (parsed.flags.contains("--households")) mailing.households = MailingOptions::Households::kNames;
  if (const auto found = parsed.values.find("--households"); found != parsed.values.end()) {
    if (found->second != "family") throw Refusal("--households=" + Quoted(found->second) + ": give --households or --households=family");
    mailing.households = MailingOptions::Households::kFamily;
  }
  mailing.unique = parsed.flags.contains("--unique");
  if (const auto found = parsed.values.find("--sort"); found != parsed.values.end()) {
    const std::string& order = found->second;
    if (order == "name") {
      mailing.order = MailingOptions::Order::kName;
    } else if (order == "postcode") {
      mailing.order = MailingOptions::Order::kPostcode;
    } else if (order.find_first_not_of(" \t") == std::string::npos) {
      throw Refusal("--sort needs name, postcode or a column's name");
    } else {
      mailing.order = MailingOptions::Order::kColumn;
      mailing.sortColumn = order;
      if (options.csvOptionGiven.empty()) options.csvOptionGiven = "--sort " + Quoted(order) + " (a column)";
    }
  }
  if (const auto found = parsed.values.find("--copies-column"); found != parsed.values.end()) {
    mailing.copiesColumn = found->second;
    if (options.csvOptionGiven.empty()) options.csvOptionGiven = "--copies-column";
  }
}

}  // namespace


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
  ReadMailingOptions(parsed, options);
  return options;
}

}  // namespace korvan
