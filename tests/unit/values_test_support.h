// Shared fixture of the value-model tests: a context with a global table,
// captured error texts, and a leak check of the pooled records.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "base/context.h"
#include "base/standard_streams.h"
#include "values/array_span.h"
#include "values/structure.h"
#include "values/value_pools.h"
#include "values/var.h"
#include "values/var_check.h"

class ValuesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    errors().clear();
    SetStandardErrorWriter(
        [](Context*, const char* text) { errors() += text; });
    vars_ = values::LiveVarCount();
    data_ = values::LiveVarDataCount();
    members_ = values::LiveMemberCount();
    owners_ = values::LiveOwnerCount();
    context_ = Context{};
    context_.globals = NewVarTable(nullptr);
  }

  void TearDown() override {
    std::string report;
    EXPECT_TRUE(CheckVarTable(context_.globals, &report)) << report;
    for (Var& temp : temps_) ClearVar(&temp);
    DestroyVarTable(context_.globals);
    SetStandardErrorWriter(nullptr);
    EXPECT_EQ(values::LiveVarCount(), vars_) << "Var handles leaked";
    EXPECT_EQ(values::LiveVarDataCount(), data_) << "VarData leaked";
    EXPECT_EQ(values::LiveMemberCount(), members_) << "members leaked";
    EXPECT_EQ(values::LiveOwnerCount(), owners_) << "owner entries leaked";
  }

  static std::string& errors() {
    static std::string text;
    return text;
  }

  // The global variable [name], created on first use.
  Var* G(const char* name) {
    Var* var = FindVar(context_.globals, name);
    return var ? var : CreateVar(context_.globals, name);
  }

  // A fresh temporary the fixture releases at the end.
  Var* Temp() {
    temps_.emplace_back();
    return &temps_.back();
  }

  // A numeric scalar temporary.
  Var* Num(uint8_t type, double value) {
    Var* var = Temp();
    InitVar(var, type, 0);
    if (type == kTypeByte) var->data->value.b = static_cast<uint8_t>(value);
    if (type == kTypeInt) var->data->value.i = static_cast<int32_t>(value);
    if (type == kTypeFloat) var->data->value.f = value;
    return var;
  }
  Var* Int(int32_t n) { return Num(kTypeInt, n); }

  // The global [name] as a one-dimensional int array whose [0] is [first].
  Var* IntArray(const char* name, int32_t first) {
    Var* var = G(name);
    EXPECT_TRUE(SetTypeAndDims(var, &context_, kTypeInt, 1)) << errors();
    SetIntElement(var, 0, first);
    return var;
  }

  // The handles and storage reachable from [roots] are consistent; [exact]
  // also wants every refcount fully accounted for by them.
  void ExpectConsistent(std::vector<Var*> roots, bool exact = false) {
    std::string report;
    EXPECT_TRUE(CheckVars(roots.data(), roots.size(), exact, &report))
        << report;
  }

  // Assigns [value] to [dst], expecting success.
  void Set(Var* dst, Var* value) {
    ASSERT_TRUE(Assign(dst, &context_, value)) << errors();
  }

  // The literal [text] as a temporary, literal flag set as the tokenizer
  // does for strings.
  Var* Lit(const char* text) {
    Var* var = Temp();
    EXPECT_TRUE(ParseLiteral(var, &context_, text, true, nullptr)) << text;
    if (text[0] == '"' || text[0] == '`') var->isLiteral = 1;
    return var;
  }

  // An element handle v[k] (a temporary).
  Var* At(Var* v, int32_t k) {
    Var* element = Temp();
    ElementOf(element, v, true, k);
    return element;
  }

  // Every byte of the storage behind a 1-D byte handle, from minIndex.
  static std::vector<int> StorageBytes(Var* v) {
    ArrayPlace place = Resolve(v);
    std::vector<int> bytes;
    for (uint32_t i = 0; i < place.data->count; ++i) {
      bytes.push_back(static_cast<uint8_t*>(place.data->value.buffer)[i]);
    }
    return bytes;
  }

  // The text from the view to the first zero byte.
  static std::string Text(Var* v) {
    std::string text;
    for (int32_t k = 0;; ++k) {
      int32_t min = 0;
      if (k > GetSpan(v, &min)) break;
      uint8_t c = GetByteElement(v, k);
      if (c == 0) break;
      text += static_cast<char>(c);
    }
    return text;
  }

  Context context_{};

 private:
  std::deque<Var> temps_;
  size_t vars_ = 0, data_ = 0, members_ = 0, owners_ = 0;
};
