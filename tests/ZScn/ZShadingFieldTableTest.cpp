// The field tables of the shader, technique, pass, attribute, image, palette
// and texture-stage classes: class ids, parents, categories and each
// class's own fields (id, name, type, flags, required class or enumeration,
// initial value). They are part of the object-archive format.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "IZuvmo.h"
#include "ZAttribute.h"
#include "ZCustomShader.h"
#include "ZImage.h"
#include "ZMultiShader.h"
#include "ZMultiTexFont.h"
#include "ZScnTestSupport.h"
#include "ZSimpleShader.h"
#include "ZTechnique.h"
#include "ZTextureStage.h"

namespace {

// Flags: value, array, run-time value (with the scene flag), run-time value
// without it, string value.
constexpr uint8_t V = 8, A = 9, R = 12, R4 = 4, S = 0;

// Short aliases for the field-type descriptors. CheckRecord compares types by address, so these
// must be the very objects the descriptors point to.
const ZFieldType* const Bool = &ZFieldType::c_BoolType;
const ZFieldType* const U8 = &ZFieldType::c_Uint8Type;
const ZFieldType* const U16 = &ZFieldType::c_Uint16Type;
const ZFieldType* const U32 = &ZFieldType::c_Uint32Type;
const ZFieldType* const F32 = &ZFieldType::c_Float32Type;
const ZFieldType* const Enum = &ZFieldType::c_EnumType;
const ZFieldType* const Str = &ZFieldType::c_StringType;
const ZFieldType* const Ctr = &ZFieldType::c_CtrType;
// The vector, coordinate, colour and matrix types come from ZMathFieldType, not ZFieldType.
const ZFieldType* const Vec2 = &ZMathFieldType::c_Vector2fType;
const ZFieldType* const Crd2 = &ZMathFieldType::c_Coord2fType;
const ZFieldType* const Col4 = &ZMathFieldType::c_Color4fType;
const ZFieldType* const M4 = &ZMathFieldType::c_Matrix4fType;

// One expected own field. Id is its flattened index; flags is one of V, A, R, R4 or S; for
// instance A is 9, V's bit 8 plus 1.
struct Field {
  uint32_t id;
  const char* name;
  const ZFieldType* type;
  uint8_t flags;
  // Compared only for container and enum types. A descriptor without a required class or
  // enumeration must have null here, and so must any field of another type.
  const char* extra;    // required class or enumeration name
  // Also null for single container references. For those the text is not compared, but
  // HoldsDefault still is.
  const char* initial;  // as the descriptor prints it; null for arrays
};

// One row per class: its record, the name string that REC makes from the identifier, its class id,
// its parent's record, its category and its own fields in declaration order.
struct Class {
  ZContainerClass* record;
  const char* name;
  GUID clsid;
  ZContainerClass* parent;
  ComponentCategoryEnum category;
  std::vector<Field> own;
};

// Attribute classes use the attribute-container category; every other row uses the plain container
// category.
constexpr ComponentCategoryEnum kC = kComponentCategoryContainer;
constexpr ComponentCategoryEnum kA = kComponentCategoryAttributeContainer;

// Colours as the descriptors print them: four components with six decimals each. The two differ
// only in the last component, 1 against 0.
const char* const kBlack = "(0.000000,0.000000,0.000000,1.000000)";
const char* const kClear = "(0.000000,0.000000,0.000000,0.000000)";
// The identity matrix as printed: a leading space, then sixteen values separated by single spaces,
// with ones at the 1st, 6th, 11th and 16th.
const char* const kIdentity =
    " 1.000000 0.000000 0.000000 0.000000 0.000000 1.000000 0.000000 0.000000 0.000000 "
    "0.000000 1.000000 0.000000 0.000000 0.000000 0.000000 1.000000";

// The pair shared by ZSimpleShader (ids 2 and 3) and ZAttrPass (ids 4 and 5). The first id is the
// parent's flattened count: ZShader has 2 and ZPass has 4.
const std::vector<Field> kStageAndAttributeArrays(uint32_t first) {
  return {{first, "TextureStages", Ctr, A, "ZTextureStage", nullptr},
          {first + 1, "Attributes", Ctr, A, "ZAttribute", nullptr}};
}

// Fills a row's first two members: the record's address and the class name as a string.
#define REC(C) &C::c_class, #C

// The rows are built on first call and kept in a function-local static for the rest of the run.
const std::vector<Class>& Classes() {
  // Ids continue after the parent's. ZShader's first id is 0, so ZContainer adds none. ZTexFont
  // starts at 4 (ZShader's 2 plus ZSimpleShader's 2), and ZOglTextureMap at 13 (ZTextureStage's 12
  // plus ZTextureMap's Texture). Run-time handles use R (12, bit 8 with 4) on the texture stage
  // and R4 (4 only) on the pass and vertex shader.
  static const std::vector<Class> rows = {
      // Shaders.
      {REC(ZShader), ZuvGuid("58A4C3A0-8C4D-4E94-AE28-975CC0D246E0"), &ZContainer::c_class, kC,
       {{0, "Flags", U32, V, nullptr, "0"}, {1, "Name", Str, S, nullptr, ""}}},
      {REC(ZSimpleShader), ZuvGuid("21BE2651-4990-41C0-A528-E1562E8F1FD0"), &ZShader::c_class, kC,
       kStageAndAttributeArrays(2)},
      {REC(ZTexFont), ZuvGuid("1AFF34EE-AE4F-45B3-A669-E60BFEFEB727"), &ZSimpleShader::c_class, kC,
       {{4, "CharCoords", Crd2, A, nullptr, nullptr}, {5, "CharSizes", Vec2, A, nullptr, nullptr}}},
      {REC(ZCustomShader), ZuvGuid("89785A7F-3F98-4972-A223-0E615BBF5A8B"), &ZShader::c_class, kC,
       {{2, "Techniques", Ctr, A, "ZTechnique", nullptr},
        {3, "ActiveTechnique", U32, V, nullptr, "0"},
        {4, "LODSwitchFourCC", U32, V, nullptr, "0"},
        {5, "VertexShaders", Ctr, A, "ZVertexShader", nullptr},
        {6, "TextureStages", Ctr, A, "ZTextureStage", nullptr},
        {7, "Attributes", Ctr, A, "ZAttribute", nullptr},
        {8, "DataStreamDecl", Ctr, A, "ZDataStreamDeclarator", nullptr},
        {9, "ParameterNames", U32, A, nullptr, nullptr},
        {10, "ParameterValues", U32, A, nullptr, nullptr}}},
      {REC(ZTechnique), ZuvGuid("4F9A74E2-8722-4AD8-9D76-7A5BE6ADCDBC"), &ZContainer::c_class, kC,
       {{0, "FourCC", U32, V, nullptr, "0"},
        {1, "LODValid", U32, V, nullptr, "0"},
        {2, "Passes", Ctr, A, "ZPass", nullptr},
        {3, "RequiredStreamFourCCs", U32, A, nullptr, nullptr},
        {4, "InvalidateOther", U32, A, nullptr, nullptr}}},
      {REC(ZPass), ZuvGuid("B73BD8A2-D929-47FD-8E28-B6C443E73987"), &ZContainer::c_class, kC,
       {{0, "VertexShaderFourCC", U32, V, nullptr, "0"},
        {1, "FourCC", U32, V, nullptr, "0"},
        {2, "SetParameterFourCCs", U32, A, nullptr, nullptr},
        {3, "SetParameterValues", U32, A, nullptr, nullptr}}},
      {REC(ZTablePass), ZuvGuid("86F47926-B233-4277-9F11-551A4EFF0D3D"), &ZPass::c_class, kC,
       {{4, "APIHandle", U32, R4, nullptr, "0"},
        {5, "PassOpType", U8, A, nullptr, nullptr},
        {6, "PassOpP1", U32, A, nullptr, nullptr},
        {7, "PassOpP2", U32, A, nullptr, nullptr},
        {8, "PassOpIndex", U8, A, nullptr, nullptr},
        {9, "ParameterPassOpType", U8, A, nullptr, nullptr},
        {10, "ParameterPassOpP1", U32, A, nullptr, nullptr},
        {11, "ParameterPassOpP2", U32, A, nullptr, nullptr},
        {12, "ParameterPassOpIndex", U8, A, nullptr, nullptr}}},
      {REC(ZAttrPass), ZuvGuid("A6ED0D7F-1753-4E5A-BC6D-185753A76A11"), &ZPass::c_class, kC,
       kStageAndAttributeArrays(4)},
      {REC(ZVertexShader), ZuvGuid("5127E001-03B4-46E4-A471-680B4C05E83E"), &ZContainer::c_class, kC,
       {{0, "FourCC", U32, V, nullptr, "0"},
        {1, "Flags", U32, V, nullptr, "0"},
        {2, "APIHandle", U32, R4, nullptr, "0"},
        {3, "StreamFourCCs", U32, A, nullptr, nullptr},
        {4, "StreamCompFourCCs", U32, A, nullptr, nullptr},
        {5, "StreamTargets", U32, A, nullptr, nullptr},
        {6, "Declaration", U32, A, nullptr, nullptr},
        {7, "Function", U32, A, nullptr, nullptr}}},
      {REC(ZMultiShader), ZuvGuid("2B6D3431-43FD-4737-B7AD-CA431182E782"), &ZShader::c_class, kC,
       {{2, "Techniques", Ctr, A, "ZShader", nullptr}}},
      {REC(ZShaderSwitch), ZuvGuid("703229BA-24C4-4A3F-99B6-CB55F92EA3E2"), &ZShader::c_class, kC,
       {{2, "Shaders", Ctr, A, "ZShader", nullptr}, {3, "ActiveShader", U32, V, nullptr, "0"}}},
      {REC(ZMultiTexFontPage), ZuvGuid("10003B16-5AA5-40E1-8959-F9BF067DD4BC"), &ZShader::c_class,
       kC,
       {{2, "Texture", Ctr, V, "ZTextureStage", nullptr},
        {3, "CharacterMap", U16, A, nullptr, nullptr},
        {4, "CharCoords", Crd2, A, nullptr, nullptr},
        {5, "CharSizes", Vec2, A, nullptr, nullptr}}},
      {REC(ZMultiTexFont), ZuvGuid("F0FE3464-D5E1-4219-AC07-7F84AE5BD903"), &ZShader::c_class, kC,
       {{2, "Attributes", Ctr, A, "ZAttribute", nullptr},
        {3, "FontPages", Ctr, A, "ZMultiTexFontPage", nullptr},
        {4, "AsciiMap", U16, A, nullptr, nullptr},
        {5, "CharacterMap", U16, A, nullptr, nullptr}}},
      // Attributes.
      {REC(ZAttribute), ZuvGuid("8CB8D55A-66B7-4FC6-8635-E74C3CEC029B"), &ZContainer::c_class, kA,
       {}},
      {REC(ZMaterial), ZuvGuid("38CC48EC-6CAF-41FD-B74E-ED5C9E610BAE"), &ZAttribute::c_class, kA,
       {{0, "Diffuse", Col4, V, nullptr, "(0.200000,0.200000,0.200000,1.000000)"},
        {1, "Ambient", Col4, V, nullptr, "(0.800000,0.800000,0.800000,1.000000)"},
        {2, "Specular", Col4, V, nullptr, kClear},
        {3, "Emissive", Col4, V, nullptr, kClear},
        {4, "DiffuseSource", Enum, V, "MaterialColorSource", "Material"},
        {5, "AmbientSource", Enum, V, "MaterialColorSource", "Material"},
        {6, "SpecularSource", Enum, V, "MaterialColorSource", "Material"},
        {7, "EmissiveSource", Enum, V, "MaterialColorSource", "Material"},
        {8, "Power", F32, V, nullptr, "0.000000"}}},
      {REC(ZAlphaTest), ZuvGuid("75287369-18AD-4F7B-A462-578E6409DCDD"), &ZAttribute::c_class, kA,
       {{0, "Enable", Bool, V, nullptr, "false"},
        {1, "CompareFunction", Enum, V, "CompareFunction", "Always"},
        {2, "RefValue", F32, V, nullptr, "0.000000"}}},
      {REC(ZStencilTest), ZuvGuid("C2C235D9-D561-4FA9-9C7E-096F56EA46F6"), &ZAttribute::c_class,
       kA,
       {{0, "Enable", Bool, V, nullptr, "false"},
        {1, "CompareFunction", Enum, V, "CompareFunction", "Always"},
        {2, "FailOp", Enum, V, "StencilOp", "Keep"},
        {3, "DepthPassOp", Enum, V, "StencilOp", "Keep"},
        {4, "DepthFailOp", Enum, V, "StencilOp", "Keep"},
        {5, "RefValue", U8, V, nullptr, "0"},
        {6, "TestMask", U8, V, nullptr, "255"}}},
      {REC(ZZBufferWriteEnable), ZuvGuid("B27CAC2C-EAFF-405A-9F27-C2B7527DE113"),
       &ZAttribute::c_class, kA, {{0, "Enable", Bool, V, nullptr, "true"}}},
      {REC(ZDepthTest), ZuvGuid("60FE094A-07FC-4715-9A3C-3C625A2BBB3A"), &ZAttribute::c_class, kA,
       {{0, "CompareFunction", Enum, V, "CompareFunction", "LessEqual"},
        {1, "Enable", Bool, V, nullptr, "true"},
        {2, "NearZ", F32, V, nullptr, "0.000000"},
        {3, "FarZ", F32, V, nullptr, "1.000000"}}},
      {REC(ZShadeMode), ZuvGuid("1A23E6FF-8022-4660-9403-667A8C1CA368"), &ZAttribute::c_class, kA,
       {{0, "ShadeMode", Enum, V, "ShadeMode", "Smooth"}}},
      {REC(ZCullFace), ZuvGuid("37466FD7-03E7-45DD-A426-5741C759724A"), &ZAttribute::c_class, kA,
       {{0, "CullMode", Enum, V, "CullMode", "Back"}}},
      {REC(ZFillMode), ZuvGuid("8534B6B6-BF3C-4302-AEB3-8D7A49F0A0C6"), &ZAttribute::c_class, kA,
       {{0, "FillMode", Enum, V, "FillMode", "Solid"}}},
      {REC(ZPointSize), ZuvGuid("83A13BCA-544B-485F-B603-413EDAA67F84"), &ZAttribute::c_class, kA,
       {{0, "PointSize", F32, V, nullptr, "1.000000"}}},
      {REC(ZLineWidth), ZuvGuid("C0EEACB9-6D3A-40C4-8969-7714203C2FF8"), &ZAttribute::c_class, kA,
       {{0, "LineWidth", F32, V, nullptr, "1.000000"}}},
      {REC(ZLineStipple), ZuvGuid("66284828-7ABD-4628-968A-2AF9FB521532"), &ZAttribute::c_class,
       kA,
       {{0, "RepeatFactor", U16, V, nullptr, "1"}, {1, "Pattern", U16, V, nullptr, "65535"}}},
      {REC(ZLightingEnable), ZuvGuid("82FBBB09-FE60-4810-BA94-5B5DDAC5D958"),
       &ZAttribute::c_class, kA,
       {{0, "Enable", Bool, V, nullptr, "false"},
        {1, "TwoSided", Bool, V, nullptr, "false"},
        {2, "LocalViewer", Bool, V, nullptr, "false"},
        {3, "Normalize", Enum, V, "NormalizeMode", "Never"},
        {4, "AmbientColor", Col4, V, nullptr, kBlack}}},
      {REC(ZFog), ZuvGuid("279DB758-4C1A-4601-9FC7-C0F9A44B7B0F"), &ZAttribute::c_class, kA,
       {{0, "Enable", Bool, V, nullptr, "false"},
        {1, "Mode", Enum, V, "FogMode", "Linear"},
        {2, "Color", Col4, V, nullptr, kClear},
        {3, "Start", F32, V, nullptr, "0.000000"},
        {4, "End", F32, V, nullptr, "1.000000"},
        {5, "Density", F32, V, nullptr, "1.000000"}}},
      {REC(ZBlendModeGL), ZuvGuid("EF995274-86AA-4002-975C-DE2B248ABFE7"), &ZAttribute::c_class,
       kA,
       {{0, "SourceFactor", Enum, V, "BlendFactor", "One"},
        {1, "DestFactor", Enum, V, "BlendFactor", "Zero"}}},
      // Images, palettes and texture stages.
      {REC(ZImage), ZuvGuid("963FBF22-3230-4C89-A440-9566FEC7DAA4"), &ZContainer::c_class, kC,
       {{0, "Name", Str, S, nullptr, ""},
        {1, "Width", U16, V, nullptr, "0"},
        {2, "Height", U16, V, nullptr, "0"},
        {3, "MipLevels", U16, V, nullptr, "1"},
        {4, "Flags", U16, V, nullptr, "0"},
        {5, "Strides", U32, A, nullptr, nullptr},
        {6, "Offsets", U32, A, nullptr, nullptr},
        {7, "Format", Enum, V, "ImageFormat", "R8G8B8"},
        {8, "Data", U8, A, nullptr, nullptr},
        {9, "Palette", Ctr, V, "ZPalette", nullptr}}},
      {REC(ZPalette), ZuvGuid("EBFCFD09-03F8-4C35-BB90-C3F84946A947"), &ZContainer::c_class, kC,
       {{0, "IndexSize", U8, V, nullptr, "0"},
        {1, "Flags", U8, V, nullptr, "0"},
        {2, "Format", Enum, V, "PaletteFormat", "R8G8B8A8"},
        {3, "Data", U8, A, nullptr, nullptr}}},
      {REC(ZTextureStage), ZuvGuid("73798F07-9792-4DDE-AD87-76D1AEA37684"), &ZContainer::c_class,
       kC,
       {{0, "ApiHandle", U32, R, nullptr, "0"},
        {1, "MaxAnisotropy", F32, V, nullptr, "1.000000"},
        {2, "FourCC", U32, V, nullptr, "0"},
        {3, "Enable", Bool, V, nullptr, "false"},
        {4, "TexCoordIndex", U8, V, nullptr, "0"},
        {5, "MaxMipMapLevel", U8, V, nullptr, "0"},
        {6, "AddressModeS", Enum, V, "AddressMode", "Repeat"},
        {7, "AddressModeT", Enum, V, "AddressMode", "Repeat"},
        {8, "MagFilter", Enum, V, "FilterMode", "Linear"},
        {9, "MinFilter", Enum, V, "FilterMode", "Linear"},
        {10, "MipFilter", Enum, V, "FilterMode", "None"},
        {11, "Matrix", M4, V, nullptr, kIdentity}}},
      {REC(ZOglTextureStage), ZuvGuid("FC111CA2-50F3-48E6-9F07-19B24A98699C"),
       &ZTextureStage::c_class, kC,
       {{12, "Blend", Enum, V, "OglBlend", "Modulate"},
        {13, "BlendColor", Col4, V, nullptr, kBlack}}},
      {REC(ZTextureMap), ZuvGuid("EDE002E0-1BD1-4B80-8A2E-C2A042C58B1A"), &ZTextureStage::c_class,
       kC, {{12, "Texture", Ctr, V, "ZImage", nullptr}}},
      {REC(ZOglTextureMap), ZuvGuid("BB248D9C-0051-4E53-B0C1-60355A2D215F"),
       &ZTextureMap::c_class, kC,
       {{13, "Blend", Enum, V, "OglBlend", "Modulate"},
        {14, "BlendColor", Col4, V, nullptr, kBlack}}},
      {REC(ZCubeTextureMap), ZuvGuid("DAB2F571-6D05-4186-BA9E-D74561D7CD7F"),
       &ZTextureStage::c_class, kC,
       {{12, "Right", Ctr, V, "ZImage", nullptr},
        {13, "Left", Ctr, V, "ZImage", nullptr},
        {14, "Top", Ctr, V, "ZImage", nullptr},
        {15, "Bottom", Ctr, V, "ZImage", nullptr},
        {16, "Front", Ctr, V, "ZImage", nullptr},
        {17, "Back", Ctr, V, "ZImage", nullptr}}},
  };
  // A reference to the static rows, so callers never copy the table.
  return rows;
}

#undef REC

// The class's record as declared, and its own fields in declaration order
// at their flattened ids.
void CheckRecord(const Class& row) {
  // The record must initialise before any of its data is read. An assertion failure here returns
  // from this helper only, so the calling loop moves on to the next class.
  ZContainerClass* record = row.record;
  ASSERT_EQ(ZuvClass::InitClass(record), S_OK);
  EXPECT_STREQ(record->GetClassName(), row.name);
  EXPECT_EQ(*record->GetClsId(), row.clsid);
  EXPECT_EQ(record->GetSuperClass(), row.parent);
  // Every row is expected to belong to the scene unit and to be at version 1.
  EXPECT_EQ(record->GetUnit(), &g_ZScnUnit);
  EXPECT_EQ(record->GetVersion(), 1u);
  EXPECT_EQ(record->GetCategory(), row.category);
  // An assertion, because GetOwnField(i) below is indexed by the expected count.
  ASSERT_EQ(record->GetOwnFieldCount(), row.own.size());
  // For example, ZTexFont has 4 from ZSimpleShader plus 2 of its own, making 6.
  EXPECT_EQ(record->GetFlattenedFieldCount(),
            row.parent->GetFlattenedFieldCount() + row.own.size());
  for (uint32_t i = 0; i < row.own.size(); ++i) {
    const Field& expected = row.own[i];
    const ZFieldDescriptor* field = record->GetOwnField(i);
    SCOPED_TRACE(expected.name);
    // The own field at position i must be the same descriptor found at its flattened id, which
    // puts own fields after inherited ones in declaration order.
    EXPECT_EQ(record->GetEnumField(expected.id), field);
    EXPECT_STREQ(field->GetName(), expected.name);
    EXPECT_EQ(field->GetType(), expected.type);
    // The whole flag byte must match, not just the array bit.
    EXPECT_EQ(field->GetFlags(), expected.flags);
    // The name stays null unless the descriptor actually has a required class or an enumeration
    // for its type, so rows without one expect null.
    const char* extra = nullptr;
    if (expected.type == Ctr && field->GetRequiredClass())
      extra = field->GetRequiredClass()->GetClassName();
    else if (expected.type == Enum && field->GetEnumDescription())
      extra = field->GetEnumDescription()->name;
    EXPECT_STREQ(extra, expected.extra);
  }
}

}  // namespace

// Checks every row. SCOPED_TRACE names the class in any failure message.
TEST(ZShadingFieldTables, EveryClassHasItsRecordAndOwnFields) {
  for (const Class& row : Classes()) {
    SCOPED_TRACE(row.name);
    CheckRecord(row);
  }
}

// Made through the class record (the class ids are checked above; the one
// shared by the two font classes is checked on its own), with a count of 0,
// and every field at its declared default.
TEST(ZShadingFieldTables, NewInstancesHoldTheInitialValues) {
  for (const Class& row : Classes()) {
    SCOPED_TRACE(row.name);
    // A new instance comes straight from the record, and Held adopts the pointer that
    // ZuvContainerOf gives back.
    Held<ZContainer> instance(ZuvContainerOf(row.record->_CreateInstance()));
    ASSERT_NE(instance.Get(), nullptr);
    // A count of 1 means the Held is the only reference the new instance has.
    EXPECT_EQ(instance->GetRefCount(), 1);
    EXPECT_EQ(instance->GetClass(), row.record);
    // The container flag byte of a new instance is 0: not dirty, shared or ignored.
    EXPECT_EQ(instance->GetFlags(), 0);
    for (const Field& expected : row.own) {
      SCOPED_TRACE(expected.name);
      const ZFieldDescriptor* field = row.record->GetEnumField(expected.id);
      // Arrays only need to be empty. Continue skips the default and text checks, which are for
      // single values.
      if (expected.flags & kZFieldFlagArray) {
        EXPECT_EQ(ArrayCount(field, instance), 0u);
        continue;
      }
      // Every non-array field, container references included, must report that it holds its
      // default.
      EXPECT_TRUE(static_cast<const ZSFDescriptor*>(field)->HoldsDefault(instance));
      // Text is compared only where the row gives one, for example ZDepthTest's FarZ printing
      // "1.000000".
      if (expected.initial) {
        EXPECT_EQ(FieldText(field, instance), expected.initial);
      }
    }
  }
}

// Creation by class id goes through the object manager: every class but
// the multi-texture font is found under its id, and the id the font pages
// use makes a page.
TEST(ZShadingFieldTables, ClassIdsCreateTheirClasses) {
  for (const Class& row : Classes()) {
    SCOPED_TRACE(row.name);
    // Creation by class id has to give an object of exactly the row's class, not a subclass or a
    // parent.
    IUnknown* unknown = ZuvInternalCreateInstance(row.clsid);
    ASSERT_NE(unknown, nullptr);
    Held<ZContainer> instance(ZuvContainerOf(unknown));
    EXPECT_EQ(instance->GetClass(), row.record);
  }
  // The font pages' id is created once more on its own, and must make a page.
  Held<ZContainer> page(
      ZuvContainerOf(ZuvInternalCreateInstance(ZuvGuid("10003B16-5AA5-40E1-8959-F9BF067DD4BC"))));
  ASSERT_NE(page.Get(), nullptr);
  EXPECT_EQ(page->GetClass(), &ZMultiTexFontPage::c_class);
}
