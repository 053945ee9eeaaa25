// ZEffectTokenParser: the tokenizer of effect files (".zef"): a
// ZTokenParser whose keyword list is the effect-file vocabulary (the
// statements of the format, the Direct3D 8 render states, texture-stage
// states, vertex formats and vertex-declaration types with their Direct3D 8
// values, and the engine's own neutral enumerations).
//
// The library keeps one shared instance, made on the first request and
// deleted when the unit's "ZEffectParser" module is cleaned up; every
// effect-file parse re-initialises it with its file's text, so parses must
// not overlap.
#pragma once

#include <cstdint>

#include "ZFxApi.h"
#include "ZTokenParser.h"

// The token types of the effect-file vocabulary.
enum : uint32_t {
  kEffectTokenDigit = 0,  // "0" to "7" where a keyword is expected
  kEffectTokenParameter = 100,
  kEffectTokenLodSwitch = 101,
  kEffectTokenLodValid = 102,
  kEffectTokenVertexStream = 103,
  kEffectTokenSystemStream = 104,
  kEffectTokenProcedural = 105,
  kEffectTokenFrom = 106,
  kEffectTokenLabel = 107,
  kEffectTokenClone = 108,
  kEffectTokenFvf = 109,
  kEffectTokenFvfFlag = 110,
  kEffectTokenDataType = 111,
  kEffectTokenRegister = 112,
  kEffectTokenVertexShader = 113,  // value 0 VERTEXSHADER, 1 PS2VERTEXSHADER
  kEffectTokenStream = 114,
  kEffectTokenStreamTarget = 115,
  kEffectTokenUseStream = 116,
  kEffectTokenInvalidate = 117,
  kEffectTokenSoftwareProcessing = 118,
  kEffectTokenFunction = 119,
  kEffectTokenPs2Technique = 120,
  kEffectTokenD3DTechnique = 121,
  kEffectTokenTechnique = 122,
  kEffectTokenPass = 123,
  kEffectTokenEnd = 124,  // END and "}"
  kEffectTokenEndFile = 125,
  kEffectTokenRenderState = 126,
  kEffectTokenRenderStateValue = 127,
  kEffectTokenTextureStageState = 128,
  kEffectTokenTextureStageValue = 129,
  kEffectTokenSetTexture = 130,
  kEffectTokenAttribute = 131,    // the Z_ statements; the value says which
  kEffectTokenNeutralEnum = 132,  // kCompareFunctionNever ... kOglBlendBlend
  kEffectTokenSetParameter = 133,
};

// The values of the Z_ attribute statements.
enum : uint32_t {
  kEffectAttrAlphaTest = 0,
  kEffectAttrStencilTest = 1,
  kEffectAttrDepthTest = 2,
  kEffectAttrZBufferWriteEnable = 3,
  kEffectAttrShadeMode = 4,
  kEffectAttrCullFace = 5,
  kEffectAttrFillMode = 6,
  kEffectAttrPointSize = 7,
  kEffectAttrLineWidth = 8,
  kEffectAttrLineStipple = 9,
  kEffectAttrLightingEnable = 10,
  kEffectAttrFog = 11,
  kEffectAttrBlendModeGL = 12,
  kEffectAttrTextureStage = 13,
  kEffectAttrOglTextureStage = 14,
  kEffectAttrSetTexture = 15,
};

// The stream targets of the ST_ keywords.
enum : uint32_t {
  kST_Position = 0,
  kST_Normal = 1,
  kST_TexCoord1f = 2,
  kST_TexCoord2f = 3,
  kST_Color4f = 4,
  kST_Color4ub = 5,
};

// The characters at which an effect-file token may begin.
inline constexpr char kEffectTokenStartChars[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz1234567890_</}";

class ZFX_API ZEffectTokenParser : public ZTokenParser {
 public:
  // Fills the keyword list and sets the token-start characters.
  ZEffectTokenParser();
  ~ZEffectTokenParser() override;

  // Adds the 523 keywords, in the order that decides between keywords of
  // equal text (the table has none).
  void InitMatchStrings() override;

  // The library's shared instance, made on the first call.
  static ZEffectTokenParser* GetSharedInstance();
  // Deletes the shared instance (the "ZEffectParser" module's cleanup).
  static HRESULT DeleteSharedInstance();
};
