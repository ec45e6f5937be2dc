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

QString CommonPicture(const QString& Name, int Width)
{
    return u":/qt-project.org/styles/commonstyle/images/%1-%2.png"_s.arg(Name, QString::number(Width));
}

// Qt's own pictures of the arrow, compiled into Qt Widgets and named by their widths, in the sizes Qt's
// style gives them.
QIcon ExtensionIcon(const char* Kind, std::initializer_list<QSize> Sizes)
{
    QList<std::pair<QString, QSize>> files;
    for (const QSize& size : Sizes)
        files.append({CommonPicture(u"toolbar-ext-"_s + QLatin1StringView(Kind), size.width()), size});
    return LazyFileIcon(files);
}

// Qt's own pictures of a file, or of a folder closed and open, in the sizes Qt's style gives them.
QIcon FileIcon(const QString& Name, const QString& OpenName = {})
{
    QList<std::pair<QString, QSize>> files, open;
    for (const int width : {16, 32, 128}) {
        files.append({CommonPicture(Name, width), QSize(width, width)});
        if (!OpenName.isEmpty())
            open.append({CommonPicture(OpenName, width), QSize(width, width)});
    }
    return LazyFileIcon(files, open);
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
        // Without the desktop's icon theme Qt's style gives its own pictures of a file and a folder, read
        // when the icon is made; the program's icons of file types fall back to them.
        if ((Icon == SP_FileIcon || Icon == SP_DirIcon) &&
            (!QGuiApplication::desktopSettingsAware() || QIcon::themeName().isEmpty()))
            return Icon == SP_FileIcon ? FileIcon(u"file"_s) : FileIcon(u"dirclosed"_s, u"diropen"_s);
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
