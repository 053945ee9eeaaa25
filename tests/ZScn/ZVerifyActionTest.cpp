// The verify action: reports of structural faults in scene graphs.
#include <gtest/gtest.h>

#include "IZuvmo.h"
#include "ZAttribute.h"
#include "ZEngineObjectSupport.h"
#include "ZGeoSet.h"
#include "ZMemoryStream.h"
#include "ZSceneToolTestSupport.h"
#include "ZShape.h"
#include "ZSimpleShader.h"
#include "ZSkin.h"
#include "ZVerifyAction.h"

namespace {

// The text is the recording stream's output passed through Masked, so the expected reports name
// each container by its test label in angle brackets; the cases read the first count as errors and
// the second as warnings.
struct Report {
  std::string text;
  uint32_t errors = 0;
  uint32_t warnings = 0;
};

// A new action and stream on every call, so no output or count carries over between cases; the
// stream is attached before Apply so the whole report is recorded, and EXPECT rather than ASSERT
// lets a failing case still return its report.
Report Verify(const TGraph& g, ZContainer* root) {
  Held<ZVerifyAction> verify = MakeAction<ZVerifyAction>();
  ZuvPtr<TRecordingStream> out = TRecordingStream::Create();
  EXPECT_EQ(verify->SetOutputStream(out), S_OK);
  EXPECT_EQ(verify->Apply(root), S_OK);
  return {Masked(out->text, g), verify->GetFirstCount(), verify->GetSecondCount()};
}

// A shape with both a shader and geometry gives no missing-part warnings, so duplicate references
// are the only fault it can cause.
ZShape* GeometricShape(TGraph& g, const std::string& label) {
  auto* shape = g.Add<ZShape>(label);
  shape->SetShader(g.Add<ZSimpleShader>(label + ".shader"));
  shape->SetGeometry(g.Add<ZTriangleSet>(label + ".tris"));
  return shape;
}

}  // namespace

TEST(ZVerifyAction, ReportsTheFaultsOfSmallGraphs) {
  TGraph g;
  auto* twice = GeometricShape(g, "twice");
  auto* group = g.Add<ZGroup>("group");
  // The same shape appended twice: the case table expects a group to produce no report for this.
  AppendChildren(group, {twice, twice});

  auto* interior = g.Add<ZInteriorNode>("interior");
  auto* thrice = GeometricShape(g, "thrice");
  // Three copies of one child give one error per pair of indices, (0,1), (0,2) and (1,2), so three
  // errors in all.
  AppendChildren(interior, {thrice, thrice, thrice});

  auto* fogs = g.Add<ZSimpleShader>("fogs");
  // Two attributes of the same class in one shader are reported as duplicate instances of the same
  // type.
  fogs->m_Attributes.Append(g.Add<ZFog>("fog1"));
  fogs->m_Attributes.Append(g.Add<ZFog>("fog2"));
  auto* fogged = g.Add<ZShape>("fogged");
  fogged->SetShader(fogs);
  fogged->SetGeometry(g.Add<ZTriangleSet>("fogged.tris"));

  auto* related = g.Add<ZSimpleShader>("related");
  // A base attribute next to a fog is reported as a derived-type duplicate, with the base listed
  // as Object1 because it comes first.
  related->m_Attributes.Append(g.Add<ZAttribute>("base"));
  related->m_Attributes.Append(g.Add<ZFog>("derived"));

  auto* bare = g.Add<ZShape>("bare");
  // The name differs from the label, so the report shows the name in quotes and the label after
  // the @.
  bare->SetName("hull");
  auto* skin = g.Add<ZSkinShape>("skin");
  // This skin shape has geometry but no bones and no shader, so it gets the bones warning followed
  // by the shader warning.
  skin->SetGeometry(g.Add<ZTriangleSet>("skin.tris"));

  struct Case {
    const char* what;
    ZContainer* root;
    std::string report;
    uint32_t errors;
    uint32_t warnings;
  };
  // Each case verifies from its own root, so only the part of the shared graph reachable from that
  // root is reported.
  const Case cases[] = {
      {"a group holding one shape twice is not reported", group, "", 0, 0},
      {"an interior node holding one child three times: every pair", interior,
       "ERROR: Duplicate reference at field 'Children' of ZInteriorNode container @ <interior>  "
       "([0] == [1]) \n"
       "       (Referenced object: ZShape container @ <thrice>)\n"
       "ERROR: Duplicate reference at field 'Children' of ZInteriorNode container @ <interior>  "
       "([0] == [2]) \n"
       "       (Referenced object: ZShape container @ <thrice>)\n"
       "ERROR: Duplicate reference at field 'Children' of ZInteriorNode container @ <interior>  "
       "([1] == [2]) \n"
       "       (Referenced object: ZShape container @ <thrice>)\n",
       3, 0},
      {"two fogs in one shader, reached through a shape", fogged,
       "ERROR: Duplicate instances of same type at field 'Attributes' of ZSimpleShader container "
       "@ <fogs>  ([0] == [1]) \n"
       "       (Referenced Object1: ZFog container @ <fog1>)\n"
       "       (Referenced Object2: ZFog container @ <fog2>)\n",
       1, 0},
      {"an attribute and a fog", related,
       "ERROR: Duplicate instances of derived type at field 'Attributes' of ZSimpleShader "
       "container @ <related>  ([0] == [1]) \n"
       "       (Referenced Object1: ZAttribute container @ <base>)\n"
       "       (Referenced Object2: ZFog container @ <derived>)\n",
       1, 0},
      {"a shape with neither shader nor geometry: geometry first", bare,
       "Warning: No geometry attached to shape 'hull' @ <bare>\n"
       "Warning: No shader attached to shape 'hull' @ <bare>\n",
       0, 2},
      {"a skin shape with no bones and no shader", skin,
       "Warning: no bones in ZSkinShape node @ <skin>\n"
       "Warning: No shader attached to shape '' @ <skin>\n",
       0, 2},
      {"a lone node", g.Add<ZNode>("node"), "", 0, 0},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    // The shared graph is passed so Masked can turn its addresses into labels.
    const Report report = Verify(g, test.root);
    EXPECT_EQ(report.text, test.report);
    EXPECT_EQ(report.errors, test.errors);
    EXPECT_EQ(report.warnings, test.warnings);
  }
}

// With no output stream attached, the action still counts faults, and each Apply resets the
// counts.
TEST(ZVerifyAction, CountsWithoutAStreamAndStartsAgainEachApply) {
  TGraph g;
  Held<ZVerifyAction> verify = MakeAction<ZVerifyAction>();
  EXPECT_EQ(verify->GetOutputStream(), nullptr);
  // A bare shape gives two warnings and no errors even though nothing is written.
  EXPECT_EQ(verify->Apply(g.Add<ZShape>("bare")), S_OK);
  EXPECT_EQ(verify->GetFirstCount(), 0u);
  EXPECT_EQ(verify->GetSecondCount(), 2u);
  EXPECT_EQ(verify->Apply(g.Add<ZNode>("node")), S_OK);
  // The node has no faults, so the warning count drops from 2 to 0 instead of adding up.
  EXPECT_EQ(verify->GetSecondCount(), 0u);
}

TEST(ZVerifyAction, CutsLongMessages) {
  TGraph g;
  auto* shape = g.Add<ZShape>("long");
  shape->SetShader(g.Add<ZSimpleShader>("long.shader"));
  // With a shader set, only the geometry warning is written, and the 3000-character name makes it
  // longer than the cut.
  shape->SetName(std::string(3000, 'x').c_str());
  Held<ZVerifyAction> verify = MakeAction<ZVerifyAction>();
  ZuvPtr<TRecordingStream> out = TRecordingStream::Create();
  verify->SetOutputStream(out);
  EXPECT_EQ(verify->Apply(shape), S_OK);
  // The written text stops at 1023 characters, while its start is still the normal warning prefix.
  EXPECT_EQ(out->text.size(), 1023u);
  EXPECT_EQ(out->text.substr(0, 40), "Warning: No geometry attached to shape '");
}

// The game's resource manager: a verify action made by class id, the log as
// its output, applied to every model it builds.
TEST(ZVerifyAction, WritesAModelsReportIntoTheGamesLog) {
  TGraph g;
  ZGroup* model = ModelGraph(g);
  auto* twice = g.Add<ZShape>("twice");
  twice->SetShader(g.Add<ZSimpleShader>("twice.shader"));
  twice->SetGeometry(g.Add<ZTriangleSet>("twice.tris"));
  // The expected report shows the model's second child is the skin labelled crew and that it
  // already holds one child, so the two copies land at indices 1 and 2.
  AppendChildren(static_cast<ZInteriorNode*>(model->m_Children[1]), {twice, twice});

  ZuvPtr<TRecordingStream> log = TRecordingStream::Create();
  {
    // Created by class id and held only through the interface; the inner block releases it before
    // the log is checked.
    ZuvPtr<IZVerifyAction> verify =
        CreateHeld<IZVerifyAction, IZVerifyAction>(CLSID_ZVerifyAction, IID_IZVerifyAction);
    ASSERT_TRUE(verify);
    ASSERT_EQ(verify->SetOutputStream(log), S_OK);
    // The getter returns the same stream that was set.
    EXPECT_EQ(verify->GetOutputStream(), log.Get());
    EXPECT_EQ(verify->Apply(model), S_OK);
    // One duplicate error from the skin, plus two warnings from the model's shape that has neither
    // shader nor geometry.
    EXPECT_EQ(verify->GetFirstCount(), 1u);
    EXPECT_EQ(verify->GetSecondCount(), 2u);
  }
  // The skin's children hold the new shape twice; the shape without
  // anything gives two warnings.
  EXPECT_EQ(Masked(log->text, g),
            "ERROR: Duplicate reference at field 'Children' of ZSkin container @ <crew>  "
            "([1] == [2]) \n"
            "       (Referenced object: ZShape container @ <twice>)\n"
            "Warning: No geometry attached to shape 'ghost' @ <ghost>\n"
            "Warning: No shader attached to shape 'ghost' @ <ghost>\n");
}

// The same contract against a real stream of the engine: the memory stream
// receives the report and is released with the action.
TEST(ZVerifyAction, WritesIntoAMemoryStreamAndReleasesIt) {
  TGraph g;
  ZuvPtr<IZMemoryMappedStream> memory(ZuvCreateMemoryStream(false));
  {
    Held<ZVerifyAction> verify = MakeAction<ZVerifyAction>();
    verify->SetOutputStream(memory);
    EXPECT_EQ(verify->Apply(g.Add<ZShape>("bare")), S_OK);
  }
  // Stat supplies the byte count, so the text is built with an explicit length instead of relying
  // on a terminator.
  ZStreamStats stats{};
  ASSERT_EQ(memory->Stat(&stats), S_OK);
  ZStreamBuffer buffer{};
  ASSERT_EQ(memory->GetBuffer(&buffer), S_OK);
  const std::string text(reinterpret_cast<const char*>(buffer.data), stats.size);
  EXPECT_EQ(Masked(text, g),
            "Warning: No geometry attached to shape '' @ <bare>\n"
            "Warning: No shader attached to shape '' @ <bare>\n");
  // Only this test's reference is left: AddRef answers the count before.
  EXPECT_EQ(memory->AddRef(), 1u);
  // Balances the AddRef just made.
  memory->Release();
}
