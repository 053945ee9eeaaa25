// The text entity's interface: its defaults and what its operations store.
#include <string>

#include "GameTestSupport.h"
#include "GameTestWorld.h"
#include "frontend/TextEntity.h"

namespace {

class TextEntityTest : public GameWorldTest {};

TEST_F(TextEntityTest, BothTypeIdsMakeATextWithItsDefaults) {
  for (int type : {TextEntity::kTypeId, TextEntity::kPopupTypeId}) {
    auto* text = world.Create<TextEntity>(type);
    ASSERT_NE(text, nullptr) << type;
    EXPECT_STREQ(text->GetName(), "Text Entity");
    EXPECT_EQ(text->GetPosition(), ZVector3(0, 0, 10));
    EXPECT_EQ(text->GetScale(), ZVector3(1, 1, 1));
    EXPECT_EQ(text->GetCollisionShape().GetKind(), kShapeNone);
    EXPECT_EQ(text->GetAlignment(), TextEntity::kAlignLeft);
    EXPECT_EQ(text->GetText(), "");
    EXPECT_EQ(text->GetLetterSpacing(), 1.0f);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(text->GetColour()), 4),
              std::string("\xff\xff\xff\xff", 4));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(text->GetSecondColour()), 4),
              std::string("\0\0\0\xff", 4));
  }
}

TEST_F(TextEntityTest, ItStoresWhatItIsGivenAndPrintFGoesThroughSetText) {
  struct Recording : TextEntity {
    std::vector<std::string> texts;
    void SetText(const char* text, int font, float spacing) override {
      texts.push_back(text);
      TextEntity::SetText(text, font, spacing);
    }
  };
  ScopedEntityCreator creator(TextEntity::kTypeId, [](int) -> BaseEntity* {
    return new Recording();
  });
  auto* text = world.Create<Recording>(TextEntity::kTypeId);
  text->SetText("Hello", 2, 1.5f);
  EXPECT_EQ(text->GetFont(), 2);
  EXPECT_EQ(text->GetLetterSpacing(), 1.5f);
  text->PrintF("%d", 42);
  EXPECT_EQ(text->texts, (std::vector<std::string>{"Hello", "42"}));
  EXPECT_EQ(text->GetText(), "42");
  EXPECT_EQ(text->GetFont(), 0);
  EXPECT_EQ(text->GetLetterSpacing(), 1.0f);
  text->PrintF("%s", std::string(300, 'x').c_str());
  EXPECT_EQ(text->GetText(), std::string(127, 'x'));  // the 128-byte buffer
  text->SetAlignment(TextEntity::kAlignCentre);
  EXPECT_EQ(text->GetAlignment(), 2);
  const uint8_t red[4] = {255, 0, 0, 128}, blue[4] = {0, 0, 255, 255};
  text->SetColour(red);
  text->SetSecondColour(blue);
  EXPECT_EQ(text->GetColour()[3], 128);
  EXPECT_EQ(text->GetSecondColour()[2], 255);
  text->SetScale(2, 3, 4);
  EXPECT_EQ(text->GetScale(), ZVector3(2, 3, 4));
  text->SetScale(ZVector3(5, 6, 7));
  EXPECT_EQ(text->GetScale(), ZVector3(5, 6, 7));
}

}  // namespace
