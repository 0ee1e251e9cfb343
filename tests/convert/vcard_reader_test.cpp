// The vCard reader by itself: what it makes of each shape of line a file
// may hold (line ends, folds, soft breaks, escapes, nesting), and its bound,
// each the same however the file is cut into parts.

#include "convert/vcard_reader.h"

#include <gtest/gtest.h>

#include "convert/refusal.h"

namespace korvan {
namespace {

// A contact as "name|street;town;postcode|groups", its left-out characters
// after a +, so that a failure reads as the table.
std::string Shown(const Contact& contact) {
  std::string text = contact.Name();
  if (contact.formattedName.charactersLeftOut > 0) text += "+" + std::to_string(contact.formattedName.charactersLeftOut);
  for (const ContactAddress& address : contact.addresses) {
    text += "|";
    for (const Piece& street : address.street) text += street.text;
    for (const Piece* piece : {&address.locality, &address.postalCode}) {
      text += ";" + piece->text;
      if (piece->charactersLeftOut > 0) text += "+" + std::to_string(piece->charactersLeftOut);
    }
    if (address.street[0].charactersLeftOut > 0) text += " street+" + std::to_string(address.street[0].charactersLeftOut);
  }
  if (!contact.groups.empty()) {
    text += "|";
    for (const std::string& group : contact.groups) text += "#" + group;
  }
  return text;
}

struct Read {
  std::vector<std::string> contacts;
  std::vector<std::string> reports;  // not read, and nested
};

// The file fed in parts of `part` bytes (0: whole).
Read ReadCards(const std::string& file, std::size_t part, std::size_t bound = VcardReader::kValueBytes) {
  Read read;
  VcardReader reader("", false,
                     {[&read](Contact&& contact, bool ended) { read.contacts.push_back(Shown(contact) + (ended ? "" : " (cut)")); },
                      [&read](std::string&& report) { read.reports.push_back(report); },
                      [&read](std::string&& report) { read.reports.push_back("nested " + report); }},
                     bound);
  for (std::size_t at = 0; at < file.size(); at += part == 0 ? file.size() : part)
    reader.Feed(std::string_view(file).substr(at, part == 0 ? file.size() : part));
  reader.Finish();
  return read;
}

struct CardCase {
  const char* name;
  std::string file;
  std::vector<std::string> contacts;
  std::vector<std::string> reports;
};

class VcardReaderTest : public ::testing::TestWithParam<CardCase> {};

TEST_P(VcardReaderTest, ReadsTheContactsWhereverThePartsEnd) {
  const CardCase& c = GetParam();
  for (std::size_t part : {std::size_t{0}, std::size_t{1}, std::size_t{7}}) {
    SCOPED_TRACE("parts of " + std::to_string(part) + " bytes");
    const Read read = ReadCards(c.file, part);
    EXPECT_EQ(read.contacts, c.contacts);
    EXPECT_EQ(read.reports, c.reports);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Lines, VcardReaderTest,
    ::testing::Values(
        CardCase{"CrLfLfAndCr",
                 "BEGIN:VCARD\r\nFN:Ann\r\nADR:;;1 A St;Oak;;1;\r\nEND:VCARD\nBEGIN:VCARD\nFN:Bo\nEND:VCARD\rBEGIN:VCARD\rFN:Cy\rEND:VCARD\r",
                 {"Ann|1 A St;Oak;1", "Bo", "Cy"},
                 {}},
        // An iPhone's export with a PHOTO: a stray CR before each CR LF,
        // the photo folded over the lines after.
        CardCase{"CrCrLfIsOneLineEnd",
                 "BEGIN:VCARD\r\r\nFN:Ann Lee\r\r\nPHOTO;ENCODING=b:AAAA\r\r\n BBBB\r\r\n CCCC\r\r\nADR:;;4 Elm Road;Oakdale;;44120;\r\r\n"
                 "END:VCARD\r\r\n",
                 {"Ann Lee|4 Elm Road;Oakdale;44120"},
                 {}},
        // CR CR without an LF is two line ends: the empty line ends the
        // property, and a blank after it folds nothing.
        CardCase{"CrCrIsTwoLineEnds", "BEGIN:VCARD\rFN:Ann\r\r Lee\rEND:VCARD\r", {"Ann"},
                 {"line 4: no property (a name, a colon and a value), left out"}},
        CardCase{"FoldedIn30", "BEGIN:VCARD\r\nFN:Ann\r\n  Lee\r\nADR:;;4 Elm\r\n\t Road;Oak\r\n dale;;\r\nEND:VCARD\r\n",
                 {"Ann Lee|4 Elm Road;Oakdale;"}, {}},
        // 4.0 quotes a parameter value that holds a colon.
        CardCase{"AQuotedParameterWithAColon",
                 "BEGIN:VCARD\r\nFN:Ann\r\nADR;LABEL=\"4 Elm: Rd\";TYPE=home:;;4 Elm Road;Oak;;1;\r\nEND:VCARD\r\n",
                 {"Ann|4 Elm Road;Oak;1"}, {}},
        CardCase{"FoldedHead", "BEGIN:VCARD\r\nF\r\n N:Ann Lee\r\nEND:VCARD\r\n", {"Ann Lee"}, {}},
        // 3.0's \n and \N are line breaks, \, and \; text.
        CardCase{"EscapesOf30", "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:A\\nB\\NC\\,D\\;E\r\nEND:VCARD\r\n", {"A\nB\nC,D;E"}, {}},
        // 2.1 escapes only the semicolon.
        CardCase{"EscapesOf21", "BEGIN:VCARD\r\nVERSION:2.1\r\nFN:A\\nB\\;C\r\nEND:VCARD\r\n", {"A\\nB;C"}, {}},
        CardCase{"SoftBreaks", "BEGIN:VCARD\r\nVERSION:2.1\r\nFN;ENCODING=QUOTED-PRINTABLE:Ann=\r\n L=\r\nee\r\nEND:VCARD\r\n",
                 {"Ann Lee"}, {}},
        // A soft break that ends the file carries the value into nothing.
        CardCase{"SoftBreakAtTheEndOfTheFile",
                 "BEGIN:VCARD\r\nVERSION:2.1\r\nADR;ENCODING=QUOTED-PRINTABLE:;;4 Elm;Oakdale;;44120=\r\n", {"|4 Elm;Oakdale;44120 (cut)"},
                 {}},
        CardCase{"SoftBreakAtTheEndOfTheFileWithoutALineEnd",
                 "BEGIN:VCARD\r\nVERSION:2.1\r\nFN;QUOTED-PRINTABLE:Ann=", {"Ann (cut)"}, {}},
        CardCase{"Categories", "BEGIN:VCARD\r\nFN:Ann\r\nCATEGORIES:Friends, Choir\\, Tuesdays\r\nCATEGORIES:Work\r\nEND:VCARD\r\n",
                 {"Ann|#Friends#Choir, Tuesdays#Work"}, {}}),
    [](const ::testing::TestParamInfo<CardCase>& param) { return std::string(param.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Nesting, VcardReaderTest,
    ::testing::Values(
        // 2.1's AGENT: the agent is a contact of its own, told, and the one
        // around it goes on.
        CardCase{"AnAgentIsAContactOfItsOwn",
                 "BEGIN:VCARD\r\nVERSION:2.1\r\nFN:Ann Lee\r\nAGENT:\r\nBEGIN:VCARD\r\nFN:Bo Ek\r\nEND:VCARD\r\n"
                 "ADR:;;4 Elm Road;Oakdale;;\r\nEND:VCARD\r\n",
                 {"Bo Ek", "Ann Lee|4 Elm Road;Oakdale;"},
                 {"nested line 5: a vCard inside the contact at line 1 (2.1's AGENT, or a card without its END:VCARD), read as a "
                  "contact of its own"}},
        // A card whose END:VCARD is missing loses none of those after it.
        CardCase{"ACardWithoutItsEnd",
                 "BEGIN:VCARD\r\nFN:Ann\r\nBEGIN:VCARD\r\nFN:Bo\r\nEND:VCARD\r\nBEGIN:VCARD\r\nFN:Cy\r\nEND:VCARD\r\n",
                 {"Bo", "Cy", "Ann (cut)"},
                 {"nested line 3: a vCard inside the contact at line 1 (2.1's AGENT, or a card without its END:VCARD), read as a "
                  "contact of its own",
                  "nested line 6: a vCard inside the contact at line 1 (2.1's AGENT, or a card without its END:VCARD), read as a "
                  "contact of its own"}},
        CardCase{"DeeperThanTheBound",
                 "BEGIN:VCARD\nFN:A\nBEGIN:VCARD\nFN:B\nBEGIN:VCARD\nFN:C\nBEGIN:VCARD\nFN:D\nBEGIN:VCARD\nFN:E\nBEGIN:VCARD\nFN:F\n"
                 "END:VCARD\nEND:VCARD\nEND:VCARD\nEND:VCARD\nEND:VCARD\nEND:VCARD\n",
                 {"D", "C", "B", "A"},
                 {"nested line 3: a vCard inside the contact at line 1 (2.1's AGENT, or a card without its END:VCARD), read as a "
                  "contact of its own",
                  "nested line 5: a vCard inside the contact at line 3 (2.1's AGENT, or a card without its END:VCARD), read as a "
                  "contact of its own",
                  "nested line 7: a vCard inside the contact at line 5 (2.1's AGENT, or a card without its END:VCARD), read as a "
                  "contact of its own",
                  "nested line 9: a vCard inside 4 others, deeper than 4 are read, left out with what it holds"}},
        CardCase{"OutsideAnyCard", "FN:Ann\r\nEND:VCARD\r\n", {},
                 {"line 1: outside any vCard, left out", "line 2: END:VCARD without its BEGIN:VCARD, left out"}}),
    [](const ::testing::TestParamInfo<CardCase>& param) { return std::string(param.param.name); });

// The bound: a value held up to it, in whole characters, the rest counted;
// a structured value bounded in each component.
TEST(VcardReaderBound, AValueIsHeldUpToItsBoundInWholeCharacters) {
  // é is two bytes: at a bound of 5, "a", "é" and the first byte of the
  // next é fill it, and the byte that finishes that é goes with it; the
  // third é and the x are counted.
  EXPECT_EQ(ReadCards("BEGIN:VCARD\nFN:a\xC3\xA9\xC3\xA9\xC3\xA9x\nEND:VCARD\n", 0, 5).contacts,
            std::vector<std::string>{"a\xC3\xA9\xC3\xA9+2"});
}

TEST(VcardReaderBound, ARunOfContinuationBytesIsNotHeldPastTheBound) {
  // Bytes 80h to BFh begin no character: past the bound only those that
  // would finish one could be held, and none is here.
  std::string run;
  for (int i = 0; i < 200000; ++i) run += static_cast<char>(0x80 + i % 64);
  const std::string file = "BEGIN:VCARD\nFN:Ann\nNOTE:x\nFN:Bo\nADR:;;" + std::string(VcardReader::kValueBytes, 'a') + run + ";Oakdale;;\nEND:VCARD\n";
  std::size_t longest = 0;
  VcardReader reader("", true,
                     {[&longest](Contact&& contact, bool) {
                        for (const ContactAddress& address : contact.addresses) longest = std::max(longest, address.street[0].text.size());
                      },
                      [](std::string&&) {}, [](std::string&&) {}});
  reader.Feed(file);
  reader.Finish();
  EXPECT_EQ(longest, VcardReader::kValueBytes);
}

TEST(VcardReaderBound, AStreetPastTheBoundKeepsTheTownAndPostcode) {
  const std::string file = "BEGIN:VCARD\nFN:Ann\nADR:;;" + std::string(30, 's') + ";Oakdale;;44120;\nEND:VCARD\n";
  EXPECT_EQ(ReadCards(file, 0, 10).contacts, std::vector<std::string>{"Ann|ssssssssss;Oakdale;44120 street+20"});
  EXPECT_EQ(ReadCards(file, 1, 10).contacts, std::vector<std::string>{"Ann|ssssssssss;Oakdale;44120 street+20"});
}

TEST(VcardReaderBound, AValueNotValidUtf8IsRefusedAtItsLine) {
  EXPECT_THROW(
      {
        try {
          ReadCards("BEGIN:VCARD\nFN:Ann\nFN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=E9\nORG:Zo\xEB\nEND:VCARD\n", 0);
        } catch (const Refusal& refusal) {
          EXPECT_EQ(refusal.why(), "line 4: byte EB is not UTF-8");
          throw;
        }
      },
      Refusal);
}

}  // namespace
}  // namespace korvan
