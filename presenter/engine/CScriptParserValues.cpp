// Values of scripts: object fields by their types, the text and binary
// parameter lists, value lists, and variable declarations.
#include <algorithm>
#include <cstdint>

#include "CExpression.h"
#include "CGenArray.h"
#include "CRPObjectParam.h"
#include "CScriptParser.h"
#include "RPStrings.h"
#include "ValueTypes.h"

namespace {
// False for an empty word, so a caller may pop_back only after a true result.
bool EndsWith(const std::string& word, char c) { return !word.empty() && word.back() == c; }

// A word that a numeric element may be: a sign or a digit first.
bool LooksNumeric(const std::string& word) {
  if (word.empty()) return false;
  const char c = word[0];
  // A lone sign is not numeric; only the first character is tested, so the rest of the word is
  // left to ReadDecimal.
  return (c >= '0' && c <= '9') || ((c == '-' || c == '+') && word.size() > 1);
}

// "#k": a value from creation parameter k of the group instance.
bool IsParameterReference(const std::string& word) { return word.size() > 1 && word[0] == '#'; }
// The digits after '#' are clamped to -1..INT16_MAX: '#70000' gives 32767 and '#-5' gives -1,
// which the repeat code treats as no count parameter.
int16_t ParameterIndex(const std::string& word) {
  return static_cast<int16_t>(std::clamp(ReadDecimal(std::string_view(word).substr(1)), -1, INT16_MAX));
}

// A word starting with a quote yields the byte after that quote as unsigned ("'A'" gives 65, and a
// lone "'" gives 0); any other word is read as a decimal number.
int32_t CharValue(const std::string& word) {
  if (!word.empty() && word[0] == '\'') return word.size() > 1 ? static_cast<uint8_t>(word[1]) : 0;
  return ReadDecimal(word);
}

// Maps the letter that follows '[' to a list type; kTypeCount is the unknown-letter result that
// callers test for.
uint16_t ValueListType(char letter) {
  switch (letter) {
    case '"':
      return kTypeStringList;
    case 'B':
      return kTypeBoolList;
    case 'C':
      return kTypeCharList;
    case 'L':
      return kTypeLongList;
    case 'S':
      return kTypeShortList;
    default:
      return kTypeCount;
  }
}
}  // namespace

// ---- Object fields ------------------------------------------------------------------------

void CScriptParser::ParseField(CRPObjectParam& block, CParamField& field) {
  // If the line has no word left, the field keeps its previous value.
  std::string word;
  if (!m_reader.ReadWord(word)) return;
  // A field is a list when its type lies between kTypeCharList and kTypeBoolList. For a list, '#k'
  // is an element handled one at a time later, not a reference for the whole field.
  const bool list = field.type >= kTypeCharList && field.type <= kTypeBoolList;
  if (!list && IsParameterReference(word)) {
    // '#k' on a scalar field stores k in the field's index slot instead of setting a value; a
    // field without a slot ignores it.
    if (field.indexSlot != nullptr) *field.indexSlot = static_cast<int16_t>(ReadDecimal(std::string_view(word).substr(1)));
    return;
  }
  switch (field.type) {
    case kTypeChar:
      field.target.SetNumber(CharValue(word));
      break;
    case kTypeString:
      if (std::string* text = field.target.Text()) *text = TextOrWord(word);
      break;
    case kTypeShort:
    case kTypeLong:
      field.target.SetNumber(ReadDecimal(word));
      break;
    case kTypeBool:
      // Only the exact word TRUE gives 1; any other word, 'true' included, gives 0.
      field.target.SetNumber(word == "TRUE" ? 1 : 0);
      break;
    default:
      // The word is handed over because ParseListField goes on reading words from the same line
      // after it.
      if (list) ParseListField(block, field, std::move(word));
      break;
  }
}

// Parses a list written as '{a, b, c}' (its '{', ',' and '}' either separate or stuck to
// elements), as '$k', or as '@n v'. It then stores the values into the field's target and the
// element sources into the block.
void CScriptParser::ParseListField(CRPObjectParam& block, CParamField& field, std::string word) {
  std::vector<int32_t> numbers;
  std::vector<std::string> texts;
  const bool textList = field.type == kTypeStringList;
  // Elements written "#k" (and a repeat taken from group parameters) are
  // filled in when a group instance makes the object; the list written
  // again starts afresh.
  CListElementSources sources;
  // The element count of whichever vector this list type uses; the positions recorded in sources
  // are such counts.
  auto size = [&] { return textList ? texts.size() : numbers.size(); };
  auto add = [&](const std::string& element) {
    // Elements beyond kMaxListElements are still read but dropped.
    if (static_cast<int32_t>(size()) >= kMaxListElements) return;
    // A '#k' element reserves a placeholder (an empty text or 0) at its position and records the
    // position with k, so a group instance can fill it in later.
    if (IsParameterReference(element)) {
      sources.elements.push_back({size(), ParameterIndex(element)});
      if (textList) texts.emplace_back();
      else numbers.push_back(0);
    } else if (textList) {
      texts.push_back(TextOrWord(element));
    } else if (field.type == kTypeCharList) {
      numbers.push_back(CharValue(element));
    } else if (field.type == kTypeBoolList) {
      numbers.push_back(element == "TRUE" ? 1 : 0);
    } else {
      numbers.push_back(ReadDecimal(element));
    }
  };
  bool more = true;
  while (more && !word.empty()) {
    // A word starting with '\' carries the list on to the next line, whose first word becomes the
    // current word.
    if (word[0] == '\\') {
      if (!m_reader.ReadLine() || !m_reader.ReadWord(word)) break;
      continue;
    }
    if (word[0] == '$') {
      // The whole list from a group parameter.
      if (field.indexSlot != nullptr) *field.indexSlot = static_cast<int16_t>(ReadDecimal(std::string_view(word).substr(1)));
      // Returning here skips the stores at the end, so the field's target and its kept sources
      // stay as they were.
      return;
    }
    if (word[0] == '@') {
      // "@n v": n elements equal to v, which end the list; "@#k v" takes n
      // from group parameter k, and v may be "#k" too.
      const std::string count = word.substr(1);
      std::string value;
      m_reader.ReadWord(value);
      // The value may carry the ',' or '}' that closes the list, and that character is stripped:
      // '@3 7}' gives the value '7'.
      if (EndsWith(value, ',') || EndsWith(value, '}')) value.pop_back();
      sources.hasRepeat = true;
      // The repeat starts after any elements written before the '@'.
      sources.repeatFrom = size();
      // '@#k' takes the count from parameter k; a literal count is clamped to 0..kMaxListElements.
      if (IsParameterReference(count)) sources.repeatCountParameter = ParameterIndex(count);
      else sources.repeatCount = std::clamp(ReadDecimal(count), 0, kMaxListElements);
      // add() only converts v here: if v was '#k', the parameter it recorded moves to
      // repeatValueParameter and leaves the element sources.
      const size_t before = sources.elements.size();
      add(value);
      if (sources.elements.size() > before) {
        sources.repeatValueParameter = sources.elements.back().parameter;
        sources.elements.pop_back();
      }
      // The converted v is taken back off the vector into repeatText or repeatNumber; it is
      // missing only when the list was already full.
      if (size() > sources.repeatFrom) {
        if (textList) {
          sources.repeatText = texts.back();
          texts.pop_back();
        } else {
          sources.repeatNumber = numbers.back();
          numbers.pop_back();
        }
      }
      // Copies are inserted only for a literal count, capped by the room left below
      // kMaxListElements; a parameter count inserts none now, because the group instance supplies
      // those elements later.
      const auto literal = static_cast<size_t>(
          std::min<int64_t>(sources.repeatCountParameter >= 0 ? 0 : sources.repeatCount,
                            int64_t{kMaxListElements} - static_cast<int64_t>(size())));
      if (textList) texts.insert(texts.end(), literal, sources.repeatText);
      else numbers.insert(numbers.end(), literal, sources.repeatNumber);
      // A repeat ends the list, whatever follows it on the line.
      break;
    }
    // Separate '{' and ',' words are skipped; if no word follows, the loop ends.
    if (word == "{" || word == ",") {
      more = m_reader.ReadWord(word);
      continue;
    }
    if (word[0] == '}') break;
    // '{1' becomes '1', '3}' becomes '3' and ends the list, and '2,' becomes '2'; a lone ',' was
    // handled above, hence the size test. '{}' empties to nothing and gives an empty list.
    if (word[0] == '{') word.erase(0, 1);
    if (EndsWith(word, '}')) {
      more = false;
      word.pop_back();
    } else if (EndsWith(word, ',') && word.size() > 1) {
      word.pop_back();
    }
    if (!word.empty()) add(word);
    if (more) more = m_reader.ReadWord(word);
  }
  // The target is replaced as a whole, so a list written again for the same field does not append
  // to the earlier one.
  if (textList) {
    if (auto* target = field.target.Texts()) *target = std::move(texts);
  } else if (auto* target = field.target.Numbers()) {
    *target = std::move(numbers);
  }
  // Sources are kept per field and looked up by its index slot; when the block returns nothing for
  // that slot, the sources are discarded.
  if (CListElementSources* kept = block.ElementSources(field.indexSlot)) *kept = std::move(sources);
}

// ---- Parameter lists ----------------------------------------------------------------------

std::optional<CParamCell> CScriptParser::ParseParameterWord(const std::string& word, int depth) {
  // Turns one word into one typed cell: the first character selects the text, name and list forms,
  // and the last character the numeric ones, so '12L' is a long and '5S' a short. The word is
  // non-empty, because ReadWord yields only non-empty words; the result is empty when no form
  // fits.
  if (word[0] == '&') {
    std::string name = word.substr(1);
    // '&"a name"' reads the quoted name, which may run over several words.
    if (!name.empty() && name[0] == '"') name = m_reader.ReadQuotedText(name);
    return CParamCell::Text(kTypeVarName, std::move(name));
  }
  if (word[0] == '"') return CParamCell::Text(kTypeString, m_reader.ReadQuotedText(word));
  if (word[0] == '[') {
    CValueList list = ParseValueList(word);
    // String lists are tested before the type lookup because they fill texts instead of numbers.
    if (list.letter == '"') return CParamCell::Texts(std::move(list.texts));
    const uint16_t type = ValueListType(list.letter);
    if (type == kTypeCount) return std::nullopt;
    return CParamCell::Numbers(type, std::move(list.numbers));
  }
  const char last = word.back();
  if (last == '\'') return CParamCell::Number(kTypeChar, word.size() > 1 ? static_cast<uint8_t>(word[1]) : 0);
  // This is tested after the quote form, so '65C' is the char 65.
  if (last == 'C') return CParamCell::Number(kTypeChar, ReadDecimal(word));
  if (last == 'L') return CParamCell::Number(kTypeLong, ReadDecimal(word));
  if (last == 'S') return CParamCell::Number(kTypeShort, ReadDecimal(word));
  if (last == '{') {
    // depth counts the enclosing lists; reaching kMaxListDepth stops the whole script.
    if (depth + 1 >= kMaxListDepth) {
      Fail("Parameter lists nested too deep", ScriptExit::Now);
      return std::nullopt;
    }
    return CParamCell::Block(ParseParameterList(depth + 1));
  }
  if (word == "TRUE") return CParamCell::Number(kTypeBool, 1);
  if (word == "FALSE") return CParamCell::Number(kTypeBool, 0);
  Warn("Unknown type of parameter in list");
  return std::nullopt;
}

// Collects cells until a word beginning with '}', the end of the text or a failure; a line ending
// in '\' continues the list, and words that give no cell are dropped.
std::shared_ptr<CParamBlock> CScriptParser::ParseParameterList(int depth) {
  auto block = std::make_shared<CParamBlock>();
  std::string word;
  while (!Failed() && m_reader.ReadWord(word)) {
    if (word[0] == '}') break;
    if (word[0] == '\\') {
      if (!m_reader.ReadLine()) break;
      continue;
    }
    if (std::optional<CParamCell> cell = ParseParameterWord(word, depth)) block->m_cells.push_back(std::move(*cell));
  }
  return block;
}

// Reads a '[X ... ]' list; only the letter X is taken from the opening word. For example, '[L 1 2
// 3]' gives the numbers 1, 2 and 3.
CScriptParser::CValueList CScriptParser::ParseValueList(const std::string& opening) {
  CValueList list;
  list.letter = opening.size() > 1 ? opening[1] : '\0';
  const uint16_t type = ValueListType(list.letter);
  // With warned, an unknown letter or a bad element produces at most one warning per list.
  bool warned = false;
  auto unknown = [&] {
    if (!warned) Warn("Unknown type of parameter in list");
    warned = true;
  };
  if (type == kTypeCount) unknown();
  std::string word;
  while (!Failed() && m_reader.ReadWord(word)) {
    if (word[0] == ']') break;
    if (word[0] == '\\') {
      if (!m_reader.ReadLine()) break;
      continue;
    }
    // A word ending in ']' is the final element, except a quoted word, whose ']' is left to
    // ReadQuotedText.
    const bool last = word.size() > 1 && word.back() == ']' && word[0] != '"';
    if (last) word.pop_back();
    const size_t count = list.letter == '"' ? list.texts.size() : list.numbers.size();
    // Past kMaxListElements elements are still read, quoted ones in full so their inner words are
    // not parsed as elements, but they are not stored.
    const bool room = static_cast<int32_t>(count) < kMaxListElements;
    switch (type) {
      case kTypeStringList:
        if (word[0] != '"') unknown();
        else if (room) list.texts.push_back(m_reader.ReadQuotedText(word));
        else m_reader.ReadQuotedText(word);
        break;
      case kTypeBoolList:
        if (room) list.numbers.push_back(word == "TRUE" ? 1 : 0);
        break;
      case kTypeCharList:
        if (word[0] != '\'' && !LooksNumeric(word)) unknown();
        else if (room) list.numbers.push_back(CharValue(word));
        break;
      case kTypeLongList:
      case kTypeShortList:
        if (!LooksNumeric(word)) unknown();
        else if (room) list.numbers.push_back(ReadDecimal(word));
        break;
      default:
        break;
    }
    if (last) break;
  }
  return list;
}

// ---- Binary parameter lists ---------------------------------------------------------------

std::shared_ptr<CParamBlock> CScriptParser::ReadBinaryParameterList(int depth) {
  // The binary form is a u16 count and then, for each cell, a u16 type and its value: numbers are
  // a u32, texts a u32 length and bytes, lists a u16 element count and the elements, and a nested
  // list recurses.
  auto block = std::make_shared<CParamBlock>();
  CScriptReader& r = m_reader;
  bool truncated = false;
  // Every read checks what is left of the text; the first one that would
  // pass its end stops the list.
  auto u16 = [&](uint16_t& v) {
    if (!truncated && !r.ReadU16(v)) truncated = true;
    return !truncated;
  };
  auto u32 = [&](uint32_t& v) {
    if (!truncated && !r.ReadU32(v)) truncated = true;
    return !truncated;
  };
  auto bytes = [&](std::string& text) {
    uint32_t length = 0;
    // A length beyond the remaining text makes ReadBytes fail, which marks the list truncated.
    if (u32(length) && !r.ReadBytes(length, text)) truncated = true;
    return !truncated;
  };

  uint16_t count = 0;
  u16(count);
  for (uint16_t i = 0; i < count && !truncated && !Failed(); ++i) {
    uint16_t type = 0;
    if (!u16(type)) break;
    switch (type) {
      case kTypeChar:
      case kTypeShort:
      case kTypeLong:
      case kTypeBool: {
        uint32_t value = 0;
        // Char, short, long and bool all take four bytes; the u32 is read as signed, so 0xFFFFFFFF
        // gives -1.
        if (u32(value)) block->m_cells.push_back(CParamCell::Number(type, static_cast<int32_t>(value)));
        break;
      }
      case kTypeString:
      case kTypeVarName: {
        std::string text;
        if (bytes(text)) block->m_cells.push_back(CParamCell::Text(type, std::move(text)));
        break;
      }
      case kTypeCharList:
      case kTypeStringList:
      case kTypeShortList:
      case kTypeLongList:
      case kTypeBoolList: {
        uint16_t elements = 0;
        if (!u16(elements)) break;
        std::vector<int32_t> numbers;
        std::vector<std::string> texts;
        for (uint16_t e = 0; e < elements && !truncated; ++e) {
          if (type == kTypeStringList) {
            std::string text;
            if (bytes(text)) texts.push_back(std::move(text));
          } else if (type == kTypeShortList) {
            uint16_t v = 0;
            // Short elements are two bytes sign-extended through int16_t, so 0xFFFF gives -1.
            if (u16(v)) numbers.push_back(static_cast<int16_t>(v));
          } else if (type == kTypeLongList) {
            uint32_t v = 0;
            if (u32(v)) numbers.push_back(static_cast<int32_t>(v));
          } else {
            // Char and bool elements are one unsigned byte, 0..255.
            uint8_t v = 0;
            if (!r.ReadU8(v)) truncated = true;
            else numbers.push_back(v);
          }
        }
        // A list that is cut short is not added at all.
        if (truncated) break;
        if (type == kTypeStringList) block->m_cells.push_back(CParamCell::Texts(std::move(texts)));
        else block->m_cells.push_back(CParamCell::Numbers(type, std::move(numbers)));
        break;
      }
      case kTypeParamList:
        if (depth + 1 >= kMaxListDepth) {
          Fail("Parameter lists nested too deep", ScriptExit::Now);
          // The partial block is returned, and the Failed() checks in the enclosing readers stop
          // them too.
          return block;
        }
        block->m_cells.push_back(CParamCell::Block(ReadBinaryParameterList(depth + 1)));
        break;
      default:
        // The size of an unknown value is unknown: the rest of the list is
        // dropped, and the lines are read again from what follows the type.
        Warn("Unknown type of parameter");
        return block;
    }
  }
  // Truncation is reported only when nothing failed earlier, so the first error stands.
  if (truncated && !Failed()) Fail("Binary parameter list past the end of the script", ScriptExit::Now);
  return block;
}

// ---- Variables -----------------------------------------------------------------------------

void CScriptParser::ParseVariables(CScope& scope) {
  // Every line up to the next section or the end declares one variable: its key word is the name,
  // and the first word after it is the value.
  for (NextKey(); m_key != ScriptKey::Section && m_key != ScriptKey::End && !Failed(); NextKey()) {
    const std::string name = m_reader.KeyWord();
    // This is needed because ReadKey has already consumed the value word of a known key.
    m_reader.RewindToValue();
    std::string value;
    m_reader.ReadWord(value);
    // Without a table in the scope, the line is read and ignored.
    if (scope.variables != nullptr) DeclareVariable(*scope.variables, name, value);
  }
}

void CScriptParser::DeclareVariable(CGenArray& table, const std::string& name, const std::string& value) {
  // The word after a parameter reference: 'S' makes the variable a text.
  auto textBinding = [&] {
    std::string word;
    // If no word follows the reference, the binding is not a text.
    return m_reader.ReadWord(word) && (word[0] == 'S' || word[0] == 's');
  };
  auto parameter = [&] { return ReadDecimal(std::string_view(value).substr(1)); };
  const bool reference = value.size() > 1 && value[0] == '#';

  const size_t open = name.find('[');
  // 'name[size]' declares an array: 'tab[10]' gives the base 'tab' and the size '10'.
  if (open != std::string::npos && EndsWith(name, ']')) {
    const std::string base = name.substr(0, open);
    const std::string size = name.substr(open + 1, name.size() - open - 2);
    if (reference) {
      const VarKind kind = textBinding() ? VarKind::TextArray : VarKind::IntArray;
      // A binding is stored under the name with '!' appended, and the array size is ignored.
      table.Insert(CVarEntry::MakeBinding(base + "!", kind, parameter()));
      return;
    }
    // A size beginning with '?' is allowed only with a '#k' value; without one the script stops.
    if (!size.empty() && size[0] == '?') {
      Fail("Variable " + base + " must be parametered", ScriptExit::Now);
      return;
    }
    const int32_t count = ReadDecimal(size);
    if (!IsValidArrayCount(count)) {
      Warn("Bad size of the array " + base);
      return;
    }
    const auto n = static_cast<size_t>(count);
    // '[AL v' fills all n elements with the number v, and v may be the next word, so 'tab[3] [AL
    // 5' gives 5, 5, 5. Any other letter after 'A' expects a single-word quoted text, whose quotes
    // are stripped.
    if (value.rfind("[A", 0) == 0 && value.size() >= 3) {
      std::string rest = value.substr(3);
      if (rest.empty()) m_reader.ReadWord(rest);
      if (value[2] == 'L') {
        table.Insert(CVarEntry::MakeIntArray(base, std::vector<int32_t>(n, ReadDecimal(rest))));
        return;
      }
      if (!(rest.size() > 1 && rest.front() == '"' && rest.back() == '"')) {
        Warn("Missing \" in a string value");
        return;
      }
      table.Insert(CVarEntry::MakeTextArray(base, std::vector<std::string>(n, rest.substr(1, rest.size() - 2))));
      return;
    }
    // The value list is resized to the declared size, so extra elements are dropped and missing
    // ones are empty or 0: 'a[4] [L 1 2]' gives 1, 2, 0, 0.
    if (!value.empty() && value[0] == '[') {
      CValueList list = ParseValueList(value);
      if (list.letter == '"') {
        list.texts.resize(n);
        table.Insert(CVarEntry::MakeTextArray(base, list.texts));
      } else {
        list.numbers.resize(n);
        table.Insert(CVarEntry::MakeIntArray(base, std::move(list.numbers)));
      }
      return;
    }
    if (LooksNumeric(value)) {
      table.Insert(CVarEntry::MakeIntArray(base, std::vector<int32_t>(n, ReadDecimal(value))));
      return;
    }
    Warn("Unknown type of parameter");
    return;
  }

  // A scalar is chosen by its first character: a quote makes a text, '%' a value from GetAlea,
  // '#k' a binding, and a digit or sign a number.
  if (!value.empty() && value[0] == '"') {
    table.Insert(CVarEntry::MakeText(name, m_reader.ReadQuotedText(value)));
  } else if (!value.empty() && value[0] == '%') {
    table.Insert(CVarEntry::MakeInteger(name, GetAlea(value, nullptr)));
  } else if (reference) {
    const VarKind kind = textBinding() ? VarKind::Text : VarKind::Integer;
    table.Insert(CVarEntry::MakeBinding(name + "!", kind, parameter()));
  } else if (LooksNumeric(value)) {
    table.Insert(CVarEntry::MakeInteger(name, ReadDecimal(value)));
  } else {
    Warn("Unknown type of parameter");
  }
}
