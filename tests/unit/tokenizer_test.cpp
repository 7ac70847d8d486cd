// The tokenizer: token sequences, comments, constants, markers, messages.
#include "frontend/tokenizer.h"

#include <gtest/gtest.h>

#include "base/messages.h"
#include "frontend/source_reader.h"
#include "frontend_fixture.h"

namespace frontend_test {
namespace {

using Words = std::vector<std::string>;

// Adds two views of a tokenized text to the base fixture: the global code as a list of words, and
// the line a given word was found on.
class TokenizerTest : public FrontendTest {
 protected:
  // The words leave out the outer braces and the markers. If there is no global code, one odd word
  // is returned, so the comparison fails with a readable list instead of following a null pointer.
  Words Body(const std::string& text) {
    EXPECT_TRUE(TokenizeText(text)) << text << "\n" << Errors();
    FunctionRecord* global = Global();
    if (!global) return {"no global code"};
    return DescribeBody(global, &context_);
  }

  // The line of the LINE marker in force at the first token that [match]
  // describes, walking the global list.
  long LineOf(const std::string& match) {
    // A result of -1 means the word stood before any line marker, and -2 that it was not found.
    // The first match counts, so the word looked for should occur once. Global code must exist.
    long line = -1;
    for (Token* t = Global()->code; t; t = t->next) {
      if (t->code == kTokLine) line = static_cast<long>(t->data);
      // Describe is given the rest of the list from this token; only the first word is the token's
      // own.
      if (!IsMarker(t) && Describe(t, &context_)[0] == match) return line;
    }
    return -2;
  }
};

// One text and the words its global code must give.
struct Case {
  const char* code;
  Words words;
};

// Test output then shows the text itself instead of raw bytes. The function must stay in the
// namespace of Case, where GoogleTest looks it up.
void PrintTo(const Case& c, std::ostream* os) { *os << c.code; }

// Runs one check over the tables below, so a new rule needs only a new Case.
class TokenSequence : public TokenizerTest,
                      public ::testing::WithParamInterface<Case> {};

TEST_P(TokenSequence, Matches) {
  EXPECT_EQ(Body(GetParam().code), GetParam().words);
}

// The longest operator is taken first, so "a+++b" splits into "++" and "+", and a blank inside "<<
// =" keeps two tokens apart. A sign is binary after a name, number, member or closing bracket and
// is marked "u" elsewhere, which includes after "++". That is why "i++ - 1" expects "u-".
INSTANTIATE_TEST_SUITE_P(
    Operators, TokenSequence,
    ::testing::Values(
        Case{"a+++b", {"name:a", "++", "u+", "name:b"}},
        Case{"i++ - 1", {"name:i", "++", "u-", "int:1"}},
        Case{"a - -b", {"name:a", "-", "u-", "name:b"}},
        Case{"x[1]-f(2)-(3)-y.z-1",
             {"name:x", "[", "int:1", "]", "-", "call:f", "int:2", "call)", "-",
              "(", "int:3", ")", "-", "name:y", "member:z", "-", "int:1"}},
        Case{"x<<=2", {"name:x", "<<=", "int:2"}},
        Case{"x>>=2", {"name:x", ">>=", "int:2"}},
        Case{"x&&=y", {"name:x", "&&", "=", "name:y"}},
        Case{"x||=y", {"name:x", "||", "=", "name:y"}},
        Case{"a===b", {"name:a", "==", "=", "name:b"}},
        Case{"a==b!=c<=d>=e<f>g",
             {"name:a", "==", "name:b", "!=", "name:c", "<=", "name:d",
              ">=", "name:e", "<", "name:f", ">", "name:g"}},
        Case{"a*=1;a/=1;a%=1;a+=1;a-=1;a&=1;a^=1;a|=1",
             {"name:a", "*=", "int:1", ";", "name:a", "/=", "int:1", ";",
              "name:a", "%=", "int:1", ";", "name:a", "+=", "int:1", ";",
              "name:a", "-=", "int:1", ";", "name:a", "&=", "int:1", ";",
              "name:a", "^=", "int:1", ";", "name:a", "|=", "int:1"}},
        // "=" joins no unary sign, "~", "++" or "=".
        Case{"=+=1", {"=", "u+", "=", "int:1"}},
        Case{"~=a++=b", {"~", "=", "name:a", "++", "=", "name:b"}},
        Case{"a<< =b", {"name:a", "<<", "=", "name:b"}},
        Case{"!a&b|c^d%e",
             {"!", "name:a", "&", "name:b", "|", "name:c", "^", "name:d", "%",
              "name:e"}},
        Case{"a--", {"name:a", "--"}}, Case{"a,b", {"name:a", ",", "name:b"}},
        Case{"a/b*c", {"name:a", "/", "name:b", "*", "name:c"}},
        Case{"-5", {"u-", "int:5"}}));

// Keywords match in any letter case but only as whole words, so "iffy" is a name. A goto and its
// label become one token, even across a line end. A name followed by "(" opens a call, with or
// without a blank, but a keyword or a member followed by "(" is an ordinary parenthesis. The colon
// after case and default has a token of its own.
INSTANTIATE_TEST_SUITE_P(
    Words, TokenSequence,
    ::testing::Values(
        Case{"IF If if iffy", {"IF", "IF", "IF", "name:iffy"}},
        Case{"else switch case 1: default: while do for break continue "
             "return",
             {"ELSE", "SWITCH", "CASE", "int:1", "case:", "DEFAULT",
              "case:", "WHILE", "DO", "FOR", "BREAK", "CONTINUE", "RETURN"}},
        Case{"goto done", {"goto:done"}}, Case{"GoTo\ndone", {"goto:done"}},
        Case{"a.b", {"name:a", "member:b"}},
        Case{"foo.bar(1)", {"name:foo", "member:bar", "(", "int:1", ")"}},
        Case{"f (1)", {"call:f", "int:1", "call)"}},
        Case{"if (1) x", {"IF", "(", "int:1", ")", "name:x"}},
        Case{"$a@b\\c", {"name:$a@b\\c"}}, Case{"a\xe9z", {"name:a\xe9z"}}));

INSTANTIATE_TEST_SUITE_P(
    Numbers, TokenSequence,
    ::testing::Values(Case{"10 010 09 1e3 .5 0x1F 0x100000001",
                           {"int:10", "int:8", "float:9", "float:1000",
                            "float:0.5", "int:31", "int:1"}},
                      Case{"1.5.3", {"float:1.5", "float:0.3"}},
                      Case{"12ab", {"int:12", "name:ab"}}));

INSTANTIATE_TEST_SUITE_P(
    Comments, TokenSequence,
    ::testing::Values(Case{"a /* a /* b */ c */ b", {"name:a", "name:b"}},
                      Case{"a // x /* y\nb", {"name:a", "name:b"}},
                      Case{"a /* x\n y // */ b", {"name:a", "name:b"}},
                      Case{"a /* \"x */ b", {"name:a", "name:b"}},
                      Case{"a/**/b", {"name:a", "name:b"}}));

// Neighbouring constants join, also across a line end, and one double-quoted part makes the whole
// a string. Single quotes alone give a byte for one character, bytes for more and undefined for
// none. 'it''s' is therefore two constants joined into "its", not an escaped quote. Backquoted
// text keeps its backslashes, and numbers do not take part in joining.
INSTANTIATE_TEST_SUITE_P(
    Constants, TokenSequence,
    ::testing::Values(
        Case{"\"a\\\"b\"", {"string:a\"b"}}, Case{"`a\\nb`", {"string:a\\nb"}},
        Case{"\"\\101\\x41\"", {"string:AA"}},
        Case{"'A' 'AB' \"A\"", {"string:AABA"}},
        Case{"'A'; 'AB'; \"A\"", {"byte:65", ";", "bytes:AB", ";", "string:A"}},
        Case{"''", {"undefined"}}, Case{"\"ab\" \"cd\"", {"string:abcd"}},
        Case{"'a' \"bc\"", {"string:abc"}}, Case{"'a' 'b'", {"bytes:ab"}},
        Case{"\"abc\"\n\"def\"", {"string:abcdef"}},
        Case{"\"ab\" 'c'", {"string:abc"}},
        Case{"5 \"a\"", {"int:5", "string:a"}}, Case{"'it''s'", {"bytes:its"}},
        Case{"`c:\\dir`", {"string:c:\\dir"}}));

// Blanks, line ends and comments give no words at all.
INSTANTIATE_TEST_SUITE_P(Empty, TokenSequence,
                         ::testing::Values(Case{"", {}}, Case{"\n\r\n  \t", {}},
                                           Case{"/* only */", {}}));

TEST_F(TokenizerTest, StringEscapesKeepZeroBytes) {
  ASSERT_TRUE(TokenizeText("\"\\400\""));
  // The list starts with the opening brace, a file marker and a line marker, so the constant is
  // the fourth token.
  Var* value = TokenVar(Global()->code->next->next->next);
  // The escape stops before 0 would take it past 255: a zero byte, then
  // the character 0, then the terminator.
  EXPECT_EQ(BytesOf(value), std::string("\0"
                                        "0\0",
                                        3));
  EXPECT_TRUE(value->data->isString);
}

TEST_F(TokenizerTest, StringConstantsAreLiterals) {
  ASSERT_TRUE(TokenizeText("\"a\"; `b`; 'cd'; 'a' \"b\""));
  std::vector<uint32_t> literal;
  for (Token* t = Global()->code; t; t = t->next)
    if (t->code == kTokConstant) literal.push_back(TokenVar(t)->isLiteral);
  // Double quotes and backquotes make a literal and single quotes do not; when the two kinds are
  // joined, the result is a literal.
  EXPECT_EQ(literal, (std::vector<uint32_t>{1, 1, 0, 1}));
}

// Even without input there is one function record, whose two braces are linked to each other in
// both directions.
TEST_F(TokenizerTest, EmptyInputGivesGlobalBraces) {
  ASSERT_TRUE(TokenizeText(""));
  EXPECT_EQ(FunctionCount(), 1);
  Token* open = Global()->code;
  EXPECT_EQ(Describe(open, &context_), (Words{"{", "}"}));
  ASSERT_NE(open->link, nullptr);
  EXPECT_EQ(open->link->code, kTokBlockClose);
  EXPECT_EQ(open->link->link, open);
}

TEST_F(TokenizerTest, TextCodeHasNullFileAndOnlyLinesThatMadeTokens) {
  ASSERT_TRUE(TokenizeText("a\n\n\nb"));
  std::vector<std::pair<uint16_t, intptr_t>> markers;
  for (Token* t = Global()->code; t; t = t->next)
    if (IsMarker(t)) markers.push_back({t->code, t->data});
  // Text lines keep the number 0; empty lines leave no marker behind.
  EXPECT_EQ(markers, (std::vector<std::pair<uint16_t, intptr_t>>{
                         {kTokFile, 0}, {kTokLine, 0}, {kTokLine, 0}}));
  // The reading state is cleared at the end, so that later positions come from the markers.
  EXPECT_EQ(context_.readingFile, nullptr);
  EXPECT_EQ(context_.readingLine, 0u);
}

// Text brought in is searched for names again: pair gives "1, max", whose max then becomes 10.
// Keywords are recognised before definitions, so the one for "if" is never used.
TEST_F(TokenizerTest, DefinitionsAreSubstitutedInAnyCase) {
  DefineText(context_.defines, "max", "10");
  DefineText(context_.defines, "pair", "1, max");
  DefineText(context_.defines, "if", "never");
  EXPECT_EQ(
      Body("MAX + Max + pair; if"),
      (Words{"int:10", "+", "int:10", "+", "int:1", ",", "int:10", ";", "IF"}));
}

// Whether a name opens a call, and whether constants join, is decided after substitution: F
// becomes foo in front of the "(", and the string from S is added to the "a" before it.
TEST_F(TokenizerTest, SubstitutedNameCallsAndJoins) {
  DefineText(context_.defines, "F", "foo");
  DefineText(context_.defines, "S", "\"x\"");
  EXPECT_EQ(Body("F(1) \"a\" S"),
            (Words{"call:foo", "int:1", "call)", "string:ax"}));
}

// Definitions that reach themselves again, directly, through other names
// or in another letter case: the name reported is the one met again.
struct CycleCase {
  // Name and text of each definition, entered in this order.
  std::vector<std::pair<const char*, const char*>> defines;
  const char* code;
  // Spelled as it was met the second time, which need not be the spelling of its definition.
  const char* name;
};

void PrintTo(const CycleCase& c, std::ostream* os) { *os << c.code; }

// Runs the check once for each set of definitions, with the fixture giving every set a fresh
// table.
class DefinitionCycle : public TokenizerTest,
                        public ::testing::WithParamInterface<CycleCase> {};

TEST_P(DefinitionCycle, StopsWithAMessageThatSaysSo) {
  for (const auto& [name, text] : GetParam().defines)
    DefineText(context_.defines, name, text);
  // The call must return with a failure; without the check for cycles the substitution would go on
  // without end.
  EXPECT_FALSE(TokenizeText(GetParam().code));
  EXPECT_EQ(FirstMessage(), "1007: #define \"" + std::string(GetParam().name) +
                                "\" refers back to itself; its substitution "
                                "never ends.");
  EXPECT_EQ(FunctionCount(), 1);  // the global code, for the caller to drop
}

// In the second case A leads to B, C and then "(a)", which is A in another case, so "a" is
// reported. In the third, P uses Q twice without harm, and only the r inside the text of R closes
// a circle.
INSTANTIATE_TEST_SUITE_P(
    All, DefinitionCycle,
    ::testing::Values(
        CycleCase{{{"X", "X + 1"}}, "y = X;", "X"},
        CycleCase{{{"A", "1 + B"}, {"B", "C"}, {"C", "(a)"}}, "y = A;", "a"},
        CycleCase{{{"P", "Q Q"}, {"Q", "2"}, {"R", "P q r"}}, "y = R;", "r"}));

TEST_F(TokenizerTest, NamesUsedAgainAfterTheirSubstitutionAreNoCycle) {
  DefineText(context_.defines, "ONE", "1");
  DefineText(context_.defines, "TWO", "ONE + ONE");
  DefineText(context_.defines, "SUM", "TWO + TWO + ONE");
  // Only a name whose own substitution is still going on counts as a cycle. TWO gives two ones, so
  // SUM gives 2 + 2 + 1 = 5.
  EXPECT_EQ(Body("SUM"), (Words{"int:1", "+", "int:1", "+", "int:1", "+",
                                "int:1", "+", "int:1"}));
}

TEST_F(TokenizerTest, DefinitionsDoublingEachOtherStopWithAClearError) {
  // 2^40 names if expanded; the text brought in is bounded instead.
  for (int i = 0; i < 40; i++) {
    // Each name stands twice in the text of the one before, with 4000 blanks that make the amount
    // of text grow quickly. There is no cycle, and the chain is only 40 names deep, so neither of
    // those two checks can stop it.
    std::string next = "B" + std::to_string(i + 1);
    DefineText(context_.defines, ("B" + std::to_string(i)).c_str(),
               (next + " " + next + std::string(4000, ' ')).c_str());
  }
  EXPECT_FALSE(TokenizeText("B0"));
  EXPECT_EQ(FirstMessage(), MessageText(kMsgOutOfMemory));
}

// A chain [p]0 -> [p]1 -> ... of [names] distinct names ending in 7.
void DefineChain(DefineTable* table, const std::string& p, int names) {
  // With three names and the prefix "E" this defines E0 as E1, E1 as E2 and E2 as 7.
  for (int i = 0; i < names; i++) {
    std::string name = p + std::to_string(i);
    std::string text =
        i + 1 < names ? p + std::to_string(i + 1) : std::string("7");
    DefineText(table, name.c_str(), text.c_str());
  }
}

TEST_F(TokenizerTest, DeepButFiniteSubstitutionWorks) {
  // Thousands of distinct names, up to the limit, expand to their end.
  DefineChain(context_.defines, "E", 5000);
  EXPECT_EQ(Body("E0"), (Words{"int:7"}));
  // Exactly the permitted depth must still work; the next test uses one name more and must fail.
  DefineChain(context_.defines, "D", kMaxSubstitutionDepth);
  EXPECT_EQ(Body("D0"), (Words{"int:7"}));
}

TEST_F(TokenizerTest, SubstitutionDeeperThanTheLimitIsReportedAsSuch) {
  // The chain is finite and has no cycle, so it must get the message about depth and not the one
  // about a definition that refers to itself.
  DefineChain(context_.defines, "D", kMaxSubstitutionDepth + 1);
  EXPECT_FALSE(TokenizeText("y = D0;"));
  EXPECT_EQ(FirstMessage(), "1008: #define substitutions nested deeper than " +
                                std::to_string(kMaxSubstitutionDepth) + ".");
}

// A text that cannot be tokenized and the message it must give.
struct MessageCase {
  const char* code;
  int message;
  std::string text;  // the message as formatted
};

// Names the failing case by its text, as for Case above.
void PrintTo(const MessageCase& c, std::ostream* os) { *os << c.code; }

class TokenizerMessage : public TokenizerTest,
                         public ::testing::WithParamInterface<MessageCase> {};

// The collected output must equal this one message and a line end, so a second message or a
// position line would fail the test.
TEST_P(TokenizerMessage, IsRaisedAndStopsTheScript) {
  EXPECT_FALSE(TokenizeText(GetParam().code));
  EXPECT_EQ(FirstMessage(), GetParam().text);
  EXPECT_EQ(context_.state, kStateError);
  // Code given as text has no position line.
  EXPECT_EQ(Errors(), GetParam().text + "\n");
}

// A string has to close on its own line, so "a\nb" is reported with just the part before the line
// end. In the case ending in a backslash and a quote, the backslash takes the quote into the text
// and nothing closes the constant.
INSTANTIATE_TEST_SUITE_P(
    All, TokenizerMessage,
    ::testing::Values(
        MessageCase{"/* a */ */", kMsgEndCommentWithoutBegin,
                    "1002: End comment (\"*/\") found, but no begin comment "
                    "(\"/*\")."},
        MessageCase{"a /* b", kMsgEndCommentNeverFound,
                    "1003: End-comment (\"*/\") never found."},
        MessageCase{"x = \"abc", kMsgUnterminatedString,
                    "1105: No terminating <\"> for string \"abc."},
        MessageCase{"x = 'a\\'", kMsgUnterminatedString,
                    "1105: No terminating <'> for string 'a\\'."},
        MessageCase{"\"a\nb\"", kMsgUnterminatedString,
                    "1105: No terminating <\"> for string \"a."},
        // The first error wins: the unterminated string is not reported.
        MessageCase{"*/ \"open", kMsgEndCommentWithoutBegin,
                    "1002: End comment (\"*/\") found, but no begin comment "
                    "(\"/*\")."}));

TEST_F(TokenizerTest, MissingFileRaisesMessage19WithTheNameAsked) {
  TempDirectory dir;
  CurrentDirectoryScope cd(dir.path());
  std::string name = "absent.vek";
  EXPECT_FALSE(TokenizeFile(&name));
  EXPECT_EQ(FirstMessage(),
            "0001: Unable to open source file \"absent.vek\" for reading.");
  // A file that cannot be opened leaves no function record, unlike an error within the text, after
  // which the global code is still there.
  EXPECT_EQ(context_.functions, nullptr);
}

TEST_F(TokenizerTest, FileGetsFullNameMarkersAndLineNumbers) {
  TempDirectory dir;
  std::string path = dir.Write("prog.vek", "a;\n\n   \nb;\n");
  CurrentDirectoryScope cd(dir.path());
  std::string name = "prog.vek";
  ASSERT_TRUE(TokenizeFile(&name));
  // The name passed in is replaced by the full path, and the file marker carries that same path.
  EXPECT_EQ(name, path);
  Token* t = Global()->code->next;
  ASSERT_EQ(t->code, kTokFile);
  EXPECT_STREQ(TokenString(t), path.c_str());
  EXPECT_EQ(LineOf("name:a"), 1);
  EXPECT_EQ(LineOf("name:b"), 4);
}

TEST_F(TokenizerTest, EmptyFileGivesGlobalBraces) {
  TempDirectory dir;
  dir.Write("empty.vek", "");
  dir.Write("blank.vek", "\n  \n\t\n");
  CurrentDirectoryScope cd(dir.path());
  for (const char* file : {"empty.vek", "blank.vek"}) {
    // Both files share one context, so the first result is freed and the pointer cleared before
    // the next; Global() then shows the code of the file just read.
    FreeFunctionList(context_.functions);
    context_.functions = nullptr;
    std::string name = file;
    ASSERT_TRUE(TokenizeFile(&name));
    EXPECT_EQ(Describe(Global()->code, &context_), (Words{"{", "}"}));
  }
}

TEST_F(TokenizerTest, MinusReadsStandardInputWithoutName) {
  TempDirectory dir;
  std::string path = dir.Write("in.vek", "from_stdin;\n");
  // Standard input itself is pointed at the file, since "-" makes the tokenizer read stdin.
  ASSERT_NE(freopen(path.c_str(), "r", stdin), nullptr);
  std::string name = "-";
  ASSERT_TRUE(TokenizeFile(&name));
  EXPECT_EQ(name, "-");
  EXPECT_EQ(DescribeBody(Global(), &context_), (Words{"name:from_stdin", ";"}));
  Token* file = Global()->code->next;
  ASSERT_EQ(file->code, kTokFile);
  // Without a file name the marker holds 0, the same as for code given as text.
  EXPECT_EQ(file->data, 0);
  // Lets go of the file before its folder is removed, and leaves later readers of stdin an empty
  // input.
  EXPECT_NE(freopen("/dev/null", "r", stdin), nullptr);
}

TEST_F(TokenizerTest, LongLineArrivesInPiecesNumberedSeparately) {
  TempDirectory dir;
  // Two less than a piece, so that with "a " in front the first piece is filled exactly and the
  // cut falls between words.
  std::string line(kSourceLineLength - 2, 'x');
  // 1600 characters: "a " then 1498 x, then a blank and 99 y.
  std::string text = "a " + line + " " + std::string(99, 'y') + "\nz\n";
  ASSERT_EQ(text.size(), 1600u + 3);
  dir.Write("long.vek", text);
  CurrentDirectoryScope cd(dir.path());
  std::string name = "long.vek";
  ASSERT_TRUE(TokenizeFile(&name));
  EXPECT_EQ(DescribeBody(Global(), &context_),
            (Words{"name:a", "name:" + line, "name:" + std::string(99, 'y'),
                   "name:z"}));
  EXPECT_EQ(LineOf("name:a"), 1);
  EXPECT_EQ(LineOf("name:" + std::string(99, 'y')), 2);
  EXPECT_EQ(LineOf("name:z"), 3);
}

TEST_F(TokenizerTest, LineOfExactlyOnePieceIsOneLine) {
  TempDirectory dir;
  dir.Write("exact.vek",
            "a" + std::string(kSourceLineLength - 1, ' ') + "\nb\n");
  CurrentDirectoryScope cd(dir.path());
  std::string name = "exact.vek";
  ASSERT_TRUE(TokenizeFile(&name));
  EXPECT_EQ(LineOf("name:b"), 2);
}

TEST_F(TokenizerTest, WordCutAtPieceBoundary) {
  // A name running across the 1500th character is two names.
  TempDirectory dir;
  // Ten characters more than a piece, so the name is split into 1500 and 10.
  dir.Write("cut.vek", std::string(kSourceLineLength + 10, 'q') + "\n");
  CurrentDirectoryScope cd(dir.path());
  std::string name = "cut.vek";
  ASSERT_TRUE(TokenizeFile(&name));
  EXPECT_EQ(DescribeBody(Global(), &context_),
            (Words{"name:" + std::string(kSourceLineLength, 'q'),
                   "name:" + std::string(10, 'q')}));
}

TEST_F(TokenizerTest, ErrorInFileNamesFileAndLine) {
  TempDirectory dir;
  std::string path = dir.Write("bad.vek", "a;\nb = \"x;\n");
  CurrentDirectoryScope cd(dir.path());
  std::string name = "bad.vek";
  // A line from a file still has its line feed, so the quoted string in the message ends with one
  // before the full stop. The position follows on a line of its own, with the full path and the
  // line of the error.
  EXPECT_FALSE(TokenizeFile(&name));
  EXPECT_EQ(Errors(),
            "1105: No terminating <\"> for string \"x;\n.\n"
            "Error near: File \"" +
                path + "\", Line Number 2\n");
}

TEST_F(TokenizerTest, MegabyteScriptKeepsEveryToken) {
  std::string text;
  size_t lines = 0;
  // Repeats one line until the text reaches 1048576 characters, counting the lines for the check
  // below.
  for (; text.size() < (1 << 20); lines++)
    text += "total = total + f(i, \"text\") * 2; // note\n";
  ASSERT_TRUE(TokenizeText(text));
  // Each line gives 12 words: total, =, total, +, the call of f, i, the comma, the string, the end
  // of the call, *, 2 and the semicolon. The comment adds none, and the 2 are the outer braces.
  EXPECT_EQ(Describe(Global()->code, &context_).size(), 2 + 12 * lines);
}

}  // namespace
}  // namespace frontend_test
