#pragma once

// The one start-up registration of the program: every layer's classes, kind
// descriptions and services, put where the product's account book and the
// lower layers find them. The program, the screenshots program, the tests and
// the benchmarks call it before the first book opens; calling it again
// registers again. It lives above every layer, as the program's main does.

#include <QStringList>

// Registers everything, then checks that every class the kind catalogue
// names for a built kind is registered; a missing one is logged as an error
// (which fails a test). Answers whether nothing was missing.
bool RegisterZelvoKinds();

// The classes of built kinds that nobody registered (empty when all are).
QStringList MissingZelvoClasses();
