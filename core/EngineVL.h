#pragma once

// The entry engine: the category tree, the file lists and the entries in memory. Each class family
// has its file in engine/; this header brings them all.

#include "engine/Categories.h"
#include "engine/EntryData.h"
#include "engine/EntryManager.h"
#include "engine/EventAssistant.h"
#include "engine/FileLists.h"
#include "engine/MRUListProvider.h"
#include "engine/MostUsedCategories.h"
#include "engine/OpenEntries.h"
