#include "labels/label_entry.h"

#include "console/field_entry.h"
#include "console/line_entry.h"
#include "console/palette.h"
#include "console/single_key_read.h"
#include "pieces/screen_pieces.h"

namespace korvan {
namespace {

// The grey box of the label's five lines: rows 12-16, columns 24-58.
void LabelBox(TextScreen& screen) {
  screen.PlaceCursor(12, 1);
  ScreenBox(screen, 5, 35, 24, kBlack, kWhite);
}

// "? " before the name, and the line ended after it.
constexpr FieldRequest kSaveNameRequest{.kind = FieldKind::kTextValue, .questionMark = true, .lineEndAfterEnter = true};

}  // namespace

ScreenId LabelEntryForm(Session& session) {
  TextScreen& screen = session.console.screen;
  screen.ClearScreen();
  HeaderBand(session.console);
  LabelBox(screen);
  screen.PlaceCursor(5, 2);
  screen.WriteText("Enter information just as it will");
  screen.WriteLine(" appear on the label.");
  screen.WriteLine("If nothing is to be printed on a line, just press <enter>.");
  screen.PlaceCursor(12, 1);
  for (std::int16_t n = 1; n <= 5; ++n) {
    screen.MoveToColumn(15);
    screen.WriteText("Line #");
    screen.WriteLine(NumberText(n));
  }
  screen.SetColours(kBlack, kWhite);
  for (int n = 0; n < 5; ++n) {
    screen.PlaceCursor(12 + n, 24);
    session.currentLabel[static_cast<std::size_t>(n)] = LineEntry(session.console);
  }
  screen.SetColours(kWhite, kBlack);
  return ScreenId::kCorrectnessQuestion;
}

ScreenId CorrectnessQuestion(Session& session) {
  TextScreen& screen = session.console.screen;
  for (;;) {
    // Written over itself on a repeat; after the saved-label view the first
    // words of its question stay to the left.
    screen.PlaceCursor(kPromptRow, 20);
    screen.SetColours(kWhite, kBlue);
    screen.WriteLine(" Is all the information correct? Y/N ");
    screen.SetColours(kWhite, kBlack);
    switch (YesNoAnswer(SingleKeyRead(session.console))) {
      case Answer::kYes: return ScreenId::kSaveQuestion;
      case Answer::kNo: return ScreenId::kLabelEntryForm;
      case Answer::kOther: break;
    }
  }
}

ScreenId SaveQuestion(Session& session) {
  TextScreen& screen = session.console.screen;
  for (;;) {
    screen.PlaceCursor(kPromptRow, 20);
    screen.SetColours(kWhite, kBlack);
    screen.WriteText(RepeatChar(40, ' '));
    screen.PlaceCursor(kPromptRow, 20);
    screen.SetColours(kWhite, kBlue);
    screen.WriteLine(" Save this label? Y/N ");
    screen.SetColours(kWhite, kBlack);
    switch (YesNoAnswer(SingleKeyRead(session.console))) {
      case Answer::kYes: return ScreenId::kSaveNameEntry;
      case Answer::kNo: return ScreenId::kPrintCopies;
      case Answer::kOther: break;
    }
  }
}

ScreenId SaveNameEntry(Session& session) {
  TextScreen& screen = session.console.screen;
  Text saveName;
  do {
    screen.PlaceCursor(kPromptRow, 1);
    screen.SetColours(kWhite, kBlack);
    screen.WriteText(RepeatChar(80, ' '));
    screen.PlaceCursor(kPromptRow, 10);
    screen.SetColours(kWhite, kRed);
    screen.WriteText(" Enter Name using 8 or fewer letters ");
    screen.SetColours(kWhite, kBlue);
    saveName = FieldEntry(session.console, kSaveNameRequest).text;
  } while (saveName.size() > 8);
  FileChannel& file = session.fileSlot;
  session.console.task = Task{.what = "saving the label " + AsciiUpper(saveName)};
  file.OpenForWriting(saveName, ".LP1");
  for (const LabelLine& line : session.currentLabel) file.WriteQuotedLine(line);
  file.CloseChannel();
  session.console.task.reset();
  // The colours stay 15 on 1; printing copies sets its own.
  return ScreenId::kPrintCopies;
}

}  // namespace korvan
