/*
 * Helpers for forms: client coordinates, hints, file and folder dialogs that fill an edit, bulk
 * changes to widgets and actions, menu walks and simple grid questions. They keep no state of
 * their own and accept either a null pointer or an unsupported widget without acting on it.
 * SetControlsEnabled and SetControlsVisible share one loop, SetEach, and ForEachMenuItem rests on
 * a recursive visit of the actions.
 */
#include "CtrlUtil.h"

#include "ModalDialogs.h"
#include "ObedientStringGrid.h"
#include "ShBrowseU.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QCoreApplication>
#include <QCursor>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QStatusTipEvent>
#include <QTableView>

#include <exception>

namespace {
// The widget whose coordinates are the control's client coordinates.
const QWidget* ClientOf(const QWidget* Control)
{
    // A scroll area's frame, headers and scroll bars lie outside its viewport, so the area's own
    // origin would be off by their size.
    if (const auto* area = qobject_cast<const QAbstractScrollArea*>(Control))
        return area->viewport();
    return Control;
}
} // namespace

QPoint GetControlClientOrigin(const QWidget* Control)
{
    return Control ? ClientOf(Control)->mapToGlobal(QPoint(0, 0)) : QPoint();
}

// A button at (10, 5) in a panel at (20, 30) in a window at (100, 200) gives (130, 235).
QPoint GetControlChainOffset(const QWidget* Control)
{
    QPoint offset;
    for (const QWidget* widget = Control; widget; widget = widget->parentWidget())
        offset += widget->pos();
    return offset;
}

QPoint GetCursorPosInControl(const QWidget* Control)
{
    return Control ? ClientOf(Control)->mapFromGlobal(QCursor::pos()) : QPoint();
}

void SetControlHint(QWidget* Control, const QString& Hint)
{
    if (!Control)
        return;
    // The stored tip serves later visits of the mouse; the event below announces the hint at once.
    // It is sent synchronously, so it can live on the stack.
    Control->setStatusTip(Hint);
    QStatusTipEvent tip(Hint);
    QCoreApplication::sendEvent(Control, &tip);
}

void PopupAtCursor(QMenu* Menu)
{
    if (Menu)
        Menu->popup(QCursor::pos());
}

namespace {
// "Description (*.a)|*.a;*.b|..." becomes Qt's list "Description (*.a *.b)"; a text without "|" is
// taken as Qt's own ";;"-separated form.
QStringList NameFilters(const QString& Filter)
{
    if (!Filter.contains(QLatin1Char('|')))
        return Filter.isEmpty() ? QStringList() : Filter.split(QStringLiteral(";;"));
    const QStringList parts = Filter.split(QLatin1Char('|'));
    QStringList filters;
    // The parts are taken in pairs, and a last description without patterns is dropped. "Text
    // (*.txt)|*.txt;*.log|All|*" gives "Text (*.txt *.log)" and "All (*)".
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i].trimmed();
        const qsizetype open = description.lastIndexOf(QLatin1Char('('));
        // The bracketed patterns are cut off because they are added again below. With open at 0
        // the description is nothing but brackets and stays, so the filter keeps a name.
        if (open > 0 && description.endsWith(QLatin1Char(')')))
            description = description.left(open).trimmed();
        const QString patterns =
            parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts).join(QLatin1Char(' '));
        // The two-argument arg replaces both markers in one pass, so a "%2" inside the description
        // is not filled in.
        filters.append(QStringLiteral("%1 (%2)").arg(description, patterns));
    }
    return filters;
}
} // namespace

int BrowseForFileIntoEdit(const QString& Filter, const QString& InitialDir, QLineEdit* Edit)
{
    try {
        if (!Edit)
            return 0;
        const QString text = Edit->text().trimmed();
        const QFileInfo current(text);
        QFileDialog dialog(Edit->window());
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
        const QStringList filters = NameFilters(Filter);
        if (!filters.isEmpty())
            dialog.setNameFilters(filters);
        // The path of a bare name such as "notes.txt" is ".", the working directory, so InitialDir
        // is used unless the text holds a slash. The name itself is still preselected below.
        dialog.setDirectory(text.contains(QLatin1Char('/')) ? current.path() : InitialDir);
        if (!current.fileName().isEmpty())
            dialog.selectFile(current.fileName());
        if (RunModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return 2;
        Edit->setText(dialog.selectedFiles().constFirst());
        return 1;
    } catch (const std::exception&) {
        // 0 reports a failure to the caller.
        return 0;
    }
}

bool BrowseForFolderIntoEdit(const QString& InitialFolder, QLineEdit* Edit, const QString& Caption,
                             const QString& Title)
{
    TShBrowse browse;
    browse.InitialFolder = InitialFolder;
    // The option is added to a copy of the current set, so the picker's defaults stay in force.
    QSet<int> options = browse.Options();
    options.insert(6); // the new dialog style
    browse.SetOptions(options);
    if (!Caption.isEmpty())
        browse.Caption = Caption;
    if (!Title.isEmpty())
        browse.Title = Title;
    if (!browse.Execute())
        return false;
    // Without an edit the result is still true, but the chosen folder is not passed on.
    if (Edit)
        Edit->setText(browse.Folder);
    return true;
}

namespace {
int SetEach(const QList<QObject*>& Items, const std::function<void(QWidget*)>& OnWidget,
            const std::function<void(QAction*)>& OnAction)
{
    try {
        for (QObject* item : Items) {
            // qobject_cast gives null for a null entry, so such an entry is skipped like an object
            // of another kind.
            if (auto* widget = qobject_cast<QWidget*>(item))
                OnWidget(widget);
            else if (auto* action = qobject_cast<QAction*>(item))
                OnAction(action);
        }
        return 0;
    } catch (const std::exception&) {
        // 1 tells the caller that the loop stopped here.
        return 1;
    }
}

void VisitActions(const QList<QAction*>& Actions, const std::function<void(QAction*)>& Proc)
{
    for (QAction* action : Actions) {
        // The sub-menu is looked up after Proc, so one that Proc attaches is visited too. Proc
        // must not delete the action it is given, because it is used again here.
        Proc(action);
        if (QMenu* sub = action->menu())
            VisitActions(sub->actions(), Proc);
    }
}
} // namespace

int SetControlsEnabled(bool Enabled, const QList<QObject*>& Items)
{
    return SetEach(
        Items, [Enabled](QWidget* W) { W->setEnabled(Enabled); },
        [Enabled](QAction* A) { A->setEnabled(Enabled); });
}

int SetControlsVisible(bool Visible, const QList<QObject*>& Items)
{
    return SetEach(
        Items, [Visible](QWidget* W) { W->setVisible(Visible); },
        [Visible](QAction* A) { A->setVisible(Visible); });
}

void ForEachMenuItem(const QWidget* Menu, const std::function<void(QAction*)>& Proc)
{
    if (Menu && Proc)
        VisitActions(Menu->actions(), Proc);
}

void FocusControlIfPossible(QWidget* Control)
{
    // isVisible and isEnabled take the parents into account as well, so a control on a hidden page
    // or in a disabled group is left alone.
    if (Control && Control->isVisible() && Control->isEnabled() && Control->focusPolicy() != Qt::NoFocus)
        Control->setFocus();
}

void StretchSingleColumn(QAbstractScrollArea* Grid)
{
    // The width is set once and does not follow later resizes, so call this again when the grid
    // changes size.
    if (auto* table = qobject_cast<QTableView*>(Grid))
        table->setColumnWidth(0, table->viewport()->width());
    else if (auto* grid = qobject_cast<TObedientScrollingGrid*>(Grid))
        grid->SetColWidths(0, grid->viewport()->width());
}

bool IsValidGridRow(const QAbstractScrollArea* Grid, int Row)
{
    // A table view may have no model yet; then no row is valid.
    if (const auto* table = qobject_cast<const QTableView*>(Grid))
        return table->model() && Row >= 0 && Row < table->model()->rowCount();
    if (const auto* grid = qobject_cast<const TObedientScrollingGrid*>(Grid))
        return Row >= 0 && Row < grid->RowCount();
    return false;
}
