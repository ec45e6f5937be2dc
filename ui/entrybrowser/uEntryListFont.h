#pragma once

#include <QFont>

// The font the entry list draws a part of a row in: Base larger by Delta points (or pixels, for a font
// sized in pixels), bold or not, every property its own so that a painter's font does not override it.
QFont EntryListFont(QFont Base, int Delta, bool Bold);
