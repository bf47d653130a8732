/*
 * Returns 0 for any argument without touching the device.
 */
#include "shading/shading_entries.h"

int CaptureHdrScene(int)
{
    return 0;
}
