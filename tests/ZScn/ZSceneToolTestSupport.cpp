/*
 * Test helpers for the scene tools. TRecordingStream collects every byte written to it as text,
 * and Dump points a print action's output at one so a graph's dump comes back as a string. Masked
 * swaps the addresses in that text for the labels of the containers a TGraph made, which keeps
 * expected output independent of where objects happen to sit in memory. ModelGraph builds a small
 * model through a TGraph and walks it once before returning it.
 */
#include "ZSceneToolTestSupport.h"

#include <gtest/gtest.h>

#include "ZAttribute.h"
#include "ZCountAction.h"
#include "ZGeoSet.h"
#include "ZImage.h"
#include "ZIndexSet.h"
#include "ZMatrix.h"
#include "ZPrintAction.h"
#include "ZShape.h"
#include "ZSimpleShader.h"
#include "ZSkin.h"
#include "ZTextureStage.h"
#include "ZVertexDataSet.h"

ZuvPtr<TRecordingStream> TRecordingStream::Create() { return ZuvPtr<TRecordingStream>(new TRecordingStream); }

// Only IUnknown and the sequential stream interface are answered, and each success adds a
// reference for the caller.
HRESULT TRecordingStream::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  if (iid == IID_IUnknown || iid == IID_IZSequentialStream) {
    *out = static_cast<IZSequentialStream*>(this);
    AddRef();
    return S_OK;
  }
  *out = nullptr;
  return E_NOINTERFACE;
}

// Returns the count after the decrement and deletes the stream when it reaches zero, so no member
// may be touched once it has returned 0.
ULONG TRecordingStream::Release() {
  const int32_t left = --m_refs;
  if (left == 0) delete this;
  return static_cast<ULONG>(left);
}

// Reading is not supported; a supplied count is still zeroed so callers never see a stale value.
HRESULT TRecordingStream::Read(void*, uint32_t, uint32_t* done) {
  if (done) *done = 0;
  return E_NOTIMPL;
}

// Every write is accepted whole: all n bytes are appended and reported as done.
HRESULT TRecordingStream::Write(const void* data, uint32_t n, uint32_t* done) {
  text.append(static_cast<const char*>(data), n);
  if (done) *done = n;
  return S_OK;
}

namespace {

// Only lowercase hexadecimal digits are accepted, so a run in uppercase is never masked.
bool IsAddressDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

}  // namespace

std::string Masked(const std::string& text, const TGraph& graph) {
  constexpr size_t kDigits = 16;
  std::string result;
  size_t i = 0;
  while (i < text.size()) {
    size_t run = 0;
    while (i + run < text.size() && IsAddressDigit(text[i + run])) ++run;
    // Only a run of exactly 16 digits is taken as an address; a 17-digit run is copied unchanged
    // rather than masked in part.
    if (run == kDigits) {
      const auto value = static_cast<uintptr_t>(std::stoull(text.substr(i, run), nullptr, 16));
      result += "<" + (value ? graph.Label(reinterpret_cast<const ZContainer*>(value)) : "null") + ">";
    } else {
      // A run of 0 means the current character is not a digit, so that one character is copied.
      result.append(text, i, run ? run : 1);
    }
    i += run ? run : 1;
  }
  return result;
}

std::string Dump(ZContainer* root) {
  Held<ZPrintAction> print = MakeAction<ZPrintAction>();
  ZuvPtr<TRecordingStream> out = TRecordingStream::Create();
  print->SetOutputStream(out);
  // A failed Apply is reported by the expectation, but whatever text was written so far is still
  // returned.
  EXPECT_EQ(print->Apply(root), S_OK);
  return out->text;
}

namespace {

template <class T>
T* Named(TGraph& g, const std::string& name) {
  T* node = g.Add<T>(name);
  // The node's own name is set equal to its graph label, so the labels in masked text match the
  // names in the dump.
  node->SetName(name.c_str());
  return node;
}

ZCoord3fSet* Triangle(TGraph& g, const std::string& label) {
  auto* coords = g.Add<ZCoord3fSet>(label);
  coords->m_Coord.Append(ZVector3(0, 0, 0));
  coords->m_Coord.Append(ZVector3(1, 0, 0));
  coords->m_Coord.Append(ZVector3(0, 1, 0));
  return coords;
}

ZTriangleSet* TriangleSet(TGraph& g, const std::string& label) {
  auto* set = g.Add<ZTriangleSet>(label);
  set->SetPrimitiveCount(1);
  set->SetCoordSet(Triangle(g, label + ".coords"));
  return set;
}

}  // namespace

ZGroup* ModelGraph(TGraph& g) {
  auto* image = g.Add<ZImage>("wood");
  image->SetName("wood.tga");
  auto* texture = g.Add<ZTextureMap>("wood.map");
  texture->SetTexture(image);
  auto* shader = g.Add<ZSimpleShader>("paint");
  shader->m_Attributes.Append(g.Add<ZMaterial>("paint.material"));
  shader->m_Attributes.Append(g.Add<ZFog>("paint.fog"));
  shader->m_TextureStages.Append(texture);

  auto* indexed = g.Add<ZIndexedTriangleSet>("hull.tris");
  indexed->SetPrimitiveCount(1);
  indexed->SetCoordSet(Triangle(g, "hull.coords"));
  auto* normals = g.Add<ZNormal3fSet>("hull.normals");
  for (int i = 0; i < 3; ++i) normals->m_Normal.Append(ZVector3(0, 0, 1));
  indexed->SetNormalSet(normals);
  auto* uvs = g.Add<ZTexCoord2fSet>("hull.uvs");
  for (int i = 0; i < 3; ++i) uvs->m_TexCoord.Append(ZVector2(static_cast<float>(i), 0));
  indexed->SetTexCoordSet(uvs);
  auto* indices = g.Add<ZIndexSet>("hull.indices");
  // Indices 0, 1, 2 address the three corners, matching the three normals and three texture
  // coordinates.
  for (uint16_t i : {0, 1, 2}) indices->m_Index.Append(i);
  indexed->SetIndexSet(indices);

  auto* hull = Named<ZShape>(g, "hull");
  hull->SetShader(shader);
  hull->SetGeometry(indexed);
  auto* sail = Named<ZShape>(g, "sail");
  sail->SetShader(shader);
  sail->SetGeometry(TriangleSet(g, "sail.tris"));
  auto* body = Named<ZGroup>(g, "body");
  auto* transform = g.Add<ZTransform>("body.t");
  transform->SetTranslate(ZVector3(0, 2, 0));
  body->SetCore(transform);
  AppendChildren(body, {hull, sail});

  auto* spine = Named<ZBone>(g, "spine");
  auto* arm = Named<ZBone>(g, "arm");
  AppendChildren(spine, {arm});
  auto* skinned = Named<ZSkinShape>(g, "skinned");
  skinned->m_Bones.Append(spine);
  skinned->m_Bones.Append(arm);
  skinned->SetShader(shader);
  skinned->SetGeometry(TriangleSet(g, "skinned.tris"));
  auto* crew = Named<ZSkin>(g, "crew");
  crew->SetSkeleton(spine);
  AppendChildren(crew, {skinned});

  auto* props = TranslatedGroup(g, "props", ZVector3(1, 0, 0), {});
  props->SetName("props");
  auto* model = Named<ZGroup>(g, "model");
  // The ghost shape gets neither shader nor geometry, so the tools also meet an empty shape.
  AppendChildren(model, {body, crew, props, Named<ZShape>(g, "ghost")});

  // The default traversal rebuilds the transform once; from then on a walk
  // changes nothing.
  Held<ZCountAction> settle = MakeAction<ZCountAction>();
  EXPECT_EQ(settle->Apply(model), S_OK);
  return model;
}
