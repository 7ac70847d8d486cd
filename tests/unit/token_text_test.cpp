// The code table, token lists and stepping over markers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/context.h"
#include "frontend/token.h"

namespace {

// What TokenText returns for a code without a text, in place of a null pointer, so the result can
// be compared or printed directly.
constexpr const char kNoText[] = "UNTRANSLATABLE TOKEN!!";

// Several codes share a text, so a text does not identify its code: ")" belongs to 0x0008 and
// 0x000c, and "+" to 0x0b01 and 0x0d03. From 0x0101 on the high byte rises with how tightly the
// operator binds, from assignment at 0x01 to index and member at 0x0e.
TEST(TokenText, CodesAndTheirTexts) {
  struct Case {
    uint16_t code;
    const char* text;
  } cases[] = {
      {0x0008, ")"},    {0x0009, "]"},       {0x000a, "{"},
      {0x000b, "}"},    {0x000c, ")"},       {0x000d, ":"},
      {0x000e, ";"},    {0x000f, "BREAK"},   {0x0010, "CONTINUE"},
      {0x0011, "GOTO"}, {0x0012, ":"},       {0x0013, "RETURN"},
      {0x0015, "IF"},   {0x0016, "ELSE"},    {0x0017, "SWITCH"},
      {0x0018, "CASE"}, {0x0019, "DEFAULT"}, {0x001a, "WHILE"},
      {0x001b, "DO"},   {0x001c, "FOR"},     {0x001d, "("},
      {0x001e, "("},    {0x001f, "("},       {0x0020, ","},
      {0x0021, ","},    {0x0022, ":"},       {0x0101, "="},
      {0x0102, "*="},   {0x0103, "/="},      {0x0104, "%="},
      {0x0105, "+="},   {0x0106, "-="},      {0x0107, "&="},
      {0x0108, "^="},   {0x0109, "|="},      {0x010a, "<<="},
      {0x010b, ">>="},  {0x0201, "?"},       {0x0301, "||"},
      {0x0401, "&&"},   {0x0501, "|"},       {0x0601, "^"},
      {0x0701, "&"},    {0x0801, "=="},      {0x0802, "!="},
      {0x0901, "<"},    {0x0902, "<="},      {0x0903, ">"},
      {0x0904, ">="},   {0x0a01, "<<"},      {0x0a02, ">>"},
      {0x0b01, "+"},    {0x0b02, "-"},       {0x0c01, "*"},
      {0x0c02, "/"},    {0x0c03, "%"},       {0x0d01, "!"},
      {0x0d02, "~"},    {0x0d03, "+"},       {0x0d04, "-"},
      {0x0d05, "++"},   {0x0d06, "--"},      {0x0e01, "["},
      {0x0e02, "."},
  };
  for (const Case& c : cases) EXPECT_STREQ(TokenText(c.code), c.text) << c.code;
}

// The table above has 64 entries, so this count shows that no code outside it has a text. A new
// token with a text needs both a table entry and a new total.
TEST(TokenText, ExactlySixtyFourCodesHaveAText) {
  int withText = 0;
  // The counter is wider than a code; a 16-bit one would wrap from 0xFFFF to 0 and the loop would
  // never end.
  for (uint32_t code = 0; code <= 0xFFFF; code++)
    if (strcmp(TokenText(static_cast<uint16_t>(code)), kNoText) != 0)
      withText++;
  EXPECT_EQ(withText, 64);
}

// Takes the low codes, the hole at 0x0014 and the first code after the end of several groups, such
// as 0x010c after ">>=".
TEST(TokenText, CodesWithoutText) {
  for (uint16_t code :
       {0x0000, 0x0001, 0x0002, 0x0003, 0x0004, 0x0005, 0x0006, 0x0007, 0x0014,
        0x0023, 0x0100, 0x010c, 0x0d07, 0x0e03, 0xFFFF})
    EXPECT_STREQ(TokenText(code), kNoText) << code;
}

// Builds token lists by hand, without a tokenizer, so a test decides exactly where the markers
// stand.
class TokenListTest : public ::testing::Test {
 protected:
  // Builds a list from codes; returns its first token.
  Token* Make(std::initializer_list<uint16_t> codes) {
    Token* first = nullptr;
    Token* last = nullptr;
    for (uint16_t code : codes) {
      // The first call passes null and starts a list; each later one appends after the token made
      // before. No codes at all gives null.
      last = NewToken(last);
      last->code = code;
      if (!first) first = last;
    }
    return first;
  }
  // Counts from 0 and does not look for the end, so n must lie within the list.
  Token* At(Token* first, int n) {
    while (n-- > 0) first = first->next;
    return first;
  }
  // Zeroed, so no token is current and no file is being read until a test says so.
  Context context_{};
};

TEST_F(TokenListTest, NewTokenIsAPlaceholderInsertedAfter) {
  Token* a = NewToken(nullptr);
  EXPECT_EQ(a->code, kTokPlaceholder);
  EXPECT_EQ(a->data, 0);
  EXPECT_EQ(a->link, nullptr);
  Token* c = NewToken(a);
  // Inserting after a token that already has a successor must mend the links on both sides.
  Token* b = NewToken(a);  // between a and c
  EXPECT_EQ(a->next, b);
  EXPECT_EQ(b->next, c);
  EXPECT_EQ(c->prev, b);
  EXPECT_EQ(b->prev, a);
  // Freeing one token joins its neighbours, while FreeTokenList below takes the whole list.
  FreeToken(b);
  EXPECT_EQ(a->next, c);
  EXPECT_EQ(c->prev, a);
  FreeTokenList(c);  // from any token of the list
}

TEST_F(TokenListTest, SteppingSkipsMarkersAndRecordsEveryVisit) {
  Token* first = Make({kTokName, kTokLine, kTokFile, kTokSemicolon, kTokLine,
                       kTokFile, kTokLine});
  Token* semicolon = At(first, 3);
  // Steps from 0 over the markers at 1 and 2 to the semicolon at 3, which also becomes the current
  // token.
  EXPECT_EQ(NextToken(first, &context_), semicolon);
  EXPECT_EQ(context_.currentToken, semicolon);
  // From the last real token of a list ending in markers: null, and the
  // current token is the last marker.
  EXPECT_EQ(NextToken(semicolon, &context_), nullptr);
  EXPECT_EQ(context_.currentToken, At(first, 6));
  // Going back skips the same two markers and moves the current token as well.
  EXPECT_EQ(PrevToken(semicolon, &context_), first);
  EXPECT_EQ(context_.currentToken, first);
  // Nothing stands before the first token, so the result is null.
  EXPECT_EQ(PrevToken(first, &context_), nullptr);
  FreeTokenList(semicolon);
}

TEST_F(TokenListTest, PositionFromMarkersBeforeTheCurrentToken) {
  Token* first = Make({kTokFile, kTokLine, kTokName, kTokLine, kTokName,
                       kTokFile, kTokLine, kTokName});
  // The length 5 leaves out the terminating zero.
  At(first, 0)->data = TokenStringData(NewTokenString("a.vek", 5));
  At(first, 1)->data = 3;
  At(first, 3)->data = 4;
  At(first, 6)->data = 9;  // its file is null: code given as text
  const char* file = nullptr;
  unsigned line = 0;
  context_.currentToken = At(first, 4);
  ASSERT_TRUE(TokenPosition(&context_, &file, &line));
  EXPECT_STREQ(file, "a.vek");
  EXPECT_EQ(line, 4u);
  context_.currentToken = At(first, 7);
  EXPECT_FALSE(TokenPosition(&context_, &file, &line));
  // While reading, the reading state answers.
  context_.readingFile = "b.vek";
  context_.readingLine = 12;
  ASSERT_TRUE(TokenPosition(&context_, &file, &line));
  EXPECT_STREQ(file, "b.vek");
  EXPECT_EQ(line, 12u);
  context_.readingFile = nullptr;
  context_.readingLine = 0;
  // With no file being read and no current token there is nothing to answer from.
  context_.currentToken = nullptr;
  EXPECT_FALSE(TokenPosition(&context_, &file, &line));
  FreeTokenList(first);
}

// The property does not follow from the kind of token: closers end but most openers do not, though
// kTokBlockOpen does, and the keywords break and return count while if and for do not.
TEST(EndingToken, CodesUpToSemicolonKeywordsAndMember) {
  for (uint16_t code :
       {kTokName, kTokConstant, kTokLocal, kTokGroupClose, kTokIndexClose,
        kTokBlockOpen, kTokBlockClose, kTokCallClose, kTokLabel, kTokSemicolon,
        kTokBreak, kTokReturn, kTokMember})
    EXPECT_TRUE(IsEndingToken(code)) << code;
  for (uint16_t code :
       {kTokIf, kTokFor, kTokGroupOpen, kTokCallOpenName, kTokArgComma,
        kTokCondColon, kTokAssign, kTokAdd, kTokIndexOpen})
    EXPECT_FALSE(IsEndingToken(code)) << code;
}

}  // namespace
