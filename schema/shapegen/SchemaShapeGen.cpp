// lorvane_shapegen FILE: writes FILE, the C++ source of DatabaseCreator::LatestSchemaShape, with the
// shape that the creation script makes (DatabaseCreator::ScriptSchemaShape, run here in memory). The
// schema's build runs it; nothing of it is part of the programs.
#include "DatabaseCreator.h"

#include "system/Exceptions.h"

#include <QFile>
#include <QSaveFile>
#include <QString>

#include <cstdio>
#include <exception>

namespace {
// A C++ literal of a name of the schema.
QString Literal(const QString& Text)
{
    QString escaped = Text;
    escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
        .replace(QLatin1Char('"'), QLatin1String("\\\""));
    return QLatin1String("QStringLiteral(\"") + escaped + QLatin1String("\")");
}

QString Source(const TSchemaShape& Shape)
{
    QString text = QStringLiteral(
        "// Made by lorvane_shapegen from the creation script when the schema was built: not to be\n"
        "// edited.\n#include \"DatabaseCreator.h\"\n\n"
        "const TSchemaShape& DatabaseCreator::LatestSchemaShape()\n{\n"
        "    static const TSchemaShape shape{\n");
    for (const TSchemaTable& table : Shape) {
        text += QStringLiteral("        {") + Literal(table.Name) + QStringLiteral(", ") +
                Literal(table.Kind) + QStringLiteral(",\n         {");
        for (qsizetype i = 0; i < table.Columns.size(); ++i)
            text += (i ? QStringLiteral(", ") : QString()) + Literal(table.Columns[i]);
        text += QStringLiteral("}},\n");
    }
    text += QStringLiteral("    };\n    return shape;\n}\n");
    return text;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: lorvane_shapegen FILE\n");
        return 2;
    }
    try {
        const QByteArray source = Source(DatabaseCreator::ScriptSchemaShape()).toUtf8();
        QSaveFile file(QFile::decodeName(argv[1]));
        if (!file.open(QIODevice::WriteOnly) || file.write(source) != source.size() || !file.commit()) {
            std::fprintf(stderr, "lorvane_shapegen: cannot write %s\n", argv[1]);
            return 1;
        }
    } catch (const Exception& error) {
        std::fprintf(stderr, "lorvane_shapegen: %s\n", qPrintable(error.Message()));
        return 1;
    }
    return 0;
}
