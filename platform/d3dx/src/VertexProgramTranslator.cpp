// vs.1.x token streams to ARB vertex programs. The two languages are close:
// most instructions map one to one; the matrix macros become one dot
// product per row, the address register becomes ARL, and the clip-space
// position is kept in a temporary that the Direct3D 8 layer's fix-up turns
// into result.position at the end.
#include <cstdio>
#include <string>
#include <vector>

#include "win/d3dx8.h"
#include "win/zwin_d3d8.h"
#include "win/zwin_d3dx.h"
#include "win/zwin_vstokens.h"

namespace {

// Register bank sizes: temporaries r0-r11, inputs v0-v15 and constants c0-c95; indices at or past
// these fault.
constexpr DWORD kTempCount = 12;
constexpr DWORD kInputCount = 16;
constexpr DWORD kConstCount = 96;
// ARB relative offsets reach at most 63 past the address register, so
// higher offsets go through a second view of the constants that starts at
// c64.
constexpr DWORD kHighConstBase = 64;

// One vs.1.x opcode; `sources` of -1 marks an opcode with no parameter tokens at all, which emits
// nothing.
struct Operation {
  DWORD opcode;
  int sources;
  const char* arb;   // the ARB instruction for one-to-one opcodes
  bool scalar;       // reads one source component
  int matrixRows;    // matrix macros: rows (dot products)
  int matrixWidth;   // matrix macros: 3 (DP3) or 4 (DP4)
};

// Searched linearly by FindOperation; `arb` is null only for nop and the matrix macros.
constexpr Operation kOperations[] = {
    {D3DSIO_NOP, -1, nullptr, false, 0, 0}, {D3DSIO_MOV, 1, "MOV", false, 0, 0},
    {D3DSIO_ADD, 2, "ADD", false, 0, 0},    {D3DSIO_SUB, 2, "SUB", false, 0, 0},
    {D3DSIO_MAD, 3, "MAD", false, 0, 0},    {D3DSIO_MUL, 2, "MUL", false, 0, 0},
    {D3DSIO_RCP, 1, "RCP", true, 0, 0},     {D3DSIO_RSQ, 1, "RSQ", true, 0, 0},
    {D3DSIO_DP3, 2, "DP3", false, 0, 0},    {D3DSIO_DP4, 2, "DP4", false, 0, 0},
    {D3DSIO_MIN, 2, "MIN", false, 0, 0},    {D3DSIO_MAX, 2, "MAX", false, 0, 0},
    {D3DSIO_SLT, 2, "SLT", false, 0, 0},    {D3DSIO_SGE, 2, "SGE", false, 0, 0},
    {D3DSIO_EXP, 1, "EX2", true, 0, 0},     {D3DSIO_LOG, 1, "LG2", true, 0, 0},
    {D3DSIO_LIT, 1, "LIT", false, 0, 0},    {D3DSIO_DST, 2, "DST", false, 0, 0},
    {D3DSIO_FRC, 1, "FRC", false, 0, 0},    {D3DSIO_M4x4, 2, nullptr, false, 4, 4},
    {D3DSIO_M4x3, 2, nullptr, false, 3, 4}, {D3DSIO_M3x4, 2, nullptr, false, 4, 3},
    {D3DSIO_M3x3, 2, nullptr, false, 3, 3}, {D3DSIO_M3x2, 2, nullptr, false, 2, 3},
    {D3DSIO_EXPP, 1, "EXP", true, 0, 0},    {D3DSIO_LOGP, 1, "LOG", true, 0, 0},
};

const Operation* FindOperation(DWORD opcode) {
  for (const Operation& op : kOperations)
    if (op.opcode == opcode) return &op;
  return nullptr;
}

// Indexed by a two-bit swizzle component or by a write-mask bit position.
constexpr char kComponents[] = "xyzw";

// Thrown from anywhere in translation and caught only in ZwinD3DXTranslateVertexShader, which
// turns it into the error text.
struct Fault {
  std::string message;
};

// Run walks the tokens, Instruction and Emit append ARB lines to m_body and set the usage flags,
// and Program then prepends declarations chosen by those flags, so Program has to follow the whole
// walk.
class Translator {
 public:
  Translator(const DWORD* function, size_t count) : m_tokens(function), m_count(count) {}

  std::string Run() {
    // A null pointer or a zero count fails before the version token is read.
    if (!m_tokens || m_count == 0) throw Fault{"the function is empty"};
    const DWORD version = m_tokens[0];
    if (version != D3DVS_VERSION(1, 0) && version != D3DVS_VERSION(1, 1)) {
      char text[80];
      std::snprintf(text, sizeof text, "version token 0x%08X is not vs.1.0 or vs.1.1", version);
      throw Fault{text};
    }
    // The minor version decides whether a0 and relative constant reads are allowed.
    m_minor = D3DSHADER_VERSION_MINOR(version);
    size_t i = 1;
    for (;;) {
      if (i >= m_count) throw Fault{"the function has no end token"};
      const DWORD token = m_tokens[i];
      if (token == D3DVS_END()) break;
      if ((token & D3DSI_OPCODE_MASK) == D3DSIO_COMMENT) {
        // The comment token's size field counts the DWORDs that follow it; comparing against
        // m_count - i avoids overflowing i + length. With 10 tokens and the comment at 3, lengths
        // up to 6 fit and 7 faults.
        const size_t length = (token & D3DSI_COMMENTSIZE_MASK) >> D3DSI_COMMENTSIZE_SHIFT;
        if (length >= m_count - i) throw Fault{At(i) + "comment runs past the end"};
        i += 1 + length;
        continue;
      }
      i = Instruction(i);
    }
    return Program();
  }

 private:
  static std::string At(size_t i) { return "token " + std::to_string(i) + ": "; }

  // Checks both the bounds and the parameter bit, so an instruction with too few operands faults
  // instead of swallowing the next opcode.
  DWORD Parameter(size_t i) const {
    if (i >= m_count) throw Fault{At(i) + "the instruction runs past the end"};
    if (!(m_tokens[i] & D3DSP_PARAMETER_BIT)) throw Fault{At(i) + "expected a parameter token"};
    return m_tokens[i];
  }

  static DWORD Type(DWORD token) { return (token & D3DSP_REGTYPE_MASK) >> D3DSP_REGTYPE_SHIFT; }
  static DWORD Number(DWORD token) { return token & D3DSP_REGNUM_MASK; }

  // Returns the index of the next instruction.
  size_t Instruction(size_t i) {
    // The operand count comes from kOperations, not from the token; e.g. mad at i reads its
    // destination at i+1 and sources at i+2..i+4, and returns i+5.
    const DWORD opcode = m_tokens[i] & D3DSI_OPCODE_MASK;
    const Operation* op = FindOperation(opcode);
    if (!op) throw Fault{At(i) + "unsupported instruction " + std::to_string(opcode)};
    if (op->sources < 0) return i + 1;
    const DWORD dest = Parameter(i + 1);
    std::vector<DWORD> sources;
    for (int s = 0; s < op->sources; ++s) sources.push_back(Parameter(i + 2 + static_cast<size_t>(s)));
    Emit(i, *op, dest, sources);
    return i + 2 + sources.size();
  }

  std::string Destination(size_t at, DWORD token, bool* address) {
    const DWORD type = Type(token), n = Number(token);
    *address = false;
    switch (type) {
      case D3DSPR_TEMP:
        if (n < kTempCount) return Temp(n);
        break;
      case D3DSPR_ADDR:
        // a0 is accepted only in vs.1.1 and is always named A0.x; `address` tells Emit to use ARL.
        if (n == 0 && m_minor >= 1) {
          *address = true;
          return "A0.x";
        }
        break;
      case D3DSPR_RASTOUT:
        // Position goes to the temporary oPos declared in Program, not straight to a result
        // register.
        if (n == D3DSRO_POSITION) return "oPos";
        if (n == D3DSRO_FOG) return "result.fogcoord";
        if (n == D3DSRO_POINT_SIZE) return "result.pointsize";
        break;
      case D3DSPR_ATTROUT:
        if (n == 0) return "result.color";
        if (n == 1) return "result.color.secondary";
        break;
      case D3DSPR_TEXCRDOUT:
        if (n < 8) return "result.texcoord[" + std::to_string(n) + "]";
        break;
      default:
        break;
    }
    throw Fault{At(at) + "register type " + std::to_string(type) + " number " + std::to_string(n) +
                " cannot be written"};
  }

  std::string Temp(DWORD n) {
    // Records the temporary so Program declares just the used ones; n is below 12 here, so the
    // shift stays in range.
    m_usedTemps |= 1u << n;
    return "r" + std::to_string(n);
  }

  // The register a source names, `row` registers further on (matrix rows).
  std::string SourceRegister(size_t at, DWORD token, DWORD row) {
    // `row` is added before the range check, so m4x4 reading c94 faults when it reaches row 2
    // (c96).
    const DWORD type = Type(token), n = Number(token) + row;
    const bool relative = (token & D3DVS_ADDRESSMODE_MASK) != 0;
    // Relative addressing is accepted only on constants and only in vs.1.1.
    if (relative && (type != D3DSPR_CONST || m_minor < 1))
      throw Fault{At(at) + "relative addressing on a register other than a constant"};
    switch (type) {
      case D3DSPR_TEMP:
        if (n < kTempCount) return Temp(n);
        break;
      case D3DSPR_INPUT:
        if (n < kInputCount) return "vertex.attrib[" + std::to_string(n) + "]";
        break;
      case D3DSPR_CONST:
        if (n >= kConstCount) break;
        if (!relative) return "c[" + std::to_string(n) + "]";
        m_usesAddress = true;
        // Offsets below 64 index c directly; e.g. c[a0.x + 70] becomes cHigh[A0.x + 6], with cHigh
        // starting at program.env[64].
        if (n < kHighConstBase) return "c[A0.x + " + std::to_string(n) + "]";
        m_usesHighConstants = true;
        return "cHigh[A0.x + " + std::to_string(n - kHighConstBase) + "]";
      default:
        break;
    }
    throw Fault{At(at) + "register type " + std::to_string(type) + " number " + std::to_string(n) +
                " cannot be read"};
  }

  // Each of the four swizzle slots is two bits wide, slot 0 lowest, starting at
  // D3DVS_SWIZZLE_SHIFT.
  static int SwizzleComponent(DWORD token, int slot) {
    return static_cast<int>((token >> (D3DVS_SWIZZLE_SHIFT + 2 * slot)) & 3);
  }

  // A full source operand, or with `scalarSlot` >= 0 the one component in
  // that swizzle slot.
  std::string Source(size_t at, DWORD token, DWORD row = 0, int scalarSlot = -1) {
    // Only plain and negated sources are translated; other modifiers fault.
    const DWORD modifier = token & D3DSP_SRCMOD_MASK;
    if (modifier != D3DSPSM_NONE && modifier != D3DSPSM_NEG)
      throw Fault{At(at) + "unsupported source modifier"};
    std::string text = (modifier == D3DSPSM_NEG ? "-" : "") + SourceRegister(at, token, row);
    // Scalar form keeps only the component that slot selects, e.g. .w for slot 3 of an identity
    // swizzle.
    if (scalarSlot >= 0) return text + "." + kComponents[SwizzleComponent(token, scalarSlot)];
    if ((token & D3DVS_SWIZZLE_MASK) != D3DVS_NOSWIZZLE) {
      text += '.';
      for (int slot = 0; slot < 4; ++slot) text += kComponents[SwizzleComponent(token, slot)];
    }
    return text;
  }

  // A full mask is written bare; otherwise the components are listed in xyzw order, e.g. mask x|z
  // gives .xz.
  static std::string Mask(DWORD mask) {
    if (mask == D3DSP_WRITEMASK_ALL) return "";
    std::string text = ".";
    for (int c = 0; c < 4; ++c)
      if (mask & (D3DSP_WRITEMASK_0 << c)) text += kComponents[c];
    return text;
  }

  void Emit(size_t at, const Operation& op, DWORD destToken, const std::vector<DWORD>& sources) {
    bool address = false;
    const std::string dest = Destination(at + 1, destToken, &address);
    DWORD mask = destToken & D3DSP_WRITEMASK_ALL;
    // The destination has already been validated, and a temporary recorded, before an empty mask
    // returns.
    if (!mask) return;  // writes nothing
    // Fog and point size are single values.
    const bool single = Type(destToken) == D3DSPR_RASTOUT && Number(destToken) != D3DSRO_POSITION;
    // Their write mask is replaced by .x, whatever components the shader named.
    if (single) mask = D3DSP_WRITEMASK_0;
    // Tracked so Program knows whether a default position is needed.
    if (Type(destToken) == D3DSPR_RASTOUT && Number(destToken) == D3DSRO_POSITION) m_writesPosition = true;

    if (address) {
      if (op.opcode != D3DSIO_MOV) throw Fault{At(at) + "the address register is written only by mov"};
      m_usesAddress = true;
      // ARL reads one component: the one the first swizzle slot selects.
      m_body += "ARL A0.x, " + Source(at + 2, sources[0], 0, 0) + ";\n";
      return;
    }
    if (op.matrixRows) {
      // One dot product per row into a scratch register, so that the
      // destination may also be a source.
      const char* dot = op.matrixWidth == 4 ? "DP4" : "DP3";
      // Mask bits past the matrix's rows are ignored: m3x2 r0.xyz computes only x and y.
      DWORD rowsMask = 0;
      for (int row = 0; row < op.matrixRows; ++row) {
        if (!(mask & (D3DSP_WRITEMASK_0 << row))) continue;
        rowsMask |= D3DSP_WRITEMASK_0 << row;
        // Row r dots the first source with the matrix register plus r: m3x3 r0, v0, c4 gives DP3
        // t0.x with c[4], t0.y with c[5], t0.z with c[6], then MOV r0.xyz, t0.
        m_body += std::string(dot) + " t0." + kComponents[row] + ", " + Source(at + 2, sources[0]) + ", " +
                  Source(at + 3, sources[1], static_cast<DWORD>(row)) + ";\n";
      }
      // If the mask selects no row, nothing at all is emitted.
      if (rowsMask) m_body += "MOV " + dest + Mask(rowsMask) + ", t0;\n";
      return;
    }
    // arb is non-null here, since nop returned in Instruction and the matrix macros returned
    // above.
    std::string line = std::string(op.arb) + " " + dest + Mask(mask);
    for (size_t s = 0; s < sources.size(); ++s)
      line += ", " + (op.scalar ? Source(at + 2 + s, sources[s], 0, 3) : Source(at + 2 + s, sources[s]));
    m_body += line + ";\n";
  }

  std::string Program() const {
    // Every constant c0-c95 is bound to program.env[0..95], used or not.
    std::string text = "!!ARBvp1.0\n";
    text += "PARAM c[" + std::to_string(kConstCount) + "] = { program.env[0.." + std::to_string(kConstCount - 1) +
            "] };\n";
    // The second view is declared only when some relative read has an offset of 64 or more.
    if (m_usesHighConstants)
      text += "PARAM cHigh[" + std::to_string(kConstCount - kHighConstBase) + "] = { program.env[" +
              std::to_string(kHighConstBase) + ".." + std::to_string(kConstCount - 1) + "] };\n";
    if (m_usesAddress) text += "ADDRESS A0;\n";
    // oPos and the matrix scratch t0 are always declared.
    text += "TEMP oPos, t0;\n";
    for (DWORD n = 0; n < kTempCount; ++n)
      if (m_usedTemps & (1u << n)) text += "TEMP r" + std::to_string(n) + ";\n";
    // A shader that never writes oPos still gives a defined position.
    if (!m_writesPosition) text += "MOV oPos, {0, 0, 0, 1};\n";
    text += m_body;
    // Appended after the whole body, so the fix-up sees the final oPos.
    text += ZwinD3D8ArbPositionFixup("oPos");
    text += "END\n";
    return text;
  }

  // Not owned; must stay valid until Run returns.
  const DWORD* m_tokens;
  size_t m_count;
  DWORD m_minor = 0;
  DWORD m_usedTemps = 0;
  bool m_usesAddress = false;
  bool m_usesHighConstants = false;
  bool m_writesPosition = false;
  std::string m_body;
};

}  // namespace

HRESULT ZwinD3DXTranslateVertexShader(const DWORD* function, size_t tokenCount, std::string* program,
                                      std::string* error) {
  // Both outputs are required; they are cleared first, so a fault leaves program empty and error
  // holding the fault's message.
  if (!program || !error) return D3DERR_INVALIDCALL;
  program->clear();
  error->clear();
  try {
    *program = Translator(function, tokenCount).Run();
  } catch (const Fault& fault) {
    *error = fault.message;
    return D3DERR_INVALIDCALL;
  }
  return D3D_OK;
}

// Vertex shaders with a function draw wherever this library is loaded.
namespace {
// The comma expression calls ZwinD3D8SetShaderTranslator during static initialisation; the bool
// exists only to force that call.
const bool g_translatorInstalled = (ZwinD3D8SetShaderTranslator(&ZwinD3DXTranslateVertexShader), true);
}  // namespace
