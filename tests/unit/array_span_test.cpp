// Arrays, spans and structures: growth at both ends, dimensions, rows and
// owners, type spreading, spans, byte writes and member lists.
#include <cstring>
#include <string>

#include "values_test_support.h"

namespace {

// The elements of a one-dimensional int storage, read without growing it.
std::vector<int32_t> Ints(Var* v) {
  std::vector<int32_t> out;
  for (uint32_t i = 0; i < v->data->count; ++i) {
    // Position i counts from the start of the storage, so the first value returned is the one at
    // minIndex, not at index 0.
    out.push_back(static_cast<int32_t*>(v->data->value.buffer)[i]);
  }
  return out;
}

class ArrayTest : public ValuesTest {
 protected:
  // a[k] = value for an int value, through the element handle.
  void Store(Var* a, int32_t k, int32_t value) { Set(At(a, k), Int(value)); }
};

TEST_F(ArrayTest, IndexingGrowsAtBothEnds) {
  Var* a = G("a");
  Store(a, 3, 1);
  EXPECT_EQ(a->data->minIndex, 0);
  EXPECT_EQ(a->data->count, 4u);
  EXPECT_EQ(Ints(a), (std::vector<int32_t>{0, 0, 0, 1}));
  // Two elements are added in front, so the count goes from 4 to 6 and the 1 moves from position 3
  // to 5, while its index stays 3.
  Store(a, -2, 5);
  EXPECT_EQ(a->data->minIndex, -2);
  EXPECT_EQ(a->data->count, 6u);
  EXPECT_EQ(Ints(a), (std::vector<int32_t>{5, 0, 0, 0, 0, 1}));
  EXPECT_EQ(GetInt(At(a, 0)), 0);
  EXPECT_EQ(GetInt(At(a, 3)), 1);
}

TEST_F(ArrayTest, ReadingOutsideGrowsToo) {
  Var* a = G("a");
  Store(a, 0, 9);
  // Merely making the handle for index 1000 extends the storage to 0 .. 1000, which is 1001
  // elements, the new ones zero.
  EXPECT_EQ(GetInt(At(a, 1000)), 0);
  EXPECT_EQ(a->data->count, 1001u);
  EXPECT_EQ(GetInt(At(a, -5)), 0);
  EXPECT_EQ(a->data->minIndex, -5);
  // Growing at the front must not shift the existing values to other indices.
  EXPECT_EQ(GetIntElement(a, 0), 9);
}

TEST_F(ArrayTest, FillingByIndexInBothDirectionsKeepsEveryValue) {
  Var* up = G("up");
  Var* down = G("down");
  constexpr int kCount = 20000;
  for (int i = 0; i < kCount; ++i) {
    // One array grows only at the back and the other only at the front, so both directions are
    // tested for lost values.
    Store(up, i, i * 3);
    Store(down, -i, i + 7);
  }
  EXPECT_EQ(up->data->count, static_cast<uint32_t>(kCount));
  EXPECT_EQ(down->data->minIndex, -(kCount - 1));
  for (int i = 0; i < kCount; i += 997) {
    EXPECT_EQ(GetIntElement(up, i), i * 3);
    EXPECT_EQ(GetIntElement(down, -i), i + 7);
  }
  // Geometric growth: capacity stays within a small factor of the count.
  EXPECT_LE(up->data->capacity, 2u * kCount + 16);
  EXPECT_LE(down->data->capacity, 2u * kCount + 16);
}

TEST_F(ArrayTest, IndexingAnElementAddsADimension) {
  Var* a = G("a");
  // The inner At makes element 2, and indexing that element turns it into a row, so the array
  // becomes two-dimensional before any type is known.
  Var* e = At(At(a, 2), 1);
  ASSERT_TRUE(Assign(e, &context_, Lit("'x'")));
  EXPECT_EQ(a->data->dims, 2);
  EXPECT_EQ(TypeOf(a), kTypeByte);
  Var* row = At(a, 2);
  EXPECT_EQ(EffectiveDims(row), 1);
  // Writing index 1 filled index 0 with zero. No terminator follows, unlike in the strings made by
  // CopyString.
  EXPECT_EQ(StorageBytes(row), (std::vector<int>{0, 'x'}));
  // Every row got the type, also the ones made before it was known.
  EXPECT_EQ(Resolve(At(a, 0)).data->type, kTypeByte);
  ExpectConsistent({a});
}

TEST_F(ArrayTest, PointerViewAndSpan) {
  Var* s = G("s");
  ASSERT_TRUE(CopyString(s, &context_, Lit("\"hello\"")));
  Var* p = G("p");
  Var* view = Temp();
  // The view starts at index 1 of the string, so its index 0 is the 'e'.
  ElementOf(view, s, false, 1);
  Set(p, view);
  EXPECT_EQ(GetByteElement(p, 0), 'e');
  int32_t min = 0;
  // The storage is "hello" and its terminator, indices 0 to 5. Counted from the view's origin at
  // 1, that is -1 to 4.
  EXPECT_EQ(GetSpan(p, &min), 4);
  EXPECT_EQ(min, -1);
  // Assigning the view shares the storage; no bytes are copied.
  EXPECT_EQ(p->data, s->data);
  EXPECT_EQ(GetSpan(s, &min), 5);
  EXPECT_EQ(min, 0);
}

TEST_F(ArrayTest, ViewBeforeTheStartGrowsTheFront) {
  Var* s = G("s");
  ASSERT_TRUE(CopyString(s, &context_, Lit("\"ab\"")));
  Var* view = Temp();
  ElementOf(view, s, false, -3);
  EXPECT_EQ(s->data->minIndex, -3);
  // The view's origin is index -3, so its index 3 is index 0 of the string, still the 'a' after
  // the front has grown.
  EXPECT_EQ(GetByteElement(view, 3), 'a');
}

TEST_F(ArrayTest, SetSpanShrinksAndDropsTheTerminator) {
  Var* s = G("s");
  ASSERT_TRUE(CopyString(s, &context_, Lit("\"hello\"")));
  // Both bounds are inclusive, so two bytes remain and the terminator is cut off with the rest.
  SetSpan(s, 0, 1);
  EXPECT_EQ(StorageBytes(s), (std::vector<int>{'h', 'e'}));
  SetByteElement(s, 0, 'j');  // the next write re-adds the terminator
  EXPECT_EQ(StorageBytes(s), (std::vector<int>{'j', 'e', 0}));
}

TEST_F(ArrayTest, SetSpanAtBothEndsFromAView) {
  Var* a = G("a");
  for (int i = 0; i < 10; ++i) Store(a, i, i);
  Var* view = Temp();
  ElementOf(view, a, false, 4);  // view origin at index 4
  SetSpan(view, -2, 3);          // keeps indices 2 .. 7
  EXPECT_EQ(a->data->minIndex, 2);
  EXPECT_EQ(Ints(a), (std::vector<int32_t>{2, 3, 4, 5, 6, 7}));
  // From the origin at 4 this asks for indices -1 to 9. The storage held 2 to 7, so three zeros go
  // in front and two behind.
  SetSpan(view, -5, 5);  // grows at both ends with zeros
  EXPECT_EQ(a->data->minIndex, -1);
  EXPECT_EQ(Ints(a), (std::vector<int32_t>{0, 0, 0, 2, 3, 4, 5, 6, 7, 0, 0}));
  int32_t min = 0;
  // The origin is still index 4 although the storage was cut and grown at the front, so the view
  // reports exactly the bounds it was given.
  EXPECT_EQ(GetSpan(view, &min), 5);
  EXPECT_EQ(min, -5);
}

TEST_F(ArrayTest, SetSpanReleasesRowsAndStructures) {
  Var* grid = G("grid");
  for (int i = 0; i < 5; ++i) {
    // Handles that go away again, so only slots and keep hold the rows.
    Var row{}, element{};
    ElementOf(&row, grid, true, i);
    ElementOf(&element, &row, true, 0);
    Set(&element, Int(i));
    ClearVar(&element);
    ClearVar(&row);
  }
  Var* keep = G("keep");
  Set(keep, At(grid, 4));  // keep shares row 4
  // Rows 2 to 4 are dropped. Row 4 survives through keep alone, so its count falls to 1 and its
  // owners entry for the grid goes away.
  SetSpan(grid, 0, 1);
  EXPECT_EQ(grid->data->count, 2u);
  EXPECT_EQ(keep->data->refcount, 1u);
  EXPECT_EQ(keep->data->owners, nullptr);
  EXPECT_EQ(GetIntElement(keep, 0), 4);
  Var* list = G("list");
  for (int i = 0; i < 4; ++i) {
    Var* e = At(list, i);
    ASSERT_TRUE(SetTypeAndDims(e, &context_, kTypeStruct, 0));
    FindMember(MemberListOf(e), "n", true, kTypeInt, 0);
  }
  // Keeps only the structure at index 1, so elements are released on both sides of it, each with
  // its member list.
  SetSpan(list, 1, 1);
  EXPECT_EQ(list->data->count, 1u);
  ExpectConsistent({grid, keep, list});
}

TEST_F(ArrayTest, RowsAreSharedByReference) {
  Var* b = G("b");
  ASSERT_TRUE(CopyString(b, &context_, Lit("\"str\"")));
  Var* a = G("a");
  Set(At(a, 1), b);
  Set(At(a, 2), b);
  // The byte is written through slot 1 but must show in b and in slot 2, since all three share one
  // storage.
  SetByteElement(At(a, 1), 0, 'S');
  EXPECT_EQ(Text(b), "Str");
  EXPECT_EQ(Text(At(a, 2)), "Str");
  int owners = 0;
  for (OwnerEntry* o = b->data->owners; o; o = o->next) ++owners;
  // There is one entry for each slot, not for each owning array: both slots lie in a.
  EXPECT_EQ(owners, 2);
  EXPECT_EQ(b->data->refcount, 3u);  // b and two slots
  ExpectConsistent({a, b});
  // Replacing a row releases the old one and its owners entry.
  Set(At(a, 1), Lit("\"other\""));
  // Only b and slot 2 still hold the string.
  EXPECT_EQ(b->data->refcount, 2u);
  ExpectConsistent({a, b});
}

TEST_F(ArrayTest, RowWithAnOffsetIsAView) {
  Var* s = G("s");
  ASSERT_TRUE(CopyString(s, &context_, Lit("\"abcd\"")));
  Var* tail = Temp();
  ElementOf(tail, s, false, 2);
  Var* a = G("a");
  Set(At(a, 0), tail);
  EXPECT_EQ(Text(At(a, 0)), "cd");
  // The slot keeps the view's offset into the shared string, which is why the row's text starts at
  // 'c'.
  EXPECT_EQ(RowSlotAt(a->data, 0)->offset, 2);
}

TEST_F(ArrayTest, TypeSpreadsFromARowToItsOwners) {
  Var* r = G("r");
  // Called only for its effect: indexing gives r a dimension while its type stays unknown.
  At(r, 1);  // untyped one-dimensional
  Var* a = G("a");
  Set(At(a, 1), r);  // untyped two-dimensional holding r
  EXPECT_EQ(TypeOf(a), kTypeUnknown);
  // The type is set through r alone and has to reach a by way of the owners entry, and from there
  // the other row, index 0.
  Set(At(r, 0), Num(kTypeFloat, 1.5));
  EXPECT_EQ(TypeOf(r), kTypeFloat);
  EXPECT_EQ(TypeOf(a), kTypeFloat);
  EXPECT_EQ(Resolve(At(a, 0)).data->type, kTypeFloat);
  EXPECT_EQ(GetFloatElement(At(a, 1), 0), 1.5);
  ExpectConsistent({a, r});
}

TEST_F(ArrayTest, RaisingARowRaisesItsOwners) {
  Var* r = G("r");
  At(r, 0);
  Var* a = G("a");
  Set(At(a, 0), r);
  // The owner must stay one dimension above its row, so a goes from two to three when r goes from
  // one to two.
  At(At(r, 0), 0);  // r becomes two-dimensional
  EXPECT_EQ(r->data->dims, 2);
  EXPECT_EQ(a->data->dims, 3);
  EXPECT_EQ(Resolve(At(a, 0)).data, r->data);
  ExpectConsistent({a, r});
}

TEST_F(ArrayTest, RaisesStopAt255DimensionsAcrossTheWholeTree) {
  // r is a row of a and of b; q is b's other row, so raising q moves b,
  // then r, then a.
  Var* r = G("r");
  At(r, 0);
  Var* q = G("q");
  At(q, 0);
  Var* a = G("a");
  Set(At(a, 0), r);
  Var* b = G("b");
  Set(At(b, 0), r);
  Set(At(b, 1), q);
  EXPECT_TRUE(RaiseDims(q->data, 254));
  EXPECT_EQ(r->data->dims, 254);
  EXPECT_EQ(a->data->dims, 255);
  EXPECT_EQ(b->data->dims, 255);
  // One more from anywhere in the tree would take a and b past 255.
  EXPECT_FALSE(RaiseDims(q->data, 255));
  EXPECT_FALSE(RaiseDims(r->data, 255));
  Var* deepest = r;
  for (int i = 0; i < 254; i++) deepest = At(deepest, 0);
  EXPECT_EQ(EffectiveDims(deepest), 0);
  Var* untouched = Temp();
  EXPECT_FALSE(ElementOf(untouched, deepest, true, 0));
  EXPECT_EQ(untouched->data, nullptr);
  EXPECT_EQ(r->data->dims, 254);
  EXPECT_EQ(q->data->dims, 254);
  EXPECT_EQ(a->data->dims, 255);
  // A storage of its own stops at 255 too.
  Var* alone = G("alone");
  EXPECT_TRUE(RaiseDims(alone->data, 255));
  EXPECT_FALSE(RaiseDims(alone->data, 256));
  EXPECT_EQ(alone->data->dims, 255);
  ExpectConsistent({a, b, q, r});
}

TEST_F(ArrayTest, RaisesStopAt255WhenRowsStopBeingShared) {
  // b holds r and q; r is shared with a until a lets go of it.
  // Afterwards the tree is plain again and its root, b, decides.
  Var* r = G("r");
  At(r, 0);
  Var* q = G("q");
  At(q, 0);
  const size_t sharedBefore = SharedRowCount();
  Var* a = G("a");
  Set(At(a, 0), r);
  Var* b = G("b");
  Set(At(b, 0), r);
  Set(At(b, 1), q);
  EXPECT_EQ(SharedRowCount(), sharedBefore + 1);
  SetSpan(a, 1, 1);  // slot 0, and with it r, dropped
  EXPECT_EQ(SharedRowCount(), sharedBefore);
  EXPECT_TRUE(RaiseDims(q->data, 254));
  EXPECT_EQ(b->data->dims, 255);
  EXPECT_FALSE(RaiseDims(r->data, 255));
  EXPECT_FALSE(RaiseDims(q->data, 255));
  // A shared row's newest owner need not be its deepest: c holds it two
  // levels down, the flat array held it last.
  Var* shared = G("shared");
  At(shared, 0);
  Var* c = G("c");
  Set(At(At(c, 0), 0), shared);
  Var* flat = G("flat");
  Set(At(flat, 0), shared);
  EXPECT_EQ(SharedRowCount(), sharedBefore + 1);
  EXPECT_TRUE(RaiseDims(shared->data, 253));
  EXPECT_EQ(c->data->dims, 255);
  EXPECT_FALSE(RaiseDims(shared->data, 254));
  // The same row in two slots of one array is shared too.
  Var* twice = G("twice");
  Var* row = G("row");
  At(row, 0);
  Set(At(twice, 0), row);
  Set(At(twice, 1), row);
  EXPECT_EQ(SharedRowCount(), sharedBefore + 2);
  EXPECT_TRUE(RaiseDims(row->data, 254));
  EXPECT_FALSE(RaiseDims(row->data, 255));
  SetSpan(twice, 0, 0);
  EXPECT_EQ(SharedRowCount(), sharedBefore + 1);
  EXPECT_FALSE(RaiseDims(row->data, 255));
  EXPECT_EQ(twice->data->dims, 255);
  ExpectConsistent({a, b, q, r, shared, c, flat, twice, row});
}

TEST_F(ArrayTest, RaisingAScalarForgetsItsValue) {
  Var* n = G("n");
  Set(n, Int(42));
  // The scalar becomes an array of one element, and that element is zero, not the old 42.
  RaiseDims(n->data, 1);
  EXPECT_EQ(n->data->count, 1u);
  EXPECT_EQ(GetIntElement(n, 0), 0);
  Var* st = G("st");
  ASSERT_TRUE(SetTypeAndDims(st, &context_, kTypeStruct, 0));
  FindMember(MemberListOf(st), "m", true, kTypeInt, 0);
  RaiseDims(st->data, 1);
  // The member m is gone too: element 0 starts with an empty list of its own.
  EXPECT_EQ(MemberListOf(At(st, 0))->first, nullptr);
}

TEST_F(ArrayTest, ClearArrayMakesANullArray) {
  Var* a = G("a");
  Store(a, 4, 1);
  ClearArray(a->data);
  EXPECT_EQ(a->data->value.buffer, nullptr);
  EXPECT_EQ(a->data->count, 0u);
  // Starts at 5 so that the check below proves GetSpan wrote the value.
  int32_t min = 5;
  int32_t max = GetSpan(a, &min);
  EXPECT_EQ(min, 0);
  // An empty array reports 0 to -1, so a loop from min to max runs zero times.
  EXPECT_EQ(max, -1);
  Store(a, 0, 3);  // indexing gives it a buffer again
  EXPECT_EQ(GetIntElement(a, 0), 3);
}

TEST_F(ArrayTest, WriteBytesGrowsAndKeepsStringsTerminated) {
  Var* s = G("s");
  ASSERT_TRUE(CopyString(s, &context_, Lit("\"ab\"")));
  // Starting at index 1, the write covers the 'b' and the old terminator, then needs one more byte
  // and a new terminator.
  ASSERT_TRUE(WriteBytes(s, "XYZ", 3, 1));
  EXPECT_EQ(StorageBytes(s), (std::vector<int>{'a', 'X', 'Y', 'Z', 0}));
  Var* ints = G("ints");
  ASSERT_TRUE(SetTypeAndDims(ints, &context_, kTypeInt, 1));
  const int32_t values[] = {7, -8};
  // The two values land at indices -1 and 0. The int array gets no terminator, so the count is
  // exactly 2.
  ASSERT_TRUE(WriteBytes(ints, values, 2, -1));
  EXPECT_EQ(ints->data->minIndex, -1);
  EXPECT_EQ(Ints(ints), (std::vector<int32_t>{7, -8}));
  // Not a one-dimensional array of numbers: refused.
  Var* scalar = Int(1);
  EXPECT_FALSE(WriteBytes(scalar, values, 1, 0));
  Var* grid = G("grid");
  At(At(grid, 0), 0);
  EXPECT_FALSE(WriteBytes(grid, values, 1, 0));
}

TEST_F(ArrayTest, ElementPtrAddressesContiguousBytes) {
  Var* b = G("b");
  ASSERT_TRUE(SetTypeAndDims(b, &context_, kTypeByte, 1));
  uint8_t* first = static_cast<uint8_t*>(ElementPtr(b, 0));
  uint8_t* fourth = static_cast<uint8_t*>(ElementPtr(b, 3));
  first = static_cast<uint8_t*>(ElementPtr(b, 0));  // growth may move it
  EXPECT_EQ(fourth - first, 3);
  *fourth = 9;
  EXPECT_EQ(GetByteElement(b, 3), 9);
  // A scalar has no elements to point into, so the result is null even for index 0.
  EXPECT_EQ(ElementPtr(Int(1), 0), nullptr);
  // A handle to an element and the array with an index must lead to the same address.
  EXPECT_EQ(ValuePtr(At(b, 3)), ElementPtr(b, 3));
}

// -- Structures --------------------------------------------------------------

TEST_F(ArrayTest, MemberNamesMatchWholeAndWithoutCase) {
  Var* pt = G("pt");
  ASSERT_TRUE(SetTypeAndDims(pt, &context_, kTypeStruct, 0));
  MemberList* list = MemberListOf(pt);
  // The names are prefixes of one another and are made in mixed order, so a search that compared
  // only a prefix would return the wrong member.
  Var* vx = FindMember(list, "vx", true, 0, 0);
  Var* v = FindMember(list, "v", true, 0, 0);
  Var* vxy = FindMember(list, "vxy", true, 0, 0);
  Var* under = FindMember(list, "a_1", true, 0, 0);
  EXPECT_NE(v, vx);
  EXPECT_NE(vxy, vx);
  struct Case {
    const char* name;
    Var* found;
  } cases[] = {{"VX", vx},     {"vX", vx},      {"V", v},
               {"vXY", vxy},   {"A_1", under},  {"vy", nullptr},
               {"x", nullptr}, {"a_", nullptr}, {"a_1_", nullptr}};
  for (const Case& c : cases) {
    EXPECT_EQ(FindMember(list, c.name, false, 0, 0), c.found) << c.name;
    // The length-limited search must agree with the plain one for each name, including those not
    // found.
    EXPECT_EQ(FindMemberN(list, c.name, std::strlen(c.name), false, 0, 0),
              c.found)
        << c.name;
  }
}

TEST_F(ArrayTest, MembersComeInCreationOrder) {
  Var* pt = G("pt");
  ASSERT_TRUE(SetTypeAndDims(pt, &context_, kTypeStruct, 0));
  MemberList* list = MemberListOf(pt);
  Var* x = FindMember(list, "x", true, 0, 0);
  Var* y = FindMember(list, "y", true, 0, 0);
  EXPECT_EQ(FindMember(list, "X", true, 0, 0), x);  // found, not made
  EXPECT_EQ(x->flags, 1);
  const char* name = nullptr;
  // A null member starts the walk; passing the last member ends it with null.
  EXPECT_EQ(NextMember(list, nullptr, &name), x);
  EXPECT_STREQ(name, "x");
  EXPECT_EQ(NextMember(list, x, &name), y);
  EXPECT_STREQ(name, "y");
  EXPECT_EQ(NextMember(list, y, &name), nullptr);
}

TEST_F(ArrayTest, ArrayOfStructuresGivesEachElementItsOwnList) {
  Var* list = G("list");
  Var* e2 = At(list, 2);
  ASSERT_TRUE(SetTypeAndDims(e2, &context_, kTypeStruct, 0));
  Var* name = FindMember(MemberListOf(e2), "name", true, 0, 0);
  ASSERT_TRUE(CopyString(name, &context_, Lit("\"n\"")));
  EXPECT_EQ(list->data->count, 3u);
  // Only element 2 was given a type, yet elements 0 and 1 must have lists as well, separate and
  // empty.
  MemberList* l0 = MemberListOf(At(list, 0));
  MemberList* l1 = MemberListOf(At(list, 1));
  ASSERT_NE(l0, nullptr);
  ASSERT_NE(l1, nullptr);
  EXPECT_NE(l0, l1);
  EXPECT_NE(l1, MemberListOf(e2));
  EXPECT_EQ(l0->first, nullptr);
  EXPECT_EQ(Text(FindMember(MemberListOf(At(list, 2)), "NAME", false, 0, 0)),
            "n");
  ExpectConsistent({list});
}

TEST_F(ArrayTest, IsInsideLooksThroughStructureMembers) {
  Var* outer = G("outer");
  ASSERT_TRUE(SetTypeAndDims(outer, &context_, kTypeStruct, 0));
  Var* mid = FindMember(MemberListOf(outer), "mid", true, kTypeStruct, 0);
  Var* leaf = FindMember(MemberListOf(mid), "leaf", true, kTypeInt, 0);
  Var* arr = FindMember(MemberListOf(outer), "arr", true, kTypeStruct, 1);
  // This member sits inside an element of arr, a one-dimensional array of structures, to contrast
  // with leaf, which is reached through the scalar mid.
  Var* inArray = FindMember(MemberListOf(At(arr, 0)), "z", true, 0, 0);
  EXPECT_TRUE(IsInside(mid, MemberListOf(outer)));
  EXPECT_TRUE(IsInside(leaf, MemberListOf(outer)));
  // A structure does not count as being inside its own member list.
  EXPECT_FALSE(IsInside(outer, MemberListOf(outer)));
  // Only structure scalars are searched, not arrays of them.
  EXPECT_FALSE(IsInside(inArray, MemberListOf(outer)));
  // Empties the list but leaves it attached to outer, which is why it can still be asked for
  // afterwards.
  FreeMembers(MemberListOf(outer));
  EXPECT_EQ(MemberListOf(outer)->first, nullptr);
  EXPECT_EQ(DefinedMemberCount(MemberListOf(outer)), 0u);
}

}  // namespace
