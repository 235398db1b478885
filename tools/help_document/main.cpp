// Makes a help document: an HTML guide laid out and written as a PDF.
// Usage: help_document <guide.html> <output.pdf> <title>
#include <QFile>
#include <QGuiApplication>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextDocument>

#include <cstdio>

// Loads an HTML guide into a QTextDocument and prints it through a QPdfWriter onto A4 pages,
// returning 2 for a wrong argument count and 1 when the guide can't be read or no output file
// exists afterwards.
int main(int argc, char** argv)
{
    // The platform is chosen while QGuiApplication is constructed, so the variable must be set
    // before it. A value already given by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Checked after the application is built, because QGuiApplication removes the options it
    // recognises and lowers argc.
    if (argc != 4) {
        std::fprintf(stderr, "usage: help_document <guide.html> <output.pdf> <title>\n");
        return 2;
    }
    QFile source(QString::fromLocal8Bit(argv[1]));
    if (!source.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "help_document: cannot read %s\n", argv[1]);
        return 1;
    }
    QTextDocument document;
    document.setDefaultFont(QFont(QStringLiteral("DejaVu Sans"), 11));
    document.setHtml(QString::fromUtf8(source.readAll()));

    QPdfWriter writer(QString::fromLocal8Bit(argv[2]));
    writer.setTitle(QString::fromLocal8Bit(argv[3]));
    writer.setCreator(QStringLiteral("Plenwick"));
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(20, 20, 20, 20), QPageLayout::Millimeter);
    document.print(&writer);
    if (!QFile::exists(QString::fromLocal8Bit(argv[2]))) {
        std::fprintf(stderr, "help_document: %s was not written\n", argv[2]);
        return 1;
    }
    return 0;
}
