// Sources being read: files in line pieces and texts as rows of lines,
// stacked while an include or a definition interrupts them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// Longest piece of a physical line a file reader delivers at once.
constexpr size_t kSourceLineLength = 1500;

struct SourceReader {
  SourceReader* parent;       // the reader this one interrupts
  char* buffer;               // a file's line buffer, or a text's zeroed copy
  char* current;              // reading position in [buffer]
  char* end;                  // a text's end; unused by file readers
  const char* fileName;       // null for code given as text
  const char* mainDirectory;  // directory of the main script, shared
  uint32_t lineNumber;        // last physical line read (pieces count)
  FILE* file;                 // null for a text; stdin is never closed
  // Line filters: empty when not used.
  std::string prefix, startMarker, endMarker;
  std::vector<std::string>* included;  // full names, shared by the stack
  bool inCode;                         // false while a start marker is awaited
  bool ended;           // an end marker without start marker ended the file
  bool isSubstitution;  // the text of a #define
  uint32_t nulLine;     // the line a NUL byte stopped reading at, or 0
  // Storage behind the shared pointers, kept by the reader that owns it.
  std::string ownFileName;
  std::string ownMainDirectory;
  std::vector<std::string>* ownIncluded;
};

// A reader over [length] bytes of [text], each CR and LF made a line end.
// It shares its parent's file name, line number, main directory and list
// of included files; without a parent it starts a list of its own.
SourceReader* NewTextReader(const char* text, size_t length,
                            SourceReader* parent);

// A reader of [file] named [fileName] (null: standard input, unnamed).
SourceReader* NewFileReader(FILE* file, const std::string* fileName,
                            SourceReader* parent);

// Sets the line filters; an empty text leaves that filter off.
void SetLineFilters(SourceReader* reader, const std::string& prefix,
                    const std::string& startMarker,
                    const std::string& endMarker);

// Advances to the next line that has something left after leading
// whitespace and the line filters; false at the end of the source.
bool ReadNextLine(SourceReader* reader);

// Closes the file (not standard input) and frees the reader.
void CloseSourceReader(SourceReader* reader);
