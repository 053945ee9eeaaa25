// What programs know of the procedural geometry library without linking
// it: the class ids of its classes, the values of its enumerations and the
// colour-function interface IZColorEvaluator2D. Nothing links against
// ZProcDLL; the first request for one of these class ids (from code or from
// a scene file) loads it through the class database:
//
//   IUnknown* sphere = nullptr;
//   ZuvGetZuvmo()->CreateInstance(CLSID_ZSphereGeom, IID_IUnknown,
//                                 reinterpret_cast<void**>(&sphere));
//
// The shapes build their triangles the first time a draw action meets
// them; their fields are set through the container's field descriptors.
#pragma once

#include <cstdint>

#include "ZColor.h"
#include "ZuvGuid.h"
#include "win/types.h"

inline constexpr CLSID CLSID_ZProceduralGeom = ZuvGuid("044797B1-06C8-41FB-81F4-F9FEEDE7A176");
inline constexpr CLSID CLSID_ZSphereGeom = ZuvGuid("B401FB87-F7A8-4269-BFDF-FDFC2BE9D941");
inline constexpr CLSID CLSID_ZCylinderGeom = ZuvGuid("C6FDD25B-1DB0-4B58-8F66-762A9D39ACC1");
inline constexpr CLSID CLSID_ZCubeGeom = ZuvGuid("ED526F7D-AB34-4F0C-8181-FCCAF71F1ECA");
inline constexpr CLSID CLSID_ZPlaneGeom = ZuvGuid("3E73CA79-D009-4C2E-9C04-AB4886E2C69F");
inline constexpr CLSID CLSID_ZLodSphere = ZuvGuid("64409762-E9E2-40FA-A929-8CE899A16151");
inline constexpr CLSID CLSID_ZChart = ZuvGuid("821E3BF4-84FD-4BE8-B4D7-DB76337F98C1");
inline constexpr CLSID CLSID_ZColorInterpolator2D = ZuvGuid("8C570E17-74C1-49FC-8B3F-BDDEB2B8FEBF");

inline constexpr IID IID_IZColorEvaluator2D = ZuvGuid("42ADDAC8-3A08-4066-87AA-3F5340ED075E");

// The axis a plane faces (and a cylinder would stand along). A plane takes
// any value other than X and Y for Z.
enum GeomAxis : uint32_t { kGeomAxisX = 0, kGeomAxisY = 1, kGeomAxisZ = 2 };

// How a chart would show its values.
enum ChartStyle : uint32_t { kChartStyleDots = 0, kChartStyleBars = 1 };

// A colour function of two parameters (u, v), which a procedural shape
// consults for one colour per vertex at the vertex's texture coordinates.
struct IZColorEvaluator2D : public IUnknown {
  // The colour at (u, v) as four bytes red, green, blue, alpha (the element
  // of ZColor4ubSet); 0.
  virtual HRESULT Evaluate(float u, float v, ZColor4ub* out) = 0;
  // Stores the colour in the corner of the (u, v) square that (u, v) lies
  // nearest; 0.
  virtual HRESULT SetCornerColor(float u, float v, const ZColor4f* color) = 0;

 protected:
  ~IZColorEvaluator2D() = default;
};
