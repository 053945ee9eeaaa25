// The whole way of a click: scripted mouse input reaches the program's
// window, the window procedure stores it in the system object, the system
// object hands it to the zones at the next tick, the zone hit asks the
// script manager for its action, and the action's statements run. The
// script, its picture and the input are written by the test; the program
// runs in this process on the scripted window back end with a manual clock.
#include <gtest/gtest.h>

#include <fstream>

#include "CRPApplication.h"
#include "CRPDisplay.h"
#include "MediaTestSupport.h"
#include "PictureTestSupport.h"
#include "RPMainWindow.h"
#include "ScriptVariables.h"
#include "win/zwin_user.h"

namespace {

// Script lines end with CR LF, as the authoring tools wrote them.
std::string ScriptText(std::initializer_list<const char*> lines) {
  std::string text;
  for (const char* line : lines) text += std::string(line) + "\r\n";
  return text;
}

}  // namespace

class ZoneEndToEndTest : public CMediaTest {
 protected:
  void SetUp() override {
    ZwinSetBackend(ZwinBackend::Scripted);
    ZwinSetScreenSize(800, 600);
  }
  void TearDown() override {
    ZwinShutdown();
    ZwinSetScreenSize(0, 0);
  }
  static int32_t Global(const char* name) {
    CVarEntry* entry = LookupEntry(name, nullptr);
    return entry != nullptr ? entry->AsValue().AsInt() : -1;
  }
  uint32_t WindowPixel(HWND window, int32_t x, int32_t y) const {
    ZwinFramebuffer fb{};
    if (!ZwinGetFramebuffer(window, &fb) || x >= fb.width || y >= fb.height) return 0xDEADBEEF;
    return fb.pixels[static_cast<size_t>(y) * fb.pitch + x] & 0xFFFFFF;
  }
};

TEST_F(ZoneEndToEndTest, ScriptedClicksRunTheActionsOfTheZonesHit) {
  BmpSpec green;
  green.width = 40;
  green.height = 20;
  green.rows.assign(20, Bytes());
  for (Bytes& row : green.rows)
    for (int x = 0; x < 40; ++x) row.insert(row.end(), {0x00, 0xC0, 0x00});
  const Bytes picture = MakeBmp(green);
  Put("PICS/GREEN.BMP", std::string(picture.begin(), picture.end()));
  Put("RUN.RPS", ScriptText({
                     "; two places to click: a zone and a picture",
                     "[Variables]",
                     "Clicks= 0",
                     "Taps= 0",
                     "[Object button zone]",
                     "type= Zone",
                     "name= 10",
                     "pos= 100 100",
                     "width= 50",
                     "height= 50",
                     "actDUI= 3",
                     "[Object picture]",
                     "type= Bitmap",
                     "name= 11",
                     "pos= 300 100",
                     "filename= \"Q:\\PICS\\GREEN.BMP\"",
                     "actDUI= 4",
                     "[Action 0]",
                     "name= 0",
                     "message= FADETOPALETTE 16383 N { 1 0 0 }",
                     "message= DISPLAY 11 N { -1 -1 }",
                     "[Action 3]",
                     "name= 3",
                     "operation= Clicks \"Clicks+1\"",
                     "[Action 4]",
                     "name= 4",
                     "operation= Taps \"Taps+1\"",
                     "[End]",
                 }));
  // A click inside the zone, one beside it, and one on the picture.
  const std::string input = Put("input.txt",
                                "1000 move 120 130\n"
                                "1020 button down left 120 130\n"
                                "1040 button up left 120 130\n"
                                "1200 button down left 160 130\n"
                                "1220 button up left 160 130\n"
                                "1400 move 320 110\n"
                                "1420 button down left 320 110\n"
                                "1440 button up left 320 110\n");
  std::string error;
  ASSERT_TRUE(ZwinLoadInputScript(input.c_str(), &error)) << error;

  CRPRunOptions options;
  options.virtualTickMs = 20;
  options.listenForHandOver = false;
  options.messageSink = &m_sink;
  options.terminator = &m_terminator;
  CRPApplication app(options);
  ASSERT_FALSE(app.Start("-FILE:Q:\\RUN.RPS").has_value());
  std::optional<int32_t> exitCode;
  for (int pass = 0; pass < 200 && !exitCode; ++pass) exitCode = app.RunPass();
  EXPECT_FALSE(exitCode.has_value());
  EXPECT_TRUE(m_sink.boxes.empty()) << m_sink.boxes.front().text;

  EXPECT_EQ(Global("Clicks"), 1);
  EXPECT_EQ(Global("Taps"), 1);
  // The picture shows where the script put it.
  EXPECT_EQ(WindowPixel(RPMainWindow(), 310, 110), 0x00C000u);
  EXPECT_EQ(WindowPixel(RPMainWindow(), 290, 110), 0u);
}
