// Streams and files through the library: opening and modes, handle
// validation, the open-file lists of a program and the program it
// interprets, restoring standard streams, line and binary input and
// output, positions and the file-system functions.
#include "stdlib/streams.h"

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "library/string_text.h"
#include "library_test_support.h"

namespace {

// Calls the library's functions by name through the base fixture, on files in the test folder.
// Script values are made from literal text or kept in globals, and top_ is the context the calls
// run in.
class StreamsTest : public LibraryTest {
 protected:
  void TearDown() override {
    // The result of remove is ignored, because some recorded paths were never created and others
    // were already removed or renamed by their test.
    for (const std::string& path : made_) std::remove(path.c_str());
    LibraryTest::TearDown();
  }

  // A path in the test folder, removed at the end.
  std::string Path(const char* name) {
    // The path is recorded before any file exists, so a file is cleaned up even when its test
    // stops halfway.
    made_.push_back(testing::TempDir() + "streams_test_" + name);
    return made_.back();
  }
  // Adds the quotes but escapes nothing, so the text must hold no quote or backslash of its own.
  Var* Quoted(const std::string& text) {
    return Lit(("\"" + text + "\"").c_str());
  }
  // Reads in binary mode so that control bytes and zeros come back as they are stored.
  static std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static void Write(const std::string& path, const std::string& bytes) {
    // The stream is a temporary, closed at the end of this statement, so the bytes are in the file
    // before the next call opens it.
    std::ofstream(path, std::ios::binary) << bytes;
  }
  // fopen into the global [name]; its handle.
  Var* Open(const char* name, const std::string& path, const char* mode) {
    // The global is returned even when the open fails; it then holds 0 or, if the call gave no
    // value, whatever it held before. Tests that depend on the handle check it themselves.
    Var* f = G(name);
    CallResult r = Call("fopen", {Quoted(path), Quoted(mode)});
    if (r.value) Assign(f, &top_, r.value);
    return f;
  }
  // Looks for the text anywhere in the collected errors, then clears both the errors and the error
  // state. Without the clearing, an old message could satisfy the next check and the context would
  // stay in its error state for the following calls.
  bool Raised(const char* number) {
    const bool found = errors().find(number) != std::string::npos;
    errors().clear();
    top_.state = kStateNone;
    return found;
  }

  // Makes top_ a program context below a copy of itself, with its own
  // libraries, as an interpreted program gets; EndChild ends it.
  void BeginChild() {
    // The copy has to be taken first: it is both what the child sees as its parent and what
    // EndChild puts back.
    parent_ = top_;
    top_.parent = &parent_;
    top_.owns = kOwnsLibraries;
    ReregisterLibraries(&top_, &parent_);
  }
  void EndChild() {
    // Termination needs the child's own context, so it comes before the copy back. The copy then
    // drops whatever the child changed in top_, including its parent pointer and ownership flag.
    TerminateLibraries(&top_);
    top_ = parent_;
  }

  // A member rather than a local of BeginChild, because top_.parent points at it for as long as
  // the child runs.
  Context parent_{};
  std::vector<std::string> made_;
};

TEST_F(StreamsTest, OpeningFailsQuietlyWithResultZero) {
  const std::string missing = Path("missing.txt");
  const std::string present = Path("present.txt");
  Write(present, "x");
  struct Case {
    std::string name;
    const char* mode;
  } cases[] = {
      {"", "r"},        {missing, "r"}, {present, "z"},      {present, "rw"},
      {present, "r+q"}, {present, ""},  {present, "rbbbbb"},
  };
  // The cases cover an empty name, a missing file, and modes with an unknown letter, a bad
  // combination, no letter at all or too many letters.
  for (const Case& c : cases) {
    EXPECT_EQ(CallInt("fopen", {Quoted(c.name), Quoted(c.mode)}), 0)
        << c.name << " " << c.mode;
  }
  EXPECT_EQ(errors(), "");
  // "rw" and the other refused modes must be turned down before the file is touched; an open that
  // truncated it would lose the "x".
  EXPECT_EQ(Contents(present), "x");
}

TEST_F(StreamsTest, OnlyAnIntNamingAnOpenStreamIsAHandle) {
  const std::string path = Path("handle.txt");
  Var* f = Open("f", path, "w");
  ASSERT_GE(VekGetLong(f), kFirstFileHandle);
  EXPECT_EQ(CallInt("ftell", {f}), 0);
  // Standard input may be a terminal or a pipe, where a position cannot be told, so -1 is
  // accepted; the point is that the handle itself is valid.
  EXPECT_EQ(CallInt("ftell", {G("stdin")}) >= -1, true);
  // Holds the same number as f but as a float, which shows that the type is checked and not just
  // the value.
  Var* asFloat = G("g");
  InitVar(asFloat, kTypeFloat, 0);
  VekPutFloat(asFloat, VekGetLong(f));
  // Ints that name no open stream, then a string, then a number inside braces.
  const char* others[] = {"0", "1", "999", "\"text\"", "{1003}"};
  for (const char* text : others) {
    EXPECT_EQ(Call("ftell", {Lit(text)}).value, nullptr) << text;
    EXPECT_TRUE(Raised("5102: File variable is not valid")) << text;
  }
  EXPECT_EQ(Call("ftell", {asFloat}).value, nullptr);
  EXPECT_TRUE(Raised("5102"));
  EXPECT_EQ(Call("ftell", {G("undefined")}).value, nullptr);
  EXPECT_TRUE(Raised("5102"));
  EXPECT_EQ(CallInt("fclose", {f}), 0);
  EXPECT_EQ(Call("fclose", {f}).value, nullptr);  // closed: no longer valid
  EXPECT_TRUE(Raised("5102"));
}

// Opening for text append drops a Ctrl+Z (0x1a) that ends the file: of the three bytes "ab\x1a"
// two remain, so the position starts at 2 and writing "c" gives "abc". Binary append keeps the
// byte and gives four bytes.
TEST_F(StreamsTest, TextAppendAlsoReadsAndLosesAFinalCtrlZ) {
  const std::string text = Path("append.txt");
  const std::string binary = Path("append.bin");
  Write(text, "ab\x1a");
  Write(binary, "ab\x1a");
  Var* f = Open("f", text, "a");
  EXPECT_EQ(CallInt("ftell", {f}), 2);
  // The result of fputs is the number of characters written, here 1.
  EXPECT_EQ(CallInt("fputs", {Quoted("c"), f}), 1);
  EXPECT_EQ(CallInt("fseek", {f, Lit("0")}), 0);
  EXPECT_EQ(CallInt("fgetc", {f}), 'a');  // "a" became "a+"
  EXPECT_EQ(CallInt("fclose", {f}), 0);
  EXPECT_EQ(Contents(text), "abc");
  Var* b = Open("b", binary, "ab");
  EXPECT_EQ(CallInt("fputs", {Quoted("c"), b}), 1);
  EXPECT_EQ(CallInt("fclose", {b}), 0);
  EXPECT_EQ(Contents(binary),
            "ab\x1a"
            "c");
}

TEST_F(StreamsTest, AnInterpretedProgramSharesOpenFilesAndClosesItsOwn) {
  const std::string outer = Path("outer.txt");
  const std::string inner = Path("inner.txt");
  Var* f = Open("f", outer, "w");
  BeginChild();
  // The child writes through a handle its parent opened; 14 is the length of the text.
  EXPECT_EQ(CallInt("fputs", {Quoted("from the child"), f}), 14);
  Var* g = Open("g", inner, "w");
  ASSERT_NE(VekGetLong(g), 0);
  // Handles stay distinct across the two programs, otherwise the child's file would hide the
  // parent's.
  EXPECT_NE(VekGetLong(g), VekGetLong(f));
  EXPECT_EQ(CallInt("fputs", {Quoted("kept"), g}), 4);
  // The number is saved while the child still runs, so it can be tried again as a plain literal
  // after the child's file is closed.
  const int32_t handle = VekGetLong(g);
  EndChild();
  EXPECT_EQ(Contents(inner), "kept");  // closed, so written out
  EXPECT_EQ(Call("ftell", {Lit(std::to_string(handle).c_str())}).value,
            nullptr);
  EXPECT_TRUE(Raised("5102"));
  // Ending the child closed g only; f is still valid for the program that opened it.
  EXPECT_EQ(CallInt("fclose", {f}), 0);
  EXPECT_EQ(Contents(outer), "from the child");
}

// stdout redirected by a program and again by the program it interprets:
// when the inner one ends, stdout goes back to the outer redirection and
// what the outer program wrote there stays.
TEST_F(StreamsTest, RestoringGivesBackTheParentsRedirectionWithItsText) {
  const std::string outer = Path("outer_stdout.txt");
  const std::string inner = Path("inner_stdout.txt");
  Var* out = G("stdout");
  // Reopening gives back the same handle number, so a script's stdout variable stays good after
  // the redirection.
  EXPECT_EQ(CallInt("freopen", {Quoted(outer), Quoted("w"), out}),
            kStdoutHandle);
  EXPECT_EQ(CallInt("printf", {Quoted("1")}), 1);
  BeginChild();
  EXPECT_EQ(CallInt("freopen", {Quoted(inner), Quoted("w"), out}),
            kStdoutHandle);
  EXPECT_EQ(CallInt("printf", {Quoted("2")}), 1);
  EndChild();
  EXPECT_EQ(CallInt("printf", {Quoted("3")}), 1);
  EXPECT_EQ(CallInt("fclose", {out}), 0);  // back to the console
  // "1" was written before the child and "3" after it. Reopening the outer file with "w" on return
  // would have truncated it and left only "3".
  EXPECT_EQ(Contents(outer), "13");
  EXPECT_EQ(Contents(inner), "2");
  EXPECT_EQ(errors(), "");
}

// The reopen fails because the folder does not exist, and the result is 0. The handle must still
// work afterwards: writing "still open" reports its 10 characters and leaves no error flag.
TEST_F(StreamsTest, AStandardStreamThatFailsToReopenIsRestored) {
  Var* err = G("stderr");
  EXPECT_EQ(
      CallInt("freopen", {Quoted(Path("no/such/folder/x")), Quoted("w"), err}),
      0);
  testing::internal::CaptureStderr();
  EXPECT_EQ(CallInt("fputs", {Quoted("still open"), err}), 10);
  EXPECT_EQ(CallInt("ferror", {err}), 0);
  // The console descriptor went back in, not the capture's file.
  testing::internal::GetCapturedStderr();
}

TEST_F(StreamsTest, LinesHonourTheSizeAndShareTheBuffer) {
  const std::string path = Path("lines.txt");
  Write(path, "abcdef\nxy\n" + std::string(1500, 'L') + "\n");
  Var* f = Open("f", path, "r");
  Var* buf = Set("buf", "\"old\"");
  // A size counts the terminating zero, so 3 reads two characters, 1 reads none and gives an empty
  // string, and 0 is answered with 0. None of these loses input: the next read continues with
  // "cdef".
  Var* r = Call("fgets", {buf, Lit("3"), f}).value;
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(Text(r), "ab");
  // The result and the buffer variable share one block of data; no second copy is made.
  EXPECT_EQ(buf->data, r->data);
  EXPECT_EQ(Text(Call("fgets", {buf, Lit("1"), f}).value), "");
  EXPECT_EQ(CallInt("fgets", {buf, Lit("0"), f}), 0);
  EXPECT_EQ(Text(Call("fgets", {f}).value), "cdef\n");
  EXPECT_EQ(Text(Call("fgets", {buf, f}).value), "xy\n");
  EXPECT_EQ(Text(Call("fgets", {f}).value), std::string(999, 'L'));
  EXPECT_EQ(Text(Call("fgets", {buf, Lit("5000"), f}).value),
            std::string(501, 'L') + "\n");
  // At the end of the file the result is 0 and the buffer keeps the last line read.
  EXPECT_EQ(CallInt("fgets", {buf, f}), 0);
  EXPECT_EQ(Text(buf), std::string(501, 'L') + "\n");
  EXPECT_EQ(CallInt("feof", {f}), 16);
  EXPECT_EQ(CallInt("fclose", {f}), 0);
}

// A negative size selects a binary number format, a positive one a count of bytes. The file grows
// by 2, 2 and 4 bytes, and the refused calls add nothing, which makes the 8 bytes compared below.
TEST_F(StreamsTest, BinaryRecordsFollowTheByteOrder) {
  const std::string path = Path("records.bin");
  Var* f = Open("f", path, "wb");
  EXPECT_EQ(CallInt("fwrite", {Lit("0x1234"), Lit("-3"), f}), 1);
  // With the mode off 0x1234 is stored as 34 12, with it on as 12 34. It is switched off again
  // before the strings and the later reads.
  Set("_BigEndianMode", "1");
  EXPECT_EQ(CallInt("fwrite", {Lit("0x1234"), Lit("-3"), f}), 1);
  Set("_BigEndianMode", "0");
  // Asking for four bytes of "ab" writes the two letters followed by two zero bytes.
  EXPECT_EQ(CallInt("fwrite", {Quoted("ab"), Lit("4"), f}), 4);
  EXPECT_EQ(CallInt("fwrite", {Quoted("ab"), Lit("0"), f}), 0);
  // A number cannot be written with a plain byte count, and a negative size that names no known
  // format has a message of its own.
  EXPECT_EQ(Call("fwrite", {Lit("5"), Lit("2"), f}).value, nullptr);
  EXPECT_TRUE(Raised("5002"));
  EXPECT_EQ(Call("fwrite", {Lit("5"), Lit("-12"), f}).value, nullptr);
  EXPECT_TRUE(Raised("5116"));
  EXPECT_EQ(CallInt("fclose", {f}), 0);
  EXPECT_EQ(Contents(path), std::string("\x34\x12\x12\x34"
                                        "ab\0\0",
                                        8));
  f = Open("f", path, "rb");
  Var* x = Set("x", "1.5");
  // Takes the first two bytes, 34 12, in the low-byte-first order now in force, and the number is
  // converted to the float that x already is.
  EXPECT_EQ(CallInt("fread", {x, Lit("-4"), f}), 1);
  EXPECT_EQ(VekDataType(x), kTypeFloat);  // keeps its type
  EXPECT_EQ(VekGetFloat(x), 0x1234);
  Var* b = Set("b", "\"a longer string\"");
  // After that record 6 of the 8 bytes remain, so a request for 100 reads 6 and the variable is
  // resized to match. The next read finds nothing, returns 0 and leaves the variable alone.
  EXPECT_EQ(CallInt("fread", {b, Lit("100"), f}), 6);
  EXPECT_EQ(ElementsFromView(b), 6);
  EXPECT_EQ(CallInt("fread", {b, Lit("100"), f}), 0);
  EXPECT_EQ(ElementsFromView(b), 6);
  EXPECT_EQ(CallInt("fclose", {f}), 0);
}

TEST_F(StreamsTest, PositionsAndFlags) {
  const std::string path = Path("positions.txt");
  Write(path, "abcdef");
  Var* f = Open("f", path, "r");
  EXPECT_EQ(CallInt("fseek", {f, Lit("2")}), 0);
  // Moves 1 on from the current position 2, which gives 3.
  EXPECT_EQ(CallInt("fseek", {f, Lit("1"), Lit("1")}), 0);
  EXPECT_EQ(CallInt("ftell", {f}), 3);
  EXPECT_NE(CallInt("fseek", {f, Lit("0"), Lit("7")}), 0);  // no such origin
  // One before the end of six characters is position 5, the "f"; fgetpos saves this place.
  EXPECT_EQ(CallInt("fseek", {f, Lit("-1"), Lit("2")}), 0);
  Var* p = G("p");
  EXPECT_EQ(CallInt("fgetpos", {f, p}), 0);
  // The position is stored in the variable as four elements, the form fsetpos asks for below.
  EXPECT_EQ(ElementsFromView(p), 4);
  EXPECT_EQ(CallInt("fgetc", {f}), 'f');
  EXPECT_EQ(CallInt("fgetc", {f}), -1);
  EXPECT_EQ(CallInt("feof", {f}), 16);
  // Going back to the saved place also clears the end-of-file flag.
  EXPECT_EQ(CallInt("fsetpos", {f, p}), 0);
  EXPECT_EQ(CallInt("feof", {f}), 0);
  // The character pushed back is read first, then the "f" at the restored position.
  EXPECT_EQ(CallInt("ungetc", {Lit("122"), f}), 'z');
  EXPECT_EQ(CallInt("getc", {f}), 'z');
  EXPECT_EQ(CallInt("getc", {f}), 'f');
  Var* shortPosition = Set("q", "\"ab\"");  // three bytes with its zero
  // An int, a string one byte short, and four elements that are too large for bytes: both the
  // number of elements and their type have to fit.
  for (Var* bad : {Lit("5"), shortPosition, Lit("{1000, 2000, 3000, 4000}")}) {
    EXPECT_EQ(Call("fsetpos", {f, bad}).value, nullptr);
    EXPECT_TRUE(Raised("5110: Invalid fpos_t structure to fsetpos()."));
  }
  Call("rewind", {f});
  EXPECT_EQ(CallInt("ftell", {f}), 0);
  EXPECT_EQ(CallInt("ferror", {f}), 0);
  // Writing a stream opened to read fails and sets its error flag.
  EXPECT_EQ(CallInt("fputc", {Lit("120"), f}), -1);
  EXPECT_EQ(CallInt("ferror", {f}), 32);
  Call("clearerr", {f});
  EXPECT_EQ(CallInt("ferror", {f}), 0);
  // fflush takes a literal 0 where ftell refuses it as a handle.
  EXPECT_EQ(CallInt("fflush", {Lit("0")}), 0);
  EXPECT_EQ(CallInt("fclose", {f}), 0);
}

TEST_F(StreamsTest, FileSystemFunctions) {
  const std::string a = Path("a.txt");
  const std::string b = Path("b.txt");
  Write(a, "x");
  EXPECT_EQ(CallInt("rename", {Quoted(a), Quoted(b)}), 0);
  EXPECT_EQ(Contents(b), "x");
  // The first rename took the name away, so the same call now fails with a result other than 0.
  EXPECT_NE(CallInt("rename", {Quoted(a), Quoted(b)}), 0);
  EXPECT_EQ(CallInt("remove", {Quoted(b)}), 0);
  EXPECT_NE(CallInt("remove", {Quoted(b)}), 0);
  Var* buffer = G("buffer");
  Var* name = Call("tmpnam", {buffer}).value;
  ASSERT_NE(name, nullptr);
  // The name is returned and also placed in the variable passed, both sharing the same data.
  EXPECT_EQ(buffer->data, name->data);
  // Only a name is made, not a file, and the next call must give a different one.
  EXPECT_FALSE(std::ifstream(Text(name)).good());
  EXPECT_NE(Text(Call("tmpnam", {}).value), Text(name));
  Var* t = G("t");
  Assign(t, &top_, Call("tmpfile", {}).value);
  ASSERT_NE(VekGetLong(t), 0);
  EXPECT_EQ(CallInt("fputs", {Quoted("temp"), t}), 4);
  // The stream is both written and read, so the position has to go back to the start first. The
  // text has no line feed, and fgets returns it at the end of the file all the same.
  Call("rewind", {t});
  EXPECT_EQ(Text(Call("fgets", {t}).value), "temp");
  EXPECT_EQ(CallInt("fclose", {t}), 0);
}

TEST_F(StreamsTest, PerrorWritesTheCLibrarysText) {
  errno = ENOENT;
  testing::internal::CaptureStderr();
  // The second call expects the same message, so the first must leave errno as it was. An argument
  // of 0 drops the prefix and its colon.
  Call("perror", {Quoted("opening")});
  Call("perror", {Lit("0")});
  const std::string text = testing::internal::GetCapturedStderr();
  const std::string message = strerror(ENOENT);
  EXPECT_EQ(text, "opening: " + message + "\n" + message + "\n");
}

}  // namespace
