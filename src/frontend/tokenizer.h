// The tokenizer: script source into tokenized code and function records.
#pragma once

#include <cstddef>
#include <string>

struct Context;

// Nesting of #define substitutions the tokenizer follows (a chain of that
// many distinct names; a definition met again inside its own substitution is
// a cycle and refused at once with 1007), and the text all substitutions of
// one run may bring in, against definitions that double each other, which
// ends the run with message 0003, as memory would run out.
constexpr int kMaxSubstitutionDepth = 65536;
constexpr size_t kMaxSubstitutedText = size_t{16} << 20;

// Tokenizes a script into [context]'s function list: the functions it
// defines and its global code as ":Global Initialization:". With [isFile],
// [script] names the file and receives the full name it was opened under;
// otherwise it holds the code. False after an error.
bool Tokenize(Context* context, std::string* script, bool isFile);

// The loader entry of the program run: tokenizes [textOrFile] into
// [child]; [openedPath] (if not null) receives a file's full name.
bool LoadSource(Context* child, const char* textOrFile, bool isFile,
                std::string* openedPath);
