#pragma once

// A list that the shell sort can put in order through its indexes.
class ISortableList
{
public:
    virtual ~ISortableList() = default;
    // Greater than 0 when the item at I must come after the item at J; any other value: in order.
    virtual int Compare(int I, int J) = 0;
    // Swaps the items at I and J.
    virtual void Exchange(int I, int J) = 0;
    // The first and the last valid index.
    virtual int Low() = 0;
    virtual int High() = 0;
};

// Sorts List in place: a shell sort with bubble passes and halving gaps. Not stable; the order it
// leaves equal items in is fixed by the sequence of Compare and Exchange calls, which callers rely on.
// The list must not change its size during the sort, and Low is never negative (a pass whose last
// exchange is at index 0 ends its gap, as one without exchanges does).
void ShellSortList(ISortableList& List);
