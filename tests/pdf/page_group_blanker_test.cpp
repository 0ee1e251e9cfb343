// The page group blanker: Cairo's page transparency group blanked to spaces
// of the same length, wherever the writes that carry it are cut.

#include <gtest/gtest.h>

#include <string>

#include "pdf/page_group_blanker.h"

namespace korvan {
namespace {

std::string Blanked(const std::string& document, std::size_t cut) {
  std::string out;
  PageGroupBlanker blanker([&out](const unsigned char* data, std::size_t size) {
    out.append(reinterpret_cast<const char*>(data), size);
    return true;
  });
  const auto* bytes = reinterpret_cast<const unsigned char*>(document.data());
  EXPECT_TRUE(blanker.Write(bytes, cut));
  EXPECT_TRUE(blanker.Write(bytes + cut, document.size() - cut));
  EXPECT_TRUE(blanker.Finish());
  return out;
}

TEST(PageGroupBlankerTest, EveryPageGroupBecomesSpacesOfItsLengthWhereverTheWritesAreCut) {
  const std::string group(kCairoPageGroup);
  const std::string page = "2 0 obj\n<< /Type /Page % 1\n   /Parent 1 0 R\n" + group + "   /Resources 3 0 R\n>>\n";
  const std::string document = "%PDF-1.5\n" + page + page + "%%EOF\n";
  const std::string blank = std::string(group.size() - 1, ' ') + "\n";
  const std::string blankPage = "2 0 obj\n<< /Type /Page % 1\n   /Parent 1 0 R\n" + blank + "   /Resources 3 0 R\n>>\n";
  const std::string expected = "%PDF-1.5\n" + blankPage + blankPage + "%%EOF\n";
  for (std::size_t cut = 0; cut <= document.size(); ++cut) {
    ASSERT_EQ(Blanked(document, cut), expected) << "cut at " << cut;
  }
}

TEST(PageGroupBlankerTest, OtherBytesPassUnchangedAndAFailedWriteIsTold) {
  const std::string text = "   /Group <<\n      /Type /Group\n      /S /Luminosity\n" + std::string(200, 'x');
  EXPECT_EQ(Blanked(text, 17), text);
  PageGroupBlanker failing([](const unsigned char*, std::size_t) { return false; });
  EXPECT_FALSE(failing.Write(reinterpret_cast<const unsigned char*>(text.data()), text.size()));
}

}  // namespace
}  // namespace korvan
