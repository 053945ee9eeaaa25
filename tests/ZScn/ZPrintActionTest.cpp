// The print action: text dumps of containers and everything they reach.
#include <gtest/gtest.h>

#include "ZExternalReference.h"
#include "ZGeoSet.h"
#include "ZPrintAction.h"
#include "ZSceneToolTestSupport.h"
#include "ZShape.h"
#include "ZVertexDataSet.h"

namespace {

// The masked dump of root by a print action with the given settings.
std::string PrintMasked(const TGraph& g, ZContainer* root, uint32_t step = 2, uint32_t limit = 5) {
  // A fresh action on each call, so the indent and output start empty; the expected dumps show
  // each address as 0x<label>, the form the masked text is compared in.
  Held<ZPrintAction> print = MakeAction<ZPrintAction>();
  ZuvPtr<TRecordingStream> out = TRecordingStream::Create();
  EXPECT_EQ(print->SetOutputStream(out), S_OK);
  EXPECT_EQ(print->SetIndentStep(step), S_OK);
  // The default limit of 5 matches the action's own default, checked in the next test.
  EXPECT_EQ(print->SetArrayLimit(limit), S_OK);
  EXPECT_EQ(print->Apply(root), S_OK);
  return Masked(out->text, g);
}

ZCoord3fSet* Points(TGraph& g, const std::string& label, int n) {
  auto* coords = g.Add<ZCoord3fSet>(label);
  for (int i = 0; i < n; ++i) coords->m_Coord.Append(ZVector3(static_cast<float>(i), 0, 0));
  return coords;
}

ZShape* ShapeOf(TGraph& g, const std::string& label, ZGeometry* geometry) {
  auto* shape = g.Add<ZShape>(label);
  shape->SetName(label.c_str());
  shape->SetGeometry(geometry);
  return shape;
}

}  // namespace

TEST(ZPrintAction, StartsWithItsSettingsAndKeepsThem) {
  Held<ZPrintAction> print = MakeAction<ZPrintAction>();
  // A new action has no output stream, indent step 2, array limit 5 and print option 0.
  EXPECT_EQ(print->GetOutputStream(), nullptr);
  EXPECT_EQ(print->GetIndentStep(), 2u);
  EXPECT_EQ(print->GetArrayLimit(), 5u);
  EXPECT_EQ(print->GetPrintOption(), 0u);
  EXPECT_EQ(print->SetPrintOption(7), S_OK);
  EXPECT_EQ(print->GetPrintOption(), 7u);

  // Indent and Undent move by the step; PreApply starts again from nothing.
  print->SetIndentStep(3);
  print->Indent();
  print->Indent();
  // Two indents at step 3 give six spaces.
  EXPECT_EQ(std::string(print->GetIndent()), "      ");
  print->Undent();
  EXPECT_EQ(std::string(print->GetIndent()), "   ");
  print->Undent();
  // A third Undent finds the indent already empty and leaves it empty.
  print->Undent();  // never below nothing
  EXPECT_EQ(std::string(print->GetIndent()), "");
  print->Indent();
  // PreApply clears the three-space indent left by the Indent above.
  EXPECT_EQ(print->PreApply(nullptr), S_OK);
  EXPECT_EQ(std::string(print->GetIndent()), "");

  // Without an output stream nothing is written and nothing fails.
  TGraph g;
  // With no output stream set, Apply still returns S_OK.
  EXPECT_EQ(print->Apply(g.Add<ZGroup>("group")), S_OK);
}

TEST(ZPrintAction, WritesTheGoldenDumps) {
  TGraph g;
  // Two shapes share one geometry: it is dumped once per reference.
  auto* shared = g.Add<ZTriangleSet>("tris");
  // Two points stay under the limit of 5, so the coordinate list ends without " ... ".
  shared->SetCoordSet(Points(g, "coords", 2));
  auto* parent = g.Add<ZGroup>("parent");
  AppendChildren(parent, {ShapeOf(g, "a", shared), ShapeOf(g, "b", shared)});
  // Every element line but the last ends in ", ", and a referenced set's block is nested one step
  // past the field that names it.
  const std::string triangles = R"(ZTriangleSet @ 0x<tris> {
    BoundBox = [ZBoundBox]: <Empty>
    BoundMode = Dynamic
    Flags = 0
    PrimitiveCount = 0
    CoordSet = 0x<coords>
        ZCoord3fSet @ 0x<coords> {
            Coord (count = 2) [
                (0.000000,0.000000,0.000000), 
                (1.000000,0.000000,0.000000)
            ]
        }
    NormalSet = 0x<null>
    ColorSet = 0x<null>
    TexCoordSet = 0x<null>
    WeightSet = 0x<null>
}
)";
  // The geometry's block, indented by n spaces.
  auto indented = [&](int n) {
    std::string out;
    std::string pad(n, ' ');
    size_t start = 0;
    while (start < triangles.size()) {
      // triangles ends in a newline, so each find returns a real position and the last line is
      // taken whole.
      size_t end = triangles.find('\n', start);
      out += pad + triangles.substr(start, end + 1 - start);
      start = end + 1;
    }
    return out;
  };
  auto shape = [&](const char* label) {
    // The shape block sits at 8 columns (the group's block and its Children list each add a step
    // of 4), its fields at 12, and its geometry block at 16.
    return std::string("        ZShape @ 0x<") + label + "> {\n" +
           "            Bounds = [Sphere]: <Empty>\n"
           "            BoundMode = Dynamic\n"
           "            Name = " + label + "\n" +
           "            Flags = 0\n"
           "            Shader = 0x<null>\n"
           "            Geometry = 0x<tris>\n" +
           indented(16) + "        }\n";
  };

  struct Case {
    const char* what;
    ZContainer* root;
    uint32_t step;
    std::string expected;
  };
  const Case cases[] = {
      {"an empty group: no element lines, a null core without a block", g.Add<ZGroup>("group"), 2,
       R"(ZGroup @ 0x<group> {
  Bounds = [Sphere]: <Empty>
  BoundMode = Dynamic
  Name = 
  Children (count = 0) [
  ]
  Core = 0x<null>
}
)"},
      {"eight points at the default limit: five, then ' ... '", Points(g, "eight", 8), 2,
       R"(ZCoord3fSet @ 0x<eight> {
  Coord (count = 8) [
    (0.000000,0.000000,0.000000), 
    (1.000000,0.000000,0.000000), 
    (2.000000,0.000000,0.000000), 
    (3.000000,0.000000,0.000000), 
    (4.000000,0.000000,0.000000) ... 
  ]
}
)"},
      {"indent step 4, a geometry two shapes share dumped twice", parent, 4,
       "ZGroup @ 0x<parent> {\n"
       "    Bounds = [Sphere]: <Empty>\n"
       "    BoundMode = Dynamic\n"
       "    Name = \n"
       "    Children (count = 2) [\n" +
           shape("a") + shape("b") +
           "    ]\n"
           "    Core = 0x<null>\n"
           "}\n"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    // Each case uses the default array limit of 5 and only its own indent step.
    EXPECT_EQ(PrintMasked(g, test.root, test.step), test.expected);
  }
}

TEST(ZPrintAction, MarksACycleAndEnds) {
  TGraph g;
  auto* first = g.Add<ZExternalReference>("first");
  auto* second = g.Add<ZExternalReference>("second");
  first->SetResourceName("first.zuv");
  second->SetResourceName("second.zuv");
  // The two references point at each other, so following ResolvedTarget would never end without a
  // cycle check.
  first->SetResolvedTarget(second);
  second->SetResolvedTarget(first);
  // The second visit to first prints a one-line <cycle> marker instead of its block, and the dump
  // closes normally.
  EXPECT_EQ(PrintMasked(g, first), R"(ZExternalReference @ 0x<first> {
  ResourceName = first.zuv
  ResolvedTarget = 0x<second>
    ZExternalReference @ 0x<second> {
      ResourceName = second.zuv
      ResolvedTarget = 0x<first>
        <cycle> ZExternalReference @ 0x<first>
    }
}
)");
  // The same container twice side by side is no cycle: both are dumped.
  second->SetResolvedTarget(nullptr);
  auto* group = g.Add<ZGroup>("group");
  auto* leaf = g.Add<ZShape>("leaf");
  AppendChildren(group, {leaf, leaf});
  const std::string dump = PrintMasked(g, group);
  EXPECT_EQ(dump.find("<cycle>"), std::string::npos);
  // Different positions for the first and last match show that the leaf was dumped twice.
  EXPECT_NE(dump.find("ZShape @ 0x<leaf>"), dump.rfind("ZShape @ 0x<leaf>"));
}

TEST(ZPrintAction, IndentsDeepGraphsPastAnyFixedBuffer) {
  TGraph g;
  // 40 nested groups at step 5: 200 columns at the deepest block.
  ZGroup* root = g.Add<ZGroup>("g0");
  ZGroup* inner = root;
  for (int i = 1; i < 40; ++i) {
    auto* child = g.Add<ZGroup>("g" + std::to_string(i));
    AppendChildren(inner, {child});
    inner = child;
  }
  // Step 5, with the default limit of 5 children per list.
  const std::string dump = PrintMasked(g, root, 5);
  // Each level adds a block (one step) and its Children list (another).
  const std::string deepest = std::string(39 * 10, ' ') + "ZGroup @ 0x<g39> {\n";
  EXPECT_NE(dump.find(deepest), std::string::npos);
  // The dump ends with the closing brace of the root's block.
  EXPECT_EQ(dump.substr(dump.size() - 2), "}\n");
}
