/*
 * Program entry: hands its arguments to RunProgram and returns its result.
 */
#include "app/entry.h"

int main(int argc, char** argv) { return RunProgram(argc, argv); }
