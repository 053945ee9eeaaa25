// Shaders and attributes: the dirty flag that every attribute setter sets
// (and that nothing else does), archive round trips that keep the flag byte
// and skip the renderer's handles, and the simple shader's attribute
// search and replacement.
#include <gtest/gtest.h>

#include "ZAttribute.h"
#include "ZCustomShader.h"
#include "ZMultiShader.h"
#include "ZMultiTexFont.h"
#include "ZScnTestSupport.h"
#include "ZSimpleShader.h"
#include "ZTechnique.h"

namespace {

// The fourteen attribute classes that the first test walks, field by field. ZAttribute itself is
// not listed.
const ZContainerClass* const kAttributeClasses[] = {
    &ZMaterial::c_class,  &ZAlphaTest::c_class,      &ZStencilTest::c_class,
    &ZZBufferWriteEnable::c_class, &ZDepthTest::c_class, &ZShadeMode::c_class,
    &ZCullFace::c_class,  &ZFillMode::c_class,       &ZPointSize::c_class,
    &ZLineWidth::c_class, &ZLineStipple::c_class,    &ZLightingEnable::c_class,
    &ZFog::c_class,       &ZBlendModeGL::c_class};

// Makes an instance through the class record rather than through Make<T>, so that a loop over
// records can build any listed class. _CreateInstance is called on a non-const record, hence the
// const_cast, and Held takes the container that ZuvContainerOf gives back.
Held<ZContainer> Create(const ZContainerClass* record) {
  return Held<ZContainer>(
      ZuvContainerOf(const_cast<ZContainerClass*>(record)->_CreateInstance()));
}

// Every field of every attribute class, set through its descriptor's
// setter (which is the class's generated setter) with the value it holds:
// the flag byte gets the dirty bit and keeps its other bits; reading the
// field leaves it as it is.
TEST(ZAttributes, EverySetterMarksTheAttributeDirtyAndNoGetterDoes) {
  for (const ZContainerClass* record : kAttributeClasses) {
    SCOPED_TRACE(record->GetClassName());
    // The record is initialised first. Its field count and descriptors are read only after that
    // succeeds.
    ASSERT_EQ(ZuvClass::InitClass(const_cast<ZContainerClass*>(record)), S_OK);
    // A class with no flattened fields would let the inner loop check nothing, so each listed
    // class must have at least one.
    ASSERT_GT(record->GetFlattenedFieldCount(), 0u);
    for (uint32_t i = 0; i < record->GetFlattenedFieldCount(); ++i) {
      // Index i runs over the flattened list, so inherited fields are set as well as the class's
      // own.
      const auto* field = static_cast<const ZSFDescriptor*>(record->GetEnumField(i));
      SCOPED_TRACE(field->GetName());
      // A fresh instance for each field, so that no earlier SetValue has already left the dirty
      // bit in the flag byte.
      Held<ZContainer> attribute = Create(record);
      // Shared and ignore are set beforehand, so the checks below show that a setter adds the
      // dirty bit to the byte rather than overwriting it.
      attribute->SetFlags(kContainerFlagShared | kContainerFlagIgnore);
      // Room and 16-byte alignment for any value these classes hold; the largest is a four-float
      // colour of 16 bytes.
      alignas(16) unsigned char value[64] = {};
      // Both the raw read and the text rendering count as getters, and the next check expects the
      // flag byte to be unchanged after them.
      field->GetValue(attribute, value);
      FieldText(field, attribute);
      EXPECT_EQ(attribute->GetFlags(), kContainerFlagShared | kContainerFlagIgnore);
      // The value written back is the one just read. The dirty bit must appear anyway, so the
      // setter marks the attribute without comparing old and new values.
      field->SetValue(attribute, value);
      EXPECT_EQ(attribute->GetFlags(),
                kContainerFlagShared | kContainerFlagIgnore | kContainerFlagDirty);
    }
  }
}

// Containers that are not attributes: their setters must leave the container flag byte at 0.
TEST(ZAttributes, OtherContainersSettersChangeOnlyTheField) {
  Held<ZSimpleShader> shader = Make<ZSimpleShader>();
  // This writes the shader's own Flags field. The test expects the container flag byte, read
  // through ZContainer* below, to stay 0 regardless.
  shader->SetFlags(2);
  Held<ZTextureStage> stage = Make<ZTextureStage>();
  stage->SetEnable(true);
  Held<ZTechnique> technique = Make<ZTechnique>();
  technique->SetFourCC(0x31544554);
  // Each pointer is cast to ZContainer*, so GetFlags is the container's and not the shader's Flags
  // field.
  for (ZContainer* container : {static_cast<ZContainer*>(shader.Get()),
                                static_cast<ZContainer*>(stage.Get()),
                                static_cast<ZContainer*>(technique.Get())})
    EXPECT_EQ(container->GetFlags(), 0) << container->GetContainerClass()->GetClassName();
}

// Reading stores the fields directly: the flag byte comes back as it was
// written, dirty or not.
TEST(ZAttributes, AMaterialReadFromAnArchiveHoldsWhatTheArchiveHolds) {
  Held<ZMaterial> material = Make<ZMaterial>();
  // A colour, an enum and a float, all set away from their defaults, so that equal fields after
  // loading prove the values were written and not simply defaulted.
  material->SetDiffuse(ZColor4f(0.1f, 0.2f, 0.3f, 0.4f));
  material->SetSpecularSource(kMaterialColorSourceColor2);
  material->SetPower(12.5f);
  // Two flag bytes are tried: 0, and dirty with ignore. The dirty bit is expected to survive the
  // round trip rather than be cleared or set by reading.
  for (uint8_t flags : {uint8_t{0}, uint8_t{kContainerFlagDirty | kContainerFlagIgnore}}) {
    SCOPED_TRACE(flags);
    material->SetFlags(flags);
    // The result starts as E_FAIL, so a LoadArchive that never writes it fails the assertion.
    HRESULT hr = E_FAIL;
    Held<ZContainer> loaded = LoadArchive(SaveArchive(material), &hr);
    ASSERT_EQ(hr, S_OK);
    ASSERT_EQ(loaded->GetClass(), &ZMaterial::c_class);
    EXPECT_EQ(loaded->GetFlags(), flags);
    // Every flattened field is compared, inherited ones included.
    for (uint32_t i = 0; i < ZMaterial::c_class.GetFlattenedFieldCount(); ++i)
      EXPECT_TRUE(ZMaterial::c_class.GetEnumField(i)->Compare(material, loaded)) << i;
    // The loaded material is expected to report the same state id as the one it was saved from.
    EXPECT_EQ(static_cast<ZAttribute*>(loaded.Get())->GetStateId(), material->GetStateId());
  }
}

// A default custom shader: both plain numbers read back as 0 and all seven arrays as empty.
TEST(ZShaders, ANewCustomShaderRoundTripsWithItsSevenEmptyArrays) {
  Held<ZCustomShader> shader = Make<ZCustomShader>();
  HRESULT hr = E_FAIL;
  Held<ZContainer> loaded = LoadArchive(SaveArchive(shader), &hr);
  ASSERT_EQ(hr, S_OK);
  ASSERT_EQ(loaded->GetClass(), &ZCustomShader::c_class);
  auto* copy = static_cast<ZCustomShader*>(loaded.Get());
  EXPECT_EQ(copy->GetActiveTechnique(), 0u);
  EXPECT_EQ(copy->GetLODSwitchFourCC(), 0u);
  // These names match the custom shader's field names, so FieldOf finds each array by name.
  for (const char* name : {"Techniques", "VertexShaders", "TextureStages", "Attributes",
                           "DataStreamDecl", "ParameterNames", "ParameterValues"})
    EXPECT_EQ(ArrayCount(FieldOf(copy, name), copy), 0u) << name;
}

// A filled custom shader keeps its structure; the renderer's handles of
// passes, vertex shaders and texture stages are not written and read back
// as 0.
TEST(ZShaders, ACustomShaderKeepsItsTechniquesButNotTheRenderersHandles) {
  Held<ZCustomShader> shader = Make<ZCustomShader>();
  Held<ZTechnique> technique = Make<ZTechnique>();
  Held<ZTablePass> pass = Make<ZTablePass>();
  Held<ZVertexShader> vertexShader = Make<ZVertexShader>();
  Held<ZTextureStage> stage = Make<ZTextureStage>();
  Held<ZFog> fog = Make<ZFog>();
  // The handles set on the pass (99), vertex shader (77) and stage (5) are non-zero, so reading
  // them back as 0 shows they were not written.
  pass->SetAPIHandle(99);
  pass->SetFourCC(0x30535350);
  pass->m_PassOpType.Append(3);
  pass->m_PassOpP1.Append(0xDEADBEEF);
  vertexShader->SetAPIHandle(77);
  vertexShader->m_Function.Append(0xFFFE0101);
  stage->SetApiHandle(5);
  stage->SetMaxAnisotropy(4);
  technique->m_Passes.Append(pass);
  technique->m_RequiredStreamFourCCs.Append(0x534F5050);
  shader->m_Techniques.Append(technique);
  shader->m_VertexShaders.Append(vertexShader);
  shader->m_TextureStages.Append(stage);
  shader->m_Attributes.Append(fog);
  shader->m_ParameterNames.Append(1);
  shader->m_ParameterValues.Append(2);
  // Index 0 is also the default, so only the LOD code below tells a written value from a default
  // one.
  shader->SetActiveTechnique(0);
  shader->SetLODSwitchFourCC(0x444F4C31);

  HRESULT hr = E_FAIL;
  Held<ZContainer> loaded = LoadArchive(SaveArchive(shader), &hr);
  ASSERT_EQ(hr, S_OK);
  auto* copy = static_cast<ZCustomShader*>(loaded.Get());
  EXPECT_EQ(copy->GetLODSwitchFourCC(), 0x444F4C31u);
  // Assertions here keep the element reads below within range.
  ASSERT_EQ(copy->m_Techniques.GetCount(), 1u);
  ASSERT_EQ(copy->m_Techniques[0]->m_Passes.GetCount(), 1u);
  // The Passes array declares ZPass, yet the element comes back as the concrete ZTablePass.
  ASSERT_EQ(copy->m_Techniques[0]->m_Passes[0]->GetClass(), &ZTablePass::c_class);
  auto* passCopy = static_cast<ZTablePass*>(copy->m_Techniques[0]->m_Passes[0]);
  EXPECT_EQ(passCopy->GetAPIHandle(), 0u);
  EXPECT_EQ(passCopy->GetFourCC(), 0x30535350u);
  EXPECT_EQ(passCopy->m_PassOpP1[0], 0xDEADBEEFu);
  EXPECT_EQ(copy->m_Techniques[0]->m_RequiredStreamFourCCs[0], 0x534F5050u);
  EXPECT_EQ(copy->m_VertexShaders[0]->GetAPIHandle(), 0u);
  EXPECT_EQ(copy->m_VertexShaders[0]->m_Function[0], 0xFFFE0101u);
  EXPECT_EQ(copy->m_TextureStages[0]->GetApiHandle(), 0u);
  // The anisotropy was set with the integer 4 and is stored as a float, hence the comparison with
  // 4.0f.
  EXPECT_EQ(copy->m_TextureStages[0]->GetMaxAnisotropy(), 4.0f);
  EXPECT_EQ(copy->m_Attributes[0]->GetClass(), &ZFog::c_class);
  EXPECT_EQ(copy->m_ParameterValues[0], 2u);
}

// The multi-texture font has a class id of its own, so a font in an
// archive reads back as a font, with its pages.
TEST(ZShaders, AMultiTextureFontReadsBackAsAFontWithItsPages) {
  // A font with one page that has a texture stage, one character and one size, plus one ASCII map
  // entry.
  Held<ZMultiTexFont> font = Make<ZMultiTexFont>();
  Held<ZMultiTexFontPage> page = Make<ZMultiTexFontPage>();
  Held<ZTextureStage> stage = Make<ZTextureStage>();
  page->SetTexture(stage);
  page->m_CharacterMap.Append(65);
  page->m_CharSizes.Append(ZVector2(0.25f, 0.5f));
  font->m_FontPages.Append(page);
  font->m_AsciiMap.Append(7);
  HRESULT hr = E_FAIL;
  Held<ZContainer> loaded = LoadArchive(SaveArchive(font), &hr);
  ASSERT_EQ(hr, S_OK);
  // The class must be the font itself, not merely a shader.
  ASSERT_EQ(loaded->GetClass(), &ZMultiTexFont::c_class);
  auto* copy = static_cast<ZMultiTexFont*>(loaded.Get());
  EXPECT_EQ(copy->m_AsciiMap[0], 7);
  ASSERT_EQ(copy->m_FontPages.GetCount(), 1u);
  ZMultiTexFontPage* pageCopy = copy->m_FontPages[0];
  ASSERT_EQ(pageCopy->GetClass(), &ZMultiTexFontPage::c_class);
  // The texture reference written at 159 comes back as an object rather than as null.
  ASSERT_NE(pageCopy->GetTexture(), nullptr);
  EXPECT_EQ(pageCopy->m_CharacterMap[0], 65);
  EXPECT_EQ(pageCopy->m_CharSizes[0].y, 0.5f);
}

// Material at index 0 and fog at index 1. The members are made when the fixture is constructed,
// and SetUp then appends them in that order.
class ZSimpleShaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    shader->m_Attributes.Append(material);
    shader->m_Attributes.Append(fog);
  }
  Held<ZSimpleShader> shader = Make<ZSimpleShader>();
  Held<ZMaterial> material = Make<ZMaterial>();
  Held<ZFog> fog = Make<ZFog>();
};

TEST_F(ZSimpleShaderTest, FindAttributeOfTypeFindsTheFirstOfTheClassOrBelowIt) {
  // The search matches subclasses, so ZAttribute finds the material at 0. Fog finds index 1. A
  // class with no match, a non-attribute class, null and an empty list all give -1.
  EXPECT_EQ(shader->FindAttributeOfType(&ZAttribute::c_class), 0);
  EXPECT_EQ(shader->FindAttributeOfType(&ZFog::c_class), 1);
  EXPECT_EQ(shader->FindAttributeOfType(&ZBlendModeGL::c_class), -1);
  EXPECT_EQ(shader->FindAttributeOfType(&ZTextureStage::c_class), -1);
  EXPECT_EQ(shader->FindAttributeOfType(nullptr), -1);
  EXPECT_EQ(Make<ZSimpleShader>()->FindAttributeOfType(&ZAttribute::c_class), -1);
}

TEST_F(ZSimpleShaderTest, ReplaceAttributesReplacesAtTheIndexOrAppends) {
  Held<ZFog> other = Make<ZFog>();
  // The fog at index 1 is swapped for the other fog of the same class, and the list keeps its two
  // entries.
  EXPECT_TRUE(shader->ReplaceAttributes(other));
  ASSERT_EQ(shader->m_Attributes.GetCount(), 2u);
  EXPECT_EQ(shader->m_Attributes[1], other.Get());
  // The fixture's Held is now the only hold on the old fog, so the array released it; the new fog
  // is held by the test and by the array.
  EXPECT_EQ(fog->GetRefCount(), 1);
  EXPECT_EQ(other->GetRefCount(), 2);
  // The same object again stays in place with its count.
  EXPECT_TRUE(shader->ReplaceAttributes(other));
  EXPECT_EQ(other->GetRefCount(), 2);

  // A shader with no fog: replacing reports false and appends the fog at the end, index 1.
  Held<ZSimpleShader> bare = Make<ZSimpleShader>();
  bare->m_Attributes.Append(material);
  EXPECT_FALSE(bare->ReplaceAttributes(fog));
  ASSERT_EQ(bare->m_Attributes.GetCount(), 2u);
  EXPECT_EQ(bare->m_Attributes[1], fog.Get());
  // Null also reports false, and nothing is appended.
  EXPECT_FALSE(bare->ReplaceAttributes(nullptr));
  EXPECT_EQ(bare->m_Attributes.GetCount(), 2u);
}

}  // namespace
