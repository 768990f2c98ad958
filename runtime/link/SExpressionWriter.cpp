/*
 * Streams a nested block as it is built, keeping only the nesting depth and the kind of the last
 * write. Those two decide whether an opening starts a new line or continues one that a close has
 * already indented. The vector helpers are built from the same open, value and close calls.
 */
#include "runtime/link/SExpressionWriter.h"

#include "runtime/logging/Logger.h"

#include <exception>

SExpressionWriter::SExpressionWriter(std::ostream& out, const std::string& name) : out_(&out) {
  *out_ << "(" << name;
}

SExpressionWriter::~SExpressionWriter() {
  if (closed_) return;
  // An exception leaving a destructor would end the program, so it is logged here instead.
  try {
    while (depth_ > 0) EndSub();
    *out_ << ")\n\n";
  } catch (const std::exception& e) {
    // Only a stream set to throw gets here; the block stays unfinished.
    MessageComposer(2) << "SExpressionWriter: cannot finish the block: " << e.what();
  }
  closed_ = true;
}

void SExpressionWriter::WriteIndent(int levels) {
  for (int i = 0; i < levels; ++i) *out_ << INDENT;
}

SExpressionWriter& SExpressionWriter::BeginSub(const std::string& name) {
  ++depth_;
  // After a close the line already carries the parent's indent.
  if (last_ == Last::CLOSING) {
    WriteIndent(1);
  } else {
    *out_ << "\n";
    WriteIndent(depth_);
  }
  *out_ << "(" << name;
  last_ = Last::OPENING;
  return *this;
}

SExpressionWriter& SExpressionWriter::EndSub() {
  *out_ << ")\n";
  // Lowered before indenting, so the new line gets the parent's indent: closing at depth 2 writes
  // one INDENT, and a sibling's BeginSub adds the second.
  --depth_;
  WriteIndent(depth_);
  last_ = Last::CLOSING;
  return *this;
}

SExpressionWriter& SExpressionWriter::AddVector3D(const std::string& name, const Vector3D& v) {
  BeginSub(name);
  AddValue(v.x).AddValue(v.y).AddValue(v.z);
  return EndSub();
}

SExpressionWriter& SExpressionWriter::AddPolarVector(const std::string& name, const PolarVector3D& v) {
  BeginSub(name);
  AddValue(v.distance).AddValue(v.theta).AddValue(v.phi);
  return EndSub();
}
