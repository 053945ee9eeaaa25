// ModelTable: the demo data's model table (data/source/models.txt), one row
// per model file of the resource catalogue: the shapes, sizes and colours
// the generator builds (the row's own shape and the parts added to it), the
// clips of its clip library (with their lengths and
// the motion each plays) and its named nodes. The format is described at
// the top of the table itself.
#pragma once

#include <string>
#include <vector>

struct ModelClip {
  std::string name;
  float seconds = 1.0f;
  std::string motion = "wobble";
  std::string node = "Body";
};

struct ModelNode {
  std::string name;
  float x = 0, y = 0, z = 0;
  std::string parent = "Body";
};

// One shape of a model: box (width x height x depth), quad (width x
// height, facing +z), hexagon (width across, facing +z), hexring (a
// hexagon's band: width across outside, height across inside), disc (an
// ellipse of width x height, facing +z) or triangle (width along its base,
// height to its point above, facing +z); turned by `turn` degrees about x,
// then y, then z, and centred on its offset from its node (Body unless
// another is named).
struct ModelPart {
  std::string shape;
  float size[3] = {1, 1, 1};
  float colour[3] = {1, 1, 1};
  float offset[3] = {0, 0, 0};
  float turn[3] = {0, 0, 0};
  std::string node = "Body";
};

// The shapes a part may have.
bool IsKnownShape(const std::string& shape);

struct ModelRow {
  std::string file;   // as the catalogue names it, e.g. "Graphs\grub.zuv"
  std::string shape;  // the row's own shape, centred on Body's origin
  float size[3] = {1, 1, 1};
  float colour[3] = {1, 1, 1};
  std::vector<ModelPart> parts;  // more shapes, drawn after the row's own
  // Drawn over whatever the bins before its own drew, wherever that lies:
  // no depth test and no depth writes (a wipe that covers the screen).
  bool overlay = false;
  // Its shapes on Body are there a second time, turned half round about y,
  // so that it shows its front from behind as well: a portrait that the
  // game turns to face the other way still shows its face.
  bool twoFaced = false;
  std::vector<ModelClip> clips;
  std::vector<ModelNode> nodes;

  // Whether the model needs a clip library: it names clips or nodes.
  bool Animated() const { return !clips.empty() || !nodes.empty(); }
  const ModelClip* FindClip(const std::string& clip) const;
  const ModelNode* FindNode(const std::string& node) const;
  // The row's own shape, then its parts; for a two-faced row then each of
  // those on Body again, turned half round about y.
  std::vector<ModelPart> Shapes() const;
};

// The motions a clip may name.
bool IsKnownMotion(const std::string& motion);

class ModelTable {
 public:
  // Parses the table's text. False with a message naming the line when a
  // line is not understood or a number is out of range; rows read before
  // it are kept.
  bool Parse(const std::string& text, std::string* error);
  bool Load(const std::string& path, std::string* error);

  const std::vector<ModelRow>& Rows() const { return m_rows; }
  // The row of a file, compared without regard to case; null when absent.
  const ModelRow* Find(const std::string& file) const;

 private:
  std::vector<ModelRow> m_rows;
};
