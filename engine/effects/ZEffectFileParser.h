// ZEffectFileParser: reads an effect file (".zef", text) into a
// ZCustomShader that the caller supplies: its named parameters, its
// level-of-detail switch, the layouts of the data streams it consumes
// (ZDataStreamDeclarator), its vertex shaders (FUNCTION blocks assembled
// with D3DXAssembleShader) and its techniques with their passes, each
// technique written for one target platform.
//
// Five entry points choose what is taken from a file:
//   ParseEffectFileForExport     the stream declarations for building
//                                geometry (pure virtual ones left out); the
//                                first technique ends the reading
//   ParseEffectFileForImportD3D  vertex shaders, D3DTECHNIQUE (table
//                                passes) and TECHNIQUE (attribute passes)
//   ParseEffectFileForImportOgl  vertex shaders and TECHNIQUE
//   ParseEffectFileForImportPS2  PS2 vertex shaders and the first of
//   ParseEffectFileForImportNGC  TECHNIQUE and PS2TECHNIQUE
// Each returns 0 or a failure and adds to the shader; nothing already in it
// is removed, and what a failing parse made before it failed stays.
//
// Every attribute technique is handed, once complete, to the attribute
// optimiser (a ZOptimizeAttributesAction made by class id, or the action
// given to Initialize), which shares equal attributes between its passes.
// Parse errors go to the ZFx unit's error log. A file over 16 MiB is no
// effect file: it is refused (E_OUTOFMEMORY) before anything is allocated.
//
// All parses use the library's one shared effect token parser: they must
// not overlap.
#pragma once

#include <cstdint>

#include "ZFxApi.h"
#include "ZString.h"
#include "win/types.h"

class ZCustomShader;
class ZTokenParser;
struct IZAction;

// The statement loop's message for a text it cannot read.
inline constexpr char kEffectParseErrorText[] = "Error parsing Effect File, (Reference 1)\n";

class ZFX_API ZEffectFileParser {
 public:
  // No shader, no token parser; makes the attribute optimiser by class id
  // (a warning, once, when the object manager cannot make it: the
  // techniques then keep their own attributes).
  ZEffectFileParser();
  // Releases the optimiser and any shader still held.
  ~ZEffectFileParser();
  ZEffectFileParser(const ZEffectFileParser&) = delete;
  ZEffectFileParser& operator=(const ZEffectFileParser&) = delete;

  // Uses this attribute optimiser from now on (an object that answers
  // IZAction; null for none): takes a reference to it and releases the old
  // one. E_NOINTERFACE, with the old one kept, for an object that is no
  // action.
  HRESULT Initialize(IUnknown* optimiser);

  HRESULT ParseEffectFileForExport(const char* path, ZCustomShader* shader);
  HRESULT ParseEffectFileForImportD3D(const ZString& path, ZCustomShader* shader);
  HRESULT ParseEffectFileForImportOgl(const ZString& path, ZCustomShader* shader);
  HRESULT ParseEffectFileForImportPS2(const ZString& path, ZCustomShader* shader);
  HRESULT ParseEffectFileForImportNGC(const ZString& path, ZCustomShader* shader);

  // The optimiser in use (no reference), or null.
  IZAction* GetAttributeOptimiser() const { return m_pOptimiser; }

  enum class Target : uint32_t { kExport, kD3D, kOgl, kPS2, kNGC };

 private:
  HRESULT Parse(const char* path, ZCustomShader* shader, Target target);

  ZCustomShader* m_pShader;  // held while a parse runs, kept after a failure
  IZAction* m_pOptimiser;
  ZTokenParser* m_pTokenParser;  // the shared parser while a parse runs
};
