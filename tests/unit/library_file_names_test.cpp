// File names for scripts on the host: SplitFileName's pieces, FullPath's
// steps and limits, and Directory over small trees made here (matching,
// order, attributes, recursion, times, links that lead back up).
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "library/string_text.h"
#include "library_test_support.h"
#include "platform/platform.h"

namespace {

namespace fs = std::filesystem;

// Calls SplitFileName, FullPath and Directory through the library fixture and compares their
// results as plain text. Tests that need files build a small tree with MakeFile under Root, a
// folder created on first use and named after the running test. List then calls Directory on a
// pattern in that folder, and Listing flattens the returned array into one line per entry.
// TearDown deletes the tree first and releases the library values after it.
class FileNamesTest : public LibraryTest {
 protected:
  void TearDown() override {
    std::error_code ignored;
    // Tests that never asked for a folder leave root_ empty, and there is nothing to remove.
    if (!root_.empty()) {
      // Read-only entries must be writable again to go.
      for (const auto& e : fs::recursive_directory_iterator(root_, ignored)) {
        // With nofollow the change stays off a link's target. An entry that cannot be changed only
        // leaves its error in the ignored code, so the cleanup goes on.
        fs::permissions(e.path(), fs::perms::owner_write,
                        fs::perm_options::add | fs::perm_options::nofollow,
                        ignored);
      }
      fs::remove_all(root_, ignored);
    }
    LibraryTest::TearDown();
  }

  // A string value holding [text] exactly (no literal escapes).
  Var* Str(const std::string& text) {
    Var* var = Temp();
    Var* s = NewString(text);
    EXPECT_TRUE(Assign(var, &top_, s));
    // The new string is released once it is assigned; the temporary itself lives until the fixture
    // clears it in TearDown.
    ReleaseVar(s);
    return var;
  }

  // An empty folder for this test, ending with a slash.
  const std::string& Root() {
    if (root_.empty()) {
      root_ = testing::TempDir() + "file_names_test_" +
              testing::UnitTest::GetInstance()->current_test_info()->name();
      // Files left by an earlier run that did not finish would show up in the listings.
      fs::remove_all(root_);
      fs::create_directories(root_);
      // Callers append relative names directly, and Listing strips this same prefix, slash
      // included.
      root_ += "/";
    }
    return root_;
  }

  // Creates missing parent folders too, so "b/c/y.vek" makes b and b/c. The stream is a temporary
  // that closes at the end of its statement, so the bytes are written before the path is returned.
  // Directory reports the length of these bytes as the size.
  std::string MakeFile(const std::string& relative, const std::string& bytes) {
    const std::string path = Root() + relative;
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  static Var* Member(Var* structure, const char* name) {
    return VekStructMember(VekStructMembers(structure), name, false, 0, 0);
  }

  // The member names of a structure, in order, blank-separated.
  static std::string MemberNames(Var* structure) {
    std::string names;
    MemberList* members = VekStructMembers(structure);
    const char* name = nullptr;
    // A null start gives the first member; passing each member back gives the one after it, until
    // null ends the walk.
    for (Var* m = VekNextMember(members, nullptr, &name); m;
         m = VekNextMember(members, m, &name)) {
      if (!names.empty()) names += ' ';
      names += name;
    }
    return names;
  }

  // "name attrib size" per entry of a Directory result, names without the
  // test folder; "int N" when the result is a number.
  std::vector<std::string> Listing(Var* result) {
    std::vector<std::string> lines;
    // A failed call becomes a line of its own, so the comparison fails with a readable text and no
    // null is read.
    if (!result) return {"nothing returned"};
    if (TypeOf(result) == kTypeInt)
      return {"int " + std::to_string(GetInt(result))};
    // The span is the highest index, not the count, so the loop includes it: a single entry gives
    // 0.
    const int32_t last = VekGetSpan(result, nullptr);
    for (int32_t k = 0; k <= last; ++k) {
      Var* entry = At(result, k);
      std::string name = Text(Member(entry, "name"));
      if (name.compare(0, root_.size(), root_) == 0)
        name.erase(0, root_.size());
      lines.push_back(name + " " +
                      std::to_string(GetInt(Member(entry, "attrib"))) + " " +
                      std::to_string(GetInt(Member(entry, "size"))));
    }
    return lines;
  }

  // Call takes an initializer list, whose length is fixed where it is written, so each argument
  // count needs its own case. The pattern is always the first argument, and [more] holds up to
  // three literals after it: recursion, included attributes, required attributes.
  std::vector<std::string> List(const std::string& pattern,
                                const std::vector<const char*>& more = {}) {
    std::vector<Var*> args{Str(Root() + pattern)};
    for (const char* literal : more) args.push_back(Lit(literal));
    CallResult r;
    switch (args.size()) {
      case 1:
        r = Call("Directory", {args[0]});
        break;
      case 2:
        r = Call("Directory", {args[0], args[1]});
        break;
      case 3:
        r = Call("Directory", {args[0], args[1], args[2]});
        break;
      default:
        r = Call("Directory", {args[0], args[1], args[2], args[3]});
        break;
    }
    return Listing(r.value);
  }

  // Empty until Root is first called; afterwards it ends with a slash.
  std::string root_;
};

using Lines = std::vector<std::string>;

TEST_F(FileNamesTest, SplitFileNameGivesDirNameAndExtInThatOrder) {
  // The extension starts at the last dot after the last slash, so "file.tar.gz" splits into
  // "file.tar" and ".gz", while the dot in "dir.d/name" stays in the directory. In each row the
  // three pieces joined together give the path again.
  const struct {
    const char* path;
    const char* dir;
    const char* name;
    const char* ext;
  } cases[] = {
      {"/a/b/file.tar.gz", "/a/b/", "file.tar", ".gz"},
      {"readme", "", "readme", ""},
      {".profile", "", "", ".profile"},
      {"archive.", "", "archive", "."},
      {"dir.d/name", "dir.d/", "name", ""},
      {"dir/sub/", "dir/sub/", "", ""},
      {"", "", "", ""},
      // No drives and no backslash separators on hosts.
      {"C:\\dir\\x.y", "", "C:\\dir\\x", ".y"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    CallResult r = Call("SplitFileName", {Str(c.path)});
    ASSERT_NE(r.value, nullptr);
    EXPECT_EQ(r.mode, kReturnOwned);
    ASSERT_EQ(TypeOf(r.value), kTypeStruct);
    EXPECT_EQ(MemberNames(r.value), "dir name ext");
    const char* expected[] = {c.dir, c.name, c.ext};
    const char* names[] = {"dir", "name", "ext"};
    for (int k = 0; k < 3; ++k) {
      Var* piece = Member(r.value, names[k]);
      ASSERT_EQ(TypeOf(piece), kTypeByte) << names[k];
      // A piece with no text is still a one-dimensional string, so scripts can use all three
      // members alike.
      EXPECT_EQ(EffectiveDims(piece), 1) << names[k];
      EXPECT_TRUE(piece->data->isString) << names[k];
      EXPECT_EQ(Text(piece), expected[k]) << names[k];
    }
  }
  EXPECT_EQ(errors(), "");
}

TEST_F(FileNamesTest, SplitFileNameWantsAString) {
  // The argument is a named global, which is why the message can show (n).
  EXPECT_EQ(Call("SplitFileName", {Set("n", "7")}).value, nullptr);
  EXPECT_EQ(errors(),
            "5002: Error with parameter 1 (n) in function \"SplitFileName\": "
            "Must be an array of characters.|");
}

TEST_F(FileNamesTest, FullPathKeepsATrailingSeparatorAndFoldsSteps) {
  // Relative paths are completed from the directory the test runs in, so the expected texts are
  // built from it. In "a//b/../c/" the double slash folds, ".." removes b and the last slash
  // stays, giving "/a/c/" after the directory.
  const std::string cwd = platform::CurrentDirectory();
  const struct {
    const char* path;
    std::string full;
  } cases[] = {
      {"", cwd},
      {".", cwd},
      {"sub/", cwd + "/sub/"},
      {"sub", cwd + "/sub"},
      {"a//b/../c/", cwd + "/a/c/"},
      {"/", "/"},
      {"//", "/"},
      {"/tmp/", "/tmp/"},
      {"/tmp/..//", "/"},
      {"C:", cwd + "/C:"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    CallResult r = Call("FullPath", {Str(c.path)});
    ASSERT_NE(r.value, nullptr);
    ASSERT_EQ(TypeOf(r.value), kTypeByte);
    EXPECT_TRUE(r.value->data->isString);
    EXPECT_EQ(Text(r.value), c.full);
  }
}

TEST_F(FileNamesTest, FullPathGivesZeroFrom260Characters) {
  // 259 characters is the longest path accepted. With a current directory of 20 characters, 238
  // letters and the joining slash make 20 + 1 + 238 = 259, and one letter more gives 0. The
  // subtraction is unsigned, so the directory must be shorter than 258 characters.
  const std::string cwd = platform::CurrentDirectory();
  const struct {
    std::string path;
    size_t length;  // 0: the int 0
  } cases[] = {
      {"/" + std::string(258, 'a'), 259},
      {"/" + std::string(259, 'a'), 0},
      {std::string(300, 'a'), 0},
      // The full path counts too: 259 characters, then one more.
      {std::string(258 - cwd.size(), 'b'), 259},
      {std::string(259 - cwd.size(), 'b'), 0},
      // The separator put back may make it 260.
      {std::string(258 - cwd.size(), 'b') + "/", 260},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path.size());
    CallResult r = Call("FullPath", {Str(c.path)});
    ASSERT_NE(r.value, nullptr);
    // The failure value is a plain int, not an empty string, so its type is checked before its
    // value.
    if (c.length == 0) {
      ASSERT_EQ(TypeOf(r.value), kTypeInt);
      EXPECT_EQ(EffectiveDims(r.value), 0);
      EXPECT_EQ(GetInt(r.value), 0);
    } else {
      ASSERT_EQ(TypeOf(r.value), kTypeByte);
      EXPECT_EQ(Text(r.value).size(), c.length);
    }
  }
}

TEST_F(FileNamesTest, DirectoryMatchesNamesAsWindowsDoesInItsOrder) {
  // Created out of order, so the listing order has to come from Directory. The name ".dot" counts
  // as hidden and is missing from every result here, even for "*".
  for (const char* name : {"b_x.txt", "bX.txt", "Ab.TXT", "a.txt", "noext",
                           "two.dots.txt", ".dot"}) {
    MakeFile(name, "12");
  }
  // "*.*" also finds "noext", which has no dot, but "noext.*" does not. Folding to upper case
  // decides the order: 'X' is 0x58 and '_' is 0x5F, whereas a lower-case 'x', 0x78, would come
  // after it.
  const struct {
    const char* pattern;
    Lines names;
  } cases[] = {
      // Letters fold up to order: 'X' comes before '_'.
      {"*.txt", {"a.txt", "Ab.TXT", "bX.txt", "b_x.txt", "two.dots.txt"}},
      {"*.TXT", {"a.txt", "Ab.TXT", "bX.txt", "b_x.txt", "two.dots.txt"}},
      {"*.*",
       {"a.txt", "Ab.TXT", "bX.txt", "b_x.txt", "noext", "two.dots.txt"}},
      {"*", {"a.txt", "Ab.TXT", "bX.txt", "b_x.txt", "noext", "two.dots.txt"}},
      {"?.txt", {"a.txt"}},
      {"??.txt", {"Ab.TXT", "bX.txt"}},
      {"a*t", {"a.txt", "Ab.TXT"}},
      {"*s.t*", {"two.dots.txt"}},
      {"NOEXT", {"noext"}},
      {"noext.*", {"int 0"}},
      {"*.none", {"int 0"}},
      // An empty name part finds nothing.
      {"", {"int 0"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pattern);
    Lines names;
    for (const std::string& line : List(c.pattern)) {
      // A number line is kept whole; an entry line is cut at its first blank, so the file names in
      // this test must contain none.
      const bool number = line.compare(0, 4, "int ") == 0;
      names.push_back(number ? line : line.substr(0, line.find(' ')));
    }
    EXPECT_EQ(names, c.names);
  }
  EXPECT_EQ(errors(), "");
}

TEST_F(FileNamesTest, DirectoryAttributesAndTheirSelection) {
  MakeFile("plain.txt", "abc");
  MakeFile(".hidden", "abcd");
  // MakeFile runs first as the argument, so the content is written before the write permissions
  // are taken away.
  fs::permissions(
      MakeFile("locked.txt", "a"),
      fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
      fs::perm_options::remove);
  fs::create_directories(Root() + "folder");
  fs::create_directories(Root() + ".folder");
  // The bits add up: 32 for a file, 16 for a folder, 2 for a leading dot and 1 for read-only, so
  // "locked.txt" is 33 and ".folder" is 18. An entry is listed when all its bits are included and
  // all required bits are present. With 0x20 included and 2 required, the included set becomes
  // 0x22 and only ".hidden", 34, passes. In the last row 0xC8 & 0x37 is 0, so nothing is required.
  const struct {
    std::vector<const char*> more;
    Lines entries;
  } cases[] = {
      {{}, {"folder 16 0", "locked.txt 33 1", "plain.txt 32 3"}},
      {{"0", "0x33"},
       {".folder 18 0", ".hidden 34 4", "folder 16 0", "locked.txt 33 1",
        "plain.txt 32 3"}},
      // Read-only entries are left out unless included.
      {{"0", "0x30"}, {"folder 16 0", "plain.txt 32 3"}},
      {{"0", "0x10", "0x10"}, {"folder 16 0"}},
      // The required bits join the included ones.
      {{"0", "0x20", "2"}, {".hidden 34 4"}},
      {{"0", "0", "0x12"}, {".folder 18 0"}},
      {{"0", "0", "1"}, {"int 0"}},
      // Only the bits 0x37 count, in both sets.
      {{"0", "0xFF"},
       {".folder 18 0", ".hidden 34 4", "folder 16 0", "locked.txt 33 1",
        "plain.txt 32 3"}},
      {{"0", "0x31", "0xC8"},
       {"folder 16 0", "locked.txt 33 1", "plain.txt 32 3"}},
  };
  for (const auto& c : cases) {
    // Names the row by its first expected line, so a row that finds nothing still needs its "int
    // 0".
    SCOPED_TRACE(c.entries.front());
    EXPECT_EQ(List("*.*", c.more), c.entries);
  }
  EXPECT_EQ(errors(), "");
}

TEST_F(FileNamesTest, DirectoryRecursesOwnEntriesFirstIntoHiddenFolders) {
  // Each file has a different length, so the size column also shows which file was listed.
  MakeFile("top.vek", "1");
  MakeFile("b/x.vek", "22");
  MakeFile("b/c/y.vek", "333");
  MakeFile("b/c/skip.txt", "4444");
  MakeFile(".h/z.vek", "55555");
  MakeFile("A/w.vek", "666666");
  EXPECT_EQ(List("*.vek", {"1"}),
            (Lines{"top.vek 32 1", ".h/z.vek 32 5", "A/w.vek 32 6",
                   "b/x.vek 32 2", "b/c/y.vek 32 3"}));
  // Including and requiring 0x10 leaves folders only. The folder ".h" is hidden and not listed,
  // although the search above went into it.
  EXPECT_EQ(List("*.*", {"1", "0x10", "0x10"}),
            (Lines{"A 16 0", "b 16 0", "b/c 16 0"}));
  // The pattern is applied inside each folder, even though nothing matches it at the top.
  EXPECT_EQ(List("y.vek", {"1"}), (Lines{"b/c/y.vek 32 3"}));
  EXPECT_EQ(List("*.vek", {"0"}), (Lines{"top.vek 32 1"}));
  EXPECT_EQ(errors(), "");
}

TEST_F(FileNamesTest, ALinkBackUpIsListedButNotEntered) {
  MakeFile("a.txt", "1");
  // The target is relative to the link's own folder, so "loop" leads back to the test folder.
  // Entering it would list "loop/a.txt" and so on without end.
  fs::create_directory_symlink(".", Root() + "loop");
  fs::create_symlink("nowhere", Root() + "broken.txt");
  // The broken link is listed as a file of size 7, the length of its target text "nowhere".
  EXPECT_EQ(List("*.txt", {"1"}), (Lines{"a.txt 32 1", "broken.txt 32 7"}));
  EXPECT_EQ(List("*.*", {"1", "0x10"}), (Lines{"loop 16 0"}));
}

TEST_F(FileNamesTest, DirectoryEntryTimesAndMembers) {
  const std::string path = MakeFile("t.txt", "x");
  // An odd second, as DOS entries cannot keep it.
  const auto written =
      std::chrono::sys_seconds{std::chrono::seconds{1700000001}};
  fs::last_write_time(path, std::chrono::file_clock::from_sys(written));
  CallResult r = Call("Directory", {Str(path)});
  ASSERT_NE(r.value, nullptr);
  ASSERT_EQ(TypeOf(r.value), kTypeStruct);
  EXPECT_EQ(EffectiveDims(r.value), 1);
  // One match still gives an array, with 0 as its highest index.
  EXPECT_EQ(VekGetSpan(r.value, nullptr), 0);
  Var* entry = At(r.value, 0);
  EXPECT_EQ(MemberNames(entry), "name attrib size Access Write Create");
  EXPECT_EQ(Text(Member(entry, "name")), path);
  for (const char* name : {"attrib", "size", "Access", "Write", "Create"}) {
    EXPECT_EQ(TypeOf(Member(entry, name)), kTypeInt) << name;
  }
  // The time is rounded down to an even second, 1700000001 to 1700000000. Access and Create show
  // the write time as well, although the file was only just made.
  for (const char* name : {"Access", "Write", "Create"}) {
    EXPECT_EQ(GetInt(Member(entry, name)), 1700000000) << name;
  }
}

TEST_F(FileNamesTest, DirectoryChecksItsArguments) {
  MakeFile("a.txt", "1");
  EXPECT_EQ(Call("Directory", {Set("n", "5")}).value, nullptr);
  EXPECT_EQ(errors(),
            "5002: Error with parameter 1 (n) in function \"Directory\": "
            "Must be an array of characters.|");
  // Texts add up, and Call copies a state the child ends with into top_, so both are reset before
  // the next check.
  errors().clear();
  top_.state = kStateNone;
  EXPECT_EQ(
      Call("Directory", {Str(Root() + "*.*"), Lit("0"), Lit("1.5")}).value,
      nullptr);
  EXPECT_EQ(errors(),
            "5002: Error with parameter 3 in function \"Directory\": "
            "Must be a whole number.|");
  errors().clear();
  top_.state = kStateNone;
  // The first three arguments are valid, so the check reaches the fourth.
  EXPECT_EQ(Call("Directory", {Str(Root() + "*.*"), Lit("0"), Lit("0x31"),
                               Set("s", "\"x\"")})
                .value,
            nullptr);
  EXPECT_EQ(errors(),
            "5002: Error with parameter 4 (s) in function \"Directory\": "
            "Must not be an array.|");
}

}  // namespace
