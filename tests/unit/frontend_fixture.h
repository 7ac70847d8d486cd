// A context with its own tables for front-end tests, the messages it
// raises, and readable forms of token lists.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/context.h"
#include "frontend/define_table.h"
#include "frontend/function_record.h"
#include "frontend/token.h"
#include "values/environment_object.h"
#include "values/var.h"

namespace frontend_test {

// Everything written to standard error while a test runs.
std::string& Errors();

// Gives [context] its own defines, globals and environment tables; the
// second frees them with its function list.
void InitTestContext(Context* context, EnvironmentObject* environment);
void FreeTestContext(Context* context);

class FrontendTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Tokenizes code given as text (Tokenize, not a file).
  bool TokenizeText(const std::string& text);
  // Tokenizes a file; [name] receives the full name.
  bool TokenizeFile(std::string* name);

  FunctionRecord* Function(const char* name) {
    return FindListedFunction(&context_, name);
  }
  FunctionRecord* Global() { return Function(kGlobalCodeName); }
  int FunctionCount() const;

  // The first message raised (the text before the first line break the
  // error writer added), or "" when none was.
  std::string FirstMessage() const;

  Context context_{};
  EnvironmentObject environment_{};
  size_t liveVars_ = 0;  // values in use when the test began
  size_t liveVarData_ = 0;
};

// The non-marker tokens of a list from [start] on, one word each:
// "{", "name:a", "int:5", "float:2.5", "byte:65", "bytes:ab",
// "string:abc" (string flag), "undefined", "call:f", "member:b",
// "goto:x", "label:x", "local:-1", "global:x", "env:X", and the code text
// (with the hex code for codes that share a text) otherwise.
std::vector<std::string> Describe(const Token* start, Context* context);

// The same for the body of the global code without its braces.
std::vector<std::string> DescribeBody(const FunctionRecord* function,
                                      Context* context);

// The bytes of a value that is a byte array, from its view on.
std::string BytesOf(Var* var);

// A directory made for one test and removed with everything in it.
class TempDirectory {
 public:
  TempDirectory();
  ~TempDirectory();
  const std::string& path() const { return path_; }
  // Writes [text] to [name] inside the directory; answers the path.
  std::string Write(const std::string& name, const std::string& text) const;

 private:
  std::string path_;
};

// Changes the current directory for the lifetime of the object.
class CurrentDirectoryScope {
 public:
  explicit CurrentDirectoryScope(const std::string& path);
  ~CurrentDirectoryScope();

 private:
  std::string saved_;
};

}  // namespace frontend_test
