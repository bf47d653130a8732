// Playing and drawing CHP animations: the clips move the time, the keys pose each node, the
// node's current cell is drawn through its world matrix.
#include "scenario/chip.h"

#include <initializer_list>

#include "platform/math/matrix.h"
#include "platform/math/vector.h"
#include "render/sprite.h"

namespace {

// Unused keys (negative times) sort after every used one.
constexpr f32 UNUSED_KEY_TIME = 999999.9f;

f32 SortTime(const ChipKey& key) { return key.time < 0.0f ? UNUSED_KEY_TIME : key.time; }

f32 Lerp(f32 a, f32 b, f32 f) { return a + (b - a) * f; }

// Where t lies between two times; 0 for an empty span.
f32 Fraction(f32 t, f32 from, f32 to) { return to - from != 0.0f ? (t - from) / (to - from) : 0.0f; }

// The key channels: which flag gives each and how it blends.
enum Channel {
    CHANNEL_POSITION,
    CHANNEL_SCALE,
    CHANNEL_ALPHA_ROTATION
};

// Returns the flag by reference so PrepareChipKeys can both test and set it. Alpha and rotation
// share one flag, so they are completed together.
u32& GivenFlag(ChipKey& key, Channel channel)
{
    return channel == CHANNEL_POSITION ? key.hasPosition
           : channel == CHANNEL_SCALE  ? key.hasScale
                                       : key.hasAlphaRotation;
}

// Writes only the fields of the given channel; the rest of out stays as it was, and out may be a
// itself.
void BlendChannel(ChipKey& out, const ChipKey& a, const ChipKey& b, f32 f, Channel channel)
{
    switch (channel) {
    case CHANNEL_POSITION:
        out.x = Lerp(a.x, b.x, f);
        out.y = Lerp(a.y, b.y, f);
        out.z = Lerp(a.z, b.z, f);
        break;
    case CHANNEL_SCALE:
        out.scaleX = Lerp(a.scaleX, b.scaleX, f);
        out.scaleY = Lerp(a.scaleY, b.scaleY, f);
        out.scaleZ = Lerp(a.scaleZ, b.scaleZ, f);
        break;
    case CHANNEL_ALPHA_ROTATION:
        out.alpha = Lerp(a.alpha, b.alpha, f);
        out.rotation = Lerp(a.rotation, b.rotation, f);
        break;
    }
}

ChipPose PoseOf(const ChipKey& k) { return {k.x, k.y, k.z, k.scaleX, k.scaleY, k.scaleZ, k.alpha, k.rotation}; }

// Before the first key, and for a node without keys.
constexpr ChipPose REST_POSE = {0, 0, 0, 1, 1, 1, 1, 0};

// The root hangs on the screen position; a child on its parent's world.
void ComputeWorld(ChipNodeObject* node, f32 x, f32 y)
{
    // A child copies its parent's world as it stands, so parents must be updated before their
    // children, which is the order the recursive callers use.
    if (node->parent)
        node->parentWorld = node->parent->world;
    else
        D3DXMatrixTranslation(&node->parentWorld, x, y, 0.0f);
    node->world = node->local * node->parentWorld;
}

void SetPose(ChipNodeObject* node, const ChipPose& pose)
{
    D3DXMATRIX rotation, transform;
    D3DXMatrixRotationZ(&rotation, pose.rotation);
    D3DXVECTOR3 scale(pose.scaleX, pose.scaleY, pose.scaleZ);
    D3DXVECTOR3 position(pose.x, pose.y, pose.z);
    D3DXMatrixTransformation(&transform, nullptr, nullptr, &scale, nullptr, nullptr, &position);
    // With row vectors this rotates, then scales, then translates: (1, 0) turned by pi/2 and
    // scaled by 2 becomes (0, 2) before the position is added.
    node->local = rotation * transform;
    for (i32 i = 0; i < node->textureCount; ++i)
        if (node->textures[i])
            node->textures[i]->alpha = pose.alpha;
    node->pose = pose;
}

// Picks the last cell in array order whose start time is at most t, stopping at the first cell
// that starts later. Before the first start, and with no cells, the result is 0. Starts of 0, 1
// and 2 at t 1.5 give cell 1.
void ChooseCell(ChipNodeObject* node, f32 t)
{
    node->currentCell = 0;
    for (i32 i = 0; i < node->cellCount && node->cells[i].startTime <= t; ++i)
        node->currentCell = i;
}

}  // namespace

// Runs once per node, from EvaluateChipNode before its first evaluation. FindChipKeyPair's binary
// search relies on the sorted keys this leaves.
void PrepareChipKeys(ChipNodeObject* node)
{
    node->keysPrepared = 1;
    ChipKey* keys = node->keys;
    i32 n = node->keysRead;
    // Stable insertion sort (adjacent exchanges); safe whatever the times hold.
    for (i32 i = 1; i < n; ++i)
        for (i32 j = i; j > 0 && SortTime(keys[j - 1]) > SortTime(keys[j]); --j) {
            ChipKey swap = keys[j];
            keys[j] = keys[j - 1];
            keys[j - 1] = swap;
        }
    node->keyCount = 0;
    while (node->keyCount < n && keys[node->keyCount].time >= 0.0f)
        ++node->keyCount;

    // A channel a key leaves out comes from the previous key blended toward the next key
    // that gives it; with no such key the file's values stay.
    for (i32 k = 0; k < node->keyCount; ++k) {
        // The previous key was completed on its own turn, so completions chain forward. For the
        // first key, previous is the key itself and the fraction is 0, so it keeps its own values.
        const ChipKey& previous = keys[k > 0 ? k - 1 : 0];
        for (Channel channel : {CHANNEL_POSITION, CHANNEL_SCALE, CHANNEL_ALPHA_ROTATION}) {
            if (GivenFlag(keys[k], channel) == 1)
                continue;
            // The flag is set before the search, so a channel that no later key gives keeps the
            // file's values and still counts as given.
            GivenFlag(keys[k], channel) = 1;
            for (i32 later = k + 1; later < node->keyCount; ++later) {
                if (GivenFlag(keys[later], channel) != 1)
                    continue;
                // With the previous key at time 0 and x 0, and a giver at time 4 with x 8, a key
                // at time 1 gets x 2.
                f32 f = Fraction(keys[k].time, previous.time, keys[later].time);
                BlendChannel(keys[k], previous, keys[later], f, channel);
                break;
            }
        }
    }
    node->lastKeyTime = 0.0f;
    for (i32 k = 0; k < node->keyCount; ++k)
        if (keys[k].time > node->lastKeyTime)
            node->lastKeyTime = keys[k].time;
}

i32 FindChipKeyPair(const ChipNodeObject* node, f32 t, i32* lower, i32* upper)
{
    *lower = -1;
    *upper = -1;
    i32 n = node->keyCount;
    if (n == 0)
        return 0;
    if (t > node->keys[n - 1].time) {
        *lower = n - 1;
        return 0;
    }
    i32 low = 0, high = n - 1;
    while (low <= high) {
        i32 mid = low + (high - low) / 2;
        f32 time = node->keys[mid].time;
        if (time == t) {
            *lower = mid;
            return 1;
        }
        if (time < t)
            low = mid + 1;
        else
            high = mid - 1;
    }
    *lower = high;  // -1 when t lies before the first key
    *upper = low < n ? low : -1;
    // At this point high is the last key before t and low the first key after it: times 0, 1 and 3
    // at t 2 give lower 1 and upper 2.
    return 0;
}

ChipPose InterpolateChipKey(const ChipNodeObject* node, f32 t)
{
    i32 lower, upper;
    i32 exact = FindChipKeyPair(node, t, &lower, &upper);
    if (lower < 0)
        return REST_POSE;
    const ChipKey& a = node->keys[lower];
    if (exact || upper < 0)
        return PoseOf(a);
    // Blends every channel from the lower key toward the upper one; t 2 between keys at 1 and 3
    // gives a fraction of 0.5.
    ChipKey blended = a;
    f32 f = Fraction(t, a.time, node->keys[upper].time);
    for (Channel channel : {CHANNEL_POSITION, CHANNEL_SCALE, CHANNEL_ALPHA_ROTATION})
        BlendChannel(blended, a, node->keys[upper], f, channel);
    return PoseOf(blended);
}

// The clamped time is what ChooseCell and the children receive, so below a node with keys no
// descendant plays past that node's last key time.
void EvaluateChipNode(ChipNodeObject* node, f32 t)
{
    if (!node->keysPrepared)
        PrepareChipKeys(node);
    if (t < 0.0f)
        t = 0.0f;
    // A node without keys rests in place and passes the time on to its children.
    if (node->keyCount == 0) {
        SetPose(node, REST_POSE);
    } else {
        if (t > node->lastKeyTime)
            t = node->lastKeyTime;
        SetPose(node, InterpolateChipKey(node, t));
    }
    // The root gets the identity here and its screen place from UpdateChipMatrices. The world is
    // set before the children run so that they read this frame's world.
    if (node->parent)
        node->parentWorld = node->parent->world;
    else
        D3DXMatrixIdentity(&node->parentWorld);
    node->world = node->local * node->parentWorld;
    ChooseCell(node, t);
    for (i32 i = 0; i < node->childCount; ++i)
        EvaluateChipNode(node->children[i], t);
}

void UpdateChipMatrices(ChipNodeObject* node, f32 x, f32 y)
{
    ComputeWorld(node, x, y);
    for (i32 i = 0; i < node->childCount; ++i)
        UpdateChipMatrices(node->children[i], 0.0f, 0.0f);
}

// The world is recomputed from x and y, so a screen position set after the last advance still
// shows.
void DrawChipNode(ChipNodeObject* node, f32 x, f32 y)
{
    ComputeWorld(node, x, y);
    i32 c = node->currentCell;
    if (c >= 0 && c < node->cellCount) {
        const ChipCell& cell = node->cells[c];
        // A texture index out of range, or an image that did not load, draws nothing.
        SpriteObject* sprite =
            cell.texture >= 0 && cell.texture < node->textureCount ? node->textures[cell.texture] : nullptr;
        if (sprite) {
            sprite->pivotX = cell.pivotX;
            sprite->pivotY = cell.pivotY;
            sprite->srcRect = {cell.left, cell.top, cell.right, cell.bottom};
            f32 w = static_cast<f32>(cell.right - cell.left);
            f32 h = static_cast<f32>(cell.bottom - cell.top);
            // The corners are in texels, shifted so the pivot lands on the node's origin: a 64 x
            // 32 cell with pivot (32, 16) spans (-32, -16) to (32, 16).
            const f32 corners[4][2] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
            f32 out[4][2];
            for (int i = 0; i < 4; ++i) {
                D3DXVECTOR3 p(corners[i][0] - cell.pivotX, corners[i][1] - cell.pivotY, 0.0f);
                D3DXVECTOR4 q;
                D3DXVec3Transform(&q, &p, &node->world);
                out[i][0] = q.x;
                out[i][1] = q.y;
            }
            DrawSpriteQuad(sprite, out[0][0], out[0][1], out[1][0], out[1][1], out[2][0], out[2][1], out[3][0],
                           out[3][1]);
        }
    }
    for (i32 i = 0; i < node->childCount; ++i)
        DrawChipNode(node->children[i], 0.0f, 0.0f);
}

void SetChipScreenPos(ChipAnimationObject* animation, f32 x, f32 y)
{
    animation->screenX = x;
    animation->screenY = y;
}

void AdvanceChipAnimation(ChipAnimationObject* animation, f32 dt)
{
    const ChipClip& c = animation->clips[animation->currentClip];
    animation->time += c.speed * dt;
    bool ended = false;
    // The clip ends only at the bound the time moved toward. Start 0, end 10, speed 2, time 9 and
    // dt 1 give 11, which is clamped to 10 and ends the clip.
    if (animation->time < c.start) {
        animation->time = c.start;
        ended = c.speed < 0.0f;
    }
    if (animation->time > c.end) {
        animation->time = c.end;
        ended = ended || c.speed > 0.0f;
    }
    // The ending frame is posed at the bound it reached; a restart or a chain shows from the next
    // advance.
    f32 poseTime = animation->time;
    if (ended) {
        f32 restart = c.speed < 0.0f ? c.end : c.start;
        // A counted loop restarts while loopCounter is below loopCount, counting each restart.
        // After that it falls through to the chain test, and only a chain resets the counter.
        if (c.loop == 1 && c.loopCount > 0 && animation->loopCounter < c.loopCount) {
            animation->time = restart;
            ++animation->loopCounter;
        } else if (c.loop == 1 && c.loopCount <= 0) {
            animation->time = restart;
        } else if (c.chain == 1 && c.next >= 0 && c.next < CHIP_MAX_CLIPS) {
            animation->loopCounter = 0;
            animation->currentClip = c.next;
            const ChipClip& next = animation->clips[c.next];
            animation->time = next.speed >= 0.0f ? next.start : next.end;
        }
        // Otherwise the time holds at the end it reached (a chain to no clip holds too).
    }
    if (animation->root) {
        EvaluateChipNode(animation->root, poseTime);
        UpdateChipMatrices(animation->root, animation->screenX, animation->screenY);
    }
}

void DrawChipAnimation(ChipAnimationObject* animation)
{
    if (animation->root)
        DrawChipNode(animation->root, animation->screenX, animation->screenY);
}
