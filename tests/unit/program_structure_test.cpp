// Function definitions, bracket links, the kinds of ":", balance messages,
// the function list and name resolution.
#include "frontend/program_structure.h"

#include <gtest/gtest.h>

#include "base/messages.h"
#include "frontend/name_resolution.h"
#include "frontend_fixture.h"

namespace frontend_test {
namespace {

using Words = std::vector<std::string>;

// Loads short scripts and checks the structure built from their tokens: functions cut out of the
// global code, linked brackets and conditionals, the roles given to "," and ":", and the message
// for unbalanced code. Body turns a function's tokens into words for comparison, while Find hands
// out a token itself so that links and variables can be examined. The last group of tests calls
// ResolveNames, a separate step after loading that rewrites name tokens in place: the same Body
// call shows "name:i" before it and "local:0" after it.
class ProgramStructureTest : public FrontendTest {
 protected:
  Words Body(const char* function) {
    FunctionRecord* f = Function(function);
    if (!f) return {"missing"};
    return DescribeBody(f, &context_);
  }
  // The first token after the "{" of [function] described as [word].
  Token* Find(const char* function, const std::string& word, int nth = 0) {
    // The countdown comes last in the condition, so it moves on matching tokens alone: with nth 1
    // the first match is passed over and the second returned.
    for (Token* t = Function(function)->code; t; t = t->next)
      if (!IsMarker(t) && Describe(t, &context_)[0] == word && nth-- == 0)
        return t;
    ADD_FAILURE() << word << " not found";
    return nullptr;
  }
};

// A definition moves into its own record, which leaves the global code empty here. The count of
// two is main plus that global code.
TEST_F(ProgramStructureTest, DefinitionIsCutOutOfTheGlobalCode) {
  ASSERT_TRUE(TokenizeText("main() { f(1,2); }"));
  EXPECT_EQ(FunctionCount(), 2);
  EXPECT_EQ(context_.functions->function, Global());  // newest first
  EXPECT_EQ(Body(kGlobalCodeName), Words{});
  EXPECT_EQ(Body("main"),
            (Words{"call:f", "int:1", "arg,", "int:2", "call)", ";"}));
  // Before resolution the list holds the call "(" and ")" of the head.
  FunctionRecord* main = Function("main");
  // The function's code pointer stands at the first token of the body, while the head is still
  // reachable through prev. The "{" is not kept between them, so the token in front is the ")" of
  // the head.
  EXPECT_EQ(Describe(main->code->prev, &context_)[0], "call)");
  Token* head = main->code;
  while (head->prev) head = head->prev;
  EXPECT_EQ(head->code, kTokCallOpenName);  // text code: no head markers
  EXPECT_FALSE(main->resolved);
}

// A comma directly inside a call's parentheses separates arguments and becomes "arg,". Inside the
// grouping "(b, c)" it stays a plain ",", and once that group closes the commas belong to the call
// again.
TEST_F(ProgramStructureTest, CommasOfNestedGroupsStay) {
  ASSERT_TRUE(TokenizeText("f(a, (b, c), g(d, e))"));
  EXPECT_EQ(
      Body(kGlobalCodeName),
      (Words{"call:f", "name:a", "arg,", "(", "name:b", ",", "name:c", ")",
             "arg,", "call:g", "name:d", "arg,", "name:e", "call)", "call)"}));
}

// A call with a block after it is a definition only where a statement of the global code can
// start. Here f follows "=", g is inside main and h is inside a block, so their calls and braces
// remain ordinary code and main is the one definition found.
TEST_F(ProgramStructureTest, CallsFollowedByBlocksAreNotDefinitions) {
  ASSERT_TRUE(
      TokenizeText("x = f(1) { y; }\n"
                   "main() { g(2) { z; } }\n"
                   "{ h() { w; } }"));
  EXPECT_EQ(FunctionCount(), 2);
  EXPECT_EQ(
      Body(kGlobalCodeName),
      (Words{"name:x", "=", "call:f", "int:1", "call)", "{", "name:y", ";", "}",
             "{", "call:h", "call)", "{", "name:w", ";", "}", "}"}));
  EXPECT_EQ(Body("main"),
            (Words{"call:g", "int:2", "call)", "{", "name:z", ";", "}"}));
}

// Line breaks inside the head do not matter. Once the function is taken out, the global code
// closes up, so "b" follows the ";" of the first statement.
TEST_F(ProgramStructureTest, DefinitionAfterAStatementAndAcrossLines) {
  ASSERT_TRUE(TokenizeText("a = 1;\ntwo(p,\n q)\n{\n return p; }\nb = 2;"));
  EXPECT_EQ(Body(kGlobalCodeName),
            (Words{"name:a", "=", "int:1", ";", "name:b", "=", "int:2", ";"}));
  EXPECT_EQ(Body("two"), (Words{"RETURN", "name:p", ";"}));
}

// A parameter must be a name with a lower-case letter in it, so "A", "X_1" and "2" are refused.
// The number in the message is the position where reading failed: in "f(a b)" the "b" is taken as
// parameter 2 though no comma precedes it, and "f(a,)" lacks its second.
TEST_F(ProgramStructureTest, ParameterErrors) {
  struct Case {
    const char* code;
    std::string message;
  } cases[] = {
      {"f(A) { }", "1401: Invalid parameter 1 declaration for function: f."},
      {"f(a, 2) { }", "1401: Invalid parameter 2 declaration for function: f."},
      {"f(a b) { }", "1401: Invalid parameter 2 declaration for function: f."},
      {"f(a,) { }", "1401: Invalid parameter 2 declaration for function: f."},
      {"f(a, X_1) { }",
       "1401: Invalid parameter 2 declaration for function: f."},
      {"f(g(x)) { }", "1401: Invalid parameter 1 declaration for function: f."},
  };
  for (const Case& c : cases) {
    Errors().clear();
    context_.state = kStateNone;
    EXPECT_FALSE(TokenizeText(c.code)) << c.code;
    EXPECT_EQ(FirstMessage(), c.message) << c.code;
  }
}

// "_c" and "Z9z" pass because one lower-case letter anywhere is enough. Three functions and the
// global code make four.
TEST_F(ProgramStructureTest, ValidParameterLists) {
  ASSERT_TRUE(TokenizeText("f() { } g(x) { } h(aB, _c, Z9z) { }"));
  EXPECT_EQ(FunctionCount(), 4);
}

// The same ":" character takes three roles: after a name at the start of a statement it makes a
// label, after an open "?" it continues the conditional, and after CASE or DEFAULT it ends the
// case.
TEST_F(ProgramStructureTest, ConditionalsLabelsAndCases) {
  ASSERT_TRUE(
      TokenizeText("lbl: x = b ? c : d ? e : f;\n"
                   "switch (x) { case 1: y = x ? 2 : 3; break; default: ; }"));
  EXPECT_EQ(Body(kGlobalCodeName),
            (Words{"label:lbl", "name:x",  "=",     "name:b", "?",     "name:c",
                   "cond:",     "name:d",  "?",     "name:e", "cond:", "name:f",
                   ";",         "SWITCH",  "(",     "name:x", ")",     "{",
                   "CASE",      "int:1",   "case:", "name:y", "=",     "name:x",
                   "?",         "int:2",   "cond:", "int:3",  ";",     "BREAK",
                   ";",         "DEFAULT", "case:", ";",      "}"}));
  // Each ":" links to the nearest open "?".
  for (int i = 0; i < 3; i++) {
    // Matching by index works here because each conditional gets its ":" before the next "?"
    // appears: b, then d, then the x inside the switch.
    Token* q = Find(kGlobalCodeName, "?", i);
    Token* colon = Find(kGlobalCodeName, "cond:", i);
    EXPECT_EQ(q->link, colon);
    EXPECT_EQ(colon->link, q);
  }
  // A case colon has no partner, so its link stays null.
  EXPECT_EQ(Find(kGlobalCodeName, "case:")->link, nullptr);
}

// The call to f follows "=", so it is no definition and its "{" stays in the global code, where
// Find can reach it. Following the link twice must lead back to the start, which proves that both
// ends were set.
TEST_F(ProgramStructureTest, BracketsAreLinkedInPairs) {
  ASSERT_TRUE(TokenizeText("a[(b)] = f(c[1]) { }"));
  for (const char* open : {"[", "(", "call:f", "{"}) {
    Token* t = Find(kGlobalCodeName, open);
    ASSERT_NE(t->link, nullptr) << open;
    EXPECT_EQ(t->link->link, t);
  }
  EXPECT_EQ(Find(kGlobalCodeName, "[")->link, Find(kGlobalCodeName, "]"));
  EXPECT_EQ(Find(kGlobalCodeName, "call:f")->link,
            Find(kGlobalCodeName, "call)"));
}

// The IF has no braces, so the first "}" already ends f. "c;" then belongs to the global code,
// where the second "}" has nothing to close; f itself stays complete.
TEST_F(ProgramStructureTest, ExtraClosingBraceEndsTheFunction) {
  EXPECT_FALSE(TokenizeText("f() { if (a) b; } c; }"));
  EXPECT_EQ(FirstMessage(),
            "1102: Mismatched \"}\" in function \":Global Initialization:\".");
  EXPECT_EQ(Body("f"), (Words{"IF", "(", "name:a", ")", "name:b", ";"}));
}

// A closing bracket without partner is reported as such, but a bracket left open is reported under
// its own kind: in "g() { h(1; }" the message names the call's "(", not the "}" that met it. An
// open block in a function gives 1402, in the global code 1101. A ":" is refused if its "?" has no
// operand yet, was cut off by ";" or already has a ":".
TEST_F(ProgramStructureTest, StructureMessages) {
  struct Case {
    const char* code;
    std::string message;
  } cases[] = {
      {"}", "1102: Mismatched \"}\" in function \":Global Initialization:\"."},
      {"f() { a); }", "1103: No matching \"(\" for \")\" in function \"f\"."},
      {"a];",
       "1104: No matching array \"[\" for \"]\" in function "
       "\":Global Initialization:\"."},
      {"switch (x) { case : }",
       "1201: CASE statement without value in function "
       "\":Global Initialization:\"."},
      {"x = a : b;",
       "1202: No matching conditional \"?\" or CASE for \":\" "
       "in function \":Global Initialization:\"."},
      {"x = a ? : b;",
       "1202: No matching conditional \"?\" or CASE for "
       "\":\" in function \":Global Initialization:\"."},
      {"x = a ?; 1 : c;",
       "1202: No matching conditional \"?\" or CASE for "
       "\":\" in function \":Global Initialization:\"."},
      {"x = a ? b : c : d;",
       "1202: No matching conditional \"?\" or CASE "
       "for \":\" in function \":Global "
       "Initialization:\"."},
      {"f() { {", "1402: Function f is unfinished."},
      {"if (a) {",
       "1101: Unmatched block \"{\" in function "
       "\":Global Initialization:\"; \"}\" expected."},
      {"g() { h(1; }",
       "1101: Unmatched function call \"(\" in function "
       "\"g\"; \")\" expected."},
      {"(a",
       "1101: Unmatched grouping \"(\" in function "
       "\":Global Initialization:\"; \")\" expected."},
      {"g() { a[1; }",
       "1101: Unmatched array \"[\" in function \"g\"; "
       "\"]\" expected."},
      {"x = a ? b;",
       "1101: Unmatched conditional \"?\" in function "
       "\":Global Initialization:\"; \":\" expected."},
      // Only the first error is reported.
      {"a]; b)",
       "1104: No matching array \"[\" for \"]\" in function "
       "\":Global Initialization:\"."},
  };
  for (const Case& c : cases) {
    // Emptying the list makes the last check of the loop meaningful: the global code found there
    // must come from this row.
    FreeFunctionList(context_.functions);
    context_.functions = nullptr;
    Errors().clear();
    context_.state = kStateNone;
    EXPECT_FALSE(TokenizeText(c.code)) << c.code;
    // Compares the whole collected text including its line feed, so a second message would fail
    // the row.
    EXPECT_EQ(Errors(), c.message + "\n") << c.code;
    EXPECT_NE(Global(), nullptr) << c.code;
  }
}

// The stray ")" leaves a placeholder token in the list. Reading ends there, so f is not defined
// and the count covers just the global code.
TEST_F(ProgramStructureTest, ErrorEndsTheScriptAndLeavesAPlaceholder) {
  // The loop stops after the error: the rest is not read.
  EXPECT_FALSE(TokenizeText("a); b; f() { }"));
  EXPECT_EQ(Body(kGlobalCodeName), (Words{"name:a", "placeholder"}));
  EXPECT_EQ(FunctionCount(), 1);
}

// In StructureMessages "x = a ?; 1 : c;" gives 1202, because a number cannot be a label. With the
// name "b" in that place the colon is used up by the label, and the error is the unmatched "?" at
// the end.
TEST_F(ProgramStructureTest, LabelBeforeAColonWinsOverAConditional) {
  // "b :" after ";" is a label, so the "?" stays open.
  EXPECT_FALSE(TokenizeText("x = a ?; b : c;"));
  EXPECT_EQ(FirstMessage(),
            "1101: Unmatched conditional \"?\" in function "
            "\":Global Initialization:\"; \":\" expected.");
  EXPECT_EQ(Body(kGlobalCodeName), (Words{"name:x", "=", "name:a", "?", ";",
                                          "label:b", "name:c", ";"}));
}

// The three definitions share one name when case is ignored, so a single record remains, holding
// the last body.
TEST_F(ProgramStructureTest, LaterDefinitionReplacesAnyCase) {
  ASSERT_TRUE(
      TokenizeText("main() { one; } main() { two; } Main() { three; }"));
  EXPECT_EQ(FunctionCount(), 2);
  EXPECT_EQ(Body("MAIN"), (Words{"name:three", ";"}));
  // Also over a later load into the same list.
  ASSERT_TRUE(TokenizeText("mAIN() { four; }"));
  EXPECT_EQ(FunctionCount(), 3);  // two global codes and one main
  EXPECT_EQ(Body("main"), (Words{"name:four", ";"}));
}

// Global codes are exempt from replacement by name: a further load puts its own in front, and a
// search by name finds the newest. Removing that one uncovers the older; removing null fails.
TEST_F(ProgramStructureTest, FunctionListKeepsEveryGlobalCode) {
  ASSERT_TRUE(TokenizeText("a;"));
  ASSERT_TRUE(TokenizeText("b;"));
  EXPECT_EQ(FunctionCount(), 2);
  EXPECT_EQ(Body(kGlobalCodeName), (Words{"name:b", ";"}));  // the newest
  ASSERT_TRUE(RemoveFunction(&context_, Global()));
  EXPECT_EQ(Body(kGlobalCodeName), (Words{"name:a", ";"}));
  EXPECT_FALSE(RemoveFunction(&context_, nullptr));
}

// A function cut from a file gets its own file and line markers before its head, so its position
// is known without the global code it came from.
TEST_F(ProgramStructureTest, FileFunctionsStartWithTheirPosition) {
  TempDirectory dir;
  std::string path = dir.Write("f.vek", "x;\n\nf(a)\n{\n  y;\n}\nz;\n");
  CurrentDirectoryScope cd(dir.path());
  std::string name = "f.vek";
  ASSERT_TRUE(TokenizeFile(&name));
  Token* head = Function("f")->code;
  while (head->prev) head = head->prev;
  ASSERT_EQ(head->code, kTokFile);
  EXPECT_STREQ(TokenString(head), path.c_str());
  ASSERT_EQ(head->next->code, kTokLine);
  EXPECT_EQ(head->next->next->code, kTokCallOpenName);
  // z keeps its own line in the global code.
  long line = 0;
  // Stops at "z" so that the line kept is the one in force at that token. It must be 7, although
  // the lines of f were taken out in between.
  for (Token* t = Global()->code; t; t = t->next) {
    if (t->code == kTokLine) line = static_cast<long>(t->data);
    if (t->code == kTokName && std::string(TokenString(t)) == "z") break;
  }
  EXPECT_EQ(line, 7);
}

// -- Name resolution --------------------------------------------------------

TEST_F(ProgramStructureTest, LocalsParametersEnvironmentAndGlobals) {
  // Parameters get negative slots and new locals count up from 0: first is -1, second -2, i 0 and
  // j 1. The index in names is the slot plus parameterCount, so second is at -2 + 2 = 0 and j at 1
  // + 2 = 3. Names without a lower-case letter become environment variables unless the table has
  // them already, which is why "I" turns into i.
  ASSERT_TRUE(TokenizeText(
      "f(first, second) { i = 1; PATH = second; j = i + first; I; Q; X1; _; "
      "}"));
  FunctionRecord* f = Function("f");
  ASSERT_TRUE(ResolveNames(f, &context_));
  EXPECT_TRUE(f->resolved);
  EXPECT_EQ(f->parameterCount, 2);
  ASSERT_EQ(f->namesCount, 4);
  EXPECT_STREQ(f->names[0], "second");  // the last parameter first
  EXPECT_STREQ(f->names[1], "first");
  EXPECT_STREQ(f->names[2], "i");
  EXPECT_STREQ(f->names[3], "j");
  EXPECT_EQ(Body("f"),
            (Words{"local:0", "=", "int:1", ";", "env:PATH", "=", "local:-2",
                   ";", "local:1", "=", "local:0", "+", "local:-1", ";",
                   // A name in the table matches in any case first.
                   "local:0", ";", "env:Q", ";", "env:X1", ";", "env:_", ";"}));
  // The head of the definition is gone; the markers in front stay.
  EXPECT_EQ(f->code->prev, nullptr);
  // Resolving again changes nothing.
  ASSERT_TRUE(ResolveNames(f, &context_));
  // The second call must not enter the names again.
  EXPECT_EQ(f->namesCount, 4);
}

TEST_F(ProgramStructureTest, ExistingGlobalWinsOverANewLocal) {
  ASSERT_TRUE(TokenizeText("f() { i = 1; Count; } g() { i; }"));
  // Has to exist before f is resolved: a name found among the globals is bound there, and only
  // otherwise does it get a local slot.
  Var* global = CreateVar(context_.globals, "i");
  CreateVar(context_.globals, "count");
  ASSERT_TRUE(ResolveNames(Function("f"), &context_));
  EXPECT_EQ(Body("f"),
            (Words{"global:i", "=", "int:1", ";", "global:count", ";"}));
  EXPECT_EQ(TokenVar(Find("f", "global:i")), global);
  EXPECT_EQ(Function("f")->namesCount, 0);
}

// In the global code an unknown name becomes a global. "N" still goes to the environment although
// the global "n" exists, so capitals are settled before the globals are searched, while inside a
// function the table of locals comes first.
TEST_F(ProgramStructureTest, GlobalCodeMakesGlobals) {
  ASSERT_TRUE(TokenizeText("n = 1; N; f(n) { n; m; }"));
  ASSERT_TRUE(ResolveNames(Global(), &context_));
  EXPECT_EQ(Body(kGlobalCodeName),
            (Words{"global:n", "=", "int:1", ";", "env:N", ";"}));
  ASSERT_NE(FindVar(context_.globals, "n"), nullptr);
  // The parameter shadows the global; the other name then is local.
  ASSERT_TRUE(ResolveNames(Function("f"), &context_));
  EXPECT_EQ(Body("f"), (Words{"local:-1", ";", "local:0", ";"}));
}

// The lookup fails at BAD, when "a" already has its slot. The function must stay unresolved so
// that a later call carries on: "a" keeps slot 0 and "b" gets slot 1.
TEST_F(ProgramStructureTest, ResolutionStopsWhenTheEnvironmentFails) {
  ASSERT_TRUE(TokenizeText("f() { a; BAD; b; }"));
  // An environment whose text cannot be read.
  SetEnvironmentVariableHook(
      [](Context*, const char*) -> Var* { return nullptr; });
  EXPECT_FALSE(ResolveNames(Function("f"), &context_));
  // Null puts the normal lookup back, which the second attempt depends on.
  SetEnvironmentVariableHook(nullptr);
  EXPECT_FALSE(Function("f")->resolved);
  // Once the environment answers, the resolution completes.
  ASSERT_TRUE(ResolveNames(Function("f"), &context_));
  EXPECT_EQ(Body("f"), (Words{"local:0", ";", "env:BAD", ";", "local:1", ";"}));
}

// Both uses of HOME must share one variable, the one filed in the environment's table, so that a
// change through one is seen through the other.
TEST_F(ProgramStructureTest, EnvironmentVariablesAreFoundOnce) {
  ASSERT_TRUE(TokenizeText("f() { HOME; home2; HOME; }"));
  ASSERT_TRUE(ResolveNames(Function("f"), &context_));
  EXPECT_EQ(TokenVar(Find("f", "env:HOME", 0)),
            TokenVar(Find("f", "env:HOME", 1)));
  EXPECT_EQ(FindVar(context_.environment->table, "HOME"),
            TokenVar(Find("f", "env:HOME")));
}

}  // namespace
}  // namespace frontend_test
