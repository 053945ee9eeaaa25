/*
 * Builds the keyword table of the effect-file token parser and keeps one shared instance of that
 * parser. Each keyword is one row handed to AddMatchString: its match text, a token type, a value,
 * an argument kind and a flag. The rows cover the format's own statements, digits, stream targets,
 * attributes, the engine's neutral enumerations, vertex declarations and FVF flags, render states
 * and texture-stage states with their value keywords. InitMatchStrings fills all groups through a
 * TableWriter when the parser is constructed. GetSharedInstance makes the shared parser on its
 * first call, and the cleanup callback registered with the ZFx unit deletes it.
 */
#include "ZEffectTokenParser.h"

#include <cstdio>
#include <string>

#include "ZFxUnit.h"
#include "win/d3d8.h"

namespace {

// Null until GetSharedInstance first runs. DeleteSharedInstance sets it back to null, so the next
// GetSharedInstance builds a fresh parser and a fresh table.
ZEffectTokenParser* c_pSharedParser = nullptr;

// Wraps DeleteSharedInstance in the HRESULT-returning callback shape that the ZAutoInit record
// below takes. It always returns S_OK.
HRESULT CleanupEffectParser() { return ZEffectTokenParser::DeleteSharedInstance(); }

// A file-scope record named "ZEffectParser" on g_ZFxUnit. It passes no start-up function, only
// CleanupEffectParser, so the unit's cleanup can delete the shared parser without any caller doing
// so.
ZAutoInit c_effectParserModule("ZEffectParser", nullptr, &CleanupEffectParser, 0, &g_ZFxUnit);

// One row of a keyword list: the match text and the value its token carries. The token type,
// argument kind and flag come from the call that adds the list, not from the row.
struct Keyword {
  const char* text;
  uint32_t value;
};

// The keyword list in the making: rows of one token type, argument kind
// and flag at a time.
class TableWriter {
 public:
  // Holds the parser without owning it. It only lives for the length of InitMatchStrings.
  explicit TableWriter(ZTokenParser* parser) : m_pParser(parser) {}

  // Every keyword passes through here to AddMatchString. The text goes as a C string, and the flag
  // is false unless a caller asks otherwise.
  void Add(const std::string& text, uint32_t type, uint32_t value, uint32_t kind,
           bool flag = false) {
    m_pParser->AddMatchString(text.c_str(), type, value, kind, flag);
  }
  template <size_t N>
  void AddAll(const Keyword (&rows)[N], uint32_t type, uint32_t kind, bool flag = false) {
    // Adds a whole list under one token type, kind and flag. Only the value differs from row to
    // row.
    for (const Keyword& row : rows) Add(row.text, type, row.value, kind, flag);
  }
  // Names counted from 0 in the order given.
  template <size_t N>
  void AddCounted(const char* const (&names)[N], uint32_t type) {
    // The kind is always 0 and the value is the name's position in the list. For example, in the
    // shade list "kShadeModeFlat" gets 1 and "kShadeModePhong" gets 3.
    for (size_t i = 0; i < N; ++i) Add(names[i], type, static_cast<uint32_t>(i), 0);
  }

 private:
  ZTokenParser* m_pParser;
};

// --- The format's own statements --------------------------------------------------

void AddStatements(TableWriter& t) {
  // All statements have value 0 and kind Code, with these exceptions: LODVALID has kind Integer;
  // PROCEDURAL, FROM and CLONE have kind Word; FVF has kind Keyword; PS2VERTEXSHADER has value 1.
  // Only STREAM, SOFTWARE PROCESSING and FUNCTION set the flag.
  t.Add("PS2TECHNIQUE", kEffectTokenPs2Technique, 0, kTokenKindCode);
  t.Add("D3DTECHNIQUE", kEffectTokenD3DTechnique, 0, kTokenKindCode);
  t.Add("TECHNIQUE", kEffectTokenTechnique, 0, kTokenKindCode);
  t.Add("PASS", kEffectTokenPass, 0, kTokenKindCode);
  t.Add("END", kEffectTokenEnd, 0, kTokenKindCode);
  // Added under the same token type as END, so either word closes a block.
  t.Add("}", kEffectTokenEnd, 0, kTokenKindCode);
  t.Add("ENDFILE", kEffectTokenEndFile, 0, kTokenKindCode);
  t.Add("PARAMETER", kEffectTokenParameter, 0, kTokenKindCode);
  t.Add("LODSWITCH", kEffectTokenLodSwitch, 0, kTokenKindCode);
  // The argument after LODVALID is read with the integer kind.
  t.Add("LODVALID", kEffectTokenLodValid, 0, kTokenKindInteger);
  t.Add("VERTEXSTREAM", kEffectTokenVertexStream, 0, kTokenKindCode);
  t.Add("SYSTEMSTREAM", kEffectTokenSystemStream, 0, kTokenKindCode);
  t.Add("PROCEDURAL", kEffectTokenProcedural, 0, kTokenKindWord);
  t.Add("FROM", kEffectTokenFrom, 0, kTokenKindWord);
  t.Add("LABEL", kEffectTokenLabel, 0, kTokenKindCode);
  t.Add("CLONE", kEffectTokenClone, 0, kTokenKindWord);
  t.Add("FVF", kEffectTokenFvf, 0, kTokenKindKeyword);
  t.Add("VERTEXSHADER", kEffectTokenVertexShader, 0, kTokenKindCode);
  // Shares VERTEXSHADER's token type. Its value, 1 instead of 0, is the only thing that tells the
  // PS2 form apart.
  t.Add("PS2VERTEXSHADER", kEffectTokenVertexShader, 1, kTokenKindCode);
  t.Add("STREAM", kEffectTokenStream, 0, kTokenKindCode, true);
  t.Add("USESTREAM", kEffectTokenUseStream, 0, kTokenKindCode);
  // The match text holds a space, so this two-word phrase is one token.
  t.Add("SOFTWARE PROCESSING", kEffectTokenSoftwareProcessing, 0, kTokenKindCode, true);
  t.Add("FUNCTION", kEffectTokenFunction, 0, kTokenKindCode, true);
  t.Add("INVALIDATE", kEffectTokenInvalidate, 0, kTokenKindCode);
}

void AddDigitsTargetsAndAttributes(TableWriter& t) {
  // Registers the single characters '0' to '7' as Digit tokens whose value is the number itself:
  // "5" carries 5. Eight and nine are not in the table.
  for (uint32_t digit = 0; digit < 8; ++digit)
    t.Add(std::string(1, static_cast<char>('0' + digit)), kEffectTokenDigit, digit, 0);

  static const Keyword kTargets[] = {
      {"ST_POSITION", kST_Position},     {"ST_NORMAL", kST_Normal},
      {"ST_TEXCOORD1F", kST_TexCoord1f}, {"ST_TEXCOORD2F", kST_TexCoord2f},
      {"ST_COLOR4F", kST_Color4f},       {"ST_COLOR4UB", kST_Color4ub},
  };
  // Each stream target name becomes a StreamTarget token carrying its kST_ constant, with kind 0.
  t.AddAll(kTargets, kEffectTokenStreamTarget, 0);
  t.Add("SETPARAMETER", kEffectTokenSetParameter, 0, kTokenKindCode);

  static const Keyword kAttributes[] = {
      {"Z_ALPHATEST", kEffectAttrAlphaTest},
      {"Z_STENCILTEST", kEffectAttrStencilTest},
      {"Z_DEPTHTEST", kEffectAttrDepthTest},
      {"Z_ZBUFFERWRITEENABLE", kEffectAttrZBufferWriteEnable},
      {"Z_SHADEMODE", kEffectAttrShadeMode},
      {"Z_FILLMODE", kEffectAttrFillMode},
      {"Z_CULLFACE", kEffectAttrCullFace},
      {"Z_POINTSIZE", kEffectAttrPointSize},
      {"Z_LINEWIDTH", kEffectAttrLineWidth},
      {"Z_LINESTIPPLE", kEffectAttrLineStipple},
      {"Z_LIGHTINGENABLE", kEffectAttrLightingEnable},
      {"Z_FOG", kEffectAttrFog},
      {"Z_BLENDMODEGL", kEffectAttrBlendModeGL},
      {"Z_TEXTURESTAGE", kEffectAttrTextureStage},
      {"Z_OGLTEXTURESTAGE", kEffectAttrOglTextureStage},
      {"Z_SETTEXTURE", kEffectAttrSetTexture},
  };
  // The Z_ attribute names become Attribute tokens with kind 0. The value of each is the engine's
  // own kEffectAttr constant.
  t.AddAll(kAttributes, kEffectTokenAttribute, 0);
}

// --- The engine's neutral enumerations -------------------------------------------

void AddNeutralEnumerations(TableWriter& t) {
  // Each list below is an enumeration written by name. A name's value is its position in its list,
  // so reordering a list changes what a file's text means.
  static const char* const kCompare[] = {
      "kCompareFunctionNever",   "kCompareFunctionLess",         "kCompareFunctionEqual",
      "kCompareFunctionLessEqual", "kCompareFunctionGreater",    "kCompareFunctionNotEqual",
      "kCompareFunctionGreaterEqual", "kCompareFunctionAlways"};
  static const char* const kFog[] = {"kFogModeNone", "kFogModeExp", "kFogModeExp2",
                                     "kFogModeLinear"};
  static const char* const kStencil[] = {
      "kStencilOpKeep",      "kStencilOpZero",   "kStencilOpReplace",  "kStencilOpIncrClamp",
      "kStencilOpDecrClamp", "kStencilOpInvert", "kStencilOpIncrWrap", "kStencilOpDecrWrap"};
  static const char* const kAddress[] = {"kAddressModeInvalid", "kAddressModeRepeat",
                                         "kAddressModeMirror", "kAddressModeClamp",
                                         "kAddressModeBorder"};
  static const char* const kFilter[] = {"kFilterModeNone", "kFilterModeNearest",
                                        "kFilterModeLinear", "kFilterModeAnisotropic",
                                        "kFilterMode_Count"};
  static const char* const kNormalize[] = {"kNormalizeNever", "kNormalizeAlways",
                                           "kNormalizeIfRequired"};
  static const char* const kCull[] = {"kCullModeOff", "kCullModeFront", "kCullModeBack"};
  static const char* const kShade[] = {"kShadeModeInvalid", "kShadeModeFlat", "kShadeModeSmooth",
                                       "kShadeModePhong"};
  static const char* const kFill[] = {"kFillModeInvalid", "kFillModePoint", "kFillModeWireFrame",
                                      "kFillModeSolid"};
  static const char* const kBlend[] = {
      "kBlendFactorZero",         "kBlendFactorOne",
      "kBlendFactorDestColor",    "kBlendFactorOneMinusDestColor",
      "kBlendFactorSrcColor",     "kBlendFactorOneMinusSrcColor",
      "kBlendFactorSrcAlpha",     "kBlendFactorOneMinusSrcAlpha",
      "kBlendFactorDestAlpha",    "kBlendFactorOneMinusDestAlpha",
      "kBlendFactorSrcAlphaSaturate"};
  static const char* const kOglBlend[] = {"kOglBlendReplace", "kOglBlendModulate",
                                          "kOglBlendDecal", "kOglBlendBlend"};
  // All eleven lists share one token type, and each list counts from 0 on its own. The value alone
  // therefore cannot tell lists apart: kCompareFunctionLessEqual and kStencilOpIncrClamp both
  // carry 3.
  t.AddCounted(kCompare, kEffectTokenNeutralEnum);
  t.AddCounted(kFog, kEffectTokenNeutralEnum);
  t.AddCounted(kStencil, kEffectTokenNeutralEnum);
  t.AddCounted(kAddress, kEffectTokenNeutralEnum);
  // kFilterMode_Count is registered like any other name and carries 4.
  t.AddCounted(kFilter, kEffectTokenNeutralEnum);
  t.AddCounted(kNormalize, kEffectTokenNeutralEnum);
  t.AddCounted(kCull, kEffectTokenNeutralEnum);
  t.AddCounted(kShade, kEffectTokenNeutralEnum);
  t.AddCounted(kFill, kEffectTokenNeutralEnum);
  t.AddCounted(kBlend, kEffectTokenNeutralEnum);
  t.AddCounted(kOglBlend, kEffectTokenNeutralEnum);
}

// --- Vertex declarations and formats ------------------------------------------------

void AddVertexVocabulary(TableWriter& t) {
  // Data types map to their D3DVSDT constants.
  static const Keyword kDataTypes[] = {
      {"FLOAT1", D3DVSDT_FLOAT1}, {"FLOAT2", D3DVSDT_FLOAT2},     {"FLOAT3", D3DVSDT_FLOAT3},
      {"FLOAT4", D3DVSDT_FLOAT4}, {"D3DCOLOR", D3DVSDT_D3DCOLOR}, {"SHORT2", D3DVSDT_SHORT2},
      {"SHORT4", D3DVSDT_SHORT4}, {"UBYTE4", D3DVSDT_UBYTE4},
  };
  // Each data type is added twice, with and without the D3DVSDT_ prefix, for 16 names.
  // "D3DVSDT_FLOAT3" and "FLOAT3" give the same token.
  for (const Keyword& row : kDataTypes)
    t.Add(std::string("D3DVSDT_") + row.text, kEffectTokenDataType, row.value, 0);
  t.AddAll(kDataTypes, kEffectTokenDataType, 0);

  static const Keyword kRegisters[] = {
      {"POSITION", D3DVSDE_POSITION},   {"BLENDWEIGHT", D3DVSDE_BLENDWEIGHT},
      {"BLENDINDICES", D3DVSDE_BLENDINDICES}, {"NORMAL", D3DVSDE_NORMAL},
      {"PSIZE", D3DVSDE_PSIZE},         {"DIFFUSE", D3DVSDE_DIFFUSE},
      {"SPECULAR", D3DVSDE_SPECULAR},   {"TEXCOORD0", D3DVSDE_TEXCOORD0},
      {"TEXCOORD1", D3DVSDE_TEXCOORD1}, {"TEXCOORD2", D3DVSDE_TEXCOORD2},
      {"TEXCOORD3", D3DVSDE_TEXCOORD3}, {"TEXCOORD4", D3DVSDE_TEXCOORD4},
      {"TEXCOORD5", D3DVSDE_TEXCOORD5}, {"TEXCOORD6", D3DVSDE_TEXCOORD6},
      {"TEXCOORD7", D3DVSDE_TEXCOORD7}, {"POSITION2", D3DVSDE_POSITION2},
      {"NORMAL2", D3DVSDE_NORMAL2},
  };
  // Register names get the same treatment, prefixed with D3DVSDE_ and bare, for 34 names that
  // carry the D3DVSDE constants.
  for (const Keyword& row : kRegisters)
    t.Add(std::string("D3DVSDE_") + row.text, kEffectTokenRegister, row.value, 0);
  t.AddAll(kRegisters, kEffectTokenRegister, 0);
  // The bound is inclusive, so V(0) to V(16) add 17 more names. Their value is the bare number:
  // "V(3)" carries 3.
  for (uint32_t reg = 0; reg <= 16; ++reg)
    t.Add("V(" + std::to_string(reg) + ")", kEffectTokenRegister, reg, 0);

  static const Keyword kFvf[] = {
      {"D3DFVF_DIFFUSE", D3DFVF_DIFFUSE}, {"D3DFVF_NORMAL", D3DFVF_NORMAL},
      {"D3DFVF_PSIZE", D3DFVF_PSIZE},     {"D3DFVF_SPECULAR", D3DFVF_SPECULAR},
      {"D3DFVF_XYZ", D3DFVF_XYZ},         {"D3DFVF_XYZRHW", D3DFVF_XYZRHW},
      {"D3DFVF_XYZB1", D3DFVF_XYZB1},     {"D3DFVF_XYZB2", D3DFVF_XYZB2},
      {"D3DFVF_XYZB3", D3DFVF_XYZB3},     {"D3DFVF_XYZB4", D3DFVF_XYZB4},
      {"D3DFVF_XYZB5", D3DFVF_XYZB5},     {"D3DFVF_TEX0", D3DFVF_TEX0},
      {"D3DFVF_TEX1", D3DFVF_TEX1},       {"D3DFVF_TEX2", D3DFVF_TEX2},
      {"D3DFVF_TEX3", D3DFVF_TEX3},       {"D3DFVF_TEX4", D3DFVF_TEX4},
      {"D3DFVF_TEX5", D3DFVF_TEX5},       {"D3DFVF_TEX6", D3DFVF_TEX6},
      {"D3DFVF_TEX7", D3DFVF_TEX7},       {"D3DFVF_TEX8", D3DFVF_TEX8},
  };
  // Plain FVF flags become FvfFlag tokens carrying the flag bits.
  t.AddAll(kFvf, kEffectTokenFvfFlag, 0);
  // Indexed by size minus one. Each entry maps a coordinate index to its texture-coordinate-size
  // bits.
  DWORD (*const kSizes[])(uint32_t) = {D3DFVF_TEXCOORDSIZE1, D3DFVF_TEXCOORDSIZE2,
                                       D3DFVF_TEXCOORDSIZE3, D3DFVF_TEXCOORDSIZE4};
  // 4 sizes times 8 indices give 32 names. With size 1 and index 3 the text is
  // "D3DFVF_TEXCOORDSIZE2(3)" and the value is kSizes[1](3). The longest name,
  // "D3DFVF_TEXCOORDSIZE4(7)", is 23 characters, so it fits the 32-byte buffer.
  for (uint32_t size = 0; size < 4; ++size) {
    for (uint32_t index = 0; index < 8; ++index) {
      char text[32];
      std::snprintf(text, sizeof text, "D3DFVF_TEXCOORDSIZE%u(%u)", size + 1, index);
      t.Add(text, kEffectTokenFvfFlag, kSizes[size](index), 0);
    }
  }
  // The two masks are added as ordinary FvfFlag tokens.
  t.Add("D3DFVF_POSITION_MASK", kEffectTokenFvfFlag, D3DFVF_POSITION_MASK, 0);
  t.Add("D3DFVF_TEXCOUNT_MASK", kEffectTokenFvfFlag, D3DFVF_TEXCOUNT_MASK, 0);
}

// --- Render states and their values --------------------------------------------------

// Render states whose value is a keyword.
constexpr uint32_t kRenderStateKeywordKind = kEffectTokenRenderStateValue;
// Texture-stage states whose value is a keyword.
constexpr uint32_t kStageKeywordKind = kEffectTokenTextureStageValue;

// A render state's kind tells the reader what follows the state. For states whose value is a
// keyword, the kind is kEffectTokenRenderStateValue, the token type that AddRenderStateValues
// gives to the D3D value names. Other states take a number kind.
void AddRenderStates(TableWriter& t) {
  static const Keyword kKeywordStates[] = {
      {"ZENABLE", D3DRS_ZENABLE},
      {"FILLMODE", D3DRS_FILLMODE},
      {"SHADEMODE", D3DRS_SHADEMODE},
      {"SRCBLEND", D3DRS_SRCBLEND},
      {"DESTBLEND", D3DRS_DESTBLEND},
      {"CULLMODE", D3DRS_CULLMODE},
      {"ZFUNC", D3DRS_ZFUNC},
      {"ALPHAFUNC", D3DRS_ALPHAFUNC},
      {"ZVISIBLE", D3DRS_ZVISIBLE},
      {"FOGTABLEMODE", D3DRS_FOGTABLEMODE},
      {"STENCILFAIL", D3DRS_STENCILFAIL},
      {"STENCILZFAIL", D3DRS_STENCILZFAIL},
      {"STENCILPASS", D3DRS_STENCILPASS},
      {"STENCILFUNC", D3DRS_STENCILFUNC},
      {"WRAP0", D3DRS_WRAP0},
      {"WRAP1", D3DRS_WRAP1},
      {"WRAP2", D3DRS_WRAP2},
      {"WRAP3", D3DRS_WRAP3},
      {"WRAP4", D3DRS_WRAP4},
      {"WRAP5", D3DRS_WRAP5},
      {"WRAP6", D3DRS_WRAP6},
      {"WRAP7", D3DRS_WRAP7},
      {"FOGVERTEXMODE", D3DRS_FOGVERTEXMODE},
      {"DIFFUSEMATERIALSOURCE", D3DRS_DIFFUSEMATERIALSOURCE},
      {"SPECULARMATERIALSOURCE", D3DRS_SPECULARMATERIALSOURCE},
      {"AMBIENTMATERIALSOURCE", D3DRS_AMBIENTMATERIALSOURCE},
      {"EMISSIVEMATERIALSOURCE", D3DRS_EMISSIVEMATERIALSOURCE},
      {"VERTEXBLEND", D3DRS_VERTEXBLEND},
      {"PATCHEDGESTYLE", D3DRS_PATCHEDGESTYLE},
      {"DEBUGMONITORTOKEN", D3DRS_DEBUGMONITORTOKEN},
      {"BLENDOP", D3DRS_BLENDOP},
  };
  // These states take a keyword argument. WRAP0 to WRAP7 take the wrap names, and the rest take
  // names such as D3DCMP_LESS or D3DBLEND_ONE.
  t.AddAll(kKeywordStates, kEffectTokenRenderState, kRenderStateKeywordKind);
  t.Add("LINEPATTERN", kEffectTokenRenderState, D3DRS_LINEPATTERN, 7);
  t.Add("CLIPPLANEENABLE", kEffectTokenRenderState, D3DRS_CLIPPLANEENABLE, 1);

  static const Keyword kBooleanStates[] = {
      {"ZWRITEENABLE", D3DRS_ZWRITEENABLE},
      {"ALPHATESTENABLE", D3DRS_ALPHATESTENABLE},
      {"LASTPIXEL", D3DRS_LASTPIXEL},
      {"DITHERENABLE", D3DRS_DITHERENABLE},
      {"ALPHABLENDENABLE", D3DRS_ALPHABLENDENABLE},
      {"FOGENABLE", D3DRS_FOGENABLE},
      {"SPECULARENABLE", D3DRS_SPECULARENABLE},
      {"EDGEANTIALIAS", D3DRS_EDGEANTIALIAS},
      {"RANGEFOGENABLE", D3DRS_RANGEFOGENABLE},
      {"STENCILENABLE", D3DRS_STENCILENABLE},
      {"CLIPPING", D3DRS_CLIPPING},
      {"LIGHTING", D3DRS_LIGHTING},
      {"COLORVERTEX", D3DRS_COLORVERTEX},
      {"LOCALVIEWER", D3DRS_LOCALVIEWER},
      {"NORMALIZENORMALS", D3DRS_NORMALIZENORMALS},
      {"SOFTWAREVERTEXPROCESSING", D3DRS_SOFTWAREVERTEXPROCESSING},
      {"POINTSPRITEENABLE", D3DRS_POINTSPRITEENABLE},
      {"POINTSCALEENABLE", D3DRS_POINTSCALEENABLE},
      {"MULTISAMPLEANTIALIAS", D3DRS_MULTISAMPLEANTIALIAS},
      {"INDEXEDVERTEXBLENDENABLE", D3DRS_INDEXEDVERTEXBLENDENABLE},
  };
  // These states take a boolean argument.
  t.AddAll(kBooleanStates, kEffectTokenRenderState, kTokenKindBoolean);

  static const Keyword kHexStates[] = {
      {"ALPHAREF", D3DRS_ALPHAREF},
      {"STENCILMASK", D3DRS_STENCILMASK},
      {"STENCILWRITEMASK", D3DRS_STENCILWRITEMASK},
      {"MULTISAMPLEMASK", D3DRS_MULTISAMPLEMASK},
  };
  // These states take a hexadecimal argument, such as a reference value or a mask.
  t.AddAll(kHexStates, kEffectTokenRenderState, kTokenKindHex);

  static const Keyword kIntegerStates[] = {
      {"ZBIAS", D3DRS_ZBIAS},
      {"STENCILREF", D3DRS_STENCILREF},
      {"COLORWRITEENABLE", D3DRS_COLORWRITEENABLE},
  };
  // These states take a decimal integer argument.
  t.AddAll(kIntegerStates, kEffectTokenRenderState, kTokenKindInteger);

  static const Keyword kFloatStates[] = {
      {"FOGSTART", D3DRS_FOGSTART},         {"FOGEND", D3DRS_FOGEND},
      {"FOGDENSITY", D3DRS_FOGDENSITY},     {"POINTSIZE", D3DRS_POINTSIZE},
      {"POINTSIZE_MIN", D3DRS_POINTSIZE_MIN}, {"POINTSCALE_A", D3DRS_POINTSCALE_A},
      {"POINTSCALE_B", D3DRS_POINTSCALE_B}, {"POINTSCALE_C", D3DRS_POINTSCALE_C},
      {"PATCHSEGMENTS", D3DRS_PATCHSEGMENTS}, {"POINTSIZE_MAX", D3DRS_POINTSIZE_MAX},
      {"TWEENFACTOR", D3DRS_TWEENFACTOR},
  };
  // These states take a floating-point argument.
  t.AddAll(kFloatStates, kEffectTokenRenderState, kTokenKindFloat);

  // Colours written alpha, red, green, blue.
  static const Keyword kColourStates[] = {
      {"FOGCOLOR", D3DRS_FOGCOLOR},
      {"TEXTUREFACTOR", D3DRS_TEXTUREFACTOR},
      {"AMBIENT", D3DRS_AMBIENT},
  };
  // These states take four numbers for one colour.
  t.AddAll(kColourStates, kEffectTokenRenderState, kTokenKindFourNumbers);
}

// Every value name here is registered under one type with kind 0, and the value is the D3D
// constant itself. The names keep their D3D prefixes, so the value sets of different states sit
// side by side in one table.
void AddRenderStateValues(TableWriter& t) {
  // The wrap bits: U 1, V 2, W 4, and the fourth coordinate's 8 for the
  // names that end in 4.
  static const Keyword kWraps[] = {
      {"D3DWRAP_NONE", 0},
      {"D3DWRAP_V", D3DWRAP_V},
      {"D3DWRAP_W", D3DWRAP_W},
      {"D3DWRAP_VW", D3DWRAP_V | D3DWRAP_W},
      {"D3DWRAP_U", D3DWRAP_U},
      {"D3DWRAP_UV", D3DWRAP_U | D3DWRAP_V},
      {"D3DWRAP_UW", D3DWRAP_U | D3DWRAP_W},
      {"D3DWRAP_UVW", D3DWRAP_U | D3DWRAP_V | D3DWRAP_W},
      {"D3DWRAP_4", D3DWRAPCOORD_3},
      {"D3DWRAP_V4", D3DWRAP_V | D3DWRAPCOORD_3},
      {"D3DWRAP_W4", D3DWRAP_W | D3DWRAPCOORD_3},
      {"D3DWRAP_VW4", D3DWRAP_V | D3DWRAP_W | D3DWRAPCOORD_3},
      {"D3DWRAP_U4", D3DWRAP_U | D3DWRAPCOORD_3},
      {"D3DWRAP_UV4", D3DWRAP_U | D3DWRAP_V | D3DWRAPCOORD_3},
      {"D3DWRAP_UW4", D3DWRAP_U | D3DWRAP_W | D3DWRAPCOORD_3},
      {"D3DWRAP_UVW4", D3DWRAP_U | D3DWRAP_V | D3DWRAP_W | D3DWRAPCOORD_3},
  };
  // Shown as an example of combined names: "D3DWRAP_UW" carries U|W, and "D3DWRAP_UV4" carries
  // U|V|D3DWRAPCOORD_3.
  static const Keyword kValues[] = {
      {"D3DZB_FALSE", D3DZB_FALSE},
      {"D3DZB_TRUE", D3DZB_TRUE},
      {"D3DZB_USEW", D3DZB_USEW},
      {"D3DFILL_POINT", D3DFILL_POINT},
      {"D3DFILL_WIREFRAME", D3DFILL_WIREFRAME},
      {"D3DFILL_SOLID", D3DFILL_SOLID},
      {"D3DSHADE_FLAT", D3DSHADE_FLAT},
      {"D3DSHADE_GOURAUD", D3DSHADE_GOURAUD},
      {"D3DSHADE_PHONG", D3DSHADE_PHONG},
      {"D3DBLEND_ZERO", D3DBLEND_ZERO},
      {"D3DBLEND_ONE", D3DBLEND_ONE},
      {"D3DBLEND_SRCCOLOR", D3DBLEND_SRCCOLOR},
      {"D3DBLEND_INVSRCCOLOR", D3DBLEND_INVSRCCOLOR},
      {"D3DBLEND_SRCALPHA", D3DBLEND_SRCALPHA},
      {"D3DBLEND_INVSRCALPHA", D3DBLEND_INVSRCALPHA},
      {"D3DBLEND_DESTALPHA", D3DBLEND_DESTALPHA},
      {"D3DBLEND_INVDESTALPHA", D3DBLEND_INVDESTALPHA},
      {"D3DBLEND_DESTCOLOR", D3DBLEND_DESTCOLOR},
      {"D3DBLEND_INVDESTCOLOR", D3DBLEND_INVDESTCOLOR},
      {"D3DBLEND_SRCALPHASAT", D3DBLEND_SRCALPHASAT},
      {"D3DBLEND_BOTHSRCALPHA", D3DBLEND_BOTHSRCALPHA},
      {"D3DBLEND_BOTHINVSRCALPHA", D3DBLEND_BOTHINVSRCALPHA},
      {"D3DCULL_NONE", D3DCULL_NONE},
      {"D3DCULL_CW", D3DCULL_CW},
      {"D3DCULL_CCW", D3DCULL_CCW},
      {"D3DCMP_NEVER", D3DCMP_NEVER},
      {"D3DCMP_LESS", D3DCMP_LESS},
      {"D3DCMP_EQUAL", D3DCMP_EQUAL},
      {"D3DCMP_LESSEQUAL", D3DCMP_LESSEQUAL},
      {"D3DCMP_GREATER", D3DCMP_GREATER},
      {"D3DCMP_NOTEQUAL", D3DCMP_NOTEQUAL},
      {"D3DCMP_GREATEREQUAL", D3DCMP_GREATEREQUAL},
      {"D3DCMP_ALWAYS", D3DCMP_ALWAYS},
      {"D3DFOG_NONE", D3DFOG_NONE},
      {"D3DFOG_EXP", D3DFOG_EXP},
      {"D3DFOG_EXP2", D3DFOG_EXP2},
      {"D3DFOG_LINEAR", D3DFOG_LINEAR},
      {"D3DSTENCILOP_KEEP", D3DSTENCILOP_KEEP},
      {"D3DSTENCILOP_ZERO", D3DSTENCILOP_ZERO},
      {"D3DSTENCILOP_REPLACE", D3DSTENCILOP_REPLACE},
      {"D3DSTENCILOP_INCRSAT", D3DSTENCILOP_INCRSAT},
      {"D3DSTENCILOP_DECRSAT", D3DSTENCILOP_DECRSAT},
      {"D3DSTENCILOP_INVERT", D3DSTENCILOP_INVERT},
      {"D3DSTENCILOP_INCR", D3DSTENCILOP_INCR},
      {"D3DSTENCILOP_DECR", D3DSTENCILOP_DECR},
      {"D3DMCS_MATERIAL", D3DMCS_MATERIAL},
      {"D3DMCS_COLOR1", D3DMCS_COLOR1},
      {"D3DMCS_COLOR2", D3DMCS_COLOR2},
      {"D3DVBF_DISABLE", D3DVBF_DISABLE},
      {"D3DVBF_1WEIGHTS", D3DVBF_1WEIGHTS},
      {"D3DVBF_2WEIGHTS", D3DVBF_2WEIGHTS},
      {"D3DVBF_3WEIGHTS", D3DVBF_3WEIGHTS},
      {"D3DVBF_TWEENING", D3DVBF_TWEENING},
      {"D3DVBF_0WEIGHTS", D3DVBF_0WEIGHTS},
      {"D3DCLIPPLANE0", D3DCLIPPLANE0},
      {"D3DCLIPPLANE1", D3DCLIPPLANE1},
      {"D3DCLIPPLANE2", D3DCLIPPLANE2},
      {"D3DCLIPPLANE3", D3DCLIPPLANE3},
      {"D3DCLIPPLANE4", D3DCLIPPLANE4},
      {"D3DCLIPPLANE5", D3DCLIPPLANE5},
      {"D3DPATCHEDGE_DISCRETE", D3DPATCHEDGE_DISCRETE},
      {"D3DPATCHEDGE_CONTINUOUS", D3DPATCHEDGE_CONTINUOUS},
      {"D3DBLENDOP_ADD", D3DBLENDOP_ADD},
      {"D3DBLENDOP_SUBTRACT", D3DBLENDOP_SUBTRACT},
      {"D3DBLENDOP_REVSUBTRACT", D3DBLENDOP_REVSUBTRACT},
      {"D3DBLENDOP_MIN", D3DBLENDOP_MIN},
      {"D3DBLENDOP_MAX", D3DBLENDOP_MAX},
  };
  // The wrap names and the other values share the type that kRenderStateKeywordKind names.
  t.AddAll(kWraps, kEffectTokenRenderStateValue, 0);
  t.AddAll(kValues, kEffectTokenRenderStateValue, 0);
}

// --- Texture-stage states and their values --------------------------------------------

void AddTextureStageStates(TableWriter& t) {
  // SETTEXTURE has its own token type and sets the flag. Every texture-stage state row below also
  // sets it.
  t.Add("SETTEXTURE", kEffectTokenSetTexture, 0, kTokenKindCode, true);

  static const Keyword kKeywordStates[] = {
      {"COLOROP", D3DTSS_COLOROP},
      {"COLORARG1", D3DTSS_COLORARG1},
      {"COLORARG2", D3DTSS_COLORARG2},
      {"ALPHAOP", D3DTSS_ALPHAOP},
      {"ALPHAARG1", D3DTSS_ALPHAARG1},
      {"ALPHAARG2", D3DTSS_ALPHAARG2},
      {"TEXCOORDINDEX", D3DTSS_TEXCOORDINDEX},
      {"ADDRESSU", D3DTSS_ADDRESSU},
      {"ADDRESSV", D3DTSS_ADDRESSV},
      {"MAGFILTER", D3DTSS_MAGFILTER},
      {"MINFILTER", D3DTSS_MINFILTER},
      {"MIPFILTER", D3DTSS_MIPFILTER},
      {"TEXTURETRANSFORMFLAGS", D3DTSS_TEXTURETRANSFORMFLAGS},
      {"ADDRESSW", D3DTSS_ADDRESSW},
      {"COLORARG0", D3DTSS_COLORARG0},
      {"ALPHAARG0", D3DTSS_ALPHAARG0},
      {"RESULTARG", D3DTSS_RESULTARG},
  };
  // Keyword-valued stage states take kStageKeywordKind. That kind equals the type under which
  // AddTextureStageValues registers the D3DTOP, D3DTA, coordinate-generation, address, filter and
  // transform-flag names.
  t.AddAll(kKeywordStates, kEffectTokenTextureStageState, kStageKeywordKind, true);

  static const Keyword kFloatStates[] = {
      {"BUMPENVMAT00", D3DTSS_BUMPENVMAT00},   {"BUMPENVMAT01", D3DTSS_BUMPENVMAT01},
      {"BUMPENVMAT10", D3DTSS_BUMPENVMAT10},   {"BUMPENVMAT11", D3DTSS_BUMPENVMAT11},
      {"MIPMAPLODBIAS", D3DTSS_MIPMAPLODBIAS}, {"BUMPENVLSCALE", D3DTSS_BUMPENVLSCALE},
      {"BUMPENVLOFFSET", D3DTSS_BUMPENVLOFFSET},
  };
  // These stage states take a floating-point argument.
  t.AddAll(kFloatStates, kEffectTokenTextureStageState, kTokenKindFloat, true);

  static const Keyword kIntegerStates[] = {
      {"MAXMIPLEVEL", D3DTSS_MAXMIPLEVEL},
      {"MAXANISOTROPY", D3DTSS_MAXANISOTROPY},
  };
  // These stage states take an integer argument.
  t.AddAll(kIntegerStates, kEffectTokenTextureStageState, kTokenKindInteger, true);
  // BORDERCOLOR takes four numbers, like the colour render states.
  t.Add("BORDERCOLOR", kEffectTokenTextureStageState, D3DTSS_BORDERCOLOR, kTokenKindFourNumbers,
        true);
}

// Every name registered here has the type kEffectTokenTextureStageValue and kind 0.
void AddTextureStageValues(TableWriter& t) {
  static const Keyword kOps[] = {
      {"D3DTOP_DISABLE", D3DTOP_DISABLE},
      {"D3DTOP_SELECTARG1", D3DTOP_SELECTARG1},
      {"D3DTOP_SELECTARG2", D3DTOP_SELECTARG2},
      {"D3DTOP_MODULATE", D3DTOP_MODULATE},
      {"D3DTOP_MODULATE2X", D3DTOP_MODULATE2X},
      {"D3DTOP_MODULATE4X", D3DTOP_MODULATE4X},
      {"D3DTOP_ADD", D3DTOP_ADD},
      {"D3DTOP_ADDSIGNED", D3DTOP_ADDSIGNED},
      {"D3DTOP_ADDSIGNED2X", D3DTOP_ADDSIGNED2X},
      {"D3DTOP_SUBTRACT", D3DTOP_SUBTRACT},
      {"D3DTOP_ADDSMOOTH", D3DTOP_ADDSMOOTH},
      {"D3DTOP_BLENDDIFFUSEALPHA", D3DTOP_BLENDDIFFUSEALPHA},
      {"D3DTOP_BLENDTEXTUREALPHA", D3DTOP_BLENDTEXTUREALPHA},
      {"D3DTOP_BLENDFACTORALPHA", D3DTOP_BLENDFACTORALPHA},
      {"D3DTOP_BLENDTEXTUREALPHAPM", D3DTOP_BLENDTEXTUREALPHAPM},
      {"D3DTOP_BLENDCURRENTALPHA", D3DTOP_BLENDCURRENTALPHA},
      {"D3DTOP_PREMODULATE", D3DTOP_PREMODULATE},
      {"D3DTOP_MODULATEALPHA_ADDCOLOR", D3DTOP_MODULATEALPHA_ADDCOLOR},
      {"D3DTOP_MODULATECOLOR_ADDALPHA", D3DTOP_MODULATECOLOR_ADDALPHA},
      {"D3DTOP_MODULATEINVALPHA_ADDCOLOR", D3DTOP_MODULATEINVALPHA_ADDCOLOR},
      {"D3DTOP_MODULATEINVCOLOR_ADDALPHA", D3DTOP_MODULATEINVCOLOR_ADDALPHA},
      {"D3DTOP_BUMPENVMAP", D3DTOP_BUMPENVMAP},
      {"D3DTOP_BUMPENVMAPLUMINANCE", D3DTOP_BUMPENVMAPLUMINANCE},
      {"D3DTOP_DOTPRODUCT3", D3DTOP_DOTPRODUCT3},
      {"D3DTOP_MULTIPLYADD", D3DTOP_MULTIPLYADD},
      {"D3DTOP_LERP", D3DTOP_LERP},
  };
  // Each colour and alpha operation carries its D3DTOP constant.
  t.AddAll(kOps, kEffectTokenTextureStageValue, 0);

  // The argument sources, each also with the modifiers written before it.
  static const Keyword kSources[] = {
      {"D3DTA_CURRENT", D3DTA_CURRENT},       {"D3DTA_DIFFUSE", D3DTA_DIFFUSE},
      {"D3DTA_SELECTMASK", D3DTA_SELECTMASK}, {"D3DTA_SPECULAR", D3DTA_SPECULAR},
      {"D3DTA_TEMP", D3DTA_TEMP},             {"D3DTA_TEXTURE", D3DTA_TEXTURE},
      {"D3DTA_TFACTOR", D3DTA_TFACTOR},
  };
  static const Keyword kModifiers[] = {
      {"", 0},
      {"D3DTA_ALPHAREPLICATE | ", D3DTA_ALPHAREPLICATE},
      {"D3DTA_COMPLEMENT | ", D3DTA_COMPLEMENT},
      {"D3DTA_COMPLEMENT | D3DTA_ALPHAREPLICATE | ", D3DTA_COMPLEMENT | D3DTA_ALPHAREPLICATE},
  };
  // 4 modifier prefixes times 7 sources give 28 names, and each value is the OR of both parts.
  // "D3DTA_COMPLEMENT | D3DTA_TEXTURE" carries D3DTA_COMPLEMENT|D3DTA_TEXTURE. The " | " separator
  // with its spaces is part of the match text. Only the prefixes listed are registered, so
  // ALPHAREPLICATE written before COMPLEMENT has no entry.
  for (const Keyword& modifier : kModifiers)
    for (const Keyword& source : kSources)
      t.Add(std::string(modifier.text) + source.text, kEffectTokenTextureStageValue,
            modifier.value | source.value, 0);

  // Texture-coordinate generation modes with the coordinate index.
  static const Keyword kGeneration[] = {
      {"PASSTHRU_", D3DTSS_TCI_PASSTHRU},
      {"CAMERASPACENORMAL_", D3DTSS_TCI_CAMERASPACENORMAL},
      {"CAMERASPACEPOSITION_", D3DTSS_TCI_CAMERASPACEPOSITION},
      {"CAMERASPACEREFLECTIONVECTOR_", D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR},
  };
  // 4 modes times 8 indices give 32 names, written without the D3DTSS_TCI_ prefix.
  // "CAMERASPACENORMAL_2" carries D3DTSS_TCI_CAMERASPACENORMAL|2, which puts the coordinate index
  // in the low bits.
  for (const Keyword& mode : kGeneration)
    for (uint32_t index = 0; index < 8; ++index)
      t.Add(mode.text + std::to_string(index), kEffectTokenTextureStageValue, mode.value | index,
            0);

  static const Keyword kOthers[] = {
      {"D3DTADDRESS_WRAP", D3DTADDRESS_WRAP},
      {"D3DTADDRESS_MIRROR", D3DTADDRESS_MIRROR},
      {"D3DTADDRESS_CLAMP", D3DTADDRESS_CLAMP},
      {"D3DTADDRESS_BORDER", D3DTADDRESS_BORDER},
      {"D3DTADDRESS_MIRRORONCE", D3DTADDRESS_MIRRORONCE},
      {"D3DTEXF_NONE", D3DTEXF_NONE},
      {"D3DTEXF_POINT", D3DTEXF_POINT},
      {"D3DTEXF_LINEAR", D3DTEXF_LINEAR},
      {"D3DTEXF_ANISOTROPIC", D3DTEXF_ANISOTROPIC},
      {"D3DTEXF_FLATCUBIC", D3DTEXF_FLATCUBIC},
      {"D3DTEXF_GAUSSIANCUBIC", D3DTEXF_GAUSSIANCUBIC},
      {"D3DTTFF_DISABLE", D3DTTFF_DISABLE},
      {"D3DTTFF_COUNT1", D3DTTFF_COUNT1},
      {"D3DTTFF_COUNT2", D3DTTFF_COUNT2},
      {"D3DTTFF_COUNT3", D3DTTFF_COUNT3},
      {"D3DTTFF_COUNT4", D3DTTFF_COUNT4},
      {"D3DTTFF_PROJECTED", D3DTTFF_PROJECTED},
  };
  // The address modes, filters and texture-transform flags carry their D3D constants.
  t.AddAll(kOthers, kEffectTokenTextureStageValue, 0);
}

}  // namespace

// Fills the whole keyword table, then sets the characters a token may start with. Each instance
// builds its own table.
ZEffectTokenParser::ZEffectTokenParser() {
  InitMatchStrings();
  m_pTokenStartChars = kEffectTokenStartChars;
}

ZEffectTokenParser::~ZEffectTokenParser() = default;

// Adds the groups in a fixed order through one TableWriter. In this file it is called only from
// the constructor.
void ZEffectTokenParser::InitMatchStrings() {
  TableWriter t(this);
  AddStatements(t);
  AddDigitsTargetsAndAttributes(t);
  AddNeutralEnumerations(t);
  AddVertexVocabulary(t);
  AddRenderStates(t);
  AddRenderStateValues(t);
  AddTextureStageStates(t);
  AddTextureStageValues(t);
}

// Builds the parser, and with it the full table, on the first call only. Later calls return the
// same pointer until DeleteSharedInstance. Because every parse shares this one object, parses must
// not overlap.
ZEffectTokenParser* ZEffectTokenParser::GetSharedInstance() {
  if (!c_pSharedParser) c_pSharedParser = new ZEffectTokenParser();
  return c_pSharedParser;
}

// Safe to call when no parser exists, since deleting null does nothing. After this call, any
// pointer returned earlier must not be used, and the next GetSharedInstance builds a new parser.
HRESULT ZEffectTokenParser::DeleteSharedInstance() {
  delete c_pSharedParser;
  c_pSharedParser = nullptr;
  return S_OK;
}
