// Message boxes through the recording and log back ends; a run without a
// display is never held by a box.
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "UserTestSupport.h"

namespace {

using MessageBoxes = ScriptedTest;

// MessageBoxA hands each box to the sink set with ZwinSetMessageBoxSink or, in a run with no
// display, writes it to the file named by ZWIN_MSGBOX_LOG. The recording sink keeps each box's
// owner, UTF-8 text, caption, type and answer. It answers from its queue first, then with the
// accepting answer for the box type. Headless runs decline unless ZWIN_MSGBOX_ANSWER is "accept".
TEST_F(MessageBoxes, TheRecordingBackEndKeepsEachBoxAndAnswersAsScripted) {
  HWND hwnd = MakeWindow("Owner", 0, WS_POPUP, 0, 0, 10, 10);
  ZwinRecordingMessageBoxes boxes;
  ZwinSetMessageBoxSink(&boxes);
  // The queued answer serves only the next box, and the second box falls back to IDRETRY.
  boxes.QueueAnswer(IDNO);
  EXPECT_EQ(MessageBoxA(hwnd, "Probl\xE8me de carte son\r\n\r\nVoulez-vous continuer ?", "Erreur", MB_YESNO),
            IDNO);
  EXPECT_EQ(MessageBoxA(hwnd, "Sound device not open !", "Attention", MB_RETRYCANCEL), IDRETRY);
  EXPECT_EQ(MessageBoxA(nullptr, "Out of Memory", nullptr, MB_OK | MB_ICONEXCLAMATION), IDOK);
  const auto& r = boxes.Records();
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0].owner, hwnd);
  // The text is converted from Windows-1252, with 0xE8 becoming C3 A8 and line breaks kept.
  EXPECT_EQ(r[0].text, "Probl\xC3\xA8me de carte son\r\n\r\nVoulez-vous continuer ?");
  EXPECT_EQ(r[0].caption, "Erreur");
  EXPECT_EQ(r[0].type, MB_YESNO);
  EXPECT_EQ(r[0].answer, IDNO);
  EXPECT_EQ(r[1].answer, IDRETRY) << "no answer queued: the accepting one";
  EXPECT_EQ(r[2].type, MB_OK | MB_ICONEXCLAMATION);
}

// Icon and default-button flags do not change the answers. MB_OK answers IDOK both ways, and
// abort-retry-ignore accepts with retry and declines with abort.
TEST(MessageBoxAnswers, EachTypeHasAnAcceptingAndADecliningAnswer) {
  struct {
    UINT type;
    int accept, decline;
  } rows[] = {{MB_OK, IDOK, IDOK},
              {MB_OK | MB_ICONEXCLAMATION, IDOK, IDOK},
              {MB_OKCANCEL, IDOK, IDCANCEL},
              {MB_ABORTRETRYIGNORE, IDRETRY, IDABORT},
              {MB_YESNOCANCEL, IDYES, IDCANCEL},
              {MB_YESNO | MB_ICONQUESTION, IDYES, IDNO},
              {MB_RETRYCANCEL | MB_DEFBUTTON2, IDRETRY, IDCANCEL}};
  for (auto& r : rows) {
    EXPECT_EQ(ZwinMessageBoxAnswer(r.type, ZwinMessageBoxPolicy::Accept), r.accept) << r.type;
    EXPECT_EQ(ZwinMessageBoxAnswer(r.type, ZwinMessageBoxPolicy::Decline), r.decline) << r.type;
  }
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST_F(MessageBoxes, WithoutADisplayBoxesGoToTheLogAndDeclineAtOnce) {
  std::string path = ::testing::TempDir() + "zwin_boxes.log";
  // Removed first so the file holds only this test's lines.
  std::remove(path.c_str());
  setenv("ZWIN_MSGBOX_LOG", path.c_str(), 1);
  unsetenv("ZWIN_MSGBOX_ANSWER");
  unsetenv("ZWIN_MSGBOX");
  EXPECT_TRUE(ZwinIsHeadless());
  EXPECT_EQ(MessageBoxA(nullptr, "Line one\nLine two", "Caption", MB_RETRYCANCEL), IDCANCEL);
  setenv("ZWIN_MSGBOX_ANSWER", "accept", 1);
  EXPECT_EQ(MessageBoxA(nullptr, "Continue?", "Question", MB_YESNO), IDYES);
  unsetenv("ZWIN_MSGBOX_ANSWER");
  unsetenv("ZWIN_MSGBOX_LOG");
  // One line per box: caption in brackets, line breaks shown as " | ", and the button name after
  // the arrow.
  EXPECT_EQ(ReadAll(path),
            "MessageBox [Caption] Line one | Line two -> Cancel\n"
            "MessageBox [Question] Continue? -> Yes\n");
}

}  // namespace
