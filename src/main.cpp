#include <cstdio>

#include "core/Product.h"

// Until the main window exists the program only identifies itself.
int main(int, char**)
{
    std::printf("%s %s\n", zelvo::kProductLine, zelvo::kProductVersion);
    return 0;
}
