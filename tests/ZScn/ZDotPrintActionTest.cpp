// The graph-description action: Graphviz dot text of scene graphs.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

#include "ZAttribute.h"
#include "ZDotPrintAction.h"
#include "ZExternalReference.h"
#include "ZGeoSet.h"
#include "ZImage.h"
#include "ZMatrix.h"
#include "ZSceneToolTestSupport.h"
#include "ZShape.h"
#include "ZSimpleShader.h"
#include "ZTechnique.h"
#include "ZVertexDataSet.h"

namespace {

// The masked dot text of root.
std::string DotMasked(const TGraph& g, ZContainer* root) {
  // A new action is made on every call, so each root's text starts from an empty stream and no
  // earlier walk's state carries over.
  Held<ZDotPrintAction> dot = MakeAction<ZDotPrintAction>();
  ZuvPtr<TRecordingStream> out = TRecordingStream::Create();
  // Without a stream the action writes nothing, so this must be set before Apply for any text to
  // be recorded.
  EXPECT_EQ(dot->SetOutputStream(out), S_OK);
  EXPECT_EQ(dot->Apply(root), S_OK);
  // Masked rewrites each container's address in the recorded text to its label in g, which is why
  // the expected output reads _<root> and 0x<root> instead of numbers.
  return Masked(out->text, g);
}

}  // namespace

// A group's node has no shape attribute, a shape is a box, and geometry and coordinate sets are
// small boxes labelled with their class; edges follow child, geometry and coordinate-set links in
// that order.
TEST(ZDotPrintAction, WritesAGroupShapeAndGeometry) {
  TGraph g;
  auto* root = g.Add<ZGroup>("root");
  auto* shape = g.Add<ZShape>("shape");
  auto* set = g.Add<ZTriangleSet>("tris");
  set->SetCoordSet(g.Add<ZCoord3fSet>("coords"));
  shape->SetGeometry(set);
  AppendChildren(root, {shape});
  // The comparison is exact, so any change of spacing, attribute order or line order in the
  // action's output fails this test.
  EXPECT_EQ(DotMasked(g, root), R"(strict digraph G {
    rankdir=LR;
    _<root>;
_<root>;
    _<root> [label="0x<root>",URL="/ZGroup/0x<root>.html"];
    _<root> -> _<shape>;
    _<shape> [shape=box,label="0x<shape>",URL="/ZShape/0x<shape>.html"];
    _<shape> -> _<tris>;
    _<tris> [shape=box,fontsize=10,height=.3,width=.5,label="ZTriangleSet",URL="/ZTriangleSet/0x<tris>.html"];
    _<tris> -> _<coords>;
    _<coords> [shape=box,fontsize=10,height=.3,width=.5,label="ZCoord3fSet",URL="/ZCoord3fSet/0x<coords>.html"];
}
)");
}

// Each case looks only for a run of lines somewhere in the text, so output before or after the run
// does not matter.
TEST(ZDotPrintAction, DrawsEachKindOfContainer) {
  TGraph g;
  auto* shader = g.Add<ZSimpleShader>("shader");
  // Fog is appended before material, and the expected edges from the pseudo-node keep that order.
  shader->m_Attributes.Append(g.Add<ZFog>("fog"));
  shader->m_Attributes.Append(g.Add<ZMaterial>("material"));
  auto* image = g.Add<ZImage>("image");
  image->SetName("wood.tga");
  auto* technique = g.Add<ZTechnique>("technique");
  auto* grouped = TranslatedGroup(g, "grouped", ZVector3(1, 0, 0), {});
  auto* reference = g.Add<ZExternalReference>("reference");
  // The C++ literal holds a single backslash; the expected dot text shows it doubled.
  reference->SetResourceName("models\\boat.zuv");
  // The target is the image, so the reference's node leads by an edge to _<image>.
  reference->SetResolvedTarget(image);
  auto* quoted = g.Add<ZShape>("quoted");
  quoted->SetName("say \"hi\" \\ bye");

  struct Case {
    const char* what;
    ZContainer* root;
    std::string lines;  // a run of lines the output holds
  };
  // The pseudo-node's suffix is the field index, so a ZSimpleShader's Attributes appear as _3 and
  // its TextureStages as _2.
  const Case cases[] = {
      {"a shader's attributes hang from a pseudo-node named after the field index", shader,
       "    _<shader> [shape=box,fontsize=10,height=.3,width=.5,label=\"ZSimpleShader\","
       "URL=\"/ZSimpleShader/0x<shader>.html\"];\n"
       "    _<shader>_3 [shape=circle,width=.1,height=.1,label=\"\"]\n"
       "    _<shader> -> _<shader>_3 [fontsize=6,label=Attributes];\n"
       "    _<shader>_3 -> _<fog>;\n"
       "    _<fog> [shape=polygon,sides=5,fontsize=10,height=.3,width=.5,label=\"ZFog\","
       "URL=\"/ZFog/0x<fog>.html\"];\n"
       "    _<shader>_3 -> _<material>;\n"
       "    _<material> [shape=polygon,sides=5,fontsize=10,height=.3,width=.5,label=\"ZMaterial\","
       "URL=\"/ZMaterial/0x<material>.html\"];\n"},
      {"an empty array field still prints its pseudo-node and edge", shader,
       "    _<shader>_2 [shape=circle,width=.1,height=.1,label=\"\"]\n"
       "    _<shader> -> _<shader>_2 [fontsize=6,label=TextureStages];\n}\n"},
      {"an image is labelled with its name below its class", image,
       "    _<image> [shape=box,fontsize=10,height=.3,width=.5,label=\"ZImage\\nwood.tga\","
       "URL=\"/ZImage/0x<image>.html\"];\n}\n"},
      {"an external reference shows its resource name and leads to its target", reference,
       "label=\"ZExternalReference\\nmodels\\\\boat.zuv\",URL=\"/ZExternalReference/0x<reference>.html\"];\n"
       "    _<reference> -> _<image>;\n"},
      {"a core stands beside its group", grouped,
       "    { rank=same; _<grouped>; _<grouped.m>; }\n"
       "    _<grouped> -> _<grouped.m>[weight = 5];\n"
       "    _<grouped.m> [shape=box, height=.25, width=.5, fontsize=8, label=ZMatrix];\n}\n"},
      {"quotes and backslashes of names are escaped", quoted,
       "[shape=box,label=\"say \\\"hi\\\" \\\\ bye\",URL="},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    const std::string text = DotMasked(g, test.root);
    // The whole text is streamed on a miss, and SCOPED_TRACE names the case that missed.
    EXPECT_NE(text.find(test.lines), std::string::npos) << text;
  }
  // A technique without passes: the pseudo-node of an empty field, then
  // nothing else.
  const std::string text = DotMasked(g, technique);
  // Only the start of the edge is checked, leaving the technique's field index open.
  EXPECT_NE(text.find("    _<technique> -> _<technique>_"), std::string::npos) << text;
}

// Two references that target each other: the walk must end, and the edge back to the first node
// must still be written.
TEST(ZDotPrintAction, WritesTheEdgeOfACycleButWalksItOnce) {
  TGraph g;
  auto* first = g.Add<ZExternalReference>("first");
  auto* second = g.Add<ZExternalReference>("second");
  first->SetResolvedTarget(second);
  second->SetResolvedTarget(first);
  const std::string text = DotMasked(g, first);
  // The back link is cleared once the text is taken, so the two references no longer hold each
  // other.
  second->SetResolvedTarget(nullptr);
  EXPECT_NE(text.find("    _<second> -> _<first>;\n}\n"), std::string::npos) << text;
  // Counts the node statements of first by searching again from one past each hit; a second visit
  // would give a second statement.
  size_t statements = 0;
  for (size_t at = text.find("    _<first> [shape"); at != std::string::npos;
       at = text.find("    _<first> [shape", at + 1))
    ++statements;
  EXPECT_EQ(statements, 1u);
}

TEST(ZDotPrintAction, WritesNothingWithoutAStream) {
  TGraph g;
  Held<ZDotPrintAction> dot = MakeAction<ZDotPrintAction>();
  EXPECT_EQ(dot->GetOutputStream(), nullptr);
  // With no stream set, Apply of a whole model still answers S_OK.
  EXPECT_EQ(dot->Apply(ModelGraph(g)), S_OK);
}

// The output of a whole model is a graph the dot program reads without a
// complaint (when the program is installed), names with quotes and
// backslashes included. A suite of its own, so that ctest shows a skip.
TEST(ZDotPrintActionWithDot, ItsOutputIsAcceptedByDot) {
  // The shell's command -v answers nonzero when dot is not on the path, and the test is then
  // skipped.
  if (std::system("command -v dot >/dev/null 2>&1") != 0) GTEST_SKIP() << "dot is not installed";
  TGraph g;
  Held<ZDotPrintAction> dot = MakeAction<ZDotPrintAction>();
  ZuvPtr<TRecordingStream> out = TRecordingStream::Create();
  dot->SetOutputStream(out);
  ZGroup* model = ModelGraph(g);
  auto* quoted = g.Add<ZShape>("quoted");
  quoted->SetName("a \"quoted\" name ending in \\");
  AppendChildren(model, {quoted});
  ASSERT_EQ(dot->Apply(model), S_OK);
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("zdot-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  // Binary mode writes the recorded text byte for byte.
  std::ofstream(folder / "model.dot", std::ios::binary) << out->text;
  // Each path is single-quoted for the shell; dot's canonical output goes to model.canon and its
  // complaints on stderr go to errors.txt.
  const std::string command = "dot -Tcanon -o '" + (folder / "model.canon").string() + "' '" +
                              (folder / "model.dot").string() + "' 2>'" +
                              (folder / "errors.txt").string() + "'";
  const int status = std::system(command.c_str());
  std::ifstream errors(folder / "errors.txt");
  const std::string complaints((std::istreambuf_iterator<char>(errors)), {});
  EXPECT_EQ(status, 0);
  EXPECT_EQ(complaints, "");
  // A nonzero canon file shows dot produced a graph as well as exiting cleanly.
  EXPECT_GT(std::filesystem::file_size(folder / "model.canon"), 0u);
  std::filesystem::remove_all(folder);
}
