// Message-line numbering and the already-read bits with their ".log" files.
//
// A message line start is a position i >= 4 where a line starts (CR LF before it), the
// line before is empty or a comment line was just passed, and the line is neither empty
// nor begins with "[" or "//". The message number of a position is the count of starts at
// or before it. The bits of the running scenario live in SystemBlock.readBits.
#pragma once
#include "platform/types.h"

constexpr i32 READ_BITS_BYTES = 4096;
constexpr i32 READ_BITS_MESSAGES = READ_BITS_BYTES * 8;
constexpr i32 READ_LOG_WORDS_MAX = 1020;
constexpr i32 READ_LOG_PATH_SIZE = 272;

i32 CountMessageLines(const char* text);
i32 GetMessageLineNumber(const char* text, i32 position);

// The positions of the message line starts, in order: a MemAlloc block of
// CountMessageLines(text) entries (null for none), so that a message's number is a search
// instead of a scan of the text before it.
i32* CollectMessageLines(const char* text, i32 count);
// The message number of a position from collected starts.
i32 FindMessageLineNumber(const i32* starts, i32 count, i32 position);

// Messages numbered beyond the bits (32,768 and above) are never marked and never read.
bool IsMessageRead(i32 n);
void MarkMessageRead(i32 n);

// The ".log" file beside a script: folder and name kept, extension replaced
// ("TEXT\Sub\Scene 01.txt" -> "TEXT\Sub\Scene 01.log").
void BuildReadLogPath(const char* scriptPath, char* out, i32 outSize);

// Writes the bits that cover a script of N message lines: (N / 32) x 4 + 4 bytes, never
// more than the 4,096 the bits hold.
void SaveReadLog(const char* scriptPath, i32 messageLines);

// Clears every bit and the current message line, then reads back at most N / 32 + 1 words
// (and no more than 1,020) from the script's ".log" file.
void LoadReadLog(const char* scriptPath, i32 messageLines);
