#include "ProgramStyle.h"

#include "Gui.h"

#include <QApplication>
#include <QIcon>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>

#include <initializer_list>

using namespace Qt::StringLiterals;

namespace {
const auto BaseStyleName = u"Fusion"_s;

// Qt's own pictures of the arrow, compiled into Qt Widgets and named by their widths, in the sizes Qt's
// style gives them.
QIcon ExtensionIcon(const char* Kind, std::initializer_list<QSize> Sizes)
{
    QList<std::pair<QString, QSize>> files;
    for (const QSize& size : Sizes)
        files.append({u":/qt-project.org/styles/commonstyle/images/toolbar-ext-%1-%2.png"_s.arg(
                          QLatin1StringView(Kind), QString::number(size.width())),
                      size});
    return LazyFileIcon(files);
}

class TProgramStyle final : public QProxyStyle
{
public:
    TProgramStyle() : QProxyStyle(NewControlBaseStyle()) {}

    QIcon standardIcon(StandardPixmap Icon, const QStyleOption* Option, const QWidget* Widget) const override
    {
        if (Icon == SP_ToolBarHorizontalExtensionButton) {
            // Qt's style mirrors the arrow by the option's direction, else the application's.
            const bool rightToLeft =
                (Option ? Option->direction : QGuiApplication::layoutDirection()) == Qt::RightToLeft;
            return ExtensionIcon(rightToLeft ? "h-rtl" : "h", {QSize(8, 5), QSize(16, 10), QSize(32, 20)});
        }
        if (Icon == SP_ToolBarVerticalExtensionButton)
            return ExtensionIcon("v", {QSize(5, 8), QSize(10, 16), QSize(20, 32)});
        return QProxyStyle::standardIcon(Icon, Option, Widget);
    }
};
} // namespace

void SetProgramStyle()
{
    QApplication::setStyle(new TProgramStyle);
}

QStyle* NewControlBaseStyle()
{
    return QStyleFactory::create(BaseStyleName);
}
