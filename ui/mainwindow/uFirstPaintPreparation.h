#pragma once

#include <functional>
#include <vector>

// What the making of the main window and its first paint would set up on the main thread at their first
// use, whatever the knowledge base holds, in steps of a fraction of a millisecond each: for the start to
// run while it waits for the connection's work (the category tree of a large knowledge base loads for
// milliseconds after the connection's test). The steps read the file-type database, which names the
// icons of the current entry's files, load the fonts the lists are drawn in (the application's font,
// bold, and one point larger bold for the current entry) and measure and draw in each the Latin letters
// and digits: Qt loads a glyph at its first use, once for its advance and once for its picture. The
// steps run on the main thread once the application object is made, in the order they pay off.
std::vector<std::function<void()>> FirstPaintPreparations();
