// #define and #include, line filters and batch files, the file search and
// the definition table.
#include "frontend/preprocessor.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "base/messages.h"
#include "base/startup_facts.h"
#include "frontend/find_file.h"
#include "frontend/tokenizer.h"
#include "frontend_fixture.h"

namespace frontend_test {
namespace {

using Words = std::vector<std::string>;

// Tests write scripts into dir_, run them through RunFile or FailFile, and compare the token
// stream or the first message. Both helpers work on the fixture's one context_, so definitions,
// messages and function code pile up within a test: a second run in the same test must first free
// context_.functions.
class PreprocessorTest : public FrontendTest {
 protected:
  std::string Defined(const char* name) {
    const char* text = LookupDefine(context_.defines, name);
    return text ? text : "<none>";
  }
  // Tokenizes [file] (in the directory, made current) and answers the
  // global code's body.
  Words RunFile(const std::string& file) {
    CurrentDirectoryScope cd(dir_.path());
    // TokenizeFile takes the name by pointer and may put another in its place, as for run.bat.bat,
    // so it gets a copy.
    std::string name = file;
    EXPECT_TRUE(TokenizeFile(&name)) << Errors();
    // No global function at all gives this marker; a global function without tokens gives an empty
    // list. The two stay distinct in a failed comparison.
    if (!Global()) return {"no global code"};
    return DescribeBody(Global(), &context_);
  }
  std::string FailFile(const std::string& file) {
    CurrentDirectoryScope cd(dir_.path());
    std::string name = file;
    EXPECT_FALSE(TokenizeFile(&name));
    return FirstMessage();
  }
  // The file and line of the markers in force at the token [word].
  std::string PlaceOf(const std::string& word) {
    // File and line markers stand in the token list ahead of the tokens they apply to, so the last
    // ones passed are in force. "?" or -1 in the answer means that no such marker came before the
    // word.
    std::string file = "?";
    long line = -1;
    for (Token* t = Global()->code; t; t = t->next) {
      if (t->code == kTokFile) file = t->data ? TokenString(t) : "null";
      if (t->code == kTokLine) line = static_cast<long>(t->data);
      if (!IsMarker(t) && Describe(t, &context_)[0] == word) {
        size_t slash = file.rfind('/');
        // Only the part after the last slash is kept, since the directory differs from run to run;
        // a name without a slash is kept whole.
        return file.substr(slash == std::string::npos ? 0 : slash + 1) + ":" +
               std::to_string(line);
      }
    }
    return "missing";
  }
  TempDirectory dir_;
};

TEST_F(PreprocessorTest, DefinitionTexts) {
  struct Case {
    const char* line;
    const char* name;
    const char* text;
  } cases[] = {
      {"#define MSG \"a // b\"", "MSG", "\"a // b\""},
      {"#define END \"x */ y\"", "END", "\"x */ y\""},
      {"#define X 1 /* one */ + 2", "X", "1   + 2"},
      {"#define DEBUG", "DEBUG", " "},
      {"#define DEBUG2   ", "DEBUG2", " "},
      {"#define f(x) x*2", "f(x)", "x*2"},
      {"#define C 1 // one", "C", "1"},
      {"#define\tT\t3", "T", "3"},
      {"#DeFiNe lower  spaced   out  ", "lower", "spaced   out"},
      {"#define Q \"say \\\"hi\\\" // x\" // y", "Q",
       "\"say \\\"hi\\\" // x\""},
  };
  // The rows share one table, so each needs a name of its own: DEBUG2 could otherwise pass on the
  // entry left by DEBUG.
  for (const Case& c : cases) {
    ASSERT_TRUE(TokenizeText(c.line)) << c.line << Errors();
    EXPECT_EQ(Defined(c.name), c.text) << c.line;
  }
}

// The blanks after the word matter: with them the line is accepted and does nothing, while a bare
// "#define" is error 1001.
TEST_F(PreprocessorTest, EmptyDefinitionDefinesNothing) {
  ASSERT_TRUE(TokenizeText("#define    "));
  EXPECT_EQ(context_.defines->count, 0u);
}

// The definition takes the rest of its line and no more, so y on the next line is a token again,
// and is replaced by 2 although it was defined as Y.
TEST_F(PreprocessorTest, DefinitionAfterCodeOnTheSameLine) {
  ASSERT_TRUE(TokenizeText("x = 1; #define Y 2\ny"));
  EXPECT_EQ(DescribeBody(Global(), &context_),
            (Words{"name:x", "=", "int:1", ";", "int:2"}));
}

// The text ends before the comment, with the blank cut off. The comment itself runs on past the
// line feed and swallows "still", so z is the first token.
TEST_F(PreprocessorTest, UnclosedCommentEndsTheDefinitionAndStaysOpen) {
  ASSERT_TRUE(TokenizeText("#define O 2 /* open\nstill */ z O"));
  EXPECT_EQ(Defined("O"), "2");
  EXPECT_EQ(DescribeBody(Global(), &context_), (Words{"name:z", "int:2"}));
}

// The count shows that the second line replaced the entry rather than adding one that hides it.
TEST_F(PreprocessorTest, RedefinitionReplacesInAnyCase) {
  ASSERT_TRUE(TokenizeText("#define A 1\n#define a 2\nA"));
  EXPECT_EQ(DescribeBody(Global(), &context_), (Words{"int:2"}));
  EXPECT_EQ(context_.defines->count, 1u);
}

struct DirectiveError {
  const char* code;
  std::string message;
};

TEST_F(PreprocessorTest, DirectiveErrors) {
  DirectiveError cases[] = {
      {"# include \"x\"",
       "1001: Unrecognized Preprocessor Directive \"# include \"x\"\"."},
      {"#foo x", "1001: Unrecognized Preprocessor Directive \"#foo x\"."},
      {"a; #define", "1001: Unrecognized Preprocessor Directive \"#define\"."},
      {"#include\"x.vek\"",
       "1001: Unrecognized Preprocessor Directive \"#include\"x.vek\"\"."},
      {"#include x.vek",
       "1004: Initial \"<\" not found for #INCLUDE directive."},
      {"#include \"x.vek",
       "1005: Terminating \"\"\" not found for #INCLUDE directive."},
      {"#include <x.vek\"",
       "1005: Terminating \">\" not found for #INCLUDE directive."},
      {"#include <a,b,c,d,e,f>",
       "1006: Too many arguments to #include directive."},
      {"#include \"util\"",
       "0001: Unable to open source file \"util\" for reading."},
  };
  // The directory is empty in this test, so the util row cannot open a file that happens to lie in
  // the working directory.
  CurrentDirectoryScope cd(dir_.path());
  for (const DirectiveError& c : cases) {
    // Every row fails on purpose. Messages and state are reset so that a row is judged by its own
    // message, not by one left from the row before.
    Errors().clear();
    context_.state = kStateNone;
    EXPECT_FALSE(TokenizeText(c.code)) << c.code;
    EXPECT_EQ(FirstMessage(), c.message) << c.code;
  }
}

TEST_F(PreprocessorTest, DirectiveErrorInFileKeepsTheLineFeed) {
  std::string path = dir_.Write("d.vek", "a;\n#define\n");
  EXPECT_EQ(FailFile("d.vek"),
            "1001: Unrecognized Preprocessor Directive \"#define");
  EXPECT_EQ(Errors(),
            "1001: Unrecognized Preprocessor Directive "
            "\"#define\n\".\nError near: File \"" +
                path + "\", Line Number 2\n");
}

TEST_F(PreprocessorTest, IncludeFormsAndTheRestOfTheLine) {
  dir_.Write("x.vek", "in;\n");
  dir_.Write("util.vek", "util;\n");
  dir_.Write("m1.vek", "a #INCLUDE \"x.vek\" b\n");
  dir_.Write("m2.vek", "#Include <x.vek>\n");
  // The second argument is the extension, so "util,vek" reads util.vek. Single quotes serve as
  // delimiters too.
  dir_.Write("m3.vek", "#include 'util,vek'\n");
  EXPECT_EQ(RunFile("m1.vek"), (Words{"name:a", "name:in", ";", "name:b"}));
  // Without this the next run would start with the code of m1 still in the list. x.vek is read
  // again by m2, so having been included in one run does not block it in the next.
  FreeFunctionList(context_.functions);
  context_.functions = nullptr;
  EXPECT_EQ(RunFile("m2.vek"), (Words{"name:in", ";"}));
  FreeFunctionList(context_.functions);
  context_.functions = nullptr;
  EXPECT_EQ(RunFile("m3.vek"), (Words{"name:util", ";"}));
}

// once.vek is asked for three times, twice here and once from other.vek, and gives its code at the
// first. Including main.vek from other.vek adds nothing, so the run does not recurse.
TEST_F(PreprocessorTest, IncludedOnceAcrossFilesAndNeverTheMainScript) {
  dir_.Write("once.vek", "once;\n");
  dir_.Write("other.vek",
             "#include \"once.vek\"\nother;\n#include \"main.vek\"\n");
  dir_.Write("main.vek",
             "#include \"once.vek\"\n#include \"once.vek\"\n"
             "#include \"other.vek\"\nmain;\n");
  EXPECT_EQ(RunFile("main.vek"),
            (Words{"name:once", ";", "name:other", ";", "name:main", ";"}));
}

TEST_F(PreprocessorTest, IncludeOnceComparesFullNamesInAnyCase) {
  // The host's file names tell cases apart, the list does not: LIB.vek
  // counts as lib.vek already read. A second spelling of one path is the
  // same full name.
  dir_.Write("lib.vek", "lib;\n");
  // Needs a host that tells file names apart by case; elsewhere this write would replace the
  // contents of lib.vek.
  dir_.Write("LIB.vek", "other;\n");
  dir_.Write("main.vek",
             "#include \"lib.vek\"\n#include \"./sub/../lib.vek\"\n"
             "#include \"LIB.vek\"\n");
  // Written just to create the directory sub, which the path ./sub/../lib.vek passes through.
  dir_.Write("sub/keep", "");
  EXPECT_EQ(RunFile("main.vek"), (Words{"name:lib", ";"}));
}

TEST_F(PreprocessorTest, PositionsInAndAfterAnIncludedFile) {
  dir_.Write("inc.vek", "\n\ninside;\n");
  dir_.Write("main.vek", "first;\n#include \"inc.vek\" after;\nlast;\n");
  RunFile("main.vek");
  EXPECT_EQ(PlaceOf("name:first"), "main.vek:1");
  EXPECT_EQ(PlaceOf("name:inside"), "inc.vek:3");
  EXPECT_EQ(PlaceOf("name:after"), "main.vek:2");
  EXPECT_EQ(PlaceOf("name:last"), "main.vek:3");
}

TEST_F(PreprocessorTest, CommentOpenAtTheEndOfAnIncludedFile) {
  dir_.Write("open.vek", "a /* never closed\n");
  dir_.Write("main.vek", "#include \"open.vek\"\n*/ b;\n");
  EXPECT_EQ(FailFile("main.vek"), "1003: End-comment (\"*/\") never found.");
}

// The arguments are name, extension, line prefix, start line and end line. In notes.txt "// BEGIN"
// opens nothing, as the start is compared before the prefix is removed; "BEGIN here" does, as the
// line need only begin with it. The prefix is optional on a line and may follow blanks, so a, b
// and c all count, and d comes after END. Without a start line, as in ended.txt, reading begins at
// the top.
TEST_F(PreprocessorTest, LineFiltersOfAnInclude) {
  dir_.Write("prog.bat",
             "@echo off\nTavroW32 %0 %1\nGOTO TAVRO_EXIT\nx = 1;\n"
             ":TAVRO_EXIT\necho done\n");
  dir_.Write("notes.txt",
             "text\n// BEGIN\nBEGIN here\n// a;\nb;\n  // c;\nEND\n// d;\n");
  dir_.Write("prefixed.txt", "-- p;\nq;\n");
  dir_.Write("ended.txt", "e;\n.stop\nf;\n");
  dir_.Write("main.vek",
             "#include <prog.bat,,,GOTO TAVRO_EXIT,:TAVRO_EXIT>\n"
             "#include <notes.txt,,// ,BEGIN,END>\n"
             "#include <prefixed.txt,,-- >\n"
             "#include <ended.txt,,,,.STOP>\n");
  EXPECT_EQ(
      RunFile("main.vek"),
      (Words{"name:x", "=", "int:1", ";", "name:a", ";", "name:b", ";",
             "name:c", ";", "name:p", ";", "name:q", ";", "name:e", ";"}));
}

// The first goto line opens a section, in any case. Inside it the same line is ordinary code,
// hence the goto token after one. The label closes the section, "REM between" is passed over, and
// the indented GOTO opens a second section that holds two.
TEST_F(PreprocessorTest, BatchFileSections) {
  dir_.Write("run.bat",
             "@echo off\nTavroW32 %0.bat %1\ngoto tavro_exit\n"
             "one;\nGOTO TAVRO_EXIT\n:tavro_exit\nREM between\n"
             "  GOTO TAVRO_EXIT later\ntwo;\n:TAVRO_EXIT\nnot code;\n");
  // The doubled extension a batch processor may give is repaired.
  EXPECT_EQ(RunFile("run.bat.bat"),
            (Words{"name:one", ";", "goto:TAVRO_EXIT", "name:two", ";"}));
}

// The extension counts in upper case too. The body is empty, but the global function exists, or
// RunFile would answer its marker.
TEST_F(PreprocessorTest, BatchFileWithoutStartMarkerHasNoCode) {
  dir_.Write("plain.BAT", "x;\ny;\n");
  EXPECT_EQ(RunFile("plain.BAT"), Words{});
}

// Each of the four files can be reached by just one route: the main script's directory, PATH,
// VEKPATH and the program directory. PATH also holds a missing directory and an empty entry ahead
// of p1, which must not stop the search.
TEST_F(PreprocessorTest, SearchesTheMainScriptsDirectoryAndPaths) {
  dir_.Write("sub/main.vek",
             "#include \"beside.vek\"\n#include \"onpath.vek\"\n"
             "#include \"invekpath.vek\"\n#include \"inprogram.vek\"\n");
  dir_.Write("sub/beside.vek", "beside;\n");
  dir_.Write("p1/onpath.vek", "path;\n");
  dir_.Write("p2/invekpath.vek", "vekpath;\n");
  dir_.Write("p3/inprogram.vek", "program;\n");
  std::string savedPath = getenv("PATH") ? getenv("PATH") : "";
  std::string savedProgram = Startup().programDirectory;
  setenv("PATH", ("/nonexistent::" + dir_.path() + "/p1").c_str(), 1);
  setenv("VEKPATH", (dir_.path() + "/p2").c_str(), 1);
  Startup().programDirectory = dir_.path() + "/p3/";
  Words body = RunFile("sub/main.vek");
  // Environment and startup facts belong to the whole process, so they are put back before the
  // result is compared.
  setenv("PATH", savedPath.c_str(), 1);
  unsetenv("VEKPATH");
  Startup().programDirectory = savedProgram;
  EXPECT_EQ(body, (Words{"name:beside", ";", "name:path", ";", "name:vekpath",
                         ";", "name:program", ";"}));
}

TEST_F(PreprocessorTest, SettingsSearchPathComesBeforeTheProgramDirectory) {
  dir_.Write("sub/main.vek", "#include \"both.vek\"\n");
  dir_.Write("set/both.vek", "setting;\n");
  dir_.Write("prog/both.vek", "program;\n");
  dir_.Write("config/tavro/settings",
             "VEKPATH=/nonexistent:" + dir_.path() + "/set\n");
  const char* config = getenv("XDG_CONFIG_HOME");
  // Copied because setenv may invalidate the text getenv points to. Afterwards config only tells
  // whether the variable was set.
  std::string savedConfig = config ? config : "";
  std::string savedProgram = Startup().programDirectory;
  setenv("XDG_CONFIG_HOME", (dir_.path() + "/config").c_str(), 1);
  // Drops a value remembered from before, which would otherwise hide the settings file of this
  // test.
  ForgetSettingsSearchPath();
  Startup().programDirectory = dir_.path() + "/prog/";
  Words withSetting = RunFile("sub/main.vek");
  // The setting is read once: a changed file counts from the next read on.
  dir_.Write("config/tavro/settings", "VEKPATH=\n");
  // The file is already changed, yet the remembered path is still answered; after the next forget,
  // the empty setting reads as null.
  ASSERT_NE(SettingsSearchPath(), nullptr);
  ForgetSettingsSearchPath();
  EXPECT_EQ(SettingsSearchPath(), nullptr);
  Words without = RunFile("sub/main.vek");
  if (config)
    setenv("XDG_CONFIG_HOME", savedConfig.c_str(), 1);
  else
    unsetenv("XDG_CONFIG_HOME");
  // Later tests must not search a path remembered from this test's directory.
  ForgetSettingsSearchPath();
  Startup().programDirectory = savedProgram;
  EXPECT_EQ(withSetting, (Words{"name:setting", ";"}));
  EXPECT_EQ(without, (Words{"name:program", ";"}));
}

// The script lies in sub but runs from the directory above, so the two copies of both.vek compete,
// and the current directory wins over the script's own.
TEST_F(PreprocessorTest, CurrentDirectoryComesFirst) {
  dir_.Write("sub/main.vek", "#include \"both.vek\"\n");
  dir_.Write("sub/both.vek", "beside;\n");
  dir_.Write("both.vek", "current;\n");
  EXPECT_EQ(RunFile("sub/main.vek"), (Words{"name:current", ";"}));
}

TEST(FindFile, SearchRules) {
  TempDirectory dir;
  std::string a = dir.Write("a/tool.EXE", "");
  std::string b = dir.Write("b/tool.COM", "");
  dir.Write("b/script.vek", "");
  std::string c = dir.Write("c/x.txt", "");
  dir.Write("d/x.txt/keep", "");  // a directory named like the file
  const char* extensions[] = {".COM", ".EXE"};
  // tool.EXE in a must win over tool.COM in b although .COM is the first extension: directories
  // are the outer loop, extensions the inner one.
  std::string list = dir.path() + "/a:" + dir.path() + "/b";
  std::string found;
  // Without extension: each directory in order, in it each extension.
  ASSERT_TRUE(FindFile("tool", list.c_str(), 2, extensions, &found));
  EXPECT_EQ(found, a);
  // With one: only that one, and it must be in the list.
  ASSERT_TRUE(FindFile("tool.COM", list.c_str(), 2, extensions, &found));
  EXPECT_EQ(found, b);
  EXPECT_FALSE(FindFile("script.vek", list.c_str(), 2, extensions, &found));
  std::string bOnly = dir.path() + "/b";
  // With no extensions given, any extension in the name is accepted, so the name refused just
  // above is found.
  ASSERT_TRUE(FindFile("script.vek", bOnly.c_str(), 0, nullptr, &found));
  // An empty list finds no name without extension.
  EXPECT_FALSE(FindFile("script", bOnly.c_str(), 0, nullptr, &found));
  // Wildcards, empty names, a missing list, an overlong name part.
  EXPECT_FALSE(FindFile("t?ol.COM", list.c_str(), 0, nullptr, &found));
  EXPECT_FALSE(FindFile("*.COM", list.c_str(), 0, nullptr, &found));
  EXPECT_FALSE(FindFile("", list.c_str(), 0, nullptr, &found));
  EXPECT_FALSE(FindFile(".COM", list.c_str(), 0, nullptr, &found));
  EXPECT_FALSE(FindFile("tool.COM", nullptr, 0, nullptr, &found));
  EXPECT_FALSE(FindFile(std::string(261, 'n') + ".COM", list.c_str(), 0,
                        nullptr, &found));
  // Empty list entries are passed over; directories are not files.
  std::string gaps = "::" + dir.path() + "/d::" + dir.path() + "/c:";
  ASSERT_TRUE(FindFile("x.txt", gaps.c_str(), 0, nullptr, &found));
  EXPECT_EQ(found, c);
  // A directory part replaces the list; the answer is a full path.
  CurrentDirectoryScope cd(dir.path());
  ASSERT_TRUE(FindFile("./b/../a/tool.EXE", "/nowhere", 0, nullptr, &found));
  EXPECT_EQ(found, a);
  // The directory is relative to the current one, yet the answer is a full path.
  ASSERT_TRUE(FindFileInDirectory("x.txt", "c", 0, nullptr, &found));
  EXPECT_EQ(found, c);
}

TEST(DefineTable, ParentsReplacementAndNumbers) {
  DefineTable* top = NewDefineTable(nullptr);
  DefineTable* child = NewDefineTable(top);
  DefineText(top, "Shared", "top");
  DefineText(child, "shared", "child");  // shadows, does not replace
  DefineText(top, "only", "1");
  // Written as a subtraction because 2147483648 does not fit a 32-bit long, so the smallest value
  // cannot be spelled as a negated literal.
  DefineInteger(child, "NEG", -2147483647L - 1);
  EXPECT_STREQ(LookupDefine(child, "SHARED"), "child");
  EXPECT_STREQ(LookupDefine(top, "shared"), "top");
  EXPECT_STREQ(LookupDefine(child, "ONLY"), "1");
  EXPECT_STREQ(LookupDefine(child, "neg"), "-2147483648");
  EXPECT_EQ(LookupDefine(top, "neg"), nullptr);
  // Only the first four characters are the name, so the X behind them is not compared.
  EXPECT_STREQ(LookupDefineN(child, "onlyX", 4), "1");
  // Changed after the child was made and had looked the name up: the child must see the parent's
  // new text, not a copy.
  DefineText(top, "ONLY", "2");
  EXPECT_STREQ(LookupDefine(child, "only"), "2");
  // Shared and only: the redefinition added no entry, and the child's names are not counted here.
  EXPECT_EQ(top->count, 2u);
  // Enough names to make the index grow several times.
  for (int i = 0; i < 1000; i++)
    DefineInteger(top, ("K" + std::to_string(i)).c_str(), i);
  for (int i = 0; i < 1000; i++)
    EXPECT_STREQ(LookupDefine(child, ("k" + std::to_string(i)).c_str()),
                 std::to_string(i).c_str());
  // The child goes first, as it looks names up through top.
  DestroyDefineTable(child);
  DestroyDefineTable(top);
}

TEST(DefineTable, PredefinedNames) {
  // Exactly one of _NTWIN_ and _95WIN_ is defined, by the flag, and _WIN32_ in both cases.
  for (bool nt : {true, false}) {
    DefineTable* t = NewDefineTable(nullptr);
    DefinePredefinedNames(t, nt);
    EXPECT_STREQ(LookupDefine(t, "_WIN32_"), "1");
    EXPECT_EQ(LookupDefine(t, "_NTWIN_") != nullptr, nt);
    EXPECT_EQ(LookupDefine(t, "_95WIN_") != nullptr, !nt);
    DestroyDefineTable(t);
  }
}

}  // namespace
}  // namespace frontend_test
