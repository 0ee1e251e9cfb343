#include "convert/address_file.h"

#include "convert/address_labels.h"
#include "convert/contact.h"
#include "convert/import_reports.h"
#include "convert/input_kind.h"
#include "convert/text_input.h"
#include "convert/vcard_import.h"

namespace korvan {

namespace {

constexpr std::string_view kEncodingHint = " (name the file's character set with --encoding, such as --encoding WINDOWS-1252)";

// The options a vCard file cannot take.
void CheckVcardOptions(const AddressFileOptions& options, const std::string& source) {
  if (!options.csvOptionGiven.empty())
    throw Refusal(options.csvOptionGiven + " is for CSV files, and " + source + " is a vCard file");
}

// A note of the groups asked for and how many they chose.
std::string GroupsText(const std::vector<std::string>& groups) {
  std::string text;
  for (std::size_t i = 0; i < groups.size(); ++i) text += (i == 0 ? "" : i + 1 == groups.size() ? " or " : ", ") + Quoted(groups[i]);
  return text;
}

}  // namespace

AddressFileRead ReadAddressFile(const AddressFileOptions& options, const AddressBytes& next, const std::string& source,
                                ImportReports& reports, const AddressLabelSink& sink) {
  std::string start, part;
  bool more = true;
  while (start.size() < kRecognisedFrom && (more = next(part))) start += part;
  const InputKind kind = RecogniseInput(start, options.encoding);
  if (!kind.refusal.empty()) throw Refusal(source + " " + kind.refusal);
  if (!kind.byteOrderMark.empty()) reports.Note(source + ": read as " + kind.byteOrderMark + ", as its byte-order mark says");
  const bool vcard = kind.format == InputKind::Format::kVcard;
  if (vcard) CheckVcardOptions(options, source);

  TextDecoder decoder(kind.encoding);
  // A vCard in no character set named is read as it stands (its values
  // are checked, each in its own CHARSET); everything else through the
  // decoder, into UTF-8.
  const bool decoded = !kind.encoding.empty() || !vcard;
  std::string text;
  bool first = true;
  auto partText = [&](std::string_view bytes, bool last) -> std::string_view {
    const bool wasFirst = first;
    first = false;
    if (!decoded) return wasFirst && bytes.starts_with("\xEF\xBB\xBF") ? bytes.substr(3) : bytes;
    text.clear();
    if (!(last ? decoder.Finish(text) : decoder.Decode(bytes, text)))
      throw Refusal(source + ": " + decoder.problem() + (kind.encoding.empty() ? std::string(kEncodingHint) : ""));
    return text;
  };
  // The whole file through a reader, a part at a time.
  auto readAll = [&](auto& reader) {
    reader.Feed(partText(start, false));
    while (more && (more = next(part))) reader.Feed(partText(part, false));
    reader.Feed(partText({}, true));
  };

  const ContactLabelOptions& contact = options.csv.contact;
  AddressLabels labels(options, vcard, reports, sink);
  AddressFileRead read;
  bool contacts = vcard;
  if (vcard) {
    reports.Note(source + " is a vCard file: " + ContactLabelsText(contact));
    reports.Note("the address of each contact: " + AddressChoiceText(contact.address));
    VcardImport reader(options, decoded, reports, labels);
    try {
      readAll(reader);
      reader.Finish();
    } catch (const Refusal& refusal) {
      if (refusal.why().starts_with(source)) throw;
      throw Refusal(source + ": " + refusal.why() + (options.encoding.empty() ? std::string(kEncodingHint) : ""));
    }
    read.made = reader.contacts();
    read.madeOf = read.made == 1 ? " contact" : " contacts";
  } else {
    CsvImport reader(options, reports, labels);
    readAll(reader);
    reader.Finish(source);
    read.made = reader.rows();
    read.madeOf = read.made == 1 ? " row" : " rows";
    contacts = reader.contacts();
  }
  labels.Finish();
  read.labels = labels.labels();
  const MailingOptions& mailing = options.mailing;
  if (mailing.listGroups) {
    read.groups = labels.Groups();
    return read;
  }
  const std::string records = vcard ? "contact" : "row";
  if (!mailing.groups.empty()) {
    reports.Note("--group " + GroupsText(mailing.groups) + ": " + std::to_string(labels.chosen()) + " of " +
                 std::to_string(labels.chosen() + labels.notChosen()) + " " + records + "s chosen");
    if (labels.chosen() == 0 && read.made > 0)
      throw RefusalAfterReports{"no " + records + " is in the group " + GroupsText(mailing.groups) +
                                ": no label to make (--groups lists the groups of the file)"};
  }
  const bool considered = mailing.groups.empty() ? read.made > 0 : labels.chosen() > 0;
  if (contacts && considered && labels.records() == 0)
    throw RefusalAfterReports{"no contact has " + AddressChoiceText(contact.address) + ": no label to make"};
  if (read.labels > 0 && labels.labelsWithText() == 0)
    throw RefusalAfterReports{"every label came out empty" +
                              (options.csv.places ? ": the columns of --lines " + options.csv.linesText + " hold nothing"
                                                  : std::string())};
  return read;
}

}  // namespace korvan
