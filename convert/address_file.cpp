#include "convert/address_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <optional>

#include "convert/contact.h"
#include "convert/cp437_conversion.h"
#include "convert/import_reports.h"
#include "convert/input_kind.h"
#include "convert/line_places.h"
#include "convert/text_input.h"
#include "convert/vcard_import.h"

namespace korvan {

const std::set<std::string> kAddressFileValueOptions = {"--separator", "--lines", "--encoding", "--address",
                                                        "--country"};
const std::set<std::string> kAddressFileFlagOptions = {"--header", "--trim", "--keep-empty-lines", "--org"};

namespace {

constexpr std::string_view kEncodingHint = " (name the file's character set with --encoding, such as --encoding WINDOWS-1252)";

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
  return options;
}

AddressFileInput::AddressFileInput(const std::string& name, std::istream& standardInput)
    : name_(name), standardInput_(standardInput) {
  if (name_ == "-") {
    // The process's own standard input is read as a descriptor, so that a
    // failing read is told as one.
    if (&standardInput_ == &std::cin) fd_ = STDIN_FILENO;
    return;
  }
  do {
    fd_ = open(name_.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  } while (fd_ < 0 && errno == EINTR);
  if (fd_ < 0) throw Refusal("cannot read " + name_ + ": " + std::strerror(errno));
  owned_ = true;
}

AddressFileInput::~AddressFileInput() {
  if (owned_) close(fd_);
}

bool AddressFileInput::Next(std::string& bytes) {
  bytes.resize(kPart);
  if (fd_ < 0) {
    standardInput_.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(standardInput_.gcount()));
    if (standardInput_.bad()) throw Refusal("cannot read standard input");
    return !bytes.empty();
  }
  for (;;) {
    const ssize_t got = read(fd_, bytes.data(), bytes.size());
    if (got >= 0) {
      bytes.resize(static_cast<std::size_t>(got));
      return got > 0;
    }
    if (errno != EINTR) throw Refusal("cannot read " + Source() + ": " + std::strerror(errno));
  }
}

AddressFileRead ReadAddressFile(const AddressFileOptions& options, AddressFileInput& input, ImportReports& reports,
                                const LabelSink& sink) {
  const std::string source = input.Source();
  std::string start, part;
  bool more = true;
  while (start.size() < kRecognisedFrom && (more = input.Next(part))) start += part;
  const InputKind kind = RecogniseInput(start, options.encoding);
  if (!kind.refusal.empty()) throw Refusal(source + " " + kind.refusal);
  if (!kind.byteOrderMark.empty()) reports.Note(source + ": read as " + kind.byteOrderMark + ", as its byte-order mark says");

  Cp437Conversion conversion;
  TextDecoder decoder(kind.encoding);
  const bool decoded = !kind.encoding.empty() || kind.format == InputKind::Format::kCsv;
  std::string text;
  // Each part of the file as the reader takes it: UTF-8 through the
  // decoder, or, for a vCard in no character set named, as it stands (its
  // values are checked, each in its own CHARSET).
  auto partText = [&](std::string_view bytes, bool last) -> std::string_view {
    if (!decoded) return bytes;
    text.clear();
    if (!(last ? decoder.Finish(text) : decoder.Decode(bytes, text)))
      throw Refusal(source + ": " + decoder.problem() + (kind.encoding.empty() ? std::string(kEncodingHint) : ""));
    return text;
  };

  AddressFileRead read;
  std::size_t labelsWithText = 0;
  const ContactLabelOptions& contact = options.csv.contact;
  if (kind.format == InputKind::Format::kVcard) {
    if (!options.csvOptionGiven.empty())
      throw Refusal(options.csvOptionGiven + " is for CSV files, and " + source + " is a vCard file");
    reports.Note(source + " is a vCard file: " + ContactLabelsText(contact));
    reports.Note("the address of each contact: " + AddressChoiceText(contact.address));
    VcardImport vcard(contact, options.encoding, decoded, reports, conversion, sink);
    try {
      std::string_view first = partText(start, false);
      if (!decoded && first.starts_with("\xEF\xBB\xBF")) first.remove_prefix(3);
      vcard.Feed(first);
      while (more && (more = input.Next(part))) vcard.Feed(partText(part, false));
      vcard.Feed(partText({}, true));
      vcard.Finish();
    } catch (const Refusal& refusal) {
      if (refusal.why().starts_with(source)) throw;
      throw Refusal(source + ": " + refusal.why() + (options.encoding.empty() ? std::string(kEncodingHint) : ""));
    }
    read.labels = vcard.labels();
    labelsWithText = vcard.labelsWithText();
    read.made = vcard.contacts();
    read.madeOf = read.made == 1 ? " contact" : " contacts";
    if (read.made > 0 && read.labels == 0)
      throw RefusalAfterReports{"no contact has " + AddressChoiceText(contact.address) + ": no label to make"};
  } else {
    CsvImport csv(options.csv, reports, conversion, sink);
    csv.Feed(partText(start, false));
    while (more && (more = input.Next(part))) csv.Feed(partText(part, false));
    csv.Feed(partText({}, true));
    csv.Finish(source);
    read.labels = csv.labels();
    labelsWithText = csv.labelsWithText();
    read.made = csv.rows();
    read.madeOf = read.made == 1 ? " row" : " rows";
    if (csv.contacts() && read.made > 0 && read.labels == 0)
      throw RefusalAfterReports{"no contact has " + AddressChoiceText(contact.address) + ": no label to make"};
  }
  if (read.labels > 0 && labelsWithText == 0)
    throw RefusalAfterReports{"every label came out empty" +
                              (options.csv.places ? ": the columns of --lines " + options.csv.linesText + " hold nothing"
                                                  : std::string())};
  return read;
}

}  // namespace korvan
