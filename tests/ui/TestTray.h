#pragma once

// The main window's tray as a test controls it (header only).

#include "uTrayIcon.h"

#include <QIcon>
#include <QList>
#include <QString>

// A tray the test controls: whether the desktop has one, and what was shown on it.
class TTestTray final : public TTrayIcon
{
public:
    struct TBalloon
    {
        QString Title;
        QString Text;
        int Time;
    };

    bool IsAvailable() const override { return Available; }
    void Add(const QIcon& Icon, const QString& Tip) override
    {
        Added = true;
        this->Icon = Icon;
        this->Tip = Tip;
    }
    void Remove() override { Added = false; }
    bool IsShown() const override { return Added && Available; }
    void ShowBalloon(const QString& Title, const QString& Text, int Milliseconds) override
    {
        Balloons.append({Title, Text, Milliseconds});
    }

    bool Available = true;
    bool Added = false;
    QIcon Icon;
    QString Tip;
    QList<TBalloon> Balloons;
};
