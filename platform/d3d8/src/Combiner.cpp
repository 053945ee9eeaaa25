/*
 * Turns one Direct3D 8 texture stage into combiner records, checks which stage settings have no
 * equivalent, and writes the ARB fragment program for a textured stage. MapStage passes each
 * half's operation and arguments through Arg and Map to get a combine operation with up to three
 * argument slots and a scale. ValidateStage checks the same stage states separately and returns
 * the D3DERR_UNSUPPORTED* codes. StageProgram takes MapStage's result and emits each half with
 * EmitCombiner, which loads the arguments it reads into a0 to a2 through LoadArg. UsesTexture and
 * EmitCombiner both count the arguments an operation reads (Replace 1, Interpolate and ModulateAdd
 * 3, the rest 2), so the two counts must stay equal.
 */
#include "Combiner.h"

#include <cstdio>

#include "win/d3d8.h"

namespace zwin_d3d8 {

namespace {

// Swaps a plain operand and its one-minus form in either direction; a value outside the four
// enumerators comes back unchanged.
CombineOperand Invert(CombineOperand operand) {
  switch (operand) {
    case CombineOperand::Color: return CombineOperand::OneMinusColor;
    case CombineOperand::OneMinusColor: return CombineOperand::Color;
    case CombineOperand::Alpha: return CombineOperand::OneMinusAlpha;
    case CombineOperand::OneMinusAlpha: return CombineOperand::Alpha;
  }
  return operand;
}

// Keeps the complement: OneMinusColor becomes OneMinusAlpha, and alpha operands stay as they are.
CombineOperand ToAlpha(CombineOperand operand) {
  if (operand == CombineOperand::Color) return CombineOperand::Alpha;
  if (operand == CombineOperand::OneMinusColor) return CombineOperand::OneMinusAlpha;
  return operand;
}

// The select bits choose the source; the alpha half or D3DTA_ALPHAREPLICATE reads alpha, and the
// complement is applied last. For example, D3DTA_TEXTURE | D3DTA_ALPHAREPLICATE | D3DTA_COMPLEMENT
// gives {Texture, OneMinusAlpha}.
CombineArg Arg(DWORD value, bool alpha) {
  CombineArg arg{};
  switch (value & D3DTA_SELECTMASK) {
    case D3DTA_DIFFUSE: arg.source = CombineSource::Primary; break;
    case D3DTA_TEXTURE: arg.source = CombineSource::Texture; break;
    case D3DTA_TFACTOR: arg.source = CombineSource::Constant; break;
    case D3DTA_SPECULAR: arg.source = CombineSource::Primary; break;  // no source: validation fails
    default: arg.source = CombineSource::Previous; break;             // CURRENT, and TEMP
  }
  arg.operand = (alpha || (value & D3DTA_ALPHAREPLICATE)) ? CombineOperand::Alpha : CombineOperand::Color;
  if (value & D3DTA_COMPLEMENT) arg.operand = Invert(arg.operand);
  return arg;
}

CombineArg AlphaOf(CombineSource source) { return {source, CombineOperand::Alpha}; }

// Slots 1 and 2 are value-initialised and never read, because Replace reads slot 0 only.
Combiner PassThrough() {
  return {CombineOp::Replace, {{CombineSource::Previous, CombineOperand::Color}, {}, {}}, 1.0f};
}

// Reorders the Direct3D arguments into the Combiner slot layout. For example, LERP (a0 a1 + (1 -
// a0) a2) becomes Interpolate with slots {a1, a2, a0}, since Interpolate computes arg0 arg2 + arg1
// (1 - arg2).
Combiner Map(DWORD op, DWORD a0Value, DWORD a1Value, DWORD a2Value, bool alpha) {
  const CombineArg a0 = Arg(a0Value, alpha), a1 = Arg(a1Value, alpha), a2 = Arg(a2Value, alpha);
  auto combine = [](CombineOp o, CombineArg x, CombineArg y, CombineArg z, float scale) {
    return Combiner{o, {x, y, z}, scale};
  };
  const CombineArg none{};
  auto alphaOf = [](CombineArg a) {
    // The alpha of an argument: complement stays, colour becomes alpha.
    a.operand = ToAlpha(a.operand);
    return a;
  };
  switch (op) {
    case D3DTOP_SELECTARG1: return combine(CombineOp::Replace, a1, none, none, 1);
    case D3DTOP_SELECTARG2: return combine(CombineOp::Replace, a2, none, none, 1);
    case D3DTOP_MODULATE: return combine(CombineOp::Modulate, a1, a2, none, 1);
    case D3DTOP_MODULATE2X: return combine(CombineOp::Modulate, a1, a2, none, 2);
    case D3DTOP_MODULATE4X: return combine(CombineOp::Modulate, a1, a2, none, 4);
    case D3DTOP_ADD: return combine(CombineOp::Add, a1, a2, none, 1);
    case D3DTOP_ADDSIGNED: return combine(CombineOp::AddSigned, a1, a2, none, 1);
    case D3DTOP_ADDSIGNED2X: return combine(CombineOp::AddSigned, a1, a2, none, 2);
    case D3DTOP_SUBTRACT: return combine(CombineOp::Subtract, a1, a2, none, 1);
    // ModulateAdd computes arg0 arg2 + arg1, which here is a2 (1 - a1) + a1.
    case D3DTOP_ADDSMOOTH: {
      // a1 + a2 (1 - a1)
      CombineArg inv1 = a1;
      inv1.operand = Invert(a1.operand);
      return combine(CombineOp::ModulateAdd, a2, a1, inv1, 1);
    }
    case D3DTOP_BLENDDIFFUSEALPHA:
      return combine(CombineOp::Interpolate, a1, a2, AlphaOf(CombineSource::Primary), 1);
    case D3DTOP_BLENDTEXTUREALPHA:
      return combine(CombineOp::Interpolate, a1, a2, AlphaOf(CombineSource::Texture), 1);
    case D3DTOP_BLENDFACTORALPHA:
      return combine(CombineOp::Interpolate, a1, a2, AlphaOf(CombineSource::Constant), 1);
    case D3DTOP_BLENDCURRENTALPHA:
      return combine(CombineOp::Interpolate, a1, a2, AlphaOf(CombineSource::Previous), 1);
    case D3DTOP_BLENDTEXTUREALPHAPM:
      // a1 + a2 (1 - texture alpha)
      return combine(CombineOp::ModulateAdd, a2, a1, {CombineSource::Texture, CombineOperand::OneMinusAlpha}, 1);
    case D3DTOP_MODULATEALPHA_ADDCOLOR:
      // a1.rgb + a1.a a2.rgb
      return combine(CombineOp::ModulateAdd, alphaOf(a1), a1, a2, 1);
    case D3DTOP_MODULATECOLOR_ADDALPHA:
      // a1.rgb a2.rgb + a1.a
      return combine(CombineOp::ModulateAdd, a1, alphaOf(a1), a2, 1);
    case D3DTOP_MODULATEINVALPHA_ADDCOLOR: {
      // (1 - a1.a) a2.rgb + a1.rgb
      CombineArg inv = alphaOf(a1);
      inv.operand = Invert(inv.operand);
      return combine(CombineOp::ModulateAdd, inv, a1, a2, 1);
    }
    case D3DTOP_MODULATEINVCOLOR_ADDALPHA: {
      // (1 - a1.rgb) a2.rgb + a1.a
      CombineArg inv = a1;
      inv.operand = Invert(inv.operand);
      return combine(CombineOp::ModulateAdd, inv, alphaOf(a1), a2, 1);
    }
    case D3DTOP_DOTPRODUCT3: return combine(CombineOp::Dot3Rgba, a1, a2, none, 1);
    case D3DTOP_MULTIPLYADD:
      // a0 + a1 a2
      return combine(CombineOp::ModulateAdd, a1, a0, a2, 1);
    case D3DTOP_LERP:
      // a0 a1 + (1 - a0) a2
      return combine(CombineOp::Interpolate, a1, a2, a0, 1);
    default:
      // DISABLE of the alpha half, and the operations without an equivalent
      // (PREMODULATE, bump mapping), which validation reports.
      return PassThrough();
  }
}

// Checks only the slots the operation reads; unused slots can still hold arguments, for example a2
// after SELECTARG1.
bool UsesTexture(const Combiner& c) {
  const int used = c.op == CombineOp::Replace ? 1 : (c.op == CombineOp::Interpolate || c.op == CombineOp::ModulateAdd) ? 3 : 2;
  for (int i = 0; i < used; ++i)
    if (c.args[i].source == CombineSource::Texture) return true;
  return false;
}

}  // namespace

// `s` is indexed by D3DTSS_* numbers, so it must reach the highest state index read. For example,
// COLOROP MODULATE with COLORARG1 D3DTA_TEXTURE and no texture set makes the colour half pass
// through.
StageCombiners MapStage(const DWORD* s, bool hasTexture) {
  StageCombiners result;
  result.color = Map(s[D3DTSS_COLOROP], s[D3DTSS_COLORARG0], s[D3DTSS_COLORARG1], s[D3DTSS_COLORARG2], false);
  result.alpha = Map(s[D3DTSS_ALPHAOP], s[D3DTSS_ALPHAARG0], s[D3DTSS_ALPHAARG1], s[D3DTSS_ALPHAARG2], true);
  // The alpha half has no dot product; with a dot-product colour half the
  // result fills alpha anyway.
  if (result.alpha.op == CombineOp::Dot3Rgba) result.alpha = PassThrough();
  if (!hasTexture) {
    if (UsesTexture(result.color)) result.color = PassThrough();
    if (UsesTexture(result.alpha)) result.alpha = PassThrough();
  }
  return result;
}

namespace {
// Accepts DIFFUSE, CURRENT, TEXTURE and TFACTOR with only the complement and alpha-replicate
// modifiers, so SPECULAR, TEMP and any other bits fail.
bool ArgSupported(DWORD value) {
  const DWORD source = value & D3DTA_SELECTMASK;
  return source <= D3DTA_TFACTOR && (value & ~(D3DTA_SELECTMASK | D3DTA_COMPLEMENT | D3DTA_ALPHAREPLICATE)) == 0;
}
// Which of arguments 0, 1, 2 an operation reads.
unsigned ArgsOf(DWORD op) {
  // Returns a bit mask in which bit i means argument i is read. For example, SELECTARG2 gives 4
  // (argument 2 only), LERP gives 7, and the default gives 6 (arguments 1 and 2).
  switch (op) {
    case D3DTOP_DISABLE: return 0;
    case D3DTOP_SELECTARG1: return 2;
    case D3DTOP_SELECTARG2: return 4;
    case D3DTOP_MULTIPLYADD:
    case D3DTOP_LERP: return 7;
    default: return 6;
  }
}
}  // namespace

// The order of checks decides which code is reported: colour operation, then alpha operation, then
// the arguments by index with colour before alpha, and RESULTARG last.
HRESULT ValidateStage(const DWORD* s) {
  const DWORD colorOp = s[D3DTSS_COLOROP], alphaOp = s[D3DTSS_ALPHAOP];
  auto unsupportedOp = [](DWORD op) {
    // Outside the DISABLE..LERP range, plus the three operations in that range that Map cannot
    // express.
    return op < D3DTOP_DISABLE || op > D3DTOP_LERP || op == D3DTOP_PREMODULATE || op == D3DTOP_BUMPENVMAP ||
           op == D3DTOP_BUMPENVMAPLUMINANCE;
  };
  if (unsupportedOp(colorOp)) return D3DERR_UNSUPPORTEDCOLOROPERATION;
  // The operations that mix colour and alpha exist for the colour half only.
  if (unsupportedOp(alphaOp) || (alphaOp >= D3DTOP_MODULATEALPHA_ADDCOLOR && alphaOp <= D3DTOP_MODULATEINVCOLOR_ADDALPHA) ||
      (alphaOp == D3DTOP_DOTPRODUCT3 && colorOp != D3DTOP_DOTPRODUCT3))
    return D3DERR_UNSUPPORTEDALPHAOPERATION;
  const DWORD colorArgs[3] = {s[D3DTSS_COLORARG0], s[D3DTSS_COLORARG1], s[D3DTSS_COLORARG2]};
  const DWORD alphaArgs[3] = {s[D3DTSS_ALPHAARG0], s[D3DTSS_ALPHAARG1], s[D3DTSS_ALPHAARG2]};
  for (int i = 0; i < 3; ++i) {
    // Only the arguments the operation reads are checked. For example, SELECTARG1 has mask 2, so a
    // bad COLORARG2 is ignored.
    if ((ArgsOf(colorOp) >> i & 1) && !ArgSupported(colorArgs[i])) return D3DERR_UNSUPPORTEDCOLORARG;
    if ((ArgsOf(alphaOp) >> i & 1) && !ArgSupported(alphaArgs[i])) return D3DERR_UNSUPPORTEDALPHAARG;
  }
  // Results go to the current register only: there is no temporary.
  if (s[D3DTSS_RESULTARG] != D3DTA_CURRENT) return D3DERR_UNSUPPORTEDCOLORARG;
  return D3D_OK;
}

namespace {

// Loads argument `index` of a combiner into temporary a<index>.
std::string LoadArg(const CombineArg& arg, int index) {
  // Previous falls into the last branch with Primary, so both read the interpolated diffuse
  // colour, which is the previous result of a single stage.
  const char* source = arg.source == CombineSource::Texture    ? "tex"
                       : arg.source == CombineSource::Constant ? "factor"
                                                               : "fragment.color.primary";
  const bool inverted = arg.operand == CombineOperand::OneMinusColor || arg.operand == CombineOperand::OneMinusAlpha;
  const bool alpha = arg.operand == CombineOperand::Alpha || arg.operand == CombineOperand::OneMinusAlpha;
  char line[80];
  // A complement is 1 - x through SUB from `one`, and ".w" replicates alpha into every channel.
  // For example, {Texture, OneMinusAlpha} at slot 2 gives "SUB a2, one, tex.w;".
  std::snprintf(line, sizeof line, "%s a%d, %s%s%s;\n", inverted ? "SUB" : "MOV", index, inverted ? "one, " : "",
                source, alpha ? ".w" : "");
  return line;
}

// One half of the stage into res.<mask>: the operation, then its scale
// with the clamp to [0, 1] that the texture unit applies.
std::string EmitCombiner(const Combiner& c, const char* mask) {
  std::string code;
  const int used = c.op == CombineOp::Replace                                             ? 1
                   : (c.op == CombineOp::Interpolate || c.op == CombineOp::ModulateAdd) ? 3
                                                                                          : 2;
  for (int i = 0; i < used; ++i) code += LoadArg(c.args[i], i);
  switch (c.op) {
    case CombineOp::Replace: code += "MOV v, a0;\n"; break;
    case CombineOp::Modulate: code += "MUL v, a0, a1;\n"; break;
    case CombineOp::Add: code += "ADD v, a0, a1;\n"; break;
    // Subtracts 0.5 after the sum; the result is clamped only later, in MUL_SAT.
    case CombineOp::AddSigned: code += "ADD v, a0, a1;\nADD v, v, -half;\n"; break;
    case CombineOp::Subtract: code += "SUB v, a0, a1;\n"; break;
    case CombineOp::Interpolate: code += "LRP v, a2, a0, a1;\n"; break;
    // Expands both arguments from [0, 1] to [-1, 1], and DP3 replicates the dot product. (2a -
    // 1)·(2b - 1) equals 4 (a - .5)·(b - .5).
    case CombineOp::Dot3Rgba: code += "MAD a0, a0, two, -one;\nMAD a1, a1, two, -one;\nDP3 v, a0, a1;\n"; break;
    // Computes arg0 arg2 + arg1, matching the slot order Map chose.
    case CombineOp::ModulateAdd: code += "MUL v, a0, a2;\nADD v, v, a1;\n"; break;
  }
  char scale[32];
  // %g prints the scales 1, 2 and 4 as "1", "2" and "4", and MUL_SAT clamps the scaled value to
  // [0, 1].
  std::snprintf(scale, sizeof scale, "%g", static_cast<double>(c.scale));
  code += std::string("MUL_SAT res.") + mask + ", v, " + scale + ";\n";
  return code;
}

}  // namespace

std::string StageProgram(const StageCombiners& stage, StageFog fog, bool colorSum) {
  // Indexed by StageFog in declaration order, so None adds no option line.
  static const char* const kFog[] = {"", "OPTION ARB_fog_linear;\n", "OPTION ARB_fog_exp;\n", "OPTION ARB_fog_exp2;\n"};
  std::string code = std::string("!!ARBfp1.0\n") + kFog[static_cast<int>(fog)] +
                     "PARAM factor = program.env[0];\n"
                     "PARAM one = {1, 1, 1, 1};\n"
                     "PARAM two = {2, 2, 2, 2};\n"
                     "PARAM half = {0.5, 0.5, 0.5, 0.5};\n"
                     "TEMP tex, a0, a1, a2, v, res;\n"
                     "TEX tex, fragment.texcoord[0], texture[0], 2D;\n";
  // Dot3 fills all four channels; the alpha half is not used then.
  if (stage.color.op == CombineOp::Dot3Rgba) {
    // Writing all four channels here leaves no room for the alpha half, which MapStage has already
    // made a pass-through.
    code += EmitCombiner(stage.color, "xyzw");
  } else {
    code += EmitCombiner(stage.color, "xyz");
    code += EmitCombiner(stage.alpha, "w");
  }
  // CMP takes `res` where texcoord[7].x is below 0; otherwise, including at exactly 0, it takes
  // the primary colour.
  code += "CMP res, fragment.texcoord[7].x, res, fragment.color.primary;\n";
  // The secondary colour is added after the choice, so it applies to both textured and untextured
  // vertices, and to RGB only.
  if (colorSum) code += "ADD res.xyz, res, fragment.color.secondary;\n";
  code += "MOV result.color, res;\nEND\n";
  return code;
}

}  // namespace zwin_d3d8
