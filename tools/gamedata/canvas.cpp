/*
 * Pictures are drawn as floating-point straight RGBA. A Shape pairs a bounding box with a signed
 * distance function (negative inside), and a Paint gives the colour at a point. Canvas::Fill
 * samples the distance at each pixel centre to get an antialiased coverage and then composites the
 * paint's colour source-over through Blend. Masks carry plain coverage that can be dilated,
 * blurred and drawn in one colour. Blurs run three separable box passes per axis through BoxPass,
 * and the canvas version works in premultiplied form.
 */
#include "tools/gamedata/canvas.h"

#include <algorithm>
#include <cmath>

namespace gamedata {

Rgba Hex(u32 rgb, float a)
{
    // For example, 0xff8000 gives r = 1, g = 128 / 255 ≈ 0.502 and b = 0.
    return {float((rgb >> 16) & 255) / 255.0f, float((rgb >> 8) & 255) / 255.0f, float(rgb & 255) / 255.0f, a};
}

Rgba Mix(Rgba a, Rgba b, float t)
{
    // t is not clamped; the gradients below clamp it before calling.
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

Rgba WithAlpha(Rgba c, float a)
{
    c.a = a;
    return c;
}

Shape RectShape(float x0, float y0, float x1, float y1) { return RoundRect(x0, y0, x1, y1, 0.0f); }

Shape RoundRect(float x0, float y0, float x1, float y1, float radius)
{
    float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    float hx = (x1 - x0) / 2 - radius, hy = (y1 - y0) / 2 - radius;
    // The box grows by one pixel on each side so the antialiased fringe is still sampled. dx and
    // dy are distances past the inner box shrunk by the radius, outside points measure to its
    // corner and inside points take the larger negative axis distance. For example, (0,0)-(10,10)
    // with radius 0 gives -5 at the centre.
    return {x0 - 1, y0 - 1, x1 + 1, y1 + 1, [=](float x, float y) {
                float dx = std::fabs(x - cx) - hx, dy = std::fabs(y - cy) - hy;
                float ox = std::max(dx, 0.0f), oy = std::max(dy, 0.0f);
                return std::sqrt(ox * ox + oy * oy) + std::min(std::max(dx, dy), 0.0f) - radius;
            }};
}

Shape Circle(float cx, float cy, float r)
{
    return {cx - r - 1, cy - r - 1, cx + r + 1, cy + r + 1,
            [=](float x, float y) { return std::hypot(x - cx, y - cy) - r; }};
}

Shape Capsule(float ax, float ay, float bx, float by, float r)
{
    return {std::min(ax, bx) - r - 1, std::min(ay, by) - r - 1, std::max(ax, bx) + r + 1, std::max(ay, by) + r + 1,
            [=](float x, float y) {
                float px = x - ax, py = y - ay, vx = bx - ax, vy = by - ay;
                float len2 = vx * vx + vy * vy;
                // Projects the point onto the segment with t clamped to 0..1; a zero-length
                // segment skips the division and acts as a circle at a.
                float t = len2 > 0 ? std::clamp((px * vx + py * vy) / len2, 0.0f, 1.0f) : 0.0f;
                return std::hypot(px - vx * t, py - vy * t) - r;
            }};
}

Shape Ring(float cx, float cy, float r, float width)
{
    return {cx - r - width - 1, cy - r - width - 1, cx + r + width + 1, cy + r + width + 1,
            [=](float x, float y) { return std::fabs(std::hypot(x - cx, y - cy) - r) - width / 2; }};
}

Shape Union(Shape a, Shape b)
{
    return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1),
            [a, b](float x, float y) { return std::min(a.distance(x, y), b.distance(x, y)); }};
}

Shape Polygon(std::vector<float> xy)
{
    float x0 = xy[0], y0 = xy[1], x1 = xy[0], y1 = xy[1];
    for (size_t i = 0; i + 1 < xy.size(); i += 2) {
        x0 = std::min(x0, xy[i]), x1 = std::max(x1, xy[i]);
        y0 = std::min(y0, xy[i + 1]), y1 = std::max(y1, xy[i + 1]);
    }
    return {x0 - 1, y0 - 1, x1 + 1, y1 + 1, [xy = std::move(xy)](float x, float y) {
                size_t n = xy.size() / 2;
                float best = 1e30f;
                bool inside = false;
                for (size_t i = 0, j = n - 1; i < n; j = i++) {
                    float ax = xy[2 * j], ay = xy[2 * j + 1], bx = xy[2 * i], by = xy[2 * i + 1];
                    float vx = bx - ax, vy = by - ay, px = x - ax, py = y - ay;
                    // Unsigned distance to the nearest edge; the sign comes from the even-odd
                    // crossing count.
                    float t = std::clamp((px * vx + py * vy) / (vx * vx + vy * vy), 0.0f, 1.0f);
                    best = std::min(best, std::hypot(px - vx * t, py - vy * t));
                    // The test counts edges crossed by a ray toward +x. A horizontal edge fails
                    // the first test, so the division by vy never sees zero.
                    if ((ay > y) != (by > y) && x < ax + (y - ay) * vx / vy)
                        inside = !inside;
                }
                return inside ? -best : best;
            }};
}

Paint Solid(Rgba c)
{
    return [c](float, float) { return c; };
}

Paint VerticalGradient(float y0, Rgba top, float y1, Rgba bottom)
{
    // Clamping holds the end colours beyond y0 and y1.
    return [=](float, float y) { return Mix(top, bottom, std::clamp((y - y0) / (y1 - y0), 0.0f, 1.0f)); };
}

Paint HorizontalGradient(float x0, Rgba left, float x1, Rgba right)
{
    return [=](float x, float) { return Mix(left, right, std::clamp((x - x0) / (x1 - x0), 0.0f, 1.0f)); };
}

Paint RadialGradient(float cx, float cy, float r, Rgba centre, Rgba edge)
{
    return [=](float x, float y) { return Mix(centre, edge, std::clamp(std::hypot(x - cx, y - cy) / r, 0.0f, 1.0f)); };
}

float Mask::at(int x, int y) const
{
    // Outside the mask the value is 0, so Dilate and other neighbour reads need no border
    // handling.
    if (x < 0 || y < 0 || x >= width || y >= height)
        return 0.0f;
    return value[size_t(y) * width + x];
}

Mask Dilate(const Mask& m, int radius)
{
    Mask out{m.width, m.height, std::vector<float>(m.value.size(), 0.0f)};
    for (int y = 0; y < m.height; ++y)
        for (int x = 0; x < m.width; ++x) {
            float best = 0;
            for (int dy = -radius; dy <= radius; ++dy)
                for (int dx = -radius; dx <= radius; ++dx) {
                    // Soft edge: a neighbour just outside the radius contributes partly.
                    float reach = std::clamp(float(radius) + 0.5f - std::hypot(float(dx), float(dy)), 0.0f, 1.0f);
                    // Takes the maximum rather than the sum. With radius 2, the neighbour (2,0)
                    // has reach 2.5 - 2 = 0.5, (2,1) has 2.5 - 2.236 ≈ 0.26, and (1,1) has reach
                    // 1.
                    best = std::max(best, m.at(x + dx, y + dy) * reach);
                }
            out.value[size_t(y) * m.width + x] = best;
        }
    return out;
}

namespace {

// One box pass over n values spaced by stride, edges clamped.
template <typename T>
void BoxPass(T* data, int n, int stride, int radius, std::vector<T>& scratch)
{
    // The values are copied out first because the loop overwrites entries that later sums still
    // need.
    scratch.resize(n);
    for (int i = 0; i < n; ++i)
        scratch[i] = data[size_t(i) * stride];
    for (int i = 0; i < n; ++i) {
        T sum{};
        for (int k = -radius; k <= radius; ++k) {
            const T& v = scratch[std::clamp(i + k, 0, n - 1)];
            sum = sum + v;
        }
        // Clamped indices repeat the edge values. For example, radius 1 over [0, 3, 6] gives [1,
        // 3, 5]; radius 0 leaves the data unchanged.
        data[size_t(i) * stride] = sum * (1.0f / float(2 * radius + 1));
    }
}

struct Premul {
    float r, g, b, a;
    // Only addition and scaling are needed, which is what BoxPass uses.
    Premul operator+(const Premul& o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
    Premul operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
};

}  // namespace

Mask BlurMask(const Mask& m, int radius)
{
    Mask out = m;
    std::vector<float> scratch;
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < out.height; ++y)
            BoxPass(&out.value[size_t(y) * out.width], out.width, 1, radius, scratch);
        for (int x = 0; x < out.width; ++x)
            BoxPass(&out.value[x], out.height, out.width, radius, scratch);
    }
    return out;
}

Canvas::Canvas(int width, int height, Rgba fill) : width_(width), height_(height), pixels_(size_t(width) * height, fill)
{}

void Canvas::Blend(int x, int y, Rgba c, float coverage)
{
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return;
    // Coverage scales the source alpha, and a fully transparent result leaves the pixel untouched.
    float sa = std::clamp(c.a * coverage, 0.0f, 1.0f);
    if (sa <= 0)
        return;
    Rgba& d = at(x, y);
    // Source-over on straight colour: colours are weighted by alpha, then divided by the new alpha
    // to stay straight. For example, white at 0.5 over opaque black gives oa = 1 and r = 0.5.
    float oa = sa + d.a * (1 - sa);
    if (oa <= 0) {
        d = {0, 0, 0, 0};
        return;
    }
    d.r = (c.r * sa + d.r * d.a * (1 - sa)) / oa;
    d.g = (c.g * sa + d.g * d.a * (1 - sa)) / oa;
    d.b = (c.b * sa + d.b * d.a * (1 - sa)) / oa;
    d.a = oa;
}

void Canvas::Fill(const Shape& shape, const Paint& paint)
{
    // Only the part of the shape's box that lies on the canvas is scanned.
    int x0 = std::max(0, int(std::floor(shape.x0))), y0 = std::max(0, int(std::floor(shape.y0)));
    int x1 = std::min(width_, int(std::ceil(shape.x1))), y1 = std::min(height_, int(std::ceil(shape.y1)));
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            float px = x + 0.5f, py = y + 0.5f;
            // A centre at distance -0.5 or less is fully covered, one exactly on the edge gets
            // 0.5, and one at +0.5 or more gets nothing.
            float coverage = std::clamp(0.5f - shape.distance(px, py), 0.0f, 1.0f);
            if (coverage > 0)
                Blend(x, y, paint(px, py), coverage);
        }
}

void Canvas::Clear(const Paint& paint)
{
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x)
            at(x, y) = paint(x + 0.5f, y + 0.5f);
}

void Canvas::DrawMask(const Mask& m, int x, int y, Rgba c)
{
    for (int my = 0; my < m.height; ++my)
        for (int mx = 0; mx < m.width; ++mx) {
            // Mask values are used as coverage; Blend clamps the resulting alpha and drops pixels
            // off the canvas.
            float v = m.value[size_t(my) * m.width + mx];
            if (v > 0)
                Blend(x + mx, y + my, c, v);
        }
}

void Canvas::DrawCanvas(const Canvas& src, int x, int y, float opacity)
{
    for (int sy = 0; sy < src.height(); ++sy)
        for (int sx = 0; sx < src.width(); ++sx)
            Blend(x + sx, y + sy, src.at(sx, sy), opacity);
}

void Canvas::Blur(int radius)
{
    // Blurred in premultiplied form so that transparent pixels do not darken the edges.
    std::vector<Premul> p(pixels_.size());
    for (size_t i = 0; i < p.size(); ++i) {
        const Rgba& c = pixels_[i];
        p[i] = {c.r * c.a, c.g * c.a, c.b * c.a, c.a};
    }
    std::vector<Premul> scratch;
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < height_; ++y)
            BoxPass(&p[size_t(y) * width_], width_, 1, radius, scratch);
        for (int x = 0; x < width_; ++x)
            BoxPass(&p[x], height_, width_, radius, scratch);
    }
    for (size_t i = 0; i < p.size(); ++i) {
        const Premul& q = p[i];
        // Near-zero alpha becomes transparent black instead of dividing by a tiny value.
        pixels_[i] = q.a > 1e-6f ? Rgba{q.r / q.a, q.g / q.a, q.b / q.a, q.a} : Rgba{0, 0, 0, 0};
    }
}

std::vector<u8> Canvas::ToRgba8() const
{
    std::vector<u8> out(pixels_.size() * 4);
    // Clamps, then rounds to nearest: 0.5 gives 127.5, which rounds to 128.
    auto q = [](float v) { return u8(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    for (size_t i = 0; i < pixels_.size(); ++i) {
        const Rgba& c = pixels_[i];
        out[i * 4 + 0] = q(c.r);
        out[i * 4 + 1] = q(c.g);
        out[i * 4 + 2] = q(c.b);
        out[i * 4 + 3] = q(c.a);
    }
    return out;
}

}  // namespace gamedata
