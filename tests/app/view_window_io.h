// Comparison and printing of a ViewWindow for test expectations (found by argument lookup, so
// they live beside the type in the global namespace).
#pragma once

#include <ostream>

#include "workspace/workspace.h"

inline bool operator==(const ViewWindow& a, const ViewWindow& b) {
  return a.xOrigin == b.xOrigin && a.xSpan == b.xSpan && a.yOrigin == b.yOrigin &&
         a.ySpan == b.ySpan;
}

inline std::ostream& operator<<(std::ostream& out, const ViewWindow& v) {
  return out << "{" << v.xOrigin << ", " << v.xSpan << ", " << v.yOrigin << ", " << v.ySpan << "}";
}
