#pragma once

#include <QIcon>
#include <QObject>
#include <QString>

class QSystemTrayIcon;

// The program's icon in the desktop's tray, as the main window uses it: shown with a tip, removed,
// and balloon notices on it. A click on the icon or on a balloon, and a right click, come back as
// signals; the menu of a right click is the program's own (a menu handed to the desktop's tray would be
// drawn by the desktop). Some desktops have no tray: IsAvailable tells, and nothing then shows.
// Tests give the main window a tray of their own by overriding the operations.
class TTrayIcon : public QObject
{
    Q_OBJECT

public:
    explicit TTrayIcon(QObject* Parent = nullptr);
    ~TTrayIcon() override;
    TTrayIcon(const TTrayIcon&) = delete;
    TTrayIcon& operator=(const TTrayIcon&) = delete;

    // True when the desktop shows tray icons.
    virtual bool IsAvailable() const;
    // Shows Icon with Tip in the tray (again, when it is there already).
    virtual void Add(const QIcon& Icon, const QString& Tip);
    virtual void Remove();
    // True while the icon is in a tray that the desktop shows.
    virtual bool IsShown() const;
    // A balloon with the information icon on the tray icon for the while (milliseconds).
    virtual void ShowBalloon(const QString& Title, const QString& Text, int Milliseconds);

signals:
    // A left click on the icon, or a click on a balloon.
    void Clicked();
    // A right click on the icon.
    void MenuRequested();

private:
    QSystemTrayIcon* FIcon = nullptr;
};
