#include "ProgramStyle.h"

#include "graphics/PictureDecoder.h"

#include <QApplication>
#include <QFile>
#include <QIcon>
#include <QPixmap>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>

#include <initializer_list>

using namespace Qt::StringLiterals;

namespace {
const auto BaseStyleName = u"Fusion"_s;

// Qt's own pictures of the arrow, compiled into Qt Widgets, in the sizes Qt's style offers.
QIcon ExtensionIcon(std::initializer_list<const char*> Names)
{
    QIcon icon;
    for (const char* name : Names) {
        QFile file(u":/qt-project.org/styles/commonstyle/images/toolbar-ext-"_s + QLatin1StringView(name) +
                   u".png"_s);
        const QImage picture =
            file.open(QIODevice::ReadOnly) ? PictureDecoder::Decode(file.readAll()) : QImage();
        // A Qt whose pictures have moved or changed their kind keeps its own icon.
        if (picture.isNull())
            return {};
        icon.addPixmap(QPixmap::fromImage(picture));
    }
    return icon;
}

class TProgramStyle final : public QProxyStyle
{
public:
    TProgramStyle() : QProxyStyle(NewControlBaseStyle()) {}

    QIcon standardIcon(StandardPixmap Icon, const QStyleOption* Option, const QWidget* Widget) const override
    {
        QIcon icon;
        if (Icon == SP_ToolBarHorizontalExtensionButton) {
            // Qt's style mirrors the arrow by the option's direction, else the application's.
            const bool rightToLeft =
                (Option ? Option->direction : QGuiApplication::layoutDirection()) == Qt::RightToLeft;
            icon = rightToLeft ? ExtensionIcon({"h-rtl-8", "h-rtl-16", "h-rtl-32"})
                               : ExtensionIcon({"h-8", "h-16", "h-32"});
        } else if (Icon == SP_ToolBarVerticalExtensionButton) {
            icon = ExtensionIcon({"v-5", "v-10", "v-20"});
        }
        return icon.isNull() ? QProxyStyle::standardIcon(Icon, Option, Widget) : icon;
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
