// Text forms of the vector library's value types, written through a text
// stream into a string and compared with the exact text.
#include <gtest/gtest.h>

#include <cfloat>
#include <functional>
#include <string>

#include "ZString.h"
#include "ZStringStream.h"
#include "ZTextStream.h"
#include "ZVecTestUtil.h"

namespace {

// What one write through a fresh text stream gives.
std::string Text(const std::function<void(ZTextStream &)> &write) {
  // Each call builds fresh streams, so width, precision, zhex and HTML settings from one case
  // never carry over to the next.
  ZString text;
  ZStringStream string(&text);
  ZTextStream stream(&string);
  write(stream);
  // Copies by length, so the result holds exactly what was written.
  return std::string(text.GetText(), text.GetLength());
}

// name labels the failing case, since all cases run in one loop.
struct TextCase {
  const char *name;
  std::function<void(ZTextStream &)> write;
  const char *expected;
};

void ExpectTexts(const std::vector<TextCase> &cases) {
  for (const TextCase &c : cases) {
    EXPECT_EQ(Text(c.write), c.expected) << c.name;
  }
}

// A width and precision that show which parts print as the stream prints
// floats and which have a fixed "%f".
void Narrow(ZTextStream &s) {
  s.SetWidth(7);
  s.SetPrecision(2);
}

TEST(ZVecText, VectorsAndColours) {
  // Single-channel colours print as a bare number in the stream's own float or integer format, so
  // width, precision and zhex apply to them. Vectors and multi-channel colours print fixed
  // six-decimal floats or decimal integers in parentheses and ignore those settings.
  ExpectTexts({
      {"vector2", [](ZTextStream &s) { s << ZVector2(1.5f, -2); }, "(1.500000,-2.000000)"},
      {"vector3", [](ZTextStream &s) { s << ZVector3(1, 2, 3); }, "(1.000000,2.000000,3.000000)"},
      {"vector4", [](ZTextStream &s) { s << ZVector4(0, -0.5f, 0.25f, 1); }, "(0.000000,-0.500000,0.250000,1.000000)"},
      {"vector3 ignores width and precision",
       [](ZTextStream &s) {
         // Width 7 and precision 2 leave the vector at six decimals.
         Narrow(s);
         s << ZVector3(0.125f, 0, -1);
       },
       "(0.125000,0.000000,-1.000000)"},
      {"largest floats are not cut",
       [](ZTextStream &s) { s << ZVector4(-FLT_MAX, FLT_MAX, -FLT_MAX, FLT_MAX); },
       "(-340282346638528859811704183484516925440.000000,340282346638528859811704183484516925440.000000,"
       "-340282346638528859811704183484516925440.000000,340282346638528859811704183484516925440.000000)"},
      {"color1f", [](ZTextStream &s) { s << ZColor1f(0.5f); }, "0.500000"},
      {"color1f as a stream float",
       [](ZTextStream &s) {
         // Here the same settings pad to width 7 with two decimals.
         Narrow(s);
         s << ZColor1f(0.5f);
       },
       "   0.50"},
      {"color2f", [](ZTextStream &s) { s << ZColor2f(0.25f, 1); }, "(0.250000,1.000000)"},
      {"color3f", [](ZTextStream &s) { s << ZColor3f(1, 0.5f, 0); }, "(1.000000,0.500000,0.000000)"},
      {"color4f",
       [](ZTextStream &s) {
         Narrow(s);
         s << ZColor4f(1, 0.5f, 0, 0.75f);
       },
       "(1.000000,0.500000,0.000000,0.750000)"},
      {"color1ub", [](ZTextStream &s) { s << ZColor1ub(200); }, "200"},
      {"color1ub as a stream integer", [](ZTextStream &s) { s << zhex << ZColor1ub(255); }, "ff"},
      {"color2ub", [](ZTextStream &s) { s << ZColor2ub(1, 2); }, "(1,2)"},
      {"color3ub in decimal after zhex", [](ZTextStream &s) { s << zhex << ZColor3ub(0, 128, 255); }, "(0,128,255)"},
      {"color4ub", [](ZTextStream &s) { s << ZColor4ub(10, 20, 30, 255); }, "(10,20,30,255)"},
  });
}

TEST(ZVecText, Rays) {
  // Origin and direction come first, then Infinite or Finite for the flag.
  ExpectTexts({
      {"infinite",
       [](ZTextStream &s) { s << ZRay(ZVector3(0, 1, 2), ZVector3(0, 0, -1), true); },
       "[Ray:] (0.000000,1.000000,2.000000) (0.000000,0.000000,-1.000000) Infinite"},
      {"finite",
       [](ZTextStream &s) { s << ZRay(ZVector3(1, 1, 1), ZVector3(2, 0, 0), false); },
       "[Ray:] (1.000000,1.000000,1.000000) (2.000000,0.000000,0.000000) Finite"},
  });
}

TEST(ZVecText, BoundsPlanesAndFrustums) {
  // Only the radius follows the stream's float format; the centre keeps six decimals.
  const ZBoundSphere sphere(ZVector3(1, 2, 3), 4);
  ExpectTexts({
      {"sphere", [&](ZTextStream &s) { s << sphere; }, "[Sphere]: (1.000000,2.000000,3.000000) : 4.000000"},
      {"sphere radius as a stream float",
       [&](ZTextStream &s) {
         Narrow(s);
         // Write returns the stream, so the trailing "|" shows the radius padded to width 7 with
         // nothing after it.
         sphere.Write(s) << "|";
       },
       "[Sphere]: (1.000000,2.000000,3.000000) :    4.00|"},
      {"empty sphere", [](ZTextStream &s) { s << ZBoundSphere::Empty; }, "[Sphere]: <Empty>"},
      {"any negative radius is empty",
       [](ZTextStream &s) { s << ZBoundSphere(ZVector3(5, 5, 5), -0.5f); },
       "[Sphere]: <Empty>"},
      {"zero sphere is not empty",
       [](ZTextStream &s) { s << ZBoundSphere::Zero; },
       "[Sphere]: (0.000000,0.000000,0.000000) : 0.000000"},
      {"box",
       [](ZTextStream &s) { s << ZBoundBox(ZVector3(-1, -2, -3), ZVector3(1, 2, 3)); },
       "[ZBoundBox]: (-1.000000,-2.000000,-3.000000) : (1.000000,2.000000,3.000000)"},
      {"empty box", [](ZTextStream &s) { ZBoundBox::Empty.Write(s); }, "[ZBoundBox]: <Empty>"},
      {"box of no points",
       [](ZTextStream &s) {
         ZBoundBox box;
         // No points, a null pointer and a count of zero, give the empty box.
         s << box.MakeFrom(static_cast<const ZVector3 *>(nullptr), 0);
       },
       "[ZBoundBox]: <Empty>"},
      {"plane",
       [](ZTextStream &s) { s << ZPlane(ZVector3(0, 1, 0), -2); },
       "[Plane]: (0.000000,1.000000,0.000000)d = -2.000000"},
      {"perspective frustum",
       [](ZTextStream &s) { s << ZFrustum(-1, 1, -0.75f, 0.75f, 1, 100, false); },
       "[Frustum]: -1.000000 1.000000 -0.750000 0.750000 1.000000 100.000000 false"},
      {"orthographic frustum with the stream's format",
       [](ZTextStream &s) {
         Narrow(s);
         // All six planes follow the stream's float format, and the flag prints as true or false.
         ZFrustum(-2, 2, -1, 1, 0.5f, 10, true).Write(s);
       },
       "[Frustum]:   -2.00    2.00   -1.00    1.00    0.50   10.00 true"},
  });
}

TEST(ZVecText, Matrix43) {
  // Prints the three rotation rows and then the translation, each value with a leading space.
  const ZMatrix43 m(ZMatrix3(1, 2, 3, 4, 5, 6, 7, 8, 9), ZVector3(-1, -0.5f, 0.25f));
  EXPECT_EQ(Text([&](ZTextStream &s) { s << m; }),
            " 1.000000 2.000000 3.000000 4.000000 5.000000 6.000000 7.000000 8.000000 9.000000"
            " -1.000000 -0.500000 0.250000");
  EXPECT_EQ(Text([&](ZTextStream &s) {
              // Precision 1 reaches every entry; zendl adds the final newline.
              s.SetPrecision(1);
              s << ZMatrix43::Identity << zendl;
            }),
            " 1.0 0.0 0.0 0.0 1.0 0.0 0.0 0.0 1.0 0.0 0.0 0.0\n");

  EXPECT_EQ(Text([&](ZTextStream &s) {
              // In HTML mode the matrix becomes a table with one row per matrix row, translation
              // last, row classes alternating between a and b. Precision still applies.
              s.SetHtmlMode(true);
              s.SetPrecision(2);
              s << m;
            }),
            "<TABLE CLASS='instancelist' CELLPADDING=3 CELLSPACING=1>\n"
            "<COLGROUP align=right><COLGROUP align=right><COLGROUP align=right><COLGROUP align=right>"
            "<TR class=instancelist_a><TD>1.00</TD><TD>2.00</TD><TD>3.00</TD></TR>"
            "<TR class=instancelist_b><TD>4.00</TD><TD>5.00</TD><TD>6.00</TD></TR>"
            "<TR class=instancelist_a><TD>7.00</TD><TD>8.00</TD><TD>9.00</TD></TR>"
            "<TR class=instancelist_b><TD>-1.00</TD><TD>-0.50</TD><TD>0.25</TD></TR>"
            "</TABLE>\n");
}

}  // namespace
