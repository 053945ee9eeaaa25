// ModelWriter: builds the demo data's models from the model table and saves
// them as the catalogue's "Graphs\*.zuv" archives.
//
// A model is a graph set. Its geometry graph (index 0) is a group named
// after the file holding a group "Body" (a transform at rest), which holds
// the row's shapes and the named nodes (groups with a transform each, each
// holding the parts named for it). A shape ("<name> shape", "<name> shape
// 2", ...) is its part's triangles (ModelShapes.h) under a plain shader:
// lighting on and a material that glows in the part's colour, since the
// renderer draws classic geometry as positions only. A model that names clips or nodes
// also gets a clip library (index 0): one channel per node, field and
// component its motions move (at least Body's turn about z, so that every
// library binds), and one clip per row with a curve for each channel its
// motion moves.
#pragma once

#include <string>

#include "ModelTable.h"
#include "ZGraphSet.h"
#include "ZuvPtr.h"

class ZAnimClipLibrary;
class ZGroup;

// The geometry graph of the row.
ZuvPtr<ZGroup> BuildModelGraph(const ModelRow& row);
// The clip library of the row (null when the row names no clips or nodes).
ZuvPtr<ZAnimClipLibrary> BuildModelClips(const ModelRow& row);
// Both in a graph set.
ZuvPtr<ZGraphSet> BuildModel(const ModelRow& row);

// Saves every row of the table under its file name in the default storage
// (folders are made as needed under `folder`, the storage's own path).
// False with a message at the first file that cannot be written.
bool WriteModels(const ModelTable& table, const std::string& folder, std::string* error);
