// What the model builders share: vector arithmetic, keys and frames in the file's terms, and
// a mesh builder that skins what it adds to the bones it names. Models are made in bind
// space: every bone frame's bind orientation is the identity, so a bone's offset matrix is
// the translation back from its bind position, and a rotation key is a turn from the bind
// pose.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "platform/math/quaternion.h"
#include "platform/math/types.h"
#include "platform/math/vector.h"
#include "scene/mdt_model.h"

namespace gamedata {

using V3 = D3DXVECTOR3;

inline V3 Mul(V3 a, V3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
float Dot(V3 a, V3 b);
V3 Cross(V3 a, V3 b);
float Length(V3 a);
V3 Normalized(V3 a);
V3 Lerp(V3 a, V3 b, float t);

constexpr float kPi = 3.14159265f;
constexpr float Radians(float degrees) { return degrees * kPi / 180.0f; }

// A turn of `degrees` about the axis.
D3DXQUATERNION Turn(V3 axis, float degrees);
// Turns about x, then y, then z (degrees): the order the choreography thinks in.
D3DXQUATERNION TurnXyz(float x, float y, float z);
D3DXQUATERNION Then(const D3DXQUATERNION& first, const D3DXQUATERNION& second);
V3 Rotate(V3 v, const D3DXQUATERNION& q);

D3DXMATRIX TranslationMatrix(V3 p);
// A frame at p whose z axis points along dir, its x axis level: where a light shines or a
// camera looks.
D3DXMATRIX Facing(V3 p, V3 dir);
D3DXQUATERNION RotationOf(const D3DXMATRIX& m);
AnimKey PoseKey(float time, V3 position, const D3DXQUATERNION& rotation = {0, 0, 0, 1}, V3 scale = {1, 1, 1});

// A frame at a position relative to its parent.
MdtFrame MakeFrame(u32 id, const std::string& name, V3 position);
// The frame of that name in the tree, or null.
MdtFrame* FindFrame(MdtFrame& root, const std::string& name);
const MdtFrame* FindFrame(const MdtFrame& root, const std::string& name);

D3DCOLORVALUE Colour(u32 rgb, float scale = 1.0f);

// A bone influence for the mesh builder: a bone frame and its weight.
struct Influence {
    const MdtFrame* bone = nullptr;
    float weight = 0;
};

// Builds one mesh. Vertices are added with up to two bone influences; the bones a mesh uses
// become its bone list (at most MDT_PALETTE_BONES) with offset matrices that undo their bind
// pose. A vertex without influences follows the mesh's own frame.
class MeshBuilder {
public:
    // bindWorld: each bone frame's bind pose relative to the model root.
    MeshBuilder(std::string name, u32 id, const std::map<const MdtFrame*, D3DXMATRIX>* bindWorld = nullptr);

    u16 Vertex(V3 position, V3 normal, D3DXVECTOR2 uv, Influence a = {}, Influence b = {});
    // A triangle whose front faces away from `outside` direction's opposite: the winding is
    // chosen so that the front faces where the normals point.
    void Triangle(u16 a, u16 b, u16 c);

    // A tube around the segment from a to b: rings x sides quads, radii from ra to rb shaped
    // by bulge (0 = straight taper; > 0 = rounder middle), closed with rounded caps unless
    // open. The weight of the tube moves from `from` at a to `to` at b over the last quarter.
    void Tube(V3 a, V3 b, float ra, float rb, int rings, int sides, D3DXVECTOR2 uv, const MdtFrame* from,
              const MdtFrame* to = nullptr, float bulge = 0, V3 squash = {1, 1, 1}, bool open = false);
    // An ellipsoid at a centre with three radii, on one bone.
    void Ellipsoid(V3 centre, V3 radii, int rings, int sides, D3DXVECTOR2 uv, const MdtFrame* bone,
                   const D3DXQUATERNION& turn = {0, 0, 0, 1});
    // Closes rows of rings into quads: vertex i of ring r is ring[r * perRing + i], and each
    // ring closes on itself.
    void StitchRings(const std::vector<u16>& ring, int rows, int perRing);
    // A flat quad facing `normal` (both sides when twoSided).
    void Quad(V3 centre, V3 right, V3 up, D3DXVECTOR2 uv, const MdtFrame* bone, bool twoSided = false);

    size_t VertexCount() const { return mesh_.vertices.size(); }
    MdtMesh& mesh() { return mesh_; }
    // The finished mesh; throws when it breaks the palette or index limits.
    MdtMesh Finish();

private:
    float PaletteIndex(const MdtFrame* bone);

    MdtMesh mesh_;
    const std::map<const MdtFrame*, D3DXMATRIX>* bind_;
};

// The bind pose of every frame of the tree relative to the root (whose own matrix is left
// out: a model always stands at the origin).
std::map<const MdtFrame*, D3DXMATRIX> BindMatrices(const MdtFrame& root);

}  // namespace gamedata
