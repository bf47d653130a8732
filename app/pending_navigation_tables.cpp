// Until the adventure window and the system menu define their button tables: empty ones.
#include "app/navigation_tables.h"

const i32 g_SystemButtonPositions[][2] = {{0, 0}};
const plat::RECT g_SystemButtonSourceRects[] = {{0, 0, 0, 0}};
const i32 g_SystemMenuPositions[][2] = {{0, 0}};
const plat::RECT g_SystemMenuSourceRects[] = {{0, 0, 0, 0}};
