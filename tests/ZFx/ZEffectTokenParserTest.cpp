// The effect-file keyword table: every keyword with its token type, value,
// argument kind and flag (the Direct3D 8 values written out as numbers), each
// keyword read back as itself, and the shared instance with its module.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <tuple>

#include "ZEffectTokenParser.h"
#include "ZFxTestSupport.h"
#include "ZFxUnit.h"

namespace {

// Expected attributes of one keyword. Equality compares all four fields through std::tie, so a
// single EXPECT_EQ on a Row catches a difference in any of them.
struct Row {
  uint32_t type;
  uint32_t value;
  uint32_t kind;
  bool flag;
  bool operator==(const Row& o) const {
    return std::tie(type, value, kind, flag) == std::tie(o.type, o.value, o.kind, o.flag);
  }
};

// gtest finds this overload by argument-dependent lookup and uses it to print a Row in failure
// messages. The value is printed in hex, then std::dec is restored so that kind prints in decimal.
void PrintTo(const Row& r, std::ostream* os) {
  *os << "{type " << r.type << ", value 0x" << std::hex << r.value << std::dec << ", kind "
      << r.kind << ", flag " << r.flag << "}";
}

using Table = std::map<std::string, Row>;

// The vocabulary as the format defines it.
Table ExpectedTable() {
  // Keyword text to expected row. Because it is a std::map, iteration runs in text order, so
  // failures are reported alphabetically.
  Table t;
  // emplace returns false when the text is already present, so any keyword listed twice in this
  // table fails the test and names the keyword. When not given, kind defaults to 0 and flag to
  // false.
  auto add = [&t](const std::string& text, uint32_t type, uint32_t value, uint32_t kind = 0,
                  bool flag = false) {
    EXPECT_TRUE(t.emplace(text, Row{type, value, kind, flag}).second) << text;
  };
  // Adds a list of text/value pairs that all share one token type, kind and flag.
  auto addList = [&](std::initializer_list<std::pair<const char*, uint32_t>> rows, uint32_t type,
                     uint32_t kind = 0, bool flag = false) {
    for (const auto& [text, value] : rows) add(text, type, value, kind, flag);
  };

  // Statements.
  for (const char* text : {"PS2TECHNIQUE", "D3DTECHNIQUE", "TECHNIQUE", "PASS", "END", "}",
                           "ENDFILE", "PARAMETER", "LODSWITCH", "VERTEXSTREAM", "SYSTEMSTREAM",
                           "LABEL", "VERTEXSHADER", "USESTREAM", "INVALIDATE"}) {
    // Built once, on the first iteration. at() throws for any text in the loop list that is
    // missing here, so the two lists must name the same statements. "END" and "}" both map to 124,
    // so a closing brace reads as END.
    static const std::map<std::string, uint32_t> kTypes = {
        {"PS2TECHNIQUE", 120}, {"D3DTECHNIQUE", 121}, {"TECHNIQUE", 122}, {"PASS", 123},
        {"END", 124},          {"}", 124},            {"ENDFILE", 125},   {"PARAMETER", 100},
        {"LODSWITCH", 101},    {"VERTEXSTREAM", 103}, {"SYSTEMSTREAM", 104}, {"LABEL", 107},
        {"VERTEXSHADER", 113}, {"USESTREAM", 116},    {"INVALIDATE", 117}};
    // Every statement in this group has value 0 and kind 9.
    add(text, kTypes.at(text), 0, 9);
  }
  // Shares VERTEXSHADER's type 113 but has value 1, which is the only thing that separates the
  // two.
  add("PS2VERTEXSHADER", 113, 1, 9);
  add("LODVALID", 102, 0, 4);
  add("PROCEDURAL", 105, 0, 8);
  add("FROM", 106, 0, 8);
  add("CLONE", 108, 0, 8);
  add("FVF", 109, 0, 0);
  // From here on, kind and flag are given per keyword. "SOFTWARE PROCESSING" contains a space, so
  // a single keyword can span two words.
  add("STREAM", 114, 0, 9, true);
  add("SOFTWARE PROCESSING", 118, 0, 9, true);
  add("FUNCTION", 119, 0, 9, true);
  add("SETTEXTURE", 130, 0, 9, true);
  add("SETPARAMETER", 133, 0, 9);
  // The digits "0" to "7" are keywords of type 0 whose value is the digit itself.
  for (uint32_t d = 0; d < 8; ++d) add(std::to_string(d), 0, d);
  addList({{"ST_POSITION", 0}, {"ST_NORMAL", 1}, {"ST_TEXCOORD1F", 2}, {"ST_TEXCOORD2F", 3},
           {"ST_COLOR4F", 4}, {"ST_COLOR4UB", 5}},
          115);
  addList({{"Z_ALPHATEST", 0}, {"Z_STENCILTEST", 1}, {"Z_DEPTHTEST", 2},
           {"Z_ZBUFFERWRITEENABLE", 3}, {"Z_SHADEMODE", 4}, {"Z_CULLFACE", 5}, {"Z_FILLMODE", 6},
           {"Z_POINTSIZE", 7}, {"Z_LINEWIDTH", 8}, {"Z_LINESTIPPLE", 9},
           {"Z_LIGHTINGENABLE", 10}, {"Z_FOG", 11}, {"Z_BLENDMODEGL", 12},
           {"Z_TEXTURESTAGE", 13}, {"Z_OGLTEXTURESTAGE", 14}, {"Z_SETTEXTURE", 15}},
          131);

  // Neutral enumerations, counted from 0 per group.
  for (const auto& group : std::initializer_list<std::initializer_list<const char*>>{
           {"kCompareFunctionNever", "kCompareFunctionLess", "kCompareFunctionEqual",
            "kCompareFunctionLessEqual", "kCompareFunctionGreater", "kCompareFunctionNotEqual",
            "kCompareFunctionGreaterEqual", "kCompareFunctionAlways"},
           {"kFogModeNone", "kFogModeExp", "kFogModeExp2", "kFogModeLinear"},
           {"kStencilOpKeep", "kStencilOpZero", "kStencilOpReplace", "kStencilOpIncrClamp",
            "kStencilOpDecrClamp", "kStencilOpInvert", "kStencilOpIncrWrap", "kStencilOpDecrWrap"},
           {"kAddressModeInvalid", "kAddressModeRepeat", "kAddressModeMirror",
            "kAddressModeClamp", "kAddressModeBorder"},
           {"kFilterModeNone", "kFilterModeNearest", "kFilterModeLinear",
            "kFilterModeAnisotropic", "kFilterMode_Count"},
           {"kNormalizeNever", "kNormalizeAlways", "kNormalizeIfRequired"},
           {"kCullModeOff", "kCullModeFront", "kCullModeBack"},
           {"kShadeModeInvalid", "kShadeModeFlat", "kShadeModeSmooth", "kShadeModePhong"},
           {"kFillModeInvalid", "kFillModePoint", "kFillModeWireFrame", "kFillModeSolid"},
           {"kBlendFactorZero", "kBlendFactorOne", "kBlendFactorDestColor",
            "kBlendFactorOneMinusDestColor", "kBlendFactorSrcColor",
            "kBlendFactorOneMinusSrcColor", "kBlendFactorSrcAlpha",
            "kBlendFactorOneMinusSrcAlpha", "kBlendFactorDestAlpha",
            "kBlendFactorOneMinusDestAlpha", "kBlendFactorSrcAlphaSaturate"},
           {"kOglBlendReplace", "kOglBlendModulate", "kOglBlendDecal", "kOglBlendBlend"}}) {
    // The value restarts at 0 for each group and counts up in listing order. For example,
    // kFogModeExp2 is 2 and kCompareFunctionAlways is 7.
    uint32_t value = 0;
    for (const char* text : group) add(text, 132, value++);
  }

  // Vertex-declaration data types and registers.
  for (const auto& [name, value] : std::initializer_list<std::pair<const char*, uint32_t>>{
           {"FLOAT1", 0}, {"FLOAT2", 1}, {"FLOAT3", 2}, {"FLOAT4", 3}, {"D3DCOLOR", 4},
           {"UBYTE4", 5}, {"SHORT2", 6}, {"SHORT4", 7}}) {
    // Each data type is added twice, bare and with the prefix, and both get the same value. For
    // example, FLOAT3 and D3DVSDT_FLOAT3 are both 2.
    add(name, 111, value);
    add(std::string("D3DVSDT_") + name, 111, value);
  }
  for (const auto& [name, value] : std::initializer_list<std::pair<const char*, uint32_t>>{
           {"POSITION", 0}, {"BLENDWEIGHT", 1}, {"BLENDINDICES", 2}, {"NORMAL", 3},
           {"PSIZE", 4}, {"DIFFUSE", 5}, {"SPECULAR", 6}, {"TEXCOORD0", 7}, {"TEXCOORD1", 8},
           {"TEXCOORD2", 9}, {"TEXCOORD3", 10}, {"TEXCOORD4", 11}, {"TEXCOORD5", 12},
           {"TEXCOORD6", 13}, {"TEXCOORD7", 14}, {"POSITION2", 15}, {"NORMAL2", 16}}) {
    // Registers follow the same pattern, so POSITION2 and D3DVSDE_POSITION2 are both 15.
    add(name, 112, value);
    add(std::string("D3DVSDE_") + name, 112, value);
  }
  // Adds V(0) through V(16), 17 keywords in all, each valued by its register number. V(9)
  // therefore has the same type and value as TEXCOORD2.
  for (uint32_t r = 0; r <= 16; ++r) add("V(" + std::to_string(r) + ")", 112, r);

  // Flexible-vertex-format flags.
  addList({{"D3DFVF_DIFFUSE", 0x40}, {"D3DFVF_NORMAL", 0x10}, {"D3DFVF_PSIZE", 0x20},
           {"D3DFVF_SPECULAR", 0x80}, {"D3DFVF_XYZ", 0x2}, {"D3DFVF_XYZRHW", 0x4},
           {"D3DFVF_XYZB1", 0x6}, {"D3DFVF_XYZB2", 0x8}, {"D3DFVF_XYZB3", 0xA},
           {"D3DFVF_XYZB4", 0xC}, {"D3DFVF_XYZB5", 0xE}, {"D3DFVF_POSITION_MASK", 0xE},
           {"D3DFVF_TEXCOUNT_MASK", 0xF00}},
          110);
  // Adds D3DFVF_TEX0 through D3DFVF_TEX8 with the count shifted left by 8. For example, TEX3 is
  // 0x300 and TEX8 is 0x800, both inside the 0xF00 of D3DFVF_TEXCOUNT_MASK.
  for (uint32_t n = 0; n <= 8; ++n) add("D3DFVF_TEX" + std::to_string(n), 110, n << 8);
  // Indexed by size minus 1. Size 2 maps to 0, so every D3DFVF_TEXCOORDSIZE2(n) has value 0, as
  // the parser test below also expects.
  const uint32_t kTextureFormats[] = {3, 0, 1, 2};  // sizes 1 to 4
  // Each coordinate set i owns two bits starting at bit i*2+16. For example, TEXCOORDSIZE1(7) is 3
  // << 30 = 0xC0000000, and TEXCOORDSIZE3(1) is 1 << 18 = 0x40000. This adds 32 keywords.
  for (uint32_t size = 1; size <= 4; ++size)
    for (uint32_t i = 0; i < 8; ++i)
      add("D3DFVF_TEXCOORDSIZE" + std::to_string(size) + "(" + std::to_string(i) + ")", 110,
          kTextureFormats[size - 1] << (i * 2 + 16));

  // Render states by the kind that reads their value.
  addList({{"ZENABLE", 7}, {"FILLMODE", 8}, {"SHADEMODE", 9}, {"SRCBLEND", 19},
           {"DESTBLEND", 20}, {"CULLMODE", 22}, {"ZFUNC", 23}, {"ALPHAFUNC", 25},
           {"ZVISIBLE", 30}, {"FOGTABLEMODE", 35}, {"STENCILFAIL", 53}, {"STENCILZFAIL", 54},
           {"STENCILPASS", 55}, {"STENCILFUNC", 56}, {"FOGVERTEXMODE", 140},
           {"DIFFUSEMATERIALSOURCE", 145}, {"SPECULARMATERIALSOURCE", 146},
           {"AMBIENTMATERIALSOURCE", 147}, {"EMISSIVEMATERIALSOURCE", 148},
           {"VERTEXBLEND", 151}, {"PATCHEDGESTYLE", 163}, {"DEBUGMONITORTOKEN", 165},
           {"BLENDOP", 171}},
          126, 127);
  // Adds WRAP0 through WRAP7 with values 128 through 135, and the same kind 127 as the list above.
  for (uint32_t w = 0; w < 8; ++w) add("WRAP" + std::to_string(w), 126, 128 + w, 127);
  // These two states each have a kind of their own, 7 and 1, unlike the grouped lists that follow.
  add("LINEPATTERN", 126, 10, 7);
  add("CLIPPLANEENABLE", 126, 152, 1);
  // Each addList below gives all of its render states one shared argument kind: 2, then 3, 4, 5
  // and 6.
  addList({{"ZWRITEENABLE", 14}, {"ALPHATESTENABLE", 15}, {"LASTPIXEL", 16},
           {"DITHERENABLE", 26}, {"ALPHABLENDENABLE", 27}, {"FOGENABLE", 28},
           {"SPECULARENABLE", 29}, {"EDGEANTIALIAS", 40}, {"RANGEFOGENABLE", 48},
           {"STENCILENABLE", 52}, {"CLIPPING", 136}, {"LIGHTING", 137}, {"COLORVERTEX", 141},
           {"LOCALVIEWER", 142}, {"NORMALIZENORMALS", 143}, {"SOFTWAREVERTEXPROCESSING", 153},
           {"POINTSPRITEENABLE", 156}, {"POINTSCALEENABLE", 157}, {"MULTISAMPLEANTIALIAS", 161},
           {"INDEXEDVERTEXBLENDENABLE", 167}},
          126, 2);
  addList({{"ALPHAREF", 24}, {"STENCILMASK", 58}, {"STENCILWRITEMASK", 59},
           {"MULTISAMPLEMASK", 162}},
          126, 3);
  addList({{"ZBIAS", 47}, {"STENCILREF", 57}, {"COLORWRITEENABLE", 168}}, 126, 4);
  addList({{"FOGSTART", 36}, {"FOGEND", 37}, {"FOGDENSITY", 38}, {"POINTSIZE", 154},
           {"POINTSIZE_MIN", 155}, {"POINTSCALE_A", 158}, {"POINTSCALE_B", 159},
           {"POINTSCALE_C", 160}, {"PATCHSEGMENTS", 164}, {"POINTSIZE_MAX", 166},
           {"TWEENFACTOR", 170}},
          126, 5);
  addList({{"FOGCOLOR", 34}, {"TEXTUREFACTOR", 60}, {"AMBIENT", 139}}, 126, 6);

  // Render-state values.
  for (uint32_t bits = 0; bits < 16; ++bits) {
    // Adds one name for each of the 16 combinations of the four bits.
    std::string name = "D3DWRAP_";
    // Letters are appended in the fixed order U, V, W, 4. For example, bits 5 gives D3DWRAP_UW and
    // bits 15 gives D3DWRAP_UVW4.
    if (bits & 1) name += "U";
    if (bits & 2) name += "V";
    if (bits & 4) name += "W";
    if (bits & 8) name += "4";
    // Only bits 0 adds NONE, which gives D3DWRAP_NONE with value 0.
    if (bits == 0) name += "NONE";
    add(name, 127, bits);
  }
  addList({{"D3DZB_FALSE", 0}, {"D3DZB_TRUE", 1}, {"D3DZB_USEW", 2}, {"D3DFILL_POINT", 1},
           {"D3DFILL_WIREFRAME", 2}, {"D3DFILL_SOLID", 3}, {"D3DSHADE_FLAT", 1},
           {"D3DSHADE_GOURAUD", 2}, {"D3DSHADE_PHONG", 3}, {"D3DBLEND_ZERO", 1},
           {"D3DBLEND_ONE", 2}, {"D3DBLEND_SRCCOLOR", 3}, {"D3DBLEND_INVSRCCOLOR", 4},
           {"D3DBLEND_SRCALPHA", 5}, {"D3DBLEND_INVSRCALPHA", 6}, {"D3DBLEND_DESTALPHA", 7},
           {"D3DBLEND_INVDESTALPHA", 8}, {"D3DBLEND_DESTCOLOR", 9}, {"D3DBLEND_INVDESTCOLOR", 10},
           {"D3DBLEND_SRCALPHASAT", 11}, {"D3DBLEND_BOTHSRCALPHA", 12},
           {"D3DBLEND_BOTHINVSRCALPHA", 13}, {"D3DCULL_NONE", 1}, {"D3DCULL_CW", 2},
           {"D3DCULL_CCW", 3}, {"D3DCMP_NEVER", 1}, {"D3DCMP_LESS", 2}, {"D3DCMP_EQUAL", 3},
           {"D3DCMP_LESSEQUAL", 4}, {"D3DCMP_GREATER", 5}, {"D3DCMP_NOTEQUAL", 6},
           {"D3DCMP_GREATEREQUAL", 7}, {"D3DCMP_ALWAYS", 8}, {"D3DFOG_NONE", 0},
           {"D3DFOG_EXP", 1}, {"D3DFOG_EXP2", 2}, {"D3DFOG_LINEAR", 3},
           {"D3DSTENCILOP_KEEP", 1}, {"D3DSTENCILOP_ZERO", 2}, {"D3DSTENCILOP_REPLACE", 3},
           {"D3DSTENCILOP_INCRSAT", 4}, {"D3DSTENCILOP_DECRSAT", 5}, {"D3DSTENCILOP_INVERT", 6},
           {"D3DSTENCILOP_INCR", 7}, {"D3DSTENCILOP_DECR", 8}, {"D3DMCS_MATERIAL", 0},
           {"D3DMCS_COLOR1", 1}, {"D3DMCS_COLOR2", 2}, {"D3DVBF_DISABLE", 0},
           {"D3DVBF_1WEIGHTS", 1}, {"D3DVBF_2WEIGHTS", 2}, {"D3DVBF_3WEIGHTS", 3},
           {"D3DVBF_TWEENING", 255}, {"D3DVBF_0WEIGHTS", 256}, {"D3DPATCHEDGE_DISCRETE", 0},
           {"D3DPATCHEDGE_CONTINUOUS", 1}, {"D3DBLENDOP_ADD", 1}, {"D3DBLENDOP_SUBTRACT", 2},
           {"D3DBLENDOP_REVSUBTRACT", 3}, {"D3DBLENDOP_MIN", 4}, {"D3DBLENDOP_MAX", 5}},
          127);
  // Adds D3DCLIPPLANE0 through D3DCLIPPLANE5, each a single bit. For example, D3DCLIPPLANE5 is
  // 0x20.
  for (uint32_t p = 0; p < 6; ++p) add("D3DCLIPPLANE" + std::to_string(p), 127, 1u << p);

  // Texture-stage states (with the stage in brackets) and their values.
  addList({{"COLOROP", 1}, {"COLORARG1", 2}, {"COLORARG2", 3}, {"ALPHAOP", 4},
           {"ALPHAARG1", 5}, {"ALPHAARG2", 6}, {"TEXCOORDINDEX", 11}, {"ADDRESSU", 13},
           {"ADDRESSV", 14}, {"MAGFILTER", 16}, {"MINFILTER", 17}, {"MIPFILTER", 18},
           {"TEXTURETRANSFORMFLAGS", 24}, {"ADDRESSW", 25}, {"COLORARG0", 26},
           {"ALPHAARG0", 27}, {"RESULTARG", 28}},
          128, 129, true);
  // Like the list above, these texture-stage states all have flag true. Only the kind differs
  // between these groups.
  addList({{"BUMPENVMAT00", 7}, {"BUMPENVMAT01", 8}, {"BUMPENVMAT10", 9}, {"BUMPENVMAT11", 10},
           {"MIPMAPLODBIAS", 19}, {"BUMPENVLSCALE", 22}, {"BUMPENVLOFFSET", 23}},
          128, 5, true);
  addList({{"MAXMIPLEVEL", 20}, {"MAXANISOTROPY", 21}}, 128, 4, true);
  add("BORDERCOLOR", 128, 15, 6, true);
  const char* const kOps[] = {"DISABLE",
                              "SELECTARG1",
                              "SELECTARG2",
                              "MODULATE",
                              "MODULATE2X",
                              "MODULATE4X",
                              "ADD",
                              "ADDSIGNED",
                              "ADDSIGNED2X",
                              "SUBTRACT",
                              "ADDSMOOTH",
                              "BLENDDIFFUSEALPHA",
                              "BLENDTEXTUREALPHA",
                              "BLENDFACTORALPHA",
                              "BLENDTEXTUREALPHAPM",
                              "BLENDCURRENTALPHA",
                              "PREMODULATE",
                              "MODULATEALPHA_ADDCOLOR",
                              "MODULATECOLOR_ADDALPHA",
                              "MODULATEINVALPHA_ADDCOLOR",
                              "MODULATEINVCOLOR_ADDALPHA",
                              "BUMPENVMAP",
                              "BUMPENVMAPLUMINANCE",
                              "DOTPRODUCT3",
                              "MULTIPLYADD",
                              "LERP"};
  // The index i gets value i+1, so D3DTOP_DISABLE is 1 and D3DTOP_MODULATE is 4, the value the
  // last parser test checks. The bound 26 equals the array's length.
  for (uint32_t i = 0; i < 26; ++i) add(std::string("D3DTOP_") + kOps[i], 129, i + 1);
  // Combines every prefix with every one of the seven sources, 28 keywords in all. The text is
  // joined literally, including " | ", and the value is the bitwise OR of the two parts. For
  // example, "D3DTA_COMPLEMENT | D3DTA_TEXTURE" is 0x10 | 2 = 0x12. COMPLEMENT always comes before
  // ALPHAREPLICATE.
  for (const auto& [prefix, bits] : std::initializer_list<std::pair<const char*, uint32_t>>{
           {"", 0},
           {"D3DTA_ALPHAREPLICATE | ", 0x20},
           {"D3DTA_COMPLEMENT | ", 0x10},
           {"D3DTA_COMPLEMENT | D3DTA_ALPHAREPLICATE | ", 0x30}}) {
    for (const auto& [source, value] : std::initializer_list<std::pair<const char*, uint32_t>>{
             {"D3DTA_CURRENT", 1}, {"D3DTA_DIFFUSE", 0}, {"D3DTA_SELECTMASK", 0xF},
             {"D3DTA_SPECULAR", 4}, {"D3DTA_TEMP", 5}, {"D3DTA_TEXTURE", 2},
             {"D3DTA_TFACTOR", 3}})
      add(std::string(prefix) + source, 129, bits | value);
  }
  // Combines four mode prefixes with indices 0 through 7, 32 keywords in all. For example,
  // CAMERASPACENORMAL_3 is 0x10003.
  for (const auto& [mode, bits] : std::initializer_list<std::pair<const char*, uint32_t>>{
           {"PASSTHRU_", 0}, {"CAMERASPACENORMAL_", 0x10000}, {"CAMERASPACEPOSITION_", 0x20000},
           {"CAMERASPACEREFLECTIONVECTOR_", 0x30000}})
    for (uint32_t i = 0; i < 8; ++i) add(mode + std::to_string(i), 129, bits | i);
  addList({{"D3DTADDRESS_WRAP", 1}, {"D3DTADDRESS_MIRROR", 2}, {"D3DTADDRESS_CLAMP", 3},
           {"D3DTADDRESS_BORDER", 4}, {"D3DTADDRESS_MIRRORONCE", 5}, {"D3DTEXF_NONE", 0},
           {"D3DTEXF_POINT", 1}, {"D3DTEXF_LINEAR", 2}, {"D3DTEXF_ANISOTROPIC", 3},
           {"D3DTEXF_FLATCUBIC", 4}, {"D3DTEXF_GAUSSIANCUBIC", 5}, {"D3DTTFF_DISABLE", 0},
           {"D3DTTFF_COUNT1", 1}, {"D3DTTFF_COUNT2", 2}, {"D3DTTFF_COUNT3", 3},
           {"D3DTTFF_COUNT4", 4}, {"D3DTTFF_PROJECTED", 256}},
          129);
  return t;
}

}  // namespace

// Compares the parser's keyword list with the expected table in both directions.
TEST(ZEffectTokenParser, HoldsTheWholeVocabularyWithItsValues) {
  ZEffectTokenParser parser;
  Table actual;
  uint32_t rows = 0;
  // Walks the linked list from m_pMatchStrings; rows counts the nodes in the loop's increment.
  for (ZMatchString* m = parser.m_pMatchStrings; m; m = m->m_pNext, ++rows) {
    EXPECT_TRUE(actual.emplace(m->m_pText, Row{m->m_TokenType, m->m_Value, m->m_ArgumentKind,
                                               m->m_Flag})
                    .second)
        << "listed twice: " << m->m_pText;
  }
  // Pins the length of the list as well as its contents.
  EXPECT_EQ(rows, 523u);
  const Table expected = ExpectedTable();
  // This pass catches keywords the parser lacks or holds with a different row.
  for (const auto& [text, row] : expected) {
    auto found = actual.find(text);
    if (found == actual.end()) {
      ADD_FAILURE() << "missing: " << text;
    } else {
      EXPECT_EQ(found->second, row) << text;
    }
  }
  // The reverse pass catches keywords the parser holds that the table lacks.
  for (const auto& [text, row] : actual)
    EXPECT_TRUE(expected.count(text)) << "not in the vocabulary: " << text;
  // Compared as an exact string, so the order of the characters matters as well as the set. '<',
  // '/' and '}' are the only entries besides letters, digits and '_'.
  EXPECT_STREQ(parser.m_pTokenStartChars,
               "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz1234567890_</}");
}

// Every keyword from the parser's own list, in its given case and in lower case.
TEST(ZEffectTokenParser, EveryKeywordReadsAsItselfInAnyCase) {
  ZEffectTokenParser parser;
  for (ZMatchString* m = parser.m_pMatchStrings; m; m = m->m_pNext) {
    for (bool lower : {false, true}) {
      std::string text = m->m_pText;
      if (lower)
        for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      SCOPED_TRACE(text);
      // The trailing space gives the match a terminator after the keyword.
      parser.Initialize((text + " ").c_str());
      ASSERT_EQ(parser.GetToken(), S_OK);
      EXPECT_EQ(parser.ThisTokenType(), m->m_TokenType);
      EXPECT_EQ(parser.ThisToken(), m->m_Value);
      // The read position stops at the space. This shows the whole text was consumed, not a
      // shorter keyword that prefixes it, such as END inside ENDFILE.
      EXPECT_STREQ(parser.m_pReadPos, " ");  // the whole keyword, no shorter one
    }
  }
}

TEST(ZEffectTokenParser, LongerKeywordsWinAndModifiersNeedTheirSource) {
  // The expected result of one GetToken call on a text with no trailing space. On failure, type
  // and value are expected to read as 0.
  struct Case {
    const char* text;
    HRESULT hr;
    uint32_t type;
    uint32_t value;
  };
  // A modifier alone, such as D3DTA_COMPLEMENT, fails. Longer keywords win over their prefixes:
  // ENDFILE over END and D3DVSDE_POSITION2 over POSITION. Lower-case srcblend still matches
  // SRCBLEND.
  const Case kCases[] = {
      {"D3DTA_COMPLEMENT | D3DTA_ALPHAREPLICATE | D3DTA_TEXTURE", S_OK, 129, 0x32},
      {"D3DTA_COMPLEMENT", E_FAIL, 0, 0},
      {"ENDFILE", S_OK, 125, 0},
      {"D3DVSDE_POSITION2", S_OK, 112, 15},
      {"POSITION2", S_OK, 112, 15},
      {"D3DFVF_TEXCOORDSIZE2(3)", S_OK, 110, 0},
      {"D3DFVF_TEXCOORDSIZE1(7)", S_OK, 110, 0xC0000000},
      {"srcblend", S_OK, 126, 19},
      {"V(16)", S_OK, 112, 16},
  };
  ZEffectTokenParser parser;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    parser.Initialize(c.text);
    EXPECT_EQ(parser.GetToken(), c.hr);
    EXPECT_EQ(parser.ThisTokenType(), c.type);
    EXPECT_EQ(parser.ThisToken(), c.value);
  }
  // A texture-stage state carries its stage.
  parser.Initialize("COLOROP[2] D3DTOP_MODULATE");
  ASSERT_EQ(parser.GetToken(), S_OK);
  EXPECT_EQ(parser.ThisIndexValue(), 2u);
  ASSERT_EQ(parser.GetToken(), S_OK);
  EXPECT_EQ(parser.ThisToken(), 4u);
}

// The shared instance is created on demand and kept. The module registered as "ZEffectParser" has
// no init function and a cleanup function that returns S_OK.
TEST(ZEffectTokenParser, OneSharedInstanceUntilTheModuleCleansUp) {
  ZEffectTokenParser* shared = ZEffectTokenParser::GetSharedInstance();
  ASSERT_NE(shared, nullptr);
  EXPECT_EQ(ZEffectTokenParser::GetSharedInstance(), shared);

  const ZAutoInit* module = nullptr;
  // Scans every module registered with g_ZFxUnit and keeps the last one whose name matches.
  for (const ZAutoInit* m = g_ZFxUnit.GetFirstModule(); m; m = m->GetNext())
    if (std::string(m->GetName()) == "ZEffectParser") module = m;
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(module->GetPriority(), 0);
  EXPECT_EQ(module->GetInit(), nullptr);
  ASSERT_NE(module->GetCleanup(), nullptr);
  // Calls the cleanup function directly, outside any unit shutdown.
  EXPECT_EQ(module->GetCleanup()(), S_OK);
  // A new instance after the cleanup.
  EXPECT_NE(ZEffectTokenParser::GetSharedInstance(), nullptr);
}
