/*
 * Supplies the vector, quaternion and matrix helpers the model builders use, plus MeshBuilder,
 * which gathers skinned vertices, triangles and a bone list into one MdtMesh. BindMatrices walks a
 * frame tree once and gives each frame its world matrix. A MeshBuilder given that map turns each
 * bone a vertex names into a palette slot whose offset is the inverse of that matrix. Tube,
 * Ellipsoid and Quad all go through Vertex and Triangle, so each vertex gets normalised blend
 * weights and each triangle a winding that faces its normals. Finish checks the palette size and
 * hands back a copy of the mesh.
 */
#include "tools/gamedata/model_kit.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <stdexcept>

#include "platform/math/matrix.h"
#include "platform/math/vector.h"

namespace gamedata {

float Dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V3 Cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
float Length(V3 a) { return std::sqrt(Dot(a, a)); }
V3 Normalized(V3 a)
{
    float l = Length(a);
    // A zero-length vector comes back as world up (0, 1, 0) instead of being divided by zero, so
    // callers never get NaNs from it.
    return l > 0 ? a * (1 / l) : V3{0, 1, 0};
}
V3 Lerp(V3 a, V3 b, float t) { return a + (b - a) * t; }

D3DXQUATERNION Turn(V3 axis, float degrees)
{
    D3DXQUATERNION q;
    // Radians converts first, because D3DXQuaternionRotationAxis takes its angle in radians.
    D3DXQuaternionRotationAxis(&q, &axis, Radians(degrees));
    return q;
}

D3DXQUATERNION Then(const D3DXQUATERNION& first, const D3DXQUATERNION& second)
{
    D3DXQUATERNION q;
    // D3DXQuaternionMultiply(first, second) is the rotation that applies first and then second.
    D3DXQuaternionMultiply(&q, &first, &second);
    return q;
}

D3DXQUATERNION TurnXyz(float x, float y, float z)
{
    // The nesting makes the x turn apply first, then y, then z; nesting them the other way would
    // in general give a different pose.
    return Then(Then(Turn({1, 0, 0}, x), Turn({0, 1, 0}, y)), Turn({0, 0, 1}, z));
}

V3 Rotate(V3 v, const D3DXQUATERNION& q)
{
    D3DXMATRIX m;
    // TransformNormal uses only the rotation part of the matrix, so v is turned as a direction and
    // never moved.
    D3DXMatrixRotationQuaternion(&m, &q);
    V3 out;
    D3DXVec3TransformNormal(&out, &v, &m);
    return out;
}

D3DXMATRIX TranslationMatrix(V3 p)
{
    D3DXMATRIX m;
    D3DXMatrixTranslation(&m, p.x, p.y, p.z);
    return m;
}

D3DXMATRIX Facing(V3 p, V3 dir)
{
    V3 z = Normalized(dir);
    // x is perpendicular to world up, which keeps it level. When dir is straight up or down the
    // cross product is zero, and Normalized's fallback makes x world up.
    V3 x = Normalized(Cross({0, 1, 0}, z));
    V3 y = Cross(z, x);
    // Rows 1 to 3 are overwritten with the axes, and row 4 keeps the position, because D3DX
    // matrices hold translation in their last row.
    D3DXMATRIX m = TranslationMatrix(p);
    m._11 = x.x, m._12 = x.y, m._13 = x.z;
    m._21 = y.x, m._22 = y.y, m._23 = y.z;
    m._31 = z.x, m._32 = z.y, m._33 = z.z;
    return m;
}

D3DXQUATERNION RotationOf(const D3DXMATRIX& m)
{
    D3DXQUATERNION q;
    D3DXQuaternionRotationMatrix(&q, &m);
    return q;
}

AnimKey PoseKey(float time, V3 position, const D3DXQUATERNION& rotation, V3 scale)
{
    // Starting from ANIM_KEY_UNUSED leaves each field not set here at its unused value; the key
    // then carries position, rotation and scale together.
    AnimKey k = ANIM_KEY_UNUSED;
    k.time = time;
    k.hasPosition = k.hasScale = k.hasRotation = 1;
    k.position = position;
    k.scale = scale;
    k.rotation = rotation;
    return k;
}

MdtFrame MakeFrame(u32 id, const std::string& name, V3 position)
{
    MdtFrame f;
    f.id = id;
    f.name = name;
    // The local matrix is only a translation, so the frame's bind orientation stays the identity.
    f.local = TranslationMatrix(position);
    return f;
}

MdtFrame* FindFrame(MdtFrame& root, const std::string& name)
{
    // The search is depth-first with the parent before its children, so when names repeat, the
    // first match in that order wins.
    if (root.name == name)
        return &root;
    for (MdtFrame& child : root.children)
        if (MdtFrame* found = FindFrame(child, name))
            return found;
    return nullptr;
}

const MdtFrame* FindFrame(const MdtFrame& root, const std::string& name)
{
    // The const_cast only shares the search; the frame found is handed back as const.
    return FindFrame(const_cast<MdtFrame&>(root), name);
}

D3DCOLORVALUE Colour(u32 rgb, float scale)
{
    // Unpacks 0xRRGGBB into 0..1 channels times scale, with alpha fixed at 1: 0xFF8000 at scale
    // 0.5 gives (0.5, about 0.251, 0, 1).
    return {float((rgb >> 16) & 255) / 255 * scale, float((rgb >> 8) & 255) / 255 * scale,
            float(rgb & 255) / 255 * scale, 1.0f};
}

std::map<const MdtFrame*, D3DXMATRIX> BindMatrices(const MdtFrame& root)
{
    std::map<const MdtFrame*, D3DXMATRIX> out;
    // std::function lets the lambda call itself. The keys are the frames' addresses, so the map
    // only matches frames that are still where they were when it was built.
    std::function<void(const MdtFrame&, const D3DXMATRIX&)> walk = [&](const MdtFrame& f, const D3DXMATRIX& parent) {
        D3DXMATRIX world;
        // The root's own local matrix is replaced by the identity, so every bind pose is measured
        // from the origin.
        if (&f == &root)
            D3DXMatrixIdentity(&world);
        else
            D3DXMatrixMultiply(&world, &f.local, &parent);
        out[&f] = world;
        for (const MdtFrame& c : f.children)
            walk(c, world);
    };
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    walk(root, identity);
    return out;
}

MeshBuilder::MeshBuilder(std::string name, u32 id, const std::map<const MdtFrame*, D3DXMATRIX>* bindWorld)
    : bind_(bindWorld)
{
    mesh_.name = std::move(name);
    mesh_.id = id;
    // The material takes the mesh's id as its own.
    mesh_.material.id = id;
}

float MeshBuilder::PaletteIndex(const MdtFrame* bone)
{
    // A bone already in the list reuses its slot. Slot numbers start at 1, which leaves 0 for an
    // unused blend entry.
    for (size_t i = 0; i < mesh_.bones.size(); ++i)
        if (mesh_.bones[i].frameId == bone->id)
            return float(i + 1);
    // A new bone needs its bind pose from the map given to the constructor; without one no offset
    // can be made, so this throws.
    if (!bind_ || !bind_->count(bone))
        throw std::logic_error("bone without a bind pose: " + bone->name);
    D3DXMATRIX offset;
    // The offset is the inverse of the bone's bind world matrix; it takes a model-space vertex
    // into the bone's space.
    D3DXMatrixInverse(&offset, nullptr, &bind_->at(bone));
    mesh_.bones.push_back({bone->id, offset});
    // The new bone's 1-based slot equals the list's new size.
    return float(mesh_.bones.size());
}

u16 MeshBuilder::Vertex(V3 position, V3 normal, D3DXVECTOR2 uv, Influence a, Influence b)
{
    MdtVertex v{};
    v.position = position;
    v.normal = Normalized(normal);
    v.diffuse = 0xFFFFFFFF;
    v.uv0 = uv;
    v.uv1 = uv;
    // Each weight is divided by the summed weight of the bones present, so weights 1 and 1 become
    // halves. The 0.999 keeps the fraction below 1 so it never carries into the slot number: slot
    // 1 at weight 0.75 and slot 3 at 0.25 give 1.74925 and 3.24975.
    float total = (a.bone ? a.weight : 0) + (b.bone ? b.weight : 0);
    int slot = 0;
    // An influence with no bone or no positive weight takes no blend entry; with none left, every
    // entry stays 0.
    for (const Influence& inf : {a, b})
        if (inf.bone && inf.weight > 0)
            v.blend[slot++] = PaletteIndex(inf.bone) + 0.999f * inf.weight / total;
    // The check runs before the push, so the largest index handed out is 65534.
    if (mesh_.vertices.size() >= 65535)
        throw std::logic_error("mesh too large for 16-bit indices: " + mesh_.name);
    mesh_.vertices.push_back(v);
    return u16(mesh_.vertices.size() - 1);
}

void MeshBuilder::Triangle(u16 a, u16 b, u16 c)
{
    const MdtVertex& va = mesh_.vertices[a];
    const MdtVertex& vb = mesh_.vertices[b];
    const MdtVertex& vc = mesh_.vertices[c];
    // Front faces are clockwise on screen: their cross product points out, along the normals.
    V3 facing = Cross(vb.position - va.position, vc.position - va.position);
    V3 normals = va.normal + vb.normal + vc.normal;
    // A zero dot product, as for a degenerate triangle, keeps the order given.
    if (Dot(facing, normals) < 0)
        std::swap(b, c);
    mesh_.indices.insert(mesh_.indices.end(), {a, b, c});
}

namespace {

// Two axes across a direction.
void Across(V3 d, V3* u, V3* w)
{
    // The reference is world up unless d lies within about 26 degrees of vertical, where the cross
    // product would shrink; then world z is used instead.
    V3 ref = std::fabs(d.y) < 0.9f ? V3{0, 1, 0} : V3{0, 0, 1};
    *u = Normalized(Cross(ref, d));
    *w = Cross(d, *u);
}

}  // namespace

void MeshBuilder::Tube(V3 a, V3 b, float ra, float rb, int rings, int sides, D3DXVECTOR2 uv, const MdtFrame* from,
                       const MdtFrame* to, float bulge, V3 squash, bool open)
{
    V3 d = Normalized(b - a), u, w;
    Across(d, &u, &w);
    float len = Length(b - a);
    // The `to` bone's share rises linearly from 0 at t = 0.75 to 0.5 at t = 1, so at t = 0.875 it
    // is 0.25. With no `to` bone, all weight stays on `from`.
    auto weightTo = [&](float t) { return to ? std::clamp((t - 0.75f) / 0.25f, 0.0f, 1.0f) * 0.5f : 0.0f; };
    // A straight taper from ra to rb, plus a sine bump that is zero at both ends and largest at
    // the middle, where it equals bulge times the larger radius.
    auto radius = [&](float t) { return ra + (rb - ra) * t + bulge * std::sin(kPi * t) * std::max(ra, rb); };
    std::vector<u16> ringStart, ring;
    for (int r = 0; r <= rings; ++r) {
        float t = float(r) / rings;
        float rad = radius(t);
        // A central difference of the radius over ±0.01 of t, divided by the matching distance
        // along the axis. Tilting each normal back along d by this slope makes it perpendicular to
        // a tapering surface.
        float slope = (radius(std::min(t + 0.01f, 1.0f)) - radius(std::max(t - 0.01f, 0.0f))) / (0.02f * len);
        // Each ring's first vertex is kept so the caps can find the two end rings.
        ringStart.push_back(u16(VertexCount()));
        V3 centre = Lerp(a, b, t);
        for (int s = 0; s < sides; ++s) {
            float ang = 2 * kPi * s / sides;
            // squash stretches the circle into an ellipse, and the normal is taken from the same
            // squashed direction.
            V3 radial = Mul(u * std::cos(ang) + w * std::sin(ang), squash);
            V3 normal = Normalized(radial) - d * slope;
            float wt = weightTo(t);
            ring.push_back(Vertex(centre + radial * rad, normal, uv, {from, 1 - wt}, {to, wt}));
        }
    }
    // ring holds rings + 1 rings of `sides` vertices, so StitchRings fills `rings` bands between
    // them.
    StitchRings(ring, rings, sides);
    // Rounded caps: the end rings drawn in to a point half a radius beyond each end.
    for (int end = 0; end < (open ? 0 : 2); ++end) {
        float t = float(end);
        // The cap at a points back along -d, and the cap at b along d.
        V3 out = end ? d : d * -1.0f;
        float wt = weightTo(t);
        u16 tip = Vertex(Lerp(a, b, t) + out * (radius(t) * 0.5f), out, uv, {from, 1 - wt}, {to, wt});
        u16 base = ringStart[end ? rings : 0];
        for (int s = 0; s < sides; ++s) {
            u16 p = u16(base + s), q = u16(base + (s + 1) % sides);
            // The cap's own normals point along the axis; its rim keeps the tube's.
            mesh_.indices.insert(mesh_.indices.end(), {tip, p, q});
            const MdtVertex& vt = mesh_.vertices[tip];
            V3 facing = Cross(mesh_.vertices[p].position - vt.position, mesh_.vertices[q].position - vt.position);
            // Cap triangles skip Triangle's normal test, because their rim normals point sideways.
            // Instead the winding is checked against `out`, and the last two indices are swapped
            // when the face points inward.
            if (Dot(facing, out) < 0)
                std::swap(mesh_.indices[mesh_.indices.size() - 1], mesh_.indices[mesh_.indices.size() - 2]);
        }
    }
}

void MeshBuilder::StitchRings(const std::vector<u16>& ring, int rows, int perRing)
{
    // i wraps modulo perRing, so the last quad of each ring joins back to vertex 0.
    auto at = [&](int r, int i) { return ring[size_t(r * perRing + i % perRing)]; };
    for (int r = 0; r < rows; ++r)
        for (int i = 0; i < perRing; ++i) {
            // Two triangles per quad between rings r and r + 1. Triangle fixes their winding, so
            // the order here need not match the normals.
            Triangle(at(r, i), at(r, i + 1), at(r + 1, i + 1));
            Triangle(at(r, i), at(r + 1, i + 1), at(r + 1, i));
        }
}

void MeshBuilder::Ellipsoid(V3 centre, V3 radii, int rings, int sides, D3DXVECTOR2 uv, const MdtFrame* bone,
                            const D3DXQUATERNION& turn)
{
    // Vertices are laid out row by row from this index, and the index arithmetic below depends on
    // that layout.
    u16 first = u16(VertexCount());
    for (int r = 0; r <= rings; ++r) {
        // phi runs from the top pole (0) to the bottom pole (pi). Each row has sides + 1 vertices,
        // the last repeating the first position, so the seam closes without wrapping.
        float phi = kPi * r / rings;
        for (int s = 0; s <= sides; ++s) {
            float th = 2 * kPi * s / sides;
            V3 unit{std::sin(phi) * std::cos(th), std::cos(phi), std::sin(phi) * std::sin(th)};
            V3 p = Rotate(Mul(unit, radii), turn);
            // Dividing the unit direction by the radii gives the surface gradient, which is the
            // true normal when the radii differ; Vertex normalises it.
            V3 n = Rotate(V3{unit.x / radii.x, unit.y / radii.y, unit.z / radii.z}, turn);
            Vertex(centre + p, n, uv, {bone, 1});
        }
    }
    int row = sides + 1;
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < sides; ++s) {
            u16 p0 = u16(first + r * row + s), p1 = u16(p0 + 1), q0 = u16(p0 + row), q1 = u16(q0 + 1);
            // Rows 0 and `rings` are the poles, where all vertices coincide. The triangle that
            // would touch a pole twice is left out, which leaves one triangle per quad there.
            if (r > 0)
                Triangle(p0, p1, q1);
            if (r < rings - 1)
                Triangle(p0, q1, q0);
        }
}

void MeshBuilder::Quad(V3 centre, V3 right, V3 up, D3DXVECTOR2 uv, const MdtFrame* bone, bool twoSided)
{
    // The normal is up × right, and Triangle orients each pair to face it.
    V3 n = Normalized(Cross(up, right));
    // The second pass repeats the four corners with the flipped normal, so Triangle winds the copy
    // the other way and both faces show.
    for (int side = 0; side < (twoSided ? 2 : 1); ++side) {
        V3 nn = side ? n * -1.0f : n;
        u16 v0 = Vertex(centre - right - up, nn, uv, {bone, 1});
        u16 v1 = Vertex(centre + right - up, nn, uv, {bone, 1});
        u16 v2 = Vertex(centre + right + up, nn, uv, {bone, 1});
        u16 v3 = Vertex(centre - right + up, nn, uv, {bone, 1});
        Triangle(v0, v1, v2);
        Triangle(v0, v2, v3);
    }
}

MdtMesh MeshBuilder::Finish()
{
    // The palette limit is checked only here, so building can go past it and fail only at the end.
    // The mesh returned is a copy of the builder's own.
    if (mesh_.bones.size() > MDT_PALETTE_BONES)
        throw std::logic_error("too many bones in mesh " + mesh_.name);
    return mesh_;
}

}  // namespace gamedata
