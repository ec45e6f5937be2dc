#pragma once

#include <functional>
#include <vector>

// Work that the making of the main window and its first paint would do on the main thread when they
// first use what it sets up, none of it depending on the data, in steps of a fraction of a millisecond
// each: for the start to run while it waits for the connection's work (the category tree of a large knowledge
// base loads for milliseconds after the connection's test). The steps load the fonts the lists are drawn in
// (the application's font, one point larger bold for the current entry, and bold), read the file-type
// database, which names the icons of the current entry's files, and measure and draw in each font the
// Latin letters and digits: Qt loads a glyph at its first use, once for its advance and once for its
// picture. The steps run on the main thread once the application object is made, in the order they
// pay off.
std::vector<std::function<void()>> FirstPaintPreparations();
