#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The program's version text, lists of integers as comma text, and GUID texts.

// The running program's version: Short gives "major.minor", otherwise "major.minor.release.build";
// an empty text when there is none.
QString GetAppVersionText(bool Short);

// Adds Item unless List holds it already.
template <typename T> void AddUniqueToList(QList<T>& List, const T& Item)
{
    if (!List.contains(Item))
        List.append(Item);
}

// The integers in list order joined with "," and no blanks; an empty list gives an empty text.
QString IntListToCommaText(const QList<int>& List);

// The items of Text read as comma text: items are separated by commas or by blanks (characters 1 to 32,
// skipped around them); an item that begins with a double quote runs to the closing quote ("" inside
// stands for one quote; without a closing quote it runs to the end); two commas with only blanks between
// them give an empty item, and so does a comma at the very end.
QStringList CommaTextToList(const QString& Text);

// Clears List, then reads Text as comma text (items separated by commas or blanks, double quotes group
// an item, "" inside quotes is one quote) and adds every item that is a decimal integer; other items
// are skipped.
void CommaTextToIntList(const QString& Text, QList<int>& List);

// A new GUID as 36 upper-case characters 8-4-4-4-12 with hyphens, without braces.
QString NewGuidText();
