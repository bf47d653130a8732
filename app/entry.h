// Process entry: start-up, the message loop and shutdown of the whole program.
#pragma once

int RunProgram(int argc, char** argv);
