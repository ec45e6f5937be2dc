/*
 * Sorts through index-based compare and exchange calls alone, so the list's storage stays unknown
 * here.
 */
#include "Sorting.h"

void ShellSortList(ISortableList& List)
{
    const int low = List.Low();
    const int high = List.High();
    if (high - low < 0)
        return;
    // Five items give the gaps 2 and 1; the last gap of 1 compares neighbours.
    int gap = (high - low + 1) / 2;
    while (gap > 0) {
        int limit = high - gap;
        int lastSwap = 0;
        do {
            lastSwap = 0;
            for (int i = low; i <= limit; ++i) {
                if (List.Compare(i, i + gap) > 0) {
                    List.Exchange(i, i + gap);
                    lastSwap = i;
                }
            }
            // Pairs above the last exchange were already in order, so the next pass can stop
            // earlier.
            limit = lastSwap - gap;
        } while (lastSwap != 0);
        gap /= 2;
    }
}
