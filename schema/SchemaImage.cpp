// The library that carries the empty SQLite book as a resource (see
// CMakeLists.txt); the book itself is read through its resource name.
#include "schema/BookSchema.h"
