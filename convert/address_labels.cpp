/*
 * Takes each planned record through choice by group, the reading of its copies, the making of its
 * lines and the mailing tools, which hand finished labels back to Emit for the sink. The caller
 * asks Chosen first and gives the record to Take, then calls Finish once at the end, since labels
 * may be held until then. The counters kept along the way let the caller tell apart records not
 * chosen, records taken and labels without text.
 */
#include "convert/address_labels.h"

#include <algorithm>
#include <charconv>

#include "convert/import_reports.h"

namespace korvan {
namespace {

constexpr int kMostCopies = 32767;

// The keys run together with no separator, so the same text divided differently among these fields
// gives the same key.
std::string Joined(std::initializer_list<const Piece*> pieces) {
  std::string key;
  for (const Piece* piece : pieces) key += LooseKey(piece->text);
  return key;
}

}  // namespace

Addressee AddresseeOf(const Contact& contact, const ContactPlan& plan) {
  Addressee who;
  who.namesKnown = true;
  if (!TrimmedBlanks(contact.familyName).empty()) {
    who.given = TrimmedBlanks(contact.givenName);
    who.surname = TrimmedBlanks(contact.familyName);
  } else {
    // The name as the label shows it, its last word the surname.
    const std::string name = TrimmedBlanks(contact.Name());
    // "Anna Maria Berg" gives the surname "Berg" and the given names "Anna Maria"; a single word
    // is all surname.
    const std::size_t space = name.find_last_of(' ');
    who.surname = space == std::string::npos ? name : name.substr(space + 1);
    who.given = space == std::string::npos ? "" : TrimmedBlanks(name.substr(0, space));
  }
  // With no address planned, only the names are filled in, and postcodeKnown is not set.
  if (plan.address == nullptr) return who;
  const ContactAddress& address = *plan.address;
  who.country = !plan.countryCode.empty() ? plan.countryCode : LooseKey(address.country.text);
  who.postcode = TrimmedBlanks(address.postalCode.text);
  who.postcodeKnown = true;
  // The street lines, the town line and the country, loosely.
  std::string street = Joined({&address.extended, &address.poBox});
  for (const Piece& line : address.street) street += LooseKey(line.text);
  // The separator keeps street, town and country apart, so the end of one cannot pass for the
  // start of the next.
  who.addressKey = street + '\x1F' + Joined({&address.locality, &address.region, &address.postalCode}) + '\x1F' + who.country;
  return who;
}

// The callback keeps this, and options and sink are held by reference: the object must stay where
// it was built, and both must outlive it. conversion_ and lines_ are declared before mailing_
// because each is handed to a later member.
AddressLabels::AddressLabels(const AddressFileOptions& options, bool vcard, ImportReports& reports, const AddressLabelSink& sink)
    : options_(options),
      vcard_(vcard),
      reports_(reports),
      sink_(sink),
      lines_(conversion_, reports, options.unicode),
      mailing_(options.mailing, CountryCode(options.csv.contact.ownCountry), vcard, lines_, reports,
               [this](const LabelRecord& label, int copies) { Emit(label, copies); }) {
  for (const std::string& group : options.mailing.groups) groupKeys_.push_back(LooseKey(group));
}

bool AddressLabels::Chosen(const std::vector<std::string>& groups) {
  const MailingOptions& mailing = options_.mailing;
  if (mailing.listGroups) {
    if (groups.empty()) ++ungrouped_;
    std::vector<std::string> counted;  // a group written twice counts once
    for (const std::string& group : groups) {
      const std::string key = LooseKey(group);
      if (std::find(counted.begin(), counted.end(), key) != counted.end()) continue;
      counted.push_back(key);
      const auto found = std::find(groupsFound_.begin(), groupsFound_.end(), key);
      // groupsFound_ and groups_ grow together, so a key's position is also that of its count. The
      // name shown is the first spelling met.
      if (found == groupsFound_.end()) {
        groupsFound_.push_back(key);
        groups_.emplace_back(group, 1);
      } else {
        ++groups_[static_cast<std::size_t>(found - groupsFound_.begin())].second;
      }
    }
    return false;
  }
  if (groupKeys_.empty()) return true;
  // The first match returns, so a record in two of the groups asked for counts once.
  for (const std::string& group : groups) {
    if (std::find(groupKeys_.begin(), groupKeys_.end(), LooseKey(group)) != groupKeys_.end()) {
      ++chosen_;
      return true;
    }
  }
  ++notChosen_;
  return false;
}

std::vector<std::pair<std::string, std::size_t>> AddressLabels::Groups() const {
  std::vector<std::pair<std::string, std::size_t>> groups = groups_;
  std::stable_sort(groups.begin(), groups.end(),
                   [](const auto& a, const auto& b) { return CollationKey(a.first) < CollationKey(b.first); });
  // Added after the sort, so the records in no group come last.
  if (ungrouped_ > 0) groups.emplace_back("", ungrouped_);
  return groups;
}

void AddressLabels::Take(AddressRecord&& record) {
  // Counted before any return below, so a record left out for its copies still counts as taken.
  ++records_;
  int copies = 1;
  if (record.copiesGiven) {
    const std::string text = TrimmedBlanks(record.copies);
    if (!text.empty()) {
      const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), copies);
      // The whole cell has to be the number: "2x" stops short of the end, "+2" does not parse, and
      // "-1" parses but is below 0. A blank cell skips this and keeps one copy.
      if (error != std::errc() || end != text.data() + text.size() || copies < 0 || copies > kMostCopies) {
        reports_.Add(ReportKind::kBadCopies, (vcard_ ? "the contact at line " : "row ") + std::to_string(record.source.row) +
                                                 ": " + options_.mailing.copiesColumn + " " + QuotedPart(text) +
                                                 " is no number of copies from 0 to " + std::to_string(kMostCopies) +
                                                 ", left out");
        return;
      }
    }
    if (copies == 0) return;  // none asked for
  }
  LabelRecord label = lines_.Make(record.lines, record.closeUp);
  mailing_.Take(std::move(label), record.who, record.source, copies);
}

void AddressLabels::Finish() { mailing_.Finish(); }

void AddressLabels::Emit(const LabelRecord& label, int copies) {
  if (options_.unicode) {
    sink_.unicodeLabel(label, copies);
  } else {
    sink_.label(label, copies);
  }
  // Counts labels, not copies: one label asked for three times adds 1.
  ++labels_;
  if (std::any_of(label.begin(), label.end(), [](const Text& line) { return !line.empty(); })) ++labelsWithText_;
}

}  // namespace korvan
