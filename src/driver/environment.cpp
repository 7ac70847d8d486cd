// Environment variables: the table of strings, reading strings into
// variables on first use, writing variables back into strings.
#include "driver/environment.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_set>
#include <vector>

#include "base/errors.h"
#include "base/messages.h"
#include "driver/command_line.h"
#include "platform/platform.h"
#include "values/array_span.h"
#include "values/names.h"
#include "values/structure.h"
#include "values/var.h"

namespace {

// The table whose strings are the process environment now, if any.
EnvironmentTable* g_installed = nullptr;

char* CopyText(const std::string& text) {
  char* copy = static_cast<char*>(malloc(text.size() + 1));
  if (!copy) ShowFatalError(kMsgOutOfMemory);
  memcpy(copy, text.c_str(), text.size() + 1);
  return copy;
}

void AppendString(EnvironmentTable* table, const std::string& text) {
  if (table->count + 1 >= table->capacity) {
    uint32_t capacity = table->capacity ? table->capacity * 2 : 64;
    void* strings = realloc(table->strings, sizeof(char*) * capacity);
    if (!strings) ShowFatalError(kMsgOutOfMemory);
    table->strings = static_cast<char**>(strings);
    table->capacity = capacity;
  }
  table->strings[table->count++] = CopyText(text);
  table->strings[table->count] = nullptr;
}

bool StartsWithName(const char* text, const char* name, size_t length) {
  for (size_t i = 0; i < length; i++) {
    if (text[i] == '\0') return false;
    if (FoldLetter(text[i]) != FoldLetter(name[i])) return false;
  }
  char c = text[length];
  return c == '=' || c == '.' || c == '[';
}

// Length of the name part of a string: up to its first "=", "." or "[".
size_t NameLength(const char* text) { return strcspn(text, "=.["); }

bool IsOperatorCharacter(char c) {
  return c != '\0' && strchr(kOperatorCharacters, c) != nullptr;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// "=rest": a whole literal, else the rest as a string.
bool ReadValue(Context* context, Var* var, const char* rest) {
  if (ParseLiteral(var, context, rest, true, nullptr)) return true;
  Var text{};
  InitVar(&text, kTypeByte, 1);
  // The extra byte takes the terminating zero into the array along with the text.
  WriteBytes(&text, rest, static_cast<uint32_t>(strlen(rest)) + 1, 0);
  MarkString(text.data);
  bool ok = Assign(var, context, &text);
  ClearVar(&text);
  return ok;
}

// ".member..." with the member name up to the next operator character.
bool ReadMember(Context* context, Var* var, const char* text) {
  // A variable that is already a structure is kept, so "P.X=1" and "P.Y=2" fill two members of the
  // same one.
  if (EffectiveDims(var) != 0 || TypeOf(var) != kTypeStruct) {
    if (!SetTypeAndDims(var, context, kTypeStruct, 0)) return false;
  }
  const char* name = text + 1;
  size_t length = 0;
  while (name[length] != '\0' && !IsOperatorCharacter(name[length])) length++;
  if (length == 0 || IsDigit(name[0])) return false;
  Var* member =
      FindMemberN(MemberListOf(var), name, length, true, kTypeUnknown, 0);
  // Passes on what follows the name: ".pos.x=3" finds pos and continues with ".x=3", which finds x
  // and ends with "=3".
  return ReadEnvironmentText(context, member, name + length);
}

// "[index]..." with a decimal, octal or hexadecimal index.
bool ReadElement(Context* context, Var* var, const char* text) {
  if (!IsDigit(text[1])) return false;
  char* end = nullptr;
  const long long index = strtoll(text + 1, &end, 0);
  if (*end != ']' || index > INT32_MAX) return false;
  if (EffectiveDims(var) == 0 && IsDefinedQuiet(var)) return false;
  Var element{};
  if (!ElementOf(&element, var, true, static_cast<int32_t>(index)))
    return false;
  bool ok = ReadEnvironmentText(context, &element, end + 1);
  ClearVar(&element);
  return ok;
}

// -- Writing values --------------------------------------------------------

void AppendEscaped(std::string* out, const uint8_t* bytes, size_t count,
                   char quote) {
  // The two tables run in parallel: the position of a control character in kNamed selects its
  // letter in kLetters.
  static const char kNamed[] = "\a\b\t\n\v\f\r";
  static const char kLetters[] = "abtnvfr";
  for (size_t i = 0; i < count; i++) {
    uint8_t b = bytes[i];
    if (b >= 32 && b != '\\' && b != 255 && b != static_cast<uint8_t>(quote)) {
      *out += static_cast<char>(b);
      continue;
    }
    *out += '\\';
    // For a zero byte strchr would find the terminator of kNamed, a position past the last letter,
    // so zero goes the octal way.
    const char* named = b != 0 ? strchr(kNamed, b) : nullptr;
    if (b == '\\') {
      *out += '\\';
    } else if (named) {
      *out += kLetters[named - kNamed];
    } else {
      // A short octal escape would swallow a digit that follows it: byte 1 before "2" would read
      // as \12. Padding to three digits gives \0012, which ends where it should.
      bool digitNext =
          i + 1 < count && IsDigit(static_cast<char>(bytes[i + 1]));
      char octal[8];
      snprintf(octal, sizeof octal, digitNext ? "%03o" : "%o", b);
      *out += octal;
    }
  }
}

std::string NumberText(Var* var, int32_t offset, bool element) {
  // "%f" writes large doubles out in full: up to 309 digits before the point, plus a sign, the
  // point and six decimals.
  char text[400];
  if (TypeOf(var) == kTypeFloat) {
    double x = element ? GetFloatElement(var, offset) : GetFloat(var);
    snprintf(text, sizeof text, "%f", x);
  } else {
    long n = element ? GetIntElement(var, offset) : GetInt(var);
    snprintf(text, sizeof text, "%ld", n);
  }
  return text;
}

// The bytes of a one-dimensional byte array from its view: up to the zero
// byte when [toZero], else all of them.
std::string ByteArrayBytes(Var* var, bool toZero) {
  int32_t min = 0;
  // The result is the last index, not a count, so a negative one leaves the string empty.
  int32_t max = GetSpan(var, &min);
  std::string bytes;
  for (int32_t k = 0; k <= max; k++) {
    char b = static_cast<char>(GetByteElement(var, k));
    if (toZero && b == '\0') break;
    bytes += b;
  }
  return bytes;
}

// An element handle does not hold the array's data itself, so it is resolved to the place it
// stands for before the buffer is tested.
bool IsNullArray(Var* var) {
  ArrayPlace place =
      IsElementHandle(var) ? Resolve(var) : ArrayPlace{var->data, var->index};
  return place.data->value.buffer == nullptr;
}

void WriteValue(Var* var, const std::string& name,
                std::vector<std::string>* out) {
  int dims = EffectiveDims(var);
  uint8_t type = TypeOf(var);
  if (dims == 0 && type == kTypeStruct) {
    MemberList* list = MemberListOf(var);
    for (MemberEntry* m = list ? list->first : nullptr; m; m = m->next) {
      if (IsDefinedQuiet(&m->var))
        WriteValue(&m->var, name + "." + m->name, out);
    }
    return;
  }
  if (dims == 0) {
    if (type == kTypeByte) {
      uint8_t b = GetByte(var);
      std::string text = name + "='";
      AppendEscaped(&text, &b, 1, '\'');
      out->push_back(text + "'");
    } else {
      out->push_back(name + "=" + NumberText(var, 0, false));
    }
    return;
  }
  if (IsNullArray(var)) {
    out->push_back(name + "=0");
    return;
  }
  int32_t min = 0;
  int32_t max = GetSpan(var, &min);
  if (dims >= 2 || type == kTypeStruct) {
    for (int32_t k = 0; k <= max; k++) {
      Var element{};
      ElementOf(&element, var, true, k);
      if (IsDefinedQuiet(&element)) {
        WriteValue(&element, name + "[" + std::to_string(k) + "]", out);
      }
      ClearVar(&element);
    }
    return;
  }
  if (max < 0) return;  // no elements: nothing that would read back
  if (type != kTypeByte) {
    std::string text = name + "={";
    for (int32_t k = 0; k <= max; k++) {
      if (k) text += ',';
      text += NumberText(var, k, true);
    }
    out->push_back(text + "}");
    return;
  }
  bool isString = var->data->isString != 0;
  if (IsElementHandle(var)) isString = Resolve(var).data->isString != 0;
  if (isString) {
    out->push_back(name + "=" + ByteArrayBytes(var, true));
    return;
  }
  std::string bytes = ByteArrayBytes(var, false);
  std::string text = name + "='";
  AppendEscaped(&text, reinterpret_cast<const uint8_t*>(bytes.data()),
                bytes.size(), '\'');
  out->push_back(text + "'");
}

bool HasLineBreak(const char* text) { return strpbrk(text, "\r\n") != nullptr; }

}  // namespace

EnvironmentTable* NewEnvironmentTableFrom(
    const std::vector<std::string>& strings) {
  EnvironmentTable* table = new EnvironmentTable();
  table->table = NewVarTable(nullptr);
  table->updateProcess = [](EnvironmentObject* self) {
    UpdateEnvironmentStrings(static_cast<EnvironmentTable*>(self));
  };
  table->startStrings = strings;
  table->capacity = 64;
  table->strings = static_cast<char**>(calloc(table->capacity, sizeof(char*)));
  if (!table->strings) ShowFatalError(kMsgOutOfMemory);
  for (const std::string& s : strings) AppendString(table, s);
  return table;
}

EnvironmentTable* NewEnvironmentTable() {
  EnvironmentTable* table =
      NewEnvironmentTableFrom(platform::EnvironmentStrings());
  platform::InstallEnvironment(table->strings);
  g_installed = table;
  return table;
}

void DestroyEnvironmentTable(EnvironmentTable* table) {
  if (!table) return;
  // The process must stop using these strings before they are freed below.
  if (g_installed == table) {
    platform::InstallEnvironment(nullptr);
    g_installed = nullptr;
  }
  for (uint32_t i = 0; i < table->count; i++) free(table->strings[i]);
  free(table->strings);
  DestroyVarTable(table->table);
  delete table;
}

// Keeps the pointer to the name without copying it, so the name has to outlive the search. The
// table holds a single search, and beginning another replaces it.
void BeginEnvironmentSearch(EnvironmentTable* table, const char* name,
                            size_t length) {
  table->searchIndex = 0;
  table->searchName = name;
  table->searchLength = length;
}

const char* NextEnvironmentMatch(EnvironmentTable* table) {
  while (table->searchIndex < table->count) {
    const char* s = table->strings[table->searchIndex++];
    if (StartsWithName(s, table->searchName, table->searchLength)) return s;
  }
  return nullptr;
}

void RemoveEnvironmentMatch(EnvironmentTable* table) {
  // The index stands one past the match, so this is valid only straight after NextEnvironmentMatch
  // has returned a string. Stepping back also makes the search go on with the string that moves
  // into the gap.
  uint32_t i = --table->searchIndex;
  free(table->strings[i]);
  // With 5 strings and i = 2, three pointers move: entries 3 and 4 and the null.
  memmove(&table->strings[i], &table->strings[i + 1],
          sizeof(char*) * (table->count - i));  // the null entry moves too
  table->count--;
}

const char* EnvironmentString(EnvironmentTable* table, const char* name) {
  size_t length = strlen(name);
  for (uint32_t i = 0; i < table->count; i++) {
    const char* s = table->strings[i];
    // Only a plain "NAME=" counts here; "NAME[0]=1" passes the first test but not the second. The
    // result points into the table's string and does not outlast it.
    if (StartsWithName(s, name, length) && s[length] == '=') {
      return s + length + 1;
    }
  }
  return nullptr;
}

Var* EnvironmentVariable(EnvironmentTable* table, Context* context,
                         const char* name) {
  if (Var* var = FindVar(table->table, name)) return var;
  Var* var = CreateVar(table->table, name);
  size_t length = strlen(name);
  BeginEnvironmentSearch(table, name, length);
  while (const char* s = NextEnvironmentMatch(table)) {
    if (!ReadEnvironmentText(context, var, s + length)) {
      RaiseErrorIfNone(context, kMsgEnvironmentParse, s);
      return nullptr;
    }
  }
  return var;
}

// Takes one step of the path at a time and is called again for the rest: "[2].x=5" goes through
// ReadElement, then ReadMember, and ends in ReadValue.
bool ReadEnvironmentText(Context* context, Var* var, const char* text) {
  switch (text[0]) {
    case '=':
      return ReadValue(context, var, text + 1);
    case '.':
      return ReadMember(context, var, text);
    case '[':
      return ReadElement(context, var, text);
    default:
      return false;
  }
}

void WriteEnvironmentText(Var* var, const char* name,
                          std::vector<std::string>* out) {
  // Strings already in the list belong to other variables and are left alone.
  size_t first = out->size();
  WriteValue(var, name, out);
  // Upper-case the name part of each new string (indices and members too).
  for (size_t i = first; i < out->size(); i++) {
    std::string& s = (*out)[i];
    // Stops at the first "=", so the value keeps its case.
    size_t end = s.find('=');
    for (size_t k = 0; k < end; k++) {
      if (s[k] >= 'a' && s[k] <= 'z') s[k] = static_cast<char>(s[k] - 32);
    }
  }
}

void UpdateEnvironmentStrings(EnvironmentTable* table) {
  // The strings of the variables go in one pass: taking them out one at a
  // time moves the rest each time, quadratic in an array's many strings.
  std::vector<bool> drop(table->count);
  for (VarEntry* e = table->table->head; e; e = e->next) {
    BeginEnvironmentSearch(table, e->name, e->nameLength);
    while (NextEnvironmentMatch(table)) drop[table->searchIndex - 1] = true;
  }
  uint32_t kept = 0;
  for (uint32_t i = 0; i < table->count; i++) {
    if (drop[i])
      free(table->strings[i]);
    else
      table->strings[kept++] = table->strings[i];
  }
  table->count = kept;
  table->strings[kept] = nullptr;
  std::vector<std::string> strings;
  for (VarEntry* e = table->table->head; e; e = e->next) {
    if (IsDefinedQuiet(e->var)) WriteEnvironmentText(e->var, e->name, &strings);
  }
  for (const std::string& s : strings) AppendString(table, s);
  if (g_installed == table) platform::InstallEnvironment(table->strings);
}

std::string BatchSetLine(const std::string& text) {
  // Inside the quotes nothing is special but "%"; a quote in the value ends
  // the quoting, so what follows it is escaped until the next quote.
  std::string line = "SET \"";
  // Follows how the shell will see the line, starting inside the opening quote. The text A=x"&y
  // becomes SET "A=x"^&y", with the ampersand escaped because the value's own quote ended the
  // quoting.
  bool quoted = true;
  for (char c : text) {
    if (c == '%') {
      line += "%%";
      continue;
    }
    if (c == '"') {
      quoted = !quoted;
    } else if (!quoted && strchr("^&|<>()", c)) {
      line += '^';
    }
    line += c;
  }
  return line + "\"\n";
}

bool WriteEnvironmentUpdate(EnvironmentTable* table, Context* context,
                            const char* fileName) {
  UpdateEnvironmentStrings(table);
  FILE* file = fopen(fileName, "w");
  if (!file) {
    RaiseError(context, kMsgCannotOpenEnvironmentUpdate, fileName);
    return false;
  }
  // A variable with a line break in a string cannot be set from a batch
  // file; it is left out entirely, so the shell keeps what it had.
  // Kept as the variables themselves: an array may have a line break in
  // each of its many strings.
  std::unordered_set<const Var*> unwritable;
  for (uint32_t i = 0; i < table->count; i++) {
    const char* s = table->strings[i];
    if (!HasLineBreak(s)) continue;
    if (Var* var = FindVarN(table->table, s, NameLength(s)))
      unwritable.insert(var);
  }
  auto written = [&](const char* s, bool mustBeDefined) {
    size_t length = NameLength(s);
    if (length == 0) return false;
    Var* var = FindVarN(table->table, s, length);
    if (!var || (mustBeDefined && !IsDefinedQuiet(var))) return false;
    return unwritable.count(var) == 0;
  };
  for (const std::string& s : table->startStrings) {
    size_t equals = s.find('=');
    if (equals == std::string::npos || !written(s.c_str(), false)) continue;
    fputs(BatchSetLine(s.substr(0, equals + 1)).c_str(), file);
  }
  for (uint32_t i = 0; i < table->count; i++) {
    if (written(table->strings[i], true)) {
      fputs(BatchSetLine(table->strings[i]).c_str(), file);
    }
  }
  fclose(file);
  return true;
}
