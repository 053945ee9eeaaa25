/*
 * Turns each row of the model table into a graph set and saves it as a file. BuildModelGraph makes
 * a root group named after the file's stem, holding a Body transform group; each of the row's
 * shapes (from ModelRow::Shapes) goes under Body or under the node group it names. Nodes are built
 * in table order, and each is placed under an earlier node or under Body. BuildModelClips turns
 * each clip's motion into tracks, collects the distinct node, field and component channels in
 * order of first use, then fills one curve per track in every clip. BuildModel puts the graph and,
 * for an animated row, the clips in one set, and WriteModels saves one set per row, stopping at
 * the first one it cannot write.
 */
#include "ModelWriter.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <tuple>
#include <vector>

#include "IZObjectStream.h"
#include "IZuvmo.h"
#include "ZAnimClipLibrary.h"
#include "ZAttribute.h"
#include "ZGeoSet.h"
#include "ZMatrix.h"
#include "ZNode.h"
#include "ZShape.h"
#include "ZSimpleShader.h"
#include "ModelShapes.h"
#include "app/EngineObjects.h"

namespace {

// Used for the spin motion's full turn (2 pi) and the aim motion's quarter turn (pi / 2).
constexpr float kPi = 3.14159265358979f;

// The file's name without its folder and extension: "Graphs\grub.zuv" is
// "grub".
std::string Stem(const std::string& file) {
  const size_t slash = file.find_last_of("\\/");
  std::string name = slash == std::string::npos ? file : file.substr(slash + 1);
  // The dot is searched for only after the folder is cut off, so a dot in a folder name is never
  // taken for the extension: "a.b\grub" stays "grub".
  const size_t dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

// Body and every named node are built this way: a named group whose core is a transform at (x, y,
// z) with no turn and unit scale. The clip channels then animate that core's Translate, Rotate and
// Scale fields from this rest pose.
ZuvPtr<ZGroup> TransformGroup(const char* name, float x, float y, float z) {
  ZuvPtr<ZGroup> group = MakeContainer<ZGroup>();
  group->SetName(ZString(name));
  ZuvPtr<ZTransform> transform = MakeContainer<ZTransform>();
  transform->SetTranslate(ZVector3(x, y, z));
  transform->SetRotate(ZVector3(0, 0, 0));
  transform->SetScale(ZVector3(1, 1, 1));
  group->SetCore(transform);
  return group;
}

// A shape of the part's triangles under a plain shader glowing in its
// colour.
ZuvPtr<ZShape> BuildShape(const ModelRow& row, const ModelPart& part, const std::string& name) {
  const std::vector<ModelTriangle> triangles = PartTriangles(part);
  ZuvPtr<ZCoord3fSet> coords = MakeContainer<ZCoord3fSet>();
  // The coordinates are unindexed, three per triangle: corner k of triangle i goes to slot i * 3 +
  // k, so triangle 2 fills slots 6 to 8.
  ZVector3* positions = coords->m_Coord.Edit(static_cast<uint32_t>(triangles.size() * 3));
  for (size_t i = 0; i < triangles.size(); ++i)
    for (int k = 0; k < 3; ++k) {
      const ModelPoint& p = triangles[i].corner[k];
      positions[i * 3 + k] = ZVector3(p.x, p.y, p.z);
    }
  ZuvPtr<ZTriangleSet> set = MakeContainer<ZTriangleSet>();
  set->SetCoordSet(coords);
  // The count given is the number of triangles, not the number of corners.
  set->SetPrimitiveCount(static_cast<uint32_t>(triangles.size()));

  ZuvPtr<ZMaterial> material = MakeContainer<ZMaterial>();
  // Only the emissive term carries the part's colour. Diffuse, ambient and specular are black, so
  // lights add nothing and the part shows one flat colour.
  material->SetEmissive(ZColor4f(part.colour[0], part.colour[1], part.colour[2], 1.0f));
  material->SetDiffuse(ZColor4f(0, 0, 0, 1));
  material->SetAmbient(ZColor4f(0, 0, 0, 1));
  material->SetSpecular(ZColor4f(0, 0, 0, 1));
  ZuvPtr<ZLightingEnable> lighting = MakeContainer<ZLightingEnable>();
  lighting->SetEnable(true);
  ZuvPtr<ZCullFace> culling = MakeContainer<ZCullFace>();
  // Culling is off so the flat shapes (quads, discs, hexagons, triangles facing +z) show from both
  // sides.
  culling->SetCullMode(kCullModeOff);
  ZuvPtr<ZSimpleShader> shader = MakeContainer<ZSimpleShader>();
  shader->m_Attributes.Append(material.Get());
  shader->m_Attributes.Append(lighting.Get());
  shader->m_Attributes.Append(culling.Get());
  // For an overlay row every shape's depth test always passes and writes no depth. It draws over
  // whatever came before it and hides nothing drawn after it.
  if (row.overlay) {
    ZuvPtr<ZDepthTest> always = MakeContainer<ZDepthTest>();
    always->SetCompareFunction(kCompareFunctionAlways);
    always->SetEnable(true);
    ZuvPtr<ZZBufferWriteEnable> noWrites = MakeContainer<ZZBufferWriteEnable>();
    noWrites->SetEnable(false);
    shader->m_Attributes.Append(always.Get());
    shader->m_Attributes.Append(noWrites.Get());
  }

  ZuvPtr<ZShape> shape = MakeContainer<ZShape>();
  shape->SetName(ZString(name.c_str()));
  shape->SetGeometry(set);
  shape->SetShader(shader);
  return shape;
}

// --- Motions ----------------------------------------------------------------------

enum Field { kTranslate, kRotate, kScale };

// One animated value of a clip: a node's field component and its keys.
struct Track {
  // A node's name, one of its transform's three fields, the axis within that field (0 x, 1 y, 2
  // z), and the keys that drive it.
  std::string node;
  Field field;
  uint8_t component;
  std::vector<ZAnimKey> keys;
};

// Both tangents of the key carry the same slope, so a curve passes through the key smoothly.
ZAnimKey Key(float time, float value, float slope) {
  return ZAnimKey{time, value, 1.0f, slope, 1.0f, slope};
}

// A straight line from `from` to `to` over the clip.
std::vector<ZAnimKey> Line(float length, float from, float to) {
  // The slope is in value per second. A spin over 2 s goes from 0 to 2 pi, so its slope is pi per
  // second at both ends.
  const float slope = (to - from) / length;
  return {Key(0, from, slope), Key(length, to, slope)};
}

// Out and back: rest, `peak` half-way, rest again, with flat ends.
std::vector<ZAnimKey> Swing(float length, float rest, float peak) {
  // Zero slopes at all three keys, so the value eases out of rest, pauses at the peak and settles
  // back.
  return {Key(0, rest, 0), Key(length * 0.5f, peak, 0), Key(length, rest, 0)};
}

// Each motion name is tested on its own, so a combined name adds several tracks: "spingrow" adds
// the z turn and three scale tracks. A name that matches no test yields no tracks at all, and its
// clip then moves nothing.
std::vector<Track> MotionTracks(const ModelClip& clip) {
  const std::string& n = clip.node;
  const float l = clip.seconds;
  const std::string& m = clip.motion;
  // The grow and shrink motions start or end at this scale rather than 0; only vanish goes all the
  // way to 0.
  constexpr float kSmall = 0.01f;
  std::vector<Track> tracks;
  auto scale = [&](bool x, bool y, float from, float to) {
    for (uint8_t axis = 0; axis < 3; ++axis) {
      // The z axis is scaled only when both x and y are. So grow and shrink scale all three axes,
      // while growx moves only x and growy only y.
      const bool moved = axis == 0 ? x : axis == 1 ? y : (x && y);
      if (moved) tracks.push_back({n, kScale, axis, Line(l, from, to)});
    }
  };
  // A swing about z out to 0.15 radians and back.
  if (m == "wobble") tracks.push_back({n, kRotate, 2, Swing(l, 0, 0.15f)});
  if (m == "bob") tracks.push_back({n, kTranslate, 1, Swing(l, 0, 0.3f)});
  if (m == "spin" || m == "spingrow" || m == "spinshrink")
    tracks.push_back({n, kRotate, 2, Line(l, 0, 2 * kPi)});
  if (m == "grow" || m == "spingrow") scale(true, true, kSmall, 1);
  if (m == "shrink" || m == "spinshrink") scale(true, true, 1, kSmall);
  if (m == "growx") scale(true, false, kSmall, 1);
  if (m == "shrinkx") scale(true, false, 1, kSmall);
  if (m == "growy") scale(false, true, kSmall, 1);
  if (m == "shrinky") scale(false, true, 1, kSmall);
  // To nothing at all, where shrink leaves a speck.
  if (m == "vanish") scale(true, true, 1, 0);
  // Flash swells every axis to 1.3 and back; flashx below does the same along x alone.
  if (m == "flash")
    for (uint8_t axis = 0; axis < 3; ++axis) tracks.push_back({n, kScale, axis, Swing(l, 1, 1.3f)});
  if (m == "flashx") tracks.push_back({n, kScale, 0, Swing(l, 1, 1.3f)});
  // A drop along y from 5 down to the node's rest height over the clip.
  if (m == "fall") tracks.push_back({n, kTranslate, 1, Line(l, 5, 0)});
  // Time t turns the node by (T - t) / T x pi / 2 about x: what it holds
  // along y points along z (the model's front) at t = 0 and straight up
  // at the end; for the 3 s aim clips (3 - t) x pi / 6.
  if (m == "aim") tracks.push_back({n, kRotate, 0, Line(l, kPi / 2, 0)});
  return tracks;
}

// Looks up the field by name in the class of a freshly made ZTransform. It then returns the
// flattened index whose enum field is that same descriptor, or 0 when none matches. A new probe is
// made on every call.
uint8_t TransformFieldIndex(Field field) {
  static const char* const kNames[] = {"Translate", "Rotate", "Scale"};
  ZuvPtr<ZTransform> probe = MakeContainer<ZTransform>();
  const ZContainerClass* record = probe->GetContainerClass();
  const ZFieldDescriptor* wanted = record->FindField(kNames[field]);
  for (uint32_t i = 0; i < record->GetFlattenedFieldCount(); ++i)
    if (record->GetEnumField(i) == wanted) return static_cast<uint8_t>(i);
  return 0;
}

}  // namespace

ZuvPtr<ZGroup> BuildModelGraph(const ModelRow& row) {
  ZuvPtr<ZGroup> root = MakeContainer<ZGroup>();
  root->SetName(ZString(Stem(row.file).c_str()));
  ZuvPtr<ZGroup> body = TransformGroup("Body", 0, 0, 0);
  root->m_Children.Append(body.Get());
  // Maps node names to their groups, so a node can name any group built before it as its parent.
  std::map<std::string, ZGroup*> groups{{"Body", body.Get()}};
  // The shapes first (the row's own is Body's first child), then the nodes,
  // each holding the parts named for it.
  const std::vector<ModelPart> shapes = row.Shapes();
  auto addShapes = [&](const std::string& node, ZGroup* group) {
    for (size_t k = 0; k < shapes.size(); ++k) {
      // Shapes are picked by node name. A shape naming a node that is neither Body nor in the
      // row's nodes is never added to the graph.
      if (shapes[k].node != node) continue;
      std::string name = Stem(row.file) + " shape";
      // The number is the shape's place among all of the row's shapes, not among its node's
      // shapes. The third shape is "grub shape 3" even when it is the first one under its node.
      if (k) name += " " + std::to_string(k + 1);
      group->m_Children.Append(BuildShape(row, shapes[k], name).Get());
    }
  };
  addShapes("Body", body.Get());
  for (const ModelNode& node : row.nodes) {
    ZuvPtr<ZGroup> group = TransformGroup(node.name.c_str(), node.x, node.y, node.z);
    auto parent = groups.find(node.parent);
    (parent == groups.end() ? body.Get() : parent->second)->m_Children.Append(group.Get());
    // A later node with the same name replaces the earlier one here, so children named after it go
    // under the later group.
    groups[node.name] = group.Get();
    addShapes(node.name, group.Get());
  }
  return root;
}

// Returns null for a row with no clips and no nodes, or when the library cannot be created.
ZuvPtr<ZAnimClipLibrary> BuildModelClips(const ModelRow& row) {
  if (!row.Animated()) return {};
  IZAnimClipLibrary* made = nullptr;
  ZuvGetZuvmo()->CreateInstance(CLSID_ZAnimClipLibrary, IID_IZAnimClipLibrary,
                                reinterpret_cast<void**>(&made));
  ZuvPtr<ZAnimClipLibrary> library;
  // Attach takes over the interface pointer returned by CreateInstance.
  library.Attach(static_cast<ZAnimClipLibrary*>(made));
  if (!library) return {};
  library->SetName(ZString(Stem(row.file).c_str()));

  // The channels, in order of first use; Body's turn about z always.
  using ChannelKey = std::tuple<std::string, int, int>;
  // Body's turn about z is the first channel even when no motion uses it, so every library has at
  // least one channel.
  std::vector<ChannelKey> channels{{"Body", kRotate, 2}};
  std::vector<std::vector<Track>> clipTracks;
  for (const ModelClip& clip : row.clips) {
    // clipTracks runs parallel to row.clips, so clip c's tracks are clipTracks[c] in the second
    // pass.
    clipTracks.push_back(MotionTracks(clip));
    for (const Track& track : clipTracks.back()) {
      const ChannelKey key{track.node, track.field, track.component};
      // A linear search keeps each channel once, in order of first use. Two clips that both wobble
      // Body share channel 0.
      if (std::find(channels.begin(), channels.end(), key) == channels.end())
        channels.push_back(key);
    }
  }
  library->SetChannelCount(static_cast<uint32_t>(channels.size()));
  for (size_t k = 0; k < channels.size(); ++k) {
    ZAnimChannel* channel = library->GetChannel(static_cast<uint32_t>(k));
    channel->nodePath = ZString(std::get<0>(channels[k]).c_str());
    // The channel's field index is the flattened index of the matching transform field.
    channel->fieldIndex = TransformFieldIndex(static_cast<Field>(std::get<1>(channels[k])));
    channel->component = static_cast<uint8_t>(std::get<2>(channels[k]));
    channel->useCore = 1;
  }
  for (size_t c = 0; c < row.clips.size(); ++c) {
    ZAnimClipInfo info;
    info.name = ZString(row.clips[c].name.c_str());
    info.length = row.clips[c].seconds;
    ZAnimCurve* curves = nullptr;
    library->AddClip(info, &curves);
    // A clip whose curves are not returned keeps its name and length but gets no keys.
    if (!curves) continue;
    for (const Track& track : clipTracks[c]) {
      const ChannelKey key{track.node, track.field, track.component};
      // Every track's key was added to channels in the first pass, so k always lands on an
      // existing channel.
      const size_t k =
          static_cast<size_t>(std::find(channels.begin(), channels.end(), key) - channels.begin());
      // Curves are indexed by channel. Channels that this clip's motion does not move are left as
      // AddClip made them.
      curves[k].animated = 1;
      curves[k].keys = track.keys;
    }
  }
  return library;
}

// Returns null only when the graph set cannot be created. The geometry graph and the clip library
// are added under the same name, the file's stem.
ZuvPtr<ZGraphSet> BuildModel(const ModelRow& row) {
  IZGraphSet* made = nullptr;
  ZuvGetZuvmo()->CreateInstance(CLSID_ZGraphSet, IID_IZGraphSet, reinterpret_cast<void**>(&made));
  ZuvPtr<ZGraphSet> set;
  set.Attach(static_cast<ZGraphSet*>(made));
  if (!set) return {};
  const ZString name(Stem(row.file).c_str());
  ZuvPtr<ZGroup> graph = BuildModelGraph(row);
  set->Add(&kGraphSetKindGeometryGraph, static_cast<ZContainer*>(graph.Get()), &name);
  if (ZuvPtr<ZAnimClipLibrary> clips = BuildModelClips(row))
    set->Add(&kGraphSetKindClipLibrary, static_cast<IZAnimClipLibrary*>(clips.Get()), &name);
  return set;
}

bool WriteModels(const ModelTable& table, const std::string& folder, std::string* error) {
  for (const ModelRow& row : table.Rows()) {
    // Backslashes become slashes, so "Graphs\grub.zuv" becomes "Graphs/grub.zuv" both for making
    // the folder and for saving.
    std::string path = row.file;
    for (char& c : path)
      if (c == '\\') c = '/';
    std::error_code ignored;
    // Errors while making folders are ignored here; a folder that cannot be made shows up as a
    // failed save below.
    std::filesystem::create_directories((std::filesystem::path(folder) / path).parent_path(),
                                        ignored);
    ZuvPtr<ZGraphSet> set = BuildModel(row);
    // The path given to ZuvSaveObject is the row's relative path; `folder` is used only to make
    // the directories it needs.
    if (!set || FAILED(ZuvSaveObject(path.c_str(), static_cast<IZGraphSet*>(set.Get())))) {
      if (error) *error = "cannot write the model " + row.file;
      return false;
    }
  }
  return true;
}
