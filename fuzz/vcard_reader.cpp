// The vCard reader, and the labels made of what it reads, over arbitrary
// bytes, with a value bound that the inputs reach (8 to 1,024 bytes, as the
// choice byte says).
//
// Properties: the file read whole and read in two parts split anywhere
// gives the same contacts; a refusal (a value not in its character set)
// comes the same both ways; no contact holds more than the bounded number
// of addresses or groups, nor a value or component past the bound; every
// label made of a contact has five lines of at most 255 characters and no
// byte below 20h nor 7Fh.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "convert/contact.h"
#include "convert/cp437_conversion.h"
#include "convert/import_reports.h"
#include "convert/label_lines.h"
#include "convert/refusal.h"
#include "convert/vcard_reader.h"
#include "fuzz/fed_in_parts.h"
#include "fuzz/fuzz_check.h"

namespace korvan {
namespace {

struct Read {
  std::vector<Contact> contacts;
  std::size_t notRead = 0;
  std::size_t nested = 0;
  std::string refusal;
};

// Contacts as text, so that two readings compare.
std::string Shown(const Contact& contact) {
  std::string text = contact.Name() + "|" + contact.organisation.text + "|" + std::to_string(contact.formattedName.charactersLeftOut);
  for (const std::string& group : contact.groups) text += "#" + group;
  for (const ContactAddress& address : contact.addresses) {
    text += "|" + std::to_string(static_cast<int>(address.kind)) + std::to_string(address.preference);
    for (const Piece& street : address.street) text += ":" + street.text + "+" + std::to_string(street.charactersLeftOut);
    for (const Piece* piece : {&address.locality, &address.region, &address.postalCode, &address.country})
      text += ":" + piece->text + "+" + std::to_string(piece->charactersLeftOut);
  }
  return text;
}

Read ReadAll(const std::string& bytes, std::size_t split, bool textIsUtf8, std::size_t bound) {
  Read read;
  VcardReader reader(textIsUtf8 ? "ISO-8859-1" : "", textIsUtf8,
                     {[&read](Contact&& contact, bool) { read.contacts.push_back(std::move(contact)); },
                      [&read](std::string&&) { ++read.notRead; }, [&read](std::string&&) { ++read.nested; }},
                     bound);
  try {
    fuzz::FeedInTwo(bytes, split, [&reader](std::string_view part) { reader.Feed(part); });
    reader.Finish();
  } catch (const Refusal& refusal) {
    read.refusal = refusal.why();
  }
  return read;
}

// A piece holds at most its bound, four times over for what decoding a
// character set may make of it.
bool Bounded(const Piece& piece, std::size_t bound) { return piece.text.size() <= 4 * bound + 16; }

}  // namespace
}  // namespace korvan

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace korvan;
  fuzz::Bytes in(data, size);
  const std::uint8_t choice = in.Next();
  const std::size_t bound = std::size_t{8} << ((in.Next() >> 5) & 7);
  const std::string bytes = in.Rest();
  const bool textIsUtf8 = (choice & 1) != 0;
  const Read whole = ReadAll(bytes, bytes.size(), textIsUtf8, bound);
  const Read split = ReadAll(bytes, fuzz::SplitPoint(choice, bytes.size()), textIsUtf8, bound);
  KORVAN_CHECK(whole.refusal == split.refusal, "a refusal comes wherever the file is split");
  if (whole.refusal.empty()) {
    KORVAN_CHECK(whole.contacts.size() == split.contacts.size() && whole.notRead == split.notRead && whole.nested == split.nested,
                 "the same contacts and reports wherever the file is split");
    for (std::size_t i = 0; i < whole.contacts.size(); ++i)
      KORVAN_CHECK(Shown(whole.contacts[i]) == Shown(split.contacts[i]), "the same contact wherever the file is split");
  }
  Cp437Conversion conversion;
  ImportReports reports;
  LabelLines lines(conversion, reports);
  for (const Contact& contact : whole.contacts) {
    KORVAN_CHECK(contact.addresses.size() <= Contact::kAddressesAtMost, "a contact holds a bounded number of addresses");
    KORVAN_CHECK(contact.groups.size() <= VcardReader::kGroupsAtMost, "a contact holds a bounded number of groups");
    KORVAN_CHECK(Bounded(contact.formattedName, bound), "a value is held only up to its bound");
    for (const Piece& part : contact.nameParts) KORVAN_CHECK(Bounded(part, bound), "a component is held only up to its bound");
    for (const ContactAddress& address : contact.addresses) {
      for (const Piece* piece : {&address.poBox, &address.extended, &address.locality, &address.region, &address.postalCode,
                                 &address.country})
        KORVAN_CHECK(Bounded(*piece, bound), "a component of an address is held only up to its bound");
      for (const Piece& street : address.street)
        KORVAN_CHECK(Bounded(street, bound), "a street is held only up to its bound");
    }
    for (AddressChoice which : {AddressChoice::kDefault, AddressChoice::kHome, AddressChoice::kPreferred}) {
      ContactLabelOptions options;
      options.address = which;
      options.organisation = (choice & 2) != 0;
      const ContactPlan plan = PlanContactLabel(contact, options);
      KORVAN_CHECK(plan.lines.size() <= 5, "a contact plans at most five lines");
      if (!plan.leftOut.empty()) continue;
      for (const LabelLine& line : lines.Make(plan.lines, true)) {
        KORVAN_CHECK(line.size() <= LabelLines::kLongestLine, "a label line holds at most 255 characters");
        for (char c : line)
          KORVAN_CHECK(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F, "no control code is stored from outside text");
      }
    }
  }
  return 0;
}
