// Field types and single-value descriptors: the type records, run-time ids,
// text forms, copies through the accessors, byte-wise compares,
// SetFromFloats and enumeration names.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ZBoxTestClasses.h"
#include "ZStringStream.h"
#include "ZTextStream.h"

namespace {

const ZFieldType* Type(ZFieldKind kind) { return ZFieldType::GetTypeOfKind(kind); }

TEST(ZFieldType, RecordsDescribeTheValuesTheyHold) {
  // Every record's size is the size of its kind's value; pointers, container
  // and interface references and strings are pointer-sized.
#define ZUV_CHECK_SIZE(K) \
  EXPECT_EQ(Type(kZField##K)->GetSize(), sizeof(ZFieldValue<kZField##K>)) << #K;
  ZUV_FIELD_KINDS(ZUV_CHECK_SIZE)
#undef ZUV_CHECK_SIZE
  for (ZFieldKind kind : {kZFieldPointer, kZFieldCtr, kZFieldInterface, kZFieldString})
    EXPECT_EQ(Type(kind)->GetSize(), sizeof(void*));

  struct Row {
    ZFieldKind kind;
    const char* name;
    uint32_t alignment;
    uint32_t components;
    const char* lastComponent;
  };
  // The odd rows stand as they are: Normal4f has 16 bytes and 3 components,
  // Color3ub 3 bytes aligned to 4, Bitfield64 8 bytes aligned to 4.
  const Row rows[] = {
      {kZFieldBool, "bool", 1, 1, nullptr},
      {kZFieldCtr, "Container", 8, 1, nullptr},
      {kZFieldBitfield64, "Bitfield64", 4, 1, nullptr},
      {kZFieldString, "ZString", 8, 1, nullptr},
      {kZFieldFourCc, "fourcc", 4, 1, nullptr},
      {kZFieldColor3ub, "Color3ub", 4, 3, "b"},
      {kZFieldNormal4f, "Normal4f", 4, 3, "z"},
      {kZFieldMatrix43f, "Matrix43f", 4, 12, "m43"},
      {kZFieldBoundSphere, "BoundSphere", 4, 4, "Radius"},
      {kZFieldFrustum, "Frustum", 4, 7, "Parallel"},
      {kZFieldRay, "Ray", 4, 7, "Infinite"},
  };
  for (const Row& row : rows) {
    const ZFieldType* type = Type(row.kind);
    EXPECT_STREQ(type->GetName(), row.name);
    EXPECT_EQ(type->GetAlignment(), row.alignment) << row.name;
    EXPECT_EQ(type->GetComponentCount(), row.components) << row.name;
    const char* last = type->GetComponentName(row.components - 1);
    if (row.lastComponent) {
      EXPECT_STREQ(last, row.lastComponent);
    } else {
      EXPECT_EQ(last, nullptr);
    }
  }
  EXPECT_EQ(ZMathFieldType::c_Vector3fType.GetTypeId(),
            ZuvGuid("FDA0E1C0-003F-4B28-9054-95020CC7C058"));
  EXPECT_EQ(ZFieldType::c_CtrType.GetTypeId(), ZuvGuid("09086EBD-D8E1-4274-90F2-87756F5AAAE0"));
}

TEST(ZFieldType, RuntimeIdsAreDistinctAndGivenOnce) {
  std::set<uint32_t> ids;
  for (uint32_t k = 0; k < kZFieldKindCount; ++k) {
    uint32_t id = Type(static_cast<ZFieldKind>(k))->GetRuntimeId();
    EXPECT_NE(id, 0u);
    ids.insert(id);
  }
  EXPECT_EQ(ids.size(), static_cast<size_t>(kZFieldKindCount));
  // Both lists are filed by one source file: the list added last ("MathTypes")
  // is filed first.
  EXPECT_EQ(ZMathFieldType::c_Color1fType.GetRuntimeId(), 1);
  EXPECT_EQ(ZMathFieldType::c_RayType.GetRuntimeId(), 24);
  EXPECT_EQ(ZFieldType::c_BoolType.GetRuntimeId(), 25);
  EXPECT_EQ(ZFieldType::c_FourCcType.GetRuntimeId(), 44);

  // Running the list again changes nothing.
  ZFieldType* const again[] = {&ZFieldType::c_BoolType, &ZMathFieldType::c_RayType, nullptr};
  ZComponentData data = {nullptr, kComponentCategoryMeta, 0, nullptr, "Again",
                         &ZFieldType::InitTypes, again, 0};
  EXPECT_EQ(ZFieldType::InitTypes(&data), S_OK);
  EXPECT_EQ(ZFieldType::c_BoolType.GetRuntimeId(), 25);
  EXPECT_EQ(ZMathFieldType::c_RayType.GetRuntimeId(), 24);
}

// The text a descriptor writes for the container (null: its default).
std::string Text(const ZFieldDescriptor* field, const ZContainer* container) {
  ZString result;
  ZStringStream out(&result);
  ZTextStream text(&out);
  field->Write(text, container);
  return std::string(result.GetText());
}

const ZFieldDescriptor* Field(const char* name) {
  ZuvClass::InitClass(&TAllTypes::c_class);
  const ZFieldDescriptor* field = TAllTypes::c_class.FindField(name);
  EXPECT_NE(field, nullptr) << name;
  return field;
}

TEST(ZSFDescriptor, WriteWithoutAContainerPrintsTheDefault) {
  struct Row {
    const char* field;
    const char* text;
  };
  const Row rows[] = {
      {"Bool", "true"},
      {"Int8", "-8"},
      {"Uint16", "16"},
      {"Uint32", "32"},
      {"Int64", "-64"},
      {"Bitfield32", "2147483649"},
      {"Bitfield64", "9223372036854775809"},
      {"Float32", "1.500000"},
      {"Float64", "2.500000"},
      {"Enum", "Dynamic"},
      {"String", "text"},
      {"AtomString", ""},
      {"FourCc", "CNTR"},
      {"Color1f", "0.250000"},
      {"Color3f", "(0.250000,0.500000,0.750000)"},
      {"Color4ub", "(1,2,3,4)"},
      {"Coord1f", "1.000000"},
      {"Vector3f", "(0.000000,0.000000,-1.000000)"},
      {"Normal4f", "(0.000000,0.000000,1.000000,0.000000)"},
      {"Matrix3f",
       " 1.000000 0.000000 0.000000 0.000000 1.000000 0.000000 0.000000 0.000000 1.000000"},
      {"BoundSphere", "[Sphere]: <Empty>"},
  };
  for (const Row& row : rows) EXPECT_EQ(Text(Field(row.field), nullptr), row.text) << row.field;

  // With a container, the getter's value.
  Held<TAllTypes> all = Make<TAllTypes>();
  all->SetInt8(5);
  all->SetString(ZString("set"));
  EXPECT_EQ(Text(Field("Int8"), all), "5");
  EXPECT_EQ(Text(Field("String"), all), "set");
}

// Gives the field of `container` a value other than its current one.
void ChangeField(const ZSFDescriptor* field, TAllTypes* container, ZContainer* other,
                 IZTestThing* thing) {
  switch (field->GetType()->GetKind()) {
    case kZFieldBool:
      container->SetBool(!container->GetBool());
      return;
    case kZFieldPointer:
      container->SetPointer(container);
      return;
    case kZFieldCtr:
      container->SetCtr(other);
      return;
    case kZFieldInterface:
      container->SetInterface(thing);
      return;
    case kZFieldString:
      container->SetString(ZString("changed"));
      return;
    case kZFieldAtomString:
      container->SetAtomString(ZAtomString(ZString("changed")));
      return;
    case kZFieldFrustum:
      container->SetFrustum(ZFrustum(-2, 2, -2, 2, 2, 50, true));
      return;
    case kZFieldRay:
      container->SetRay(ZRay(ZVector3(1, 1, 1), ZVector3(0, 1, 0), false));
      return;
    default: {
      // Plain data: every byte moves on by one.
      alignas(16) uint8_t value[64] = {};
      uint32_t size = field->GetType()->GetSize();
      field->GetValue(container, value);
      for (uint32_t i = 0; i < size; ++i) ++value[i];
      field->SetValue(container, value);
    }
  }
}

TEST(ZSFDescriptor, EveryKindCopiesThroughItsAccessorsAndComparesByBytes) {
  Held<TAllTypes> source = Make<TAllTypes>();
  Held<TAllTypes> target = Make<TAllTypes>();
  Held<TA> other = Make<TA>();
  Held<TThing> thing;
  thing.Attach(ZuvClassAccess::New<TThing>());
  thing->AddRef();
  const ZContainerClass& record = TAllTypes::c_class;
  ASSERT_EQ(record.GetFlattenedFieldCount(), static_cast<uint32_t>(kZFieldKindCount));
  for (uint32_t i = 0; i < record.GetFlattenedFieldCount(); ++i) {
    auto* field = static_cast<const ZSFDescriptor*>(record.GetEnumField(i));
    EXPECT_EQ(field->GetType()->GetKind(), static_cast<ZFieldKind>(i));
    // Two new instances agree, but for strings made apart (compared by
    // representation).
    if (i != kZFieldString) {
      EXPECT_TRUE(field->Compare(source, target)) << field->GetName();
    }
    ChangeField(field, source, other, thing);
    EXPECT_FALSE(field->Compare(source, target)) << field->GetName();
    field->CopyField(target, source);
    EXPECT_TRUE(field->Compare(source, target)) << field->GetName();
    EXPECT_EQ(Text(field, source), Text(field, target)) << field->GetName();
  }
  // The copied references are held by both.
  EXPECT_EQ(other->GetRefCount(), 3);
  EXPECT_EQ(thing->RefCount(), 3);
  // A field copied from a field of another type is left alone.
  int32_t before = target->GetInt32();
  record.FindField("Int32")->CopyField(target, source, record.FindField("Uint32"));
  EXPECT_EQ(target->GetInt32(), before);
}

TEST(ZSFDescriptor, StringsCompareTheirRepresentationsNotTheirTexts) {
  Held<TAllTypes> a = Make<TAllTypes>();
  Held<TAllTypes> b = Make<TAllTypes>();
  a->SetString(ZString("same"));
  b->SetString(ZString("same"));
  const ZFieldDescriptor* field = Field("String");
  EXPECT_FALSE(field->Compare(a, b));
  field->CopyField(b, a);
  EXPECT_TRUE(field->Compare(a, b));
}

TEST(ZSFDescriptor, SetFromFloatsRoundsMasksAndMerges) {
  Held<TAllTypes> all = Make<TAllTypes>();
  struct Scalar {
    const char* field;
    float value;
    std::string text;
  };
  // Ties go to even; int64 rounds, uint64 truncates; 8-bit kinds keep the
  // low byte.
  const Scalar scalars[] = {
      {"Uint8", 2.5f, "2"},     {"Uint8", 3.5f, "4"},      {"Int8", 300.0f, "44"},
      {"Bool", 0.49f, "false"}, {"Bool", 0.5f, "true"},    {"Int64", -1.7f, "-2"},
      {"Uint64", 1.7f, "1"},    {"Uint64", -1.7f, "18446744073709551615"},
      {"Int32", -2.5f, "-2"},   {"Float64", 0.25f, "0.250000"},
      {"Enum", 0.6f, "Dynamic"}};
  for (const Scalar& s : scalars) {
    float value = s.value;
    Field(s.field)->SetFromFloats(all, 0, &value);
    EXPECT_EQ(Text(Field(s.field), all), s.text) << s.field << " " << s.value;
  }

  // Vector kinds take the masked components and merge in the caller's floats.
  all->SetVector3f(ZVector3(7, 8, 9));
  float floats[3] = {1, 2, 3};
  Field("Vector3f")->SetFromFloats(all, 5, floats);
  EXPECT_EQ(Text(Field("Vector3f"), all), "(1.000000,8.000000,3.000000)");
  EXPECT_EQ(std::vector<float>(floats, floats + 3), (std::vector<float>{1, 8, 3}));
  float whole[3] = {4, 5, 6};
  Field("Vector3f")->SetFromFloats(all, 7, whole);
  EXPECT_EQ(Text(Field("Vector3f"), all), "(4.000000,5.000000,6.000000)");

  // Normal4f works on four components although its type lists three.
  float normal[4] = {0, 0, 0, 9};
  all->SetNormal4f(ZVector4(1, 2, 3, 4));
  Field("Normal4f")->SetFromFloats(all, 8, normal);
  EXPECT_EQ(Text(Field("Normal4f"), all), "(1.000000,2.000000,3.000000,9.000000)");

  // Byte colours round each taken float into a colour of their own.
  all->SetColor4ub(ZColor4ub(1, 2, 3, 4));
  float colour[4] = {10.5f, 11.5f, 99, 99};
  Field("Color4ub")->SetFromFloats(all, 3, colour);
  EXPECT_EQ(Text(Field("Color4ub"), all), "(10,12,3,4)");
  EXPECT_EQ(colour[2], 99.0f);

  // Kinds without float components stay as they are.
  std::string frustum = Text(Field("Frustum"), all);
  float ignored[7] = {5, 5, 5, 5, 5, 5, 5};
  for (const char* name : {"Frustum", "String", "Pointer", "Ctr", "Bitfield32"})
    Field(name)->SetFromFloats(all, 0xFFFF, ignored);
  EXPECT_EQ(Text(Field("Frustum"), all), frustum);
  EXPECT_EQ(Text(Field("String"), all), "text");
  EXPECT_EQ(Text(Field("Bitfield32"), all), "2147483649");
}

ZUV_ENUM_DESCRIPTION(c_RotateOrder, "RotateOrder", "kRotateOrderXYZ", "kRotateOrderXZY");
ZUV_ENUM_DESCRIPTION(c_Greek, "Greek", "Alpha", "Beta");
ZUV_ENUM_DESCRIPTION(c_Single, "Single", "kOnlyValue");

TEST(ZSFDescriptor, EnumerationsPrintTheirNamesWithoutTheSharedPrefix) {
  Held<TAllTypes> all = Make<TAllTypes>();
  const ZFieldDescriptor* declared = Field("Enum");
  struct Row {
    const ZEnumDescription* description;
    uint32_t value;
    const char* text;
  };
  // The shared prefix is counted in characters; a value past the names, or
  // a field without names, prints its number.
  const Row rows[] = {
      {&c_RotateOrder, 0, "YZ"}, {&c_RotateOrder, 1, "ZY"}, {&c_Greek, 1, "Beta"},
      {&c_Single, 0, "kOnlyValue"}, {&c_RotateOrder, 2, "2"}, {&c_Greek, 0xFFFFFFFF, "4294967295"},
      {nullptr, 1, "1"},
  };
  for (const Row& row : rows) {
    ZFieldInfo info{declared->GetName(),
                    declared->GetOffset(),
                    static_cast<uint8_t>(declared->GetId()),
                    0,
                    &ZFieldType::c_EnumType,
                    row.description,
                    &zuv_decl::GetThunk<TAllTypes, kZFieldEnum, &TAllTypes::GetEnum>,
                    &zuv_decl::SetThunk<TAllTypes, kZFieldEnum, &TAllTypes::SetEnum>,
                    nullptr,
                    4,
                    sizeof(TAllTypes)};
    std::unique_ptr<ZFieldDescriptor> field(ZFieldDescriptor::Initialize(nullptr, info));
    all->SetEnum(row.value);
    EXPECT_EQ(Text(field.get(), all), row.text) << row.value;
  }
}

}  // namespace
