// Draws the pictures of the resource buttons: the cyan arrows of the small three-state buttons in
// their normal, highlighted and pressed looks (resources/buttons), and the pictures of the button
// tests (tests/data/library/buttons). Bitmaps are drawn without smoothing on the olive key, so every
// pixel is either the key or a colour of the picture. Argument: the repository's root folder.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPolygon>

#include <cstdio>

namespace {
const QColor Olive(128, 128, 0);

struct Look
{
    QColor Fill;
    QColor Border;
    int Shift; // pixels right and down
};

const Look Normal{QColor(0, 170, 200), QColor(0, 96, 128), 0};
const Look Highlighted{QColor(96, 224, 248), QColor(0, 128, 168), 0};
const Look Down{QColor(0, 128, 160), QColor(0, 64, 96), 1};

bool Save(const QImage& Image, const QString& FileName)
{
    if (!Image.save(FileName, "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(FileName));
        return false;
    }
    std::printf("wrote %s\n", qPrintable(FileName));
    return true;
}

// A fat arrow in a 16 x 16 bitmap: a stem and a head pointing down (or up).
QImage Arrow(const Look& L, bool PointsDown)
{
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(Olive);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    QPolygon shape({QPoint(5, 1), QPoint(10, 1), QPoint(10, 6), QPoint(14, 6), QPoint(7, 13), QPoint(1, 6),
                    QPoint(5, 6)});
    if (!PointsDown)
        for (QPoint& pt : shape)
            pt.setY(14 - pt.y());
    shape.translate(L.Shift, L.Shift);
    p.setPen(L.Border);
    p.setBrush(L.Fill);
    p.drawPolygon(shape);
    return image;
}

// A test icon: transparent around a red ring, an opaque olive square inside it. Drawn as an icon the
// square stays olive; drawn as a bitmap keyed on olive it would vanish.
QImage TestIcon()
{
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillRect(QRect(2, 2, 12, 12), QColor(200, 0, 0));
    p.fillRect(QRect(4, 4, 8, 8), Olive);
    return image;
}
} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: MakeButtonPictures <repository folder>\n");
        return 2;
    }
    const QDir root(QString::fromLocal8Bit(argv[1]));
    const QString pictures = root.filePath(QStringLiteral("resources/buttons/"));
    const QString test = root.filePath(QStringLiteral("tests/data/library/buttons/"));
    for (const QString& dir : {pictures, test})
        QDir().mkpath(dir);

    bool ok = true;
    const struct
    {
        const char* Name;
        const Look& L;
    } looks[] = {{"NORMAL", Normal}, {"HIGHLIGHTED", Highlighted}, {"DOWN", Down}};
    for (const auto& look : looks) {
        const QString suffix = QString::fromLatin1(look.Name) + QStringLiteral(".png");
        ok = Save(Arrow(look.L, true), pictures + QStringLiteral("BMP_ARROWDN_CYAN_") + suffix) && ok;
        ok = Save(Arrow(look.L, false), pictures + QStringLiteral("BMP_ARROWUP_CYAN_") + suffix) && ok;
    }
    ok = Save(TestIcon(), test + QStringLiteral("ico_test_16x16.png")) && ok;
    return ok ? 0 : 1;
}
