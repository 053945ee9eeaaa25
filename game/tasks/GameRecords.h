// The boat and character records of the game-value store: raw 32-bit words
// as the data files hold them. What each word means belongs to the boat and
// the character that read them; the store only keeps, loads and saves them.
#pragma once

#include <bit>
#include <cstdint>

// A record of raw words, each read as a float or an int32.
template <int N>
struct GameWordRecord {
  static constexpr int kWords = N;
  uint32_t words[N] = {};

  float GetFloat(int index) const { return std::bit_cast<float>(words[index]); }
  int32_t GetInt(int index) const { return static_cast<int32_t>(words[index]); }
  void SetFloat(int index, float value) { words[index] = std::bit_cast<uint32_t>(value); }
  void SetInt(int index, int32_t value) { words[index] = static_cast<uint32_t>(value); }
  bool operator==(const GameWordRecord&) const = default;
};

// Words 0-3, 6 and 7 are floats, 4 and 5 int32. Keyed by the boat-model ids
// 4000001-4000018.
struct BoatRecord : GameWordRecord<8> {
  // The record of a value added without data: 5.0, 0.2, 70.0, 0.8, 6, 100,
  // 0.0, 0.0.
  static BoatRecord Default();
};

// Words 0-37 are floats, word 38 an int32. Keyed by the character ids
// 4500001-4500009.
struct CharacterRecord : GameWordRecord<39> {
  // The record of a value added without data: word 17 = 1.0, word 33 =
  // 40.0, every other word 0.
  static CharacterRecord Default();
};

inline BoatRecord BoatRecord::Default() {
  BoatRecord record;
  record.SetFloat(0, 5.0f);
  record.SetFloat(1, 0.2f);
  record.SetFloat(2, 70.0f);
  record.SetFloat(3, 0.8f);
  record.SetInt(4, 6);
  record.SetInt(5, 100);
  record.SetFloat(6, 0.0f);
  record.SetFloat(7, 0.0f);
  return record;
}

inline CharacterRecord CharacterRecord::Default() {
  CharacterRecord record;
  record.SetFloat(17, 1.0f);
  record.SetFloat(33, 40.0f);
  return record;
}
