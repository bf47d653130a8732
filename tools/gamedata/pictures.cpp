/*
 * Turns drawn canvases into picture files and provides the drawing helpers that the screen files
 * share. AddPicture picks the encoding from the path's extension, stores the bytes in the game
 * data and keeps the canvas for the contact sheet. AddPictures calls each screen's adder in a
 * fixed order, which is the order in which pictures are stored. The helpers build Shapes, each a
 * bounding box with a signed distance function. They combine them by union, or take the larger of
 * two distances for an intersection.
 */
#include "tools/gamedata/pictures.h"

#include <cctype>
#include <cmath>
#include <numbers>

#include "tools/gamedata/image_files.h"

namespace gamedata {

void AddPicture(GameData& data, std::string path, Canvas image)
{
    std::string ext;
    // Copies from the last '.' to the end in lower case. A path without a '.' leaves ext empty and
    // is written as TGA.
    for (size_t i = path.rfind('.'); i < path.size(); ++i)
        ext += char(std::tolower(path[i]));
    // Add runs before path is moved into the picture list below; swapping the two would store an
    // empty path.
    data.Add(path, ext == ".bmp" ? EncodeBmp24(image) : EncodeTga32(image));
    data.pictures.push_back({std::move(path), std::move(image)});
}

void AddPictures(GameData& data)
{
    AddBenchmarkOverlays(data);
    AddCreditPictures(data);
    AddScreenPictures(data);
    AddPromptPictures(data);
    AddPreviewPictures(data);
    AddAdventurePictures(data);
    AddMenuPictures(data);
    AddAnimations(data);
}

void DrawPanel(Canvas& c, float x0, float y0, float x1, float y1, float radius, const Paint& fill, Rgba rim)
{
    // The shadow goes on its own canvas, offset by (3, 5), so blurring it leaves c untouched. It
    // is composited before the fill, so it shows only around the panel's edges.
    Canvas shadow(c.width(), c.height());
    shadow.Fill(RoundRect(x0 + 3, y0 + 5, x1 + 3, y1 + 5, radius), Rgba{0, 0, 0, 0.45f});
    shadow.Blur(4);
    c.DrawCanvas(shadow, 0, 0);
    c.Fill(RoundRect(x0, y0, x1, y1, radius), fill);
    Shape outer = RoundRect(x0 + 1.5f, y0 + 1.5f, x1 - 1.5f, y1 - 1.5f, radius - 1.5f);
    // A band where the distance to a rounded outline inset by 1.5 is within 0.75. This gives a rim
    // 1.5 units wide just inside the fill's edge.
    c.Fill({outer.x0, outer.y0, outer.x1, outer.y1,
            [outer](float x, float y) { return std::fabs(outer.distance(x, y)) - 0.75f; }},
           rim);
}

Shape Star(float cx, float cy, float outer, float inner, float turn)
{
    std::vector<float> xy;
    for (int i = 0; i < 10; ++i) {
        // Ten points 36 degrees apart, alternating outer and inner radius. Starting at -90 degrees
        // puts the first point straight up on a y-down canvas, and turn rotates the star from
        // there.
        float a = turn - std::numbers::pi_v<float> / 2 + float(i) * std::numbers::pi_v<float> / 5;
        float r = i % 2 ? inner : outer;
        xy.push_back(cx + r * std::cos(a));
        xy.push_back(cy + r * std::sin(a));
    }
    return Polygon(std::move(xy));
}

void DrawEmblem(Canvas& c, float cx, float cy, float r, Rgba colour)
{
    c.Fill(Ring(cx, cy, r * 0.86f, r * 0.14f), colour);
    // Leaf: two arcs meeting at the tips, as the intersection of two offset circles.
    float off = r * 0.42f, rad = r * 0.72f;
    Shape a = Circle(cx - off, cy + off * 0.35f, rad), b = Circle(cx + off, cy - off * 0.35f, rad);
    // The larger of two signed distances gives their intersection. The leaf is where both circles
    // overlap, and its tips are where their edges cross.
    c.Fill({cx - r, cy - r, cx + r, cy + r,
            [a, b](float x, float y) { return std::max(a.distance(x, y), b.distance(x, y)); }},
           colour);
    // A vein across the leaf, its opacity 0.8 times the colour's own alpha.
    c.Fill(Capsule(cx - r * 0.34f, cy + r * 0.34f, cx + r * 0.30f, cy - r * 0.30f, r * 0.035f),
           WithAlpha(palette::kNight, colour.a * 0.8f));
}

void DrawDancer(Canvas& c, float cx, float feetY, float height, const Paint& paint)
{
    // Y counts up from the feet: with height 200, u is 2, and the hair centre Y(87) sits 174
    // pixels above feetY.
    float u = height / 100.0f;  // the figure is drawn on a 100-unit grid
    auto X = [&](float v) { return cx + v * u; };
    auto Y = [&](float v) { return feetY - v * u; };
    Shape body = Circle(X(0), Y(87), 10 * u);                            // hair
    body = Union(body, Capsule(X(-9), Y(89), X(-16), Y(64), 4.5f * u));  // twin tails
    body = Union(body, Capsule(X(9), Y(89), X(16), Y(64), 4.5f * u));
    body = Union(body, Circle(X(0), Y(85), 9 * u));                                         // face
    body = Union(body, Capsule(X(0), Y(78), X(0), Y(72), 2.6f * u));                        // neck
    body = Union(body, Polygon({X(-8), Y(74), X(8), Y(74), X(5), Y(56), X(-5), Y(56)}));    // torso
    body = Union(body, Polygon({X(-6), Y(59), X(6), Y(59), X(17), Y(39), X(-17), Y(39)}));  // skirt
    body = Union(body, Capsule(X(-4), Y(42), X(-6), Y(22), 3.4f * u));                      // legs
    body = Union(body, Capsule(X(-6), Y(22), X(-7), Y(3), 2.8f * u));
    body = Union(body, Capsule(X(-7), Y(2), X(-2), Y(2), 2.0f * u));
    body = Union(body, Capsule(X(4), Y(42), X(12), Y(26), 3.4f * u));
    body = Union(body, Capsule(X(12), Y(26), X(9), Y(8), 2.8f * u));
    body = Union(body, Capsule(X(9), Y(7), X(14), Y(6), 2.0f * u));
    body = Union(body, Capsule(X(-7), Y(72), X(-17), Y(82), 2.6f * u));  // arms
    body = Union(body, Capsule(X(-17), Y(82), X(-19), Y(97), 2.2f * u));
    body = Union(body, Circle(X(-19), Y(99), 2.6f * u));
    body = Union(body, Capsule(X(7), Y(72), X(18), Y(64), 2.6f * u));
    body = Union(body, Capsule(X(18), Y(64), X(28), Y(71), 2.2f * u));
    body = Union(body, Circle(X(29), Y(72), 2.6f * u));
    c.Fill(body, paint);
}

}  // namespace gamedata
