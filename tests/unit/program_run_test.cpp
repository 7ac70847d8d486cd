// The program run: the result a program gives through return or exit, and
// that every value it made is gone when the run is over.
#include "engine/program_run.h"

#include "engine/eval_stack.h"
#include "engine/program_source.h"
#include "library_test_support.h"
#include "values/value_pools.h"

namespace {

class ProgramRunTest : public LibraryTest {
 protected:
  // Runs [text] as program code, global code then main; the result.
  int Run(const char* text) {
    int result = -1;
    RunCode(&top_, text, true, kRunText, nullptr, &result);
    top_.state = kStateNone;
    return result;
  }
};

TEST_F(ProgramRunTest, TheResultIsWhatTheProgramReturnsAndNoValueOutlivesIt) {
  struct Case {
    const char* text;
    int result;
  };
  const Case cases[] = {
      {"return 3;", 3},
      {"main() { return 4; }", 4},
      {"x = 1; main() { return x + 5; }", 6},
      {"main() { return \"text\"; }", 0},
      {"return 2; main() { return 7; }", 7},
      {"main() { exit(9); }", 9},
      {"main() { }", 0},
      {"main() { undefined_function(); return 1; }", 255},
  };
  for (const Case& c : cases) {
    // No evaluation runs here: temporaries kept for reuse may go, and so
    // a value the run keeps alive shows in the counts.
    FlushTemps();
    const size_t vars = values::LiveVarCount();
    const size_t data = values::LiveVarDataCount();
    EXPECT_EQ(Run(c.text), c.result) << c.text;
    EXPECT_EQ(values::LiveVarCount(), vars) << c.text;
    EXPECT_EQ(values::LiveVarDataCount(), data) << c.text;
  }
  errors().clear();
}

}  // namespace
