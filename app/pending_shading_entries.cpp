// Stand-ins until the scene drawing, lights and shading land: plain switches.
#include "app/pending_shading.h"

i32 g_OutlineOn = 1;
i32 g_SelfShadowOn = 0;
i32 g_SecondTextureOn = 1;
i32 g_HdrOn = 0;

void FreeDrawLists() {}
