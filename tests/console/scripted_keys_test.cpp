// The scripted keys every flow test stands on: a check runs with the picture
// the user would see at that key, a request to end is thrown as the host
// throws it, and a check that never runs fails its test.

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <string>

#include "console/line_editor.h"
#include "console/program_end.h"
#include "tests/support/fake_host.h"

namespace korvan::testing {
namespace {

TEST(ScriptedKeysTest, ACheckAmongTypedKeysSeesThePictureOfTheKeysBeforeIt) {
  FakeHost fake;
  Console console{fake.host};
  std::string seen;
  // Typed ahead, the six would go in as one group with no picture between.
  fake.keys.Type("abc").Then([&] { seen = RowText(fake.display.shown, 1, 1, 4); }).Type("def\r");
  console.screen.PlaceCursor(1, 1);
  EXPECT_EQ(LineEditor(console), "abcdef");
  EXPECT_EQ(seen, "abc ");
}

TEST(ScriptedKeysTest, ARequestToEndIsNoKeyWaitingAndIsThrownByTheRead) {
  ScriptedKeys keys;
  keys.Type("a").Terminate(15);
  EXPECT_TRUE(keys.KeyWaiting());
  EXPECT_EQ(keys.NextKey().key, Key::Character('a'));
  EXPECT_FALSE(keys.KeyWaiting());
  try {
    keys.NextKey();
    ADD_FAILURE() << "the read gave an event";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.exitStatus, 128 + 15);
  }
  EXPECT_EQ(keys.NextKey().kind, KeyEvent::Kind::kEndOfInput);
}

TEST(ScriptedKeysTest, ACheckThatNeverRunsFailsTheTest) {
  EXPECT_NONFATAL_FAILURE(
      {
        ScriptedKeys keys;
        keys.Type("a").Then([] {});
        keys.NextKey();
      },
      "1 Then check(s) never ran");
}

}  // namespace
}  // namespace korvan::testing
