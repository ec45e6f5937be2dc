#pragma once

// A look at every visible control of a window as its user meets it, for the tests: each control is
// painted once into a recording device that keeps every text, picture and small mark it draws, with
// the clip it was drawn under, and the rules below are checked against what was drawn and where.
//
// - A button (a push, tool, check or radio button, and the library's picture buttons) has room on the
//   window: it is not 0 px wide or high, and it shows its glyph or caption. A click on it does
//   something: its clicked signal (or pressed, released, toggled) is connected, or it is checkable, or
//   it opens a menu, or it runs a tool button's default action, or a dialog button box or a button
//   group it belongs to is connected; otherwise it must be one of the exceptions given, each with its
//   reason.
// - Every text a control draws (captions, labels, headers, grid cells) lies inside the control, inside
//   the clip it was drawn under and inside the parents that hold it, so no text is cut; texts drawn by
//   one control do not overlap, and no other control lies over a text. A text that ends in an
//   ellipsis keeps at least its first whole word ("Keyw…" is a cut caption, not an ellipsis); a text
//   that runs out in leader dots may lose dots, not letters.
// - Pictures and small marks (glyphs, arrows) lie inside their control and its clip.
// - A header section is as wide as its title; the one column of a grid fills the grid's width.
// - A scroll box of controls shows all of them at the window's first size, unless it is an exception:
//   what lies below its fold counts as cut.
// Contents the user scrolls are exempt along the axis they scroll (the rows of grids and lists, the
// controls of an excepted scroll box), and so are texts the user types (line edits, spin boxes, text
// edits) and the credits of a marquee box, which scroll through it.

#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

// A control that a rule does not hold for by design, and why: a button whose click is known to do
// nothing by itself, or a scroll box that is meant to scroll from the start. Class is a class name the
// control inherits, Name its object name (empty: any), Within a class name one of its parents inherits
// (empty: any). Hits counts the controls it excused.
struct TAuditException
{
    enum class TRule
    {
        Click,
        ScrollBox,
    };
    TRule Rule;
    QString Class;
    QString Name;
    QString Within;
    QString Reason;
    mutable int Hits = 0;
};

// Audits Root and every visible control below it; answers one line per fault, naming the control by
// its object name (or class) and its parents'.
QStringList AuditControls(QWidget& Root, const QList<TAuditException>& Exceptions = {});

// The texts Control itself paints, in the order it paints them.
QStringList TextsDrawnBy(QWidget& Control);
