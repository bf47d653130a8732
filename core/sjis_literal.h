// The program's own texts are written in UTF-8 here and handed to the layer in Shift-JIS.
#pragma once

// The Shift-JIS form of a UTF-8 literal, made once and kept for the run (an empty text
// when it cannot be converted). Main thread only.
const char* SjisLiteral(const char* utf8);
