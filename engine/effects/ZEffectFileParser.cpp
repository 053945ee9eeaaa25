/*
 * Reads an effect file whole, tokenises it with the shared effect token parser and fills a custom
 * shader with what one target needs: parameter codes, the LOD switch code, stream declarators with
 * their byte layout, vertex shaders assembled into function words with a built declaration, and
 * techniques whose passes are either state tables or attribute lists. ZEffectFileParser::Parse
 * holds a reference to the shader while an EffectReader runs the statement loop. Each statement
 * method leaves the token parser so that Run's next read starts the next statement. Word tokens
 * carry text that the reader frees itself (Drop, ReadWord). The attribute optimiser, found in the
 * object registry or set by Initialize, merges equal attributes after each attribute-pass
 * technique.
 */
#include "ZEffectFileParser.h"

#include <cctype>
#include <cstring>
#include <string>

#include "IZOptimizeAttributesAction.h"
#include "IZStream.h"
#include "IZuvmo.h"
#include "ZAction.h"
#include "ZAttribute.h"
#include "ZCustomShader.h"
#include "ZEffectTokenParser.h"
#include "ZFile.h"
#include "ZFxUnit.h"
#include "ZTechnique.h"
#include "ZTextureStage.h"
#include "ZuvLog.h"
#include "ZuvMemory.h"
#include "ZuvPtr.h"
#include "win/d3dx8.h"

namespace {

using Target = ZEffectFileParser::Target;

// The Direct3D 8 vertex-declaration tokens a declaration is built from.
constexpr uint32_t kStreamDataToken = 0x40000000;  // a register's data type and register
constexpr uint32_t kStreamToken = 0x20000000;      // "the following registers come from stream n"
constexpr uint32_t kEndToken = 0xFFFFFFFF;
// The usage bit of software vertex processing.
constexpr uint32_t kSoftwareProcessingFlag = 0x10;
// The semantic of a component whose data a procedural method makes.
constexpr uint32_t kProceduralSemantic = 0x7FFFFFFF;
// A component's mask bit needs k below 32, and its offset must fit a byte.
constexpr uint32_t kMaxComponents = 32;
constexpr uint32_t kMaxComponentOffset = 255;

// The size in bytes of each vertex-declaration data type (FLOAT1 to SHORT4).
uint32_t DataTypeSize(uint32_t type) {
  switch (type) {
    case D3DVSDT_FLOAT1: return 4;
    case D3DVSDT_FLOAT2: return 8;
    case D3DVSDT_FLOAT3: return 12;
    case D3DVSDT_FLOAT4: return 16;
    case D3DVSDT_D3DCOLOR: return 4;
    case D3DVSDT_UBYTE4: return 4;
    case D3DVSDT_SHORT2: return 4;
    case D3DVSDT_SHORT4: return 8;
    default: return 0;
  }
}

// The semantic a FROM source names, as written.
uint32_t SourceSemantic(const char* source) {
  static const struct {
    const char* name;
    uint32_t semantic;
  } kSources[] = {{"position", 0}, {"normal", 3}, {"uv0", 7}, {"color", 5}, {"specular", 6}};
  for (const auto& entry : kSources)
    if (std::strcmp(source, entry.name) == 0) return entry.semantic;
  // A name not in the table, including any spelling with capitals, gives 0xFFFFFFFF, which equals
  // neither POSITION nor NORMAL, so the component sets no mask bit.
  return 0xFFFFFFFFu;
}

// Float tokens arrive as their 32-bit pattern; memcpy turns the bits into a float without breaking
// aliasing rules.
float FloatOfBits(uint32_t bits) {
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// An assembler buffer released when it goes.
class HeldBuffer {
 public:
  HeldBuffer() = default;
  ~HeldBuffer() { Reset(); }
  HeldBuffer(const HeldBuffer&) = delete;
  HeldBuffer& operator=(const HeldBuffer&) = delete;

  // Releases any buffer held before the address is handed out, so reusing a HeldBuffer as an
  // out-parameter does not leak the old one.
  ID3DXBuffer** Out() {
    Reset();
    return &m_p;
  }
  // Moves ownership: other is left empty and this object's old buffer is released first.
  void Take(HeldBuffer& other) {
    Reset();
    m_p = other.m_p;
    other.m_p = nullptr;
  }
  void Reset() {
    if (m_p) m_p->Release();
    m_p = nullptr;
  }
  // The byte size divided by 4, rounded down; 0 when nothing is held.
  uint32_t WordCount() const { return m_p ? m_p->GetBufferSize() / 4 : 0; }
  const void* Data() const { return m_p ? m_p->GetBufferPointer() : nullptr; }

 private:
  ID3DXBuffer* m_p = nullptr;
};

// One parse of one file's text, over the shared token parser.
class EffectReader {
 public:
  // Holds references only: the token parser is the shared instance, and the shader stays alive
  // through the reference Parse takes. The optimiser may be null.
  EffectReader(ZTokenParser& tokens, ZCustomShader* shader, IZAction* optimiser, Target target)
      : m_tokens(tokens), m_pShader(shader), m_pOptimiser(optimiser), m_target(target) {}

  // The statement loop, up to ENDFILE.
  HRESULT Run() {
    // Reads the first keyword. Any failure ends the loop and is returned as it stands.
    HRESULT hr = Next();
    while (SUCCEEDED(hr) && Type() != kEffectTokenEndFile) {
      hr = Statement();
      if (SUCCEEDED(hr)) hr = Next();
    }
    return hr;
  }

 private:
  // --- Reading tokens -------------------------------------------------------------

  // A text the parser cannot read: the error line, and E_FAIL.
  static HRESULT Fail() {
    // Every parse error logs the same line, whatever token caused it.
    LogErrorStream() << kEffectParseErrorText;
    return E_FAIL;
  }
  // The token parser's own failure code is replaced by E_FAIL once the error line is logged.
  HRESULT Next() { return SUCCEEDED(m_tokens.GetToken()) ? S_OK : Fail(); }
  HRESULT NextAs(uint32_t kind) {
    // SetNextTokenType tells the parser how to read the next token, so a code, word or number is
    // not taken for a keyword.
    m_tokens.SetNextTokenType(kind);
    return Next();
  }
  uint32_t Type() const { return m_tokens.ThisTokenType(); }
  uint32_t Value() const { return m_tokens.ThisToken(); }

  // Reads a value of the given kind into *out.
  HRESULT ReadAs(uint32_t kind, uint32_t* out) {
    // The value is copied before Drop frees a word's text. A failed read is still dropped and
    // leaves *out unchanged.
    HRESULT hr = NextAs(kind);
    if (SUCCEEDED(hr)) *out = Value();
    Drop();
    return hr;
  }
  HRESULT ReadCode(uint32_t* out) { return ReadAs(kTokenKindCode, out); }
  // A word read as the next token; the caller owns it.
  HRESULT ReadWord(std::string* out) {
    // A token without text is read as the empty string. The token is deleted once it is copied, so
    // the caller never frees it.
    HRESULT hr = NextAs(kTokenKindWord);
    if (FAILED(hr)) return hr;
    const char* word = m_tokens.ThisTokenString();
    *out = word ? word : "";
    m_tokens.DeleteThisToken();
    return S_OK;
  }
  // Frees the word of a word token that is not kept.
  void Drop() {
    // Only word tokens carry allocated text. Other kinds need nothing freed.
    if (Type() == kTokenTypeWord) m_tokens.DeleteThisToken();
  }
  // Reads the token after a skipped keyword and drops it.
  HRESULT SkipOne() {
    HRESULT hr = Next();
    Drop();
    return hr;
  }
  // A block end (END or "}") forces a code on the next read; blocks whose
  // end needs none take their own code when it follows, and otherwise
  // read the next statement as a keyword.
  void SkipOptionalCode(uint32_t code) {
    // Example: after a stream block "END" followed by the keyword PARAMETER, the code read fails
    // or differs, UndoGet puts it back, and Run's next read takes PARAMETER as a keyword.
    m_tokens.SetNextTokenType(kTokenKindCode);
    if (FAILED(m_tokens.GetToken()) || Value() != code) m_tokens.UndoGet();
    m_tokens.SetNextTokenType(kTokenKindKeyword);
  }
  // Skips text up to and including the delimiter.
  HRESULT SkipPast(const char* delimiter) {
    // The skipped text comes back as a token, which is deleted unused.
    if (FAILED(m_tokens.GetStringUpToAndSkip(delimiter))) return Fail();
    m_tokens.DeleteThisToken();
    return S_OK;
  }

  // --- Statements -----------------------------------------------------------------

  HRESULT Statement() {
    switch (Type()) {
      case kEffectTokenParameter: return Parameter();
      case kEffectTokenLodSwitch: {
        uint32_t code = 0;
        HRESULT hr = ReadCode(&code);
        // The code is stored only if it was read. A failed read ends the parse.
        if (SUCCEEDED(hr)) m_pShader->SetLODSwitchFourCC(code);
        return hr;
      }
      case kEffectTokenVertexStream: return StreamDeclarator(true);
      case kEffectTokenSystemStream: return StreamDeclarator(false);
      case kEffectTokenVertexShader: {
        // A nonzero value on the VERTEXSHADER token marks the PS2 kind. PS2 and NGC take that
        // kind, D3D and OGL the other, and the export target takes neither, so every shader is
        // skipped when exporting.
        const bool ps2 = Value() != 0;
        const bool wanted = ps2 ? (m_target == Target::kPS2 || m_target == Target::kNGC)
                                : (m_target == Target::kD3D || m_target == Target::kOgl);
        // A skipped shader is skipped as text up to its closing "}".
        return wanted ? VertexShader() : SkipPast("}");
      }
      case kEffectTokenD3DTechnique:
      case kEffectTokenTechnique:
      case kEffectTokenPs2Technique: return TechniqueStatement();
      default:
        // Any other keyword goes together with the one token after it.
        Drop();
        return SkipOne();
    }
  }

  // Imports keep each code once. Export appends duplicates as well. Names and values are parallel
  // arrays, and every value starts at 0.
  HRESULT Parameter() {
    uint32_t code = 0;
    HRESULT hr = ReadCode(&code);
    if (FAILED(hr)) return hr;
    if (m_target != Target::kExport) {
      for (uint32_t listed : m_pShader->m_ParameterNames)
        if (listed == code) return S_OK;
    }
    m_pShader->m_ParameterNames.Append(code);
    m_pShader->m_ParameterValues.Append(0u);
    return S_OK;
  }

  HRESULT TechniqueStatement() {
    const uint32_t type = Type();
    // GetStringUpTo leaves "endfile" unread, so Run's next read meets ENDFILE and the loop ends.
    if (m_target == Target::kExport) {
      // The techniques are the importers' business: the rest of the file
      // goes unread.
      if (FAILED(m_tokens.GetStringUpTo("endfile"))) return Fail();
      m_tokens.DeleteThisToken();
      return S_OK;
    }
    bool parse = false;
    bool table = false;
    // D3D parses D3DTECHNIQUE as table passes and TECHNIQUE as attribute passes, and skips
    // PS2TECHNIQUE. OGL parses only TECHNIQUE. PS2 and NGC never take D3DTECHNIQUE and take at
    // most one of the others.
    switch (m_target) {
      case Target::kD3D:
        parse = type != kEffectTokenPs2Technique;
        table = type == kEffectTokenD3DTechnique;
        break;
      case Target::kOgl: parse = type == kEffectTokenTechnique; break;
      default:
        // The first of TECHNIQUE and PS2TECHNIQUE, whichever comes first.
        parse = type != kEffectTokenD3DTechnique && !m_tookConsoleTechnique;
        if (parse) m_tookConsoleTechnique = true;
        break;
    }
    return parse ? Technique(table) : SkipTechnique();
  }

  // Skips to the END that repeats the technique's code.
  HRESULT SkipTechnique() {
    uint32_t code = 0;
    HRESULT hr = ReadCode(&code);
    if (FAILED(hr)) return hr;
    for (;;) {
      hr = SkipPast("END");
      if (FAILED(hr)) return hr;
      uint32_t end = 0;
      hr = ReadCode(&end);
      if (FAILED(hr)) return hr;
      if (end == code) return S_OK;
    }
  }

  // --- Stream declarators ---------------------------------------------------------

  HRESULT StreamDeclarator(bool vertex) {
    // The declarator's own code. It is also the code that SkipOptionalCode accepts after END.
    uint32_t code = 0;
    HRESULT hr = ReadCode(&code);
    if (FAILED(hr)) return hr;
    ZuvPtr<ZDataStreamDeclarator> declarator = ZuvCreateContainer<ZDataStreamDeclarator>();
    if (!declarator) return E_OUTOFMEMORY;
    // System streams get type 0.
    declarator->SetType(vertex ? kDataStreamTypeVertex : 0);
    declarator->SetFourCC(code);

    Layout layout;
    // Set after a component line, because ComponentLine returns with the following token already
    // read.
    bool pending = false;  // the token in hand starts the next line
    for (;;) {
      if (!pending) {
        hr = Next();
        if (FAILED(hr)) return hr;
      }
      pending = false;
      switch (Type()) {
        case kEffectTokenEnd: {
          // The stride is the sum of the component sizes, kept to 16 bits. allVirtual stays true
          // when there is no component or every component is virtual.
          declarator->SetStride(static_cast<uint16_t>(layout.offset));
          declarator->SetPureVirtual(layout.allVirtual);
          declarator->SetComponentTranslationMask(layout.translationMask);
          declarator->SetComponentRotationMask(layout.rotationMask);
          declarator->SetFVF(layout.fvf);
          // Export leaves out pure-virtual declarators, including empty ones. Imports keep every
          // declarator.
          if (m_target != Target::kExport || !layout.allVirtual)
            m_pShader->m_DataStreamDecl.Append(declarator.Get());
          SkipOptionalCode(code);
          return S_OK;
        }
        case kEffectTokenFvf:
          hr = FvfLine(code, &layout.fvf);
          break;
        case kEffectTokenDataType:
          hr = ComponentLine(declarator, &layout);
          pending = true;
          break;
        default:
          // Any other token in a stream block fails the whole parse.
          Drop();
          return Fail();
      }
      if (FAILED(hr)) return hr;
    }
  }

  // offset is the next component's byte offset, and the stride once the block ends. count is the
  // number of components. Mask bit k belongs to component k.
  struct Layout {
    uint32_t offset = 0;
    uint32_t count = 0;
    uint32_t translationMask = 0;
    uint32_t rotationMask = 0;
    uint32_t fvf = 0;
    bool allVirtual = true;
  };

  // ORs the flag tokens together until END, so repeated or split FVF lines add to one value.
  HRESULT FvfLine(uint32_t code, uint32_t* fvf) {
    for (;;) {
      HRESULT hr = Next();
      if (FAILED(hr)) return hr;
      if (Type() == kEffectTokenEnd) break;
      if (Type() != kEffectTokenFvfFlag) {
        Drop();
        return Fail();
      }
      *fvf |= Value();
    }
    SkipOptionalCode(code);
    return S_OK;
  }

  // A data type, a register, then optionally PROCEDURAL word, FROM word,
  // CLONE word word and LABEL code, in this order. Returns with the token
  // after the line in hand.
  HRESULT ComponentLine(ZDataStreamDeclarator* declarator, Layout* layout) {
    // The data type comes from the DATATYPE token's value and the register from the register
    // token.
    const uint32_t dataType = Value();
    HRESULT hr = Next();
    if (FAILED(hr)) return hr;
    if (Type() != kEffectTokenRegister) {
      Drop();
      return Fail();
    }
    const uint32_t element = Value();
    const uint32_t k = layout->count;
    // Checked before the component is added. Example: with FLOAT4 components the 17th starts at
    // offset 256 and fails, while a component starting at 252 is still accepted.
    if (k >= kMaxComponents || layout->offset > kMaxComponentOffset) return Fail();

    // Starts as the register. PROCEDURAL, then FROM, then CLONE may follow in that order, and a
    // later one overrides an earlier one. Example: "PROCEDURAL m FROM normal" ends with semantic
    // 3, not virtual, method "m" and source "normal".
    uint32_t semantic = element;
    bool isVirtual = false;
    std::string method;
    std::string source;
    uint32_t label = 0;
    hr = Next();
    if (SUCCEEDED(hr) && Type() == kEffectTokenProcedural) {
      hr = ReadWord(&method);
      semantic = kProceduralSemantic;
      isVirtual = true;
      if (SUCCEEDED(hr)) hr = Next();
    }
    if (SUCCEEDED(hr) && Type() == kEffectTokenFrom) {
      std::string word;
      hr = ReadWord(&word);
      semantic = SourceSemantic(word.c_str());
      for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      source = word;
      isVirtual = false;
      if (SUCCEEDED(hr)) hr = Next();
    }
    if (SUCCEEDED(hr) && Type() == kEffectTokenClone) {
      std::string stream;
      std::string component;
      hr = ReadWord(&stream);
      if (SUCCEEDED(hr)) hr = ReadWord(&component);
      // Replaces any FROM source. Example: the words "VS01" and "UV" give "Z_CLONEVS01UV".
      source = "Z_CLONE" + stream + component;
      isVirtual = true;
      if (SUCCEEDED(hr)) hr = Next();
    }
    if (SUCCEEDED(hr) && Type() == kEffectTokenLabel) {
      hr = ReadCode(&label);
      if (SUCCEEDED(hr)) hr = Next();
    }
    // A failure leaves the declarator unchanged and fails the parse.
    if (FAILED(hr)) return hr;

    // These five arrays grow together, one entry per component k. The bounds offset follows the
    // register, not the semantic, and the last position register read sets it.
    declarator->m_ComponentOffset.Append(static_cast<uint8_t>(layout->offset));
    if (element == D3DVSDE_POSITION) declarator->SetBoundsComponentOffset(layout->offset);
    // Example: type FLOAT3 (2) on register 0 gives kStreamDataToken | 0x20000.
    declarator->m_Format.Append(kStreamDataToken | (dataType << 16) | element);
    declarator->m_Method.Append(ZString(method.c_str()));
    declarator->m_Source.Append(ZString(source.c_str()));
    declarator->m_ComponentFourCC.Append(label);
    layout->offset += DataTypeSize(dataType);
    // Example: a third component (k = 2) read FROM normal sets bit 4 of rotationMask only.
    if (semantic == D3DVSDE_POSITION) layout->translationMask |= 1u << k;
    if (semantic == D3DVSDE_POSITION || semantic == D3DVSDE_NORMAL)
      layout->rotationMask |= 1u << k;
    if (!isVirtual) layout->allVirtual = false;
    layout->count = k + 1;
    return S_OK;
  }

  // --- Vertex shaders -------------------------------------------------------------

  HRESULT VertexShader() {
    uint32_t code = 0;
    HRESULT hr = ReadCode(&code);
    if (FAILED(hr)) return hr;
    // The shader is appended before its body is read, so a failure later in the block leaves it in
    // the shader.
    ZuvPtr<ZVertexShader> shader = ZuvCreateContainer<ZVertexShader>();
    if (!shader) return E_OUTOFMEMORY;
    shader->SetFourCC(code);
    m_pShader->m_VertexShaders.Append(shader.Get());

    HeldBuffer constants;
    HeldBuffer function;
    for (;;) {
      hr = Next();
      if (FAILED(hr)) return hr;
      switch (Type()) {
        case kEffectTokenStream: {
          uint32_t stream = 0;
          hr = ReadCode(&stream);
          if (FAILED(hr)) return hr;
          // Three parallel arrays. A STREAM line stores component 0 and target 0, which is how
          // IsStreamEntry tells it from a STREAMTARGET line.
          shader->m_StreamFourCCs.Append(stream);
          shader->m_StreamCompFourCCs.Append(0u);
          shader->m_StreamTargets.Append(0u);
          break;
        }
        case kEffectTokenStreamTarget: {
          // The target comes from the STREAMTARGET token's value, and the stream and component
          // codes follow it.
          const uint32_t target = Value();
          uint32_t stream = 0;
          uint32_t component = 0;
          hr = ReadCode(&stream);
          if (SUCCEEDED(hr)) hr = ReadCode(&component);
          if (FAILED(hr)) return hr;
          shader->m_StreamTargets.Append(target);
          shader->m_StreamFourCCs.Append(stream);
          shader->m_StreamCompFourCCs.Append(component);
          break;
        }
        case kEffectTokenSoftwareProcessing:
          // Nothing follows the flag: the next line is read as a statement.
          shader->SetFlags(kSoftwareProcessingFlag);
          m_tokens.SetNextTokenType(kTokenKindKeyword);
          break;
        case kEffectTokenFunction:
          // A later FUNCTION replaces the constants and function words of an earlier one.
          hr = Assemble(shader, &constants, &function);
          if (FAILED(hr)) return hr;
          break;
        case kEffectTokenEnd:
          // Uses the constants of the last FUNCTION and only the declarators read so far, so a
          // stream must be declared before the shader that names it.
          BuildDeclaration(shader, constants);
          SkipOptionalCode(code);
          return S_OK;
        default:
          Drop();
          return Fail();
      }
    }
  }

  // The text up to ENDFUNCTION through the vs.1.x assembler; Function gets
  // the compiled words. The assembler's own result on failure.
  HRESULT Assemble(ZVertexShader* shader, HeldBuffer* constants, HeldBuffer* function) {
    // The text between FUNCTION and ENDFUNCTION is handed to the assembler with flags 0. The error
    // buffer is released unread.
    if (FAILED(m_tokens.GetStringUpToAndSkip("ENDFUNCTION"))) return Fail();
    const char* text = m_tokens.ThisTokenString();
    const UINT length = text ? static_cast<UINT>(std::strlen(text)) : 0;
    HeldBuffer newConstants;
    HeldBuffer newFunction;
    HeldBuffer errors;
    HRESULT hr = D3DXAssembleShader(text ? text : "", length, 0, newConstants.Out(),
                                    newFunction.Out(), errors.Out());
    m_tokens.DeleteThisToken();
    // On failure the earlier constants and function buffers are kept, and the parse ends with the
    // assembler's result.
    if (FAILED(hr)) return hr;
    constants->Take(newConstants);
    function->Take(newFunction);
    const uint32_t words = function->WordCount();
    // Function is sized to exactly the assembled word count and filled from the buffer.
    uint32_t* out = shader->m_Function.Edit(words, kZMFDiscard);
    if (words) std::memcpy(out, function->Data(), words * sizeof(uint32_t));
    return S_OK;
  }

  // The constant tokens, then per STREAM entry a stream token and the
  // Format entries of the stream's declarator, then the end token.
  void BuildDeclaration(ZVertexShader* shader, const HeldBuffer& constants) {
    const uint32_t constantWords = constants.WordCount();
    // Example: 3 constant words and two stream entries whose declarators hold 2 and 1 formats give
    // 3 + (1+2) + (1+1) + 1 = 9 words. The same filter drives both loops, so the words written
    // match the count.
    uint32_t count = constantWords + 1;
    const uint32_t entries = shader->m_StreamFourCCs.GetCount();
    for (uint32_t i = 0; i < entries; ++i) {
      if (!IsStreamEntry(shader, i)) continue;
      const ZDataStreamDeclarator* declarator = DeclaratorOf(shader->m_StreamFourCCs[i]);
      count += 1 + (declarator ? declarator->m_Format.GetCount() : 0);
    }
    uint32_t* out = shader->m_Declaration.Edit(count, kZMFDiscard);
    if (constantWords) std::memcpy(out, constants.Data(), constantWords * sizeof(uint32_t));
    out += constantWords;
    uint32_t stream = 0;
    for (uint32_t i = 0; i < entries; ++i) {
      if (!IsStreamEntry(shader, i)) continue;
      *out++ = kStreamToken | stream++;
      if (const ZDataStreamDeclarator* declarator = DeclaratorOf(shader->m_StreamFourCCs[i])) {
        for (uint32_t format : declarator->m_Format) *out++ = format;
      }
    }
    *out = kEndToken;
  }

  // A STREAM line leaves its component code 0.
  static bool IsStreamEntry(const ZVertexShader* shader, uint32_t i) {
    // Checked against the component array, which grows together with the code array.
    return i < shader->m_StreamCompFourCCs.GetCount() && shader->m_StreamCompFourCCs[i] == 0;
  }

  // The first declarator of the shader read so far with that code.
  const ZDataStreamDeclarator* DeclaratorOf(uint32_t code) const {
    // Null entries are passed over. When several declarators share a code, the first one read
    // wins.
    for (const ZDataStreamDeclarator* declarator : m_pShader->m_DataStreamDecl)
      if (declarator && declarator->GetFourCC() == code) return declarator;
    return nullptr;
  }

  // --- Techniques and passes --------------------------------------------------------

  // The code after END, compared with the block's.
  HRESULT BlockEnd(uint32_t code, const char* mismatch) {
    // A mismatch logs the caller's text instead of the general parse error.
    uint32_t end = 0;
    HRESULT hr = ReadCode(&end);
    if (FAILED(hr)) return hr;
    if (end == code) return S_OK;
    LogErrorStream() << mismatch;
    return E_FAIL;
  }

  HRESULT Technique(bool table) {
    uint32_t code = 0;
    HRESULT hr = ReadCode(&code);
    if (FAILED(hr)) return hr;
    ZuvPtr<ZTechnique> technique = ZuvCreateContainer<ZTechnique>();
    if (!technique) return E_OUTOFMEMORY;
    technique->SetFourCC(code);
    m_pShader->m_Techniques.Append(technique.Get());

    hr = Next();
    if (FAILED(hr)) return hr;
    // LODVALID with an integer must directly follow the technique's code. Anything else fails the
    // parse.
    if (Type() != kEffectTokenLodValid) {
      Drop();
      return Fail();
    }
    uint32_t lodValid = 0;
    hr = ReadAs(kTokenKindInteger, &lodValid);
    if (FAILED(hr)) return hr;
    technique->SetLODValid(lodValid);

    for (;;) {
      hr = Next();
      if (FAILED(hr)) return hr;
      uint32_t stream = 0;
      switch (Type()) {
        case kEffectTokenEnd:
          hr = BlockEnd(code, "END <name> does not match TECHNIQUE <name>\n");
          if (FAILED(hr)) return hr;
          // Equal attributes of the passes become shared ones.
          if (!table && m_pOptimiser) m_pOptimiser->Apply(technique.Get());
          return S_OK;
        case kEffectTokenUseStream:
          hr = ReadCode(&stream);
          // Recorded for both kinds of technique.
          if (SUCCEEDED(hr)) technique->m_RequiredStreamFourCCs.Append(stream);
          break;
        case kEffectTokenInvalidate:
          hr = ReadCode(&stream);
          // The code is read either way, so it is consumed, but it is recorded only for
          // attribute-pass techniques.
          if (SUCCEEDED(hr) && !table) technique->m_InvalidateOther.Append(stream);
          break;
        case kEffectTokenPass:
          hr = table ? TablePass(technique) : AttrPass(technique);
          break;
        default:
          Drop();
          // An unknown keyword goes together with the one token after it, as at file level.
          hr = SkipOne();
          break;
      }
      if (FAILED(hr)) return hr;
    }
  }

  // The lines both kinds of pass have: VERTEXSHADER code and SETPARAMETER
  // code code. S_FALSE when the token is neither.
  HRESULT CommonPassLine(ZPass* pass) {
    uint32_t first = 0;
    uint32_t second = 0;
    // S_FALSE tells the caller the token is not a common line and is still in hand for it to
    // handle or drop.
    HRESULT hr = S_FALSE;
    if (Type() == kEffectTokenVertexShader) {
      hr = ReadCode(&first);
      if (SUCCEEDED(hr)) pass->SetVertexShaderFourCC(first);
    } else if (Type() == kEffectTokenSetParameter) {
      hr = ReadCode(&first);
      if (SUCCEEDED(hr)) hr = ReadCode(&second);
      if (SUCCEEDED(hr)) {
        pass->m_SetParameterFourCCs.Append(first);
        pass->m_SetParameterValues.Append(second);
      }
    }
    return hr;
  }

  HRESULT TablePass(ZTechnique* technique) {
    uint32_t code = 0;
    HRESULT hr = ReadCode(&code);
    if (FAILED(hr)) return hr;
    ZuvPtr<ZTablePass> pass = ZuvCreateContainer<ZTablePass>();
    if (!pass) return E_OUTOFMEMORY;
    pass->SetFourCC(code);
    technique->m_Passes.Append(pass.Get());

    for (;;) {
      hr = Next();
      if (FAILED(hr)) return hr;
      const uint32_t type = Type();
      const uint32_t state = Value();
      // The index written on a state keyword. Render states ignore it. Texture stages store it in
      // a byte, so a stage above 255 fails.
      const uint32_t stage = m_tokens.ThisIndexValue();
      switch (type) {
        case kEffectTokenEnd: return BlockEnd(code, "END <name> does not match PASS <name>\n");
        case kEffectTokenRenderState:
        case kEffectTokenTextureStageState: {
          const bool renderState = type == kEffectTokenRenderState;
          if (!renderState && stage > 0xFF) return Fail();
          // The value as the state's keyword prescribes.
          hr = Next();
          if (FAILED(hr)) return hr;
          const uint32_t value = Value();
          // A code where the value belongs means a parameter supplies the value, so the record
          // goes to the parameter arrays.
          const bool parameter = m_tokens.IsCodeToken();
          Drop();
          // Types 1, 2 and 3 as passed here mark a render state, SETTEXTURE and a texture stage
          // state. Render states always store index 0.
          AddOperation(pass, renderState ? 1 : 3, state, value,
                       renderState ? 0 : static_cast<uint8_t>(stage), parameter);
          break;
        }
        case kEffectTokenSetTexture: {
          if (stage > 0xFF) return Fail();
          uint32_t texture = 0;
          hr = ReadCode(&texture);
          if (FAILED(hr)) return hr;
          // Always in the parameter arrays, because its value is a texture code.
          AddOperation(pass, 2, 0, texture, static_cast<uint8_t>(stage), true);
          break;
        }
        default:
          hr = CommonPassLine(pass);
          if (FAILED(hr)) return hr;
          // In a table pass an unknown line fails the parse, whereas an attribute pass drops it.
          if (hr == S_FALSE) {
            Drop();
            return Fail();
          }
          break;
      }
    }
  }

  // A record whose value named a parameter or a texture (a code) goes to
  // the parameter arrays, every other one to the plain arrays.
  static void AddOperation(ZTablePass* pass, uint8_t type, uint32_t p1, uint32_t p2,
                           uint8_t index, bool parameter) {
    // Each group's four arrays grow together, so one index gives one operation's type, both
    // operands and its stage.
    if (parameter) {
      pass->m_ParameterPassOpType.Append(type);
      pass->m_ParameterPassOpP1.Append(p1);
      pass->m_ParameterPassOpP2.Append(p2);
      pass->m_ParameterPassOpIndex.Append(index);
    } else {
      pass->m_PassOpType.Append(type);
      pass->m_PassOpP1.Append(p1);
      pass->m_PassOpP2.Append(p2);
      pass->m_PassOpIndex.Append(index);
    }
  }

  HRESULT AttrPass(ZTechnique* technique) {
    uint32_t code = 0;
    HRESULT hr = ReadCode(&code);
    if (FAILED(hr)) return hr;
    ZuvPtr<ZAttrPass> pass = ZuvCreateContainer<ZAttrPass>();
    if (!pass) return E_OUTOFMEMORY;
    pass->SetFourCC(code);
    technique->m_Passes.Append(pass.Get());

    for (;;) {
      hr = Next();
      if (FAILED(hr)) return hr;
      if (Type() == kEffectTokenEnd) return BlockEnd(code, "END <name> does not match PASS <name>\n");
      if (Type() == kEffectTokenAttribute) {
        // The ATTRIBUTE token's value chooses the attribute kind.
        hr = AttributeStatement(pass, Value());
      } else {
        hr = CommonPassLine(pass);
        // Any other token is passed over.
        if (hr == S_FALSE) Drop();
      }
      if (FAILED(hr)) return hr;
    }
  }

  // --- Attribute statements ---------------------------------------------------------

  HRESULT ReadBool(bool* out) {
    uint32_t value = 0;
    // A failed read leaves the value 0, so *out is false.
    HRESULT hr = ReadAs(kTokenKindBoolean, &value);
    *out = value != 0;
    return hr;
  }
  HRESULT ReadFloat(float* out) {
    uint32_t bits = 0;
    HRESULT hr = ReadAs(kTokenKindFloat, &bits);
    *out = FloatOfBits(bits);
    return hr;
  }
  HRESULT ReadFloats(float* out, int n) {
    HRESULT hr = S_OK;
    // Stops at the first failure. Later entries keep what the caller put in them.
    for (int i = 0; i < n && SUCCEEDED(hr); ++i) hr = ReadFloat(&out[i]);
    return hr;
  }
  HRESULT ReadColor(ZColor4f* out) {
    float c[4] = {};
    // The four floats go to the colour in the order the file gives them.
    HRESULT hr = ReadFloats(c, 4);
    *out = ZColor4f(c[0], c[1], c[2], c[3]);
    return hr;
  }
  // A neutral enumeration (any keyword, or a "<" code) where the attribute
  // expects one.
  HRESULT ReadKeyword(uint32_t* out) { return ReadAs(kTokenKindKeyword, out); }

  template <class T, class Fill>
  HRESULT AddAttribute(ZAttrPass* pass, Fill fill) {
    ZuvPtr<T> attribute = ZuvCreateContainer<T>();
    if (!attribute) return E_OUTOFMEMORY;
    // On failure the attribute is not appended, and the ZuvPtr lets it go.
    HRESULT hr = fill(attribute.Get());
    if (FAILED(hr)) return hr;
    // Dirty, so that the state manager applies it; shareable, so that the
    // attribute optimiser may share it.
    attribute->SetFlags(attribute->GetFlags() | kContainerFlagDirty | kContainerFlagShared);
    pass->m_Attributes.Append(attribute.Get());
    return S_OK;
  }

  // An attribute of one field, read with the kind given.
  template <class T, class Set>
  HRESULT AddSingle(ZAttrPass* pass, uint32_t kind, Set set) {
    // set runs even after a failed read, but AddAttribute then discards the attribute.
    return AddAttribute<T>(pass, [this, kind, set](T* attribute) {
      uint32_t value = 0;
      HRESULT hr = ReadAs(kind, &value);
      set(attribute, value);
      return hr;
    });
  }

  template <class T>
  HRESULT ReadStageFields(T* stage) {
    bool enable = false;
    uint32_t texCoord = 0;
    uint32_t mipLevels = 0;
    float anisotropy = 0;
    uint32_t modes[5] = {};
    uint32_t texture = 0;
    // Field order: enable, texture coordinate index, maximum mip level, anisotropy, address modes
    // S and T, magnification, minification and mip filters, then the texture code. Nothing is set
    // unless every field is read.
    HRESULT hr = ReadBool(&enable);
    if (SUCCEEDED(hr)) hr = ReadAs(kTokenKindInteger, &texCoord);
    if (SUCCEEDED(hr)) hr = ReadAs(kTokenKindInteger, &mipLevels);
    if (SUCCEEDED(hr)) hr = ReadFloat(&anisotropy);
    for (uint32_t& mode : modes)
      if (SUCCEEDED(hr)) hr = ReadKeyword(&mode);
    if (SUCCEEDED(hr)) hr = ReadKeyword(&texture);
    if (FAILED(hr)) return hr;
    stage->SetEnable(enable);
    // Narrowed to a byte: an index of 300 is stored as 44.
    stage->SetTexCoordIndex(static_cast<uint8_t>(texCoord));
    stage->SetMaxMipMapLevel(static_cast<uint8_t>(mipLevels));
    stage->SetMaxAnisotropy(anisotropy);
    stage->SetAddressModeS(static_cast<AddressMode>(modes[0]));
    stage->SetAddressModeT(static_cast<AddressMode>(modes[1]));
    stage->SetMagFilter(static_cast<FilterMode>(modes[2]));
    stage->SetMinFilter(static_cast<FilterMode>(modes[3]));
    stage->SetMipFilter(static_cast<FilterMode>(modes[4]));
    stage->SetFourCC(texture);
    return S_OK;
  }

  // Texture stages go to TextureStages, without the attribute flags.
  template <class T, class Fill>
  HRESULT AddStage(ZAttrPass* pass, Fill fill) {
    ZuvPtr<T> stage = ZuvCreateContainer<T>();
    if (!stage) return E_OUTOFMEMORY;
    // Stages are kept apart from Attributes and get neither the dirty nor the shared flag.
    HRESULT hr = fill(stage.Get());
    if (FAILED(hr)) return hr;
    pass->m_TextureStages.Append(stage.Get());
    return S_OK;
  }

  HRESULT AttributeStatement(ZAttrPass* pass, uint32_t which) {
    switch (which) {
      case kEffectAttrAlphaTest:
        // Each case reads its fields in file order. The setters run even after a failed read,
        // because AddAttribute discards the attribute then.
        return AddAttribute<ZAlphaTest>(pass, [this](ZAlphaTest* a) {
          bool enable = false;
          uint32_t compare = 0;
          float ref = 0;
          HRESULT hr = ReadBool(&enable);
          if (SUCCEEDED(hr)) hr = ReadKeyword(&compare);
          if (SUCCEEDED(hr)) hr = ReadFloat(&ref);
          a->SetEnable(enable);
          a->SetCompareFunction(static_cast<CompareFunction>(compare));
          a->SetRefValue(ref);
          return hr;
        });
      case kEffectAttrStencilTest:
        // Reads enable, compare function, fail, depth-pass and depth-fail operations, an integer
        // reference and a hex mask. Both numbers are cut to 8 bits, so a mask of 0x1FF is stored
        // as 0xFF.
        return AddAttribute<ZStencilTest>(pass, [this](ZStencilTest* a) {
          bool enable = false;
          uint32_t v[4] = {};
          uint32_t ref = 0;
          uint32_t mask = 0;
          HRESULT hr = ReadBool(&enable);
          for (uint32_t& value : v)
            if (SUCCEEDED(hr)) hr = ReadKeyword(&value);
          if (SUCCEEDED(hr)) hr = ReadAs(kTokenKindInteger, &ref);
          if (SUCCEEDED(hr)) hr = ReadAs(kTokenKindHex, &mask);
          a->SetEnable(enable);
          a->SetCompareFunction(static_cast<CompareFunction>(v[0]));
          a->SetFailOp(static_cast<StencilOp>(v[1]));
          a->SetDepthPassOp(static_cast<StencilOp>(v[2]));
          a->SetDepthFailOp(static_cast<StencilOp>(v[3]));
          a->SetRefValue(static_cast<uint8_t>(ref));
          a->SetTestMask(static_cast<uint8_t>(mask));
          return hr;
        });
      case kEffectAttrDepthTest:
        // Reads enable, compare function, then the near and far depth values.
        return AddAttribute<ZDepthTest>(pass, [this](ZDepthTest* a) {
          bool enable = false;
          uint32_t compare = 0;
          float z[2] = {};
          HRESULT hr = ReadBool(&enable);
          if (SUCCEEDED(hr)) hr = ReadKeyword(&compare);
          if (SUCCEEDED(hr)) hr = ReadFloats(z, 2);
          a->SetEnable(enable);
          a->SetCompareFunction(static_cast<CompareFunction>(compare));
          a->SetNearZ(z[0]);
          a->SetFarZ(z[1]);
          return hr;
        });
      case kEffectAttrZBufferWriteEnable:
        return AddSingle<ZZBufferWriteEnable>(pass, kTokenKindBoolean,
                                              [](ZZBufferWriteEnable* a, uint32_t v) {
                                                a->SetEnable(v != 0);
                                              });
      case kEffectAttrShadeMode:
        return AddSingle<ZShadeMode>(pass, kTokenKindKeyword, [](ZShadeMode* a, uint32_t v) {
          a->SetShadeMode(static_cast<ShadeMode>(v));
        });
      case kEffectAttrCullFace:
        return AddSingle<ZCullFace>(pass, kTokenKindKeyword, [](ZCullFace* a, uint32_t v) {
          a->SetCullMode(static_cast<CullMode>(v));
        });
      case kEffectAttrFillMode:
        return AddSingle<ZFillMode>(pass, kTokenKindKeyword, [](ZFillMode* a, uint32_t v) {
          a->SetFillMode(static_cast<FillMode>(v));
        });
      case kEffectAttrPointSize:
        return AddSingle<ZPointSize>(pass, kTokenKindFloat, [](ZPointSize* a, uint32_t v) {
          a->SetPointSize(FloatOfBits(v));
        });
      case kEffectAttrLineWidth:
        return AddSingle<ZLineWidth>(pass, kTokenKindFloat, [](ZLineWidth* a, uint32_t v) {
          a->SetLineWidth(FloatOfBits(v));
        });
      case kEffectAttrLineStipple:
        // Reads an integer repeat and a hex pattern, each cut to 16 bits.
        return AddAttribute<ZLineStipple>(pass, [this](ZLineStipple* a) {
          uint32_t repeat = 0;
          uint32_t pattern = 0;
          HRESULT hr = ReadAs(kTokenKindInteger, &repeat);
          if (SUCCEEDED(hr)) hr = ReadAs(kTokenKindHex, &pattern);
          a->SetRepeatFactor(static_cast<uint16_t>(repeat));
          a->SetPattern(static_cast<uint16_t>(pattern));
          return hr;
        });
      case kEffectAttrLightingEnable:
        // Three booleans in the order enable, two-sided, local viewer, then the normalize keyword
        // and a four-float ambient colour.
        return AddAttribute<ZLightingEnable>(pass, [this](ZLightingEnable* a) {
          bool flags[3] = {};
          uint32_t normalize = 0;
          ZColor4f ambient{0, 0, 0, 0};
          HRESULT hr = S_OK;
          for (bool& flag : flags)
            if (SUCCEEDED(hr)) hr = ReadBool(&flag);
          if (SUCCEEDED(hr)) hr = ReadKeyword(&normalize);
          if (SUCCEEDED(hr)) hr = ReadColor(&ambient);
          a->SetEnable(flags[0]);
          a->SetTwoSided(flags[1]);
          a->SetLocalViewer(flags[2]);
          a->SetNormalize(static_cast<NormalizeMode>(normalize));
          a->SetAmbientColor(ambient);
          return hr;
        });
      case kEffectAttrFog:
        // Reads enable, mode, a four-float colour, then start, end and density.
        return AddAttribute<ZFog>(pass, [this](ZFog* a) {
          bool enable = false;
          uint32_t mode = 0;
          ZColor4f color{0, 0, 0, 0};
          float range[3] = {};
          HRESULT hr = ReadBool(&enable);
          if (SUCCEEDED(hr)) hr = ReadKeyword(&mode);
          if (SUCCEEDED(hr)) hr = ReadColor(&color);
          if (SUCCEEDED(hr)) hr = ReadFloats(range, 3);
          a->SetEnable(enable);
          a->SetMode(static_cast<FogMode>(mode));
          a->SetColor(color);
          a->SetStart(range[0]);
          a->SetEnd(range[1]);
          a->SetDensity(range[2]);
          return hr;
        });
      case kEffectAttrBlendModeGL:
        // The source factor comes first, then the destination factor.
        return AddAttribute<ZBlendModeGL>(pass, [this](ZBlendModeGL* a) {
          uint32_t factors[2] = {};
          HRESULT hr = ReadKeyword(&factors[0]);
          if (SUCCEEDED(hr)) hr = ReadKeyword(&factors[1]);
          a->SetSourceFactor(static_cast<BlendFactor>(factors[0]));
          a->SetDestFactor(static_cast<BlendFactor>(factors[1]));
          return hr;
        });
      case kEffectAttrTextureStage:
        return AddStage<ZTextureStage>(pass, [this](ZTextureStage* s) { return ReadStageFields(s); });
      case kEffectAttrOglTextureStage:
        // The shared stage fields come first, then the blend keyword, one skipped token and the
        // blend colour.
        return AddStage<ZOglTextureStage>(pass, [this](ZOglTextureStage* s) {
          HRESULT hr = ReadStageFields(s);
          uint32_t blend = 0;
          ZColor4f color{0, 0, 0, 0};
          if (SUCCEEDED(hr)) hr = ReadKeyword(&blend);
          if (SUCCEEDED(hr)) hr = SkipOne();  // read and not used
          if (SUCCEEDED(hr)) hr = ReadColor(&color);
          s->SetBlend(static_cast<OglBlend>(blend));
          s->SetBlendColor(color);
          return hr;
        });
      default:
        // Z_SETTEXTURE: textures of attribute passes come from their stages.
        return S_OK;
    }
  }

  // The shared token parser; it outlives the reader.
  ZTokenParser& m_tokens;
  // Not owned: Parse holds the reference for the reader's whole life.
  ZCustomShader* m_pShader;
  // May be null, and then techniques keep their own attributes.
  IZAction* m_pOptimiser;
  Target m_target;
  // Set by the first TECHNIQUE or PS2TECHNIQUE that PS2 or NGC take, so later ones are skipped for
  // the rest of this file.
  bool m_tookConsoleTechnique = false;
};

// 16 << 20 is 16,777,216 bytes.
constexpr uint32_t kMaxEffectFileBytes = 16u << 20;

// The whole file as zero-terminated text in a temporary block; null with
// the failure in *result.
char* ReadWholeFile(const char* path, HRESULT* result) {
  // Opens, sizes, allocates size + 1, reads and closes the file. Any failure frees the block and
  // reports its result.
  ZFile file;
  HRESULT hr = file.Open(path, kZuvModeRead);
  if (FAILED(hr)) {
    *result = hr;
    return nullptr;
  }
  ZStreamStats stats{};
  hr = file.Stat(&stats);
  // An effect file is a text of a few hundred lines: a larger file is not
  // one, and nothing is allocated for it.
  if (SUCCEEDED(hr) && stats.size > kMaxEffectFileBytes) hr = E_OUTOFMEMORY;
  char* text = SUCCEEDED(hr) ? static_cast<char*>(ZuvAllocTemporary(size_t{stats.size} + 1))
                             : nullptr;
  if (SUCCEEDED(hr) && !text) hr = E_OUTOFMEMORY;
  uint32_t done = 0;
  // An empty file skips the read and gives a one-byte block holding just the terminator.
  if (SUCCEEDED(hr) && stats.size) hr = file.Read(text, stats.size, &done);
  file.Close();
  if (FAILED(hr)) {
    if (text) ZuvFreeTemporary(text);
    *result = hr;
    return nullptr;
  }
  // Ends the text where the read stopped, never past the block, so a short read gives a shorter
  // text.
  text[done <= stats.size ? done : stats.size] = '\0';
  *result = S_OK;
  return text;
}

// Process-wide, so the missing optimiser is reported once however many parsers are made.
bool c_warnedNoOptimiser = false;

}  // namespace

// ZuvPeekZuvmo may give null, and then no optimiser is created.
ZEffectFileParser::ZEffectFileParser()
    : m_pShader(nullptr), m_pOptimiser(nullptr), m_pTokenParser(nullptr) {
  // The scene library, which this library links, registers the optimiser.
  if (IZuvmo* zuvmo = ZuvPeekZuvmo())
    zuvmo->CreateInstance(CLSID_ZOptimizeAttributesAction, IID_IZAction,
                          reinterpret_cast<void**>(&m_pOptimiser));
  if (!m_pOptimiser && !c_warnedNoOptimiser) {
    c_warnedNoOptimiser = true;
    LogWarningStream() << "ZOptimizeAttributesAction is not available: effect-file techniques "
                          "keep their own attributes\n";
  }
}

ZEffectFileParser::~ZEffectFileParser() {
  // Also releases the shader a failed parse left held.
  if (m_pOptimiser) m_pOptimiser->Release();
  if (m_pShader) m_pShader->Release();
}

// A null optimiser clears the one held, so nothing is optimised. An object without IZAction
// returns E_NOINTERFACE and keeps the old optimiser.
HRESULT ZEffectFileParser::Initialize(IUnknown* optimiser) {
  IZAction* action = nullptr;
  if (optimiser) {
    HRESULT hr = optimiser->QueryInterface(IID_IZAction, reinterpret_cast<void**>(&action));
    if (FAILED(hr) || !action) return E_NOINTERFACE;
  }
  if (m_pOptimiser) m_pOptimiser->Release();
  // Takes over the reference that QueryInterface added.
  m_pOptimiser = action;
  return S_OK;
}

HRESULT ZEffectFileParser::ParseEffectFileForExport(const char* path, ZCustomShader* shader) {
  // Export takes a plain path, while the imports take a ZString and pass its text.
  return Parse(path, shader, Target::kExport);
}

HRESULT ZEffectFileParser::ParseEffectFileForImportD3D(const ZString& path,
                                                       ZCustomShader* shader) {
  return Parse(path.GetText(), shader, Target::kD3D);
}

HRESULT ZEffectFileParser::ParseEffectFileForImportOgl(const ZString& path,
                                                       ZCustomShader* shader) {
  return Parse(path.GetText(), shader, Target::kOgl);
}

HRESULT ZEffectFileParser::ParseEffectFileForImportPS2(const ZString& path,
                                                       ZCustomShader* shader) {
  return Parse(path.GetText(), shader, Target::kPS2);
}

HRESULT ZEffectFileParser::ParseEffectFileForImportNGC(const ZString& path,
                                                       ZCustomShader* shader) {
  return Parse(path.GetText(), shader, Target::kNGC);
}

HRESULT ZEffectFileParser::Parse(const char* path, ZCustomShader* shader, Target target) {
  // Null path or shader gives E_INVALIDARG, and a read failure returns before the held shader
  // changes.
  if (!path || !shader) return E_INVALIDARG;
  HRESULT hr = S_OK;
  char* text = ReadWholeFile(path, &hr);
  if (!text) return hr;

  m_pTokenParser = ZEffectTokenParser::GetSharedInstance();
  // The temporary block can be freed at once because the parser keeps its own copy.
  m_pTokenParser->Initialize(text);  // it keeps its own copy
  ZuvFreeTemporary(text);

  // The shader of an earlier failed parse is let go now.
  shader->AddRef();
  if (m_pShader) m_pShader->Release();
  m_pShader = shader;

  hr = EffectReader(*m_pTokenParser, shader, m_pOptimiser, target).Run();
  // Cleared so the object keeps no pointer to the shared parser between parses.
  m_pTokenParser = nullptr;
  // On failure the reference stays until the next Parse or the destructor, and whatever the reader
  // added stays in the shader.
  if (FAILED(hr)) return hr;
  m_pShader->Release();
  m_pShader = nullptr;
  return S_OK;
}
