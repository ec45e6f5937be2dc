#pragma once

// The columns of the search result that the parts of the entry browser read (fEntryBrowser.cpp,
// fEntryBrowserRows.cpp, fEntryBrowserCommands.cpp): the engine's own list of the entry's fields.

#include "engine/EntryFields.h"

namespace EntryResultColumns = EntryFields;
