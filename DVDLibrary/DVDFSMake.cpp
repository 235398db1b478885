/*
 * Authors a DVD folder by running dvdauthor on a generated description and then reading the result
 * back. dvd() only stores the action; when it runs, dvdHelper() checks the limits, clears old
 * output, writes the description, runs the tool and compares titles and chapters with what was
 * asked. Each failure leaves a text through setFailureText() and returns false. progress() may be
 * asked meanwhile, so the total size is read through load() and the output path under a mutex.
 */
#include "DVDLibrary/DVDFSMake.h"

#include "DVDLibrary/DVDLibrary.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSaveFile>

#include <dvdread/dvd_reader.h>
#include <dvdread/ifo_read.h>

#include <cstdarg>
#include <optional>
#include <vector>

namespace {

const QString kMediaFolder = QStringLiteral("dvd.dvdmedia");
const QString kAuthorFile = QStringLiteral("author.xml");

// Swallows libdvdread's messages; failures are reported through the return values instead.
void quietLog(void*, dvd_logger_level_t, const char*, va_list) { }

struct ReaderCloser {
    void operator()(dvd_reader_t* reader) const { DVDClose(reader); }
};
struct IfoCloser {
    void operator()(ifo_handle_t* ifo) const { ifoClose(ifo); }
};

// The chapters of every title as a player reads them; nothing when the folder cannot be read.
std::optional<std::vector<int64_t>> readChapterCounts(const QString& folder)
{
    dvd_logger_cb logger { quietLog };
    std::unique_ptr<dvd_reader_t, ReaderCloser> reader(
        DVDOpen2(nullptr, &logger, QFile::encodeName(folder).constData()));
    if (!reader)
        return std::nullopt;
    // Declared after the reader, so it is destroyed first: an IFO handle must be closed before its
    // reader. Number 0 opens the video manager, whose tt_srpt table lists the titles of the whole
    // disc.
    std::unique_ptr<ifo_handle_t, IfoCloser> vmg(ifoOpen(reader.get(), 0));
    if (!vmg || !vmg->tt_srpt)
        return std::nullopt;
    std::vector<int64_t> counts;
    for (int i = 0; i < vmg->tt_srpt->nr_of_srpts; ++i)
        counts.push_back(vmg->tt_srpt->title[i].nr_of_ptts);
    return counts;
}

// dvdauthor authors a disc with merged marks or a 100th title without complaint: what is on
// the disc is compared with what was asked.
QString readBackProblem(const DVDLibrary& dvd, const QString& folder)
{
    const auto counts = readChapterCounts(folder);
    if (!counts)
        return QStringLiteral("the authored disc cannot be read back");
    const auto titles = dvd.titles();
    // This test comes first because the loop below indexes both lists with the same t.
    if (counts->size() != titles.size())
        return QStringLiteral("the authored disc holds %1 titles, %2 were asked")
            .arg(counts->size())
            .arg(titles.size());
    QStringList problems;
    for (size_t t = 0; t < titles.size(); ++t) {
        const int64_t asked = DVDLibrary::askedChapterCount(titles[t]);
        // Only missing chapters count: 11 found for 12 asked is a problem, 13 is not.
        if ((*counts)[t] < asked)
            problems << QStringLiteral("title %1 holds %2 chapters on the disc, %3 were asked")
                            .arg(t + 1)
                            .arg((*counts)[t])
                            .arg(asked);
    }
    return problems.join(QLatin1Char('\n'));
}

} // namespace

DVDFSMake::DVDFSMake() = default;
DVDFSMake::~DVDFSMake() = default;

// The captured shared pointer keeps the disc description alive for as long as the action is
// stored.
void DVDFSMake::dvd(const std::shared_ptr<DVDLibrary>& dvd, const QString& work)
{
    // The action belongs to this maker and runs only inside its start().
    setAction([this, dvd, work] { return dvdHelper(dvd, work); });
}

bool DVDFSMake::dvdHelper(const std::shared_ptr<DVDLibrary>& dvd, const QString& givenWork)
{
    const QString work = absolutePath(givenWork);
    const QDir workDir(work);
    // Taken before dvdauthor adds its output, as the yardstick for progress().
    m_totalSize.store(fileSizeForItem(work));
    {
        std::lock_guard lock(m_outputMutex);
        // For the work folder /tmp/w this is /tmp/w/dvd.dvdmedia/VIDEO_TS.
        m_output = work + QStringLiteral("/%1/VIDEO_TS").arg(kMediaFolder);
    }
    if (!dvd) {
        setFailureText(QStringLiteral("dvdauthor: no disc to author"));
        return false;
    }
    // Checked before anything is removed, so a refused disc leaves an earlier media folder
    // untouched.
    if (const QStringList problems = dvd->limitProblems(); !problems.isEmpty()) {
        setFailureText(QStringLiteral("dvdauthor was not run:\n%1").arg(problems.join(QLatin1Char('\n'))));
        return false;
    }
    // dvdauthor adds a second title set to an existing folder instead of replacing it.
    QDir(workDir.filePath(kMediaFolder)).removeRecursively();

    // A description left by a crashed run must never be authored in place of this one.
    const QString authorPath = workDir.filePath(kAuthorFile);
    QFile::remove(authorPath);
    {
        QSaveFile file(authorPath);
        const QByteArray content = dvd->authorContent().toUtf8();
        // QSaveFile puts the file in place only on commit(), so a short or failed write leaves no
        // partial description for dvdauthor to read.
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit()) {
            setFailureText(QStringLiteral("dvdauthor was not run: cannot write %1: %2").arg(authorPath, file.errorString()));
            return false;
        }
    }

    ToolRun run;
    {
        std::unique_ptr<QProcess> task = dvd->task(QStringLiteral("dvdauthor"), work,
            { QStringLiteral("-x"), kAuthorFile, QStringLiteral("-o"), kMediaFolder });
        runTask(*task, QStringLiteral("dvdauthor"), run);
    }
    // Removed after success and failure alike, before the outcome is examined.
    QFile::remove(authorPath);

    // A good exit status is only half the test; the disc must also read back as asked.
    if (run.succeededByStatus()) {
        const QString problem = readBackProblem(*dvd, workDir.filePath(kMediaFolder));
        if (problem.isEmpty())
            return true;
        setFailureText(QStringLiteral("dvdauthor authored another disc than asked: %1").arg(problem));
    } else {
        setFailureText(describeFailure(QStringLiteral("dvdauthor"), run));
    }
    // Reached after a failed run and after a mismatch, so neither leaves a folder that looks like
    // a finished disc.
    QDir(workDir.filePath(kMediaFolder)).removeRecursively();
    return false;
}

double DVDFSMake::progress() const
{
    const int64_t total = m_totalSize.load();
    // Output of 1 GB against a total of 4 GB gives 0.25. A total below 1 is replaced by 1 to avoid
    // dividing by zero.
    return double(fileSizeForItem(output())) / double(total < 1 ? 1 : total);
}

QString DVDFSMake::output() const
{
    std::lock_guard lock(m_outputMutex);
    return m_output;
}
