// The preprocessor woven into the tokenizer: #include and #define, and the
// opening of source files through the file search.
#pragma once

#include <string>

struct Context;
struct SourceReader;

// Line filters of the code section of a batch file.
constexpr const char kBatchStartMarker[] = "GOTO TAVRO_EXIT";
constexpr const char kBatchEndMarker[] = ":TAVRO_EXIT";

// Opens [name] ("-": standard input) as a file reader below [parent],
// searching the current directory, the main script's directory, the
// VEKPATH setting, the program directory and the environment's VEKPATH and
// PATH. A file already included reads as empty. Without a parent (the main
// script) the reader also gets its main directory, the batch-file filters
// for a BAT extension, and its first line. Null after message 19, with
// [okFlag] cleared.
SourceReader* OpenSourceFile(Context* context, SourceReader* parent,
                             const std::string& name, bool* okFlag);

// The search OpenSourceFile makes for a main script: the full path of
// [name] (as written, no extension added), or false.
bool FindSourceFile(const std::string& name, std::string* fullPath);

// Runs the directive at the reading position of [*reader] (its '#') and
// moves that position past it. An include that yields lines becomes the
// current reader, its first line read. False after an error.
bool HandleDirective(SourceReader** reader, Context* context);
