// The tokenized-code stream: exact bytes, round trips and damaged input.
#include "frontend/code_stream.h"

#include <gtest/gtest.h>

#include <map>

#include "frontend/name_resolution.h"
#include "frontend_fixture.h"

namespace frontend_test {
namespace {

using Bytes = std::string;

// Low byte first, so U16(0x1234) gives 34 12. The braces build the string from two chars, so
// U16(0) is two zero bytes and not an empty string.
Bytes U16(uint16_t v) {
  return Bytes{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
}

// A reading of the stream written independently of the reader: one word
// per token, "code" or "code/operand".
class Decoder {
 public:
  // Keeps only a reference, so the bytes must outlive the decoder.
  explicit Decoder(const Bytes& b) : b_(b) {}
  // Reads low byte first. at() throws past the end, so a stream that stops too early fails the
  // test instead of yielding stray values.
  size_t U16() {
    size_t v = static_cast<uint8_t>(b_.at(i_)) |
               static_cast<uint8_t>(b_.at(i_ + 1)) << 8;
    i_ += 2;
    return v;
  }
  long S16() { return static_cast<int16_t>(U16()); }
  // substr may return fewer than n bytes at the end of the data, yet the offset still moves by n.
  // Decode's closing offset check then shows the shortfall.
  std::string Take(size_t n) {
    std::string s = b_.substr(i_, n);
    i_ += n;
    return s;
  }
  std::string Counted() { return Take(U16()); }
  size_t offset() const { return i_; }

 private:
  const Bytes& b_;
  size_t i_ = 0;
};

struct Decoded {
  std::string name;
  long namesCount = 0;
  std::vector<std::string> tokens;
};

// Expects the start mark 0xFFFF, a counted name and a signed count of names, then turns tokens
// into words until the end mark 0xFFFE. The numbers are spelled out here instead of taken from the
// code under test, so a changed constant there makes these tests fail.
Decoded Decode(const Bytes& bytes) {
  Decoder d(bytes);
  Decoded out;
  EXPECT_EQ(d.U16(), 0xFFFFu);
  out.name = d.Counted();
  out.namesCount = d.S16();
  while (true) {
    size_t code = d.U16();
    if (code == 0xFFFE) break;
    char head[8];
    // Hex without leading zeros: 0x0a becomes "a" and 0x1e becomes "1e". Eight chars hold the four
    // digits a 16-bit code can need, and the zero.
    snprintf(head, sizeof head, "%zx", code);
    std::string word = head;
    switch (code) {
      case 0x05:
      case 0x0d:
      case 0x11:
      case 0x1e:
      case 0xe02:
        word += "/" + d.Counted();
        break;
      case 0x06: {
        long kind = d.S16();
        word += "/k" + std::to_string(kind);
        // These four kinds carry a length and that many bytes, and the word shows both, as in
        // "6/k-3/2/ab". The other kinds are scalars of a fixed size.
        if (kind == -6 || kind == -5 || kind == -4 || kind == -3) {
          size_t n = d.U16();
          word += "/" + std::to_string(n) + "/" + d.Take(n);
        } else {
          // Indexed by kinds 0 to 4. The word keeps the number of bytes taken and not the value,
          // so a kind 3 constant reads "6/k3/4".
          static const int kSize[] = {1, 4, 1, 4, 8};
          word += "/" + std::to_string(d.Take(kSize[kind]).size());
        }
        break;
      }
      case 0x07:
        // Signed, because parameters are written as negative numbers: -1 for the first and -2 for
        // the second.
        word += "/" + std::to_string(d.S16());
        break;
      case 0x08:
      case 0x09:
      case 0x0b:
      case 0x0c:
        // For a closing bracket the operand is the distance back to its opening one, counted in
        // tokens: "b/16" at index 16 points at index 0.
        word += "/" + std::to_string(d.U16());
        break;
      default:
        break;
    }
    out.tokens.push_back(word);
  }
  // Bytes left after the end mark, or a last item cut short, make the offset differ from the size.
  EXPECT_EQ(d.offset(), bytes.size());
  return out;
}

class CodeStreamTest : public FrontendTest {
 protected:
  Bytes Write(FunctionRecord* f) {
    Bytes out;
    EXPECT_TRUE(WriteFunctionCode(f, &context_, &out)) << f->name;
    return out;
  }
  // Reads a stream of functions into [into] as the bind loader does.
  int ReadAll(const Bytes& stream, Context* into) {
    // The reader points into the stream without copying it, so the stream must live until the loop
    // ends. A temporary passed by the caller does, as it lasts for the whole call expression.
    CodeReader r{
        reinterpret_cast<const uint8_t*>(stream.data()),
        reinterpret_cast<const uint8_t*>(stream.data()) + stream.size()};
    int functions = 0;
    while (r.end - r.position >= 2) {
      uint16_t mark = r.position[0] | r.position[1] << 8;
      r.position += 2;
      // Words between functions are stepped over two bytes at a time until a start mark turns up.
      // The mark is consumed here, so ReadFunctionCode starts at the name.
      if (mark != kStreamFunctionStart) continue;
      if (!ReadFunctionCode(into, &r)) return -1;
      functions++;
    }
    return functions;
  }
};

TEST_F(CodeStreamTest, WorkedExampleBytes) {
  ASSERT_TRUE(TokenizeText("KeyStroke(144);"));
  // The constant 144 is kind 3, four bytes with 0x90 first. The tokens are 0a, 1e, 06, 0c, 0e and
  // 0b at indexes 0 to 5, so the call's closing 0c at index 3 counts back 2 to the 1e, and the
  // final 0b counts back 5 to the 0a.
  Bytes expected = U16(0xFFFF) + U16(23) + ":Global Initialization:" + U16(0) +
                   U16(0x0a) + U16(0x1e) + U16(9) + "KeyStroke" + U16(6) +
                   U16(3) + Bytes("\x90\0\0\0", 4) + U16(0x0c) + U16(2) +
                   U16(0x0e) + U16(0x0b) + U16(5) + U16(0xFFFE);
  EXPECT_EQ(Write(Global()), expected);
}

TEST_F(CodeStreamTest, FunctionWithParametersAndStrings) {
  ASSERT_TRUE(TokenizeText(
      "MapKey(a, b) { return (DynamicLink(\"USER32\",\"MapVirtualKeyA\","
      "66,a,b)); }"));
  Decoded d = Decode(Write(Function("MapKey")));
  EXPECT_EQ(d.name, "MapKey");
  EXPECT_EQ(d.namesCount, 2);
  // String lengths include the ending zero, 7 for USER32, so the expected words need explicit
  // sizes to keep that zero. The c at index 13 counts back 10 to the call at index 3, and the 8 at
  // index 14 counts back 12 to the 1d at index 2.
  EXPECT_EQ(d.tokens,
            (std::vector<std::string>{
                "a", "13", "1d", "1e/DynamicLink",
                std::string("6/k-4/7/USER32\0", 15), "20",
                std::string("6/k-4/15/MapVirtualKeyA\0", 24), "20", "6/k3/4",
                "20", "7/-1", "20", "7/-2", "c/10", "8/12", "e", "b/16"}));
}

TEST_F(CodeStreamTest, ByteArraysAndScalars) {
  ASSERT_TRUE(TokenizeText("x = 'ab'; y = 'c'; z = 2.5; w = '';"));
  Decoded d = Decode(Write(Global()));
  std::vector<std::string> constants;
  for (const std::string& t : d.tokens)
    if (t.rfind("6/", 0) == 0) constants.push_back(t);
  // Names are constants too, of kind -5, so they pass the filter. Two quoted characters make a
  // byte array without an ending zero, one character is a one-byte scalar of kind 2, and the empty
  // quotes give kind 0.
  EXPECT_EQ(constants, (std::vector<std::string>{
                           "6/k-5/1/x", "6/k-3/2/ab", "6/k-5/1/y", "6/k2/1",
                           "6/k-5/1/z", "6/k4/8", "6/k-5/1/w", "6/k0/1"}));
}

TEST_F(CodeStreamTest, BoundNamesAreWrittenByName) {
  ASSERT_TRUE(TokenizeText("f() { PATH = g; }"));
  CreateVar(context_.globals, "g");
  Decoded d = Decode(Write(Function("f")));
  // Index 0 is the opening brace and index 2 the assignment. The environment variable goes out as
  // kind -6 and the global as kind -5, both with the name and not the value.
  EXPECT_EQ(d.tokens[1], "6/k-6/4/PATH");
  EXPECT_EQ(d.tokens[3], "6/k-5/1/g");
}

TEST_F(CodeStreamTest, RoundTripKeepsCodesDataAndLinks) {
  const char* code =
      "counter = 0;\n"
      "step(n, limit) {\n"
      "  /* several kinds of token */\n"
      "  while (n < limit) { n += 2; if (n == 7) goto out; }\n"
      "  t = n > 3 ? \"big\" : 'sm';\n"
      "  s.member[2] = -f(1, (2, 3))[0];\n"
      "  switch (n) { case 1: break; default: continue; }\n"
      "out:\n"
      "  return t ? 1.5 : PATH;\n"
      "}\n"
      "step(1, 10);\n";
  ASSERT_TRUE(TokenizeText(code));
  ASSERT_EQ(FunctionCount(), 2);
  // The stray word 0x1234 between the two functions checks that a reader can skip what is not a
  // start mark.
  Bytes stream = Write(Global()) + U16(0x1234) + Write(Function("step"));

  // A second context with its own tables, so whatever is found in it afterwards came from the
  // stream.
  Context other{};
  EnvironmentObject otherEnvironment{};
  InitTestContext(&other, &otherEnvironment);
  ASSERT_EQ(ReadAll(stream, &other), 2);
  for (const char* name : {kGlobalCodeName, "step"}) {
    FunctionRecord* original = FindListedFunction(&context_, name);
    FunctionRecord* read = FindListedFunction(&other, name);
    ASSERT_NE(read, nullptr) << name;
    EXPECT_TRUE(read->resolved);
    EXPECT_EQ(read->namesCount, original->namesCount);
    // Only the count of names survives the trip. The parameter count stays 0 even for step, which
    // has two.
    EXPECT_EQ(read->parameterCount, 0);
    EXPECT_EQ(Describe(read->code, &other),
              Describe(original->code, &context_));
    // Positions of tokens, markers left out; links compared by position.
    std::map<const Token*, int> at;
    std::vector<const Token*> a, b;
    for (const Token* t = original->code; t; t = t->next)
      if (!IsMarker(t)) a.push_back(t);
    for (const Token* t = read->code; t; t = t->next) {
      EXPECT_FALSE(IsMarker(t));
      b.push_back(t);
    }
    ASSERT_EQ(a.size(), b.size());
    // Matching tokens of both lists get the same index, so links into two separate lists can be
    // compared as numbers.
    for (size_t i = 0; i < a.size(); i++) at[a[i]] = at[b[i]] = int(i);
    int conditionals = 0;
    for (size_t i = 0; i < a.size(); i++) {
      bool conditional =
          a[i]->code == kTokQuestion || a[i]->code == kTokCondColon;
      if (conditional) {
        conditionals++;
        EXPECT_NE(a[i]->link, nullptr);
        EXPECT_EQ(b[i]->link, nullptr) << "the ?/: link is not written";
      } else if (a[i]->link) {
        ASSERT_NE(b[i]->link, nullptr) << i;
        EXPECT_EQ(at[b[i]->link], at[a[i]->link]) << i;
      } else {
        EXPECT_EQ(b[i]->link, nullptr) << i;
      }
    }
    if (std::string(name) == "step") {
      // The function has two conditional expressions, each with one "?" and one ":" token. The
      // colons after case and default labels are not counted.
      EXPECT_EQ(conditionals, 4);
    }
  }
  // Bound names were found or made in the reading context's tables.
  EXPECT_NE(FindVar(other.globals, "counter"), nullptr);
  EXPECT_NE(FindVar(other.environment->table, "PATH"), nullptr);
  FreeTestContext(&other);
}

TEST_F(CodeStreamTest, ReadStringsAreLiteralStrings) {
  ASSERT_TRUE(TokenizeText("\"abc\"; 'de';"));
  Context other{};
  EnvironmentObject otherEnvironment{};
  InitTestContext(&other, &otherEnvironment);
  ASSERT_EQ(ReadAll(Write(Global()), &other), 1);
  Token* read = FindListedFunction(&other, kGlobalCodeName)->code;
  std::vector<std::pair<uint32_t, uint8_t>> flags;
  for (; read; read = read->next)
    if (read->code == kTokConstant)
      flags.push_back(
          {TokenVar(read)->isLiteral, TokenVar(read)->data->isString});
  // The double-quoted constant comes back with both flags set and the single-quoted one with
  // neither, so the difference between the two survives the stream.
  EXPECT_EQ(flags, (std::vector<std::pair<uint32_t, uint8_t>>{{1, 1}, {0, 0}}));
  FreeTestContext(&other);
}

TEST_F(CodeStreamTest, TooLongForTheStreamIsRefusedWithoutWriting) {
  std::string longName(70000, 'n');
  std::string longString = "\"" + std::string(70000, 's') + "\"";
  // Each "a;" is two tokens, so the closing brace lies about 66000 tokens from its opening one,
  // past the 65535 a 16-bit count can hold. The 70000-character names and string exceed the same
  // limit.
  std::string manyTokens;
  for (int i = 0; i < 33000; i++) manyTokens += "a;";
  struct Case {
    std::string code;
    std::string failing;  // the function that cannot be written
  } cases[] = {
      {longName + ";", kGlobalCodeName},
      {longString + ";", kGlobalCodeName},
      {longName + "() { }", longName},
      {manyTokens, kGlobalCodeName},  // "}" too far from its "{"
  };
  for (const Case& c : cases) {
    // The list is emptied before each case, so that Function finds the code just tokenized and not
    // that of the case before.
    FreeFunctionList(context_.functions);
    context_.functions = nullptr;
    ASSERT_TRUE(TokenizeText(c.code));
    FunctionRecord* f = Function(c.failing.c_str());
    ASSERT_NE(f, nullptr);
    // Filled beforehand to show that a refused write leaves the output untouched, with no
    // half-written function in it. The context's state stays clear as well.
    Bytes out = "kept";
    EXPECT_FALSE(WriteFunctionCode(f, &context_, &out));
    EXPECT_EQ(out, "kept");
    EXPECT_EQ(context_.state, kStateNone);
  }
}

TEST_F(CodeStreamTest, DamagedStreamsAreRejected) {
  ASSERT_TRUE(TokenizeText("f(x) { y = x[1] ? \"s\" : (2, 3.5); }"));
  Bytes good = Write(Function("f"));
  Context other{};
  EnvironmentObject otherEnvironment{};
  InitTestContext(&other, &otherEnvironment);
  // Every truncation of the function after its start mark.
  for (size_t n = 2; n < good.size(); n++) {
    CodeReader r{reinterpret_cast<const uint8_t*>(good.data()) + 2,
                 reinterpret_cast<const uint8_t*>(good.data()) + n};
    EXPECT_EQ(ReadFunctionCode(&other, &r), nullptr) << n;
  }
  EXPECT_EQ(other.functions, nullptr);
  // A bracket count pointing at the wrong token, an unknown code, a first
  // token that is not "{" and a bad constant kind.
  Bytes body = U16(0xFFFF) + U16(1) + "g" + U16(0) + U16(0x0a);
  for (const Bytes& bad :
       {body + U16(0x1d) + U16(0x09) + U16(1) + U16(0x0b) + U16(3) +
            U16(0xFFFE),
        body + U16(0x0b) + U16(2) + U16(0xFFFE),
        body + U16(0x0b) + U16(0) + U16(0xFFFE),
        body + U16(0x4321) + U16(0x0b) + U16(2) + U16(0xFFFE),
        body + U16(0x01) + U16(0x0b) + U16(2) + U16(0xFFFE),
        body + U16(0x06) + U16(7) + U16(0x0b) + U16(2) + U16(0xFFFE),
        body + U16(0x05) + U16(0) + U16(0x0b) + U16(2) + U16(0xFFFE),
        body + U16(0xFFFE),
        U16(0xFFFF) + U16(1) + "g" + U16(0) + U16(0x0e) + U16(0xFFFE),
        U16(0xFFFF) + U16(1) + "g" + U16(0xFFFF) + U16(0x0a) + U16(0x0b) +
            U16(1) + U16(0xFFFE),
        // Slots outside what a names count of 0 (or 1) allows.
        body + U16(0x07) + U16(0) + U16(0x0b) + U16(2) + U16(0xFFFE),
        body + U16(0x07) + U16(0xFFFF) + U16(0x0b) + U16(2) + U16(0xFFFE),
        U16(0xFFFF) + U16(1) + "g" + U16(1) + U16(0x0a) + U16(0x07) + U16(1) +
            U16(0x0b) + U16(2) + U16(0xFFFE),
        U16(0xFFFF) + U16(1) + "g" + U16(1) + U16(0x0a) + U16(0x07) +
            U16(0xFFFE) + U16(0x0b) + U16(2) + U16(0xFFFE),
        U16(0xFFFF) + U16(1) + "g" + U16(1) + U16(0x0a) + U16(0x07) +
            U16(0x8000) + U16(0x0b) + U16(2) + U16(0xFFFE),
        // Shapes the front end never gives code: a "{" (or "(", "[", a
        // call) left open inside, brackets that cross, tokens after the
        // body's "}", and a label without its name.
        body + U16(0x0a) + U16(0x0b) + U16(2) + U16(0xFFFE),
        body + U16(0x1d) + U16(0x0b) + U16(2) + U16(0xFFFE),
        body + U16(0x0e01) + U16(0x0b) + U16(2) + U16(0xFFFE),
        body + U16(0x1e) + U16(1) + "f" + U16(0x0b) + U16(2) + U16(0xFFFE),
        body + U16(0x1d) + U16(0x0e01) + U16(0x08) + U16(2) + U16(0x09) +
            U16(2) + U16(0x0b) + U16(5) + U16(0xFFFE),
        body + U16(0x0b) + U16(1) + U16(0x0e) + U16(0xFFFE),
        body + U16(0x0d) + U16(0) + U16(0x0b) + U16(2) + U16(0xFFFE)}) {
    CodeReader r{reinterpret_cast<const uint8_t*>(bad.data()) + 2,
                 reinterpret_cast<const uint8_t*>(bad.data()) + bad.size()};
    EXPECT_EQ(ReadFunctionCode(&other, &r), nullptr);
  }
  EXPECT_EQ(other.functions, nullptr);
  // The good one reads.
  CodeReader r{reinterpret_cast<const uint8_t*>(good.data()) + 2,
               reinterpret_cast<const uint8_t*>(good.data()) + good.size()};
  EXPECT_NE(ReadFunctionCode(&other, &r), nullptr);
  EXPECT_EQ(r.position, r.end);
  // With one name, both the local 0 and the parameter -1 fit.
  for (uint16_t slot : {uint16_t{0}, uint16_t{0xFFFF}}) {
    Bytes one = U16(0xFFFF) + U16(1) + "h" + U16(1) + U16(0x0a) + U16(0x07) +
                U16(slot) + U16(0x0b) + U16(2) + U16(0xFFFE);
    CodeReader fits{reinterpret_cast<const uint8_t*>(one.data()) + 2,
                    reinterpret_cast<const uint8_t*>(one.data()) + one.size()};
    EXPECT_NE(ReadFunctionCode(&other, &fits), nullptr) << slot;
  }
  FreeTestContext(&other);
}

TEST_F(CodeStreamTest, EnvironmentVariableThatCannotBeMadeIsFatal) {
  Bytes stream = U16(0xFFFF) + U16(1) + "g" + U16(0) + U16(0x0a) + U16(6) +
                 U16(static_cast<uint16_t>(-6)) + U16(3) + "BAD" + U16(0x0b) +
                 U16(2) + U16(0xFFFE);
  // The hook must be in place before EXPECT_EXIT, whose statement runs in a child process. The
  // parent resets it afterwards so that later tests do not inherit it.
  SetEnvironmentVariableHook(
      [](Context*, const char*) -> Var* { return nullptr; });
  EXPECT_EXIT(ReadAll(stream, &context_), ::testing::ExitedWithCode(255),
              "Resource String Not Found\\.");
  SetEnvironmentVariableHook(nullptr);
}

TEST_F(CodeStreamTest, CallsLookedUpAlreadyAreWrittenByName) {
  ASSERT_TRUE(TokenizeText("g(); h() { }"));
  ASSERT_TRUE(ResolveNames(Global(), &context_));
  Token* call = Global()->code;
  while (call->code != kTokCallOpenName) call = call->next;
  // The token's data holds the name's only pointer here and is about to be overwritten. It is kept
  // so that the test can free the name at the end.
  char* name = reinterpret_cast<char*>(call->data);
  call->code = kTokCallOpenFound;
  // The call was written as g but now points at h. Expecting "1e/h" shows that the name comes from
  // the function record.
  call->data = reinterpret_cast<intptr_t>(Function("h"));
  Decoded d = Decode(Write(Global()));
  EXPECT_EQ(d.tokens[1], "1e/h");
  delete[] name;
}

}  // namespace
}  // namespace frontend_test
