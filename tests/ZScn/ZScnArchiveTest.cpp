// Scene graphs through the object archive streams: a small graph with
// shared vertex data, external references that store only their name and
// stand in container fields of any class,
// writes that pass on a failing stream's failure, run-time fields that
// archives skip, and the game data containers.
#include <gtest/gtest.h>

#include <functional>

#include "IZuvmo.h"
#include "ZAtomString.h"
#include "ZCollisionGeometry.h"
#include "ZDataStream.h"
#include "ZEngineObjectSupport.h"
#include "ZExternalReference.h"
#include "ZGeoSet.h"
#include "ZGraphSet.h"
#include "ZInitTransparencyAction.h"
#include "ZLight.h"
#include "ZMatrix.h"
#include "ZMemoryArena.h"
#include "ZMethodRegistry.h"
#include "ZPalette.h"
#include "ZPathFinderData.h"
#include "ZPositionData.h"
#include "ZRegionData.h"
#include "ZScnTestSupport.h"
#include "ZShape.h"
#include "ZTextureStage.h"
#include "ZVisibilityData.h"
#include "ZuvLogCapture.h"

namespace {

template <class T>
T* As(ZContainer* container) {
  EXPECT_NE(container, nullptr);
  EXPECT_EQ(container ? container->GetClass() : nullptr, &T::c_class);
  return static_cast<T*>(container);
}

}  // namespace

// A group under a transform with a shape whose two geometry sets share one
// coordinate set, and a light: classes, values and sharing come back.
TEST(ZScnArchive, SmallGraphRoundTrips) {
  Held<ZGroup> root = SmallSceneGraph();

  HRESULT hr = E_FAIL;
  Held<ZContainer> loaded = LoadArchive(SaveArchive(root), &hr);
  ASSERT_EQ(hr, S_OK);
  ZGroup* group = As<ZGroup>(loaded);
  ASSERT_NE(group, nullptr);
  EXPECT_STREQ(group->GetName(), "root");
  auto* core = As<ZTransform>(group->GetCore());
  ASSERT_NE(core, nullptr);
  EXPECT_EQ(core->GetTranslate(), ZVector3(1, 2, 3));
  EXPECT_EQ(core->GetRotateOrder(), kRotateOrderYXZ);
  // Read values go straight into the fields: the byte stays as the
  // constructor set it, so the matrix is rebuilt on the first traversal.
  EXPECT_EQ(core->GetMatrixOutOfDate(), 1);

  ASSERT_EQ(group->m_Children.GetCount(), 3u);
  auto* shapeBack = As<ZShape>(group->m_Children[0]);
  auto* otherBack = As<ZShape>(group->m_Children[1]);
  auto* lightBack = As<ZPointLight>(group->m_Children[2]);
  ASSERT_TRUE(shapeBack && otherBack && lightBack);
  EXPECT_EQ(shapeBack->GetTransparencyMode(), kTransparencyBlended);
  EXPECT_EQ(lightBack->GetQuadraticAttenuation(), 0.25f);
  EXPECT_EQ(lightBack->GetConstantAttenuation(), 1.0f);

  auto* trianglesBack = As<ZIndexedTriangleSet>(shapeBack->GetGeometry());
  auto* stripBack = As<ZTriangleStripSet>(otherBack->GetGeometry());
  ASSERT_TRUE(trianglesBack && stripBack);
  EXPECT_EQ(trianglesBack->GetPrimitiveCount(), 2u);
  EXPECT_EQ(trianglesBack->GetFlags(), 0x14u);
  EXPECT_EQ(trianglesBack->GetTransparencyMode(), kTransparencyAlphaTested);
  ASSERT_EQ(stripBack->m_StripLength.GetCount(), 1u);
  EXPECT_EQ(stripBack->m_StripLength[0], 4);

  // One coordinate set, referenced by both sets.
  ZCoordSet* shared = trianglesBack->GetCoordSet();
  ASSERT_NE(shared, nullptr);
  EXPECT_EQ(stripBack->GetCoordSet(), shared);
  EXPECT_EQ(shared->GetRefCount(), 2);
  auto* coordsBack = As<ZCoord3fSet>(shared);
  ASSERT_EQ(coordsBack->m_Coord.GetCount(), 4u);
  EXPECT_EQ(coordsBack->m_Coord[3], ZVector3(1, 1, 0));

  ZIndexSet* indicesBack = trianglesBack->GetIndexSet();
  ASSERT_NE(indicesBack, nullptr);
  ASSERT_EQ(indicesBack->m_Index.GetCount(), 6u);
  EXPECT_EQ(indicesBack->m_Index[5], 3);
  // A run-time field is not archived.
  EXPECT_EQ(indicesBack->GetIndexAPIHandle(), 0u);
}

// An external reference stores only its name: the bytes are those of an
// unresolved reference, and the target stays in place with its count.
TEST(ZScnArchive, ExternalReferenceStoresOnlyItsName) {
  Held<ZExternalReference> reference = Make<ZExternalReference>();
  reference->SetResourceName(ZString("levels\\sea.zuv"));
  const Bytes unresolved = SaveArchive(reference);

  Held<ZGroup> target = Make<ZGroup>();
  reference->SetResolvedTarget(target);
  EXPECT_EQ(target->GetRefCount(), 2);
  EXPECT_EQ(SaveArchive(reference), unresolved);
  EXPECT_EQ(reference->GetResolvedTarget(), target.Get());
  EXPECT_EQ(target->GetRefCount(), 2);

  Held<ZContainer> loaded = LoadArchive(unresolved);
  auto* back = As<ZExternalReference>(loaded);
  ASSERT_NE(back, nullptr);
  EXPECT_STREQ(back->GetResourceName(), "levels\\sea.zuv");
  EXPECT_EQ(back->GetResolvedTarget(), nullptr);
}

// A reference read back takes its place in a field that names another
// class (a shape's Geometry); any other container of a wrong class is
// still refused.
TEST(ZScnArchive, AReferenceStandsInAContainerFieldOfAnyClass) {
  Held<ZExternalReference> reference = Make<ZExternalReference>();
  reference->SetResourceName(ZString("boat.zuv"));
  Held<ZShape> shape = Make<ZShape>();
  // The field holds any container; ZGeometry is only its declared class.
  shape->SetGeometry(static_cast<ZGeometry*>(static_cast<ZContainer*>(reference.Get())));
  HRESULT hr = E_FAIL;
  Held<ZContainer> loaded = LoadArchive(SaveArchive(shape), &hr);
  EXPECT_EQ(hr, S_OK);
  auto* back = As<ZShape>(loaded);
  ASSERT_NE(back, nullptr);
  auto* standIn = As<ZExternalReference>(back->GetGeometry());
  ASSERT_NE(standIn, nullptr);
  EXPECT_STREQ(standIn->GetResourceName(), "boat.zuv");

  Held<ZTextureMap> map = Make<ZTextureMap>();
  Held<ZPalette> palette = Make<ZPalette>();
  map->SetTexture(static_cast<ZImage*>(static_cast<ZContainer*>(palette.Get())));
  const Bytes wrong = SaveArchive(map);
  map->SetTexture(nullptr);
  ZuvLogCapture log;
  EXPECT_EQ(LoadArchive(wrong, &hr).Get(), nullptr);
  EXPECT_EQ(hr, E_FAIL);
  EXPECT_NE(log.Text().find("refers to a ZPalette where a ZImage belongs"), std::string::npos)
      << log.Text();
}

// An output stream whose writes succeed until `good` of them went well,
// and fail from then on.
class FailingOutput final : public IZObjectOutputStream {
 public:
  explicit FailingOutput(int32_t good = 0) : m_good(good) {}
  HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  HRESULT SetStream(IZStream*) override { return Next(); }
  HRESULT WriteObject(IZTypedObject*, uint32_t) override { return Next(); }
  HRESULT WriteBlock16(const void*) override { return Next(); }
  HRESULT WriteAtomString(const ZAtomString&) override { return Next(); }
  HRESULT WriteString(const ZString&) override { return Next(); }
  HRESULT WriteDouble(double) override { return Next(); }
  HRESULT WriteFloat(float) override { return Next(); }
  HRESULT WriteUint64(uint64_t) override { return Next(); }
  HRESULT WriteInt64(int64_t) override { return Next(); }
  HRESULT WriteUint32(uint32_t) override { return Next(); }
  HRESULT WriteInt32(int32_t) override { return Next(); }
  HRESULT WriteUint16(uint16_t) override { return Next(); }
  HRESULT WriteInt16(int16_t) override { return Next(); }
  HRESULT WriteUint8(uint8_t) override { return Next(); }
  HRESULT WriteInt8(int8_t) override { return Next(); }
  HRESULT WriteBool(bool) override { return Next(); }
  HRESULT WriteBytes(const void*, uint32_t) override { return Next(); }
  HRESULT WriteCount(uint32_t) override { return Next(); }
  static constexpr HRESULT kFail = static_cast<HRESULT>(0x80070070);

 private:
  HRESULT Next() { return m_good-- > 0 ? S_OK : kFail; }
  int32_t m_good;
};

// A failing stream: the reference reports the failure (not success) and
// keeps its target with its count.
TEST(ZScnArchive, ExternalReferenceWriteReportsAFailingStream) {
  Held<ZExternalReference> reference = Make<ZExternalReference>();
  reference->SetResourceName(ZString("missing"));
  Held<ZGroup> target = Make<ZGroup>();
  reference->SetResolvedTarget(target);
  FailingOutput out;
  EXPECT_EQ(reference->Write(&out), FailingOutput::kFail);
  EXPECT_EQ(reference->GetResolvedTarget(), target.Get());
  EXPECT_EQ(target->GetRefCount(), 2);
}

// A failing stream: every Write reports the stream's failure (not
// success), whichever write fails; the reference keeps its target with its
// count.
TEST(ZScnArchive, WritesReportTheFirstFailureOfTheStream) {
  Held<ZExternalReference> reference = Make<ZExternalReference>();
  reference->SetResourceName(ZString("missing"));
  Held<ZGroup> target = Make<ZGroup>();
  reference->SetResolvedTarget(target);
  ZuvPtr<ZGraphSet> empty = CreateHeld<ZGraphSet, IZGraphSet>(CLSID_ZGraphSet, IID_IZGraphSet);
  ZuvPtr<ZGraphSet> one = CreateHeld<ZGraphSet, IZGraphSet>(CLSID_ZGraphSet, IID_IZGraphSet);
  const ZString name("model");
  ASSERT_EQ(one->Add(&kGraphSetKindGeometryGraph, target.Get(), &name), S_OK);

  struct Row {
    const char* what;
    IZTypedObject* object;
    int32_t good;  // writes that go well before the stream fails
    HRESULT expected;
  };
  const Row rows[] = {
      {"a resolved reference", reference.Get(), 0, FailingOutput::kFail},
      {"an empty graph set, its count", empty.Get(), 0, FailingOutput::kFail},
      {"a graph set, an entry's kind", one.Get(), 1, FailingOutput::kFail},
      {"a graph set, an entry's object", one.Get(), 2, FailingOutput::kFail},
      {"a graph set, an entry's name", one.Get(), 3, FailingOutput::kFail},
      {"a graph set, nothing fails", one.Get(), 4, S_OK},
  };
  for (const Row& row : rows) {
    FailingOutput out(row.good);
    EXPECT_EQ(row.object->Write(&out), row.expected) << row.what;
  }
  EXPECT_EQ(reference->GetResolvedTarget(), target.Get());
  EXPECT_EQ(target->GetRefCount(), 3);  // the test's, the reference's and the set's
}

// Run-time fields come back at their initial values.
// The init-transparency action offers three new attributes to the resource
// manager's shared list when it is made, so a file that names it did so on
// every load, even a failed one, until the "ZContainer" arena ran out.
// Equal attributes are shared once: loading it again and again keeps the
// arena's use flat.
TEST(ZScnArchive, LoadingAnArchiveThatNamesASharingActionLeavesNothingBehind) {
  const Bytes archive = ArchiveNamingClass(&ZInitTransparencyAction::c_class);
  auto busyBytes = [] {
    struct Busy : IZArenaWalkCallback {
      void OnFreeBlock(void*, size_t) override {}
      void OnBusyBlock(void*, size_t size) override { bytes += size; }
      size_t bytes = 0;
    } busy;
    ZContainer::GetArena().Walk(&busy);
    return busy.bytes;
  };
  ZuvLogCapture quiet;
  HRESULT hr = S_OK;
  EXPECT_FALSE(LoadObject(archive, &hr));
  EXPECT_LT(hr, 0) << "an action reads no payload";
  const size_t before = busyBytes();
  for (int i = 0; i < 100000; ++i) LoadObject(archive);
  EXPECT_EQ(busyBytes(), before);
}

TEST(ZScnArchive, RunTimeFieldsAreNotStored) {
  Held<ZMethodRegistry> registry = Make<ZMethodRegistry>();
  const ZString names[] = {ZString("Wave"), ZString("Toon")};
  registry->m_Name.Insert(0, names, 2);
  Held<ZContainer> registryBack = LoadArchive(SaveArchive(registry));
  auto* registryRead = As<ZMethodRegistry>(registryBack);
  ASSERT_NE(registryRead, nullptr);
  EXPECT_EQ(registryRead->m_Name.GetCount(), 0u);
  EXPECT_EQ(registryRead->m_Method.GetCount(), 0u);

  Held<ZVertexStream> stream = Make<ZVertexStream>();
  stream->SetStride(12);
  stream->SetVertexCount(2);
  stream->m_Data.Edit(24);
  stream->SetDataAPIHandle(7);
  stream->SetDataAPIPointer(stream.Get());
  stream->SetLocked(1);
  const uint8_t offsets[] = {3};
  stream->m_ComponentProcOffset.Insert(0, offsets, 1);
  Held<ZContainer> streamBack = LoadArchive(SaveArchive(stream));
  auto* streamRead = As<ZVertexStream>(streamBack);
  ASSERT_NE(streamRead, nullptr);
  EXPECT_EQ(streamRead->GetStride(), 12);
  EXPECT_EQ(streamRead->m_Data.GetCount(), 24u);
  EXPECT_EQ(streamRead->GetDataAPIHandle(), 0u);
  EXPECT_EQ(streamRead->GetDataAPIPointer(), nullptr);
  EXPECT_EQ(streamRead->GetLocked(), 0);
  EXPECT_EQ(streamRead->m_ComponentProcOffset.GetCount(), 0u);
}

// Each game data class, created by its class id and filled in every field,
// comes back with every field equal.
TEST(ZScnArchive, GameDataRoundTrips) {
  struct Row {
    const CLSID* clsid;
    std::function<void(ZContainer*)> fill;
  };
  const ZVector3 a(1, 2, 3), b(-4, 5.5f, 0);
  const Row rows[] = {
      {&CLSID_ZPathFinderData,
       [&](ZContainer* c) {
         auto* d = static_cast<ZPathFinderData*>(c);
         d->m_NodePosition.Append(a);
         d->m_NodePosition.Append(b);
         d->m_NodeDirection.Append(b);
         d->m_NodeDirection.Append(a);
         d->m_NodeCost.Append(1.5f);
         d->m_NodeCost.Append(2.5f);
         d->m_EdgeIndexBase.Append(0);
         d->m_EdgeIndexBase.Append(1);
         d->m_EdgeCount.Append(1);
         d->m_EdgeCount.Append(255);
         d->m_EdgeTargets.Append(65535);
         d->m_EdgeCost.Append(9.0f);
       }},
      {&CLSID_ZCollisionGeometry,
       [&](ZContainer* c) {
         auto* d = static_cast<ZCollisionGeometry*>(c);
         d->SetRestitution(0.5f);
         d->SetFriction(0.25f);
         d->SetMass(80);
         d->SetName(ZString("rock"));
         const uint16_t indices[] = {0, 1, 2};
         d->m_Indices.Insert(0, indices, 3);
         const float vertices[] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
         d->m_Vertices.Insert(0, vertices, 9);
       }},
      {&CLSID_ZCollisionData,
       [&](ZContainer* c) {
         auto* d = static_cast<ZCollisionData*>(c);
         d->m_SphereCentres.Append(a);
         d->m_SphereRadii.Append(3);
       }},
      {&CLSID_ZRegionData,
       [&](ZContainer* c) {
         auto* d = static_cast<ZRegionData*>(c);
         d->m_Vertices.Append(a);
         d->m_Vertices.Append(b);
       }},
      {&CLSID_ZVisibilityDataItem,
       [&](ZContainer* c) {
         auto* d = static_cast<ZVisibilityDataItem*>(c);
         d->SetMin(b);
         d->SetMax(a);
         d->SetShapeCount(3);
         d->SetShapeIndex(4);
         d->SetLeft(5);
         d->SetRight(6);
       }},
      {&CLSID_ZVisibilityData, [&](ZContainer*) {}},
      {&CLSID_ZPositionData,
       [&](ZContainer* c) {
         auto* d = static_cast<ZPositionData*>(c);
         d->m_Name.Append(ZString("start"));
         d->m_Name.Append(ZString("mine"));
         d->m_Type.Append(kPositionTypeVehicleStart);
         d->m_Type.Append(kPositionTypeProximityMine);
         d->m_Pos.Append(a);
         d->m_Pos.Append(b);
         d->m_Dir.Append(b);
         d->m_Dir.Append(a);
         d->m_MineType.Append(0);
         d->m_MineType.Append(3);
       }},
  };
  for (const Row& row : rows) {
    Held<ZContainer> original(ZuvContainerOf(ZuvInternalCreateInstance(*row.clsid)));
    ASSERT_NE(original.Get(), nullptr);
    SCOPED_TRACE(original->GetClass()->GetClassName());
    row.fill(original);
    HRESULT hr = E_FAIL;
    Held<ZContainer> back = LoadArchive(SaveArchive(original), &hr);
    ASSERT_EQ(hr, S_OK);
    ASSERT_NE(back.Get(), nullptr);
    ASSERT_EQ(back->GetClass(), original->GetClass());
    const ZContainerClass* record = original->GetContainerClass();
    for (uint32_t i = 0; i < record->GetFlattenedFieldCount(); ++i) {
      const ZFieldDescriptor* field = record->GetEnumField(i);
      SCOPED_TRACE(field->GetName());
      if (field->GetType() == &ZFieldType::c_StringType) {
        EXPECT_EQ(FieldText(field, back), FieldText(field, original));
      } else if (field->GetType() != &ZFieldType::c_CtrType) {
        EXPECT_TRUE(field->Compare(back, original));
      }
    }
  }
}

// Container arrays of the game data keep their elements and classes.
TEST(ZScnArchive, GameDataReferencesRoundTrip) {
  Held<ZVisibilityData> visibility = Make<ZVisibilityData>();
  Held<ZVisibilityDataItem> item = Make<ZVisibilityDataItem>();
  item->SetRight(9);
  Held<ZShape> shape = Make<ZShape>();
  visibility->m_Data.Append(item);
  visibility->m_Shapes.Append(shape);
  visibility->m_Shapes.Append(shape);
  Held<ZContainer> back = LoadArchive(SaveArchive(visibility));
  auto* read = As<ZVisibilityData>(back);
  ASSERT_NE(read, nullptr);
  ASSERT_EQ(read->m_Data.GetCount(), 1u);
  EXPECT_EQ(As<ZVisibilityDataItem>(read->m_Data[0])->GetRight(), 9);
  ASSERT_EQ(read->m_Shapes.GetCount(), 2u);
  EXPECT_EQ(read->m_Shapes[0], read->m_Shapes[1]);
  EXPECT_EQ(read->m_Shapes[0]->GetRefCount(), 2);

  Held<ZCollisionData> collision = Make<ZCollisionData>();
  Held<ZCollisionGeometry> mesh = Make<ZCollisionGeometry>();
  mesh->SetMass(3);
  collision->m_Geom.Append(mesh);
  Held<ZContainer> collisionBack = LoadArchive(SaveArchive(collision));
  auto* collisionRead = As<ZCollisionData>(collisionBack);
  ASSERT_NE(collisionRead, nullptr);
  ASSERT_EQ(collisionRead->m_Geom.GetCount(), 1u);
  EXPECT_EQ(As<ZCollisionGeometry>(collisionRead->m_Geom[0])->GetMass(), 3);
}
