#pragma once

// The program object's selection (IProgram.SelectElement and
// SelectElements): search the folder or collection for the typed text, take
// a single clear hit at once, otherwise let the user choose in the selection
// dialog with the hits shown first.

#include <QString>

#include "core/Interfaces.h"

struct IProgram;

// Registers the selection with the program object
// (interfaces/SelectionService.h). Start-up calls it once; calling it again
// changes nothing.
void InstallSelectionServices();

// A folder (IFolder) goes to the folder forms, a collection (ICollection) to
// the collection forms; anything else selects nothing and shows no dialog.
ComPtr<IInterface> SelectElementFrom(IProgram* program, IInterface* source, const QString& text);
ComPtr<IInterfaceList> SelectElementsFrom(IProgram* program, IInterface* source, const QString& text);

ComPtr<IInterface> SelectFromFolder(IProgram* program, IInterface* folder, const QString& text);
ComPtr<IInterfaceList> SelectManyFromFolder(IProgram* program, IInterface* folder, const QString& text);
ComPtr<IInterface> SelectFromCollection(IProgram* program, IInterface* collection, const QString& text);
ComPtr<IInterfaceList> SelectManyFromCollection(IProgram* program, IInterface* collection, const QString& text);

// Loads the folder's list, when it is a cellset, and that of every folder
// below it.
void LoadFolderTree(IInterface* folder, IProgressTaskCallback* progress);
