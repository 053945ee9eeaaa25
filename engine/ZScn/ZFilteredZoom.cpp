#include "ZFilteredZoom.h"

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

double Sinc(double u) {
  if (u == 0.0) return 1.0;
  u *= kPi;
  return std::sin(u) / u;
}

double Cubic(double t) { return t < 1.0 ? (2.0 * t - 3.0) * t * t + 1.0 : 0.0; }

// One input texel of an output texel's sum.
struct Contributor {
  int32_t pixel;
  double weight;
};

// The contributors of every output texel of one pass: output i uses
// entries [first[i], first[i + 1]).
struct ContributorTable {
  std::vector<Contributor> entries;
  std::vector<size_t> first;
};

// The lists for scaling `inSize` texels to `outSize` (both above 0).
// Indices outside the input are mirrored at its edges; one still outside
// (an input smaller than the filter's reach) is dropped.
bool BuildContributors(ContributorTable& table, int32_t outSize, int32_t inSize, int32_t filter,
                       double support) {
  const double scale = static_cast<double>(outSize) / static_cast<double>(inSize);
  const double reach = scale < 1.0 ? support / scale : support;
  try {
    table.first.assign(static_cast<size_t>(outSize) + 1, 0);
    table.entries.clear();
    table.entries.reserve(static_cast<size_t>(outSize) *
                          static_cast<size_t>(std::floor(2.0 * reach + 1.0)));
    for (int32_t i = 0; i < outSize; ++i) {
      table.first[i] = table.entries.size();
      const double centre = static_cast<double>(i) / scale;
      const double left = std::ceil(centre - reach);
      const double right = std::floor(centre + reach);
      for (double jd = left; jd <= right; jd += 1.0) {
        const double weight = scale < 1.0 ? ZuvFilterValue(filter, (centre - jd) * scale) * scale
                                          : ZuvFilterValue(filter, centre - jd);
        int64_t j = static_cast<int64_t>(jd);
        int64_t n = j < 0 ? -j : (j >= inSize ? 2 * int64_t{inSize} - j - 1 : j);
        if (n < 0 || n >= inSize) continue;
        table.entries.push_back({static_cast<int32_t>(n), weight});
      }
      // The weights are made to add up to 1: unnormalised, a box or a
      // downscale at an odd ratio (and any list cut at an edge) brightens or
      // darkens a flat picture by up to a third.
      double sum = 0.0;
      for (size_t k = table.first[i]; k < table.entries.size(); ++k) sum += table.entries[k].weight;
      if (std::fabs(sum) > 1e-9)
        for (size_t k = table.first[i]; k < table.entries.size(); ++k)
          table.entries[k].weight /= sum;
    }
    table.first[outSize] = table.entries.size();
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

uint8_t WeightedSum(const ContributorTable& table, int32_t i, const uint8_t* line) {
  double sum = 0.0;
  for (size_t k = table.first[i]; k < table.first[i + 1]; ++k)
    sum += line[table.entries[k].pixel] * table.entries[k].weight;
  if (!(sum > 0.0)) return 0;  // also NaN
  if (sum > 255.0) return 255;
  return static_cast<uint8_t>(sum);
}

// Texel access that stays inside the plane.
uint8_t* TexelAt(const ZuvImagePlane& plane, int32_t x, int32_t y) {
  if (x < 0 || x >= plane.width || y < 0 || y >= plane.height) return nullptr;
  return plane.data + static_cast<ptrdiff_t>(y) * plane.span + static_cast<ptrdiff_t>(x) * plane.step;
}

}  // namespace

double ZuvFilterValue(int32_t type, double x) {
  const double t = std::fabs(x);
  switch (type) {
    case kZuvFilterBox:
      return (x > -0.5 && x <= 0.5) ? 1.0 : 0.0;
    case kZuvFilterTriangle:
      return t < 1.0 ? 1.0 - t : 0.0;
    case kZuvFilterBell:
      if (t < 0.5) return 0.75 - t * t;
      if (t < 1.5) return 0.5 * (t - 1.5) * (t - 1.5);
      return 0.0;
    case kZuvFilterBSpline:
      if (t < 1.0) return 0.5 * t * t * t - t * t + 2.0 / 3.0;
      if (t < 2.0) return (2.0 - t) * (2.0 - t) * (2.0 - t) / 6.0;
      return 0.0;
    case kZuvFilterCubic:
      return Cubic(t);
    case kZuvFilterLanczos3:
      return t < 3.0 ? Sinc(t) * Sinc(t / 3.0) : 0.0;
    case kZuvFilterMitchell:
      if (t < 1.0) return (7.0 * t * t * t - 12.0 * t * t + 16.0 / 3.0) / 6.0;
      if (t < 2.0) return (-(7.0 / 3.0) * t * t * t + 12.0 * t * t - 20.0 * t + 32.0 / 3.0) / 6.0;
      return 0.0;
    default:
      return Cubic(t);
  }
}

double ZuvFilterSupport(int32_t type) {
  switch (type) {
    case kZuvFilterBox:
      return 0.5;
    case kZuvFilterTriangle:
    case kZuvFilterCubic:
      return 1.0;
    case kZuvFilterBell:
      return 1.5;
    case kZuvFilterBSpline:
    case kZuvFilterMitchell:
      return 2.0;
    case kZuvFilterLanczos3:
      return 3.0;
    default:
      std::fputs(" Assert failed: x\n", stderr);
      return 1.0;
  }
}

void ZuvFilteredZoom(const ZuvImagePlane* target, const ZuvImagePlane* source, int32_t filter) {
  if (!target || !source || !target->data || !source->data) return;
  if (target->width <= 0 || target->height <= 0 || source->width <= 0 || source->height <= 0)
    return;
  const double support = ZuvFilterSupport(filter);

  // The temporary plane: target width x source height, one byte a texel.
  const size_t tempSize = static_cast<size_t>(target->width) * static_cast<size_t>(source->height);
  uint8_t* tempData = new (std::nothrow) uint8_t[tempSize];
  if (!tempData) return;
  std::memset(tempData, 0, tempSize);
  const ZuvImagePlane temp = {target->width, source->height, tempData, target->width, 1};

  ContributorTable table;
  std::vector<uint8_t> line;
  try {
    line.resize(static_cast<size_t>(source->width > source->height ? source->width
                                                                   : source->height));
  } catch (const std::bad_alloc&) {
    delete[] tempData;
    return;
  }

  // Horizontal pass: each source row into the temporary plane.
  if (BuildContributors(table, temp.width, source->width, filter, support)) {
    for (int32_t y = 0; y < source->height; ++y) {
      for (int32_t x = 0; x < source->width; ++x) line[x] = *TexelAt(*source, x, y);
      for (int32_t x = 0; x < temp.width; ++x)
        *TexelAt(temp, x, y) = WeightedSum(table, x, line.data());
    }
    // Vertical pass: each column of the temporary plane into the target.
    if (BuildContributors(table, target->height, temp.height, filter, support)) {
      for (int32_t x = 0; x < target->width; ++x) {
        for (int32_t y = 0; y < temp.height; ++y) line[y] = *TexelAt(temp, x, y);
        for (int32_t y = 0; y < target->height; ++y)
          *TexelAt(*target, x, y) = WeightedSum(table, y, line.data());
      }
    }
  }
  delete[] tempData;
}
