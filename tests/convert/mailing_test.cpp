// The mailing tools over a whole address file read into labels
// (ReadAddressFile): choosing by group, one label per household, no label
// twice, the order, the copies of a row, and the labels as Unicode text for
// the PDF label printer, each with what it tells.

#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "console/message_writer.h"
#include "convert/address_file.h"
#include "convert/cp437_conversion.h"
#include "convert/import_reports.h"

namespace korvan {
namespace {

// What one Read gives. labels and copies are filled together, so an index means the same label in
// both. After a refusal, what had arrived before it is still here.
struct Made {
  std::vector<std::string> labels;  // each label's lines with text, UTF-8, joined by " / "
  std::vector<int> copies;
  std::string reports;  // as the import writes them, one a line
  bool changed = false;  // a report that makes the status 1
  std::string refusal;
};

using Setting = std::function<void(AddressFileOptions&)>;

// The file read in parts of 5 bytes, as the commands read one a part at a time.
Made Read(const std::string& file, const Setting& set = {}) {
  AddressFileOptions options;
  // Set before the case's own setting, which may therefore override it. It makes an address with
  // "USA" and one without a country the same, and puts addresses without a country among the
  // user's own when sorting by postcode.
  options.csv.contact.ownCountry = "US";
  // Calling an empty std::function throws, and a case may leave the setting out.
  if (set) set(options);
  Made made;
  ImportReports reports;
  std::size_t at = 0;
  // False means the end of the file. Parts of 5 bytes cut through characters, quoted cells and
  // line ends; even "BEGIN:VCARD", 11 bytes long, takes three parts, so the reader must not judge
  // the file by its first part alone.
  const auto next = [&](std::string& bytes) {
    if (at >= file.size()) return false;
    bytes = file.substr(at, 5);
    at += 5;
    return true;
  };
  // Both kinds of label come through here and end up as UTF-8, so the cases can compare them
  // alike. Only lines with text are joined: an expected label does not show where an empty line
  // stood.
  const auto take = [&made](const std::array<std::string, 5>& label, int copies, bool unicode) {
    std::string text;
    for (const std::string& line : label)
      if (!line.empty()) text += (text.empty() ? "" : " / ") + (unicode ? line : Cp437ToUtf8(line));
    made.labels.push_back(text);
    made.copies.push_back(copies);
  };
  // Both callbacks are set first; the two lines below then replace the one that the chosen mode
  // must not call, so that a label sent the wrong way fails the test at once.
  AddressLabelSink sink{[&](const LabelRecord& label, int copies) { take(label, copies, false); },
                        [&](const UnicodeLabel& label, int copies) { take(label, copies, true); }};
  if (options.unicode) sink.label = [](const LabelRecord&, int) { FAIL() << "a code page 437 label in the Unicode mode"; };
  if (!options.unicode) sink.unicodeLabel = [](const UnicodeLabel&, int) { FAIL() << "a Unicode label in code page 437"; };
  // A refusal comes as one of two types, depending on whether reports go with it. Both end in
  // made.refusal, and the reports are written after the catch, so those gathered before a refusal
  // are kept.
  try {
    ReadAddressFile(options, next, "f", reports, sink);
  } catch (const Refusal& refusal) {
    made.refusal = refusal.why();
  } catch (const RefusalAfterReports& refusal) {
    made.refusal = refusal.why;
  }
  std::ostringstream out;
  MessageWriter writer(out, "");
  reports.Write(writer);
  made.reports = out.str();
  // Empty() does not mean that nothing was written: merged households and labels left out as
  // duplicates are told in the text, yet the tests below expect changed to be false for them.
  made.changed = !reports.Empty();
  return made;
}

// The reports without the notes of how the file was read.
std::string Told(const Made& made) {
  // The first pattern works because Read names the file "f". A new kind of note on how a file was
  // read needs its start added here, or it will show up in each exact comparison.
  std::string told;
  std::istringstream lines(made.reports);
  for (std::string line; std::getline(lines, line);)
    if (!line.starts_with("f ") && !line.starts_with("the address of each") && !line.starts_with("the first row is"))
      told += line + "\n";
  return told;
}

// The header is row 1, so the first contact is row 2 in the reports. A contact has ten cells:
// first name, last name, two unused here, the groups, then street, city, region, postal code and
// country.
const std::string kGoogle =
    "First Name,Last Name,Phonetic First Name,File As,Labels,Address 1 - Street,Address 1 - City,Address 1 - Region,"
    "Address 1 - Postal Code,Address 1 - Country\r\n";

std::string Card(const std::string& lines) { return "BEGIN:VCARD\r\nVERSION:3.0\r\n" + lines + "END:VCARD\r\n"; }

// --group over each program's column of groups.
struct GroupCase {
  const char* name;
  std::string file;
  // Being in one of these is enough.
  std::vector<std::string> groups;
  // Empty where the reader must find the column of groups, or the vCard's CATEGORIES, by itself.
  std::string groupColumn;
  std::vector<std::string> labels;
};

class GroupTest : public ::testing::TestWithParam<GroupCase> {};

TEST_P(GroupTest, KeepsTheContactsInAnyGroupNamed) {
  const GroupCase& c = GetParam();
  const Made made = Read(c.file, [&c](AddressFileOptions& options) {
    options.mailing.groups = c.groups;
    options.mailing.groupColumn = c.groupColumn;
    // A column can be looked up by name only if the first row is read as a header.
    options.csv.header = !c.groupColumn.empty();
  });
  EXPECT_EQ(made.refusal, "");
  EXPECT_EQ(made.labels, c.labels);
  // Contacts left out because they are in no chosen group are what was asked for, so they do not
  // count as a change.
  EXPECT_FALSE(made.changed) << made.reports;
}

// Each program parts its groups differently: commas in a vCard, " ::: " in Google's exports,
// semicolons in Outlook's. Names match whatever their case. In the Outlook case no contact is in
// "Holiday", but Ann is in "friends" and that will do. In the last case the chosen column is also
// the fourth of the file, so its text is printed on the label as well.
INSTANTIATE_TEST_SUITE_P(
    Programs, GroupTest,
    ::testing::Values(
        GroupCase{"VcardCategories",
                  Card("FN:Ann\r\nCATEGORIES:Friends,Choir\r\nADR:;;1 A St;Oak;;;\r\n") + Card("FN:Bo\r\nCATEGORIES:Work\r\nADR:;;2 B St;Oak;;;\r\n") +
                      Card("FN:Cy\r\nADR:;;3 C St;Oak;;;\r\n"),
                  {"choir"}, "", {"Ann / 1 A St / Oak"}},
        GroupCase{"GoogleLabels",
                  kGoogle + "Ann,Lee,,,* myContacts ::: Friends,1 A St,Oak,,,\r\nBo,Ek,,,* myContacts,2 B St,Oak,,,\r\n"
                            "Cy,Fox,,,Family ::: FRIENDS,3 C St,Oak,,,\r\n",
                  {"Friends"}, "", {"Ann Lee / 1 A St / Oak", "Cy Fox / 3 C St / Oak"}},
        GroupCase{"GoogleGroupMembershipOfBefore",
                  "Name,Given Name,Family Name,Group Membership,Address 1 - Type,Address 1 - Street,Address 1 - City,"
                  "Address 1 - Region,Address 1 - Postal Code,Address 1 - Country\r\n"
                  "Ann Lee,Ann,Lee,* My Contacts ::: Choir,Home,1 A St,Oak,,,\r\nBo Ek,Bo,Ek,* My Contacts,Home,2 B St,Oak,,,\r\n",
                  {"choir"}, "", {"Ann Lee / 1 A St / Oak"}},
        GroupCase{"OutlookCategories",
                  "First Name,Last Name,Business Street,Business City,Business State,Business Postal Code,"
                  "Business Country/Region,Home Street,Home City,Home State,Home Postal Code,Home Country/Region,Categories\r\n"
                  "Ann,Lee,,,,,,1 A St,Oak,,,,Friends;Business\r\nBo,Ek,,,,,,2 B St,Oak,,,,Business\r\n",
                  {"friends", "Holiday"}, "", {"Ann Lee / 1 A St / Oak"}},
        GroupCase{"AnyCsvColumnNamed", "Name,Street,Town,Lists\r\nAnn,1 A St,Oak,\"xmas, party\"\r\nBo,2 B St,Oak,party\r\n",
                  {"XMAS"}, "Lists", {"Ann / 1 A St / Oak / xmas, party"}}),
    [](const ::testing::TestParamInfo<GroupCase>& param) { return std::string(param.param.name); });

// The file is read as for labels, but the sink gets none, and nothing beyond the notes on reading
// is reported.
TEST(Groups, AreCountedAndNoLabelIsMade) {
  const Made made = Read(kGoogle + "Ann,Lee,,,* myContacts ::: Friends,1 A St,Oak,,,\r\nBo,Ek,,,Friends ::: friends,2 B St,Oak,,,\r\n"
                                   "Cy,Fox,,,,3 C St,Oak,,,\r\n",
                         [](AddressFileOptions& options) { options.mailing.listGroups = true; });
  EXPECT_TRUE(made.labels.empty());
  EXPECT_EQ(Told(made), "");
}

// A misspelt group would otherwise give an empty list, so the refusal quotes it and points to
// --groups. The second file has neither a header nor an export's columns, so the reader has
// nowhere to look for groups.
TEST(Groups, NoneChosenIsRefusedAndAFileWithoutGroupsToo) {
  const Made none = Read(Card("FN:Ann\r\nCATEGORIES:Work\r\nADR:;;1 A St;Oak;;;\r\n"),
                         [](AddressFileOptions& options) { options.mailing.groups = {"Frends"}; });
  EXPECT_EQ(none.refusal, "no contact is in the group \"Frends\": no label to make (--groups lists the groups of the file)");
  const Made plain = Read("Ann,1 A St\r\n", [](AddressFileOptions& options) { options.mailing.groups = {"Friends"}; });
  EXPECT_EQ(plain.refusal, "--group: this file has no column of groups: name the column with --group-column");
}

// --households over the cases a household comes in.
struct HouseholdCase {
  const char* name;
  std::string file;
  std::vector<std::string> labels;
  // Exact text, one line a merge; empty where no contacts may be merged.
  std::string told;
  MailingOptions::Households form = MailingOptions::Households::kNames;
  // Which of a contact's addresses is used. It decides who shares one, as the two cases with a
  // work and a home address show.
  AddressChoice address = AddressChoice::kDefault;
};

class HouseholdTest : public ::testing::TestWithParam<HouseholdCase> {};

TEST_P(HouseholdTest, GivesAnAddressOneLabelAndTellsEachMerge) {
  const HouseholdCase& c = GetParam();
  const Made made = Read(c.file, [&c](AddressFileOptions& options) {
    options.mailing.households = c.form;
    // The choice sits among the CSV options but holds for vCards too.
    options.csv.contact.address = c.address;
  });
  EXPECT_EQ(made.refusal, "");
  EXPECT_EQ(made.labels, c.labels);
  EXPECT_EQ(Told(made), c.told);
  EXPECT_FALSE(made.changed) << "a merge asked for is no change";
}

// A merged label stands where its first contact stood: rows 2 and 4 become one label ahead of row
// 3. Two contacts of one surname share it, two surnames are written out in full, and three of one
// surname become the family even when names are asked for. Case, blanks and punctuation are
// ignored in comparing, so "4 Elm Rd." equals "4 ELM  RD", and the label keeps the first contact's
// spelling. The town counts as well as the street.
INSTANTIATE_TEST_SUITE_P(
    Households, HouseholdTest,
    ::testing::Values(
        HouseholdCase{"OneSurname", kGoogle + "Jerry,Smith,,,,4 Elm Road,Oakdale,OH,44120,\r\nAnn,Lee,,,,9 Oak Lane,Boston,MA,02134,\r\n"
                                              "Beth,Smith,,,,4 Elm Road,Oakdale,OH,44120,\r\n",
                      {"Jerry & Beth Smith / 4 Elm Road / Oakdale OH 44120", "Ann Lee / 9 Oak Lane / Boston MA 02134"},
                      "rows 2 and 4 (\"Jerry Smith\", \"Beth Smith\") share an address: one label, \"Jerry & Beth Smith\"\n"},
        HouseholdCase{"TwoSurnames", kGoogle + "Jerry,Smith,,,,4 Elm Road,Oakdale,OH,44120,\r\nAnn,Lee,,,,4 Elm Road,Oakdale,OH,44120,\r\n",
                      {"Jerry Smith & Ann Lee / 4 Elm Road / Oakdale OH 44120"},
                      "rows 2 and 3 (\"Jerry Smith\", \"Ann Lee\") share an address: one label, \"Jerry Smith & Ann Lee\"\n"},
        HouseholdCase{"ThreeOfOneSurname",
                      Card("N:Smith;Jerry\r\nFN:Jerry Smith\r\nADR:;;4 Elm Road;Oakdale;OH;44120;\r\n") +
                          Card("N:Smith;Beth\r\nFN:Beth Smith\r\nADR:;;4 Elm Road;Oakdale;OH;44120;\r\n") +
                          Card("N:Smith;Tim\r\nFN:Tim Smith\r\nADR:;;4 Elm Road;Oakdale;OH;44120;USA\r\n"),
                      {"The Smith Family / 4 Elm Road / Oakdale OH 44120"},
                      "the contacts at lines 1, 7 and 13 (\"Jerry Smith\", \"Beth Smith\", \"Tim Smith\") share an address: one "
                      "label, \"The Smith Family\"\n"},
        HouseholdCase{"TheFamilyFormAsked",
                      kGoogle + "Jerry,Smith,,,,4 Elm Road,Oakdale,OH,44120,\r\nBeth,Smith,,,,4 Elm Road,Oakdale,OH,44120,\r\n",
                      {"The Smith Family / 4 Elm Road / Oakdale OH 44120"},
                      "rows 2 and 3 (\"Jerry Smith\", \"Beth Smith\") share an address: one label, \"The Smith Family\"\n",
                      MailingOptions::Households::kFamily},
        HouseholdCase{"TheSameStreetInTwoTowns",
                      kGoogle + "Jerry,Smith,,,,4 Elm Road,Oakdale,OH,44120,\r\nBeth,Smith,,,,4 Elm Road,Elmwood,OH,44121,\r\n",
                      {"Jerry Smith / 4 Elm Road / Oakdale OH 44120", "Beth Smith / 4 Elm Road / Elmwood OH 44121"}, ""},
        HouseholdCase{"CaseBlanksAndPunctuationAside",
                      kGoogle + "Jerry,Smith,,,,4 Elm Rd.,Oakdale,OH,44120,\r\nBeth,Smith,,,,4 ELM  RD,oakdale,oh,44120,\r\n",
                      {"Jerry & Beth Smith / 4 Elm Rd. / Oakdale OH 44120"},
                      "rows 2 and 3 (\"Jerry Smith\", \"Beth Smith\") share an address: one label, \"Jerry & Beth Smith\"\n"},
        // Jerry's preferred address is his work's: only his home one is Beth's.
        HouseholdCase{"OneContactWithTwoAddresses",
                      Card("N:Smith;Jerry\r\nFN:Jerry Smith\r\nADR;TYPE=work,pref:;;1 Dock Rd;Oakdale;OH;44121;\r\n"
                           "ADR;TYPE=home:;;4 Elm Road;Oakdale;OH;44120;\r\n") +
                          Card("N:Smith;Beth\r\nFN:Beth Smith\r\nADR;TYPE=home:;;4 Elm Road;Oakdale;OH;44120;\r\n"),
                      {"Jerry Smith / 1 Dock Rd / Oakdale OH 44121", "Beth Smith / 4 Elm Road / Oakdale OH 44120"}, ""},
        HouseholdCase{"OneContactWithTwoAddressesAtHome",
                      Card("N:Smith;Jerry\r\nFN:Jerry Smith\r\nADR;TYPE=work,pref:;;1 Dock Rd;Oakdale;OH;44121;\r\n"
                           "ADR;TYPE=home:;;4 Elm Road;Oakdale;OH;44120;\r\n") +
                          Card("N:Smith;Beth\r\nFN:Beth Smith\r\nADR;TYPE=home:;;4 Elm Road;Oakdale;OH;44120;\r\n"),
                      {"Jerry & Beth Smith / 4 Elm Road / Oakdale OH 44120"},
                      "the contacts at lines 1 and 8 (\"Jerry Smith\", \"Beth Smith\") share an address: one label, \"Jerry & Beth "
                      "Smith\"\n",
                      MailingOptions::Households::kNames, AddressChoice::kHome},
        // A plain CSV: the first line is the name, its last word the surname.
        HouseholdCase{"APlainCsv", "Jerry Smith,4 Elm Road,Oakdale OH\r\nBeth Smith,4 Elm Road,Oakdale OH\r\n",
                      {"Jerry & Beth Smith / 4 Elm Road / Oakdale OH"},
                      "rows 1 and 2 (\"Jerry Smith\", \"Beth Smith\") share an address: one label, \"Jerry & Beth Smith\"\n"}),
    [](const ::testing::TestParamInfo<HouseholdCase>& param) { return std::string(param.param.name); });

// Three contacts share the address but only two have a name. The nameless one must not count, or
// the label would turn into "The Smith Family" or gain a stray "&". The cards of the other two
// have no FN, so their names are put together from N.
TEST(Households, AContactWithoutANameIsNoPartOfTheName) {
  const Made made = Read(Card("N:Smith;Jerry\r\nADR:;;4 Elm Road;Oakdale;OH;44120;\r\n") + Card("FN:\r\nADR:;;4 Elm Road;Oakdale;OH;44120;\r\n") +
                             Card("N:Smith;Beth\r\nADR:;;4 Elm Road;Oakdale;OH;44120;\r\n"),
                         [](AddressFileOptions& options) { options.mailing.households = MailingOptions::Households::kNames; });
  EXPECT_EQ(made.labels, (std::vector<std::string>{"Jerry & Beth Smith / 4 Elm Road / Oakdale OH 44120"}));
}

TEST(Unique, LeavesOutALabelTheSameAsOneBeforeAfterTheMerge) {
  // Row 3 repeats row 1 and goes. Row 4 has the same name and street but a third line, so it is
  // another label and stays.
  const Made made = Read("Ann Lee,4 Elm Road\r\nBo Ek,1 Dock Rd\r\nAnn Lee,4 Elm Road\r\nAnn Lee,4 Elm Road,x\r\n",
                         [](AddressFileOptions& options) { options.mailing.unique = true; });
  EXPECT_EQ(made.labels, (std::vector<std::string>{"Ann Lee / 4 Elm Road", "Bo Ek / 1 Dock Rd", "Ann Lee / 4 Elm Road / x"}));
  EXPECT_EQ(Told(made), "row 3: the same label as row 1 (\"Ann Lee\"), left out\n");
  // As with a merge, leaving out a duplicate on request is told but does not change the status.
  EXPECT_FALSE(made.changed);
  // The labels are compared as stored: "Zoë" and "Zoe\u0308" are one in code page 437.
  const Made merged = Read("Zo\xC3\xAB,1 A St\r\nZoe\xCC\x88,1 A St\r\n", [](AddressFileOptions& options) { options.mailing.unique = true; });
  // The label comes back from its code page 437 byte, so the expected text has the single letter
  // ë, whichever way the row wrote it.
  EXPECT_EQ(merged.labels, (std::vector<std::string>{"Zo\xC3\xAB / 1 A St"}));
}

// --sort, by name and by postcode, where the file says which field is which.
struct SortCase {
  const char* name;
  std::string file;
  MailingOptions::Order order;
  // Only the first line of each label, the name, is compared; the names within a case differ, so
  // they are enough to show the order.
  std::vector<std::string> firstLines;
  // Given only for Order::kColumn. Naming a column also makes the test read the first row as a
  // header.
  std::string sortColumn = {};
};

class SortTest : public ::testing::TestWithParam<SortCase> {};

TEST_P(SortTest, OrdersTheLabels) {
  const SortCase& c = GetParam();
  const Made made = Read(c.file, [&c](AddressFileOptions& options) {
    options.mailing.order = c.order;
    options.mailing.sortColumn = c.sortColumn;
    options.csv.header = !c.sortColumn.empty();
  });
  EXPECT_EQ(made.refusal, "");
  std::vector<std::string> firstLines;
  // For a label of one line, find gives npos and substr then takes the whole text, which is the
  // name.
  for (const std::string& label : made.labels) firstLines.push_back(label.substr(0, label.find(" / ")));
  EXPECT_EQ(firstLines, c.firstLines);
}

// Muller comes before Müller although Cy comes before Di: the accent settles a tie of surnames
// before the given name is looked at. "van Dijk" sorts under v, after Lee, because N gives the
// surname whole. Among the postcodes 2134 precedes 10001, which as text it would not, and an
// address without one ends its country. Germany and Deutschland count as one country, as do UK and
// United Kingdom.
INSTANTIATE_TEST_SUITE_P(
    Orders, SortTest,
    ::testing::Values(
        // Surname, then given name; an accent does not put a name after z.
        SortCase{"ByNameWithAccents",
                 kGoogle + "Zoë,Ångström,,,,1 A St,Oak,,,\r\nÉmile,Zola,,,,1 A St,Oak,,,\r\nBo,Lee,,,,1 A St,Oak,,,\r\n"
                           "Ann,Lee,,,,1 A St,Oak,,,\r\nCy,Müller,,,,1 A St,Oak,,,\r\nDi,Muller,,,,1 A St,Oak,,,\r\n",
                 MailingOptions::Order::kName, {"Zoë Ångström", "Ann Lee", "Bo Lee", "Di Muller", "Cy Müller", "Émile Zola"}},
        SortCase{"ByNameFromN",
                 Card("N:van Dijk;Ria\r\nFN:Ria van Dijk\r\nADR:;;1 A St;Oak;;;\r\n") + Card("FN:Ann Lee\r\nADR:;;1 A St;Oak;;;\r\n"),
                 MailingOptions::Order::kName, {"Ann Lee", "Ria van Dijk"}},
        // Presorted mail: the user's own country first (an address without
        // one is there), then the others by country, postcodes in order
        // within each, numbers as numbers.
        SortCase{"ByPostcodeOverCountries",
                 kGoogle + "A,De,,,,1 A St,Berlin,,10115,Germany\r\nB,Us,,,,1 A St,Boston,MA,2134,\r\nC,Gb,,,,1 A St,London,,SW1A 1AA,UK\r\n"
                           "D,Us,,,,1 A St,Oakdale,OH,44120,USA\r\nE,De,,,,1 A St,Bonn,,53111,Deutschland\r\nF,Us,,,,1 A St,Elm,,,\r\n"
                           "G,Us,,,,1 A St,Zug,OH,10001,\r\nH,Gb,,,,1 A St,Leeds,,LS1 4AP,United Kingdom\r\n",
                 MailingOptions::Order::kPostcode, {"B Us", "G Us", "D Us", "F Us", "A De", "E De", "H Gb", "C Gb"}},
        SortCase{"ByAColumnOfAnyCsv", "Name,Zip\r\nAnn,44120\r\nBo,2134\r\nCy,\r\nDi,10001\r\n", MailingOptions::Order::kColumn,
                 {"Bo", "Di", "Ann", "Cy"}, "zip"}),
    [](const ::testing::TestParamInfo<SortCase>& param) { return std::string(param.param.name); });

TEST(Sort, IsRefusedWhereTheFileCannotSayWhichFieldIsWhich) {
  // Nothing in a plain CSV tells which cell is the postcode, so the order is refused instead of
  // guessed.
  EXPECT_EQ(Read("Ann Lee,4 Elm Road\r\n", [](AddressFileOptions& options) { options.mailing.order = MailingOptions::Order::kPostcode; })
                .refusal,
            "--sort postcode needs a file that says which field is the postal code (a vCard file or a contact export), and the "
            "first row of this file is no export's: give --sort with the column's name (and --header)");
  EXPECT_EQ(Read(Card("FN:Ann\r\nADR:;;1 A St;Oak;;;\r\n"),
                 [](AddressFileOptions& options) {
                   options.mailing.order = MailingOptions::Order::kColumn;
                   // The text the refusal quotes for the option. A vCard has no columns, so an
                   // option that names one cannot apply to it, and the message also gives the
                   // file's name, here "f".
                   options.csvOptionGiven = "--sort \"Zip\" (a column)";
                 })
                .refusal,
            "--sort \"Zip\" (a column) is for CSV files, and f is a vCard file");
}

TEST(Sort, WorksWithHouseholdsAndUniqueInTheUnicodeMode) {
  // Rows 2 and 4 share one address, rows 3 and 5 another. The Smiths come first in the file and
  // must come second in the result, as 02134 precedes 44120.
  const Made made = Read(kGoogle + "Jerry,Smith,,,,4 Elm Road,Oakdale,OH,44120,\r\nŁucja,Żak,,,,9 Oak Lane,Boston,MA,02134,\r\n"
                                   "Beth,Smith,,,,4 Elm Road,Oakdale,OH,44120,\r\nŁucja,Żak,,,,9 Oak Lane,Boston,MA,02134,\r\n",
                         [](AddressFileOptions& options) {
                           options.unicode = true;
                           options.mailing.households = MailingOptions::Households::kNames;
                           // Has nothing left to drop here: households are merged first, so the
                           // two equal rows of Łucja Żak have already become the one label "Łucja
                           // & Łucja Żak". Were duplicates dropped before the merge, she would be
                           // named once.
                           options.mailing.unique = true;
                           options.mailing.order = MailingOptions::Order::kPostcode;
                         });
  EXPECT_EQ(made.labels, (std::vector<std::string>{"Łucja & Łucja Żak / 9 Oak Lane / Boston MA 02134",
                                                   "Jerry & Beth Smith / 4 Elm Road / Oakdale OH 44120"}));
}

// The copies of each row, from a column.
TEST(CopiesColumn, GivesEachRowItsCopiesAndLeavesOutWhatIsNoNumber) {
  // Cards is the sixth column, past the five that go on a label, so the numbers are not printed.
  // The header is row 1, which makes Di row 5 and Ed row 6.
  const Made made = Read("Name,Street,,,,Cards\r\nAnn,1 A St,,,,3\r\nBo,2 B St,,,,\r\nCy,3 C St,,,,0\r\nDi,4 D St,,,,many\r\nEd,5 E St,,,,32768\r\n",
                         [](AddressFileOptions& options) {
                           options.csv.header = true;
                           options.mailing.copiesColumn = "Cards";
                         });
  // Bo's empty cell means one copy. Cy's 0 is a valid number, so that row gives no label and no
  // report, unlike the two rows after it.
  EXPECT_EQ(made.labels, (std::vector<std::string>{"Ann / 1 A St", "Bo / 2 B St"}));
  EXPECT_EQ(made.copies, (std::vector<int>{3, 1}));
  // 32767 is the highest number taken; 32768 is the first one past it and is treated like a word.
  EXPECT_EQ(Told(made),
            "row 5: Cards \"many\" is no number of copies from 0 to 32767, left out\n"
            "row 6: Cards \"32768\" is no number of copies from 0 to 32767, left out\n");
  // Here rows are lost that the user did not ask to leave out, so the status must show it.
  EXPECT_TRUE(made.changed);
}

// The labels for the PDF label printer: every letter as written.
struct UnicodeCase {
  const char* name;
  std::string file;
  std::vector<std::string> labels;
  // Empty also means that changed must be false, so a case with no report checks the status as
  // well.
  std::string told;
};

class UnicodeModeTest : public ::testing::TestWithParam<UnicodeCase> {};

TEST_P(UnicodeModeTest, GivesUnicodeLabelsWithOnlyTheChangesALineNeeds) {
  const UnicodeCase& c = GetParam();
  // In this mode Read fails the test if a code page 437 label arrives.
  const Made made = Read(c.file, [](AddressFileOptions& options) { options.unicode = true; });
  EXPECT_EQ(made.refusal, "");
  EXPECT_EQ(made.labels, c.labels);
  EXPECT_EQ(Told(made), c.told);
  EXPECT_EQ(made.changed, !c.told.empty());
}

// The doubled quotes of the CSV come out as plain double quotes, where a code page 437 list gets
// apostrophes. CR LF within a cell is one line break and becomes one space. E2 80 A8 is U+2028,
// also a line break, and C2 9B is the control character U+009B. Of 300 characters 255 stay and 45
// go, the first 40 of them shown. The German address has its postcode before the town, unlike the
// American ones above.
INSTANTIATE_TEST_SUITE_P(
    Lines, UnicodeModeTest,
    ::testing::Values(
        UnicodeCase{"LettersCodePage437Lacks", "Łucja Żak,\"ul. \"\"Długa\"\" 5\",80-827 Gdańsk,中国 €\r\n",
                    {"Łucja Żak / ul. \"Długa\" 5 / 80-827 Gdańsk / 中国 €"}, ""},
        // A combining accent stays as written: no normalisation.
        UnicodeCase{"CombiningAccentsKept", "Zoe\xCC\x88 Lee,4 Elm Road\r\n", {"Zoe\xCC\x88 Lee / 4 Elm Road"}, ""},
        UnicodeCase{"LineBreaksTabsAndControlsTold", "\"Ann\r\nLee\",4\tElm\x07 Road\xE2\x80\xA8Rear\xC2\x9B\r\n",
                    {"Ann Lee / 4 Elm Road Rear"},
                    "row 1, column 1: a line break became a space\n"
                    "row 1, column 2: a tab became a space; the control character U+0007 was left out; a line break became a space; "
                    "the control character U+009B was left out\n"},
        // No report of the label's 35 characters; 255 still cut, told.
        UnicodeCase{"LongLinesCutAt255Characters", "Ann Lee," + std::string(40, 'x') + "," + std::string(300, 'y') + "\r\n",
                    {"Ann Lee / " + std::string(40, 'x') + " / " + std::string(255, 'y')},
                    "row 1, column 3: cut to 255 characters; left out: \"" + std::string(40, 'y') + "…\" (45 characters)\n"},
        UnicodeCase{"AVcardsNameAsWritten", Card("FN:Jürgen Müller\r\nADR:;;Bahnhofstraße 5;München;;80335;Deutschland\r\n"),
                    {"Jürgen Müller / Bahnhofstraße 5 / 80335 München / Deutschland"}, ""}),
    [](const ::testing::TestParamInfo<UnicodeCase>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace korvan
