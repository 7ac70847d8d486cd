// Indexed name tables and member lists: lookups below and past the size
// where the index is built, creation order, duplicates, emptied lists, and
// what deep chains of tables remember.
#include "values/name_index.h"

#include <string>
#include <vector>

#include "values_test_support.h"

namespace {

std::string NameOf(int i) { return "name" + std::to_string(i); }

std::string Upper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

class IndexedTablesTest : public ValuesTest,
                          public ::testing::WithParamInterface<int> {};

// Sizes around the point where the index is built, and well past it.
INSTANTIATE_TEST_SUITE_P(Sizes, IndexedTablesTest,
                         ::testing::Values(1, 8, 9, 10, 33, 5000));

TEST_P(IndexedTablesTest, GlobalsAreFoundInAnyCaseAndKeepTheirOrder) {
  const int n = GetParam();
  std::vector<Var*> made;
  for (int i = 0; i < n; ++i) made.push_back(G(NameOf(i).c_str()));
  for (int i = 0; i < n; ++i) {
    EXPECT_EQ(FindVar(context_.globals, Upper(NameOf(i)).c_str()), made[i]);
  }
  EXPECT_EQ(FindVar(context_.globals, NameOf(n).c_str()), nullptr);
  EXPECT_EQ(FindVar(context_.globals, "name"), nullptr);
  int i = 0;
  for (VarEntry* e = context_.globals->head; e; e = e->next, ++i) {
    EXPECT_EQ(e->name, NameOf(i));
  }
  EXPECT_EQ(i, n);
  // A second entry of a name is never the one found.
  Var* again = CreateVar(context_.globals, Upper(NameOf(0)).c_str());
  EXPECT_NE(again, made[0]);
  EXPECT_EQ(FindVar(context_.globals, NameOf(0).c_str()), made[0]);
}

TEST_P(IndexedTablesTest, MembersAreFoundByEveryLookupAndListedInOrder) {
  const int n = GetParam();
  Var* s = G("s");
  MemberList* list = MemberListOf(s);
  ASSERT_EQ(list, nullptr);  // not a structure yet
  InitVar(s, kTypeStruct, 0);
  list = MemberListOf(s);
  std::vector<Var*> made;
  for (int i = 0; i < n; ++i) {
    made.push_back(FindMember(list, NameOf(i).c_str(), true, kTypeUnknown, 0));
  }
  uint32_t position = 0;
  for (int i = 0; i < n; ++i) {
    std::string upper = Upper(NameOf(i));
    EXPECT_EQ(FindMember(list, upper.c_str(), false, kTypeUnknown, 0), made[i]);
    EXPECT_EQ(FindMemberN(list, (upper + "tail").c_str(), upper.size(), false,
                          kTypeUnknown, 0),
              made[i]);
    EXPECT_EQ(FindMemberNear(list, MemberNameOf(upper.c_str(), upper.size()),
                             &position),
              made[i]);
  }
  EXPECT_EQ(FindMember(list, NameOf(n).c_str(), false, kTypeUnknown, 0),
            nullptr);
  // Listing goes in creation order, also when it starts again midway.
  const char* name = nullptr;
  int i = 0;
  for (Var* m = NextMember(list, nullptr, &name); m;
       m = NextMember(list, m, &name), ++i) {
    ASSERT_LT(i, n);
    EXPECT_EQ(m, made[i]);
    EXPECT_EQ(name, NameOf(i));
  }
  EXPECT_EQ(i, n);
  EXPECT_EQ(NextMember(list, made[0], &name), n > 1 ? made[1] : nullptr);
  EXPECT_EQ(NextMember(list, made[n - 1], &name), nullptr);
  // Emptied, the list forgets its names and takes them anew.
  FreeMembers(list);
  EXPECT_EQ(FindMember(list, NameOf(0).c_str(), false, kTypeUnknown, 0),
            nullptr);
  Var* fresh = FindMember(list, NameOf(n - 1).c_str(), true, kTypeInt, 0);
  EXPECT_EQ(
      FindMember(list, Upper(NameOf(n - 1)).c_str(), false, kTypeUnknown, 0),
      fresh);
  EXPECT_EQ(NextMember(list, nullptr, &name), fresh);
}

TEST_F(ValuesTest, AStructureCopyIsIndexedLikeItsSource) {
  Var* from = G("from");
  InitVar(from, kTypeStruct, 0);
  for (int i = 0; i < 40; ++i) {
    Var* m = FindMember(MemberListOf(from), NameOf(i).c_str(), true,
                        kTypeUnknown, 0);
    NewIntVar(m, i);
    m->flags = 1;
  }
  Var* to = G("to");
  ASSERT_TRUE(Assign(to, &context_, from)) << errors();
  MemberList* list = MemberListOf(to);
  for (int i = 0; i < 40; ++i) {
    Var* m = FindMember(list, Upper(NameOf(i)).c_str(), false, kTypeUnknown, 0);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(GetInt(m), i);
  }
}

// Interpret inside Interpret stacks one table on another; what the upper
// tables remember of the lower ones must give way to a name added below.
TEST_F(ValuesTest, DeepChainsSeeNamesAddedBelowThem) {
  Var* bottom = G("bottom");
  std::vector<VarTable*> chain{context_.globals};
  for (int i = 0; i < 30; ++i) chain.push_back(NewVarTable(chain.back()));
  VarTable* top = chain.back();
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(FindVar(top, "BOTTOM"), bottom);
    EXPECT_EQ(FindVar(chain[20], "bottom"), bottom);
  }
  Var* hiding = CreateVar(chain[10], "bottom");
  EXPECT_EQ(FindVar(top, "bottom"), hiding);
  EXPECT_EQ(FindVar(chain[5], "bottom"), bottom);
  Var* own = CreateVar(top, "Bottom");
  EXPECT_EQ(FindVar(top, "bottom"), own);
  EXPECT_EQ(FindVar(chain[29], "bottom"), hiding);
  for (size_t i = chain.size() - 1; i > 0; --i) DestroyVarTable(chain[i]);
}

TEST_F(ValuesTest, MovedEntriesAreFoundBelowInTheirOrder) {
  Var* target = G("target");
  VarTable* upper = NewVarTable(context_.globals);
  AddAlias(upper, "alias", target);
  std::vector<Var*> made;
  for (int i = 0; i < 20; ++i)
    made.push_back(CreateVar(upper, NameOf(i).c_str()));
  MoveOwnedEntries(upper, context_.globals);
  EXPECT_EQ(FindVar(upper, "alias"), target);
  EXPECT_EQ(upper->head->next, nullptr);
  DestroyVarTable(upper);
  VarEntry* e = context_.globals->head;
  EXPECT_EQ(e->var, target);
  e = e->next;
  for (int i = 0; i < 20; ++i, e = e->next) {
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->var, made[i]);
    EXPECT_EQ(FindVar(context_.globals, Upper(NameOf(i)).c_str()), made[i]);
  }
  EXPECT_EQ(e, nullptr);
}

// Names around the eight bytes a member's key holds: a shared first eight
// bytes, a length of seven against eight, and letter case, looked up from
// every remembered place.
TEST_F(ValuesTest, MemberKeysTellNamesOfEveryLengthApart) {
  // As many as a list holds before it is indexed.
  const char* names[] = {"x",         "abcdefg",    "abcdefgh",   "abcdefgi",
                         "abcdefgh1", "position_x", "position_y", "\xc3\xa9"};
  const char* spelled[] = {"X",         "ABCDEFG",    "abcdefgH",   "ABCDEFGI",
                           "ABCDEFGH1", "Position_X", "POSITION_Y", "\xc3\xa9"};
  Var* s = G("s");
  InitVar(s, kTypeStruct, 0);
  MemberList* list = MemberListOf(s);
  std::vector<Var*> made;
  for (const char* name : names) {
    made.push_back(FindMember(list, name, true, kTypeUnknown, 0));
  }
  const size_t n = made.size();
  for (uint32_t start = 0; start <= n; ++start) {
    for (size_t i = 0; i < n; ++i) {
      uint32_t position = start;
      const std::string name = spelled[i];
      EXPECT_EQ(FindMemberNear(list, MemberNameOf(name.c_str(), name.size()),
                               &position),
                made[i])
          << name << " from " << start;
      EXPECT_EQ(position, i);
      EXPECT_EQ(
          FindMemberN(list, name.c_str(), name.size(), false, kTypeUnknown, 0),
          made[i]);
    }
  }
  EXPECT_FALSE(list->index.Built());
  EXPECT_EQ(list->count, n);  // nothing was added by a lookup
  EXPECT_EQ(FindMemberN(list, "abcdefgh3", 9, false, kTypeUnknown, 0), nullptr);
  EXPECT_EQ(FindMemberN(list, "abcdef", 6, false, kTypeUnknown, 0), nullptr);
  // Only ASCII letters fold.
  EXPECT_EQ(FindMemberN(list, "\xc3\x89", 2, false, kTypeUnknown, 0), nullptr);
}

}  // namespace
