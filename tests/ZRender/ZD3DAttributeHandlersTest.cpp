// The render-attribute handlers over the recording double: one table of
// attributes and the render states each gives, run through the draw handler
// (applied twice within an Apply: each state reaches the device once) and
// through the validate handler (straight to the device: twice).
#include <functional>

#include "ZD3DAttributeHandlers.h"
#include "ZRenderDrawSupport.h"

using testing::ElementsAreArray;

namespace rendertest {
namespace {

// Adds nothing to DrawTest: the tests use its container store g, its draw action and context, and
// the recording device behind them.
class AttributeTest : public DrawTest {};

using Handler = HRESULT (*)(ZActionBase*, ZContainer*);

// One case: how to build the attribute, its draw and validate handlers, and the render-state calls
// a single pass sends, in order; material marks rows whose handlers also call SetMaterial on every
// call.
struct Row {
  const char* what;
  std::function<ZAttribute*(Containers&)> make;
  Handler drawHandler;
  Handler validateHandler;
  std::vector<std::string> states;  // "state, value"
  bool material = false;
};

// Turns a setter into a maker that adds a fresh T to the given store, so the fixture's containers
// own each row's attribute. T is given explicitly because the rows' generic lambdas cannot deduce
// it.
template <class T>
std::function<ZAttribute*(Containers&)> Attribute(std::function<void(T*)> set) {
  return [set](Containers& g) {
    T* attribute = g.Add<T>();
    set(attribute);
    return attribute;
  };
}

// Pastes one attribute name into both handler names, filling a row's draw and validate fields in
// that order.
#define HANDLERS(Name) &ZuvD3DDraw##Name, &ZuvD3DValidate##Name

// Built once and kept; only the makers inside run again, each time against the running test's
// store. Rows whose setter does nothing check what the attribute's defaults send.
const std::vector<Row>& Rows() {
  static const std::vector<Row> rows = {
      {"flat shading", Attribute<ZShadeMode>([](auto* a) { a->SetShadeMode(kShadeModeFlat); }),
       HANDLERS(ShadeMode), {"9, 1"}},
      {"invalid shading is flat", Attribute<ZShadeMode>([](auto* a) { a->SetShadeMode(kShadeModeInvalid); }),
       HANDLERS(ShadeMode), {"9, 1"}},
      {"phong shading", Attribute<ZShadeMode>([](auto* a) { a->SetShadeMode(kShadeModePhong); }),
       HANDLERS(ShadeMode), {"9, 3"}},
      {"no culling", Attribute<ZCullFace>([](auto* a) { a->SetCullMode(kCullModeOff); }),
       HANDLERS(CullFace), {"22, 1"}},
      {"front culling", Attribute<ZCullFace>([](auto* a) { a->SetCullMode(kCullModeFront); }),
       HANDLERS(CullFace), {"22, 3"}},
      {"back culling", Attribute<ZCullFace>([](auto* a) { a->SetCullMode(kCullModeBack); }),
       HANDLERS(CullFace), {"22, 2"}},
      {"a cull mode beyond the table", Attribute<ZCullFace>([](auto* a) { a->SetCullMode(CullMode(7)); }),
       HANDLERS(CullFace), {"22, 0"}},
      {"wire frame", Attribute<ZFillMode>([](auto* a) { a->SetFillMode(kFillModeWireFrame); }),
       HANDLERS(FillMode), {"8, 2"}},
      {"points of 4.0", Attribute<ZPointSize>([](auto* a) { a->SetPointSize(4.0f); }),
       HANDLERS(PointSize), {"154, 1082130432"}},
      {"a line pattern",
       Attribute<ZLineStipple>([](auto* a) {
         a->SetRepeatFactor(3);
         a->SetPattern(0xF0F0);
       }),
       HANDLERS(LineStipple), {"10, 4042260483"}},
      {"a material without highlights", Attribute<ZMaterial>([](auto*) {}), HANDLERS(Material),
       {"29, 0", "26, 1", "141, 0"}, true},
      {"a shiny material with vertex diffuse",
       Attribute<ZMaterial>([](auto* a) {
         a->SetSpecular(ZColor4f(0.5f, 0, 0, 1));
         a->SetDiffuseSource(kMaterialColorSourceColor1);
       }),
       HANDLERS(Material), {"29, 1", "26, 1", "145, 1", "148, 0", "147, 0", "146, 0", "141, 1"}, true},
      {"no alpha test", Attribute<ZAlphaTest>([](auto*) {}), HANDLERS(AlphaTest), {"15, 0"}},
      {"an alpha test",
       Attribute<ZAlphaTest>([](auto* a) {
         a->SetEnable(true);
         a->SetCompareFunction(kCompareFunctionGreater);
         // A fractional reference value; the row expects 127 to be sent.
         a->SetRefValue(127.9f);
       }),
       HANDLERS(AlphaTest), {"15, 1", "25, 5", "24, 127"}},
      {"no stencil test", Attribute<ZStencilTest>([](auto*) {}), HANDLERS(StencilTest), {"52, 0"}},
      {"clamping stencil operations",
       Attribute<ZStencilTest>([](auto* a) {
         a->SetEnable(true);
         a->SetCompareFunction(kCompareFunctionEqual);
         a->SetRefValue(5);
         a->SetTestMask(0x0F);
         a->SetFailOp(kStencilOpIncrClamp);
         a->SetDepthPassOp(kStencilOpDecrClamp);
         a->SetDepthFailOp(kStencilOpReplace);
       }),
       HANDLERS(StencilTest), {"52, 1", "56, 3", "57, 5", "58, 15", "53, 4", "55, 5", "54, 3"}},
      {"wrapping stencil operations",
       Attribute<ZStencilTest>([](auto* a) {
         // Compare function, reference and mask stay at their defaults here, so this row's first
         // four states show what those defaults send.
         a->SetEnable(true);
         a->SetFailOp(kStencilOpIncrWrap);
         a->SetDepthPassOp(kStencilOpDecrWrap);
         a->SetDepthFailOp(kStencilOpInvert);
       }),
       HANDLERS(StencilTest), {"52, 1", "56, 8", "57, 0", "58, 255", "53, 7", "55, 8", "54, 6"}},
      {"no depth test", Attribute<ZDepthTest>([](auto* a) { a->SetEnable(false); }),
       HANDLERS(DepthTest), {"7, 0"}},
      {"a depth test", Attribute<ZDepthTest>([](auto*) {}), HANDLERS(DepthTest), {"7, 1", "23, 4"}},
      {"no depth writes", Attribute<ZZBufferWriteEnable>([](auto* a) { a->SetEnable(false); }),
       HANDLERS(ZBufferWriteEnable), {"14, 0"}},
      {"no lighting", Attribute<ZLightingEnable>([](auto*) {}), HANDLERS(LightingEnable), {"137, 0"}},
      {"lighting that always normalises",
       Attribute<ZLightingEnable>([](auto* a) {
         a->SetEnable(true);
         a->SetLocalViewer(true);
         a->SetTwoSided(true);
         // With kNormalizeAlways a fourth state is sent, which the kNormalizeIfRequired row below
         // does not send.
         a->SetNormalize(kNormalizeAlways);
         a->SetAmbientColor(ZColor4f(1, 1, 1, 1));
       }),
       HANDLERS(LightingEnable), {"137, 1", "142, 1", "139, 0", "143, 1"}},
      {"lighting that leaves normalising as it is",
       Attribute<ZLightingEnable>([](auto* a) {
         a->SetEnable(true);
         a->SetNormalize(kNormalizeIfRequired);
       }),
       HANDLERS(LightingEnable), {"137, 1", "142, 0", "139, 0"}},
      {"blending One, Zero is off", Attribute<ZBlendModeGL>([](auto*) {}), HANDLERS(BlendModeGL),
       {"27, 0"}},
      {"alpha blending",
       Attribute<ZBlendModeGL>([](auto* a) {
         // The default factors One and Zero send only the disable state; any other pair also sends
         // both factors.
         a->SetSourceFactor(kBlendFactorSrcAlpha);
         a->SetDestFactor(kBlendFactorOneMinusSrcAlpha);
       }),
       HANDLERS(BlendModeGL), {"27, 1", "19, 5", "20, 6"}},
      {"multiplying blending",
       Attribute<ZBlendModeGL>([](auto* a) {
         a->SetSourceFactor(kBlendFactorDestColor);
         a->SetDestFactor(kBlendFactorZero);
       }),
       HANDLERS(BlendModeGL), {"27, 1", "19, 9", "20, 1"}},
      {"a line width", Attribute<ZLineWidth>([](auto* a) { a->SetLineWidth(3); }),
       &ZuvD3DDrawLineWidth, &ZuvD3DDrawLineWidth, {}},
  };
  return rows;
}

// Wraps each state the way the recorder logs it and repeats the whole sequence `times` times, so
// Lines({"9, 1"}, 2) gives "SetRenderState(9, 1)" twice.
std::vector<std::string> Lines(const std::vector<std::string>& states, int times) {
  std::vector<std::string> lines;
  for (int i = 0; i < times; ++i)
    for (const std::string& state : states) lines.push_back("SetRenderState(" + state + ")");
  return lines;
}

TEST_F(AttributeTest, EachAttributeGivesItsRenderStates) {
  for (const Row& row : Rows()) {
    SCOPED_TRACE(row.what);
    // Each row's attribute stays in g until the fixture ends.
    ZAttribute* attribute = row.make(g);
    // The line-width handler, used as both the draw and the validate handler, answers E_NOTIMPL
    // and sends no state; every other row expects S_OK.
    const HRESULT expected = row.drawHandler == &ZuvD3DDrawLineWidth ? E_NOTIMPL : S_OK;

    // Shadowed: the second application sends nothing.
    ASSERT_EQ(draw->PreApply(nullptr), S_OK);
    // Cleared after PreApply, so only the handlers' calls are counted.
    recorder.ClearCalls();
    // Two draw calls within one Apply: each render state reaches the device once, but material
    // rows still count SetMaterial twice.
    EXPECT_EQ(row.drawHandler(draw.Get(), attribute), expected);
    EXPECT_EQ(row.drawHandler(draw.Get(), attribute), expected);
    EXPECT_THAT(Calls("SetRenderState"), ElementsAreArray(Lines(row.states, 1)));
    EXPECT_EQ(Calls("SetMaterial").size(), row.material ? 2u : 0u);

    // Straight to the device, every time.
    recorder.ClearCalls();
    // The validate handler writes to the device on every call, so the expected states appear twice
    // in sequence.
    EXPECT_EQ(row.validateHandler(draw.Get(), attribute), expected);
    EXPECT_EQ(row.validateHandler(draw.Get(), attribute), expected);
    EXPECT_THAT(Calls("SetRenderState"), ElementsAreArray(Lines(row.states, 2)));
    EXPECT_EQ(Calls("SetMaterial").size(), row.material ? 2u : 0u);
  }
}

TEST_F(AttributeTest, TheMaterialReachesTheDevice) {
  auto* material = g.Add<ZMaterial>();
  material->SetDiffuse(ZColor4f(0.1f, 0.2f, 0.3f, 0.4f));
  material->SetEmissive(ZColor4f(1, 0.5f, 0, 1));
  material->SetPower(8);
  // PreApply comes before the draw handler, as it does in the table test.
  ASSERT_EQ(draw->PreApply(nullptr), S_OK);
  ASSERT_EQ(ZuvD3DDrawMaterial(draw.Get(), material), S_OK);
  const D3DMATERIAL8 set = DeviceState().material;
  EXPECT_EQ(set.Diffuse.b, 0.3f);
  EXPECT_EQ(set.Diffuse.a, 0.4f);
  // Ambient is never set here; 0.8 is what an untouched ambient colour sends.
  EXPECT_EQ(set.Ambient.r, 0.8f);
  EXPECT_EQ(set.Emissive.g, 0.5f);
  EXPECT_EQ(set.Power, 8.0f);
}

// With no current context, the validate handler answers E_FAIL while the draw handler still
// answers S_OK, and neither reaches the recording device.
TEST_F(AttributeTest, WithoutACurrentDeviceValidationFails) {
  auto* cull = g.Add<ZCullFace>();
  ASSERT_EQ(context->ReleaseCurrent(), S_OK);
  EXPECT_EQ(ZuvD3DValidateCullFace(draw.Get(), cull), E_FAIL);
  EXPECT_EQ(ZuvD3DDrawCullFace(draw.Get(), cull), S_OK);
  EXPECT_TRUE(recorder.Calls().empty());
}

}  // namespace
}  // namespace rendertest
