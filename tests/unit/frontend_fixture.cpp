// The front-end test context, message capture and token descriptions.
#include "frontend_fixture.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/standard_streams.h"
#include "frontend/tokenizer.h"
#include "values/value_pools.h"

namespace frontend_test {

// Gives front-end tests a context with its own tables, collects the messages raised and turns
// token lists into comparable words. A test tokenizes text or a file into the context, looks up a
// function and passes its code to Describe, which skips markers and names each remaining token.
// Set-up records how many values are alive before the tables are made, and tear-down frees them
// and expects the same counts, so a leaked value fails the test that made it. The directory
// helpers create files for such tests and clean up when they go out of scope.
std::string& Errors() {
  static std::string errors;
  return errors;
}

namespace {

void CaptureError(Context*, const char* text) {
  Errors() += text;
  Errors() += '\n';
}

std::string Hex(uint16_t code) {
  char text[16];
  snprintf(text, sizeof text, "0x%04x", code);
  return text;
}

std::string DescribeConstant(Var* var, Context* context) {
  if (var->flags & kVarNameCount) {
    // The environment table is searched first, then the globals from the innermost table out
    // through its parents. A variable that carries a name but is found in none of them becomes
    // "named?".
    if (const char* name = NameOfVar(context->environment->table, var))
      return std::string("env:") + name;
    for (VarTable* t = context->globals; t; t = t->parent)
      if (const char* name = NameOfVar(t, var))
        return std::string("global:") + name;
    return "named?";
  }
  // Has to come before the reads below, which need a value to be there.
  if (!IsDefinedQuiet(var)) return "undefined";
  if (EffectiveDims(var) == 0) {
    switch (TypeOf(var)) {
      case kTypeByte:
        return "byte:" + std::to_string(GetByte(var));
      case kTypeInt:
        return "int:" + std::to_string(GetInt(var));
      case kTypeFloat: {
        char text[64];
        snprintf(text, sizeof text, "float:%g", GetFloat(var));
        return text;
      }
      default:
        return "struct";
    }
  }
  std::string bytes = BytesOf(var);
  if (var->data->isString) {
    // The terminating zero is shown only when something else is missing.
    if (!bytes.empty() && bytes.back() == '\0') bytes.pop_back();
    return "string:" + bytes;
  }
  return "bytes:" + bytes;
}

std::string Word(const Token* t, Context* context) {
  auto text = [t]() { return t->data ? std::string(TokenString(t)) : ""; };
  switch (t->code) {
    case kTokPlaceholder:
      return "placeholder";
    case kTokName:
      return "name:" + text();
    case kTokConstant:
      return DescribeConstant(TokenVar(t), context);
    case kTokLocal:
      return "local:" + std::to_string(static_cast<long>(t->data));
    case kTokGroupClose:
      return ")";
    case kTokCallClose:
      return "call)";
    case kTokLabel:
      return "label:" + text();
    case kTokGoto:
      return "goto:" + text();
    case kTokCaseColon:
      return "case:";
    case kTokCallOpenName:
      return "call:" + text();
    case kTokArgComma:
      return "arg,";
    case kTokCondColon:
      return "cond:";
    // The binary and unary signs have separate codes; the "u" prefix keeps them apart in the
    // words.
    case kTokAdd:
      return "+";
    case kTokSub:
      return "-";
    case kTokUnaryPlus:
      return "u+";
    case kTokUnaryMinus:
      return "u-";
    case kTokMember:
      return "member:" + text();
    default: {
      const char* s = TokenText(t->code);
      // A code without a text of its own gets the same text as code 0, so it is shown as its
      // number, for example 0x0012, to remain distinguishable.
      return strcmp(s, TokenText(0)) == 0 ? Hex(t->code) : s;
    }
  }
}

}  // namespace

// The caller keeps ownership of [environment], which must outlive the context's use; only the
// table inside it is made here and freed by FreeTestContext.
void InitTestContext(Context* context, EnvironmentObject* environment) {
  environment->table = NewVarTable(nullptr);
  context->environment = environment;
  context->defines = NewDefineTable(nullptr);
  context->globals = NewVarTable(nullptr);
}

void FreeTestContext(Context* context) {
  FreeFunctionList(context->functions);
  // Only this pointer is cleared. The table pointers keep their old values, so the context needs
  // InitTestContext again before further use.
  context->functions = nullptr;
  DestroyDefineTable(context->defines);
  DestroyVarTable(context->globals);
  DestroyVarTable(context->environment->table);
}

void FrontendTest::SetUp() {
  Errors().clear();
  SetStandardErrorWriter(CaptureError);
  // The counts must be taken before the tables are made, because tear-down compares them after
  // those tables are gone.
  liveVars_ = values::LiveVarCount();
  liveVarData_ = values::LiveVarDataCount();
  InitTestContext(&context_, &environment_);
}

void FrontendTest::TearDown() {
  FreeTestContext(&context_);
  SetStandardErrorWriter(nullptr);
  // Every value the tokens and tables made is gone with them.
  EXPECT_EQ(values::LiveVarCount(), liveVars_);
  EXPECT_EQ(values::LiveVarDataCount(), liveVarData_);
}

bool FrontendTest::TokenizeText(const std::string& text) {
  // Tokenize takes a pointer to a string it may change, so it works on a copy and the caller's
  // text stays as it was.
  std::string script = text;
  return Tokenize(&context_, &script, false);
}

bool FrontendTest::TokenizeFile(std::string* name) {
  return Tokenize(&context_, name, true);
}

int FrontendTest::FunctionCount() const {
  int n = 0;
  for (FunctionListEntry* e = context_.functions; e; e = e->next) n++;
  return n;
}

std::string FrontendTest::FirstMessage() const {
  const std::string& all = Errors();
  // Without a line break find gives npos and substr returns the whole text, which is empty when
  // nothing was raised. A position line is a separate write and so is not included.
  return all.substr(0, all.find('\n'));
}

std::vector<std::string> Describe(const Token* start, Context* context) {
  std::vector<std::string> words;
  for (const Token* t = start; t; t = t->next)
    if (!IsMarker(t)) words.push_back(Word(t, context));
  return words;
}

std::vector<std::string> DescribeBody(const FunctionRecord* function,
                                      Context* context) {
  std::vector<std::string> words = Describe(function->code, context);
  EXPECT_GE(words.size(), 2u);
  // Guards the iterator arithmetic below, which needs both braces; the EXPECT above only records
  // the failure and continues. A body of "{" and "}" alone gives an empty list.
  if (words.size() < 2) return words;
  EXPECT_EQ(words.front(), "{");
  EXPECT_EQ(words.back(), "}");
  return std::vector<std::string>(words.begin() + 1, words.end() - 1);
}

std::string BytesOf(Var* var) {
  // A variable may view its data from a later element on. With minIndex 0, index 2 and a count of
  // 6, the offset is 2 and 4 bytes remain.
  int32_t offset = var->index - var->data->minIndex;
  uint32_t count = var->data->count - static_cast<uint32_t>(offset);
  if (count == 0) return "";
  const char* p = static_cast<const char*>(ElementPtr(var, 0));
  return std::string(p, count);
}

TempDirectory::TempDirectory() {
  std::string pattern = ::testing::TempDir() + "frontend_XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  // mkdtemp fills in the six X's in place, so it needs a writable buffer that ends in a zero byte.
  buffer.push_back('\0');
  if (!mkdtemp(buffer.data())) ADD_FAILURE() << "mkdtemp failed";
  path_ = buffer.data();
}

namespace {

void RemoveTree(const std::string& path) {
  if (DIR* dir = opendir(path.c_str())) {
    while (dirent* e = readdir(dir)) {
      std::string name = e->d_name;
      // Following these two entries would recurse without end or climb out of the tree.
      if (name == "." || name == "..") continue;
      std::string child = path + "/" + name;
      struct stat info;
      // lstat does not follow links, so a link to a directory is itself unlinked and the directory
      // it points to keeps its content.
      if (lstat(child.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
        RemoveTree(child);
      else
        unlink(child.c_str());
    }
    closedir(dir);
  }
  // rmdir removes only an empty directory, so this has to follow the loop over the children.
  rmdir(path.c_str());
}

}  // namespace

TempDirectory::~TempDirectory() { RemoveTree(path_); }

std::string TempDirectory::Write(const std::string& name,
                                 const std::string& text) const {
  std::string file = path_ + "/" + name;
  // Makes each parent in turn: for "a/b/c.vek" first "a", then "a/b". Results are ignored because
  // a directory may exist already; a real failure shows when the file is opened.
  for (size_t slash = name.find('/'); slash != std::string::npos;
       slash = name.find('/', slash + 1))
    mkdir((path_ + "/" + name.substr(0, slash)).c_str(), 0755);
  FILE* f = fopen(file.c_str(), "wb");
  if (!f) {
    ADD_FAILURE() << "cannot write " << file;
    return file;
  }
  fwrite(text.data(), 1, text.size(), f);
  fclose(f);
  return file;
}

CurrentDirectoryScope::CurrentDirectoryScope(const std::string& path) {
  char buffer[4096];
  // If the current directory cannot be read, saved_ stays empty and the destructor does not try to
  // go back.
  if (getcwd(buffer, sizeof buffer)) saved_ = buffer;
  if (chdir(path.c_str()) != 0) ADD_FAILURE() << "chdir " << path;
}

// Declare the scope after the TempDirectory it enters: objects are destroyed in reverse order, so
// the process leaves the directory before it is removed.
CurrentDirectoryScope::~CurrentDirectoryScope() {
  if (!saved_.empty() && chdir(saved_.c_str()) != 0)
    ADD_FAILURE() << "chdir back";
}

}  // namespace frontend_test
