#pragma once

// A label followed (or, right-aligned, preceded) by a leader of dots that runs to its edge.

#include <QLabel>

class TEllipsisLabel final : public QLabel
{
    Q_OBJECT

public:
    explicit TEllipsisLabel(QWidget* Parent = nullptr);
    explicit TEllipsisLabel(const QString& Caption, QWidget* Parent = nullptr);

    bool ShowEllipsis() const { return FShowEllipsis; }
    void SetShowEllipsis(bool Value);

    // The text the label paints, clipped to its bounds: the caption and 300 full stops.
    QString PaintedText() const;

protected:
    void paintEvent(QPaintEvent* Event) override;

private:
    bool FShowEllipsis = true;
};
