#include "convert/address_file.h"

#include <optional>

#include "convert/contact.h"
#include "convert/cp437_conversion.h"
#include "convert/import_reports.h"
#include "convert/input_kind.h"
#include "convert/line_places.h"
#include "convert/text_input.h"
#include "convert/vcard_import.h"

namespace korvan {

namespace {

constexpr std::string_view kEncodingHint = " (name the file's character set with --encoding, such as --encoding WINDOWS-1252)";

}  // namespace

AddressFileRead ReadAddressFile(const AddressFileOptions& options, const AddressBytes& next, const std::string& source,
                                ImportReports& reports, const LabelSink& sink) {
  std::string start, part;
  bool more = true;
  while (start.size() < kRecognisedFrom && (more = next(part))) start += part;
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
      while (more && (more = next(part))) vcard.Feed(partText(part, false));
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
    while (more && (more = next(part))) csv.Feed(partText(part, false));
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
