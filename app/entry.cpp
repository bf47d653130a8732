#include "app/entry.h"

int RunProgram(int, char**)
{
    return 0;
}
