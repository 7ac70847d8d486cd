// Micro-benchmarks of the value model: assignment, arithmetic on
// temporaries, element access and array growth.
#include <benchmark/benchmark.h>

#include "base/context.h"
#include "frontend/token.h"
#include "values/array_span.h"
#include "values/operators.h"
#include "values/structure.h"
#include "values/var.h"

namespace {

// A context with a global table, as the evaluator would have.
class Scope {
 public:
  // Only the global table is set up; every other field keeps the zero or default that
  // value-initializing context_ gave it, so there is no parent, function or argument stack.
  Scope() { context_.globals = NewVarTable(nullptr); }
  ~Scope() {
    // Operators record a failure in the context instead of returning it, so the state is checked
    // once, at the end. An exit state aborts as well, and timings from a failed run are never
    // reported as good ones.
    if (context_.state != kStateNone) std::abort();  // a benchmark failed
    DestroyVarTable(context_.globals);
  }
  Context* context() { return &context_; }

  Var* Global(const char* name) { return CreateVar(context_.globals, name); }

  Var* Int(const char* name, int32_t n) {
    Var* var = Global(name);
    SetTypeAndDims(var, &context_, kTypeInt, 0);
    SetInt(var, n);
    return var;
  }

  Var* Number(const char* name, uint8_t type, double value) {
    Var* var = Global(name);
    SetTypeAndDims(var, &context_, type, 0);
    SetFloat(var, value);
    return var;
  }

  // The text is in source form, so a string value needs its own quotes inside the C++ literal, as
  // in "\"point\"", while an array is written "{1, 2, 3}".
  Var* Literal(const char* name, const char* text) {
    Var* var = Global(name);
    ParseLiteral(var, &context_, text, true, nullptr);
    return var;
  }

  // A string literal flagged as the tokenizer flags those of the code.
  Var* StringLiteral(const char* name, const char* text) {
    Var* var = Literal(name, text);
    var->isLiteral = 1;
    return var;
  }

 private:
  Context context_{};
};

// -- Assignment
// ----------------------------------------------------------------

// x = v over and over.
void AssignScalar(benchmark::State& state, Scope& s, Var* x, Var* v) {
  for (auto _ : state) {
    Assign(x, s.context(), v);
    // Reading the stored value back keeps the compiler from dropping the assignment as having no
    // visible effect.
    benchmark::DoNotOptimize(x->data->value);
  }
}

void BM_AssignIntToInt(benchmark::State& state) {
  Scope s;
  AssignScalar(state, s, s.Int("x", 0), s.Int("v", 42));
}
BENCHMARK(BM_AssignIntToInt);

void BM_AssignFloatToByte(benchmark::State& state) {
  Scope s;
  // Source and target types differ on purpose, so each pass pays for a conversion from float to
  // byte and not just for a copy.
  AssignScalar(state, s, s.Number("x", kTypeByte, 0),
               s.Number("v", kTypeFloat, -1.9));
}
BENCHMARK(BM_AssignFloatToByte);

void BM_AssignArrayShared(benchmark::State& state) {
  Scope s;
  Var* a = s.Literal("a", "{1, 2, 3}");
  Var* b = s.Literal("b", "{4, 5}");
  Var* x = s.Global("x");
  for (auto _ : state) {
    // Two different arrays take turns, so each assignment has to replace what x held before;
    // assigning the same one repeatedly would not show that cost.
    Assign(x, s.context(), a);
    Assign(x, s.context(), b);
  }
  // One pass makes two assignments, so 1000 iterations count as 2000 items and the rate is per
  // assignment.
  state.SetItemsProcessed(2 * state.iterations());
}
BENCHMARK(BM_AssignArrayShared);

void BM_CopyStringLiteral(benchmark::State& state) {
  Scope s;
  Var* literal = s.StringLiteral("lit", "\"hello, world\"");
  Var* x = s.Global("x");
  for (auto _ : state) CopyString(x, s.context(), literal);
}
BENCHMARK(BM_CopyStringLiteral);

void BM_AssignStructure(benchmark::State& state) {
  Scope s;
  Var* pt = s.Global("pt");
  // The type has to be set first, because the member list fetched next belongs to a structure.
  SetTypeAndDims(pt, s.context(), kTypeStruct, 0);
  MemberList* list = MemberListOf(pt);
  Var* one = s.Int("one", 1);
  Assign(FindMember(list, "x", true, 0, 0), s.context(), one);
  Assign(FindMember(list, "y", true, 0, 0), s.context(), one);
  Assign(FindMember(list, "name", true, 0, 0), s.context(),
         s.Literal("n", "\"point\""));
  Var* copy = s.Global("copy");
  // Only the first pass meets a fresh target; later ones assign over the structure left by the
  // pass before.
  for (auto _ : state) Assign(copy, s.context(), pt);
}
BENCHMARK(BM_AssignStructure);

// -- Arithmetic on temporaries
// -------------------------------------------------

void Binary(benchmark::State& state, uint16_t code, Var* left, Var* right,
            Scope& s) {
  // One result Var serves all passes, so making and releasing a Var stays out of the measurement;
  // BM_TemporaryFromPool measures that part too.
  Var result{};
  for (auto _ : state) {
    ApplyOperator(s.context(), code, left, right, &result);
    // The integer field is read whatever type the operator produced. The number itself is not
    // used; the read only keeps the work from being optimized away.
    benchmark::DoNotOptimize(result.data->value.i);
  }
  // Cleared here, while the caller's Scope and its global table still exist.
  ClearVar(&result);
}

void BM_AddIntTemporary(benchmark::State& state) {
  Scope s;
  Binary(state, kTokAdd, s.Int("i", 3), s.Int("j", 4), s);
}
BENCHMARK(BM_AddIntTemporary);

void BM_AddByteFloatTemporary(benchmark::State& state) {
  Scope s;
  Binary(state, kTokAdd, s.Number("b", kTypeByte, 3),
         s.Number("f", kTypeFloat, 0.5), s);
}
BENCHMARK(BM_AddByteFloatTemporary);

void BM_DivideIntTemporary(benchmark::State& state) {
  Scope s;
  Binary(state, kTokDiv, s.Int("i", 1000), s.Int("j", 7), s);
}
BENCHMARK(BM_DivideIntTemporary);

void BM_CompareIntTemporary(benchmark::State& state) {
  Scope s;
  Binary(state, kTokLt, s.Int("i", 3), s.Int("j", 4), s);
}
BENCHMARK(BM_CompareIntTemporary);

void BM_ShiftByteTemporary(benchmark::State& state) {
  Scope s;
  Binary(state, kTokShl, s.Number("b", kTypeByte, 3), s.Int("n", 2), s);
}
BENCHMARK(BM_ShiftByteTemporary);

// A fresh pooled temporary per operation, as an evaluation stack item.
void BM_TemporaryFromPool(benchmark::State& state) {
  Scope s;
  Var* i = s.Int("i", 3);
  Var* j = s.Int("j", 4);
  for (auto _ : state) {
    // Taking and releasing the temporary are both inside the loop, so their cost is part of the
    // result. The value must be read before the release, since t may not be touched afterwards.
    Var* t = NewVar();
    ApplyOperator(s.context(), kTokMul, i, j, t);
    benchmark::DoNotOptimize(t->data->value.i);
    ReleaseVar(t);
  }
}
BENCHMARK(BM_TemporaryFromPool);

void BM_CompoundAddInt(benchmark::State& state) {
  Scope s;
  Var* i = s.Int("i", 0);
  Var* one = s.Int("one", 1);
  // The target is never reset, so i goes on growing from 0 through all iterations of a run.
  for (auto _ : state)
    ApplyOperator(s.context(), kTokAddAssign, i, one, nullptr);
}
BENCHMARK(BM_CompoundAddInt);

// v++ over and over, the old value kept as the expression's result.
void PostIncrements(benchmark::State& state, Scope& s, Var* v) {
  Var before{};
  for (auto _ : state) PostIncrement(s.context(), v, 1, &before);
  ClearVar(&before);
}

void BM_PostIncrementInt(benchmark::State& state) {
  Scope s;
  PostIncrements(state, s, s.Int("i", 0));
}
BENCHMARK(BM_PostIncrementInt);

void BM_PostIncrementFloat(benchmark::State& state) {
  Scope s;
  PostIncrements(state, s, s.Number("f", kTypeFloat, 0));
}
BENCHMARK(BM_PostIncrementFloat);

void BM_StringEqualsLiteral(benchmark::State& state) {
  Scope s;
  Var* literal = s.StringLiteral("lit", "\"needle in a haystack\"");
  Var* text = s.Global("text");
  // Both operands hold equal text, so the comparison cannot stop early at a differing character.
  CopyString(text, s.context(), literal);
  Binary(state, kTokEq, text, literal, s);
}
BENCHMARK(BM_StringEqualsLiteral);

// -- Element access ----------------------------------------------------------

constexpr int32_t kElements = 1024;

Var* IntArray(Scope& s, const char* name) {
  Var* a = s.Global(name);
  SetTypeAndDims(a, s.context(), kTypeInt, 1);
  // Element k holds the value k, and filling upwards from 0 leaves indexes 0 to kElements - 1 set,
  // the range that the read and write loops walk.
  for (int32_t k = 0; k < kElements; ++k) SetIntElement(a, k, k);
  return a;
}

// a[k] as the evaluator does it: an element handle, then its value.
void BM_ElementReadThroughHandle(benchmark::State& state) {
  Scope s;
  Var* a = IntArray(s, "a");
  Var element{};
  int32_t k = 0;
  for (auto _ : state) {
    ElementOf(&element, a, true, k);
    benchmark::DoNotOptimize(GetInt(&element));
    // The mask wraps the index without a division: 1023 + 1 = 1024, and 1024 & 1023 = 0. This
    // works only while kElements is a power of two.
    k = (k + 1) & (kElements - 1);
  }
  ClearVar(&element);
}
BENCHMARK(BM_ElementReadThroughHandle);

void BM_ElementWriteThroughHandle(benchmark::State& state) {
  Scope s;
  Var* a = IntArray(s, "a");
  Var* v = s.Int("v", 7);
  Var element{};
  int32_t k = 0;
  for (auto _ : state) {
    ElementOf(&element, a, true, k);
    Assign(&element, s.context(), v);
    k = (k + 1) & (kElements - 1);
  }
  ClearVar(&element);
}
BENCHMARK(BM_ElementWriteThroughHandle);

void BM_GetIntElement(benchmark::State& state) {
  Scope s;
  Var* a = IntArray(s, "a");
  int32_t k = 0;
  for (auto _ : state) {
    // Reads the same elements as BM_ElementReadThroughHandle but without a handle, so the
    // difference between the two is the price of the handle.
    benchmark::DoNotOptimize(GetIntElement(a, k));
    k = (k + 1) & (kElements - 1);
  }
}
BENCHMARK(BM_GetIntElement);

void BM_ElementRead2D(benchmark::State& state) {
  Scope s;
  Var* grid = s.Global("grid");
  Var row{};
  Var element{};
  Var* one = s.Int("one", 1);
  for (int32_t i = 0; i < 32; ++i) {
    for (int32_t j = 0; j < 32; ++j) {
      // The row handle has to be set before the element handle, which is made from it. The grid
      // gets no type or dimensions beforehand; it takes shape through these assignments.
      ElementOf(&row, grid, true, i);
      ElementOf(&element, &row, true, j);
      Assign(&element, s.context(), one);
    }
  }
  int32_t k = 0;
  for (auto _ : state) {
    // One counter walks all 1024 cells row by row: the upper bits give the row, the lower five the
    // column. For k = 70, that is row 70 >> 5 = 2 and column 70 & 31 = 6.
    ElementOf(&row, grid, true, k >> 5);
    ElementOf(&element, &row, true, k & 31);
    benchmark::DoNotOptimize(GetInt(&element));
    k = (k + 1) & 1023;
  }
  ClearVar(&row);
  ClearVar(&element);
}
BENCHMARK(BM_ElementRead2D);

void BM_FindMember(benchmark::State& state) {
  Scope s;
  Var* st = s.Global("st");
  SetTypeAndDims(st, s.context(), kTypeStruct, 0);
  const char* names[] = {"left", "top", "right", "bottom", "caption"};
  for (const char* name : names) {
    FindMember(MemberListOf(st), name, true, kTypeInt, 0);
  }
  // The name looked up is the last of the five added and is spelled in another letter case, so
  // neither the first entry nor an exact byte comparison gives the match.
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        FindMember(MemberListOf(st), "Caption", false, 0, 0));
  }
}
BENCHMARK(BM_FindMember);

// -- Array growth
// --------------------------------------------------------------

// Fills a fresh array by index, one element at a time, [step] 1 or -1.
void Fill(benchmark::State& state, int step) {
  Scope s;
  Var* v = s.Int("v", 5);
  const int32_t n = static_cast<int32_t>(state.range(0));
  for (auto _ : state) {
    // Each iteration starts with a new array, so growth from nothing is measured every time and
    // not just writes into space already there.
    Var a{};
    InitVar(&a, kTypeUnknown, 0);
    Var element{};
    for (int32_t k = 0; k < n; ++k) {
      // With step -1 and n = 1000 the indexes run 0, -1, ... -999, so the array grows at its lower
      // end.
      ElementOf(&element, &a, true, k * step);
      Assign(&element, s.context(), v);
    }
    ClearVar(&element);
    ClearVar(&a);
  }
  // Counts elements, not arrays: 3 iterations with n = 1000 give 3000 items, which makes the rates
  // of different sizes comparable.
  state.SetItemsProcessed(state.iterations() * n);
}

void BM_GrowForward(benchmark::State& state) { Fill(state, 1); }
// The sizes lie a factor of 100 apart, so a cost per element that rises with the length shows up
// between them.
BENCHMARK(BM_GrowForward)->Arg(1000)->Arg(100000);

void BM_GrowBackward(benchmark::State& state) { Fill(state, -1); }
BENCHMARK(BM_GrowBackward)->Arg(1000)->Arg(100000);

void BM_GrowStringByCharacter(benchmark::State& state) {
  Scope s;
  Var* literal = s.StringLiteral("lit", "\"\"");
  // The character is held as an integer variable, so each assignment below stores an int into a
  // string element.
  Var* x = s.Int("x", 'x');
  const int32_t n = static_cast<int32_t>(state.range(0));
  for (auto _ : state) {
    Var text{};
    // The text is copied afresh in each iteration, so the characters added by the previous one do
    // not carry over.
    CopyString(&text, s.context(), literal);
    Var element{};
    for (int32_t k = 0; k < n; ++k) {
      ElementOf(&element, &text, true, k);
      Assign(&element, s.context(), x);
    }
    ClearVar(&element);
    ClearVar(&text);
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_GrowStringByCharacter)->Arg(1000)->Arg(100000);

void BM_ParseNumberLiteral(benchmark::State& state) {
  Scope s;
  Var v{};
  for (auto _ : state) {
    // Empties the Var before it is parsed into again; the clear after the loop releases the value
    // of the last pass.
    ClearVar(&v);
    ParseLiteral(&v, s.context(), "123456", true, nullptr);
  }
  ClearVar(&v);
}
BENCHMARK(BM_ParseNumberLiteral);

}  // namespace
