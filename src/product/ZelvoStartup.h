#pragma once

// The start and the end of a run: the one program object behind the global
// IProgram and the one option store at its registry root.

// Creates the program object and the option store; a second call does nothing.
void InitializeZelvo();
// Lets the queued idle tasks go, clears the global program interface (which
// frees the program object) and frees the option store; once.
void FinalizeZelvo();
