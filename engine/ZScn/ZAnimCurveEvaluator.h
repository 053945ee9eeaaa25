// ZAnimCurveEvaluator: computes the value of one animation curve at a time.
// Segments between keys are cubic Hermite curves (unweighted tangents) or
// cubic Bezier curves in time and value (weighted tangents); a key whose
// out-tangent is (0, 0) holds its value up to the next key. Before the
// first and after the last key the curve's infinity modes apply: constant,
// linear, cycle, cycle with offset or oscillate.
//
// The curve's keys stay in the clip library; the evaluator keeps the
// segment it evaluated last with its coefficients, so that times within one
// segment cost one polynomial, and tries that segment and the next one
// before it searches.
#pragma once

#include <cstdint>

#include "ZAnimClipLibrary.h"
#include "ZScnApi.h"

class ZSCN_API ZAnimCurveEvaluator {
 public:
  // Evaluates `curve` from now on (null: every value is 0).
  void SetCurve(const ZAnimCurve* curve);
  const ZAnimCurve* GetCurve() const { return m_pCurve; }

  // The curve's value at time t (seconds): 0 without keys.
  float Evaluate(float t);

  // The index of the key that starts the segment held, -1 before the first
  // set-up.
  int32_t GetCurrentSegment() const { return m_currentSegment; }

  // The double-precision machine epsilon, 2^-52, found once by halving.
  static double Epsilon();

 private:
  // The value at a time within the key range (the segment search and the
  // segment's polynomial); also used by the cyclic infinity modes.
  float EvaluateInRange(float t);
  float EvaluateInfinity(float t, bool before, int32_t mode);
  // The segment that starts with key i, or -1 with *exact set to the key
  // whose time equals t (or the first or last key outside the range).
  int32_t FindSegment(float t, int32_t* exact);
  void SetUpSegment(int32_t i);
  void SetUpHermite(float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3);
  void SetUpBezier(float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3);
  float EvaluateSegment(float t) const;

  const ZAnimCurve* m_pCurve = nullptr;
  int32_t m_currentIndex = -1;    // the key that starts the segment held
  int32_t m_currentSegment = -1;  // the segment whose coefficients are held
  uint8_t m_step = 0;
  uint8_t m_bezier = 0;
  uint8_t m_unitHandles = 1;
  float m_stepValue = 0;
  float m_xStart = 0;
  float m_xEnd = 0;
  // Hermite: a, b, c, d of ((a s + b) s + c) s + d. Bezier: the power
  // coefficients (constant first) of the normalised time polynomial.
  float m_coefficients[4] = {0, 0, 0, 0};
  // Bezier: the power coefficients (constant first) of the value polynomial.
  float m_valueCoefficients[4] = {0, 0, 0, 0};
};
