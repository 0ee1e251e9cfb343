// korvan import of address books: vCard files in the shape Apple Contacts,
// Google Contacts, Outlook and Thunderbird write them, and the CSV exports
// of the last three, recognised by their first row; then the quirks of each
// vCard version one by one. Each case with the exact list and stderr.

#include <gtest/gtest.h>

#include "tests/convert/command_run.h"

namespace korvan::testing {
namespace {

using Lines = std::vector<std::array<std::string, 5>>;

struct ContactCase {
  const char* name;
  std::string fixture;  // a file of fixtures/, or empty for `text`
  std::string text;
  std::vector<std::string> options;
  Lines labels;  // UTF-8
  int status;
  std::string err;  // "@" stands for the file's path
};

class ContactImportTest : public ConvertTest, public ::testing::WithParamInterface<ContactCase> {};

TEST_P(ContactImportTest, MakesOneLabelAContactAndTellsEveryChange) {
  const ContactCase& c = GetParam();
  const std::string file = c.fixture.empty() ? Put("contacts.vcf", c.text) : FixturePath(c.fixture);
  std::vector<std::string> arguments = {file, "list"};
  arguments.insert(arguments.end(), c.options.begin(), c.options.end());
  const CommandRun run = Import(arguments);
  std::string expected = c.err;
  for (std::size_t at; (at = expected.find('@')) != std::string::npos;) expected.replace(at, 1, file);
  EXPECT_EQ(run.err, expected);
  EXPECT_EQ(run.status, c.status);
  EXPECT_EQ(Bytes("LIST.LPI"), ListBytes(Cp437Labels(c.labels)));
}

const std::string kVcardRead =
    "korvan: import: @ is a vCard file: one label a contact, of its name, the street lines of its address, the town line as "
    "its country writes it, and the country unless it is US\n"
    "korvan: import: the address of each contact: the preferred address, else the first\n";
const std::string kUnknownCountry =
    "korvan: import: @ is a vCard file: one label a contact, of its name, the street lines of its address, the town line as "
    "its country writes it, and the country (--country names yours, which is left out)\n"
    "korvan: import: the address of each contact: the preferred address, else the first\n";
std::string ExportRead(const std::string& program) {
  return "korvan: import: the first row is the header of contacts exported by " + program +
         ": one label a contact, of its name, the street lines of its address, the town line as its country writes it, and "
         "the country unless it is US\n"
         "korvan: import: the address of each contact: the preferred address, else the first\n";
}
const std::vector<std::string> kUs = {"--country", "US"};

INSTANTIATE_TEST_SUITE_P(
    Programs, ContactImportTest,
    ::testing::Values(
        // item3.ADR;type=HOME;type=pref wins over item2's work address; the
        // German contact in German form; the company card named by its
        // organisation; the card with no address told.
        ContactCase{"AppleContacts", "apple-contacts.vcf", "", kUs,
                    {{"Ann Lee", "4 Elm Road", "Oakdale OH 44120", "", ""},
                     {"Dr. Jürgen Müller", "Bahnhofstraße 5", "80335 München", "Deutschland", ""},
                     {"Café Zoë, Ltd", "12 High St", "London", "SW1A 1AA", "United Kingdom"}},
                    1,
                    kVcardRead + "korvan: import: the contact at line 36 (\"Bo Ek\"): no address, left out\n"
                                 "korvan: import: LIST.LPI written: 3 labels from 4 contacts, with the changes above\n"},
        ContactCase{"AppleContactsWorkAddressesWithTheOrganisation", "apple-contacts.vcf", "",
                    {"--country=us", "--address=work", "--org"},
                    {{"Ann Lee", "Lee & Sons", "1 Market St", "Suite 200", "Oakdale OH 44121"},
                     {"Café Zoë, Ltd", "12 High St", "London", "SW1A 1AA", "United Kingdom"}},
                    1,
                    "korvan: import: @ is a vCard file: one label a contact, of its name, its organisation, the street lines "
                    "of its address, the town line as its country writes it, and the country unless it is us\n"
                    "korvan: import: the address of each contact: the work address\n"
                    "korvan: import: the contact at line 17 (\"Dr. Jürgen Müller\"): no work address (its address: other), "
                    "left out\n"
                    "korvan: import: the contact at line 36 (\"Bo Ek\"): no address, left out\n"
                    "korvan: import: LIST.LPI written: 2 labels from 4 contacts, with the changes above\n"},
        ContactCase{"GoogleContactsVcard", "google-contacts.vcf", "", kUs,
                    {{"Ann Lee", "4 Elm Road", "Apt 3", "Oakdale OH 44120", ""},
                     {"Jan Kowalski", "ul. Dluga 5", "80-827 Gdansk", "Poland", ""}},
                    1,
                    kVcardRead + "korvan: import: line 16: ł became l\n"
                                 "korvan: import: line 16: ń became n\n"
                                 "korvan: import: LIST.LPI written: 2 labels from 2 contacts, with the changes above\n"},
        // 2.1 in Windows-1252 and quoted-printable with soft line breaks;
        // the work address that is PREF, and the one
        // X-MS-OL-DEFAULT-POSTAL-ADDRESS names.
        ContactCase{"OutlookVcard", "outlook.vcf", "", kUs,
                    {{"René Müller", "Bahnhofstraße 5", "Gebäude B", "8001 Zürich", "Schweiz"},
                     {"Ann Lee", "4 Elm Road", "Oakdale OH 44120", "", ""}},
                    0, kVcardRead},
        ContactCase{"OutlookVcardHomeAddresses", "outlook.vcf", "", {"--country", "CH", "--address", "home"},
                    {{"René Müller", "Seeweg 2", "6300 Zug", "", ""},
                     {"Ann Lee", "4 Elm Road", "Oakdale OH 44120", "United States of America", ""}},
                    0,
                    "korvan: import: @ is a vCard file: one label a contact, of its name, the street lines of its address, the "
                    "town line as its country writes it, and the country unless it is CH\n"
                    "korvan: import: the address of each contact: the home address\n"},
        // 4.0, folded at 75 octets; PREF=1 and the British form.
        ContactCase{"ThunderbirdVcard", "thunderbird.vcf", "", kUs,
                    {{"Ann Lee", "Flat 12, The Old Granary, Mill Lane", "Cambridge Cambridgeshire", "CB2 1RT", "United Kingdom"},
                     {"Eve Dubois", "3 rue de la Paix", "75002 Paris", "France", ""}},
                    0, kVcardRead},
        ContactCase{"GoogleContactsCsv", "google-contacts.csv", "", kUs,
                    {{"Ann Lee", "4 Elm Road", "Apt 3", "Oakdale OH 44120", ""},
                     {"Jan Kowalski", "ul. Dluga 5", "80-827 Gdansk", "Poland", ""}},
                    1,
                    ExportRead("Google Contacts") + "korvan: import: row 3, column 24: ł became l\n"
                                                    "korvan: import: row 3, column 25: ń became n\n"
                                                    "korvan: import: row 4 (\"Bo Ek\"): no address, left out\n"
                                                    "korvan: import: LIST.LPI written: 2 labels from 3 rows, with the changes above\n"},
        ContactCase{"OutlookCsv", "outlook.csv", "", kUs,
                    {{"Dr. Ann Lee", "1 Market St", "Suite 200", "Oakdale OH 44121", ""},
                     {"René Müller", "Seeweg 2", "6300 Zug", "Switzerland", ""}},
                    0, ExportRead("Outlook")},
        ContactCase{"ThunderbirdCsv", "thunderbird.csv", "", kUs,
                    {{"Ann Lee", "4 Elm Road", "Oakdale OH 44120", "", ""},
                     {"Eve Dubois", "3 rue de la Paix", "Bâtiment A", "75002 Paris", "France"}},
                    0, ExportRead("Thunderbird")},
        // Apple's X-ABADR decides no country that the address itself names:
        // Perú keeps its line under --country US; one the address lacks is
        // named from it.
        ContactCase{"AppleCountryCodesUnderTheAddresssOwnCountry", "apple-abadr.vcf", "", kUs,
                    {{"Ana Ruiz", "Av. Larco 345", "Lima 15074", "Perú", ""},
                     {"Ann Lee", "4 Elm Road", "Oakdale OH 44120", "", ""},
                     {"Jo Maier", "Marienplatz 1", "80331 München", "Germany", ""}},
                    0, kVcardRead},
        // An export recognised by its first row whose address columns are
        // partly other programs' words: read where they can be, the rest
        // told, the home address keeping its ZIP.
        ContactCase{"PartlyRecognisedExport", "outlook-like.csv", "", kUs,
                    {{"Ann Lee", "1 Market St", "Oakdale OH 44121", "", ""}}, 1,
                    ExportRead("Outlook") + "korvan: import: the first row names no column Outlook writes for \"Business "
                                            "Country/Region\", \"Home State\": those parts of the addresses are not on the labels\n"
                                            "korvan: import: LIST.LPI written: 1 label from 1 row, with the changes above\n"},
        ContactCase{"PartlyRecognisedExportAtHome", "outlook-like.csv", "", {"--country=US", "--address=home"},
                    {{"Ann Lee", "4 Elm Road", "Oakdale 44120", "", ""}}, 1,
                    "korvan: import: the first row is the header of contacts exported by Outlook: one label a contact, of its "
                    "name, the street lines of its address, the town line as its country writes it, and the country unless it "
                    "is US\n"
                    "korvan: import: the address of each contact: the home address\n"
                    "korvan: import: the first row names no column Outlook writes for \"Business Country/Region\", \"Home "
                    "State\": those parts of the addresses are not on the labels\n"
                    "korvan: import: LIST.LPI written: 1 label from 1 row, with the changes above\n"},
        // An iPhone's export with a PHOTO and a stray CR before every CR LF.
        ContactCase{"IphoneCrCrLf", "iphone-photo.vcf", "", kUs, {{"Ann Lee", "4 Elm Road", "Oakdale OH 44120", "", ""}}, 0,
                    kVcardRead},
        // Outlook's extended address above the street, as its own LABEL
        // has it; the blanks of a field left out; a contact without any
        // name told.
        ContactCase{"OutlookExtendedAddressBlanksAndNoName", "outlook-extended.vcf", "", kUs,
                    {{"Ann Lee", "TheOffice", "1600 Amphitheatre Pkwy", "Mountain View CA 94043", ""},
                     {"9 Oak Lane", "Boston MA 02134", "", "", ""}},
                    1,
                    kVcardRead + "korvan: import: the contact at line 10: no name (FN, N and ORG are empty), so its label "
                                 "begins with the address\n"
                                 "korvan: import: LIST.LPI written: 2 labels from 2 contacts, with the changes above\n"},
        // Names by header, as gLabels users pick merge fields: the export's
        // header row is skipped without --header.
        ContactCase{"GoogleContactsCsvByColumnNames", "google-contacts.csv", "",
                    {"--lines=first name+last name,Address 2 - Street,Address 2 - City+address 2 - region"},
                    {{"Ann Lee", "4 Elm Road Apt 3", "Oakdale OH", "", ""}, {"Jan Kowalski", "", "", "", ""},
                     {"Bo Ek", "", "", "", ""}},
                    1,
                    "korvan: import: the first row is the header of contacts exported by Google Contacts; --lines chooses the "
                    "columns of the lines\n"
                    "korvan: import: row 2, column 33: a line break became a space\n"
                    "korvan: import: LIST.LPI written: 3 labels from 3 rows, with the changes above\n"}),
    [](const ::testing::TestParamInfo<ContactCase>& param) { return std::string(param.param.name); });

std::string Card(const std::string& lines, const std::string& version = "3.0") {
  return "BEGIN:VCARD\r\nVERSION:" + version + "\r\n" + lines + "END:VCARD\r\n";
}

INSTANTIATE_TEST_SUITE_P(
    Quirks, ContactImportTest,
    ::testing::Values(
        ContactCase{"FoldedLines30", "", Card("FN:Ann\r\n  Lee\r\nADR:;;4 Elm\r\n  Road;Oak\r\n\tdale;;;\r\n"), {},
                    {{"Ann Lee", "4 Elm Road", "Oakdale", "", ""}}, 0, kUnknownCountry},
        // 2.1 folds at white space, which stays; quoted-printable's soft
        // line breaks carry on without any.
        ContactCase{"FoldedAndSoftBreaks21", "",
                    Card("FN:Ann\r\n Lee\r\nADR;ENCODING=QUOTED-PRINTABLE:;;4 Elm=\r\n Road=0D=0A2nd fl=\r\noor;Oakdale;;;\r\n", "2.1"), {},
                    {{"Ann Lee", "4 Elm Road", "2nd floor", "Oakdale", ""}}, 0, kUnknownCountry},
        ContactCase{"CharsetOf21", "",
                    Card("FN;CHARSET=ISO-8859-1:Zo\xEB\r\nN;CHARSET=UTF-8;QUOTED-PRINTABLE:Lee;Zo=C3=AB\r\nADR;CHARSET=ISO-8859-1:;;"
                         "Caf\xE9 Road;Oakdale;;;\r\n",
                         "2.1"),
                    {}, {{"Zoë", "Café Road", "Oakdale", "", ""}}, 0, kUnknownCountry},
        ContactCase{"Escapes30", "", Card("FN:Lee\\, Ann \\\\ Co\r\nADR:;;4 Elm Road\\, Apt 3\\nRear\\;Gate;Oakdale;;;\r\n"), {},
                    {{"Lee, Ann \\ Co", "4 Elm Road, Apt 3", "Rear;Gate", "Oakdale", ""}}, 0, kUnknownCountry},
        ContactCase{"Base64Text", "", Card("FN;ENCODING=b:QW5uIEzDqWU=\r\nADR:;;4 Elm Road;Oakdale;;;\r\n"), {},
                    {{"Ann Lée", "4 Elm Road", "Oakdale", "", ""}}, 0, kUnknownCountry},
        // N put together when there is no FN; the postbox and the extended
        // address as lines of their own.
        ContactCase{"NameWithoutFnAndAllParts", "", Card("N:Lee;Ann;B.;Dr.;Jr.\r\nADR;TYPE=home:12;c/o Bo Ek;;Oakdale;OH;44120;\r\n"),
                    {}, {{"Dr. Ann B. Lee Jr.", "c/o Bo Ek", "PO Box 12", "Oakdale OH 44120", ""}}, 0, kUnknownCountry},
        // 4.0's PREF ranks: 1 before 2, whatever the order.
        ContactCase{"PreferenceRanks40", "",
                    Card("FN:Ann Lee\r\nADR;PREF=2:;;Second;Oakdale;;;\r\nADR;TYPE=\"home,work\";PREF=1:;;First;Oakdale;;;\r\n", "4.0"),
                    {}, {{"Ann Lee", "First", "Oakdale", "", ""}}, 0, kUnknownCountry},
        ContactCase{"LabelWithoutAdr", "", Card("FN:Ann Lee\r\nLABEL;TYPE=HOME:4 Elm Road\\nOakdale OH 44120\r\n"), {},
                    {{"Ann Lee", "4 Elm Road", "Oakdale OH 44120", "", ""}}, 0, kUnknownCountry},
        // More lines than a label has: the street lines share one first.
        ContactCase{"MoreLinesThanFive", "",
                    Card("FN:Ann Lee\r\nORG:Acme\r\nADR:;Unit 4;1 Dock Rd\\nHarbour Yard\\nEast Quay;Oakdale;;44120;Freedonia\r\n"),
                    {"--org"}, {{"Ann Lee", "Acme", "Unit 4, 1 Dock Rd, Harbour Yard, East Quay", "Oakdale 44120", "Freedonia"}}, 1,
                    "korvan: import: @ is a vCard file: one label a contact, of its name, its organisation, the street lines of "
                    "its address, the town line as its country writes it, and the country (--country names yours, which is left "
                    "out)\n"
                    "korvan: import: the address of each contact: the preferred address, else the first\n"
                    "korvan: import: the contact at line 1 (\"Ann Lee\"): 8 lines, more than a label's five: street lines joined\n"
                    "korvan: import: line 5: longer than the label's 35 characters (42)\n"
                    "korvan: import: LIST.LPI written: 1 label from 1 contact, with the changes above\n"},
        // Lines that are no property, a card inside a card (2.1's AGENT)
        // read as a contact of its own and told, and a file that ends
        // before END:VCARD.
        ContactCase{"BrokenAndNested", "",
                    "BEGIN:VCARD\r\nVERSION:2.1\r\nFN:Ann Lee\r\nstray words\r\nAGENT:\r\nBEGIN:VCARD\r\nFN:Bo Ek\r\n"
                    "ADR:;;Agent St;X;;;\r\nEND:VCARD\r\nADR:;;4 Elm Road;Oakdale;;;\r\nEND:VCARD\r\nnoise\r\n"
                    "BEGIN:VCARD\r\nFN:Cy Fox\r\nADR:;;9 Oak Lane;Oakdale;;;\r\n",
                    {},
                    {{"Bo Ek", "Agent St", "X", "", ""}, {"Ann Lee", "4 Elm Road", "Oakdale", "", ""},
                     {"Cy Fox", "9 Oak Lane", "Oakdale", "", ""}},
                    1,
                    kUnknownCountry + "korvan: import: line 4: no property (a name, a colon and a value), left out\n"
                                      "korvan: import: line 6: a vCard inside the contact at line 1 (2.1's AGENT, or a card "
                                      "without its END:VCARD), read as a contact of its own\n"
                                      "korvan: import: line 12: outside any vCard, left out\n"
                                      "korvan: import: the contact at line 13 (\"Cy Fox\"): the file ends before its END:VCARD; "
                                      "read as it stands\n"
                                      "korvan: import: LIST.LPI written: 3 labels from 3 contacts, with the changes above\n"},
        // The control-code glyphs and a photo of which nothing is held.
        ContactCase{"GlyphsOfControlCodes", "",
                    Card("FN:Ann ♪ Lee\r\nPHOTO;ENCODING=b:" + std::string(300000, 'A') + "\r\nADR:;;4 Elm ◙ Road;→ Oakdale;;;\r\n"),
                    {}, {{"Ann ? Lee", "4 Elm ? Road", "-> Oakdale", "", ""}}, 1,
                    kUnknownCountry + "korvan: import: line 3: ♪ (code 0Dh, a control code in a list) became ?\n"
                                      "korvan: import: line 5: ◙ (code 0Ah, a control code in a list) became ?\n"
                                      "korvan: import: line 5: → (code 1Ah, a control code in a list) became ->\n"
                                      "korvan: import: LIST.LPI written: 1 label from 1 contact, with the changes above\n"}),
    [](const ::testing::TestParamInfo<ContactCase>& param) { return std::string(param.param.name); });

TEST_F(ConvertTest, AVcardInUtf16WithAByteOrderMarkIsRead) {
  const std::string card = Card("FN:Zoë Lee\r\nADR:;;4 Elm Road;Oakdale;;;\r\n");
  std::string utf16 = "\xFF\xFE";
  for (std::size_t i = 0; i < card.size();) {
    // Only ASCII and ë here.
    if (card.compare(i, 2, "\xC3\xAB") == 0) {
      utf16 += "\xEB";
      utf16 += '\0';
      i += 2;
    } else {
      utf16 += card[i++];
      utf16 += '\0';
    }
  }
  const CommandRun run = Import({Put("contacts.vcf", utf16), "list"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Bytes("LIST.LPI"), ListBytes(Cp437Labels({{"Zoë Lee", "4 Elm Road", "Oakdale", "", ""}})));
}

TEST_F(ConvertTest, AVcardValueNotInItsCharacterSetIsRefused) {
  const std::string file = Put("contacts.vcf", Card("FN:Zo\xEB Lee\r\nADR:;;4 Elm Road;Oakdale;;;\r\n"));
  const CommandRun run = Import({file, "list"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "korvan: import: " + file + ": line 3: byte EB is not UTF-8 (name the file's character set with --encoding, such "
                     "as --encoding WINDOWS-1252); nothing was changed\n");
  EXPECT_FALSE(Exists("LIST.LPI"));
  // Named, it is read.
  EXPECT_EQ(Import({file, "list", "--encoding", "ISO-8859-1"}).status, 0);
  EXPECT_EQ(Bytes("LIST.LPI"), ListBytes(Cp437Labels({{"Zoë Lee", "4 Elm Road", "Oakdale", "", ""}})));
}

TEST_F(ConvertTest, NoContactWithAnAddressIsRefused) {
  const std::string file = Put("contacts.vcf", Card("FN:Ann Lee\r\nTEL:555\r\n") + Card("FN:Bo Ek\r\nADR;TYPE=work:;;1 Dock Rd;X;;;\r\n"));
  const CommandRun run = Import({file, "list", "--address=home"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err,
            "korvan: import: " + file + " is a vCard file: one label a contact, of its name, the street lines of its address, the town "
            "line as its country writes it, and the country (--country names yours, which is left out)\n"
            "korvan: import: the address of each contact: the home address\n"
            "korvan: import: the contact at line 1 (\"Ann Lee\"): no address, left out\n"
            "korvan: import: the contact at line 6 (\"Bo Ek\"): no home address (its address: work), left out\n"
            "korvan: import: no contact has the home address: no label to make; nothing was changed\n");
  EXPECT_FALSE(Exists("LIST.LPI"));
}

TEST_F(ConvertTest, OptionsOfTheOtherFormatAreRefused) {
  const std::string card = Put("contacts.vcf", Card("FN:Ann Lee\r\nADR:;;4 Elm Road;Oakdale;;;\r\n"));
  const CommandRun lines = Import({card, "list", "--lines", "1,2"});
  EXPECT_EQ(lines.status, 2);
  EXPECT_EQ(lines.err, "korvan: import: --lines is for CSV files, and " + card + " is a vCard file; nothing was changed\n");
  const CommandRun org = Import({Put("plain.csv", "Ann Lee,4 Elm Road\n"), "list", "--org"});
  EXPECT_EQ(org.status, 2);
  EXPECT_EQ(org.err,
            "korvan: import: --org is for vCard files and the contact exports of Google Contacts, Outlook and Thunderbird, and the "
            "first row of this file is no such export's; nothing was changed\n");
  EXPECT_FALSE(Exists("LIST.LPI"));
}

}  // namespace
}  // namespace korvan::testing
