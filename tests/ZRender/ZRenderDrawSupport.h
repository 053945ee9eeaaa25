// Helpers of the draw action's tests: a fixture with a device of the
// recording double, a context made current and a draw action given it;
// containers held by the test; arrays filled from lists; and small graphs
// (a triangle set, a shape, a custom shader with one technique).
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "ZAttribute.h"
#include "ZCustomShader.h"
#include "ZCustomTriangleSet.h"
#include "ZD3DDrawAction.h"
#include "ZGeoSet.h"
#include "ZRenderFixtures.h"
#include "ZRenderTestSupport.h"
#include "ZScnTestSupport.h"
#include "ZShape.h"
#include "ZSimpleShader.h"
#include "ZTechnique.h"

namespace rendertest {

inline ZuvPtr<ZD3DDrawAction> MakeDrawAction() {
  return CreateHeld<ZD3DDrawAction, IZD3DDrawAction>(CLSID_ZD3DDrawAction, IID_IZD3DDrawAction);
}

// The array holds exactly the values (plain element types).
template <class T>
void Fill(ZMField<T>& field, std::initializer_list<T> values) {
  T* elements = field.Edit(static_cast<uint32_t>(values.size()), kZMFDiscard);
  uint32_t i = 0;
  for (const T& value : values) elements[i++] = value;
}

template <class T>
void Fill(ZMField<T>& field, const std::vector<T>& values) {
  T* elements = field.Edit(static_cast<uint32_t>(values.size()), kZMFDiscard);
  for (size_t i = 0; i < values.size(); ++i) elements[i] = values[i];
}

// Appends containers (each takes a reference).
template <class T>
void Append(ZMField<T*>& field, std::initializer_list<T*> values) {
  for (T* value : values) field.Append(value);
}

// A four-character code, first character in the lowest byte.
constexpr uint32_t Code(const char (&text)[5]) {
  return uint32_t(uint8_t(text[0])) | uint32_t(uint8_t(text[1])) << 8 |
         uint32_t(uint8_t(text[2])) << 16 | uint32_t(uint8_t(text[3])) << 24;
}

// Whether a vector is (x, y, z) within the tolerance.
inline bool NearVector(const D3DVECTOR& v, float x, float y, float z, float tolerance = 1e-4f) {
  return std::fabs(v.x - x) < tolerance && std::fabs(v.y - y) < tolerance &&
         std::fabs(v.z - z) < tolerance;
}

// Containers made for one test and held until it ends.
class Containers {
 public:
  template <class T>
  T* Add() {
    Held<T> held = Make<T>();
    T* object = held.Get();
    m_held.emplace_back(object);
    return object;
  }
  // Holds a container made elsewhere; null stays null.
  template <class T>
  T* Hold(const ZuvPtr<T>& held) {
    if (held) m_held.emplace_back(held.Get());
    return held.Get();
  }
  void Clear() { m_held.clear(); }

  // Positions as a coordinate set.
  ZCoord3fSet* Coords(std::initializer_list<ZVector3> positions) {
    auto* coords = Add<ZCoord3fSet>();
    Fill(coords->m_Coord, positions);
    return coords;
  }
  // A set of class T over the positions with PrimitiveCount `primitives`.
  template <class T>
  T* GeoSet(std::initializer_list<ZVector3> positions, uint32_t primitives) {
    auto* set = Add<T>();
    set->SetCoordSet(Coords(positions));
    set->SetPrimitiveCount(primitives);
    return set;
  }
  ZShape* Shape(ZShader* shader, ZGeometry* geometry) {
    auto* shape = Add<ZShape>();
    shape->SetShader(shader);
    shape->SetGeometry(geometry);
    return shape;
  }
  // A custom shader with one technique of the passes.
  ZCustomShader* Effect(std::initializer_list<ZPass*> passes) {
    auto* technique = Add<ZTechnique>();
    for (ZPass* pass : passes) technique->m_Passes.Append(pass);
    auto* shader = Add<ZCustomShader>();
    shader->m_Techniques.Append(technique);
    return shader;
  }
  // A vertex stream of floats, `stride` bytes a vertex.
  ZVertexStream* Stream(uint32_t code, uint16_t stride, std::initializer_list<float> values) {
    auto* stream = Add<ZVertexStream>();
    stream->SetFourCC(code);
    stream->SetStride(stride);
    const uint32_t bytes = static_cast<uint32_t>(values.size() * sizeof(float));
    stream->SetVertexCount(bytes / stride);
    std::memcpy(stream->m_Data.Edit(bytes, kZMFDiscard), values.begin(), bytes);
    return stream;
  }
  // A vertex shader of a declaration without a function; its stream list
  // pairs stream codes with component codes (0: the whole stream).
  ZVertexShader* VertexShader(uint32_t code, std::initializer_list<uint32_t> streams,
                              std::initializer_list<uint32_t> components,
                              std::initializer_list<uint32_t> declaration) {
    auto* shader = Add<ZVertexShader>();
    shader->SetFourCC(code);
    Fill(shader->m_StreamFourCCs, streams);
    Fill(shader->m_StreamCompFourCCs, components);
    Fill(shader->m_Declaration, declaration);
    return shader;
  }
  // A custom triangle set of the vertex streams.
  ZCustomTriangleSet* CustomSet(std::initializer_list<ZVertexStream*> streams, uint32_t triangles) {
    auto* set = Add<ZCustomTriangleSet>();
    auto* streamSet = Add<ZStreamSet>();
    for (ZVertexStream* stream : streams) streamSet->m_VertexStreams.Append(stream);
    set->SetStreamSet(streamSet);
    set->SetPrimitiveCount(triangles);
    return set;
  }
  // A table pass whose operations set render states (type 1).
  ZTablePass* StatePass(std::initializer_list<std::pair<uint32_t, uint32_t>> states) {
    auto* pass = Add<ZTablePass>();
    for (const auto& [state, value] : states) {
      pass->m_PassOpType.Append(1);
      pass->m_PassOpP1.Append(state);
      pass->m_PassOpP2.Append(value);
      pass->m_PassOpIndex.Append(0);
    }
    return pass;
  }

 private:
  std::vector<Held<ZContainer>> m_held;
};

// A device of the recording double behind a context made current, and a
// draw action holding the context.
class DrawTest : public RecorderTest {
 protected:
  void SetUp() override {
    RecorderTest::SetUp();
    Open();
    context = MakeContext();
    draw = MakeDrawAction();
    ASSERT_TRUE(context && draw);
    ASSERT_EQ(context->Attach(window.Get()), S_OK);
    ASSERT_EQ(context->MakeCurrent(), S_OK);
    ASSERT_EQ(draw->SetContext(static_cast<IZD3DContext*>(context.Get())), S_OK);
    recorder.ClearCalls();
  }
  void TearDown() override {
    g.Clear();
    draw.Release();
    context.Release();
    RecorderTest::TearDown();
  }

  IDirect3DDevice8* Device() { return screen->GetDevice(); }
  std::vector<std::string> Calls(const std::string& method) { return recorder.CallsOf(method); }
  // The calls of these methods, in order.
  std::vector<std::string> CallsOf(std::initializer_list<std::string> methods) {
    std::vector<std::string> result;
    for (const std::string& call : recorder.Calls())
      for (const std::string& method : methods)
        if (call.compare(0, method.size() + 1, method + "(") == 0) result.push_back(call);
    return result;
  }
  ZwinD3D8StateView DeviceState() {
    ZwinD3D8StateView state;
    EXPECT_TRUE(ZwinD3D8GetState(Device(), &state));
    return state;
  }

  Containers g;
  ZuvPtr<ZD3DContext> context;
  ZuvPtr<ZD3DDrawAction> draw;
};

}  // namespace rendertest
