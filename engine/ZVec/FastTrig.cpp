#include "FastTrig.h"

#include <cmath>
#include <cstdint>

#include "InvSqrtTable.h"

uint8_t *g_iSqrt = nullptr;

namespace FastTrig {

float Sin1(float x) {
  const float x2 = x * x;
  return x * (1.0f + x2 * (-0.16666667f +
                           x2 * (0.008333332f + x2 * (-0.000198409f + x2 * (2.7526e-6f - 2.39e-8f * x2)))));
}

float Cos1(float x) {
  const float x2 = x * x;
  return 1.0f + x2 * (-0.5f + x2 * (0.04166664f +
                                    x2 * (-0.0013888397f + x2 * (0.0000247609f - 2.605e-7f * x2))));
}

float Tan0(float x) {
  const float x2 = x * x;
  return x * (1.0f + x2 * (0.31755f + 0.2033f * x2));
}

float Tan1(float x) {
  const float x2 = x * x;
  return x * (1.0f +
              x2 * (0.3333314f +
                    x2 * (0.1333924f +
                          x2 * (0.05337406f + x2 * (0.02456509f + x2 * (0.002900525f + 0.009516809f * x2))))));
}

float InvTan0(float x) { return x / (1.0f + 0.28f * x * x); }

float InvTan1(float x) {
  const float x2 = x * x;
  return x * (0.999866f + x2 * (-0.3302995f + x2 * (0.180141f + x2 * (-0.085133f + 0.0208351f * x2))));
}

float InvTan2(float x) {
  const float x2 = x * x;
  return x *
         (1.0f +
          x2 * (-0.33333147f +
                x2 * (0.19993551f +
                      x2 * (-0.142089f +
                            x2 * (0.10656264f +
                                  x2 * (-0.07528964f +
                                        x2 * (0.042909615f + x2 * (-0.016165737f + 0.0028662258f * x2))))))));
}

namespace {
float ArcPolynomial(float x) {
  return std::sqrt(1.0f - x) * (1.5707288f + x * (-0.2121144f + x * (0.074261f - 0.0187293f * x)));
}
}  // namespace

float InvSin0(float x) { return 1.5707964f - ArcPolynomial(x); }

float InvCos0(float x) { return ArcPolynomial(x); }

void SinCos0(float angle, float &sine, float &cosine) {
  // The angle in 65536 steps of the full turn, shifted by half a turn. The
  // float product is truncated through 64 bits so that large angles stay
  // defined; products beyond that range are multiples of 2^40 (low 16 bits 0),
  // as is treated NaN.
  const float steps = (angle + 3.1415927f) * 10430.378f;
  int64_t whole = 0;
  if (std::fabs(steps) < 9.2e18f) {
    whole = static_cast<int64_t>(steps);
  }
  const int k = static_cast<int>(static_cast<uint16_t>(static_cast<uint64_t>(whole))) - 32768;
  const int a = k < 0 ? -k : k;
  const bool firstQuarter = a < 16384;
  const float t = static_cast<float>(firstQuarter ? a : a - 16384) * 0.0000958738f;
  const float t2 = t * t;
  const float sn = t * (1.0f + t2 * (-0.16605f + 0.00761f * t2));
  const float cs = 1.0f + t2 * (-0.4967f + 0.03705f * t2);
  if (firstQuarter) {
    cosine = cs;
    sine = sn;
  } else {
    cosine = -sn;
    sine = cs;
  }
  if (k < 0) {
    sine = -sine;
  }
}

}  // namespace FastTrig

float invSqrt(float x) {
  const uint8_t *table = g_iSqrt;
  if (table == nullptr) {
    return 1.0f / std::sqrt(x);
  }
  float y = ZVecInvSqrtEstimate(x, table);
  y = y * (3.0f - y * y * x) * 0.5f;
  y = y * (3.0f - y * y * x) * 0.5f;
  return y;
}

int32_t ZVecInitInvSqrtTable() {
  if (g_iSqrt != nullptr) {
    return 0;
  }
  auto *table = new uint8_t[128];
  for (uint32_t i = 0; i < 128; ++i) {
    // The float whose exponent's lowest bit and top six mantissa bits are i:
    // 0.5 for i = 0, 1.0 for i = 64, just below 2 for i = 127.
    const float f = std::bit_cast<float>((i | 0x1F80u) << 17);
    const uint32_t r = std::bit_cast<uint32_t>(1.0f / std::sqrt(f));
    table[i] = static_cast<uint8_t>(((r + 8192u) >> 15) & 0xFFu);
  }
  // 1/sqrt(1) is exactly 1, whose mantissa is 0 with the next exponent; the
  // estimate keeps the exponent of 0.5, so the largest mantissa stands in.
  table[64] = 255;
  g_iSqrt = table;
  return 0;
}

int32_t ZVecCleanupInvSqrtTable() {
  delete[] g_iSqrt;
  g_iSqrt = nullptr;
  return 0;
}
