// Library-internal: the archive forms of the vector library's value types,
// a run of 32-bit floats and an 8-bit flag. Each returns the result of its
// last stream call; the archive streams keep their first failure, so a
// failure anywhere in the run shows there.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "IZObjectStream.h"

inline HRESULT ZVecWriteFloats(IZObjectOutputStream *stream, std::initializer_list<float> values) {
  HRESULT hr = S_OK;
  for (float value : values) hr = stream->WriteFloat(value);
  return hr;
}

inline HRESULT ZVecReadFloats(IZObjectInputStream *stream, std::initializer_list<float *> values) {
  HRESULT hr = S_OK;
  for (float *value : values) hr = stream->ReadFloat(value);
  return hr;
}

inline HRESULT ZVecWriteFlag(IZObjectOutputStream *stream, bool flag) {
  return stream->WriteUint8(flag ? 1 : 0);
}

// Any non-zero byte is true.
inline HRESULT ZVecReadFlag(IZObjectInputStream *stream, bool *flag) {
  uint8_t byte = 0;
  HRESULT hr = stream->ReadUint8(&byte);
  *flag = byte != 0;
  return hr;
}
