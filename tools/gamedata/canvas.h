// A floating-point RGBA picture with the few drawing operations the demo pictures need:
// antialiased shapes given as signed distances, colour fields, blur and compositing.
#pragma once
#include <functional>
#include <vector>

#include "platform/types.h"
#include "tools/gamedata/rng.h"

namespace gamedata {

// Straight (not premultiplied) colour, each channel 0..1.
struct Rgba {
    float r = 0, g = 0, b = 0, a = 1;
};

// 0xRRGGBB with an alpha.
Rgba Hex(u32 rgb, float a = 1.0f);
Rgba Mix(Rgba a, Rgba b, float t);
Rgba WithAlpha(Rgba c, float a);

// A region: signed distance in pixels (negative inside) over a bounding box.
struct Shape {
    float x0, y0, x1, y1;
    std::function<float(float, float)> distance;
};

Shape RectShape(float x0, float y0, float x1, float y1);
Shape RoundRect(float x0, float y0, float x1, float y1, float radius);
Shape Circle(float cx, float cy, float r);
Shape Capsule(float ax, float ay, float bx, float by, float r);
Shape Ring(float cx, float cy, float r, float width);
Shape Union(Shape a, Shape b);
// A closed polygon, points in order (either winding).
Shape Polygon(std::vector<float> xy);

using Paint = std::function<Rgba(float x, float y)>;

Paint Solid(Rgba c);
Paint VerticalGradient(float y0, Rgba top, float y1, Rgba bottom);
Paint HorizontalGradient(float x0, Rgba left, float x1, Rgba right);
Paint RadialGradient(float cx, float cy, float r, Rgba centre, Rgba edge);

// Coverage (0..1) of one channel, used for text and soft masks.
struct Mask {
    int width = 0, height = 0;
    std::vector<float> value;
    float at(int x, int y) const;
};

// Grows a mask by a radius (the outline of text).
Mask Dilate(const Mask& m, int radius);
Mask BlurMask(const Mask& m, int radius);

class Canvas {
public:
    Canvas() = default;
    Canvas(int width, int height, Rgba fill = {0, 0, 0, 0});

    int width() const { return width_; }
    int height() const { return height_; }
    Rgba& at(int x, int y) { return pixels_[size_t(y) * width_ + x]; }
    const Rgba& at(int x, int y) const { return pixels_[size_t(y) * width_ + x]; }

    // Source-over of one colour on one pixel, scaled by a coverage.
    void Blend(int x, int y, Rgba c, float coverage = 1.0f);
    void Fill(const Shape& shape, const Paint& paint);
    void Fill(const Shape& shape, Rgba c) { Fill(shape, Solid(c)); }
    // Every pixel replaced by the paint (no blending).
    void Clear(const Paint& paint);
    void DrawMask(const Mask& m, int x, int y, Rgba c);
    void DrawCanvas(const Canvas& src, int x, int y, float opacity = 1.0f);
    // Three box passes per axis, edges clamped: close to a Gaussian of the radius.
    void Blur(int radius);

    // Rows top first, bytes R G B A, rounded.
    std::vector<u8> ToRgba8() const;

private:
    int width_ = 0, height_ = 0;
    std::vector<Rgba> pixels_;
};

}  // namespace gamedata
