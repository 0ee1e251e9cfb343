#include "convert/vcard_import.h"

#include "convert/address_labels.h"
#include "convert/import_reports.h"

namespace korvan {

VcardImport::VcardImport(const AddressFileOptions& options, bool textIsUtf8, ImportReports& reports, AddressLabels& labels)
    : options_(options.csv.contact),
      reports_(reports),
      labels_(labels),
      reader_(options.encoding, textIsUtf8,
              {[this](Contact&& contact, bool ended) { TakeContact(std::move(contact), ended); },
               [this](std::string&& report) { reports_.Add(ReportKind::kNotRead, std::move(report)); },
               [this](std::string&& report) { reports_.Add(ReportKind::kNestedCard, std::move(report)); }}) {}

void VcardImport::TakeContact(Contact&& contact, bool ended) {
  if (!labels_.Chosen(contact.groups)) return;
  const std::string where = "the contact at line " + std::to_string(contact.source.row) + " (" + QuotedPart(contact.Name()) + ")";
  if (!ended) reports_.Add(ReportKind::kNotRead, where + ": the file ends before its END:VCARD; read as it stands");
  if (contact.addressesLeftOut > 0)
    reports_.Add(ReportKind::kNotRead, where + ": " + Counted(contact.addressesLeftOut, "address", "addresses") + " past the first " +
                                           std::to_string(Contact::kAddressesAtMost) + " left out");
  ContactPlan plan = PlanContactLabel(contact, options_);
  if (!plan.leftOut.empty()) {
    reports_.Add(ReportKind::kLeftOutContact, where + ": " + plan.leftOut + ", left out");
    return;
  }
  if (!plan.joined.empty()) reports_.Add(ReportKind::kLinesJoined, where + ": " + plan.joined);
  if (plan.noName)
    reports_.Add(ReportKind::kNoName, "the contact at line " + std::to_string(contact.source.row) +
                                          ": no name (FN, N and ORG are empty), so its label begins with the address");
  AddressRecord record;
  record.source = contact.source;
  record.who = AddresseeOf(contact, plan);
  record.lines = std::move(plan.lines);
  record.closeUp = !options_.keepEmptyLines;
  labels_.Take(std::move(record));
}

}  // namespace korvan
