#pragma once

#include "runtime/geometry/VectorTypes.h"

#include <ostream>
#include <string>

/// Writes one indented S-expression block, such as a saved posture, to a stream it
/// does not own. The constructor opens the block; the destructor closes every open
/// sub-expression and the block itself. Each close leaves the line indented for the
/// next sibling, so a following opening adds only its own level's indent.
/// One thread at a time; write errors on the stream are not checked.
class SExpressionWriter {
 public:
  /// Written once per nesting level.
  static inline const std::string INDENT = "   ";

  /// Writes "(" and the name.
  SExpressionWriter(std::ostream& out, const std::string& name);
  virtual ~SExpressionWriter();
  SExpressionWriter(const SExpressionWriter&) = delete;
  SExpressionWriter& operator=(const SExpressionWriter&) = delete;

  SExpressionWriter& BeginSub(const std::string& name);
  SExpressionWriter& EndSub();
  /// Adds one value: a blank, then the value as the stream formats it.
  template <class T>
  SExpressionWriter& AddValue(const T& value) {
    *out_ << ' ' << value;
    last_ = Last::VALUE;
    return *this;
  }
  /// A complete sub-expression "(name x y z)".
  SExpressionWriter& AddVector3D(const std::string& name, const Vector3D& v);
  /// A complete sub-expression "(name distance theta phi)".
  SExpressionWriter& AddPolarVector(const std::string& name, const PolarVector3D& v);

 private:
  enum class Last { OPENING = 0, VALUE = 1, CLOSING = 2 };

  void WriteIndent(int levels);

  std::ostream* out_;
  bool closed_ = false;
  int depth_ = 0;
  Last last_ = Last::OPENING;
};
