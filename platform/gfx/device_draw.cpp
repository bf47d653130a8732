// The device's vertex input and draws.
#include "platform/gfx/device_call.h"
#include "platform/gfx/device_helpers.h"
#include "platform/gfx/fvf.h"
#include "platform/gfx/pixel_format.h"
#include "platform/gfx/program.h"

namespace plat {

namespace {

// Turns a primitive count into the number of vertices (or indices) it consumes: e.g. 4 triangles
// take 12 as a list but 6 as a strip or fan. An unknown type gives 0, and so does 0 primitives in
// a point, line or triangle list; the draw methods reject a count of 0 as an invalid call.
u32 VerticesOf(u32 type, u32 primitives)
{
    switch (type) {
    case D3DPT_POINTLIST:
        return primitives;
    case D3DPT_LINELIST:
        return primitives * 2;
    case D3DPT_LINESTRIP:
        return primitives + 1;
    case D3DPT_TRIANGLELIST:
        return primitives * 3;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN:
        return primitives + 2;
    default:
        return 0;
    }
}

}  // namespace

HRESULT Device::SetFVF(u32 fvf)
{
    OPEN_DEVICE_CALL("SetFVF", {fvf});
    // Only a real change marks the vertex input dirty, so repeating the same FVF makes the backend
    // rebuild nothing.
    if (c.state.fvf != fvf) {
        c.state.fvf = fvf;
        c.state.dirty |= DIRTY_VERTEX_INPUT;
    }
    return S_OK;
}

HRESULT Device::GetFVF(u32* fvf)
{
    OPEN_DEVICE_CALL("GetFVF", {});
    if (!fvf)
        return D3DERR_INVALIDCALL;
    *fvf = c.state.fvf;
    return S_OK;
}

HRESULT Device::SetStreamSource(u32 stream, VertexBuffer* buffer, u32 offset, u32 stride)
{
    OPEN_DEVICE_CALL("SetStreamSource", {stream, Arg(buffer), offset, stride});
    // Only stream 0 is kept; any other stream index fails.
    if (stream != 0)
        return D3DERR_INVALIDCALL;
    DeviceState& s = c.state;
    // Hold moves the reference: the new buffer gains one, the old one loses one, and a null buffer
    // unbinds the stream.
    if (s.stream != buffer || s.streamOffset != offset || s.streamStride != stride) {
        Hold(s.stream, buffer);
        s.streamOffset = offset;
        s.streamStride = stride;
        s.dirty |= DIRTY_VERTEX_INPUT;
    }
    return S_OK;
}

HRESULT Device::SetIndices(IndexBuffer* buffer)
{
    OPEN_DEVICE_CALL("SetIndices", {Arg(buffer)});
    if (c.state.indices != buffer) {
        Hold(c.state.indices, buffer);
        c.state.dirty |= DIRTY_VERTEX_INPUT;
    }
    return S_OK;
}

HRESULT Device::SetVertexShader(VertexShader* shader)
{
    OPEN_DEVICE_CALL("SetVertexShader", {Arg(shader)});
    // Only null is accepted; it unbinds the current program and its constants and drops the
    // references held on both.
    if (shader)
        return D3DERR_INVALIDCALL;
    if (c.state.program) {
        Hold<Program>(c.state.program, nullptr);
        Hold<ConstantBuffer>(c.state.constants, nullptr);
        c.state.dirty |= DIRTY_PROGRAM;
    }
    return S_OK;
}

HRESULT Device::SetPixelShader(PixelShader* shader)
{
    // Goes through SetVertexShader(nullptr), so clearing the pixel shader clears the whole program
    // as well, and the trace records it as SetVertexShader.
    if (shader)
        return D3DERR_INVALIDCALL;
    return SetVertexShader(nullptr);
}

HRESULT Device::DrawPrimitiveUP(u32 type, u32 primitiveCount, const void* vertices, u32 stride)
{
    OPEN_DEVICE_CALL("DrawPrimitiveUP", {type, primitiveCount, Arg(vertices), stride});
    DeviceState& s = c.state;
    DrawCall call;
    call.type = type;
    call.primitiveCount = primitiveCount;
    call.vertexCount = VerticesOf(type, primitiveCount);
    call.upVertices = vertices;
    call.upStride = stride;
    VertexLayout layout;
    // Rejects a draw outside a scene (inScene false), a null pointer, a vertex count of 0, an FVF
    // that DescribeFvf cannot describe, or a stride shorter than the FVF's vertex size.
    if (!s.inScene || !vertices || call.vertexCount == 0 || !DescribeFvf(s.fvf, &layout) || stride < layout.size)
        return D3DERR_INVALIDCALL;
    // Stream 0 is cleared whether or not the backend draw succeeds, and the backend's result is
    // returned afterwards.
    HRESULT hr = c.shared->backend->Draw(s, call);
    // Direct3D leaves stream 0 empty after a draw from memory.
    Hold<VertexBuffer>(s.stream, nullptr);
    s.streamOffset = s.streamStride = 0;
    s.dirty |= DIRTY_VERTEX_INPUT;
    return hr;
}

HRESULT Device::DrawIndexedPrimitive(u32 type, i32 baseVertex, u32 minIndex, u32 vertexCount, u32 startIndex,
                                     u32 primitiveCount)
{
    OPEN_DEVICE_CALL("DrawIndexedPrimitive",
                     {type, static_cast<u64>(baseVertex), minIndex, vertexCount, startIndex, primitiveCount});
    DeviceState& s = c.state;
    DrawCall call;
    call.type = type;
    call.primitiveCount = primitiveCount;
    call.vertexCount = VerticesOf(type, primitiveCount);
    call.indexed = true;
    call.baseVertex = baseVertex;
    call.minIndex = minIndex;
    call.numVertices = vertexCount;
    call.startIndex = startIndex;
    VertexLayout layout;
    if (!s.inScene || call.vertexCount == 0 || !s.stream || !s.indices || !DescribeFvf(s.fvf, &layout) ||
        s.streamStride < layout.size)
        return D3DERR_INVALIDCALL;
    const BufferStore& indices = s.indices->store();
    // Bytes per index follow the index buffer's format: 4 for INDEX32, otherwise 2.
    const u64 indexSize = indices.format == D3DFMT_INDEX32 ? 4 : 2;
    const BufferStore& vertices = s.stream->store();
    // One past the highest vertex the draw may read: e.g. baseVertex 10, minIndex 5 and
    // vertexCount 20 give 35, so at stride 32 and offset 64 the stream needs at least 64 + 35*32 =
    // 1184 bytes.
    const u64 lastVertex = static_cast<u64>(static_cast<i64>(baseVertex) + minIndex) + vertexCount;
    // The draw reads call.vertexCount indices starting at startIndex: e.g. 100 list triangles from
    // index 6 with 16-bit indices need (6+300)*2 = 612 bytes in the index buffer.
    if ((static_cast<u64>(startIndex) + call.vertexCount) * indexSize > indices.size || baseVertex < 0 ||
        s.streamOffset + lastVertex * s.streamStride > vertices.size)
        return D3DERR_INVALIDCALL;
    return c.shared->backend->Draw(s, call);
}

}  // namespace plat
