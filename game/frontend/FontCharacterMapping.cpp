/*
 * Constant tables map a character code to a glyph, an accent glyph, a placement record and a page,
 * along with the linear lookups over them. The L and K helpers build rows for the Latin page and
 * the kana page. Every list is scanned from its start until the row whose glyph is kGlyphEnd, so
 * row order decides which row wins for a code. FindCharacterMapping tries the main list first,
 * then the extra list chosen by the current game language, and last the main list's code-0
 * fallback row.
 */
#include "frontend/FontCharacterMapping.h"

#include "app/GameServices.h"
#include "tasks/GameDataStore.h"

namespace {
// GetExtraMappingList tests this value before its 1-to-9 range, so 8 selects the Polish list
// rather than the standard one.
constexpr int kPolishLanguage = 8;
}  // namespace

// Rows point into this array by GlyphPlacementKind, so its entries must stay in enum order. The
// mirrored entry's x scales of -1 draw glyph 51 flipped for the backslash. The section entry
// shrinks the glyph and accent to 0.6 and lowers both by 0.3 cells.
const GlyphPlacement g_GlyphPlacements[kPlacementCount] = {
    {1.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f},      // standard
    {1.0f, 1.0f, 1.0f, 0.9f, 0.0f, 0.0f, 0.0f, 0.0f},      // short bar
    {-1.0f, 1.0f, -1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f},    // mirrored
    {-1.0f, -1.0f, -1.0f, -1.0f, 0.0f, 0.0f, 0.0f, 0.0f},  // upside down
    {0.5f, 0.5f, 0.5f, 0.5f, 0.0f, 0.0f, 0.0f, 0.0f},      // half
    {0.6f, 0.6f, 0.6f, 0.6f, 0.0f, 0.3f, 0.0f, 0.3f},      // section
    {1.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.35f, 0.05f},    // ogonek a
    {1.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.2f, 0.0f},      // ogonek e
};

namespace {
// An accent-less row holds 255, the same value GetKerningPair treats as "no glyph".
constexpr uint8_t kNoAccent = kGlyphNone;

// A row of page 0.
constexpr FontCharacterMapping L(char16_t code, uint8_t glyph, uint8_t accent = kNoAccent,
                                 GlyphPlacementKind placement = kPlacementStandard) {
  // Taking the address of a g_GlyphPlacements entry is a constant expression because the array has
  // static storage. The char16_t literal limits codes to 16 bits, which matches the uint16_t
  // field.
  return {static_cast<uint16_t>(code), glyph, accent, &g_GlyphPlacements[placement], kPageLatin};
}
// A row of page 4.
constexpr FontCharacterMapping K(char16_t code, uint8_t glyph, uint8_t accent = kNoAccent,
                                 GlyphPlacementKind placement = kPlacementStandard) {
  // This is the same as L but for the kana page. The glyph values index the 100-glyph kana table,
  // not the Latin one.
  return {static_cast<uint16_t>(code), glyph, accent, &g_GlyphPlacements[placement], kPageKana};
}
// The code-0 end row is never matched, because FindInMappingList checks the glyph for kGlyphEnd
// before it compares the code; a code-0 search therefore reaches the fallback row instead.
constexpr FontCharacterMapping kEndRow = {0, kGlyphEnd, kGlyphEnd, nullptr, kPageLatin};

// Accent glyphs of page 0.
constexpr uint8_t kDiaeresis = 53, kAcute = 54, kGrave = 55, kCircumflex = 56, kTilde = 57,
                  kRing = 58, kCedilla = 59, kOgonek = 60, kLStroke = 63, kEthBar = 46,
                  kOStroke = 51;
// Accent glyphs of page 4.
constexpr uint8_t kVoiced = 46, kHalfVoiced = 47;
// Kana glyphs of page 4 by syllable (katakana: the same + 50).
constexpr uint8_t kN = 0, kWa = 1, kWo = 2, kRa = 3, kRi = 4, kRu = 5, kRe = 6, kRo = 7, kYa = 8,
                  kYu = 9, kYo = 10, kMa = 11, kMi = 12, kMu = 13, kMe = 14, kMo = 15, kHa = 16,
                  kHi = 17, kFu = 18, kHe = 19, kHo = 20, kNa = 21, kNi = 22, kNu = 23, kNe = 24,
                  kNo = 25, kTa = 26, kChi = 27, kTsu = 28, kTe = 29, kTo = 30, kSa = 31,
                  kShi = 32, kSu = 33, kSe = 34, kSo = 35, kKa = 36, kKi = 37, kKu = 38, kKe = 39,
                  kKo = 40, kA = 41, kI = 42, kU = 43, kE = 44, kO = 45;
// A katakana glyph is its hiragana glyph plus 50. For example, カ is 50 + 36 = 86, and the highest,
// オ, is 95, which stays below the kana table's 100 glyphs.
constexpr uint8_t kKatakana = 50;
}  // namespace

// The first row with a code wins, so a later duplicate is dead. ':' reuses glyph 50 (the '.') with
// accent 50, which g_AccentOffsetY lifts 0.4 cells, stacking two dots. The apostrophe draws no
// glyph, only accent 49 raised the same way. The code-0 row must stay in this list because
// FindCharacterMapping falls back to it.
const FontCharacterMapping g_FontMappingMain[] = {
    L(u' ', kGlyphSpace),
    // Capital and small letters share their glyphs.
    L(u'A', 0), L(u'B', 1), L(u'C', 2), L(u'D', 3), L(u'E', 4), L(u'F', 5), L(u'G', 6),
    L(u'H', 7), L(u'I', 8), L(u'J', 9), L(u'K', 10), L(u'L', 11), L(u'M', 12), L(u'N', 13),
    L(u'O', 14), L(u'P', 15), L(u'Q', 16), L(u'R', 17), L(u'S', 18), L(u'T', 19), L(u'U', 20),
    L(u'V', 21), L(u'W', 22), L(u'X', 23), L(u'Y', 24), L(u'Z', 25),
    L(u'a', 0), L(u'b', 1), L(u'c', 2), L(u'd', 3), L(u'e', 4), L(u'f', 5), L(u'g', 6),
    L(u'h', 7), L(u'i', 8), L(u'j', 9), L(u'k', 10), L(u'l', 11), L(u'm', 12), L(u'n', 13),
    L(u'o', 14), L(u'p', 15), L(u'q', 16), L(u'r', 17), L(u's', 18), L(u't', 19), L(u'u', 20),
    L(u'v', 21), L(u'w', 22), L(u'x', 23), L(u'y', 24), L(u'z', 25),
    L(u'0', 26), L(u'1', 27), L(u'2', 28), L(u'3', 29), L(u'4', 30), L(u'5', 31), L(u'6', 32),
    L(u'7', 33), L(u'8', 34), L(u'9', 35),
    // Accented letters: the base letter's glyph and the accent.
    L(u'ü', 20, kDiaeresis), L(u'é', 4, kAcute), L(u'â', 0, kCircumflex), L(u'ä', 0, kDiaeresis),
    L(u'à', 0, kGrave), L(u'å', 0, kRing), L(u'ç', 2, kCedilla), L(u'ë', 4, kDiaeresis),
    L(u'è', 4, kGrave), L(u'ï', 8, kDiaeresis), L(u'î', 8, kCircumflex), L(u'ì', 8, kGrave),
    L(u'Ä', 0, kDiaeresis), L(u'Å', 0, kRing), L(u'É', 4, kAcute), L(u'Ç', 2, kCedilla),
    L(u'ô', 14, kCircumflex), L(u'ö', 14, kDiaeresis), L(u'ò', 14, kGrave),
    L(u'û', 20, kCircumflex), L(u'ù', 20, kGrave), L(u'ÿ', 24, kDiaeresis),
    L(u'Ö', 14, kDiaeresis), L(u'Ü', 20, kDiaeresis), L(u'ø', 14, kOStroke),
    L(u'Ø', 14, kOStroke), L(u'á', 0, kAcute), L(u'í', 8, kAcute), L(u'ó', 14, kAcute),
    L(u'ú', 20, kAcute), L(u'Á', 0, kAcute), L(u'Â', 0, kCircumflex), L(u'À', 0, kGrave),
    L(u'ã', 0, kTilde), L(u'Ã', 0, kTilde), L(u'Ð', 3, kEthBar, kPlacementShortBar),
    L(u'Ë', 4, kDiaeresis), L(u'È', 4, kGrave), L(u'Í', 8, kAcute), L(u'Ì', 8, kGrave),
    L(u'Î', 8, kCircumflex), L(u'Ï', 8, kDiaeresis), L(u'Ó', 14, kAcute), L(u'ß', 39),
    L(u'Ô', 14, kCircumflex), L(u'Ò', 14, kGrave), L(u'õ', 14, kTilde), L(u'Õ', 14, kTilde),
    L(u'Ú', 20, kAcute), L(u'Û', 20, kCircumflex), L(u'Ù', 20, kGrave), L(u'ý', 24, kAcute),
    L(u'Ý', 24, kAcute),
    // Symbols.
    L(u'!', 36), L(u'@', 37), L(u'+', 48), L(u',', 49), L(u'.', 50), L(u'/', 51),
    L(u'\\', 51, kNoAccent, kPlacementMirrored), L(u'?', 52), L(u'_', 46), L(u'-', 46),
    L(u'(', 44), L(u')', 45), L(u'#', 38), L(u'®', 47), L(u'©', 41), L(u'~', 57), L(u'%', 40),
    L(u'&', 42), L(u'"', 53), L(u'^', 56), L(u':', 50, 50), L(u';', 49, 50),
    L(u'\'', kGlyphNone, 49), L(u'¡', kGlyphNone, 36, kPlacementUpsideDown),
    L(u'§', 19, 12, kPlacementSection), L(u'*', 43), L(u'’', kGlyphNone, 49),
    // Hiragana.
    K(u'ん', kN), K(u'わ', kWa), K(u'を', kWo), K(u'ら', kRa), K(u'り', kRi), K(u'る', kRu),
    K(u'れ', kRe), K(u'ろ', kRo), K(u'や', kYa), K(u'ゆ', kYu), K(u'よ', kYo), K(u'ま', kMa),
    K(u'み', kMi), K(u'む', kMu), K(u'め', kMe), K(u'も', kMo), K(u'は', kHa), K(u'ひ', kHi),
    K(u'ふ', kFu), K(u'へ', kHe), K(u'ほ', kHo), K(u'な', kNa), K(u'に', kNi), K(u'ぬ', kNu),
    K(u'ね', kNe), K(u'の', kNo), K(u'た', kTa), K(u'ち', kChi), K(u'つ', kTsu), K(u'て', kTe),
    K(u'と', kTo), K(u'さ', kSa), K(u'し', kShi), K(u'す', kSu), K(u'せ', kSe), K(u'そ', kSo),
    K(u'か', kKa), K(u'き', kKi), K(u'く', kKu), K(u'け', kKe), K(u'こ', kKo), K(u'あ', kA),
    K(u'い', kI), K(u'う', kU), K(u'え', kE), K(u'お', kO),
    K(u'が', kKa, kVoiced), K(u'ぎ', kKi, kVoiced), K(u'ぐ', kKu, kVoiced),
    K(u'げ', kKe, kVoiced), K(u'ご', kKo, kVoiced), K(u'ざ', kSa, kVoiced),
    K(u'じ', kShi, kVoiced), K(u'ず', kSu, kVoiced), K(u'ぜ', kSe, kVoiced),
    K(u'ぞ', kSo, kVoiced), K(u'だ', kTa, kVoiced), K(u'ぢ', kChi, kVoiced),
    K(u'づ', kTsu, kVoiced), K(u'で', kTe, kVoiced), K(u'ど', kTo, kVoiced),
    K(u'ば', kHa, kVoiced), K(u'び', kHi, kVoiced), K(u'ぶ', kFu, kVoiced),
    K(u'べ', kHe, kVoiced), K(u'ぼ', kHo, kVoiced),
    K(u'ぱ', kHa, kHalfVoiced), K(u'ぴ', kHi, kHalfVoiced), K(u'ぷ', kFu, kHalfVoiced),
    K(u'ぺ', kHe, kHalfVoiced), K(u'ぽ', kHo, kHalfVoiced),
    K(u'ぁ', kA, kNoAccent, kPlacementHalf), K(u'ぃ', kI, kNoAccent, kPlacementHalf),
    K(u'ぅ', kU, kNoAccent, kPlacementHalf), K(u'ぇ', kE, kNoAccent, kPlacementHalf),
    K(u'ぉ', kO, kNoAccent, kPlacementHalf), K(u'ゃ', kYa, kNoAccent, kPlacementHalf),
    K(u'ゅ', kYu, kNoAccent, kPlacementHalf), K(u'ょ', kYo, kNoAccent, kPlacementHalf),
    // Katakana.
    K(u'ン', kKatakana + kN), K(u'ワ', kKatakana + kWa), K(u'ヲ', kKatakana + kWo),
    K(u'ラ', kKatakana + kRa), K(u'リ', kKatakana + kRi), K(u'ル', kKatakana + kRu),
    K(u'レ', kKatakana + kRe), K(u'ロ', kKatakana + kRo), K(u'ヤ', kKatakana + kYa),
    K(u'ユ', kKatakana + kYu), K(u'ヨ', kKatakana + kYo), K(u'マ', kKatakana + kMa),
    K(u'ミ', kKatakana + kMi), K(u'ム', kKatakana + kMu), K(u'メ', kKatakana + kMe),
    K(u'モ', kKatakana + kMo), K(u'ハ', kKatakana + kHa), K(u'ヒ', kKatakana + kHi),
    K(u'フ', kKatakana + kFu), K(u'ヘ', kKatakana + kHe), K(u'ホ', kKatakana + kHo),
    K(u'ナ', kKatakana + kNa), K(u'ニ', kKatakana + kNi), K(u'ヌ', kKatakana + kNu),
    K(u'ネ', kKatakana + kNe), K(u'ノ', kKatakana + kNo), K(u'タ', kKatakana + kTa),
    K(u'チ', kKatakana + kChi), K(u'ツ', kKatakana + kTsu), K(u'テ', kKatakana + kTe),
    K(u'ト', kKatakana + kTo), K(u'サ', kKatakana + kSa), K(u'シ', kKatakana + kShi),
    K(u'ス', kKatakana + kSu), K(u'セ', kKatakana + kSe), K(u'ソ', kKatakana + kSo),
    K(u'カ', kKatakana + kKa), K(u'キ', kKatakana + kKi), K(u'ク', kKatakana + kKu),
    K(u'ケ', kKatakana + kKe), K(u'コ', kKatakana + kKo), K(u'ア', kKatakana + kA),
    K(u'イ', kKatakana + kI), K(u'ウ', kKatakana + kU), K(u'エ', kKatakana + kE),
    K(u'オ', kKatakana + kO),
    K(u'ガ', kKatakana + kKa, kVoiced), K(u'ギ', kKatakana + kKi, kVoiced),
    K(u'グ', kKatakana + kKu, kVoiced), K(u'ゲ', kKatakana + kKe, kVoiced),
    K(u'ゴ', kKatakana + kKo, kVoiced), K(u'ザ', kKatakana + kSa, kVoiced),
    K(u'ジ', kKatakana + kShi, kVoiced), K(u'ズ', kKatakana + kSu, kVoiced),
    K(u'ゼ', kKatakana + kSe, kVoiced), K(u'ゾ', kKatakana + kSo, kVoiced),
    K(u'ダ', kKatakana + kTa, kVoiced), K(u'ヂ', kKatakana + kChi, kVoiced),
    K(u'ヅ', kKatakana + kTsu, kVoiced), K(u'デ', kKatakana + kTe, kVoiced),
    K(u'ド', kKatakana + kTo, kVoiced), K(u'バ', kKatakana + kHa, kVoiced),
    K(u'ビ', kKatakana + kHi, kVoiced), K(u'ブ', kKatakana + kFu, kVoiced),
    K(u'ベ', kKatakana + kHe, kVoiced), K(u'ボ', kKatakana + kHo, kVoiced),
    K(u'パ', kKatakana + kHa, kHalfVoiced), K(u'ピ', kKatakana + kHi, kHalfVoiced),
    K(u'プ', kKatakana + kFu, kHalfVoiced), K(u'ペ', kKatakana + kHe, kHalfVoiced),
    K(u'ポ', kKatakana + kHo, kHalfVoiced),
    K(u'ァ', kKatakana + kA, kNoAccent, kPlacementHalf),
    K(u'ィ', kKatakana + kI, kNoAccent, kPlacementHalf),
    K(u'ゥ', kKatakana + kU, kNoAccent, kPlacementHalf),
    K(u'ェ', kKatakana + kE, kNoAccent, kPlacementHalf),
    K(u'ォ', kKatakana + kO, kNoAccent, kPlacementHalf),
    // The long-vowel mark (the dash of page 0), the small ya, yu and yo of
    // katakana, the ideographic comma and full stop.
    L(u'ー', 46), K(u'ャ', kKatakana + kYa, kNoAccent, kPlacementHalf),
    K(u'ュ', kKatakana + kYu, kNoAccent, kPlacementHalf),
    K(u'ョ', kKatakana + kYo, kNoAccent, kPlacementHalf), K(u'、', 48), K(u'。', 47),
    // Polish letters by code point.
    L(u'ą', 0, kOgonek, kPlacementOgonekA), L(u'Ą', 0, kOgonek, kPlacementOgonekA),
    L(u'ć', 2, kAcute), L(u'Ć', 2, kAcute), L(u'ę', 4, kOgonek, kPlacementOgonekE),
    L(u'Ę', 4, kOgonek, kPlacementOgonekE), L(u'ł', 11, kLStroke), L(u'Ł', 11, kLStroke),
    L(u'ń', 13, kAcute), L(u'Ń', 13, kAcute), L(u'ś', 18, kAcute), L(u'Ś', 18, kAcute),
    L(u'ż', 25, kRing), L(u'Ż', 25, kRing), L(u'ź', 25, kAcute), L(u'Ź', 25, kAcute),
    // The fallback row: "#" with a "#" raised above it.
    L(0, 38, 38),
    kEndRow,
};

// This list is consulted only after the main list misses, and only for languages 1 to 7 and 9.
const FontCharacterMapping g_FontMappingStandardExtra[] = {
    L(u'ê', 4, kCircumflex), L(u'Ê', 4, kCircumflex), L(u'ñ', 13, kTilde), L(u'Ñ', 13, kTilde),
    L(u'¿', 52, kNoAccent, kPlacementUpsideDown),
    kEndRow,
};

// This list is consulted only for language 8, and the standard extra list is then skipped. A code
// found in both extra lists (0xEA, 0xCA, 0xF1, 0xD1, 0xBF) therefore draws whichever row the
// current language's list holds.
const FontCharacterMapping g_FontMappingPolishExtra[] = {
    L(0xB9, 0, kOgonek, kPlacementOgonekA),
    L(0xA5, 0, kOgonek, kPlacementOgonekA),
    L(0xE6, 2, kAcute),
    L(0xC6, 2, kAcute),
    L(0xEA, 4, kOgonek, kPlacementOgonekE),
    L(0xCA, 4, kOgonek, kPlacementOgonekE),
    L(0xB3, 11, kLStroke),
    L(0xA3, 11, kLStroke),
    L(0xF1, 13, kAcute),
    L(0xD1, 13, kAcute),
    L(0x9C, 18, kAcute),
    L(0x8C, 18, kAcute),
    L(0xAF, 25, kRing),
    L(0xBF, 25, kRing),
    L(0x9F, 25, kAcute),
    L(0x8F, 25, kAcute),
    L(0x153, 18, kAcute),
    L(0x178, 18, kAcute),
    kEndRow,
};

// Accent offsets by accent glyph, eight a line.
const float g_AccentOffsetX[kAccentGlyphCount] = {
    0, 0, 0, 0, 0, 0, 0, 0,  // 0-7
    0, 0, 0, 0, 0.3f, 0, 0, 0,  // 8-15
    0, 0, 0, 0, 0, 0, 0, 0,  // 16-23
    0, 0, 0, 0, 0, 0, 0, 0,  // 24-31
    0, 0, 0, 0, -0.2f, 0, 0, 0,  // 32-39
    0, 0, 0, 0, 0, 0, -0.2f, 0,  // 40-47
    0, 0, 0, -0.2f, 0, 0, 0, 0,  // 48-55
    0, 0, 0, 0, 0, 0, 0, -0.2f,  // 56-63
};

// Both offset tables are indexed by accent glyph alone, whatever the page. So kVoiced (46) on page
// 4 shares the -0.2 x shift of kEthBar on page 0. Only accents below kAccentGlyphCount may index
// them; kGlyphNone (255) lies outside. Example: accent 50 rises 0.4 cells, which is 12.8 text
// units at 32 units a cell.
const float g_AccentOffsetY[kAccentGlyphCount] = {
    0, 0, 0, 0, 0, 0, 0, 0,  // 0-7
    0, 0, 0, 0, 0, 0, 0, 0,  // 8-15
    0, 0, 0, 0, 0, 0, 0, 0,  // 16-23
    0, 0, 0, 0, 0, 0, 0, 0,  // 24-31
    0, 0, 0, 0, 0, 0, 0.5f, 0,  // 32-39
    0, 0, 0, 0, 0, 0, 0, 0,  // 40-47
    0, 0.4f, 0.4f, 0.15f, 0, 0.2f, 0.2f, 0.2f,  // 48-55
    0.2f, 0.2f, 0.15f, -0.1f, -0.1f, 0, 0, 0,  // 56-63
};

// Unlike FindInMappingList, this has no null check, so the list must be non-null and end with an
// end row. The standard extra list gives 5.
int CountMappingRows(const FontCharacterMapping* list) {
  int rows = 0;
  while (list[rows].glyph != kGlyphEnd) ++rows;
  return rows;
}

const FontCharacterMapping* FindInMappingList(const FontCharacterMapping* list, uint16_t code) {
  // A null list yields null, which lets FindCharacterMapping pass the missing extra list of a
  // language without one.
  if (!list) return nullptr;
  // The glyph, not the code, marks the end. This stops the code-0 end row from being returned.
  for (; list->glyph != kGlyphEnd; ++list) {
    if (list->code == code) return list;
  }
  return nullptr;
}

// Example: language 0 or 10 gets null, so only the main list and its fallback row apply.
const FontCharacterMapping* GetExtraMappingList(int language) {
  if (language == kPolishLanguage) return g_FontMappingPolishExtra;
  if (language >= 1 && language <= 9) return g_FontMappingStandardExtra;
  return nullptr;
}

// Example: 'ñ' with language 3 misses the main list and takes the standard extra row, glyph 13
// with a tilde. With language 0 it gets the fallback '#'. Code 0 itself finds the fallback row in
// the first search.
const FontCharacterMapping& FindCharacterMapping(uint16_t code) {
  if (const FontCharacterMapping* row = FindInMappingList(g_FontMappingMain, code)) return *row;
  // The language is read on every lookup, so a change applies from the next character on.
  if (const FontCharacterMapping* row =
          FindInMappingList(GetExtraMappingList(GetGameLanguage()), code)) {
    return *row;
  }
  // This relies on the main list holding a code-0 row; otherwise the search returns null and is
  // dereferenced.
  return *FindInMappingList(g_FontMappingMain, 0);
}
