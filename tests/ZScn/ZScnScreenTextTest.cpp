// Screen text: items appended to four parallel arrays and cleared again.
#include <gtest/gtest.h>

#include "ZScnTestSupport.h"
#include "ZScreenText.h"
#include "ZSimpleShader.h"

TEST(ZScreenText, PrintAppendsOneItemToEachArray) {
  Held<ZScreenText> text = Make<ZScreenText>();
  const ZString first("Score");
  EXPECT_EQ(text->Print(first, ZVector2(10, 20), 16, ZColor4f(1, 1, 1, 1)), 0u);
  EXPECT_EQ(text->Print(ZString("Lives"), ZVector2(10, 36), 12, ZColor4f(1, 0, 0, 0.5f)), 1u);
  ASSERT_EQ(text->m_Text.GetCount(), 2u);
  ASSERT_EQ(text->m_Position.GetCount(), 2u);
  ASSERT_EQ(text->m_FontSize.GetCount(), 2u);
  ASSERT_EQ(text->m_Color.GetCount(), 2u);
  // The text shares the caller's representation.
  EXPECT_EQ(static_cast<const char*>(text->m_Text[0]), static_cast<const char*>(first));
  EXPECT_STREQ(text->m_Text[1], "Lives");
  EXPECT_EQ(text->m_Position[1].x, 10);
  EXPECT_EQ(text->m_Position[1].y, 36);
  EXPECT_EQ(text->m_FontSize[0], 16);
  EXPECT_EQ(text->m_Color[1].a, 0.5f);
}

TEST(ZScreenText, ClearEmptiesTheItemsAndKeepsTheFont) {
  Held<ZScreenText> text = Make<ZScreenText>();
  Held<ZTexFont> font = Make<ZTexFont>();
  text->SetFont(font);
  text->Clear();
  EXPECT_EQ(text->m_Text.GetCount(), 0u);
  text->Print(ZString("a"), ZVector2(0, 0), 8, ZColor4f(0, 0, 0, 1));
  text->Print(ZString("b"), ZVector2(0, 8), 8, ZColor4f(0, 0, 0, 1));
  // An array shared with a copy is left to the copy.
  Held<ZScreenText> copy(static_cast<ZScreenText*>(text->CreateClone()));
  text->Clear();
  EXPECT_EQ(text->m_Text.GetCount(), 0u);
  EXPECT_EQ(text->m_Position.GetCount(), 0u);
  EXPECT_EQ(text->m_FontSize.GetCount(), 0u);
  EXPECT_EQ(text->m_Color.GetCount(), 0u);
  EXPECT_EQ(text->GetFont(), font.Get());
  EXPECT_EQ(copy->m_Text.GetCount(), 2u);
  EXPECT_EQ(text->Print(ZString("c"), ZVector2(0, 0), 8, ZColor4f(0, 0, 0, 1)), 0u);
}

// Texts and fonts survive an archive; the font's class is required of it.
TEST(ZScreenText, RoundTripsThroughAnArchive) {
  Held<ZScreenText> text = Make<ZScreenText>();
  Held<ZTexFont> font = Make<ZTexFont>();
  text->SetFont(font);
  text->Print(ZString("Round"), ZVector2(3, 4), 10, ZColor4f(0.25f, 0.5f, 0.75f, 1));
  Held<ZContainer> back = LoadArchive(SaveArchive(text));
  ASSERT_NE(back.Get(), nullptr);
  ASSERT_EQ(back->GetClass(), &ZScreenText::c_class);
  auto* read = static_cast<ZScreenText*>(back.Get());
  ASSERT_NE(read->GetFont(), nullptr);
  EXPECT_EQ(read->GetFont()->GetClass(), &ZTexFont::c_class);
  ASSERT_EQ(read->m_Text.GetCount(), 1u);
  EXPECT_STREQ(read->m_Text[0], "Round");
  EXPECT_EQ(read->m_Position[0].x, 3);
  EXPECT_EQ(read->m_Position[0].y, 4);
  EXPECT_EQ(read->m_FontSize[0], 10);
  EXPECT_EQ(read->m_Color[0].b, 0.75f);
  EXPECT_EQ(static_cast<ZGeometry*>(read)->GetTransparencyMode(), 0u);
}

// Arrays of different lengths (as a damaged file may give) count only
// whole items, and printing keeps the arrays as they were plus one each.
TEST(ZScreenText, CountsOnlyWholeItems) {
  Held<ZScreenText> text = Make<ZScreenText>();
  EXPECT_EQ(text->GetItemCount(), 0u);
  text->Print(ZString("a"), ZVector2(0, 0), 8, ZColor4f(0, 0, 0, 1));
  text->Print(ZString("b"), ZVector2(0, 8), 8, ZColor4f(0, 0, 0, 1));
  EXPECT_EQ(text->GetItemCount(), 2u);
  text->m_FontSize.Remove(1, 1);
  EXPECT_EQ(text->GetItemCount(), 1u);
  EXPECT_EQ(text->Print(ZString("c"), ZVector2(0, 16), 8, ZColor4f(0, 0, 0, 1)), 2u);
  EXPECT_EQ(text->m_FontSize.GetCount(), 2u);
  EXPECT_EQ(text->GetItemCount(), 2u);
}
