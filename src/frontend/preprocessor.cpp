// #include and #define, and finding and opening source files.
#include "frontend/preprocessor.h"

#include <cstdlib>
#include <cstring>

#include "base/char_class.h"
#include "base/context.h"
#include "base/errors.h"
#include "base/messages.h"
#include "base/startup_facts.h"
#include "base/text.h"
#include "frontend/define_table.h"
#include "frontend/find_file.h"
#include "frontend/source_reader.h"
#include "platform/platform.h"

namespace {

constexpr int kMaxIncludeFields = 5;

// The first hit wins, so a file in the current directory hides one of the same name in any later
// place.
bool FindSource(const std::string& name, const SourceReader* parent,
                std::string* full) {
  if (FindFileInDirectory(name, ".", 0, nullptr, full)) return true;
  // A main script has no parent, and its directory is worked out only in SetUpMainReader, so this
  // place counts for includes alone.
  if (parent &&
      FindFileInDirectory(name, parent->mainDirectory, 0, nullptr, full))
    return true;
  if (FindFile(name, SettingsSearchPath(), 0, nullptr, full)) return true;
  if (FindFileInDirectory(name, Startup().programDirectory, 0, nullptr, full))
    return true;
  return FindFile(name, getenv("VEKPATH"), 0, nullptr, full) ||
         FindFile(name, getenv("PATH"), 0, nullptr, full);
}

bool IsIncluded(const std::vector<std::string>& included,
                const std::string& full) {
  // Case is ignored, so "Lib.vk" and "lib.vk" count as one file even where the file system tells
  // them apart.
  for (const std::string& name : included)
    if (EqualsIgnoreCase(name.c_str(), full.c_str())) return true;
  return false;
}

SourceReader* OpenFound(const std::string& full, SourceReader* parent) {
  // A repeated include still gets a reader, because OpenSourceFile takes null for a failed open.
  // With ended set, ReadNextLine answers false at once, and Include closes the reader and stays
  // with the including file.
  if (parent && IsIncluded(*parent->included, full)) {
    SourceReader* reader = NewFileReader(nullptr, &full, parent);
    reader->ended = true;
    return reader;
  }
  FILE* file = fopen(full.c_str(), "r");
  if (!file) return nullptr;
  SourceReader* reader = NewFileReader(file, &full, parent);
  // Recorded once the file is open but before a line is read. Readers below share this list, so a
  // file that includes itself, directly or through others, finds its own name in it.
  reader->included->push_back(full);
  return reader;
}

void SetUpMainReader(SourceReader* reader) {
  if (reader->fileName) {
    std::string full = reader->fileName;
    PathParts p = SplitPath(full);
    // mainDirectory points into this string and readers below copy that pointer, so the string
    // must stay unchanged for as long as they are in use.
    reader->ownMainDirectory = full.substr(p.dirStart, p.dirLength);
    reader->mainDirectory = reader->ownMainDirectory.c_str();
    if (p.extLength > 0 &&
        EqualsIgnoreCase(full.c_str() + p.extStart + 1, "bat"))
      SetLineFilters(reader, "", kBatchStartMarker, kBatchEndMarker);
  }
  // The filters must be set by now, as they decide which line is delivered first: in a batch file,
  // all lines up to and including the start marker are skipped.
  ReadNextLine(reader);
  // "#!/usr/bin/env tavro" makes a script a program of its own; the line
  // still counts, so later lines keep their numbers.
  if (platform::SkipsInterpreterLine() && reader->lineNumber == 1 &&
      reader->current == reader->buffer &&
      strncmp(reader->current, "#!", 2) == 0)
    ReadNextLine(reader);
}

char* EndOfLine(char* p) { return p + strlen(p); }

// #include "name[,extension[,prefix[,start marker[,end marker]]]]"
bool Include(SourceReader** reader, Context* context, char* p) {
  char close;
  switch (*p) {
    case '"':
    case '\'':
      close = *p;
      break;
    case '<':
      close = '>';
      break;
    default:
      RaiseError(context, kMsgIncludeMissingOpen);
      return false;
  }
  char* end = strchr(p + 1, close);
  if (!end) {
    RaiseError(context, kMsgIncludeMissingClose, close);
    return false;
  }
  std::string fields[kMaxIncludeFields];
  const char* field = p + 1;
  // With "lib,vk,;" the fields become "lib", "vk" and ";", the last two stay empty, and the name
  // opened is "lib.vk".
  for (int i = 0; i < kMaxIncludeFields; i++) {
    const char* comma =
        static_cast<const char*>(memchr(field, ',', end - field));
    const char* stop = comma ? comma : end;
    fields[i].assign(field, stop);
    if (!comma) break;
    field = comma + 1;
    // A comma after the fifth field is accepted when nothing follows it; text behind it is an
    // error.
    if (i == kMaxIncludeFields - 1 && field < end) {
      RaiseError(context, kMsgIncludeTooManyArguments);
      return false;
    }
  }
  (*reader)->current = end + 1;
  // The including reader already stands past the closing delimiter, so its line goes on there
  // after the include.
  std::string name = fields[0];
  if (!fields[1].empty()) name += "." + fields[1];
  bool ok = true;
  SourceReader* included = OpenSourceFile(context, *reader, name, &ok);
  if (!included) return false;
  SetLineFilters(included, fields[2], fields[3], fields[4]);
  // A file stopped by a bad byte stays, so that the tokenizer reports it.
  if (ReadNextLine(included) || included->nulLine != 0)
    *reader = included;
  else
    CloseSourceReader(included);
  return true;
}

// #define name text: the rest of the line, without its comments.
bool Define(SourceReader* reader, Context* context, char* p) {
  std::string text;
  bool inString = false;
  while (*p) {
    if (inString) {
      if (*p == '"') inString = false;
      // A backslash takes the next character with it, so the \" in "a\"//b" does not end the
      // string and the // stays text.
      if (*p == '\\' && p[1]) text += *p++;
      text += *p++;
      continue;
    }
    if (p[0] == '"') inString = true;
    if (p[0] == '/' && p[1] == '/') break;
    if (p[0] == '/' && p[1] == '*') {
      char* close = strstr(p + 2, "*/");
      if (!close) break;  // the tokenizer opens the comment
      text += ' ';
      p = close + 2;
      continue;
    }
    text += *p++;
  }
  // This is the end of the line, or the start of a comment left for the tokenizer.
  reader->current = p;
  TrimWhitespace(text);
  if (text.empty()) return true;
  // Only whitespace ends the name, so "MAX(a) 1" defines "MAX(a)".
  size_t nameEnd = 0;
  while (nameEnd < text.size() && !IsSourceSpace(text[nameEnd])) nameEnd++;
  std::string name = text.substr(0, nameEnd);
  std::string replacement = text.substr(nameEnd);
  TrimWhitespace(replacement);
  if (replacement.empty()) replacement = " ";
  // Without a table the definition is dropped and still counts as success.
  if (context->defines)
    DefineText(context->defines, name.c_str(), replacement.c_str());
  return true;
}

}  // namespace

SourceReader* OpenSourceFile(Context* context, SourceReader* parent,
                             const std::string& name, bool* okFlag) {
  std::string fixed = name;
  FixDoubledBatExtension(fixed);
  SourceReader* reader = nullptr;
  std::string full;
  if (fixed == "-")
    reader = NewFileReader(stdin, nullptr, parent);
  else if (FindSource(fixed, parent, &full))
    reader = OpenFound(full, parent);
  if (!reader) {
    RaiseError(context, kMsgCannotOpenSource, name.c_str());
    *okFlag = false;
    return nullptr;
  }
  if (!parent) SetUpMainReader(reader);
  return reader;
}

bool FindSourceFile(const std::string& name, std::string* fullPath) {
  return FindSource(name, nullptr, fullPath);
}

bool HandleDirective(SourceReader** reader, Context* context) {
  char* hash = (*reader)->current;
  char* p = hash + 1;
  char* nameEnd = p;
  while (*nameEnd && *nameEnd != ' ' && *nameEnd != '\t' && *nameEnd != '\n' &&
         *nameEnd != '\r')
    nameEnd++;
  std::string name(p, nameEnd);
  // A blank must follow the name, so #include"x.vk" is reported as an unknown directive.
  bool known = *nameEnd == ' ' || *nameEnd == '\t';
  bool isInclude = known && EqualsIgnoreCase(name.c_str(), "include");
  bool isDefine = known && EqualsIgnoreCase(name.c_str(), "define");
  if (!isInclude && !isDefine) {
    RaiseError(context, kMsgUnknownDirective, hash);
    (*reader)->current = EndOfLine(hash);
    return false;
  }
  p = nameEnd;
  while (*p == ' ' || *p == '\t') p++;
  bool ok =
      isInclude ? Include(reader, context, p) : Define(*reader, context, p);
  // Include replaces *reader only on success, so this is still the reader whose buffer holds p.
  if (!ok) (*reader)->current = EndOfLine(p);
  return ok;
}
