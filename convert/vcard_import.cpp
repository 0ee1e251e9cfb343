#include "convert/vcard_import.h"

#include <algorithm>

#include "convert/import_reports.h"

namespace korvan {

VcardImport::VcardImport(const ContactLabelOptions& options, const std::string& encoding, bool textIsUtf8,
                         ImportReports& reports, Cp437Conversion& conversion, LabelSink sink)
    : options_(options),
      reports_(reports),
      lines_(conversion, reports),
      sink_(std::move(sink)),
      reader_(encoding, textIsUtf8,
              {[this](Contact&& contact, bool ended) { TakeContact(std::move(contact), ended); },
               [this](std::string&& report) { reports_.Add(ReportKind::kNotRead, std::move(report)); }}) {}

void VcardImport::TakeContact(Contact&& contact, bool ended) {
  const std::string where = "the contact at line " + std::to_string(contact.source.row) + " (" + QuotedPart(contact.Name()) + ")";
  if (!ended) reports_.Add(ReportKind::kNotRead, where + ": the file ends before its END:VCARD; read as it stands");
  if (contact.addressesLeftOut > 0)
    reports_.Add(ReportKind::kNotRead, where + ": " + Counted(contact.addressesLeftOut, "address", "addresses") + " past the first " +
                                           std::to_string(Contact::kAddressesAtMost) + " left out");
  const ContactPlan plan = PlanContactLabel(contact, options_);
  if (!plan.leftOut.empty()) {
    reports_.Add(ReportKind::kLeftOutContact, where + ": " + plan.leftOut + ", left out");
    return;
  }
  if (!plan.joined.empty()) reports_.Add(ReportKind::kLinesJoined, where + ": " + plan.joined);
  const LabelRecord label = lines_.Make(plan.lines, !options_.keepEmptyLines);
  sink_(label);
  ++labels_;
  if (std::any_of(label.begin(), label.end(), [](const LabelLine& line) { return !line.empty(); })) ++labelsWithText_;
}

}  // namespace korvan
