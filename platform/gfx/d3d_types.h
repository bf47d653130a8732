// Light and material records of the Direct3D-9-shaped device, laid out as the engine's
// records and model files expect them.
#pragma once
#include "platform/math/types.h"

enum D3DLIGHTTYPE : u32 {
    D3DLIGHT_POINT = 1,
    D3DLIGHT_SPOT = 2,
    D3DLIGHT_DIRECTIONAL = 3,
};

struct D3DLIGHT9 {
    u32 Type;  // D3DLIGHTTYPE
    D3DCOLORVALUE Diffuse;
    D3DCOLORVALUE Specular;
    D3DCOLORVALUE Ambient;
    D3DXVECTOR3 Position;
    D3DXVECTOR3 Direction;
    f32 Range;
    f32 Falloff;
    f32 Attenuation0;
    f32 Attenuation1;
    f32 Attenuation2;
    f32 Theta;
    f32 Phi;
};
static_assert(sizeof(D3DLIGHT9) == 104);

struct D3DMATERIAL9 {
    D3DCOLORVALUE Diffuse;
    D3DCOLORVALUE Ambient;
    D3DCOLORVALUE Specular;
    D3DCOLORVALUE Emissive;
    f32 Power;
    bool operator==(const D3DMATERIAL9&) const = default;
};
static_assert(sizeof(D3DMATERIAL9) == 68);

// Records of the device interface. None is stored in a file, so only the members the
// engine and the layer use exist.
struct D3DVIEWPORT9 {
    u32 X, Y, Width, Height;
    f32 MinZ, MaxZ;
};

// A rectangle of Clear: right and bottom outside.
struct D3DRECT {
    i32 x1, y1, x2, y2;
};

struct D3DLOCKED_RECT {
    i32 Pitch;
    void* pBits;
};

struct D3DSURFACE_DESC {
    u32 Format;  // D3DFORMAT
    u32 Type;    // D3DRESOURCETYPE
    u32 Usage;
    u32 Pool;
    u32 MultiSampleType;
    u32 MultiSampleQuality;
    u32 Width, Height;
};

struct D3DDISPLAYMODE {
    u32 Width, Height, RefreshRate;
    u32 Format;
};

struct D3DPRESENT_PARAMETERS {
    u32 BackBufferWidth, BackBufferHeight;
    u32 BackBufferFormat;
    u32 BackBufferCount;
    u32 MultiSampleType;
    u32 MultiSampleQuality;
    u32 SwapEffect;
    void* hDeviceWindow;  // the SDL window of the main window (plat::GetNativeWindow)
    i32 Windowed;
    i32 EnableAutoDepthStencil;
    u32 AutoDepthStencilFormat;
    u32 Flags;
    u32 FullScreen_RefreshRateInHz;
    u32 PresentationInterval;
};

// Shader versions as Direct3D encodes them: major in bits 8-15, minor in bits 0-7.
struct D3DCAPS9 {
    u32 DeviceType;
    u32 MaxTextureWidth, MaxTextureHeight;
    u32 VertexShaderVersion;
    u32 PixelShaderVersion;
};

struct D3DADAPTER_IDENTIFIER9 {
    char Driver[512];
    char Description[512];  // the GL renderer
};

// Techniques and parameters of an effect are named by their name strings.
using D3DXHANDLE = const char*;
