// Shared fixture of the library tests: a top context with the built-in
// libraries registered, library calls made the way the engine makes them
// (a child context whose argument stack holds the caller's Vars), captured
// error texts and a leak check of the pooled value records.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <initializer_list>
#include <string>

#include "base/context.h"
#include "base/standard_streams.h"
#include "driver/program_context.h"
#include "engine/eval_stack.h"
#include "frontend/define_table.h"
#include "frontend/function_record.h"
#include "library/library_interface.h"
#include "values/array_span.h"
#include "values/environment_object.h"
#include "values/structure.h"
#include "values/value_pools.h"
#include "values/var.h"

class LibraryTest : public ::testing::Test {
 public:
  // The text from the view to the first zero byte.
  static std::string Text(Var* v) {
    std::string text;
    int32_t min = 0;
    const int32_t max = GetSpan(v, &min);
    for (int32_t k = 0; k <= max; ++k) {
      uint8_t c = GetByteElement(v, k);
      if (c == 0) break;
      text += static_cast<char>(c);
    }
    return text;
  }

 protected:
  void SetUp() override {
    errors().clear();
    SetStandardErrorWriter([](Context*, const char* text) {
      errors() += text + std::string("|");
    });
    vars_ = values::LiveVarCount();
    data_ = values::LiveVarDataCount();
    members_ = values::LiveMemberCount();
    top_ = Context{};
    top_.owns = kOwnsAll;
    top_.defines = NewDefineTable(nullptr);
    top_.globals = NewVarTable(nullptr);
    environment_.table = NewVarTable(nullptr);
    top_.environment = &environment_;
    RegisterBuiltinLibraries(&top_);
  }

  void TearDown() override {
    ReleaseResults();
    FreeFunctionList(top_.functions);
    RunTerminationCallbacks(&top_);
    TerminateLibraries(&top_);
    for (Var& temp : temps_) ClearVar(&temp);
    DestroyVarTable(top_.globals);
    DestroyVarTable(environment_.table);
    DestroyDefineTable(top_.defines);
    SetStandardErrorWriter(nullptr);
    EXPECT_EQ(values::LiveVarCount(), vars_) << "Var handles leaked";
    EXPECT_EQ(values::LiveVarDataCount(), data_) << "VarData leaked";
    EXPECT_EQ(values::LiveMemberCount(), members_) << "members leaked";
  }

  // Error texts written so far, each followed by "|".
  static std::string& errors() {
    static std::string text;
    return text;
  }

  // The global variable [name], created on first use.
  Var* G(const char* name) {
    Var* var = FindVar(top_.globals, name);
    return var ? var : CreateVar(top_.globals, name);
  }

  // A temporary the fixture releases at the end (a value with no name).
  Var* Temp() {
    temps_.emplace_back();
    return &temps_.back();
  }

  // The literal [text] as a temporary; a text that is no literal fails the
  // test and gives an undefined value, so that the test goes on safely.
  Var* Lit(const char* text) {
    Var* var = Temp();
    const bool parsed = ParseLiteral(var, &top_, text, true, nullptr);
    EXPECT_TRUE(parsed) << text << " is no literal";
    if (!parsed) InitVar(var, kTypeUnknown, 0);
    return var;
  }

  // A global [name] assigned from the literal [text].
  Var* Set(const char* name, const char* text) {
    Var* var = G(name);
    EXPECT_TRUE(Assign(var, &top_, Lit(text))) << text;
    return var;
  }

  // An element handle v[k] (a temporary).
  Var* At(Var* v, int32_t k) {
    Var* element = Temp();
    ElementOf(element, v, true, k);
    return element;
  }

  // A view handle v + k (a temporary).
  Var* View(Var* v, int32_t k) {
    Var* view = Temp();
    ElementOf(view, v, false, k);
    return view;
  }

  struct CallResult {
    Var* value;  // null when the function returned nothing
    uint8_t mode;
  };

  // Calls library function [name] from the top context as the engine
  // does: a child context of owns 0 whose argument stack holds [args]
  // (first argument deepest), each made addressable for the call.
  CallResult Call(const char* name, std::initializer_list<Var*> args) {
    void* data = nullptr;
    const LibraryFunction* row = FindLibraryFunction(&top_, name, &data);
    EXPECT_NE(row, nullptr) << name;
    if (!row) return {nullptr, 0};
    FunctionRecord* function = NewLibraryFunction(row->name, row, data);
    EvalStack stack;
    OpenStack(&stack);
    for (Var* arg : args) {
      PushVar(&stack, arg, kStackBorrowed);
      arg->flags++;
    }
    Context child = top_;
    child.parent = &top_;
    child.child = nullptr;
    child.owns = 0;
    child.args = &stack;
    child.argc = static_cast<uint32_t>(args.size());
    child.function = function;
    child.returnValue = nullptr;
    child.returnMode = 0;
    child.libraryData = data;
    top_.child = &child;
    row->handler(&child);
    top_.child = nullptr;
    if (child.state != kStateNone) top_.state = child.state;
    for (Var* arg : args) arg->flags--;
    ReleaseStack(&stack);
    FreeFunctionRecord(function);
    CallResult result{child.returnValue, child.returnMode};
    if (result.value && result.mode != kReturnBorrowed) {
      results_.push_back(result.value);
    }
    return result;
  }

  // The int the call returned; fails the test when it returned nothing.
  int32_t CallInt(const char* name, std::initializer_list<Var*> args) {
    CallResult r = Call(name, args);
    EXPECT_NE(r.value, nullptr) << name << " returned nothing";
    return r.value ? GetInt(r.value) : 0;
  }

  void ReleaseResults() {
    for (Var* v : results_) ReleaseVar(v);
    results_.clear();
  }

  Context top_{};
  EnvironmentObject environment_{};

 private:
  std::deque<Var> temps_;
  std::deque<Var*> results_;
  size_t vars_ = 0, data_ = 0, members_ = 0;
};
