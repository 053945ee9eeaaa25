// Texture-stage operations as texture-environment combiners: one stage's
// colour or alpha operation and its arguments become a combine function
// with up to three sources. Pure code, so the mapping is testable without
// OpenGL; the device turns the result into GL calls.
#pragma once

#include <string>

#include "win/d3d8types.h"

namespace zwin_d3d8 {

enum class CombineOp { Replace, Modulate, Add, AddSigned, Subtract, Interpolate, Dot3Rgba, ModulateAdd };
// Previous is the result of the stage before (the diffuse colour at the
// first stage, as Direct3D's CURRENT is there).
enum class CombineSource { Primary, Previous, Texture, Constant };
enum class CombineOperand { Color, OneMinusColor, Alpha, OneMinusAlpha };

struct CombineArg {
  CombineSource source;
  CombineOperand operand;
};

// Replace: arg0. Modulate: arg0 arg1. Add: arg0 + arg1. AddSigned:
// arg0 + arg1 - 0.5. Subtract: arg0 - arg1. Interpolate: arg0 arg2 +
// arg1 (1 - arg2). Dot3Rgba: 4 ((arg0 - .5) . (arg1 - .5)) into all four
// channels. ModulateAdd: arg0 arg2 + arg1. Then times scale.
struct Combiner {
  CombineOp op;
  CombineArg args[3];
  float scale;
};

struct StageCombiners {
  Combiner color;
  Combiner alpha;
};

// The combiners of one enabled stage. `stageStates` holds the stage's
// texture-stage states by number; `hasTexture` tells whether a texture is
// set. Arguments that name the texture of a stage without one make that
// half of the stage pass the previous result through.
StageCombiners MapStage(const DWORD* stageStates, bool hasTexture);

// D3D_OK, or the D3DERR_UNSUPPORTED* code for an operation or argument of
// the stage that has no combiner equivalent.
HRESULT ValidateStage(const DWORD* stageStates);

// The fragment program (ARB assembly) of one textured stage, as the texture
// unit would combine it: texture unit 0 at coordinate set 0, the texture
// factor in environment parameter 0, each half clamped after its scale.
// The sign of coordinate set 7's x chooses per vertex: negative takes the
// stage's result, positive the diffuse colour as a disabled stage does,
// so that untextured draws can keep the program, the texture and the
// sampler of the textured draw before them. `colorSum` adds the secondary
// colour; fog is applied as the program's option names it.
enum class StageFog { None, Linear, Exp, Exp2 };
std::string StageProgram(const StageCombiners& stage, StageFog fog, bool colorSum);

}  // namespace zwin_d3d8
