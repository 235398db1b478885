// What the desktop learns from an installed Plenwick: its desktop entry, and the project
// folder's MIME type as a freshly started program reads it from the installed package.
#include "Core/Application.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>

namespace {

// Carries the file name to ask about from the installing test to its child process; unset or
// empty, it tells MimeQuery that it is not the child.
const char* const kQueryVariable = "PLENWICK_MIME_QUERY";

// Gives the exit code, or -1 when the program does not start within 30 s, does not finish within
// 120 s or crashes, so a comparison with 0 covers all of these. After a failed wait the output
// keeps its earlier value.
int run(const QString& program, const QStringList& arguments, QString* output = nullptr,
    const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    // Error text joins the normal output, so the assertions can show a tool's complaint.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForStarted(30000) || !process.waitForFinished(120000))
        return -1;
    if (output)
        *output = QString::fromUtf8(process.readAll());
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

} // namespace

TEST(DesktopIntegration, InstalledEntryIsValidAndNamesProjectFoldersByTheirExtension)
{
    QTemporaryDir prefix;
    ASSERT_TRUE(prefix.isValid());
    QString output;
    ASSERT_EQ(run(QStringLiteral("cmake"),
                  { QStringLiteral("--install"), QStringLiteral(PLENWICK_BINARY_DIR), QStringLiteral("--prefix"),
                      prefix.path() },
                  &output),
        0)
        << output.toStdString();

    const QString entry = prefix.filePath(QStringLiteral("share/applications/plenwick.desktop"));
    ASSERT_EQ(run(QStringLiteral("desktop-file-validate"), { entry }, &output), 0) << output.toStdString();
    // The validator can print warnings and still exit with 0, so silence is required as well.
    EXPECT_TRUE(output.trimmed().isEmpty()) << output.toStdString();
    QFile desktop(entry);
    ASSERT_TRUE(desktop.open(QIODevice::ReadOnly));
    const QByteArray text = desktop.readAll();
    // The newlines on both sides make this match the whole line, not a part of a longer one.
    EXPECT_TRUE(text.contains("\nExec=plenwick %f\n"));
    EXPECT_TRUE(text.contains("\nMimeType=application/x-plenwick-project;\n"));
    for (const char* help : { "Trovasel Pro Help.pdf", "Plenwick Help.pdf" })
        EXPECT_TRUE(
            QFileInfo(prefix.filePath(QStringLiteral("share/plenwick/Help/") + QString::fromLatin1(help))).isFile())
            << help;

    const QString mime = prefix.filePath(QStringLiteral("share/mime"));
    ASSERT_TRUE(QFileInfo(mime + QStringLiteral("/packages/plenwick-project.xml")).isFile());
    // Compiles the XML under packages into the database files beside it, inside the temporary
    // prefix.
    ASSERT_EQ(run(QStringLiteral("update-mime-database"), { mime }, &output), 0) << output.toStdString();

    // The MIME database is read once per process: ask a new one.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // MIME data is looked up in the mime folder below this one, which makes it the share/mime just
    // built.
    environment.insert(QStringLiteral("XDG_DATA_HOME"), prefix.filePath(QStringLiteral("share")));
    environment.insert(
        QString::fromLatin1(kQueryVariable), QStringLiteral("My Disc.") + pf::Application::documentExtension());
    // Starts this same test program again, filtered down to the one test that answers the query.
    ASSERT_EQ(run(QCoreApplication::applicationFilePath(),
                  { QStringLiteral("--gtest_filter=DesktopIntegration.MimeQuery") }, &output, environment),
        0)
        << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("mime: application/x-plenwick-project inherits inode/directory")))
        << output.toStdString();
}

// Runs only as the child of the test above.
TEST(DesktopIntegration, MimeQuery)
{
    const QString name = qEnvironmentVariable(kQueryVariable);
    if (name.isEmpty())
        GTEST_SKIP() << "runs as the child of InstalledEntryIsValidAndNamesProjectFoldersByTheirExtension";
    // Matching by extension looks at the name alone, so no such folder has to exist.
    const QMimeType type = QMimeDatabase().mimeTypeForFile(name, QMimeDatabase::MatchExtension);
    // The parent searches for this exact wording, so both must change together.
    std::printf("mime: %s%s\n", qPrintable(type.name()),
        type.inherits(QStringLiteral("inode/directory")) ? " inherits inode/directory" : "");
    std::fflush(stdout);
}
