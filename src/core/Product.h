#pragma once

namespace zelvo {
// The product line and version as the program reports them on its command line.
inline constexpr const char* kProductLine = "Zelvo";
inline constexpr const char* kProductVersion = "12.35";
}  // namespace zelvo
