// The field tables of the scene classes: class ids, parents, categories and
// each class's own fields (id, name, type, flags, required class or
// enumeration, initial value). These tables are part of the object-archive
// format, so every class is checked against the full list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "IZuvmo.h"
#include "ZBinSelector.h"
#include "ZCollisionGeometry.h"
#include "ZContainerSelector.h"
#include "ZCustomTriangleSet.h"
#include "ZDataStreamDeclarator.h"
#include "ZExternalReference.h"
#include "ZGeoSet.h"
#include "ZLight.h"
#include "ZMatrix.h"
#include "ZMatrixEntry.h"
#include "ZMethodRegistry.h"
#include "ZPathFinderData.h"
#include "ZPositionData.h"
#include "ZRegionData.h"
#include "ZScnTestSupport.h"
#include "ZScreenText.h"
#include "ZShape.h"
#include "ZSpriteSet.h"
#include "ZVisibilityData.h"

namespace {

// Flags: value, array, run-time, run-time array, string value.
constexpr uint8_t V = 8, A = 9, R = 12, RA = 13, S = 0;

// Each field type is a single shared object, and the test compares types by address, so a row must
// point at the very object the descriptor uses. A type with equal contents but at another address
// would not match.
const ZFieldType* const Bool = &ZFieldType::c_BoolType;
const ZFieldType* const U8 = &ZFieldType::c_Uint8Type;
const ZFieldType* const U16 = &ZFieldType::c_Uint16Type;
const ZFieldType* const U32 = &ZFieldType::c_Uint32Type;
const ZFieldType* const F32 = &ZFieldType::c_Float32Type;
const ZFieldType* const Enum = &ZFieldType::c_EnumType;
const ZFieldType* const Str = &ZFieldType::c_StringType;
const ZFieldType* const Ptr = &ZFieldType::c_PointerType;
const ZFieldType* const Ctr = &ZFieldType::c_CtrType;
const ZFieldType* const Iface = &ZFieldType::c_InterfaceType;
const ZFieldType* const Bits64 = &ZFieldType::c_Bitfield64Type;
const ZFieldType* const Vec2 = &ZMathFieldType::c_Vector2fType;
const ZFieldType* const Vec3 = &ZMathFieldType::c_Vector3fType;
const ZFieldType* const Crd2 = &ZMathFieldType::c_Coord2fType;
const ZFieldType* const Crd3 = &ZMathFieldType::c_Coord3fType;
const ZFieldType* const Crd4 = &ZMathFieldType::c_Coord4fType;
const ZFieldType* const Nrm3 = &ZMathFieldType::c_Normal3fType;
const ZFieldType* const Nrm4 = &ZMathFieldType::c_Normal4fType;
const ZFieldType* const Col3 = &ZMathFieldType::c_Color3fType;
const ZFieldType* const Col4 = &ZMathFieldType::c_Color4fType;
const ZFieldType* const Col4ub = &ZMathFieldType::c_Color4ubType;
const ZFieldType* const M43 = &ZMathFieldType::c_Matrix43fType;
const ZFieldType* const M4 = &ZMathFieldType::c_Matrix4fType;
const ZFieldType* const Sphere = &ZMathFieldType::c_BoundSphereType;
const ZFieldType* const Box = &ZMathFieldType::c_BoundBoxType;

// One expected own field of a class. The position of a row in its class's list is the index that
// GetOwnField must return it at.
struct FieldRow {
  // In these tables, ids carry on from the parent's last id. For example, ZSpotLight's 13 follows
  // ZPointLight's 8 to 12, and ZPointLight's 8 follows ZLight's 3 to 7. The test looks each id up
  // with GetEnumField and expects the same descriptor back, so an id may not repeat within a
  // class's flattened list.
  uint32_t id;
  const char* name;
  const ZFieldType* type;
  // Compared exactly against the descriptor's flags. RA is the combination of A and R, since 13 =
  // 9 | 12.
  uint8_t flags;
  // The required class of a container field, the enumeration of an enum
  // field, else null.
  const char* extra;
  // The initial value as the descriptor prints it; null for arrays (which
  // start empty).
  const char* initial;
};

// The expected record, identity, parent and own fields of one scene class.
struct ClassRow {
  // Compared by address with what GetClass returns for a new instance, and used to look fields up
  // by id.
  ZContainerClass* record;
  const char* name;
  // Compared with the record's class id, and used by the second test to create an instance.
  GUID clsid;
  // Compared by address with GetSuperClass. It also supplies the inherited part of the expected
  // flattened field count.
  ZContainerClass* parent;
  // Only the fields the class adds, in declaration order. Inherited fields are checked through the
  // parent's own row. An empty list means the flattened count must equal the parent's.
  std::vector<FieldRow> own;
};

// The text a three-component value prints as: six decimals, in parentheses, separated by commas.
// The comparison is an exact string match.
const char* const kZero3 = "(0.000000,0.000000,0.000000)";
// The expected text of an identity 4x3 matrix: twelve values, each preceded by a space. The
// leading space is part of the text that is compared.
const char* const kIdentity43 =
    " 1.000000 0.000000 0.000000 0.000000 1.000000 0.000000 0.000000 0.000000 1.000000 "
    "0.000000 0.000000 0.000000";
// The expected text of an identity 4x4 matrix: sixteen values, each after a space, with ones at
// every fifth position.
const char* const kIdentity4 =
    " 1.000000 0.000000 0.000000 0.000000 0.000000 1.000000 0.000000 0.000000 0.000000 "
    "0.000000 1.000000 0.000000 0.000000 0.000000 0.000000 1.000000";

// Shared by ZSpriteSet and ZBillboardSpriteSet. Both have ZGeometry as parent, so the ids start at
// 2, after ZGeometry's BoundBox (0) and BoundMode (1).
const std::vector<FieldRow> kSpriteArrays = {
    {2, "FrameNumber", U8, A, nullptr, nullptr}, {3, "Position", Crd3, A, nullptr, nullptr},
    {4, "Rotation", F32, A, nullptr, nullptr},   {5, "Size", Vec2, A, nullptr, nullptr},
    {6, "Color", Col4ub, A, nullptr, nullptr},   {7, "Enable", U8, A, nullptr, nullptr},
};

// `a` is taken by value, so appending works on a copy and the shared list passed in is left
// unchanged. ZSpriteSet uses this to add its ids 8 to 10 after the shared 2 to 7.
std::vector<FieldRow> Concat(std::vector<FieldRow> a, const std::vector<FieldRow>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Expands to the first two initializers of a row: the class record's address and the class name as
// a string. The name checked against GetClassName is therefore exactly the C++ identifier.
#define REC(C) &C::c_class, #C

// Built on the first call and kept for the life of the program. Both tests walk the same rows in
// this order.
const std::vector<ClassRow>& Classes() {
  // Every parent row appears before its children, so the field ids of a row continue from numbers
  // already listed. Container, pointer and interface fields have a null initial text, so for value
  // fields of those types only HoldsDefault is checked. An array field always has a null initial
  // because it is checked by element count instead.
  static const std::vector<ClassRow> rows = {
      // Nodes.
      {REC(ZNode), ZuvGuid("BF1E8B2B-025D-4EB2-B937-05575E5771D3"), &ZContainer::c_class,
       {{0, "Bounds", Sphere, V, nullptr, "[Sphere]: <Empty>"},
        {1, "BoundMode", Enum, V, "UpdateMode", "Dynamic"},
        {2, "Name", Str, S, nullptr, ""}}},
      {REC(ZInteriorNode), ZuvGuid("8BE307A9-B705-4753-9D80-55F01B2122F8"), &ZNode::c_class,
       {{3, "Children", Ctr, A, "ZNode", nullptr}}},
      {REC(ZGroup), ZuvGuid("DED0CDAE-4DB7-42E2-84A7-8BC056730BA7"), &ZInteriorNode::c_class,
       {{4, "Core", Ctr, V, "ZCore", nullptr}}},
      {REC(ZShape), ZuvGuid("F39F012E-DE00-451B-9B10-CB09402F24B4"), &ZNode::c_class,
       {{3, "Flags", U32, V, nullptr, "0"},
        {4, "Shader", Ctr, V, "ZShader", nullptr},
        {5, "Geometry", Ctr, V, "ZGeometry", nullptr}}},
      {REC(ZSkin), ZuvGuid("428C389D-F4F7-41BD-AA94-359EAD62DF6E"), &ZInteriorNode::c_class,
       {{4, "Skeleton", Ctr, V, "ZInteriorNode", nullptr}}},
      {REC(ZSkinShape), ZuvGuid("C8ABC4B3-92A0-4E04-B537-F7C3A403FF5A"), &ZShape::c_class,
       {{6, "Bones", Ctr, A, "ZBone", nullptr}}},
      {REC(ZBone), ZuvGuid("0D0FFE87-0BED-47A4-A5EF-72E1F7496954"), &ZInteriorNode::c_class,
       {{4, "PoseMatrix", M4, V, nullptr, kIdentity4},
        {5, "Transform", M4, V, nullptr, kIdentity4},
        {6, "Affine", Bool, V, nullptr, "false"}}},
      {REC(ZProxy), ZuvGuid("3F53286E-6847-46D1-A9D3-5BE9E91D3A15"), &ZNode::c_class, {}},
      {REC(ZDisplayList), ZuvGuid("79CFC642-E57F-469B-8C47-8A7EA890A8EE"), &ZNode::c_class,
       {{3, "Children", Ptr, A, nullptr, nullptr}}},
      {REC(ZSceneCamera), ZuvGuid("1EB62FEE-6ADD-4105-81FC-65F0E70542BB"), &ZNode::c_class,
       {{3, "FocalLength", F32, V, nullptr, "0.000000"},
        {4, "NearClip", F32, V, nullptr, "0.000000"},
        {5, "FarClip", F32, V, nullptr, "0.000000"},
        {6, "Aperture", Vec2, V, nullptr, "(0.000000,0.000000)"}}},
      {REC(ZLight), ZuvGuid("F067D53F-C570-4ED5-BA90-70E3D9A52D6D"), &ZNode::c_class,
       {{3, "Enable", Bool, V, nullptr, "true"},
        {4, "Scoped", Bool, V, nullptr, "false"},
        {5, "AmbientColor", Col3, V, nullptr, kZero3},
        {6, "DiffuseColor", Col3, V, nullptr, "(1.000000,1.000000,1.000000)"},
        {7, "SpecularColor", Col3, V, nullptr, kZero3}}},
      {REC(ZDirectionalLight), ZuvGuid("B55FB36A-D16D-4CA2-9AB0-04347D45EC19"), &ZLight::c_class,
       {{8, "Direction", Vec3, V, nullptr, "(0.000000,0.000000,-1.000000)"}}},
      {REC(ZPointLight), ZuvGuid("6A673B1F-2756-418C-B328-D3BC7713F32F"), &ZLight::c_class,
       {{8, "Position", Crd3, V, nullptr, kZero3},
        {9, "Range", F32, V, nullptr, "0.000000"},
        {10, "ConstantAttenuation", F32, V, nullptr, "1.000000"},
        {11, "LinearAttenuation", F32, V, nullptr, "0.000000"},
        {12, "QuadraticAttenuation", F32, V, nullptr, "0.000000"}}},
      {REC(ZSpotLight), ZuvGuid("9D5476FE-7B52-4F36-BC83-34AF5007E3E6"), &ZPointLight::c_class,
       {{13, "Direction", Vec3, V, nullptr, "(0.000000,0.000000,-1.000000)"}}},
      {REC(ZOglSpotLight), ZuvGuid("BF5EDC40-8751-4AC2-960A-666D9758E5FD"), &ZSpotLight::c_class,
       {{14, "Cutoff", F32, V, nullptr, "90.000000"},
        {15, "Exponent", F32, V, nullptr, "1.000000"}}},
      {REC(ZD3dSpotLight), ZuvGuid("EDB3D1D6-2054-4413-9A7F-7B8BF3FC5E64"), &ZSpotLight::c_class,
       {{14, "Inner", F32, V, nullptr, "0.000000"},
        {15, "Falloff", F32, V, nullptr, "1.000000"},
        {16, "Outer", F32, V, nullptr, "90.000000"}}},
      {REC(ZExternalReference), ZuvGuid("C3F194F2-F890-4ED9-AC21-3FCB02FA051D"), &ZContainer::c_class,
       {{0, "ResourceName", Str, S, nullptr, ""},
        {1, "ResolvedTarget", Ctr, V, "ZContainer", nullptr}}},
      {REC(ZContainerSelector), ZuvGuid("D57E1573-5A42-4FA8-ADA1-2766A590834C"), &ZContainer::c_class,
       {{0, "CurrentChoice", U32, V, nullptr, "0"},
        {1, "Choices", Ctr, A, "ZContainer", nullptr}}},
      // Cores.
      {REC(ZCore), ZuvGuid("342A9484-87C8-4D47-B5A2-76A71267E169"), &ZContainer::c_class, {}},
      {REC(ZSwitch), ZuvGuid("6D0B4510-61B3-44F0-A283-C117E3B45ABF"), &ZCore::c_class,
       {{0, "ChildMask", Bits64, V, nullptr, "0"}}},
      {REC(ZMatrix), ZuvGuid("51672D19-B40A-4E08-B836-72A4CC51A649"), &ZCore::c_class,
       {{0, "Matrix", M43, V, nullptr, kIdentity43}, {1, "Flags", U32, V, nullptr, "0"}}},
      {REC(ZTransform), ZuvGuid("6FBF0008-51C8-4407-9BA0-00864B1A0A8E"), &ZMatrix::c_class,
       {{2, "Translate", Vec3, V, nullptr, kZero3},
        {3, "Rotate", Vec3, V, nullptr, kZero3},
        {4, "Scale", Vec3, V, nullptr, "(1.000000,1.000000,1.000000)"},
        {5, "RotateOrder", Enum, V, "RotateOrder", "XYZ"}}},
      {REC(ZPivotTransform), ZuvGuid("2E8C61CC-E742-4CFF-A89D-DD043C76437C"), &ZTransform::c_class,
       {{6, "RotatePivot", Crd3, V, nullptr, kZero3},
        {7, "ScalePivot", Crd3, V, nullptr, kZero3}}},
      {REC(ZJointTransform), ZuvGuid("2752EA87-BAD4-48EC-AF92-86470A92B186"), &ZTransform::c_class,
       {{6, "RotateAxis", Vec3, V, nullptr, kZero3},
        {7, "JointOrientation", Vec3, V, nullptr, kZero3}}},
      {REC(ZBillboard), ZuvGuid("CABB345A-195F-48EE-ACC4-4B6C40E6F6C7"), &ZCore::c_class,
       {{0, "ConstraintAxis", Vec3, V, nullptr, "(0.000000,1.000000,0.000000)"},
        {1, "Alignment", Enum, V, "BillboardAlignment", "Axial"},
        {2, "FrontVector", Enum, V, "BillboardVector", "PositiveZ"},
        {3, "UpVector", Enum, V, "BillboardVector", "PositiveY"},
        {4, "Position", Crd3, A, nullptr, nullptr}}},
      {REC(ZTraversalMask), ZuvGuid("205CEF8F-1718-4CCF-9394-132C0353AF8E"), &ZCore::c_class,
       {{0, "Mask", U32, V, nullptr, "2147483647"}}},
      {REC(ZDetail), ZuvGuid("1FCCBA77-C894-4FAC-A5A3-A3F99D2E91C9"), &ZCore::c_class,
       {{0, "Detail", F32, V, nullptr, "0.000000"},
        {1, "DetailMode", Enum, V, "DetailMode", "Dynamic"}}},
      {REC(ZDetailSwitch), ZuvGuid("F5E7812F-0355-4BED-ABBE-84644A893305"), &ZDetail::c_class,
       {{2, "Center", Crd3, V, nullptr, kZero3}, {3, "Range", F32, A, nullptr, nullptr}}},
      {REC(ZLightScope), ZuvGuid("E2C2CED7-C0A6-48B3-8E2F-596B71FC96E4"), &ZCore::c_class,
       {{0, "Light", Ctr, A, "ZLight", nullptr}}},
      {REC(ZMatrixEntry), ZuvGuid("CDE7DFF9-2195-4355-AD0D-01CD046938B9"), &ZContainer::c_class,
       {{0, "Matrix", M4, V, nullptr, kIdentity4}}},
      {REC(ZBinSelector), ZuvGuid("D6A2E9C4-C341-496C-80B7-BE5DD0F3739B"), &ZContainer::c_class,
       {{0, "OpaqueBin", U8, V, nullptr, "1"},
        {1, "TransparentBin", U8, V, nullptr, "2"},
        {2, "Chain", Ctr, V, "ZContainer", nullptr}}},
      // Geometry.
      {REC(ZGeometry), ZuvGuid("5B23F9B9-EF3F-4DE0-B7A9-87367921A69D"), &ZContainer::c_class,
       {{0, "BoundBox", Box, V, nullptr, "[ZBoundBox]: <Empty>"},
        {1, "BoundMode", Enum, V, "UpdateMode", "Dynamic"}}},
      {REC(ZGeoSet), ZuvGuid("F1337197-F57E-4ACB-9770-63794A52DEAE"), &ZGeometry::c_class,
       {{2, "Flags", U32, V, nullptr, "0"},
        {3, "PrimitiveCount", U32, V, nullptr, "0"},
        {4, "CoordSet", Ctr, V, "ZCoordSet", nullptr},
        {5, "NormalSet", Ctr, V, "ZNormalSet", nullptr},
        {6, "ColorSet", Ctr, V, "ZColorSet", nullptr},
        {7, "TexCoordSet", Ctr, V, "ZTexCoordSet", nullptr},
        {8, "WeightSet", Ctr, V, "ZWeightSet", nullptr}}},
      {REC(ZPointSet), ZuvGuid("D1FF9EFB-D05E-4710-B4F1-39AFFD15FC73"), &ZGeoSet::c_class, {}},
      {REC(ZPointSpriteSet), ZuvGuid("F063E16B-22D4-4CD6-B962-42F5FE68E70E"), &ZGeoSet::c_class,
       {{9, "PointSizeArray", F32, A, nullptr, nullptr}}},
      {REC(ZLineSet), ZuvGuid("28FE2F58-C1BB-411F-96E4-D3D7BA186FC5"), &ZGeoSet::c_class, {}},
      {REC(ZTriangleSet), ZuvGuid("E56F2656-B077-43E6-AB05-EA9FE008A0C0"), &ZGeoSet::c_class, {}},
      {REC(ZLineStripSet), ZuvGuid("84D636BA-7F2C-4D6A-96E0-CE32AB3EC8E6"), &ZGeoSet::c_class,
       {{9, "StripLength", U16, A, nullptr, nullptr}}},
      {REC(ZTriangleStripSet), ZuvGuid("D4F0041D-DF34-41C3-A7CD-11638993247B"), &ZGeoSet::c_class,
       {{9, "StripLength", U16, A, nullptr, nullptr}}},
      {REC(ZTriangleFanSet), ZuvGuid("F2407411-DF9B-4CA1-B135-F0687DA85E81"), &ZGeoSet::c_class,
       {{9, "FanLength", U16, A, nullptr, nullptr}}},
      {REC(ZIndexedGeoSet), ZuvGuid("7DD1BB1B-5A50-4266-BFD6-9C66CB7EEA47"), &ZGeoSet::c_class,
       {{9, "IndexSet", Ctr, V, "ZIndexSet", nullptr}}},
      {REC(ZIndexedPointSet), ZuvGuid("1B25041E-C557-42B7-A4CA-5FC07DD35DDC"),
       &ZIndexedGeoSet::c_class, {}},
      {REC(ZIndexedLineSet), ZuvGuid("9CAEDA2D-4FC6-4102-917B-977A8AD8EBC2"), &ZIndexedGeoSet::c_class,
       {}},
      {REC(ZIndexedTriangleSet), ZuvGuid("99504FA1-C2D2-4E88-972C-38194B782488"),
       &ZIndexedGeoSet::c_class, {}},
      {REC(ZIndexedLineStripSet), ZuvGuid("F0EE677B-511C-4502-83EC-813BBD139CEC"),
       &ZIndexedGeoSet::c_class, {{10, "StripLength", U16, A, nullptr, nullptr}}},
      {REC(ZIndexedTriangleStripSet), ZuvGuid("F9EA3152-F471-4189-9AA5-3E374C0355CD"),
       &ZIndexedGeoSet::c_class, {{10, "StripLength", U16, A, nullptr, nullptr}}},
      {REC(ZIndexedTriangleFanSet), ZuvGuid("D7697586-71C9-4A44-9167-166631AC7B92"),
       &ZIndexedGeoSet::c_class, {{10, "FanLength", U16, A, nullptr, nullptr}}},
      {REC(ZIndexSet), ZuvGuid("3980830B-1963-43FA-B753-116C5DA74C16"), &ZContainer::c_class,
       {{0, "IndexAPIHandle", U32, R, nullptr, "0"}, {1, "Index", U16, A, nullptr, nullptr}}},
      {REC(ZVertexDataSet), ZuvGuid("C5E4D088-A8CA-4A64-A6ED-A17534CB4271"), &ZContainer::c_class, {}},
      {REC(ZCoordSet), ZuvGuid("3F6F9329-3368-46C9-8C1F-5D7068E5B6FB"), &ZVertexDataSet::c_class, {}},
      {REC(ZNormalSet), ZuvGuid("B388D1D9-5A78-451C-88D2-012ABCBC06F4"), &ZVertexDataSet::c_class, {}},
      {REC(ZColorSet), ZuvGuid("7245A8DC-FC83-4375-BC62-5D6A2E48B277"), &ZVertexDataSet::c_class, {}},
      {REC(ZTexCoordSet), ZuvGuid("1918AFD0-3D89-4FC8-AE3F-D129A8F7F7D0"), &ZVertexDataSet::c_class,
       {}},
      {REC(ZCoord3fSet), ZuvGuid("896D8D3E-E9DE-42B1-ACD0-33B0249B2838"), &ZCoordSet::c_class,
       {{0, "Coord", Crd3, A, nullptr, nullptr}}},
      {REC(ZCoord4fSet), ZuvGuid("4F48566F-2A7D-4F04-B189-4853F42E2CC3"), &ZCoordSet::c_class,
       {{0, "Coord", Crd4, A, nullptr, nullptr}}},
      {REC(ZNormal3fSet), ZuvGuid("5A319FAB-2807-42CF-B8F5-E45CFD49DFE1"), &ZNormalSet::c_class,
       {{0, "Normal", Nrm3, A, nullptr, nullptr}}},
      {REC(ZNormal4fSet), ZuvGuid("4D28C3EE-60A8-4761-9B0E-D1C9C6451224"), &ZNormalSet::c_class,
       {{0, "Normal", Nrm4, A, nullptr, nullptr}}},
      {REC(ZColor4fSet), ZuvGuid("76FE9FF8-21EB-4EF6-97AF-8321148906A9"), &ZColorSet::c_class,
       {{0, "Color", Col4, A, nullptr, nullptr}}},
      {REC(ZColor4ubSet), ZuvGuid("1E96CAA0-6108-4256-9425-BB3D0075970B"), &ZColorSet::c_class,
       {{0, "Color", Col4ub, A, nullptr, nullptr}}},
      {REC(ZTexCoord2fSet), ZuvGuid("00F8A32F-30D6-4C86-B065-D3C986CF4CF0"), &ZTexCoordSet::c_class,
       {{0, "TexCoord", Crd2, A, nullptr, nullptr}}},
      {REC(ZWeightSet), ZuvGuid("BE31B087-5E35-4657-A955-06A97C7E6E96"), &ZVertexDataSet::c_class,
       {{0, "WeightCount", U16, V, nullptr, "0"}, {1, "Weight", F32, A, nullptr, nullptr}}},
      {REC(ZPaletteWeightSet), ZuvGuid("90034327-AFD5-43C2-AC26-D99120CF03CC"), &ZWeightSet::c_class,
       {{2, "Indices", U8, A, nullptr, nullptr}}},
      // Streams and stream geometry.
      {REC(ZDataStream), ZuvGuid("9513FFC8-8EA8-4DDA-87EF-32D209163745"), &ZContainer::c_class,
       {{0, "FourCC", U32, V, nullptr, "0"},
        {1, "Stride", U16, V, nullptr, "0"},
        {2, "FVF", U32, V, nullptr, "0"},
        {3, "VertexCount", U32, V, nullptr, "0"},
        {4, "ComponentFourCC", U32, A, nullptr, nullptr},
        {5, "ComponentOffset", U8, A, nullptr, nullptr},
        {6, "BoundsComponentOffset", U32, V, nullptr, "0"},
        {7, "ComponentProc", Iface, RA, nullptr, nullptr},
        {8, "ComponentProcOffset", U8, RA, nullptr, nullptr},
        {9, "ComponentRotationMask", U32, V, nullptr, "0"},
        {10, "ComponentTranslationMask", U32, V, nullptr, "0"},
        {11, "Data", U8, A, nullptr, nullptr},
        {12, "ResolvedDeclarator", Ctr, R, "ZDataStreamDeclarator", nullptr}}},
      {REC(ZSystemStream), ZuvGuid("7D83AE8F-7A35-4562-86A7-D5D71D55E3A5"), &ZDataStream::c_class, {}},
      {REC(ZVertexStream), ZuvGuid("E4221E1E-ED4A-483F-A4EA-242A28632C11"), &ZDataStream::c_class,
       {{13, "DataAPIHandle", U32, R, nullptr, "0"},
        {14, "DataAPIPointer", Ptr, R, nullptr, nullptr},
        {15, "Locked", U16, R, nullptr, "0"}}},
      {REC(ZDataStreamDeclarator), ZuvGuid("45F82906-2E29-4595-B0B3-D1141FAEC0B3"), &ZContainer::c_class,
       {{0, "FourCC", U32, V, nullptr, "0"},
        {1, "FVF", U32, V, nullptr, "0"},
        {2, "Type", U32, V, nullptr, "0"},
        {3, "Stride", U16, V, nullptr, "0"},
        {4, "ComponentRotationMask", U32, V, nullptr, "0"},
        {5, "ComponentTranslationMask", U32, V, nullptr, "0"},
        {6, "BoundsComponentOffset", U32, V, nullptr, "0"},
        {7, "PureVirtual", Bool, V, nullptr, "false"},
        {8, "Method", Str, A, nullptr, nullptr},
        {9, "Source", Str, A, nullptr, nullptr},
        {10, "Format", U32, A, nullptr, nullptr},
        {11, "ComponentFourCC", U32, A, nullptr, nullptr},
        {12, "ComponentOffset", U8, A, nullptr, nullptr}}},
      {REC(ZStreamSet), ZuvGuid("1538AF2F-A40D-4416-9836-A23E673EB8B3"), &ZContainer::c_class,
       {{0, "SystemStreams", Ctr, A, "ZSystemStream", nullptr},
        {1, "VertexStreams", Ctr, A, "ZVertexStream", nullptr},
        {2, "WeightSet", Ctr, V, "ZWeightSet", nullptr}}},
      {REC(ZMethodRegistry), ZuvGuid("9B4934E8-3411-4F08-B6D7-5ECBF26DFFAC"), &ZContainer::c_class,
       {{0, "Method", Iface, RA, nullptr, nullptr}, {1, "Name", Str, RA, nullptr, nullptr}}},
      {REC(ZCustomTriangleSet), ZuvGuid("4C41F3A4-2F4B-4455-BFB0-ED152997378F"), &ZGeometry::c_class,
       {{2, "PrimitiveCount", U32, V, nullptr, "0"},
        {3, "StreamSet", Ctr, V, "ZStreamSet", nullptr}}},
      {REC(ZCustomTriangleStripSet), ZuvGuid("93872719-C6DE-4209-8454-F01191A7A95B"),
       &ZCustomTriangleSet::c_class, {{4, "StripLength", U16, A, nullptr, nullptr}}},
      {REC(ZIndexedCustomTriangleSet), ZuvGuid("26649A86-F727-45FC-BAB5-BF57ACDB7106"),
       &ZCustomTriangleSet::c_class, {{4, "IndexSet", Ctr, V, "ZIndexSet", nullptr}}},
      {REC(ZIndexedCustomTriangleStripSet), ZuvGuid("5BFBF387-7822-4706-AE80-749AF66D18E6"),
       &ZIndexedCustomTriangleSet::c_class, {{5, "StripLength", U16, A, nullptr, nullptr}}},
      {REC(ZSpriteSet), ZuvGuid("40EC7673-FB47-4B31-A3FC-F96EC0C4BBBA"), &ZGeometry::c_class,
       Concat(kSpriteArrays, {{8, "CurrentVBStride", U32, V, nullptr, "0"},
                              {9, "IndexAPIHandle", U32, V, nullptr, "0"},
                              {10, "CurrentMaxSpriteCount", U32, V, nullptr, "0"}})},
      {REC(ZBillboardSpriteSet), ZuvGuid("4985D553-9683-4548-AAC6-A3C71E896C68"), &ZGeometry::c_class,
       kSpriteArrays},
      {REC(ZScreenText), ZuvGuid("E6FDA4DD-AB56-4539-9528-900F611FCBC5"), &ZGeometry::c_class,
       {{2, "Font", Ctr, V, "ZTexFont", nullptr},
        {3, "Text", Str, A, nullptr, nullptr},
        {4, "Color", Col4, A, nullptr, nullptr},
        {5, "FontSize", U16, A, nullptr, nullptr},
        {6, "Position", Crd2, A, nullptr, nullptr}}},
      // Game data.
      {REC(ZPathFinderData), ZuvGuid("C1208DDC-8144-4955-A440-2113257B10C5"), &ZContainer::c_class,
       {{0, "NodePosition", Crd3, A, nullptr, nullptr},
        {1, "NodeDirection", Vec3, A, nullptr, nullptr},
        {2, "NodeCost", F32, A, nullptr, nullptr},
        {3, "EdgeIndexBase", U16, A, nullptr, nullptr},
        {4, "EdgeCount", U8, A, nullptr, nullptr},
        {5, "EdgeTargets", U16, A, nullptr, nullptr},
        {6, "EdgeCost", F32, A, nullptr, nullptr}}},
      {REC(ZCollisionGeometry), ZuvGuid("F61BF2D7-F882-4CDF-8893-3AA84AE16022"), &ZNode::c_class,
       {{3, "Restitution", F32, V, nullptr, "0.000000"},
        {4, "Friction", F32, V, nullptr, "0.000000"},
        {5, "Mass", F32, V, nullptr, "0.000000"},
        {6, "Indices", U16, A, nullptr, nullptr},
        {7, "Vertices", F32, A, nullptr, nullptr}}},
      {REC(ZCollisionData), ZuvGuid("A5B702B6-4871-4065-8252-01117916FC0C"), &ZContainer::c_class,
       {{0, "SphereCentres", Crd3, A, nullptr, nullptr},
        {1, "SphereRadii", F32, A, nullptr, nullptr},
        {2, "Geom", Ctr, A, "ZCollisionGeometry", nullptr}}},
      {REC(ZRegionData), ZuvGuid("8C9A275B-3949-4054-BDC7-B0997E16073D"), &ZContainer::c_class,
       {{0, "Vertices", Crd3, A, nullptr, nullptr}}},
      {REC(ZVisibilityDataItem), ZuvGuid("9DA5A578-D1B3-48F3-83E9-4676AA6EFB64"), &ZContainer::c_class,
       {{0, "Min", Crd3, V, nullptr, kZero3},
        {1, "Max", Crd3, V, nullptr, kZero3},
        {2, "ShapeCount", U16, V, nullptr, "0"},
        {3, "ShapeIndex", U16, V, nullptr, "0"},
        {4, "Left", U16, V, nullptr, "0"},
        {5, "Right", U16, V, nullptr, "0"}}},
      {REC(ZVisibilityData), ZuvGuid("0DDCF601-D963-4871-AEF9-63340C2BF681"), &ZContainer::c_class,
       {{0, "Data", Ctr, A, "ZVisibilityDataItem", nullptr},
        {1, "Shapes", Ctr, A, "ZShape", nullptr}}},
      {REC(ZPositionData), ZuvGuid("DE034903-C8C5-451A-93A6-1353B47B69F9"), &ZContainer::c_class,
       {{0, "Name", Str, A, nullptr, nullptr},
        {1, "Type", U32, A, nullptr, nullptr},
        {2, "Pos", Crd3, A, nullptr, nullptr},
        {3, "Dir", Vec3, A, nullptr, nullptr},
        {4, "MineType", U32, A, nullptr, nullptr}}},
  };
  // Returned by const reference to the static, so callers never copy the table.
  return rows;
}

#undef REC

// Expected inherited field count. The parent is initialized first, and the result of InitClass is
// ignored here. For ZSpotLight, the parent ZPointLight has ids 0 to 12, giving 13. With
// ZSpotLight's one own field, the expected flattened count is 14.
uint32_t ParentFieldCount(ZContainerClass* parent) {
  ZuvClass::InitClass(parent);
  return parent->GetFlattenedFieldCount();
}

}  // namespace

// Checks each class record's identity, unit, version, category and own field descriptors against
// the table rows.
TEST(ZScnFieldTables, EveryClassHasItsRecordAndOwnFields) {
  for (const ClassRow& row : Classes()) {
    // Labels every failure inside this iteration with the class name, so a failing row can be
    // found among the many.
    SCOPED_TRACE(row.name);
    ZContainerClass* record = row.record;
    // The record must be initialized before any of its data is read. An ASSERT here returns from
    // the whole test, so the rows after a failing one are not checked.
    ASSERT_EQ(ZuvClass::InitClass(record), S_OK);
    EXPECT_STREQ(record->GetClassName(), row.name);
    EXPECT_EQ(*record->GetClsId(), row.clsid);
    EXPECT_EQ(record->GetSuperClass(), row.parent);
    // Every scene class belongs to the same unit, compared by address.
    EXPECT_EQ(record->GetUnit(), &g_ZScnUnit);
    EXPECT_EQ(record->GetVersion(), 1u);
    EXPECT_EQ(record->GetCategory(), kComponentCategoryContainer);
    // Each class must have an index, because the second test compares an instance's class index
    // with the record's.
    EXPECT_TRUE(record->HasClassIndex());
    // Asserted, not just expected, because the loop below indexes GetOwnField with the table's
    // count. A shorter record would be indexed past its end.
    ASSERT_EQ(record->GetOwnFieldCount(), row.own.size());
    // Flattened count is the parent's flattened count plus the own count. For example, ZGroup
    // gives ZInteriorNode's 4 plus 1, which is 5.
    EXPECT_EQ(record->GetFlattenedFieldCount(), ParentFieldCount(row.parent) + row.own.size());

    for (uint32_t i = 0; i < row.own.size(); ++i) {
      const FieldRow& expected = row.own[i];
      // Fetched by position, so the order of a class's rows has to match the order in which the
      // record declares its fields.
      const ZFieldDescriptor* field = record->GetOwnField(i);
      SCOPED_TRACE(expected.name);
      EXPECT_EQ(field->GetId(), expected.id);
      EXPECT_STREQ(field->GetName(), expected.name);
      // Compared by address, for the reason given at the type pointers above.
      EXPECT_EQ(field->GetType(), expected.type);
      EXPECT_EQ(field->GetFlags(), expected.flags);
      // Looking the field up by id must return the same descriptor object as looking it up by
      // position. This ties the id to the right field in the flattened list.
      EXPECT_EQ(record->GetEnumField(expected.id), field);
      // For container fields, `extra` names the class that the field requires. The non-null assert
      // prevents a null dereference on the line after it.
      if (expected.type == Ctr) {
        ASSERT_NE(field->GetRequiredClass(), nullptr);
        EXPECT_STREQ(field->GetRequiredClass()->GetClassName(), expected.extra);
      } else if (expected.type == Enum) {
        ASSERT_NE(field->GetEnumDescription(), nullptr);
        EXPECT_STREQ(field->GetEnumDescription()->name, expected.extra);
      } else if (expected.type == Iface) {
        ASSERT_NE(field->GetInterfaceId(), nullptr);
        EXPECT_EQ(*field->GetInterfaceId(), IID_IZProceduralMethod);
      }
    }
  }
}

// Every class is created by its class id through the object manager, with
// a count of 0, and its fields start at their declared defaults.
TEST(ZScnFieldTables, NewInstancesHoldTheInitialValues) {
  // Creates an instance of each class through its class id and checks its class and the starting
  // value of each own field.
  for (const ClassRow& row : Classes()) {
    SCOPED_TRACE(row.name);
    // Creation goes by class id alone, so it also checks that each id is registered for the right
    // class.
    IUnknown* unknown = ZuvInternalCreateInstance(row.clsid);
    ASSERT_NE(unknown, nullptr);
    Held<ZContainer> instance(ZuvContainerOf(unknown));
    // The 1 is Held's reference on top of the count of 0 that the comment above describes for a
    // new instance.
    EXPECT_EQ(instance->GetRefCount(), 1);
    // The instance must point at the very record listed in the table, not at an equal copy.
    EXPECT_EQ(instance->GetClass(), row.record);
    // The per-instance index must match the record's index.
    EXPECT_EQ(instance->GetClassIndex(), row.record->GetClassIndex());

    for (const FieldRow& expected : row.own) {
      SCOPED_TRACE(expected.name);
      // Found by id rather than by position, so it also relies on the id lookup checked in the
      // first test.
      const ZFieldDescriptor* field = row.record->GetEnumField(expected.id);
      // Rows flagged A or RA go this way. Arrays start with no elements and have no default to
      // compare, so the other checks are skipped.
      if (expected.flags & kZFieldFlagArray) {
        EXPECT_EQ(ArrayCount(field, instance), 0u);
        continue;
      }
      // Every non-array field is treated as a single-value descriptor. HoldsDefault is checked
      // even when no initial text is listed, as for container and pointer fields.
      EXPECT_TRUE(static_cast<const ZSFDescriptor*>(field)->HoldsDefault(instance));
      // Only rows with an initial text also compare the printed value.
      if (expected.initial) {
        // Exact text match. Enums print their enumerator name (e.g. Dynamic), bools print true or
        // false, and floats print with six decimals, so formatting changes show up here.
        EXPECT_EQ(FieldText(field, instance), expected.initial);
      }
    }
  }
}
