// File and text readers, line pieces and line filters.
#include "frontend/source_reader.h"

#include <cstring>

#include "base/char_class.h"

namespace {

bool StartsWithIgnoreCase(const char* line, const std::string& marker) {
  for (size_t i = 0; i < marker.size(); i++) {
    // The test for the line's end comes first, so a line shorter than the marker is not read past
    // its terminator. An empty marker matches every line.
    if (line[i] == '\0' || FoldLetter(line[i]) != FoldLetter(marker[i]))
      return false;
  }
  return true;
}

SourceReader* NewReader(SourceReader* parent) {
  SourceReader* reader = new SourceReader{};
  reader->parent = parent;
  reader->inCode = true;
  if (parent) {
    reader->mainDirectory = parent->mainDirectory;
    // All readers below one root share a single list, so a file included anywhere counts as
    // included everywhere. The root owns it and must be closed last.
    reader->included = parent->included;
  } else {
    reader->ownIncluded = new std::vector<std::string>;
    reader->included = reader->ownIncluded;
    reader->mainDirectory = "";
  }
  return reader;
}

// One physical line, or the next piece of a long one, into the buffer.
// A NUL byte would silently end the line early, so it stops the reader.
bool ReadPiece(SourceReader* reader) {
  char* buffer = reader->buffer;
  size_t length = 0;
  int c = EOF;
  while (length < kSourceLineLength && (c = getc(reader->file)) != EOF) {
    if (c == '\0') {
      reader->nulLine = reader->lineNumber;
      reader->ended = true;
      buffer[0] = '\0';
      return false;
    }
    buffer[length++] = static_cast<char>(c);
    if (c == '\n') break;
  }
  buffer[length] = '\0';
  if (length == 0) return false;
  // A line of exactly the piece length is still one line: its line end
  // must not count as another.
  if (length == kSourceLineLength && buffer[length - 1] != '\n') {
    int next = getc(reader->file);
    if (next != '\n' && next != EOF) ungetc(next, reader->file);
  }
  return true;
}

// Applies the filters to a line that starts at [p]; answers where the code
// starts, or null when the line is blanked.
char* FilterLine(SourceReader* reader, char* p) {
  bool hasStart = !reader->startMarker.empty();
  // The line with the start marker is blanked too; code begins on the line after it.
  if (!reader->inCode) {
    if (StartsWithIgnoreCase(p, reader->startMarker)) reader->inCode = true;
    return nullptr;
  }
  if (!reader->endMarker.empty() &&
      StartsWithIgnoreCase(p, reader->endMarker)) {
    // With a start marker the section may open again further down, so reading goes on. Without one
    // nothing can reopen it, and the reader ends for good.
    if (hasStart)
      reader->inCode = false;
    else
      reader->ended = true;
    return nullptr;
  }
  // Removed only after the marker tests, so a marker is compared with the line as it stands,
  // prefix included.
  if (!reader->prefix.empty() && StartsWithIgnoreCase(p, reader->prefix))
    p += reader->prefix.size();
  return p;
}

}  // namespace

SourceReader* NewTextReader(const char* text, size_t length,
                            SourceReader* parent) {
  SourceReader* reader = NewReader(parent);
  reader->buffer = new char[length + 1];
  for (size_t i = 0; i < length; i++) {
    char c = text[i];
    // Each line becomes a C string of its own inside the one buffer. A "\r\n" pair leaves an empty
    // line between two lines.
    reader->buffer[i] = (c == '\r' || c == '\n') ? '\0' : c;
  }
  reader->buffer[length] = '\0';
  // The first line is current at once, while a file reader has nothing to read until ReadNextLine
  // is called.
  reader->current = reader->buffer;
  reader->end = reader->buffer + length;
  if (parent) {
    reader->fileName = parent->fileName;
    // Text takes over its parent's file name and line number, so its position is that of the code
    // it came from.
    reader->lineNumber = parent->lineNumber;
  }
  return reader;
}

SourceReader* NewFileReader(FILE* file, const std::string* fileName,
                            SourceReader* parent) {
  SourceReader* reader = NewReader(parent);
  reader->buffer = new char[kSourceLineLength + 1];
  reader->buffer[0] = '\0';
  reader->current = reader->buffer;
  reader->file = file;
  if (fileName) {
    reader->ownFileName = *fileName;
    reader->fileName = reader->ownFileName.c_str();
  }
  return reader;
}

void SetLineFilters(SourceReader* reader, const std::string& prefix,
                    const std::string& startMarker,
                    const std::string& endMarker) {
  reader->prefix = prefix;
  reader->startMarker = startMarker;
  reader->endMarker = endMarker;
  // With a start marker, lines are blanked until it turns up, so the filters must be set before
  // the first line is read.
  reader->inCode = startMarker.empty();
}

bool ReadNextLine(SourceReader* reader) {
  if (reader->ended) return false;
  if (!reader->file) {
    if (reader->current >= reader->end) return false;
    // Steps over the rest of the line and its terminator. For "a\nb" the first call moves to "b",
    // and the next one passes the end and answers false.
    reader->current += strlen(reader->current) + 1;
    return reader->current < reader->end;
  }
  while (!reader->ended) {
    // Blanked and empty lines are skipped but still counted, which keeps the numbers in step with
    // the file.
    reader->lineNumber++;
    if (!ReadPiece(reader)) break;
    char* p = reader->buffer;
    while (IsSourceSpace(*p)) p++;
    p = FilterLine(reader, p);
    if (p && *p) {
      reader->current = p;
      return true;
    }
  }
  // Leaves an empty string at the reading position, so a used-up reader does not show its last
  // line again.
  reader->buffer[0] = '\0';
  reader->current = reader->buffer;
  return false;
}

void CloseSourceReader(SourceReader* reader) {
  // Standard input is left open because the reader did not open it. For a reader with a parent
  // ownIncluded is null, so the shared list survives.
  if (reader->file && reader->file != stdin) fclose(reader->file);
  delete[] reader->buffer;
  delete reader->ownIncluded;
  delete reader;
}
