/*
 * Pins the exact text SExpressionWriter puts on a stream: three blanks of indentation per level,
 * line breaks and the blank line at the end. Each test compares the text only after the writer's
 * inner scope has ended, because its destruction has to supply the closing brackets still due.
 */
#include "runtime/link/SExpressionWriter.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

TEST(SExpressionWriter, WritesAStateBlockWithTheDocumentedLayout) {
  std::ostringstream out;
  {
    SExpressionWriter writer(out, "State");
    writer.BeginSub("name").AddValue("N").EndSub();
    writer.AddVector3D("Gyro", Vector3D(1, 2, 3));
    writer.BeginSub("LeftFootForce");
    writer.AddVector3D("Center", Vector3D(0.5f, -0.25f, 0));
    writer.AddVector3D("Force", Vector3D(4, 5, 6));
    writer.EndSub();
  }
  EXPECT_EQ(
      "(State\n"
      "   (name N)\n"
      "   (Gyro 1 2 3)\n"
      "   (LeftFootForce\n"
      "      (Center 0.5 -0.25 0)\n"
      "      (Force 4 5 6)\n"
      "   )\n"
      ")\n"
      "\n",
      out.str());
}

TEST(SExpressionWriter, DestructionClosesEverySubExpressionStillOpen) {
  std::ostringstream out;
  {
    SExpressionWriter writer(out, "Top");
    // Neither a nor b is ended here. As b sits inside a, a's bracket gets its own line, while b
    // holds only a value and closes on the same line.
    writer.BeginSub("a").AddValue(1);
    writer.BeginSub("b").AddValue(2.5);
  }
  EXPECT_EQ(
      "(Top\n"
      "   (a 1\n"
      "      (b 2.5)\n"
      "   )\n"
      ")\n"
      "\n",
      out.str());
}

TEST(SExpressionWriter, VectorsUseTheStreamsNumberFormat) {
  std::ostringstream out;
  out.setf(std::ios::fixed);
  out.precision(2);
  {
    SExpressionWriter writer(out, "S");
    writer.AddPolarVector("pol", PolarVector3D(1.5f, -30, 2));
  }
  EXPECT_EQ("(S\n   (pol 1.50 -30.00 2.00)\n)\n\n", out.str());
}
