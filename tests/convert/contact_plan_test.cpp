// A contact's label planned: the name, the street lines with the extended
// address above them, the town line as the country writes it, the country
// by the address's own field (Apple's X-ABADR only where it has none), a
// field's blanks, more lines than five.

#include <gtest/gtest.h>

#include "convert/contact.h"
#include "convert/contact_exports.h"

namespace korvan {
namespace {

Piece P(std::string text) { return Piece{std::move(text), {1, 0}}; }

struct Address {
  std::string extended, street, poBox, locality, region, postalCode, country, countryCode;
};

Contact Person(const std::string& name, const Address& a) {
  Contact contact;
  contact.formattedName = P(name);
  ContactAddress& address = contact.addresses.emplace_back();
  address.extended = P(a.extended);
  address.street = {P(a.street)};
  address.poBox = P(a.poBox);
  address.locality = P(a.locality);
  address.region = P(a.region);
  address.postalCode = P(a.postalCode);
  address.country = P(a.country);
  address.countryCode = a.countryCode;
  return contact;
}

// The planned lines, each as its pieces' texts with their joints.
std::vector<std::string> Lines(const ContactPlan& plan) {
  std::vector<std::string> lines;
  for (const PlannedLine& line : plan.lines) {
    std::string text;
    for (const Piece& piece : line.pieces) text += (text.empty() ? "" : std::string(piece.joint)) + piece.text;
    lines.push_back(text);
  }
  return lines;
}

struct PlanCase {
  const char* name;
  Contact contact;
  std::string ownCountry;
  std::vector<std::string> lines;
  std::string countryCode;
  bool noName = false;
};

class PlanContactLabelTest : public ::testing::TestWithParam<PlanCase> {};

TEST_P(PlanContactLabelTest, PlansTheLinesAsAnEnvelopeHasThem) {
  const PlanCase& c = GetParam();
  ContactLabelOptions options;
  options.ownCountry = c.ownCountry;
  const ContactPlan plan = PlanContactLabel(c.contact, options);
  EXPECT_EQ(Lines(plan), c.lines);
  EXPECT_EQ(plan.countryCode, c.countryCode);
  EXPECT_EQ(plan.noName, c.noName);
  EXPECT_EQ(plan.leftOut, "");
}

INSTANTIATE_TEST_SUITE_P(
    Countries, PlanContactLabelTest,
    ::testing::Values(
        // The address's own country is the truth: X-ABADR's "us" does not
        // make Perú the user's own.
        PlanCase{"TheCountryFieldOverXAbadr", Person("Ana Ruiz", {"", "Av. Larco 345", "", "Lima", "", "15074", "Perú", "us"}), "US",
                 {"Ana Ruiz", "Av. Larco 345", "Lima 15074", "Perú"}, ""},
        // X-ABADR holding text that is no code: the country field decides.
        PlanCase{"XAbadrOfTextLeavesTheCountryField", Person("Ann Lee", {"", "4 Elm Road", "", "Oakdale", "OH", "44120", "USA", "usa text"}),
                 "US", {"Ann Lee", "4 Elm Road", "Oakdale OH 44120"}, "US"},
        // X-ABADR names the country the address lacks, and its form.
        PlanCase{"XAbadrNamesAMissingCountry", Person("Jo Maier", {"", "Marienplatz 1", "", "München", "", "80331", "", "de"}), "US",
                 {"Jo Maier", "Marienplatz 1", "80331 München", "Germany"}, "DE"},
        PlanCase{"NoCountryIsTheUsersOwn", Person("Jo Maier", {"", "Marienplatz 1", "", "München", "", "80331", "", ""}), "DE",
                 {"Jo Maier", "Marienplatz 1", "80331 München"}, "DE"},
        PlanCase{"TheUnitedKingdomsPostcodeOnALineOfItsOwn",
                 Person("Ann Lee", {"", "12 High St", "", "London", "", "SW1A 1AA", "United Kingdom", ""}), "US",
                 {"Ann Lee", "12 High St", "London", "SW1A 1AA", "United Kingdom"}, "GB"}),
    [](const ::testing::TestParamInfo<PlanCase>& param) { return std::string(param.param.name); });

Contact Nameless() {
  Contact contact = Person("", {"", "4 Elm Road", "", "Oakdale", "OH", "44120", "", ""});
  contact.formattedName = P("  ");
  return contact;
}

INSTANTIATE_TEST_SUITE_P(
    Lines, PlanContactLabelTest,
    ::testing::Values(
        // A field's blanks around it are no part of the address.
        PlanCase{"BlanksAroundFieldsLeftOut", Person(" Ann Lee ", {"", " 4 Elm Road\t", "", "Mountain View ", " CA", " 94043 ", "", ""}),
                 "US", {"Ann Lee", "4 Elm Road", "Mountain View CA 94043"}, "US"},
        PlanCase{"NoNameAtAll", Nameless(), "US", {"4 Elm Road", "Oakdale OH 44120"}, "US", true},
        // The extended address above the street, as Outlook's own LABEL has it.
        PlanCase{"TheExtendedAddressAboveTheStreet", Person("Ann Lee", {"TheOffice", "1 Main St", "", "Oakdale", "OH", "44120", "", ""}),
                 "US", {"Ann Lee", "TheOffice", "1 Main St", "Oakdale OH 44120"}, "US"},
        PlanCase{"ABoxNumberAlone", Person("Ann Lee", {"", "", " 12 ", "Oakdale", "OH", "44120", "", ""}), "US",
                 {"Ann Lee", "PO Box 12", "Oakdale OH 44120"}, "US"},
        PlanCase{"StreetLinesJoinedToFitFive",
                 Person("Ann Lee", {"Unit 4", "1 Dock Rd\nHarbour Yard\nEast Quay", "", "Oakdale", "", "44120", "Freedonia", ""}), "US",
                 {"Ann Lee", "Unit 4", "1 Dock Rd, Harbour Yard, East Quay", "Oakdale 44120", "Freedonia"}, ""}),
    [](const ::testing::TestParamInfo<PlanCase>& param) { return std::string(param.param.name); });

TEST(PlanContactLabel, AContactWithoutTheAddressAskedForIsLeftOutWithWhatItHas) {
  Contact contact = Person("Ann Lee", {"", "4 Elm Road", "", "Oakdale", "", "", "", ""});
  contact.addresses[0].kind = ContactAddress::Kind::kWork;
  ContactLabelOptions options;
  options.address = AddressChoice::kHome;
  const ContactPlan plan = PlanContactLabel(contact, options);
  EXPECT_EQ(plan.leftOut, "no home address (its address: work)");
  EXPECT_EQ(plan.address, nullptr);
}

// The exports by their header rows.
struct ExportCase {
  const char* name;
  std::vector<std::string> header;
  std::string program;  // empty: no export
  std::vector<std::string> missing, unread;
  std::string groupColumn;  // its title, or empty
};

class ContactExportTest : public ::testing::TestWithParam<ExportCase> {};

TEST_P(ContactExportTest, IsRecognisedAndTellsTheColumnsItLacks) {
  const ExportCase& c = GetParam();
  const std::optional<ContactExport> found = ContactExport::Recognise(c.header);
  ASSERT_EQ(found.has_value(), !c.program.empty());
  if (!found) return;
  EXPECT_EQ(found->Name(), c.program);
  EXPECT_EQ(found->MissingColumns(), c.missing);
  EXPECT_EQ(found->UnreadColumns(), c.unread);
  EXPECT_EQ(found->GroupColumn() == 0 ? std::string() : c.header[found->GroupColumn() - 1], c.groupColumn);
}

INSTANTIATE_TEST_SUITE_P(
    Headers, ContactExportTest,
    ::testing::Values(
        ExportCase{"Google", {"First Name", "Middle Name", "Last Name", "Phonetic First Name", "File As", "Labels",
                              "Address 1 - Label", "Address 1 - Street", "Address 1 - City", "Address 1 - Region",
                              "Address 1 - Postal Code", "Address 1 - Country"},
                   "Google Contacts", {}, {}, "Labels"},
        ExportCase{"GoogleOfBefore", {"Name", "Given Name", "Family Name", "Group Membership", "Address 1 - Type",
                                      "Address 1 - Street", "Address 1 - City", "Address 1 - Postal Code"},
                   "Google Contacts", {"Address 1 - Region", "Address 1 - Country"}, {}, "Group Membership"},
        ExportCase{"Outlook", {"First Name", "Last Name", "Business Street", "Business City", "Business State",
                               "Business Postal Code", "Business Country/Region", "Home Street", "Home City", "Home State",
                               "Home Postal Code", "Home Country/Region", "Categories"},
                   "Outlook", {}, {}, "Categories"},
        // Home and Work columns in other programs' words: read where they
        // can be, the rest told.
        ExportCase{"OutlookLike", {"First Name", "Last Name", "Business Street", "Home Street", "Work City", "Work State",
                                   "Work ZipCode", "Home ZipCode", "Home Town", "Work Zip4"},
                   "Outlook", {"Business Country/Region", "Home City", "Home State", "Home Country/Region"}, {"Home Town", "Work Zip4"},
                   ""},
        ExportCase{"Thunderbird", {"First Name", "Last Name", "Display Name", "Primary Email", "Home Address", "Home City",
                                   "Home State", "Home ZipCode", "Home Country", "Work Address", "Work City", "Work State",
                                   "Work ZipCode", "Work Country"},
                   "Thunderbird", {}, {}, ""},
        ExportCase{"NoExport", {"Name", "Street", "City"}, "", {}, {}, ""}),
    [](const ::testing::TestParamInfo<ExportCase>& param) { return std::string(param.param.name); });

TEST(ContactExport, ARowGivesTheNamesAndGroupsItsColumnsSay) {
  const std::vector<std::string> header = {"First Name", "Last Name", "Phonetic First Name", "File As", "Labels",
                                           "Address 1 - Street", "Address 1 - City"};
  const std::optional<ContactExport> google = ContactExport::Recognise(header);
  ASSERT_TRUE(google.has_value());
  CsvRow row;
  row.number = 2;
  for (const auto& [column, text] : std::vector<std::pair<std::size_t, std::string>>{
           {1, " Jerry "}, {2, "Smith"}, {5, "* myContacts ::: Friends ::: Choir, Tuesdays"}, {6, "4 Elm Road"}, {7, "Oakdale"}})
    row.cells.push_back(CsvCell{column, text, 0, false});
  const Contact contact = google->ContactOf(row);
  EXPECT_EQ(contact.givenName, "Jerry");
  EXPECT_EQ(contact.familyName, "Smith");
  EXPECT_EQ(contact.groups, (std::vector<std::string>{"myContacts", "Friends", "Choir, Tuesdays"}));
}

}  // namespace
}  // namespace korvan
