#include "ZLinearVolConvert.h"

#include <cmath>

#include "ZAudioHelpers.h"
#include "ZuvLog.h"

bool ZLinearVolConvert::Build(uint32_t entries) {
  m_table.clear();
  if (entries < 10) {
    LogErrorStream() << "ZLinearVolConvert error - less than min no entries requested\n";
    return false;
  }
  m_range = 100;
  // 10 to the power of (R / 10), held as a float as the table has always
  // been computed: 1.0e10, exact in single precision.
  float x = 1.0f;
  for (int32_t i = 0; i < m_range / 10; ++i) x *= 10.0f;
  m_table.resize(entries);
  for (uint32_t i = 0; i < entries; ++i) {
    double level = std::log10(static_cast<double>(x) * (i + 1) / entries);
    m_table[i] = 2 * (-100 * m_range - ZuvAudioTrunc(level * 10.0 * -100.0));
  }
  return true;
}

int32_t ZLinearVolConvert::GetLinearVol(float volume) const {
  if (m_table.empty()) {
    LogErrorStream() << "Error ZLinearVolConvert - GetLinearVol called before initialisation\n";
    return 0;
  }
  float v = ZuvAudioClampUnit(volume);
  return m_table[static_cast<size_t>(ZuvAudioTrunc(static_cast<double>(m_table.size() - 1) * v))];
}
