/*
 * Draws named pictograms into RGBA pictures. DrawPictogram looks the name up in a table of drawing
 * functions built once on first use. It then makes a blank w x h picture and hands a Pen over it,
 * with the colour, the step and the step count, to the function found. Pen maps the frame's 0 to 1
 * units to pixels and forwards to Picture's fill and line calls, so each drawing function is a
 * list of shapes painted in order, later ones over earlier ones. Shade and Alpha derive the
 * shadings and see-through tints the functions use. IsKnownPictogram and PictogramNames read the
 * same table, so the names they report always match what DrawPictogram can draw.
 */
#include "Pictograms.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <map>

#include "BitmapFont.h"

namespace {

constexpr float kPi = 3.14159265358979f;

uint8_t Clamp(float v) { return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L)); }

// Drawing in the frame's own units: (0, 0) its top left, (1, 1) its bottom
// right; sizes of round things in units of the frame's smaller side.
class Pen {
 public:
  // The frame's size is kept as floats so that every mapping below is a single multiplication.
  explicit Pen(Picture& picture)
      : p(picture),
        w(static_cast<float>(picture.Width())),
        h(static_cast<float>(picture.Height())) {}

  float X(float u) const { return u * w; }
  float Y(float v) const { return v * h; }
  // Round sizes use the smaller side, so circles stay round on frames that are not square: on a 64
  // x 32 frame, S(0.5) is 16 px.
  float S(float s) const { return s * std::min(w, h); }

  void Circle(float u, float v, float r, Rgba c) { p.FillCircle(X(u), Y(v), S(r), c); }
  // The radii scale with the frame's width and height separately, so an ellipse stretches with the
  // frame; a circle does not.
  void Ellipse(float u, float v, float ru, float rv, Rgba c) {
    p.FillEllipse(X(u), Y(v), X(ru), Y(rv), c);
  }
  void Ring(float u, float v, float outer, float inner, Rgba c) {
    p.FillRing(X(u), Y(v), S(outer), S(inner), c);
  }
  // A rectangle drawn as a four-corner polygon; (0, 0, 1, 1) covers the whole frame.
  void Rect(float u, float v, float du, float dv, Rgba c) {
    p.FillPolygon({X(u), Y(v), X(u + du), Y(v), X(u + du), Y(v + dv), X(u), Y(v + dv)}, c);
  }
  // The list alternates u and v: {0.5, 0.1, 0.9, 0.5} gives the points (0.5 w, 0.1 h) and (0.9 w,
  // 0.5 h). An odd count leaves one lone x coordinate at the end.
  void Poly(std::initializer_list<float> uv, Rgba c) {
    std::vector<float> xy;
    bool across = true;
    for (float value : uv) {
      xy.push_back(across ? X(value) : Y(value));
      across = !across;
    }
    p.FillPolygon(xy, c);
  }
  void Line(float u0, float v0, float u1, float v1, float width, Rgba c) {
    p.DrawLine(X(u0), Y(v0), X(u1), Y(v1), S(width), c);
  }
  // A regular polygon (or star with `inner` > 0) of n points about (u, v),
  // the first point straight up turned by `turn` radians.
  void Star(float u, float v, float outer, float inner, int n, float turn, Rgba c) {
    // A star alternates outer and inner corners, so it has 2n corners: n = 5 gives 10 corners 36
    // degrees apart, with the even ones at the outer radius. The angle starts at -pi / 2 because v
    // grows downward, so the first point is at the top.
    std::vector<float> xy;
    const int corners = inner > 0 ? 2 * n : n;
    for (int k = 0; k < corners; ++k) {
      const float r = (inner > 0 && k % 2) ? inner : outer;
      const float a = turn - kPi / 2 + k * 2 * kPi / corners;
      xy.push_back(X(u) + S(r) * std::cos(a));
      xy.push_back(Y(v) + S(r) * std::sin(a));
    }
    p.FillPolygon(xy, c);
  }
  // Text in the bitmap font centred on (u, v), as large as fits the box of
  // du x dv.
  void Text(const std::string& text, float u, float v, float du, float dv, Rgba c) {
    if (text.empty()) return;
    // Each character takes kFontColumns plus one gap column, less the gap after the last. So "x2"
    // spans 2 * (kFontColumns + 1) - 1 font columns.
    const int columns = static_cast<int>(text.size()) * (kFontColumns + 1) - 1;
    // The scale is the largest whole pixel size that fits both the box's width and its height. It
    // never goes below 1, so text too long for its box still draws at size 1 and runs past the
    // box.
    const int scale = std::max(
        1, static_cast<int>(std::min(X(du) / columns, Y(dv) / static_cast<float>(kFontRows))));
    // The top left corner is placed half the text's pixel size back from (u, v), so the text is
    // centred there.
    p.DrawText(static_cast<int>(std::lround(X(u) - columns * scale / 2.0f)),
               static_cast<int>(std::lround(Y(v) - kFontRows * scale / 2.0f)), text, scale, c);
  }
  // A dark edge of about 1/32 of the frame round everything drawn so far.
  void Edge(Rgba c = Rgba(20, 20, 30)) { p.Grow(std::max(1, static_cast<int>(S(1.0f / 32))), c); }

  // These members are public so that drawing functions can call Picture directly, or work in
  // pixels, where the unit helpers do not fit.
  Picture& p;
  const float w, h;
};

const Rgba kInk(20, 20, 30);
const Rgba kWhiteInk(250, 250, 250);
const Rgba kWood(170, 110, 50);
const Rgba kSteel(150, 160, 175);
const Rgba kRedInk(220, 40, 40);
const Rgba kGold(250, 200, 40);

// Keeps the colour and replaces its alpha with a (0 to 1): Alpha(c, 0.25f) gives an alpha of 64.
Rgba Alpha(Rgba c, float a) { return Rgba(c.r, c.g, c.b, Clamp(a * 255.0f)); }

// --- Shapes of the play -----------------------------------------------------------------

void FlatBlock(Pen& d, Rgba c) {
  // Fills the whole frame, then draws nested one-pixel frames inward in a darker shade, Width / 16
  // of them and at least 1: two rings on a 32 px frame.
  d.p.FillRect(0, 0, d.p.Width(), d.p.Height(), c);
  const int edge = std::max(1, d.p.Width() / 16);
  for (int k = 0; k < edge; ++k) d.p.FrameRect(k, k, d.p.Width() - 2 * k, d.p.Height() - 2 * k, Shade(c, 0.55f));
}

void Gem(Pen& d, Rgba c) {
  // A diamond, then its upper right half lighter and its lower left half darker, drawn over it, so
  // the gem seems lit from one side.
  d.Poly({0.5f, 0.1f, 0.9f, 0.5f, 0.5f, 0.9f, 0.1f, 0.5f}, c);
  d.Poly({0.5f, 0.1f, 0.9f, 0.5f, 0.5f, 0.5f}, Shade(c, 1.35f));
  d.Poly({0.1f, 0.5f, 0.5f, 0.9f, 0.5f, 0.5f}, Shade(c, 0.7f));
  d.Edge();
}

// Eight rays round a ring that widens with the step.
void Burst(Pen& d, Rgba c, int step, int steps) {
  // t runs from 0 at the first step to 1 at the last. With 4 steps, step 2 gives t = 2/3 and r =
  // 0.35. The rays run from 0.6 r to r, and everything fades to an alpha of 0.4 at the end. A
  // single step draws the last, widest state.
  const float t = steps > 1 ? static_cast<float>(step) / (steps - 1) : 1.0f;
  const float r = 0.15f + 0.3f * t;
  for (int k = 0; k < 8; ++k) {
    const float a = k * kPi / 4;
    d.Line(0.5f + r * 0.6f * std::cos(a), 0.5f + r * 0.6f * std::sin(a),
           0.5f + r * std::cos(a), 0.5f + r * std::sin(a), 0.08f, Alpha(c, 1.0f - 0.6f * t));
  }
  d.Ring(0.5f, 0.5f, r * 0.55f, r * 0.4f, Alpha(c, 1.0f - 0.6f * t));
}

// A soft round light: opaque in the middle, clear at the rim.
void Glow(Pen& d, Rgba c) {
  // Each pixel centre inside the circle gets alpha (1 - d)^2 x 1.4, where d is its distance from
  // the middle over the radius. The centre clamps to 255, and d = 0.5 gives 89. Pixels outside the
  // circle are left as they were.
  const float cx = d.w / 2, cy = d.h / 2, r = std::min(d.w, d.h) / 2;
  for (int y = 0; y < d.p.Height(); ++y)
    for (int x = 0; x < d.p.Width(); ++x) {
      const float dist = std::hypot(x + 0.5f - cx, y + 0.5f - cy) / r;
      if (dist < 1.0f) d.p.Set(x, y, Alpha(c, (1.0f - dist) * (1.0f - dist) * 1.4f));
    }
}

void Spark(Pen& d, Rgba c) {
  // A four-point star with a thin waist, then a white dot over its middle.
  d.Star(0.5f, 0.5f, 0.48f, 0.1f, 4, 0, c);
  d.Circle(0.5f, 0.5f, 0.12f, kWhiteInk);
}

void FivePointStar(Pen& d, Rgba c) {
  // Centred a little below the middle (0.53), with a lighter smaller star over it.
  d.Star(0.5f, 0.53f, 0.44f, 0.19f, 5, 0, c);
  d.Star(0.5f, 0.53f, 0.26f, 0.11f, 5, 0, Shade(c, 1.3f));
  d.Edge();
}

// Stars in the rainbow's colours, one inside the other.
void RainbowStar(Pen& d, Rgba) {
  // The colour argument is not used. Each of the five stars is smaller than the one before it and
  // is drawn over it; the last has outer radius 0.16 and inner radius 0.07.
  const Rgba colours[] = {{220, 40, 40}, {255, 140, 0}, {250, 220, 30}, {40, 180, 60}, {60, 110, 230}};
  for (int k = 0; k < 5; ++k) d.Star(0.5f, 0.53f, 0.44f - k * 0.07f, 0.19f - k * 0.03f, 5, 0, colours[k]);
  d.Edge();
}

void Drop(Pen& d, Rgba c) {
  // A circle, with a triangle rising to a point above it, and a small highlight.
  d.Circle(0.5f, 0.62f, 0.28f, c);
  d.Poly({0.5f, 0.08f, 0.74f, 0.5f, 0.26f, 0.5f}, c);
  d.Circle(0.42f, 0.58f, 0.08f, Shade(c, 1.6f));
}

void BubbleShape(Pen& d, Rgba c) {
  // A faint fill at a quarter of the colour's opacity under a solid rim, with a white highlight at
  // the upper left.
  d.Circle(0.5f, 0.5f, 0.42f, Alpha(c, 0.25f));
  d.Ring(0.5f, 0.5f, 0.45f, 0.37f, c);
  d.Circle(0.36f, 0.36f, 0.09f, kWhiteInk);
}

// Three overlapping soft puffs.
void Puff(Pen& d, Rgba c) {
  // Each spot is centre u, centre v, radius. A pixel takes the colour and the larger of its old
  // alpha and the new one, so overlapping puffs merge without piling up. The new alpha is 220 at a
  // spot's centre and 165 halfway to its rim.
  const float spots[][3] = {{0.35f, 0.58f, 0.26f}, {0.6f, 0.45f, 0.3f}, {0.55f, 0.68f, 0.22f}};
  for (const auto& s : spots) {
    const float cx = d.X(s[0]), cy = d.Y(s[1]), r = d.S(s[2]);
    for (int y = 0; y < d.p.Height(); ++y)
      for (int x = 0; x < d.p.Width(); ++x) {
        const float dist = std::hypot(x + 0.5f - cx, y + 0.5f - cy) / r;
        if (dist >= 1.0f) continue;
        const Rgba was = d.p.At(x, y);
        const uint8_t a = std::max(was.a, Clamp((1.0f - dist * dist) * 220.0f));
        d.p.Set(x, y, Alpha(c, a / 255.0f));
      }
  }
}

void Splash(Pen& d, Rgba c) {
  d.Ellipse(0.5f, 0.85f, 0.42f, 0.12f, c);
  for (int k = 0; k < 5; ++k) {
    // Five jets from u = 0.18 to 0.82. Even-numbered jets reach v = 0.15 and odd-numbered ones
    // stop lower, at 0.3. Each jet's tip and drop are pushed a little further from the middle than
    // its foot.
    const float u = 0.18f + k * 0.16f, top = (k % 2) ? 0.3f : 0.15f;
    d.Line(u, 0.85f, 0.5f + (u - 0.5f) * 1.2f, top + 0.1f, 0.08f, c);
    d.Circle(0.5f + (u - 0.5f) * 1.25f, top, 0.07f, c);
  }
}

// A cloud over 0.1 to 0.88 of the frame's height, its underside shaded;
// squeezed, every height is times `squeeze`, then moved by `shift`.
void CloudShape(Pen& d, Rgba c, float squeeze = 1.0f, float shift = 0.0f) {
  // Every v and vertical radius is multiplied by squeeze and then moved by shift. The highcloud
  // values of 0.74 and -0.035 turn the span 0.1..0.88 into 0.039..0.616.
  auto lobe = [&](float x, float y, float rx, float ry, Rgba colour) {
    d.Ellipse(x, y * squeeze + shift, rx, ry * squeeze, colour);
  };
  lobe(0.5f, 0.68f, 0.42f, 0.2f, c);
  lobe(0.32f, 0.55f, 0.18f, 0.25f, c);
  lobe(0.55f, 0.42f, 0.22f, 0.32f, c);
  lobe(0.74f, 0.58f, 0.16f, 0.22f, c);
  lobe(0.5f, 0.74f, 0.38f, 0.1f, Shade(c, 0.85f));
}

void Bolt(Pen& d, Rgba c) {
  // One zigzag polygon, edged with a translucent white rather than the default dark ink.
  d.Poly({0.62f, 0.0f, 0.25f, 0.55f, 0.48f, 0.55f, 0.35f, 1.0f, 0.78f, 0.4f, 0.55f, 0.4f, 0.72f, 0.0f}, c);
  d.Edge(Rgba(255, 255, 255, 160));
}

void Crate(Pen& d, Rgba c) {
  const Rgba dark = Shade(c, 0.55f);
  // The planks and brace go first and the four border boards last, so the boards cover the brace's
  // ends.
  d.Rect(0.08f, 0.08f, 0.84f, 0.84f, c);
  for (float v : {0.36f, 0.64f}) d.Rect(0.08f, v - 0.015f, 0.84f, 0.03f, dark);
  d.Line(0.16f, 0.84f, 0.84f, 0.16f, 0.1f, Shade(c, 0.75f));
  d.Rect(0.08f, 0.08f, 0.84f, 0.08f, dark);
  d.Rect(0.08f, 0.84f, 0.84f, 0.08f, dark);
  d.Rect(0.08f, 0.08f, 0.08f, 0.84f, dark);
  d.Rect(0.84f, 0.08f, 0.08f, 0.84f, dark);
  d.Edge();
}

// The crate's lid: a question mark over the middle (the body shows round it).
void QuestionMark(Pen& d, Rgba c) {
  // A dark translucent disc behind the mark, so the "?" reads against whatever it is laid over.
  d.Circle(0.5f, 0.5f, 0.24f, Alpha(Shade(c, 0.4f), 0.9f));
  d.Text("?", 0.5f, 0.5f, 0.3f, 0.36f, c);
  d.Edge();
}

void Target(Pen& d, Rgba c) {
  // Solid discs shrinking inward, each drawn over the last, alternate between the colour and
  // white, which leaves rings.
  d.Circle(0.5f, 0.5f, 0.46f, c);
  d.Circle(0.5f, 0.5f, 0.34f, kWhiteInk);
  d.Circle(0.5f, 0.5f, 0.22f, c);
  d.Circle(0.5f, 0.5f, 0.1f, kWhiteInk);
  d.Edge();
}

void Parachute(Pen& d, Rgba c) {
  // The full ellipse is drawn first and its lower part is then cleared, leaving a dome. The cords
  // and seams are drawn after the clearing, so they are not erased.
  d.p.FillEllipse(d.X(0.5f), d.Y(0.4f), d.X(0.45f), d.Y(0.32f), c);
  d.Rect(0.0f, 0.4f, 1.0f, 0.4f, kTransparent);
  for (float u : {0.2f, 0.4f, 0.6f, 0.8f}) d.Line(u, 0.12f, u, 0.4f, 0.02f, Shade(c, 0.7f));
  for (float u : {0.06f, 0.5f, 0.94f}) d.Line(u, 0.4f, 0.5f, 0.85f, 0.025f, kInk);
  d.Rect(0.42f, 0.82f, 0.16f, 0.12f, kWood);
}

// A buoy: a float striped red and white on the water line, a mast with a
// lamp; step 1 is the damaged buoy, leaning and dented.
void Buoy(Pen& d, Rgba c, int step) {
  // Any non-zero step leans the mast and lamp to the right. It also punches a see-through dent in
  // the float, which the edge then outlines.
  const float lean = step ? 0.12f : 0.0f;
  d.Line(0.5f, 0.62f, 0.5f + lean, 0.12f, 0.08f, kSteel);
  d.Circle(0.5f + lean, 0.12f, 0.1f, kGold);
  d.Poly({0.22f, 0.55f, 0.78f, 0.55f, 0.86f, 0.85f, 0.14f, 0.85f}, c);
  d.Rect(0.18f, 0.64f, 0.64f, 0.1f, kWhiteInk);
  d.Ellipse(0.5f, 0.86f, 0.4f, 0.05f, Shade(c, 0.6f));
  if (step) d.Circle(0.7f, 0.7f, 0.1f, kTransparent);
  d.Edge();
}

// A light that swells and fades over its steps.
void Lamp(Pen& d, Rgba c, int step, int steps) {
  // t = sin(pi x step / steps) is 0 at step 0 and peaks halfway through. With 8 steps, step 4
  // gives t = 1: the outer disc's radius reaches 0.45 and its alpha 0.8.
  const float t = steps > 1 ? std::sin(kPi * step / steps) : 1.0f;
  d.Circle(0.5f, 0.5f, 0.2f + 0.25f * t, Alpha(c, 0.3f + 0.5f * t));
  d.Circle(0.5f, 0.5f, 0.16f, Alpha(Shade(c, 1.5f), 0.6f + 0.4f * t));
}

void Mine(Pen& d, Rgba c) {
  // The spikes are drawn before the body, so the body hides their inner ends.
  for (int k = 0; k < 8; ++k) {
    const float a = k * kPi / 4;
    d.Line(0.5f, 0.5f, 0.5f + 0.44f * std::cos(a), 0.5f + 0.44f * std::sin(a), 0.08f, kSteel);
  }
  d.Circle(0.5f, 0.5f, 0.32f, c);
  d.Circle(0.4f, 0.4f, 0.08f, Shade(c, 2.2f));
  d.Circle(0.5f, 0.5f, 0.07f, kRedInk);
  d.Edge();
}

// Two eyes: ahead, closed, looking left, looking right.
void Eyes(Pen& d, Rgba c, int step) {
  // Step 0 looks ahead, 1 is closed, 2 looks left and 3 looks right. Any other step falls through
  // to looking ahead.
  for (float u : {0.3f, 0.7f}) {
    if (step == 1) {
      d.Line(u - 0.16f, 0.5f, u + 0.16f, 0.5f, 0.07f, c);
      continue;
    }
    d.Ellipse(u, 0.5f, 0.17f, 0.24f, kWhiteInk);
    const float look = step == 2 ? -0.07f : step == 3 ? 0.07f : 0.0f;
    d.Circle(u + look, 0.53f, 0.09f, c);
  }
  d.Edge();
}

// A few bits of fish, laid out by the step.
void Bits(Pen& d, Rgba c, int step) {
  for (int k = 0; k < 3; ++k) {
    // The three pieces sit about 120 degrees apart round the middle, and the whole set turns by
    // 0.8 radians per step. Each piece is a short stroke turned one radian from its own radius.
    const float a = step * 0.8f + k * 2.1f;
    const float u = 0.5f + 0.25f * std::cos(a), v = 0.5f + 0.25f * std::sin(a);
    d.Line(u - 0.1f * std::cos(a + 1), v - 0.1f * std::sin(a + 1), u + 0.1f * std::cos(a + 1),
           v + 0.1f * std::sin(a + 1), 0.09f, c);
  }
  d.Edge();
}

void CannonBall(Pen& d, Rgba c) {
  d.Circle(0.5f, 0.5f, 0.36f, c);
  // A bright highlight and a pale edge, so a dark ball still shows against a dark background.
  d.Circle(0.4f, 0.4f, 0.1f, Shade(c, 2.5f));
  d.Edge(Rgba(200, 200, 210));
}

void Meteor(Pen& d, Rgba c) {
  // A translucent orange halo under the rock, with two darker craters.
  d.Circle(0.5f, 0.5f, 0.45f, Alpha(Rgba(255, 160, 20), 0.6f));
  d.Circle(0.5f, 0.5f, 0.3f, c);
  d.Circle(0.42f, 0.44f, 0.08f, Shade(c, 0.6f));
  d.Circle(0.6f, 0.58f, 0.06f, Shade(c, 0.6f));
}

void Zap(Pen& d, Rgba c) {
  // Six bolts with a kink each, starting 60 degrees apart. The middle point of each bolt is swung
  // 0.3 radians ahead, which gives the kink.
  for (int k = 0; k < 6; ++k) {
    const float a = k * kPi / 3 + 0.3f;
    const float u0 = 0.5f + 0.15f * std::cos(a), v0 = 0.5f + 0.15f * std::sin(a);
    const float um = 0.5f + 0.3f * std::cos(a + 0.3f), vm = 0.5f + 0.3f * std::sin(a + 0.3f);
    const float u1 = 0.5f + 0.46f * std::cos(a), v1 = 0.5f + 0.46f * std::sin(a);
    d.Line(u0, v0, um, vm, 0.05f, c);
    d.Line(um, vm, u1, v1, 0.05f, c);
  }
  d.Circle(0.5f, 0.5f, 0.15f, Alpha(kWhiteInk, 0.7f));
}

void Bang(Pen& d, Rgba c, const std::string& word) {
  // Two ten-point stars, the inner one turned a little further. A word, such as "BASH", is printed
  // in red across them only when one is given.
  d.Star(0.5f, 0.5f, 0.48f, 0.3f, 10, 0.1f, c);
  d.Star(0.5f, 0.5f, 0.36f, 0.24f, 10, 0.3f, Shade(c, 1.3f));
  if (!word.empty()) d.Text(word, 0.5f, 0.5f, 0.6f, 0.3f, kRedInk);
  d.Edge();
}

void Crosshair(Pen& d, Rgba c) {
  // Four ticks from 0.2 to 0.48 of the frame out from the middle, at the four compass points; they
  // cross the ring.
  d.Ring(0.5f, 0.5f, 0.4f, 0.33f, c);
  for (int k = 0; k < 4; ++k) {
    const float a = k * kPi / 2;
    d.Line(0.5f + 0.2f * std::cos(a), 0.5f + 0.2f * std::sin(a), 0.5f + 0.48f * std::cos(a),
           0.5f + 0.48f * std::sin(a), 0.06f, c);
  }
  d.Edge();
}

// --- Weapons, utilities and pickups (the HUD's icons) -------------------------------------

void Rocket(Pen& d, Rgba c) {
  // The tube's lower end is drawn again, thicker and darker, as the rear piece.
  d.Line(0.12f, 0.8f, 0.7f, 0.3f, 0.2f, c);  // the tube
  d.Line(0.12f, 0.8f, 0.2f, 0.73f, 0.26f, Shade(c, 0.6f));
  d.Poly({0.66f, 0.2f, 0.9f, 0.1f, 0.8f, 0.34f}, kRedInk);  // the rocket's head
  d.Line(0.35f, 0.68f, 0.42f, 0.82f, 0.08f, Shade(c, 0.6f));  // the grip
  d.Edge();
}

void Shotgun(Pen& d, Rgba c) {
  d.Line(0.3f, 0.45f, 0.95f, 0.45f, 0.1f, kSteel);  // the barrels
  d.Line(0.3f, 0.55f, 0.9f, 0.55f, 0.08f, kSteel);
  d.Poly({0.05f, 0.55f, 0.38f, 0.4f, 0.42f, 0.62f, 0.12f, 0.78f}, c);  // the stock
  d.Edge();
}

void Grenade(Pen& d, Rgba c) {
  d.Circle(0.48f, 0.58f, 0.32f, c);
  // Three dark seams down the body, a steel cap on top, and a ring for the pin.
  for (float u : {0.36f, 0.48f, 0.6f}) d.Line(u, 0.32f, u, 0.84f, 0.03f, Shade(c, 0.6f));
  d.Rect(0.38f, 0.14f, 0.2f, 0.14f, kSteel);
  d.Ring(0.72f, 0.22f, 0.1f, 0.05f, kSteel);
  d.Edge();
}

void Dynamite(Pen& d, Rgba c) {
  // Three sticks tied with a dark band, with a fuse ending in a gold spark.
  for (float u : {0.3f, 0.5f, 0.7f}) d.Rect(u - 0.09f, 0.35f, 0.18f, 0.55f, c);
  d.Rect(0.18f, 0.55f, 0.64f, 0.08f, Shade(c, 0.5f));
  d.Line(0.5f, 0.35f, 0.62f, 0.15f, 0.04f, kInk);
  d.Star(0.66f, 0.12f, 0.1f, 0.04f, 5, 0, kGold);
  d.Edge();
}

void Laser(Pen& d, Rgba c) {
  d.Rect(0.12f, 0.38f, 0.45f, 0.2f, kSteel);
  d.Rect(0.2f, 0.56f, 0.12f, 0.22f, Shade(kSteel, 0.6f));
  // The beam leaves the gun's muzzle at (0.57, 0.48), and a lighter flash is drawn there.
  d.Line(0.57f, 0.48f, 0.95f, 0.48f, 0.08f, c);
  d.Circle(0.57f, 0.48f, 0.08f, Shade(c, 1.4f));
  d.Edge();
}

void Monster(Pen& d, Rgba c) {
  d.Circle(0.3f, 0.7f, 0.14f, c);
  d.Circle(0.58f, 0.66f, 0.16f, c);
  d.Line(0.58f, 0.66f, 0.72f, 0.3f, 0.2f, c);
  d.Ellipse(0.74f, 0.26f, 0.18f, 0.12f, c);
  d.Circle(0.78f, 0.22f, 0.04f, kWhiteInk);
  // The lower quarter is cleared before the waves are drawn, so the body looks sunk in the water.
  d.Rect(0.0f, 0.74f, 1.0f, 0.26f, kTransparent);
  for (int k = 0; k < 4; ++k) d.Ellipse(0.12f + k * 0.25f, 0.8f, 0.13f, 0.05f, Rgba(60, 140, 220));
  d.Edge();
}

void Weather(Pen& d, Rgba c) {
  d.Ellipse(0.45f, 0.38f, 0.32f, 0.18f, c);
  d.Circle(0.35f, 0.3f, 0.16f, c);
  d.Circle(0.58f, 0.26f, 0.18f, c);
  // A cloud made of three shapes, with a gold bolt below it and two rain strokes.
  d.Poly({0.5f, 0.5f, 0.36f, 0.72f, 0.48f, 0.72f, 0.4f, 0.95f, 0.64f, 0.64f, 0.52f, 0.64f, 0.6f, 0.5f}, kGold);
  for (float u : {0.22f, 0.75f}) d.Line(u, 0.6f, u - 0.06f, 0.8f, 0.04f, Rgba(80, 150, 255));
  d.Edge();
}

// Two arrows, one each way: the controls turned round.
void Reverse(Pen& d, Rgba c) {
  // The upper arrow points right in the colour; the lower one points left in a darker shade.
  d.Rect(0.25f, 0.26f, 0.55f, 0.12f, c);
  d.Poly({0.78f, 0.14f, 0.95f, 0.32f, 0.78f, 0.5f}, c);
  d.Rect(0.2f, 0.62f, 0.55f, 0.12f, Shade(c, 0.75f));
  d.Poly({0.22f, 0.5f, 0.05f, 0.68f, 0.22f, 0.86f}, Shade(c, 0.75f));
  d.Edge();
}

void Clock(Pen& d, Rgba c) {
  d.Circle(0.5f, 0.52f, 0.42f, c);
  d.Circle(0.5f, 0.52f, 0.34f, kWhiteInk);
  // Twelve dots 30 degrees apart, with the hands pointing to 12 and 3.
  for (int k = 0; k < 12; ++k) {
    const float a = k * kPi / 6;
    d.Circle(0.5f + 0.28f * std::cos(a), 0.52f + 0.28f * std::sin(a), 0.025f, kInk);
  }
  d.Line(0.5f, 0.52f, 0.5f, 0.28f, 0.05f, kInk);
  d.Line(0.5f, 0.52f, 0.66f, 0.52f, 0.05f, kInk);
  d.Edge();
}

void Balance(Pen& d, Rgba c) {
  d.Line(0.5f, 0.18f, 0.5f, 0.85f, 0.06f, c);
  d.Rect(0.3f, 0.82f, 0.4f, 0.08f, c);
  d.Line(0.12f, 0.25f, 0.88f, 0.25f, 0.05f, c);
  for (float u : {0.2f, 0.8f}) {
    d.Line(u, 0.25f, u - 0.1f, 0.55f, 0.02f, kInk);
    d.Line(u, 0.25f, u + 0.1f, 0.55f, 0.02f, kInk);
    // The pans are pixel ellipses drawn with FillEllipse directly, like Pen::Ellipse, hanging
    // where the strings meet.
    d.p.FillEllipse(d.X(u), d.Y(0.55f), d.X(0.13f), d.Y(0.07f), Shade(c, 0.8f));
  }
  d.Edge();
}

void Wrench(Pen& d, Rgba c) {
  d.Line(0.25f, 0.75f, 0.62f, 0.38f, 0.14f, c);
  d.Circle(0.7f, 0.3f, 0.2f, c);
  // Two see-through triangles cut the jaw's gap out of the head disc; the handle's end ring is
  // drawn after them.
  d.Poly({0.7f, 0.3f, 0.95f, 0.1f, 0.95f, 0.3f}, kTransparent);
  d.Poly({0.7f, 0.3f, 0.9f, 0.05f, 0.6f, 0.05f}, kTransparent);
  d.Circle(0.22f, 0.78f, 0.1f, c);
  d.Edge();
}

void Fish(Pen& d, Rgba c, bool teeth) {
  d.Ellipse(0.45f, 0.5f, 0.32f, 0.22f, c);
  d.Poly({0.7f, 0.5f, 0.95f, 0.28f, 0.95f, 0.72f}, Shade(c, 0.8f));
  d.Circle(0.28f, 0.43f, 0.05f, kWhiteInk);
  // The pupil sits a hair to the left of the eye's white. For piranha, a dark mouth with three
  // white teeth is added.
  d.Circle(0.27f, 0.43f, 0.025f, kInk);
  if (teeth) {
    d.Poly({0.13f, 0.52f, 0.35f, 0.55f, 0.13f, 0.62f}, kInk);
    for (float u : {0.16f, 0.22f, 0.28f}) d.Poly({u, 0.54f, u + 0.04f, 0.54f, u + 0.02f, 0.6f}, kWhiteInk);
  }
  d.Edge();
}

void FishFoodTin(Pen& d, Rgba c, int step, int steps) {
  // The tin empties over the steps (the bites taken).
  d.Rect(0.22f, 0.3f, 0.56f, 0.6f, c);
  d.Ellipse(0.5f, 0.3f, 0.28f, 0.08f, Shade(c, 1.3f));
  d.Rect(0.22f, 0.5f, 0.56f, 0.18f, kWhiteInk);
  Pen label(d.p);
  label.Ellipse(0.45f, 0.59f, 0.12f, 0.06f, Rgba(255, 140, 0));
  label.Poly({0.55f, 0.59f, 0.64f, 0.53f, 0.64f, 0.65f}, Rgba(255, 140, 0));
  // left = steps - 1 - step pellets stay over the tin, at most 3. With 4 steps, step 0 shows 3 and
  // step 3 shows none. A single-step tin always shows 3, and a step past the last shows none.
  const int left = steps > 1 ? steps - 1 - step : 3;
  for (int k = 0; k < std::min(left, 3); ++k) d.Circle(0.36f + k * 0.14f, 0.2f, 0.06f, Rgba(200, 140, 60));
  d.Edge();
}

void Pill(Pen& d, Rgba c) {
  // A white capsule is drawn first, then its lower half and end in the colour.
  d.Line(0.28f, 0.72f, 0.72f, 0.28f, 0.3f, kWhiteInk);
  d.Line(0.28f, 0.72f, 0.5f, 0.5f, 0.3f, c);
  d.Circle(0.28f, 0.72f, 0.15f, c);
  d.Circle(0.72f, 0.28f, 0.15f, kWhiteInk);
  d.Edge();
}

void ShieldShape(Pen& d, Rgba c) {
  d.Poly({0.15f, 0.15f, 0.85f, 0.15f, 0.85f, 0.5f, 0.5f, 0.92f, 0.15f, 0.5f}, c);
  // The right half is redrawn darker, for depth, before the white cross goes on top.
  d.Poly({0.5f, 0.15f, 0.85f, 0.15f, 0.85f, 0.5f, 0.5f, 0.92f}, Shade(c, 0.75f));
  d.Rect(0.46f, 0.25f, 0.08f, 0.55f, kWhiteInk);
  d.Rect(0.28f, 0.38f, 0.44f, 0.08f, kWhiteInk);
  d.Edge();
}

void Torpedo(Pen& d, Rgba c) {
  // A long body with a darker tail fin, a red nose and a dark band.
  d.Ellipse(0.48f, 0.5f, 0.36f, 0.13f, c);
  d.Poly({0.1f, 0.5f, 0.02f, 0.32f, 0.02f, 0.68f}, Shade(c, 0.6f));
  d.Circle(0.8f, 0.5f, 0.1f, kRedInk);
  d.Rect(0.4f, 0.38f, 0.04f, 0.24f, Shade(c, 0.6f));
  d.Edge();
}

void Chevrons(Pen& d, Rgba c) {
  // Two chevrons at u = 0.12 and 0.47, each a six-point polygon with a notch at its back.
  for (float u : {0.12f, 0.47f}) d.Poly({u, 0.2f, u + 0.2f, 0.2f, u + 0.42f, 0.5f, u + 0.2f, 0.8f, u, 0.8f, u + 0.22f, 0.5f}, c);
  d.Edge();
}

void Ghost(Pen& d, Rgba c) {
  // A round head over a body rectangle, with four bumps along the hem and two dark eyes.
  d.Circle(0.5f, 0.42f, 0.32f, c);
  d.Rect(0.18f, 0.42f, 0.64f, 0.38f, c);
  for (int k = 0; k < 4; ++k) d.Circle(0.26f + k * 0.16f, 0.8f, 0.08f, c);
  d.Ellipse(0.4f, 0.4f, 0.06f, 0.09f, kInk);
  d.Ellipse(0.6f, 0.4f, 0.06f, 0.09f, kInk);
  d.Edge();
}

void TimesTwo(Pen& d, Rgba c) {
  // A disc with "x2" in white, sized by Pen::Text to fit 0.66 by 0.4 of the frame.
  d.Circle(0.5f, 0.5f, 0.44f, c);
  d.Text("x2", 0.5f, 0.52f, 0.66f, 0.4f, kWhiteInk);
  d.Edge();
}

void Cross(Pen& d, Rgba c) {
  // Two thick diagonals in the colour, edged in white rather than dark ink.
  d.Line(0.2f, 0.2f, 0.8f, 0.8f, 0.16f, c);
  d.Line(0.8f, 0.2f, 0.2f, 0.8f, 0.16f, c);
  d.Edge(kWhiteInk);
}

void Heart(Pen& d, Rgba c) {
  // Two circles over a downward triangle, with a light highlight on the left lobe.
  d.Circle(0.33f, 0.38f, 0.2f, c);
  d.Circle(0.67f, 0.38f, 0.2f, c);
  d.Poly({0.14f, 0.45f, 0.86f, 0.45f, 0.5f, 0.88f}, c);
  d.Circle(0.3f, 0.33f, 0.06f, Shade(c, 1.6f));
  d.Edge();
}

void Trophy(Pen& d, Rgba c) {
  // A tapered bowl, with ring handles on both sides, on a stem and a darker base.
  d.Poly({0.22f, 0.12f, 0.78f, 0.12f, 0.68f, 0.5f, 0.32f, 0.5f}, c);
  d.Ring(0.22f, 0.28f, 0.14f, 0.08f, c);
  d.Ring(0.78f, 0.28f, 0.14f, 0.08f, c);
  d.Rect(0.45f, 0.5f, 0.1f, 0.22f, c);
  d.Rect(0.3f, 0.72f, 0.4f, 0.12f, Shade(c, 0.7f));
  d.Edge();
}

// The cup of the results, turning over its steps, the number on its face.
void TurningCup(Pen& d, Rgba c, int step, int steps, const std::string& number) {
  // turn = cos(2 pi x step / steps). The cup's half-width is 0.28 x |turn|, but never below 0.07.
  // Handles show only while |turn| > 0.3, and the number only while the front faces out (turn >
  // 0.5). With 8 steps, step 2 is edge-on, with no handles and no number; step 4 shows the back,
  // with handles but no number.
  const float turn = std::cos(2 * kPi * step / std::max(steps, 1));
  const float half = 0.28f * std::max(std::fabs(turn), 0.25f);
  d.Poly({0.5f - half, 0.1f, 0.5f + half, 0.1f, 0.5f + half * 0.7f, 0.55f, 0.5f - half * 0.7f, 0.55f}, c);
  if (std::fabs(turn) > 0.3f) {
    d.Ring(0.5f - half - 0.06f, 0.28f, 0.12f, 0.07f, c);
    d.Ring(0.5f + half + 0.06f, 0.28f, 0.12f, 0.07f, c);
  }
  d.Rect(0.45f, 0.55f, 0.1f, 0.2f, c);
  d.Rect(0.3f, 0.75f, 0.4f, 0.12f, Shade(c, 0.7f));
  if (turn > 0.5f) d.Text(number, 0.5f, 0.3f, half * 1.6f, 0.26f, Shade(c, 0.45f));
  d.Edge();
}

// --- The front end ----------------------------------------------------------------------

void Disc(Pen& d, Rgba c) {
  // A lighter disc under a slightly smaller one, which leaves a bright rim.
  d.Circle(0.5f, 0.5f, 0.47f, Shade(c, 1.4f));
  d.Circle(0.5f, 0.5f, 0.42f, c);
}

void RingShape(Pen& d, Rgba c) { d.Ring(0.5f, 0.5f, 0.48f, 0.38f, c); }

void HexRing(Pen& d, Rgba c) {
  // The hexagon is filled and its middle cleared on a separate picture, so the clearing touches
  // only that picture; the result is then pasted into this one.
  Picture outer(d.p.Width(), d.p.Height());
  outer.FillHexagon(d.w / 2, d.h / 2, d.S(0.48f), c);
  outer.FillHexagon(d.w / 2, d.h / 2, d.S(0.38f), kTransparent);
  d.p.Paste(outer, 0, 0);
}

void Arrow(Pen& d, Rgba c, int step) {
  // Odd steps point right and even steps point left, so stepping flips the arrow back and forth.
  if (step % 2) {
    d.Poly({0.25f, 0.15f, 0.85f, 0.5f, 0.25f, 0.85f}, c);
  } else {
    d.Poly({0.75f, 0.15f, 0.15f, 0.5f, 0.75f, 0.85f}, c);
  }
  d.Edge();
}

// A computer: a screen with a face of dots on a stand.
void Computer(Pen& d, Rgba c) {
  // A steel case and stand, with a screen in the colour showing two white eyes and a mouth.
  d.Rect(0.12f, 0.14f, 0.76f, 0.54f, kSteel);
  d.Rect(0.18f, 0.2f, 0.64f, 0.42f, c);
  d.Rect(0.3f, 0.32f, 0.1f, 0.08f, kWhiteInk);
  d.Rect(0.6f, 0.32f, 0.1f, 0.08f, kWhiteInk);
  d.Rect(0.32f, 0.5f, 0.36f, 0.05f, kWhiteInk);
  d.Rect(0.42f, 0.68f, 0.16f, 0.1f, Shade(kSteel, 0.7f));
  d.Rect(0.26f, 0.78f, 0.48f, 0.08f, kSteel);
  d.Edge();
}

// A person: a round face with a cap of the colour.
void Person(Pen& d, Rgba c) {
  // The face is always a fixed skin tone; only the cap and its brim take the colour.
  d.Circle(0.5f, 0.54f, 0.32f, Rgba(250, 205, 160));
  d.Poly({0.16f, 0.46f, 0.84f, 0.46f, 0.8f, 0.26f, 0.5f, 0.14f, 0.2f, 0.26f}, c);
  d.Rect(0.5f, 0.4f, 0.42f, 0.07f, c);
  d.Circle(0.4f, 0.56f, 0.04f, kInk);
  d.Circle(0.6f, 0.56f, 0.04f, kInk);
  d.Line(0.4f, 0.7f, 0.6f, 0.7f, 0.04f, kInk);
  d.Edge();
}

void Slot(Pen& d, Rgba c, bool full) {
  // An empty slot is a 35%-opaque fill with a solid border; a full slot is solid all over.
  d.Rect(0.06f, 0.12f, 0.88f, 0.76f, full ? c : Alpha(c, 0.35f));
  if (!full) {
    d.Rect(0.06f, 0.12f, 0.88f, 0.06f, c);
    d.Rect(0.06f, 0.82f, 0.88f, 0.06f, c);
    d.Rect(0.06f, 0.12f, 0.04f, 0.76f, c);
    d.Rect(0.9f, 0.12f, 0.04f, 0.76f, c);
  }
}

void Divider(Pen& d, Rgba c) {
  // A tall band with a lighter stripe down its middle.
  d.Rect(0.38f, 0.02f, 0.24f, 0.96f, c);
  d.Rect(0.46f, 0.02f, 0.08f, 0.96f, Shade(c, 1.3f));
}

// The characters' portraits: a face each, told apart by shape and colour.
void Portrait(Pen& d, Rgba c, int who) {
  const Rgba body = c;
  // Values of who from 0 to 7 pick the characters above; any other value draws the newt. Case 0
  // falls through into case 1's shapes, and who then picks antennae or a bow.
  switch (who) {
    case 0:  // grub: a round yellow grub
    case 1:  // lady grub: the same with a bow
      d.Circle(0.5f, 0.55f, 0.36f, body);
      d.Circle(0.5f, 0.68f, 0.16f, Shade(body, 1.2f));
      if (who == 1) {
        d.Poly({0.5f, 0.2f, 0.26f, 0.08f, 0.26f, 0.32f}, Rgba(230, 60, 150));
        d.Poly({0.5f, 0.2f, 0.74f, 0.08f, 0.74f, 0.32f}, Rgba(230, 60, 150));
      } else {
        d.Line(0.4f, 0.22f, 0.32f, 0.06f, 0.04f, kInk);
        d.Line(0.6f, 0.22f, 0.68f, 0.06f, 0.04f, kInk);
      }
      break;
    case 2:  // shrew: a pointed snout
      d.Circle(0.5f, 0.5f, 0.3f, body);
      d.Poly({0.28f, 0.62f, 0.72f, 0.62f, 0.5f, 0.95f}, body);
      d.Circle(0.5f, 0.92f, 0.05f, kInk);
      d.Circle(0.26f, 0.26f, 0.1f, Shade(body, 0.8f));
      d.Circle(0.74f, 0.26f, 0.1f, Shade(body, 0.8f));
      break;
    case 3:  // ferret: long and masked
      d.Ellipse(0.5f, 0.55f, 0.26f, 0.38f, body);
      d.Rect(0.26f, 0.42f, 0.48f, 0.12f, Shade(body, 0.4f));
      d.Circle(0.3f, 0.2f, 0.08f, body);
      d.Circle(0.7f, 0.2f, 0.08f, body);
      break;
    case 4:  // old timer: a white beard and a hat
      d.Circle(0.5f, 0.52f, 0.28f, Rgba(250, 205, 160));
      d.Poly({0.22f, 0.58f, 0.78f, 0.58f, 0.5f, 0.98f}, kWhiteInk);
      d.Rect(0.2f, 0.22f, 0.6f, 0.08f, body);
      d.Rect(0.3f, 0.02f, 0.4f, 0.22f, body);
      break;
    case 5:  // magpie: black and white with a beak
      d.Circle(0.5f, 0.52f, 0.34f, Rgba(30, 30, 40));
      d.Ellipse(0.5f, 0.7f, 0.22f, 0.14f, kWhiteInk);
      d.Poly({0.62f, 0.46f, 0.98f, 0.52f, 0.62f, 0.58f}, body);
      break;
    case 6:  // mule: long ears
      d.Ellipse(0.5f, 0.6f, 0.24f, 0.34f, body);
      d.Ellipse(0.3f, 0.18f, 0.08f, 0.2f, body);
      d.Ellipse(0.7f, 0.18f, 0.08f, 0.2f, body);
      d.Ellipse(0.5f, 0.82f, 0.16f, 0.1f, Shade(body, 0.7f));
      break;
    case 7:  // goat: horns and a beard
      d.Ellipse(0.5f, 0.55f, 0.26f, 0.32f, body);
      d.Poly({0.3f, 0.3f, 0.18f, 0.02f, 0.4f, 0.26f}, Rgba(120, 100, 80));
      d.Poly({0.7f, 0.3f, 0.82f, 0.02f, 0.6f, 0.26f}, Rgba(120, 100, 80));
      d.Poly({0.44f, 0.82f, 0.56f, 0.82f, 0.5f, 1.0f}, Rgba(120, 100, 80));
      break;
    default:  // hyper newt: a wide head with a crest
      d.Ellipse(0.5f, 0.58f, 0.4f, 0.26f, body);
      for (int k = 0; k < 4; ++k) d.Star(0.32f + k * 0.12f, 0.3f, 0.09f, 0.0f, 3, 0, Shade(body, 0.6f));
      break;
  }
  // Every face except the old timer's gets white eyes with pupils, drawn after the switch so they
  // lie over the face. The old timer gets small dark dots instead.
  if (who != 4) {
    d.Circle(0.4f, 0.5f, 0.06f, kWhiteInk);
    d.Circle(0.6f, 0.5f, 0.06f, kWhiteInk);
    d.Circle(0.41f, 0.51f, 0.03f, kInk);
    d.Circle(0.61f, 0.51f, 0.03f, kInk);
  } else {
    d.Circle(0.4f, 0.5f, 0.035f, kInk);
    d.Circle(0.6f, 0.5f, 0.035f, kInk);
  }
  d.Edge();
}

// A padlock in the frame's lower right corner (what it locks shows round
// it): a shackle over a body with a keyhole.
void Padlock(Pen& d, Rgba c) {
  // u maps the lock's own 0..1 space to 0.45..1 of the frame, so u(0.5) = 0.725. Sizes are scaled
  // by k = 0.55 to match. The shackle ring's lower half is cleared by the see-through rectangle,
  // then the posts and the body are drawn over it.
  auto u = [](float v) { return 0.45f + v * 0.55f; };
  const float k = 0.55f;
  d.Ring(u(0.5f), u(0.4f), 0.2f * k, 0.12f * k, kSteel);
  d.Rect(u(0.24f), u(0.4f), 0.52f * k, 0.1f * k, kTransparent);
  d.Rect(u(0.3f), u(0.36f), 0.08f * k, 0.12f * k, kSteel);
  d.Rect(u(0.62f), u(0.36f), 0.08f * k, 0.12f * k, kSteel);
  d.Rect(u(0.24f), u(0.46f), 0.52f * k, 0.4f * k, c);
  d.Circle(u(0.5f), u(0.6f), 0.06f * k, kInk);
  d.Rect(u(0.47f), u(0.6f), 0.06f * k, 0.14f * k, kInk);
  d.Edge();
}

void PlayerNumber(Pen& d, Rgba c, int step) {
  d.Circle(0.5f, 0.5f, 0.44f, c);
  // Step 0 reads "1P", step 1 "2P", and so on.
  d.Text(std::to_string(step + 1) + "P", 0.5f, 0.5f, 0.62f, 0.4f, kWhiteInk);
  d.Edge();
}

void Flag(Pen& d, const std::string& country) {
  // The cloth over the frame's middle, 3 : 2.
  const float top = 0.17f, high = 0.66f;
  // band fills a horizontal strip of the cloth (v as a fraction of its height); stripe fills a
  // vertical strip (u as a fraction of the frame's width).
  auto band = [&](float v0, float v1, Rgba c) { d.Rect(0.0f, top + v0 * high, 1.0f, (v1 - v0) * high, c); };
  auto stripe = [&](float u0, float u1, Rgba c) { d.Rect(u0, top, u1 - u0, high, c); };
  if (country == "uk") {
    const Rgba blue(20, 40, 120), red(200, 20, 40);
    band(0, 1, blue);
    // The white diagonals go first and the narrower red ones over them; then the white cross and
    // the narrower red cross are drawn over both.
    d.Line(0.0f, top, 1.0f, top + high, 0.12f, kWhiteInk);
    d.Line(1.0f, top, 0.0f, top + high, 0.12f, kWhiteInk);
    d.Line(0.0f, top, 1.0f, top + high, 0.04f, red);
    d.Line(1.0f, top, 0.0f, top + high, 0.04f, red);
    d.Rect(0.0f, top + high * 0.38f, 1.0f, high * 0.24f, kWhiteInk);
    d.Rect(0.42f, top, 0.16f, high, kWhiteInk);
    d.Rect(0.0f, top + high * 0.42f, 1.0f, high * 0.16f, red);
    d.Rect(0.45f, top, 0.1f, high, red);
  } else if (country == "fr") {
    // Neighbouring thirds overlap by 0.01 of the cloth, so no seam is left between the stripes.
    stripe(0, 0.34f, Rgba(0, 60, 160));
    stripe(0.33f, 0.67f, kWhiteInk);
    stripe(0.66f, 1, Rgba(230, 30, 50));
  } else if (country == "it") {
    stripe(0, 0.34f, Rgba(0, 150, 70));
    stripe(0.33f, 0.67f, kWhiteInk);
    stripe(0.66f, 1, Rgba(210, 40, 50));
  } else if (country == "de") {
    band(0, 0.34f, Rgba(20, 20, 20));
    band(0.33f, 0.67f, Rgba(220, 0, 0));
    band(0.66f, 1, Rgba(255, 205, 0));
  } else if (country == "es") {
    band(0, 0.25f, Rgba(200, 20, 30));
    band(0.25f, 0.75f, Rgba(255, 196, 0));
    band(0.75f, 1, Rgba(200, 20, 30));
  } else if (country == "pl") {
    band(0, 0.5f, kWhiteInk);
    band(0.5f, 1, Rgba(220, 20, 60));
  } else if (country == "jp") {
    band(0, 1, kWhiteInk);
    d.Circle(0.5f, top + high / 2, 0.2f, Rgba(190, 0, 40));
  }
  // Nothing beyond the cloth (the crosses' ends), then its edge.
  const int clothTop = static_cast<int>(d.Y(top)), clothBottom = static_cast<int>(d.Y(top + high));
  d.p.FillRect(0, 0, d.p.Width(), clothTop, kTransparent);
  d.p.FillRect(0, clothBottom, d.p.Width(), d.p.Height() - clothBottom, kTransparent);
  d.p.FrameRect(0, clothTop - 1, d.p.Width(), clothBottom - clothTop + 2, kInk);
}

void Television(Pen& d, Rgba c) {
  d.Rect(0.08f, 0.14f, 0.84f, 0.64f, Shade(kSteel, 0.6f));
  d.Rect(0.14f, 0.2f, 0.72f, 0.52f, c);
  d.Poly({0.22f, 0.46f, 0.32f, 0.36f, 0.32f, 0.56f}, kWhiteInk);
  d.Poly({0.78f, 0.46f, 0.68f, 0.36f, 0.68f, 0.56f}, kWhiteInk);
  d.Poly({0.5f, 0.26f, 0.4f, 0.36f, 0.6f, 0.36f}, kWhiteInk);
  d.Poly({0.5f, 0.66f, 0.4f, 0.56f, 0.6f, 0.56f}, kWhiteInk);
  d.Line(0.35f, 0.9f, 0.45f, 0.78f, 0.04f, kInk);
  d.Line(0.65f, 0.9f, 0.55f, 0.78f, 0.04f, kInk);
  d.Edge();
}

// The pad's four face buttons: triangle, circle, cross, square.
void PadButton(Pen& d, int step) {
  // The step picks the button, modulo 4. The colour argument is not used. The triangle's and
  // square's hollows are cut by drawing the button's dark base colour again.
  d.Circle(0.5f, 0.5f, 0.45f, Rgba(50, 50, 60));
  switch (step % 4) {
    case 0:
      d.Star(0.5f, 0.55f, 0.28f, 0, 3, 0, Rgba(40, 200, 140));
      d.Star(0.5f, 0.55f, 0.16f, 0, 3, 0, Rgba(50, 50, 60));
      break;
    case 1:
      d.Ring(0.5f, 0.5f, 0.26f, 0.16f, Rgba(240, 70, 80));
      break;
    case 2:
      d.Line(0.32f, 0.32f, 0.68f, 0.68f, 0.09f, Rgba(110, 150, 240));
      d.Line(0.68f, 0.32f, 0.32f, 0.68f, 0.09f, Rgba(110, 150, 240));
      break;
    default:
      d.Rect(0.3f, 0.3f, 0.4f, 0.4f, Rgba(230, 130, 220));
      d.Rect(0.38f, 0.38f, 0.24f, 0.24f, Rgba(50, 50, 60));
      break;
  }
}

void MemoryCard(Pen& d, Rgba c) {
  // A card body in the colour, a white label, and four gold contacts along the bottom.
  d.Rect(0.25f, 0.1f, 0.5f, 0.8f, c);
  d.Rect(0.32f, 0.18f, 0.36f, 0.3f, kWhiteInk);
  for (int k = 0; k < 4; ++k) d.Rect(0.3f + k * 0.11f, 0.72f, 0.06f, 0.12f, kGold);
  d.Edge();
}

void Dot(Pen& d, Rgba c) {
  // A disc with a light highlight up and to the left of centre.
  d.Circle(0.5f, 0.5f, 0.4f, c);
  d.Circle(0.42f, 0.42f, 0.12f, Shade(c, 1.5f));
  d.Edge();
}

// A small boat seen from the side, rocking with the step.
void SmallBoat(Pen& d, Rgba c, int step, int steps) {
  // The tilt swings by ±0.06 of the frame over the steps. With 4 steps, step 1 raises the bow end
  // 0.06 and lowers the stern end as much; steps 0 and 2 sit level. The mast and sail do not tilt.
  const float tilt = steps > 1 ? 0.06f * std::sin(2 * kPi * step / steps) : 0.0f;
  d.Poly({0.1f, 0.55f - tilt, 0.9f, 0.55f + tilt, 0.75f, 0.8f + tilt, 0.25f, 0.8f - tilt}, c);
  d.Line(0.5f, 0.55f, 0.5f, 0.12f, 0.05f, kInk);
  d.Poly({0.52f, 0.14f, 0.82f, 0.48f, 0.52f, 0.48f}, kWhiteInk);
  d.Edge();
}

// A volume bar: step i of n, narrower than its frame, taller with each
// step and standing on the frame's bottom, white for the game to tint.
void VolumeBar(Pen& d, int step, int steps) {
  // The height runs from 0.3 at the first step to 1 at the last: 5 steps put step 2 at 0.65. A
  // single step is full height.
  const float high = 0.3f + 0.7f * (steps > 1 ? static_cast<float>(step) / (steps - 1) : 1.0f);
  d.Rect(0.2f, 1.0f - high, 0.6f, high, kWhite);
}

// One segment of the power bar: green at the bottom to red at the top.
void Segment(Pen& d, int step, int steps) {
  // The colour moves from (60, 220, 40) at t = 0 to (255, 50, 40) at t = 1. A single segment gets
  // t = 0. A lighter strip across the top gives it a bevel.
  const float t = steps > 1 ? static_cast<float>(step) / (steps - 1) : 0.0f;
  const Rgba c(Clamp(60 + 195 * t), Clamp(220 - 170 * t), 40);
  d.Rect(0.1f, 0.05f, 0.8f, 0.9f, c);
  d.Rect(0.1f, 0.05f, 0.8f, 0.15f, Shade(c, 1.3f));
}

// A bar's frame: an outline with a clear inside (the HUD's health bar front).
void BarFrame(Pen& d, Rgba c) {
  // Nested one-pixel frames inward, Height / 8 of them and at least 1, all in the colour, with
  // nothing drawn inside.
  const int t = std::max(1, d.p.Height() / 8);
  for (int k = 0; k < t; ++k) d.p.FrameRect(k, k, d.p.Width() - 2 * k, d.p.Height() - 2 * k, c);
}

// A bar's back or fill: a flat band with rounded ends.
void BarBand(Pen& d, Rgba c) {
  const float r = 0.5f;
  // Rounded ends of radius half the height. On a 64 x 16 frame, the band runs from x = 8 to 56,
  // with circles of radius 8 centred at x = 8 and x = 56.
  d.p.FillRect(static_cast<int>(d.h * r), 0, d.p.Width() - static_cast<int>(d.h), d.p.Height(), c);
  d.p.FillCircle(d.h * r, d.h * r, d.h * r, c);
  d.p.FillCircle(d.w - d.h * r, d.h * r, d.h * r, c);
}

using Draw = std::function<void(Pen&, Rgba, int, int)>;

// Built once on first use. The lambdas adapt each drawing function to one signature, dropping
// whatever of colour, step and step count it does not use. Being a std::map, it keeps its names in
// sorted order.
const std::map<std::string, Draw>& Table() {
  static const std::map<std::string, Draw> table = {
      {"block", [](Pen& d, Rgba c, int, int) { FlatBlock(d, c); }},
      {"gem", [](Pen& d, Rgba c, int, int) { Gem(d, c); }},
      {"burst", [](Pen& d, Rgba c, int s, int n) { Burst(d, c, s, n); }},
      {"glow", [](Pen& d, Rgba c, int, int) { Glow(d, c); }},
      {"spark", [](Pen& d, Rgba c, int, int) { Spark(d, c); }},
      {"star", [](Pen& d, Rgba c, int, int) { FivePointStar(d, c); }},
      {"rainbowstar", [](Pen& d, Rgba c, int, int) { RainbowStar(d, c); }},
      {"drop", [](Pen& d, Rgba c, int, int) { Drop(d, c); }},
      {"bubble", [](Pen& d, Rgba c, int, int) { BubbleShape(d, c); }},
      {"puff", [](Pen& d, Rgba c, int, int) { Puff(d, c); }},
      {"splash", [](Pen& d, Rgba c, int, int) { Splash(d, c); }},
      {"cloud", [](Pen& d, Rgba c, int, int) { CloudShape(d, c); }},
      // The menus' drifting clouds keep to 0.04 to 0.62 of their frame: at
      // the lowest of their rows they stay clear of the player tags' names
      // on the character screen.
      {"highcloud", [](Pen& d, Rgba c, int, int) { CloudShape(d, c, 0.74f, -0.035f); }},
      {"bolt", [](Pen& d, Rgba c, int, int) { Bolt(d, c); }},
      {"crate", [](Pen& d, Rgba c, int, int) { Crate(d, c); }},
      {"question", [](Pen& d, Rgba c, int, int) { QuestionMark(d, c); }},
      {"target", [](Pen& d, Rgba c, int, int) { Target(d, c); }},
      {"parachute", [](Pen& d, Rgba c, int, int) { Parachute(d, c); }},
      {"buoy", [](Pen& d, Rgba c, int s, int) { Buoy(d, c, s); }},
      {"lamp", [](Pen& d, Rgba c, int s, int n) { Lamp(d, c, s, n); }},
      {"mine", [](Pen& d, Rgba c, int, int) { Mine(d, c); }},
      {"eyes", [](Pen& d, Rgba c, int s, int) { Eyes(d, c, s); }},
      {"bits", [](Pen& d, Rgba c, int s, int) { Bits(d, c, s); }},
      {"meteor", [](Pen& d, Rgba c, int, int) { Meteor(d, c); }},
      {"cannonball", [](Pen& d, Rgba c, int, int) { CannonBall(d, c); }},
      {"zap", [](Pen& d, Rgba c, int, int) { Zap(d, c); }},
      {"bang", [](Pen& d, Rgba c, int, int) { Bang(d, c, ""); }},
      {"bash", [](Pen& d, Rgba c, int, int) { Bang(d, c, "BASH"); }},
      {"crosshair", [](Pen& d, Rgba c, int, int) { Crosshair(d, c); }},
      {"rocket", [](Pen& d, Rgba c, int, int) { Rocket(d, c); }},
      {"shotgun", [](Pen& d, Rgba c, int, int) { Shotgun(d, c); }},
      {"grenade", [](Pen& d, Rgba c, int, int) { Grenade(d, c); }},
      {"dynamite", [](Pen& d, Rgba c, int, int) { Dynamite(d, c); }},
      {"laser", [](Pen& d, Rgba c, int, int) { Laser(d, c); }},
      {"monster", [](Pen& d, Rgba c, int, int) { Monster(d, c); }},
      {"weather", [](Pen& d, Rgba c, int, int) { Weather(d, c); }},
      {"reverse", [](Pen& d, Rgba c, int, int) { Reverse(d, c); }},
      {"clock", [](Pen& d, Rgba c, int, int) { Clock(d, c); }},
      {"balance", [](Pen& d, Rgba c, int, int) { Balance(d, c); }},
      {"wrench", [](Pen& d, Rgba c, int, int) { Wrench(d, c); }},
      {"fish", [](Pen& d, Rgba c, int, int) { Fish(d, c, false); }},
      {"piranha", [](Pen& d, Rgba c, int, int) { Fish(d, c, true); }},
      {"fishfood", [](Pen& d, Rgba c, int s, int n) { FishFoodTin(d, c, s, n); }},
      {"pill", [](Pen& d, Rgba c, int, int) { Pill(d, c); }},
      {"shield", [](Pen& d, Rgba c, int, int) { ShieldShape(d, c); }},
      {"torpedo", [](Pen& d, Rgba c, int, int) { Torpedo(d, c); }},
      {"chevrons", [](Pen& d, Rgba c, int, int) { Chevrons(d, c); }},
      {"ghost", [](Pen& d, Rgba c, int, int) { Ghost(d, c); }},
      {"x2", [](Pen& d, Rgba c, int, int) { TimesTwo(d, c); }},
      {"cross", [](Pen& d, Rgba c, int, int) { Cross(d, c); }},
      {"heart", [](Pen& d, Rgba c, int, int) { Heart(d, c); }},
      {"trophy", [](Pen& d, Rgba c, int, int) { Trophy(d, c); }},
      {"cup1", [](Pen& d, Rgba c, int s, int n) { TurningCup(d, c, s, n, "1"); }},
      {"cup10", [](Pen& d, Rgba c, int s, int n) { TurningCup(d, c, s, n, "10"); }},
      {"disc", [](Pen& d, Rgba c, int, int) { Disc(d, c); }},
      {"ring", [](Pen& d, Rgba c, int, int) { RingShape(d, c); }},
      {"hexring", [](Pen& d, Rgba c, int, int) { HexRing(d, c); }},
      {"arrow", [](Pen& d, Rgba c, int s, int) { Arrow(d, c, s); }},
      {"computer", [](Pen& d, Rgba c, int, int) { Computer(d, c); }},
      {"person", [](Pen& d, Rgba c, int, int) { Person(d, c); }},
      {"slot", [](Pen& d, Rgba c, int, int) { Slot(d, c, false); }},
      {"fullslot", [](Pen& d, Rgba c, int, int) { Slot(d, c, true); }},
      {"divider", [](Pen& d, Rgba c, int, int) { Divider(d, c); }},
      {"grub", [](Pen& d, Rgba c, int, int) { Portrait(d, c, 0); }},
      {"ladygrub", [](Pen& d, Rgba c, int, int) { Portrait(d, c, 1); }},
      {"shrew", [](Pen& d, Rgba c, int, int) { Portrait(d, c, 2); }},
      {"ferret", [](Pen& d, Rgba c, int, int) { Portrait(d, c, 3); }},
      {"oldtimer", [](Pen& d, Rgba c, int, int) { Portrait(d, c, 4); }},
      {"magpie", [](Pen& d, Rgba c, int, int) { Portrait(d, c, 5); }},
      {"mule", [](Pen& d, Rgba c, int, int) { Portrait(d, c, 6); }},
      {"goat", [](Pen& d, Rgba c, int, int) { Portrait(d, c, 7); }},
      {"newt", [](Pen& d, Rgba c, int, int) { Portrait(d, c, 8); }},
      {"lock", [](Pen& d, Rgba c, int, int) { Padlock(d, c); }},
      {"playernumber", [](Pen& d, Rgba c, int s, int) { PlayerNumber(d, c, s); }},
      {"flag-uk", [](Pen& d, Rgba, int, int) { Flag(d, "uk"); }},
      {"flag-fr", [](Pen& d, Rgba, int, int) { Flag(d, "fr"); }},
      {"flag-de", [](Pen& d, Rgba, int, int) { Flag(d, "de"); }},
      {"flag-it", [](Pen& d, Rgba, int, int) { Flag(d, "it"); }},
      {"flag-es", [](Pen& d, Rgba, int, int) { Flag(d, "es"); }},
      {"flag-pl", [](Pen& d, Rgba, int, int) { Flag(d, "pl"); }},
      {"flag-jp", [](Pen& d, Rgba, int, int) { Flag(d, "jp"); }},
      {"television", [](Pen& d, Rgba c, int, int) { Television(d, c); }},
      {"padbutton", [](Pen& d, Rgba, int s, int) { PadButton(d, s); }},
      {"memorycard", [](Pen& d, Rgba c, int, int) { MemoryCard(d, c); }},
      {"dot", [](Pen& d, Rgba c, int, int) { Dot(d, c); }},
      {"boat", [](Pen& d, Rgba c, int s, int n) { SmallBoat(d, c, s, n); }},
      {"segment", [](Pen& d, Rgba, int s, int n) { Segment(d, s, n); }},
      {"volume", [](Pen& d, Rgba, int s, int n) { VolumeBar(d, s, n); }},
      {"barframe", [](Pen& d, Rgba c, int, int) { BarFrame(d, c); }},
      {"barband", [](Pen& d, Rgba c, int, int) { BarBand(d, c); }},
  };
  return table;
}

}  // namespace

Rgba Shade(Rgba c, float factor) {
  // Scales red, green and blue by factor and clamps each, keeping alpha. Shade((200, 100, 50),
  // 1.3) gives (255, 130, 65).
  return Rgba(Clamp(c.r * factor), Clamp(c.g * factor), Clamp(c.b * factor), c.a);
}

bool IsKnownPictogram(const std::string& name) { return Table().count(name) != 0; }

const std::vector<std::string>& PictogramNames() {
  // Collected once from the table, in the map's sorted order, and returned by reference every time
  // after.
  static const std::vector<std::string> names = [] {
    std::vector<std::string> all;
    for (const auto& [name, draw] : Table()) all.push_back(name);
    return all;
  }();
  return names;
}

Picture DrawPictogram(const std::string& name, int w, int h, Rgba colour, int step, int steps) {
  // An unknown name returns the blank picture just as constructed. Steps is raised to at least 1,
  // so a count of 0 or less draws as a single step, and the step divisions in the drawing
  // functions never see 0.
  Picture picture(w, h);
  const auto found = Table().find(name);
  if (found == Table().end()) return picture;
  Pen pen(picture);
  found->second(pen, colour, step, std::max(steps, 1));
  return picture;
}
