// ModelShapes: the triangles of a model's shapes (ModelTable.h's parts), in
// the coordinates of the node that holds each part: centred on the part's
// offset and turned about z by its turn. The model writer builds its
// geometry from them and the contact sheet draws the models with them.
#pragma once

#include <vector>

#include "ModelTable.h"

struct ModelPoint {
  float x = 0, y = 0, z = 0;
};

struct ModelTriangle {
  ModelPoint corner[3];
};

// The part's triangles (a hexagon, disc or triangle is flat and faces +z; a
// box is closed).
std::vector<ModelTriangle> PartTriangles(const ModelPart& part);
