// What the statement-tree builder prepares and what it leaves to the
// walker.
#include "engine/plan/body_plan.h"

#include <gtest/gtest.h>

#include <string>

#include "frontend/name_resolution.h"
#include "frontend_fixture.h"

namespace frontend_test {
namespace {

class BodyPlanTest : public FrontendTest {
 protected:
  // f() with its statement nested [depth] blocks deep.
  FunctionRecord* Nested(int depth) {
    std::string code =
        "f() " + std::string(depth, '{') + "x = 1;" + std::string(depth, '}');
    EXPECT_TRUE(TokenizeText(code));
    FunctionRecord* f = Function("f");
    EXPECT_TRUE(f && ResolveNames(f, &context_));
    return f;
  }
};

TEST_F(BodyPlanTest, ShallowBodiesArePrepared) {
  EXPECT_NE(BodyPlanFor(&context_, Nested(40)), nullptr);
}

TEST_F(BodyPlanTest, BodiesNestedDeeplyAreLeftToTheWalker) {
  // The tree's runner recurses as deep as the tree: the walker, which
  // checks the stack at every statement, takes such a body.
  for (int depth : {200, 100000}) {
    FunctionRecord* f = Nested(depth);
    EXPECT_EQ(BodyPlanFor(&context_, f), nullptr) << depth;
    EXPECT_NE(f->bodyPlan, nullptr) << depth;  // decided once
    RemoveFunction(&context_, f);
  }
}

}  // namespace
}  // namespace frontend_test
