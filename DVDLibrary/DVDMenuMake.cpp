/*
 * Builds and runs one spumux job that lays a menu page's buttons over its encoded stream.
 * makeMenu() only stores an action; when it runs, makeMenuHelper() records the two stream paths,
 * reserves a description file, fills it through xmlConfigForMenu(), has the masks drawn, then
 * feeds the stream through spumux. Button rectangles pass through removeRect() to part overlapping
 * items, then through scaleRect() to reach coded-frame pixels. m_input and m_output are set under
 * m_lock because progress() compares the sizes of those files while the job is under way.
 */
#include "DVDLibrary/DVDMenuMake.h"

#include "DVDLibrary/DLDrawing.h"
#include "DVDLibrary/DLInterfaceCast.h"
#include "DVDLibrary/DVDLibrary.h"
#include "DVDLibrary/DVDMenuElement.h"
#include "DVDLibrary/DVDMenuImageGenerator.h"
#include "DVDLibrary/DVDMenuPage.h"

#include "Core/LockedProperty.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSaveFile>

#include <chrono>
#include <cmath>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

// The order is fixed: entries 0, 1 and 2 become the highlight, select and image attributes. Each
// name also picks the picture the generator draws, and must start with the four letters "menu",
// which makeMenuHelper() cuts off.
const char* const kMaskNames[] = {"menu_highlight", "menu_select", "menu_image"};

// Rounds through float, so 2/3 becomes about 0.66666669. Scale factors and areas pass through
// here, and the rounding can decide which whole pixel an edge lands on.
double singlePrecision(double value)
{
    return double(float(value));
}

// Seconds since 1 January 2001, the stamp of the description's file name.
double referenceDateSeconds()
{
    using namespace std::chrono;
    // The clock counts from 1970; the constant subtracted below is the 11323 days of 86400 seconds
    // up to 2001.
    const double unixSeconds = duration<double>(system_clock::now().time_since_epoch()).count();
    return unixSeconds - 978307200.0;
}

// fsync acts on the file, not on the descriptor that wrote it, so a fresh read-only descriptor
// also flushes what spumux wrote. A file that cannot be opened is skipped silently.
void syncFile(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

DVDMenuMake::DVDMenuMake() = default;
DVDMenuMake::~DVDMenuMake() = default;

PF_LOCKED_GETTER(DVDMenuMake, QString, input, m_input)
PF_LOCKED_GETTER(DVDMenuMake, QString, output, m_output)

double DVDMenuMake::progress() const
{
    // The floor of 1000 keeps an empty input from dividing by zero: 250 bytes written against it
    // give 0.25. The ratio is not capped at 1.
    const int64_t in = fileSizeForFile(input());
    return double(fileSizeForFile(output())) / double(std::max<int64_t>(1000, in));
}

QSizeF DVDMenuMake::getDVDVideoFormatSize(const std::shared_ptr<DVDLibrary>& dvd) const
{
    return dvd ? dvd->dvdVideoSize() : QSizeF(720, 480);
}

// With a 640x480 menu on a 720x480 frame, fx is 1.125 and fy is 1. The rectangle (10.5, 20, 100,
// 50) spans x 11.8125 to 124.3125, is widened to 11 to 125, and comes out as (10, 20, 114, 50).
QRectF DVDMenuMake::scaleRect(const QRectF& rect, const QSizeF& menuSize, const QSizeF& fitSize)
{
    const double fx = singlePrecision(fitSize.width() / std::max(1.0, menuSize.width()));
    const double fy = singlePrecision(fitSize.height() / std::max(1.0, menuSize.height()));
    const double x = rect.x() * fx, y = rect.y() * fy, w = rect.width() * fx, h = rect.height() * fy;
    // Written as a negation so that NaN is turned away together with zero and negative sizes.
    if (!(w > 0) || !(h > 0))
        return {};
    // The smallest whole-number rectangle around it, clipped to the frame.
    const double left = std::max(std::floor(x), 0.0), bottom = std::max(std::floor(y), 0.0);
    const double right = std::min(std::ceil(x + w), fitSize.width()), top = std::min(std::ceil(y + h), fitSize.height());
    if (right <= left || top <= bottom)
        return {};
    // The values are not negative here, so truncation rounds down: 11 becomes 10. Width and height
    // are made even by themselves, not the far edges, and a width of 1 becomes 0.
    auto even = [](double v) {
        const int32_t i = int32_t(v);
        return double(i - i % 2);
    };
    return QRectF(even(left), even(bottom), even(right - left), even(top - bottom));
}

// Cuts r out of f by choosing among four strips that run the full height or width of f beside r.
// For f (0, 0, 100, 50) and r (80, 0, 20, 50) the left strip has area 4000 and the others 0, so
// (0, 0, 80, 50) remains.
QRectF DVDMenuMake::removeRect(const QRectF& r, const QRectF& f)
{
    const double fMaxX = f.x() + f.width(), fMaxY = f.y() + f.height();
    const double rMaxX = r.x() + r.width(), rMaxY = r.y() + r.height();
    const QRectF candidates[] = {
        QRectF(f.x(), f.y(), r.x() - f.x(), f.height()), // left
        QRectF(f.x(), rMaxY, f.width(), fMaxY - rMaxY),  // upper
        QRectF(rMaxX, f.y(), fMaxX - rMaxX, f.height()), // right
        QRectF(f.x(), f.y(), f.width(), r.y() - f.y()),  // lower
    };
    QRectF result;
    double best = 0;
    for (const QRectF& candidate : candidates) {
        const double area = candidate.width() * candidate.height();
        // A strip on a side where r reaches past f has a negative area and cannot win. For areas
        // that a float holds exactly, a tie keeps the earlier strip.
        if (area > best) {
            result = candidate;
            best = singlePrecision(area);
        }
    }
    return result;
}

QString DVDMenuMake::xmlConfigForMenu(const pf::ObjectRef& menu, const std::shared_ptr<DVDLibrary>& dvd) const
{
    QStringList masks;
    for (const char* name : kMaskNames)
        masks.append(QLatin1String(name) + QStringLiteral(".png"));
    return xmlConfigForMenu(menu, dvd, masks);
}

QString DVDMenuMake::xmlConfigForMenu(const pf::ObjectRef& menu, const std::shared_ptr<DVDLibrary>& dvd,
                                      const QStringList& masks) const
{
    // Without a page the description still has its spu element, but no buttons.
    auto* page = dl::as<DVDMenuPage>(menu);
    const int64_t pageIndex = dvd ? dvd->indexOfMenu(menu) : -1;
    const QSizeF frameSize = getDVDVideoFormatSize(dvd);

    // index is the item's place in items(), not among the buttons, so items without a jump leave
    // gaps in the numbering.
    struct Button {
        int64_t index;
        QRectF frame;
        QRectF rect;
    };
    std::vector<Button> buttons;
    if (page) {
        const auto items = page->items();
        for (size_t j = 0; j < items.size(); ++j)
            if (auto* element = dl::as<DVDMenuElement>(items[j]); element && element->jump())
                buttons.push_back({int64_t(j), element->frame(), {}});
    }

    // Later items keep their rectangle; earlier ones give way to them by at least 1.5 points
    // so that no two buttons overlap, but never vanish.
    std::vector<QRectF> accepted; // in the order accepted
    // Take a later frame (100, 0, 50, 50) and an earlier one (0, 0, 120, 50). The later one grows
    // to start at 98.5, the overlap is (98.5, 0, 21.5, 50), and the earlier button shrinks to (0,
    // 0, 98.5, 50), which leaves the gap of 1.5.
    for (auto it = buttons.rbegin(); it != buttons.rend(); ++it) {
        QRectF current = it->frame;
        for (const QRectF& other : accepted) {
            const QRectF grown = other.adjusted(-1.5, -1.5, 1.5, 1.5);
            const QRectF overlap = grown.intersected(current);
            if (overlap.width() > 0 || overlap.height() > 0)
                current = removeRect(overlap, current);
        }
        // An item left with a point or less in either direction takes its whole frame back,
        // overlap included.
        if (current.width() <= 1 || current.height() <= 1)
            current = it->frame;
        // The result goes back into the same entry, so the buttons are written in item order
        // although they were settled in reverse.
        it->rect = current;
        accepted.push_back(current);
    }

    QString xml = QStringLiteral("<subpictures><stream>");
    // The mask names are our own generated names: nothing to escape.
    xml += QStringLiteral("<spu start=\"00:00:00.00\" highlight=\"%1\" select=\"%2\" image=\"%3\" force=\"yes\" >\n")
               .arg(masks.value(0), masks.value(1), masks.value(2));
    // page is not null inside this loop, since buttons are gathered only from a page.
    for (const Button& button : buttons) {
        // The same scaled rectangle that the masks clear, turned to top-left pixels once.
        const QRectF scaled = scaleRect(button.rect, page->menuSize(), frameSize);
        const QRectF device = dl::toDevice(scaled, frameSize.height());
        // The far corner is origin plus size, so x1 and y1 lie just past the last pixel. Page and
        // item numbers are joined without a separator, which stays unique because one description
        // covers a single page.
        xml += QString::asprintf("<button name=\"b%lld%lld\" x0=\"%.0f\" y0=\"%.0f\" x1=\"%.0f\" y1=\"%.0f\" />\n",
                                 static_cast<long long>(pageIndex), static_cast<long long>(button.index), device.left(),
                                 device.top(), device.left() + device.width(), device.top() + device.height());
    }
    xml += QStringLiteral("</spu></stream></subpictures>");
    return xml;
}

// The lambda holds copies of its arguments, so the caller's strings may go away and the disc stays
// alive for as long as the action is kept.
void DVDMenuMake::makeMenu(const pf::ObjectRef& menu, const std::shared_ptr<DVDLibrary>& dvd, const QString& path,
                           const QString& video, const QString& work)
{
    // The action belongs to this maker and runs only inside its start().
    setAction([this, menu, dvd, path, video, work] { return makeMenuHelper(menu, dvd, path, video, work); });
}

namespace {

// The files of one menu run in the work folder. Each run reserves its own description name
// and derives its masks' names from it, so runs in one folder at once never share a file.
struct RunFiles {
    QString description;
    QStringList masks; // highlight, select, image: names relative to the work folder
    QStringList maskPaths;

    // Runs on success and failure alike. Some masks may not have been written yet; removing a
    // missing file just fails.
    void remove() const
    {
        QFile::remove(description);
        for (const QString& mask : maskPaths)
            QFile::remove(mask);
    }
};

} // namespace

bool DVDMenuMake::makeMenuHelper(const pf::ObjectRef& menu, const std::shared_ptr<DVDLibrary>& dvd, const QString& givenPath,
                                 const QString& givenVideo, const QString& givenWork)
{
    // spumux runs in the work folder: the tools see absolute paths only.
    const QString work = absolutePath(givenWork);
    const QString path = absolutePath(givenPath);
    const QString video = absolutePath(givenVideo);
    const QDir workDir(work);
    {
        // Held for the two assignments only, not for the long run that follows.
        std::lock_guard lock(m_lock);
        m_input = video;
        m_output = path;
    }

    RunFiles files;
    QFile description;
    QString problem;
    double stamp = referenceDateSeconds();
    // NewOnly makes creating the file the reservation: a name already taken fails to open and the
    // next is tried. %f prints six decimals, so each step of 0.000001 changes the name. A missing
    // folder ends the loop at once, as no other name could help.
    for (int attempt = 0; attempt < 1000; ++attempt, stamp += 0.000001) {
        description.setFileName(work + QString::asprintf("/menu%f.xml", stamp));
        if (description.open(QIODevice::WriteOnly | QIODevice::NewOnly) || !workDir.exists())
            break;
    }
    if (!description.isOpen()) {
        problem = QStringLiteral("spumux was not run: cannot write its description in %1: %2").arg(work, description.errorString());
    } else {
        files.description = description.fileName();
        // completeBaseName() drops only ".xml" and keeps the fraction of the stamp. baseName()
        // would cut at the first dot, and runs within one second would then share their mask
        // names.
        const QString base = QFileInfo(files.description).completeBaseName();
        for (const char* name : kMaskNames) {
            const QString suffix = QLatin1String(name).mid(4); // "_highlight" and so on
            files.masks.append(base + suffix + QStringLiteral(".png"));
            files.maskPaths.append(workDir.filePath(files.masks.last()));
        }
        const QByteArray xml = xmlConfigForMenu(menu, dvd, files.masks).toUtf8();
        // Flushing here brings out a full disk before spumux could read a truncated description;
        // the check after close() covers an error from closing.
        const bool written = description.write(xml) == xml.size() && description.flush();
        description.close();
        if (!written || description.error() != QFileDevice::NoError)
            problem = QStringLiteral("spumux was not run: cannot write %1: %2").arg(files.description, description.errorString());
    }
    if (problem.isEmpty()) {
        auto generator = DVDMenuImageGenerator::create();
        generator->setMenu(menu);
        generator->setDvd(dvd);
        // Mask i is drawn under its fixed name but saved under this run's own path. The loop ends
        // at the first mask that fails.
        for (int i = 0; i < files.maskPaths.size() && problem.isEmpty(); ++i)
            if (!generator->generatorImageForName(QLatin1String(kMaskNames[i]), files.maskPaths[i]))
                problem = QStringLiteral("spumux was not run: cannot write the mask %1").arg(files.maskPaths[i]);
    }

    ToolRun run;
    // -1 means that spumux printed no count at all, as opposed to a count of 0. If several lines
    // match, the last one stands.
    int added = -1;
    static const QRegularExpression addedLine(QStringLiteral("\\b(\\d+) subtitles added"));
    run.onLine = [&added](const QString& line) {
        if (const auto match = addedLine.match(line); match.hasMatch())
            added = match.captured(1).toInt();
    };
    if (problem.isEmpty()) {
        if (!dvd) {
            problem = QStringLiteral("spumux: no disc");
        } else if (!QFileInfo(video).isFile()) {
            problem = QStringLiteral("spumux was not run: the menu stream %1 is missing").arg(video);
        } else {
            // Creating the empty output first tells an unwritable path apart from a spumux
            // failure, and lets progress() start from zero instead of from an older file's size.
            QFile::remove(path);
            QFile created(path);
            if (!created.open(QIODevice::WriteOnly)) {
                problem = QStringLiteral("spumux was not run: cannot create %1").arg(path);
            } else {
                created.close();
                std::unique_ptr<QProcess> task = dvd->task(QStringLiteral("spumux"), work, {files.description});
                task->setStandardInputFile(video);
                task->setStandardOutputFile(path, QIODevice::Truncate);
                runTask(*task, QStringLiteral("spumux"), run);
                // The result is pushed to disk before the run can be reported as done.
                syncFile(path);
            }
        }
    }

    files.remove();

    // spumux exits 0 on many failures: an "ERR:" line or a missing subtitle tell them.
    if (problem.isEmpty() && run.succeededByStatus() && run.errorLines.isEmpty() && added == 1)
        return true;
    QFile::remove(path);
    if (problem.isEmpty()) {
        problem = describeFailure(QStringLiteral("spumux"), run);
        // A failure text that quotes status 0 would read like success, so that phrase gives way to
        // the real cause. With no count seen it says 0 subtitles instead of 1.
        if (run.succeededByStatus())
            problem.replace(QStringLiteral("spumux exited with status 0"),
                            run.errorLines.isEmpty() ? QStringLiteral("spumux added %1 subtitles instead of 1").arg(std::max(added, 0))
                                                     : QStringLiteral("spumux reported an error"));
    }
    setFailureText(problem);
    return false;
}
