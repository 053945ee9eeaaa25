/*
 * Reads the text description of the demo's models into ModelRow records and looks rows, clips and
 * nodes up by name. An unindented line opens a row with a shape or copies an earlier row's shapes,
 * and each indented line adds clips, nodes, parts or flags to the last row opened. Parse reads
 * lines in order, so copies, like lines and part nodes can only refer to what came before, while
 * clip nodes and node parents are checked once the whole text is read. Shapes() gives a row's own
 * shape followed by its parts, with mirrored copies when the row is two-faced.
 */
#include "ModelTable.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "DataFiles.h"

namespace {

// Upper limits the parser enforces: clip lengths in seconds, part sizes, and offsets of parts,
// nodes and copy shifts (in both signs), and the numbers of a numbered clip range.
constexpr float kMaxSeconds = 10.0f;
constexpr float kMaxSize = 200.0f;
constexpr float kMaxOffset = 200.0f;
constexpr int kMaxNumbered = 100;

// The motion words a clip accepts, compared exactly, case included.
const char* const kMotions[] = {"wobble",     "bob",     "spin",   "grow", "shrink",
                                "growx",      "shrinkx", "growy",  "shrinky", "spingrow",
                                "spinshrink", "flash",   "flashx", "fall",    "aim",     "vanish"};

// Reads one whitespace-separated word and takes it only if strtof uses all of it and the value is
// finite and within low to high; "1.5x", "nan" or a missing word return false and leave *out as it
// was.
bool ReadFloat(std::istringstream& in, float low, float high, float* out) {
  std::string word;
  if (!(in >> word)) return false;
  char* end = nullptr;
  const float value = std::strtof(word.c_str(), &end);
  if (end == word.c_str() || *end || !std::isfinite(value) || value < low || value > high)
    return false;
  *out = value;
  return true;
}

// The integer form of ReadFloat, base 10 only, with the same whole-word and range rules.
bool ReadInt(std::istringstream& in, int low, int high, int* out) {
  std::string word;
  if (!(in >> word)) return false;
  char* end = nullptr;
  const long value = std::strtol(word.c_str(), &end, 10);
  if (end == word.c_str() || *end || value < low || value > high) return false;
  *out = static_cast<int>(value);
  return true;
}

// The optional motion and node after a clip's length.
bool ReadMotion(std::istringstream& in, ModelClip* clip) {
  std::string motion, node;
  if (in >> motion) {
    if (!IsKnownMotion(motion)) return false;
    clip->motion = motion;
    if (in >> node) clip->node = node;
  }
  // Any word after the node makes the line fail, as does an unknown motion, so a node may only
  // follow a motion.
  std::string extra;
  return !(in >> extra);
}

// "copy" is not listed here; Parse handles it before checking the shape.
const char* const kShapes[] = {"box", "quad", "hexagon", "hexring", "disc", "triangle"};

}  // namespace

bool IsKnownShape(const std::string& shape) {
  return std::find(std::begin(kShapes), std::end(kShapes), shape) != std::end(kShapes);
}

// The row's own shape comes first, as a part with the row's size and colour; the parser's copy
// branch relies on that order.
std::vector<ModelPart> ModelRow::Shapes() const {
  ModelPart own;
  own.shape = shape;
  std::copy(std::begin(size), std::end(size), own.size);
  std::copy(std::begin(colour), std::end(colour), own.colour);
  std::vector<ModelPart> all{own};
  all.insert(all.end(), parts.begin(), parts.end());
  if (!twoFaced) return all;
  // A half turn about y after the part's own turn: x and z change sign, and
  // with the turns applied about x, then y, then z, the part's turn about z
  // changes sign and its turn about y grows by 180 degrees.
  const size_t count = all.size();
  for (size_t k = 0; k < count; ++k) {
    if (all[k].node != "Body") continue;
    ModelPart turned = all[k];
    turned.offset[0] = -turned.offset[0];
    turned.offset[2] = -turned.offset[2];
    turned.turn[1] = turned.turn[1] > 0 ? turned.turn[1] - 180.0f : turned.turn[1] + 180.0f;
    turned.turn[2] = -turned.turn[2];
    all.push_back(turned);
  }
  return all;
}

bool IsKnownMotion(const std::string& motion) {
  return std::find(std::begin(kMotions), std::end(kMotions), motion) != std::end(kMotions);
}

const ModelClip* ModelRow::FindClip(const std::string& clip) const {
  for (const ModelClip& c : clips)
    if (c.name == clip) return &c;
  return nullptr;
}

const ModelNode* ModelRow::FindNode(const std::string& node) const {
  for (const ModelNode& n : nodes)
    if (n.name == node) return &n;
  return nullptr;
}

// Compares file names without regard to case and gives the first match.
const ModelRow* ModelTable::Find(const std::string& file) const {
  for (const ModelRow& row : m_rows)
    if (strcasecmp(row.file.c_str(), file.c_str()) == 0) return &row;
  return nullptr;
}

bool ModelTable::Load(const std::string& path, std::string* error) {
  std::string text;
  // Errors from Parse pass through unchanged; only a failed read gets the "cannot read" message.
  if (ReadWholeFile(path, &text)) return Parse(text, error);
  if (error) *error = "cannot read " + path;
  return false;
}

bool ModelTable::Parse(const std::string& text, std::string* error) {
  std::istringstream lines(text);
  // Counts every line, blank and comment-only lines too, so messages name the line of the text.
  int number = 0;
  auto fail = [&](const std::string& why) {
    if (error) *error = "line " + std::to_string(number) + ": " + why;
    return false;
  };
  for (std::string line; std::getline(lines, line);) {
    ++number;
    // Drops the carriage return of CRLF text and cuts everything from '#' on, so a line holding
    // only a comment is skipped as blank.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t hash = line.find('#');
    if (hash != std::string::npos) line.erase(hash);
    std::istringstream in(line);
    std::string keyword;
    if (!(in >> keyword)) continue;
    const bool indented = line[0] == ' ' || line[0] == '\t';
    if (!indented) {
      if (keyword != "model") return fail("a model row starts with \"model\"");
      ModelRow row;
      if (!(in >> row.file >> row.shape)) return fail("a model needs a file and a shape");
      if (row.shape == "copy") {
        // The shapes of an earlier model, every size and offset times the
        // factor, the parts moved by the shift.
        std::string file;
        float factor = 1;
        float shift[3] = {0, 0, 0};
        // The earlier model is found without regard to case and must come before this row. A word
        // after the factor starts the shift, read as x, then y and z follow.
        const ModelRow* other = (in >> file) ? Find(file) : nullptr;
        bool good = other && ReadFloat(in, 0.01f, 100.0f, &factor);
        std::string more;
        if (good && in >> more) {
          std::istringstream first(more);
          good = ReadFloat(first, -kMaxOffset, kMaxOffset, &shift[0]) &&
                 ReadFloat(in, -kMaxOffset, kMaxOffset, &shift[1]) &&
                 ReadFloat(in, -kMaxOffset, kMaxOffset, &shift[2]);
        }
        if (!good) return fail("a copy is: model <file> copy <earlier model> <factor> [<x> <y> <z>]");
        // Shapes() includes a two-faced model's mirrored parts, so a copy gets them as ordinary
        // Body parts.
        const std::vector<ModelPart> shapes = other->Shapes();
        row.shape = shapes[0].shape;
        for (int k = 0; k < 3; ++k) {
          row.size[k] = shapes[0].size[k] * factor;
          row.colour[k] = shapes[0].colour[k];
        }
        for (size_t k = 1; k < shapes.size(); ++k) {
          ModelPart part = shapes[k];
          if (part.node != "Body") continue;  // nodes are the row's own
          // With factor 2 and shift 0 3 0, a part of size 1 at (1, 0, 0) becomes size 2 at (2, 3,
          // 0); the row's own shape above is scaled but never shifted.
          for (int i = 0; i < 3; ++i) part.size[i] *= factor, part.offset[i] = part.offset[i] * factor + shift[i];
          row.parts.push_back(part);
        }
      } else {
        if (!IsKnownShape(row.shape)) return fail("unknown shape \"" + row.shape + "\"");
        for (float& s : row.size)
          if (!ReadFloat(in, 0.01f, kMaxSize, &s)) return fail("bad size");
        for (float& c : row.colour)
          if (!ReadFloat(in, 0.0f, 1.0f, &c)) return fail("bad colour");
      }
      // Checked once the row is built, so file names stay unique regardless of case.
      if (Find(row.file)) return fail("a second row for " + row.file);
      m_rows.push_back(row);
      continue;
    }
    if (m_rows.empty()) return fail("an indented line before the first model");
    ModelRow& row = m_rows.back();
    if (keyword == "clip") {
      ModelClip clip;
      if (!(in >> clip.name) || !ReadFloat(in, 0.01f, kMaxSeconds, &clip.seconds) ||
          !ReadMotion(in, &clip))
        return fail("a clip is: clip <name> <seconds> [<motion> [<node>]]");
      row.clips.push_back(clip);
    } else if (keyword == "clips") {
      float seconds = 0;
      if (!ReadFloat(in, 0.01f, kMaxSeconds, &seconds)) return fail("bad clip length");
      // Each following word becomes a clip of the same length without motion; zero names are
      // accepted.
      for (std::string name; in >> name;) {
        ModelClip clip;
        clip.name = name;
        clip.seconds = seconds;
        row.clips.push_back(clip);
      }
    } else if (keyword == "numbered") {
      std::string prefix;
      int first = 0, last = 0, digits = 0;
      ModelClip clip;
      if (!(in >> prefix) || !ReadInt(in, 0, kMaxNumbered, &first) ||
          !ReadInt(in, first, kMaxNumbered, &last) || !ReadInt(in, 1, 3, &digits) ||
          !ReadFloat(in, 0.01f, kMaxSeconds, &clip.seconds) || !ReadMotion(in, &clip))
        return fail("numbered clips are: numbered <prefix> <first> <last> <digits> <seconds> ...");
      // For example, "numbered walk 1 3 2 0.5" gives walk01, walk02 and walk03, all sharing the
      // motion and node read once.
      for (int n = first; n <= last; ++n) {
        char suffix[8];
        std::snprintf(suffix, sizeof suffix, "%0*d", digits, n);
        ModelClip each = clip;
        each.name = prefix + suffix;
        row.clips.push_back(each);
      }
    } else if (keyword == "node") {
      ModelNode node;
      if (!(in >> node.name) || !ReadFloat(in, -kMaxOffset, kMaxOffset, &node.x) ||
          !ReadFloat(in, -kMaxOffset, kMaxOffset, &node.y) ||
          !ReadFloat(in, -kMaxOffset, kMaxOffset, &node.z))
        return fail("a node is: node <name> <x> <y> <z> [<parent>]");
      std::string parent;
      if (in >> parent) node.parent = parent;
      // "Body" is reserved. A parent is checked only after the whole text, so it may be declared
      // later in the row.
      if (node.name == "Body" || row.FindNode(node.name))
        return fail("node " + node.name + " twice");
      row.nodes.push_back(node);
    } else if (keyword == "part") {
      ModelPart part;
      bool good = static_cast<bool>(in >> part.shape) && IsKnownShape(part.shape);
      for (float& v : part.size) good = good && ReadFloat(in, 0.01f, kMaxSize, &v);
      for (float& v : part.colour) good = good && ReadFloat(in, 0.0f, 1.0f, &v);
      for (float& v : part.offset) good = good && ReadFloat(in, -kMaxOffset, kMaxOffset, &v);
      std::string turn;
      if (good && in >> turn) {
        // Degrees about z, or about x, y and z: "<x>,<y>,<z>".
        std::replace(turn.begin(), turn.end(), ',', ' ');
        std::istringstream angles(turn);
        // Two commas before the swap mean three angles for x, y and z; anything else reads one
        // angle into z. A word such as "10,20" puts 10 into z and then fails on the leftover 20.
        float* first = std::count(turn.begin(), turn.end(), ' ') == 2 ? part.turn : part.turn + 2;
        for (float* angle = first; angle < part.turn + 3; ++angle)
          good = good && ReadFloat(angles, -360.0f, 360.0f, angle);
        std::string rest;
        good = good && !(angles >> rest);
        // Unlike clip nodes, a part's node must already be declared on this row.
        if (in >> part.node) good = good && (part.node == "Body" || row.FindNode(part.node));
      }
      std::string extra;
      if (!good || in >> extra)
        return fail("a part is: part <shape> <width> <height> <depth> <red> <green> <blue> <x> <y> <z> "
                    "[<turn> [<node>]], its node named before it");
      row.parts.push_back(part);
    } else if (keyword == "overlay") {
      row.overlay = true;
    } else if (keyword == "twofaced") {
      row.twoFaced = true;
    } else if (keyword == "like") {
      std::string file;
      in >> file;
      const ModelRow* other = Find(file);
      if (!other || other == &row) return fail("no earlier model " + file);
      const ModelRow copy = *other;
      row.clips.insert(row.clips.end(), copy.clips.begin(), copy.clips.end());
      row.nodes.insert(row.nodes.end(), copy.nodes.begin(), copy.nodes.end());
    } else {
      return fail("unknown keyword \"" + keyword + "\"");
    }
  }
  // Clips and nodes name nodes the model has.
  for (const ModelRow& row : m_rows) {
    for (const ModelClip& clip : row.clips)
      if (clip.node != "Body" && !row.FindNode(clip.node)) {
        if (error)
          *error = row.file + ": clip " + clip.name + " moves a node it lacks: " + clip.node;
        return false;
      }
    for (const ModelNode& node : row.nodes)
      if (node.parent != "Body" && !row.FindNode(node.parent)) {
        if (error) *error = row.file + ": node " + node.name + " under a node it lacks";
        return false;
      }
  }
  return true;
}
