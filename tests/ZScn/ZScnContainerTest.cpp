// The class block every scene container shares: reference counting, the
// interfaces it answers, the reference-field setters, the transforms'
// matrix-out-of-date byte, and classes derived in another library.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "IZProceduralMethod.h"
#include "ZExternalReference.h"
#include "ZLight.h"
#include "ZMatrix.h"
#include "ZScnTestClasses.h"
#include "ZScnTestSupport.h"
#include "ZShape.h"

TEST(ZScnContainer, CountsReferencesAndDestroysAtZero) {
  const uint32_t before = ZGroup::c_class.GetInstanceCount();
  ZGroup* group = ZuvCreateContainer<ZGroup>();
  EXPECT_EQ(ZGroup::c_class.GetInstanceCount(), before + 1);
  EXPECT_EQ(group->AddRef(), 0u);
  EXPECT_EQ(group->AddRef(), 1u);
  EXPECT_EQ(group->Release(), 1u);
  EXPECT_EQ(group->Release(), 0u);
  EXPECT_EQ(ZGroup::c_class.GetInstanceCount(), before);
}

TEST(ZScnContainer, AnswersTypedObjectAndUnknownOnly) {
  Held<ZShape> shape = Make<ZShape>();
  void* out = nullptr;
  ASSERT_EQ(shape->QueryInterface(IID_IZTypedObject, &out), S_OK);
  EXPECT_EQ(out, static_cast<IZTypedObject*>(shape.Get()));
  static_cast<IUnknown*>(out)->Release();
  ASSERT_EQ(shape->QueryInterface(IID_IUnknown, &out), S_OK);
  static_cast<IUnknown*>(out)->Release();
  out = reinterpret_cast<void*>(1);
  EXPECT_EQ(shape->QueryInterface(IID_IZProceduralMethod, &out), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(shape->GetRefCount(), 1);
}

// A reference setter takes the new reference before it drops the old one:
// setting the held object again keeps it alive, a replaced one is released,
// and the holder's destruction releases what it holds.
TEST(ZScnContainer, ReferenceSettersCountTheirTargets) {
  Held<ZCore> core = Make<ZCore>();
  Held<ZMatrix> matrix = Make<ZMatrix>();
  {
    Held<ZGroup> group = Make<ZGroup>();
    group->SetCore(core);
    EXPECT_EQ(core->GetRefCount(), 2);
    group->SetCore(group->GetCore());
    EXPECT_EQ(core->GetRefCount(), 2);
    group->SetCore(matrix);
    EXPECT_EQ(core->GetRefCount(), 1);
    EXPECT_EQ(matrix->GetRefCount(), 2);
    EXPECT_EQ(group->GetCore(), matrix.Get());
  }
  EXPECT_EQ(matrix->GetRefCount(), 1);

  // The last holder set again: the object survives.
  Held<ZShape> shape = Make<ZShape>();
  ZGeoSet* geometry = ZuvCreateContainer<ZTriangleSet>();
  shape->SetGeometry(geometry);
  EXPECT_EQ(geometry->GetRefCount(), 1);
  shape->SetGeometry(geometry);
  EXPECT_EQ(geometry->GetRefCount(), 1);
  EXPECT_EQ(geometry->GetPrimitiveCount(), 0u);
}

// Setters of scene classes store the value and change nothing else: no
// dirty flag, no other field.
TEST(ZScnContainer, PlainSettersLeaveTheFlagBytesAlone) {
  Held<ZPointLight> light = Make<ZPointLight>();
  light->SetEnable(false);
  light->SetDiffuseColor(ZColor3f(0.5f, 0.25f, 0));
  light->SetRange(12);
  EXPECT_EQ(light->GetFlags(), 0);
  EXPECT_FALSE(light->IsDirty());
  EXPECT_FALSE(light->GetEnable());
  EXPECT_EQ(light->GetRange(), 12);
  EXPECT_EQ(light->GetConstantAttenuation(), 1);
}

TEST(ZScnContainer, TransformSettersMarkTheMatrixOutOfDate) {
  struct Row {
    const char* setter;
    std::function<void(ZTransform*)> set;
    uint8_t outOfDate;
  };
  const ZVector3 v(1, 2, 3);
  const Row rows[] = {
      {"Translate", [&](ZTransform* t) { t->SetTranslate(v); }, 1},
      {"Rotate", [&](ZTransform* t) { t->SetRotate(v); }, 1},
      {"Scale", [&](ZTransform* t) { t->SetScale(v); }, 1},
      {"RotateOrder", [](ZTransform* t) { t->SetRotateOrder(kRotateOrderZYX); }, 1},
      {"Matrix", [](ZTransform* t) { t->SetMatrix(ZMatrix43::Identity); }, 0},
      {"Flags", [](ZTransform* t) { t->SetFlags(5); }, 0},
      {"RotatePivot",
       [&](ZTransform* t) { static_cast<ZPivotTransform*>(t)->SetRotatePivot(v); }, 0},
      {"ScalePivot", [&](ZTransform* t) { static_cast<ZPivotTransform*>(t)->SetScalePivot(v); },
       0},
      {"RotateAxis", [&](ZTransform* t) { static_cast<ZJointTransform*>(t)->SetRotateAxis(v); },
       1},
      {"JointOrientation",
       [&](ZTransform* t) { static_cast<ZJointTransform*>(t)->SetJointOrientation(v); }, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.setter);
    const std::string name = row.setter;
    Held<ZTransform> transform;
    if (name == "RotatePivot" || name == "ScalePivot") {
      transform = Make<ZPivotTransform>();
    } else if (name == "RotateAxis" || name == "JointOrientation") {
      transform = Make<ZJointTransform>();
    } else {
      transform = Make<ZTransform>();
    }
    EXPECT_EQ(transform->GetMatrixOutOfDate(), 1);
    transform->SetMatrixOutOfDate(0);
    row.set(transform);
    EXPECT_EQ(transform->GetMatrixOutOfDate(), row.outOfDate);
    EXPECT_FALSE(transform->IsDirty());
  }
  // A pivot transform's inherited component setters still mark it.
  Held<ZPivotTransform> pivot = Make<ZPivotTransform>();
  pivot->SetMatrixOutOfDate(0);
  pivot->SetScale(v);
  EXPECT_EQ(pivot->GetMatrixOutOfDate(), 1);
}

// Fields set through their descriptors run the same setters.
TEST(ZScnContainer, DescriptorSettersMarkTheMatrixOutOfDate) {
  Held<ZTransform> transform = Make<ZTransform>();
  transform->SetMatrixOutOfDate(0);
  const auto* translate = static_cast<const ZSFDescriptor*>(FieldOf(transform, "Translate"));
  const ZVector3 v(4, 5, 6);
  translate->SetValue(transform, &v);
  EXPECT_EQ(transform->GetMatrixOutOfDate(), 1);
  EXPECT_EQ(transform->GetTranslate(), v);
}

// A class derived from ZNode outside the library gets field ids after
// ZNode's three and the scene fields of its parent.
TEST(ZScnContainer, DerivedClassesContinueTheFieldIds) {
  ASSERT_EQ(ZuvClass::InitClass(&TChartNode::c_class), S_OK);
  EXPECT_EQ(TChartNode::c_class.GetFlattenedFieldCount(), 4u);
  EXPECT_STREQ(TChartNode::c_class.GetEnumField(3)->GetName(), "Style");
  EXPECT_STREQ(TChartNode::c_class.GetEnumField(2)->GetName(), "Name");
  Held<TChartNode> node = Make<TChartNode>();
  EXPECT_EQ(node->GetStyle(), 7u);
  EXPECT_EQ(node->GetBoundMode(), kUpdateModeDynamic);
  node->SetName(ZString("chart"));
  Held<ZContainer> back = LoadArchive(SaveArchive(node));
  ASSERT_NE(back.Get(), nullptr);
  ASSERT_EQ(back->GetClass(), &TChartNode::c_class);
  EXPECT_STREQ(static_cast<TChartNode*>(back.Get())->GetName(), "chart");
}
