/*
 * Turns picture and PDF paths into the photos of one slideshow, then times, saves and reads back
 * that slideshow with its music. Paths run through p_resourceItemsOf: PDFs become TIFF pages in a
 * work folder, pictures and pages go into the temporary image pool, and itemOf or add hands the
 * resulting resources to the timeline. The timeline and the audio list are the shared state. The
 * lock covers fetching or replacing them, not work on what they hold, so methods take a copy
 * through the getters first and use that to the end.
 */
#include "KZ/Model/Section/KZSectionRenderItem.h"

#include "AppExtention/Function/FileManagerExtention.h"
#include "AppExtention/Function/ImageHelper.h"
#include "KZ/Common/KZMachTime.h"
#include "KZ/Model/Render/KZQuartzPool.h"
#include "KZ/Model/Resource/KZResourceItem.h"
#include "KZ/Model/Resource/KZResourcePool.h"

#include "Korrafin/Base/LMFunctions.h"

#include "Core/Application.h"
#include "Core/ClassRegistry.h"
#include "Core/GraphicsContext.h"
#include "Core/KeyedArchive.h"
#include "Core/PictureReader.h"

#include <QDir>
#include <QFileInfo>
#include <QImageWriter>
#include <QLoggingCategory>
#include <QPainter>
#include <QSaveFile>
#include <QTemporaryDir>

#include <poppler-qt6.h>

#include <cmath>
#include <mutex>

PF_REGISTER_CLASS(KZSectionRenderItem)

Q_LOGGING_CATEGORY(lcSection, "plenwick.slideshow.section")

const QString KZSectionRenderItem::kNSCodingTimeline = QStringLiteral("TimelineItem");
// Writer and reader share these archive keys. With a changed string, the value in an existing
// project would no longer be found under its key.
const QString KZSectionRenderItem::kNSCodingAudios = QStringLiteral("Audios");
// Joined to the project folder by both saving and loading, so a new name would make loading look
// past the copies of projects already saved.
const QString KZSectionRenderItem::kAudioFolderName = QStringLiteral("slideshow-audio");

namespace {

// A new segment groups all the pictures of one import.
constexpr uint64_t kTimelineMode = 0;
// Tries at making an import's own PDF folder while another import may be removing the
// shared parent.
constexpr int kFolderAttempts = 5;

// The QVariant is the closure given at registration; it is empty and not used.
void popplerMessage(const QString& message, const QVariant&)
{
    qCWarning(lcSection).noquote() << "PDF:" << message;
}

void routePopplerMessages()
{
    // Poppler keeps one error function for the whole process. The flag lets imports that start
    // together install it once, and the later ones wait until it is in place.
    static std::once_flag once;
    std::call_once(once, [] { Poppler::setDebugErrorFunction(popplerMessage, QVariant()); });
}

// The folder an import expands its PDFs into, of its own so that imports running at once
// cannot remove each other's pages, and removed with everything in it when the import ends.
class PDFFolder {
public:
    // Does not throw when no folder can be made: it logs the reason and leaves m_dir empty, which
    // callers see through isValid().
    PDFFolder()
    {
        // The root is checked before anything is created under it; after a refusal m_parent stays
        // empty too.
        const QString root = FileManagerExtention::tempUsedFileDirectory();
        QString reason;
        if (!pf::Application::ensurePrivateFolder(root, &reason)) {
            qCWarning(lcSection).noquote() << "PDFs are skipped: the work folder is refused:" << reason;
            return;
        }
        m_parent = root + QStringLiteral("/PDFs");
        // Making the parent and then the folder inside it are two steps, and another import's
        // destructor can remove the empty parent in between. QTemporaryDir is then not valid, and
        // the next round makes the parent again.
        for (int attempt = 0; attempt < kFolderAttempts && !m_dir; ++attempt) {
            QDir().mkpath(m_parent);
            auto dir = std::make_unique<QTemporaryDir>(m_parent + QStringLiteral("/import-XXXXXX"));
            if (dir->isValid())
                m_dir = std::move(dir);
        }
        if (!m_dir)
            qCWarning(lcSection).noquote() << "PDFs are skipped: no folder can be made in" << m_parent;
    }
    ~PDFFolder()
    {
        if (!m_dir)
            return;
        // Must come before rmdir: it deletes this import's own folder with the pages in it.
        // QDir::rmdir removes an empty directory and fails on one that still holds another
        // import's folder.
        m_dir.reset();
        // Only when no other import still uses it.
        QDir().rmdir(m_parent);
    }
    // Each object deletes its folder on destruction, so it must have one owner.
    PDFFolder(const PDFFolder&) = delete;
    PDFFolder& operator=(const PDFFolder&) = delete;

    bool isValid() const { return bool(m_dir); }
    QString path() const { return m_dir ? m_dir->path() : QString(); }

private:
    QString m_parent;
    // Empty when no folder could be made; the destructor then leaves the parent alone too.
    std::unique_ptr<QTemporaryDir> m_dir;
};

// QSaveFile writes to a temporary file and puts it at the path on commit(). A return before that
// leaves no half-written TIFF there.
bool writeTiff(const QImage& picture, const QString& path)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The format is named because the writer works on a device and is not to choose by file name.
    QImageWriter writer(&file, "tiff");
    if (!writer.write(picture)) {
        qCWarning(lcSection).noquote() << "cannot write" << path << writer.errorString();
        return false;
    }
    return file.commit();
}

// The pages of the PDF as TIFF pictures in the folder, in page order; none for a document that
// cannot be read or is locked.
QStringList expandPDF(const QString& path, const QString& folder)
{
    // Comes before the load, so that what Poppler reports about a damaged document already reaches
    // the log category.
    routePopplerMessages();
    const std::unique_ptr<Poppler::Document> document = Poppler::Document::load(path);
    if (!document) {
        qCWarning(lcSection).noquote() << "skips" << path << ": it is no PDF that can be read";
        return {};
    }
    // A locked document still loads, but needs a password before its pages can be read.
    if (document->isLocked()) {
        qCWarning(lcSection).noquote() << "skips" << path << ": the PDF is locked";
        return {};
    }
    document->setRenderHint(Poppler::Document::Antialiasing);
    document->setRenderHint(Poppler::Document::TextAntialiasing);
    // The name without its last suffix starts each page's file name: "trip.2.pdf" gives "trip.2".
    const QString name = QFileInfo(path).completeBaseName();
    const int count = document->numPages();
    if (count <= 0)
        qCWarning(lcSection).noquote() << "skips" << path << ": the PDF has no pages";
    QStringList pages;
    // A page that fails is skipped with a warning and the loop goes on, so the result can be
    // shorter than the page count. The log counts pages from 1, Poppler from 0.
    for (int index = 0; index < count; ++index) {
        const std::unique_ptr<Poppler::Page> page = document->page(index);
        // A page is a picture of its size in points: at 72 dpi one point is one pixel.
        const QSizeF size = page ? page->pageSizeF() : QSizeF();
        // Written as a negated test so that a size that is not a number fails as well. A page that
        // could not be opened has the invalid size -1 x -1 and also stops here, which is why page
        // can be used below without another check.
        if (!(size.width() >= 1 && size.height() >= 1)) {
            qCWarning(lcSection).noquote() << "skips page" << index + 1 << "of" << path << ": no size" << size;
            continue;
        }
        // Refused before rendering, as a photo of that size would be.
        if (size.width() * size.height() > double(pf::PictureReader::kMaxPixels)) {
            qCWarning(lcSection).noquote() << "skips page" << index + 1 << "of" << path << ": its" << size.width()
                                           << "x" << size.height() << "pixels are above the picture limit";
            continue;
        }
        // 72 is the resolution across and down. A page of 595 x 842 points comes out at about 595
        // x 842 pixels, close to 501,000 in all.
        const QImage rendered = page->renderToImage(72, 72);
        if (rendered.isNull()) {
            qCWarning(lcSection).noquote() << "skips page" << index + 1 << "of" << path << ": it cannot be drawn";
            continue;
        }
        // The rendering is drawn once more into a picture made for the page's exact size. That
        // size can be fractional while the rendering has whole pixels, so the drawing is fitted to
        // the rect with smooth scaling.
        const QImage picture = ImageHelper::kzImageOf(size, [&](const QRectF& rect) {
            QPainter* painter = pf::GraphicsContext::current();
            painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
            painter->setRenderHint(QPainter::SmoothPixmapTransform);
            painter->drawImage(rect, rendered);
        });
        // The mach time ID follows the document's name because two PDFs of one import can share a
        // base name and both write into this folder.
        const QString file = QDir(folder).filePath(QStringLiteral("%1_%2.tiff").arg(name, KZMachTime::machTimeID()));
        if (picture.isNull() || !writeTiff(picture, file)) {
            qCWarning(lcSection).noquote() << "skips page" << index + 1 << "of" << path << ": it cannot be written";
            continue;
        }
        // Reached after the file was committed, so each path in the result names a finished
        // picture.
        pages.append(file);
    }
    return pages;
}

} // namespace

// Making ------------------------------------------------------------------------------------

KZSectionRenderItem::KZSectionRenderItem()
    : m_oTimeline(KZTimelineItem::timelineOf(kTimelineMode))
{
    installProviders(*m_oTimeline);
}

KZSectionRenderItem::~KZSectionRenderItem() = default;

void KZSectionRenderItem::installProviders(KZTimelineItem& timeline)
{
    // First the draw for styles, then the one for transitions. Both look their pool up at the
    // moment of the draw and hold nothing of this section, so they can outlive it. Without a pool
    // they answer nullopt.
    timeline.setupSlideshow(
        [] {
            const auto pool = KZQuartzPool::quartzPoolOf(KZQuartzPool::kTypeSlideshow);
            return pool ? pool->randomInfoDic() : std::nullopt;
        },
        [] {
            const auto pool = KZQuartzPool::quartzPoolOf(KZQuartzPool::kTypeTransition);
            return pool ? pool->randomInfoDic() : std::nullopt;
        });
}

std::shared_ptr<KZSectionRenderItem> KZSectionRenderItem::itemOf(const QStringList& paths, const StopRequest& stopped)
{
    // The import runs before the section exists, so paths that give no picture cost no timeline.
    const KZTimelineItem::ResourceItems resources = p_resourceItemsOf(paths, stopped);
    if (resources.empty())
        return nullptr;
    auto section = std::make_shared<KZSectionRenderItem>();
    section->oTimeline()->addOutTo(resources);
    return section;
}

void KZSectionRenderItem::add(const QStringList& paths)
{
    const KZTimelineItem::ResourceItems resources = p_resourceItemsOf(paths);
    const std::shared_ptr<KZTimelineItem> timeline = oTimeline();
    if (resources.empty() || !timeline)
        return;
    // Segments are addressed by their SSID, so the first one has to be fetched for its ID before
    // the resources can join it.
    const auto segments = timeline->aryItems();
    if (segments.empty()) {
        qCWarning(lcSection) << "the imported pictures join no segment: the slideshow has none";
        return;
    }
    timeline->addInTo(resources, segments.front()->strSSID());
}

// Import ------------------------------------------------------------------------------------

KZTimelineItem::ResourceItems KZSectionRenderItem::p_resourceItemsOf(
    const QStringList& paths, const StopRequest& stopped)
{
    // Lives until the function returns, because the pages in it are read by the import loop at the
    // end. It is filled when the first PDF is met, so an import of photos alone makes no work
    // folder.
    std::optional<PDFFolder> folder;
    for (const QString& path : paths) {
        if (KZResourceItem::isKindOfPDF(path)) {
            folder.emplace();
            break;
        }
    }

    // Pages take the place of their PDF: a.jpg, b.pdf with two pages, c.jpg becomes a.jpg, page 1,
    // page 2, c.jpg. With no usable folder the PDFs drop out and the photos still go in.
    QStringList expanded;
    for (const QString& path : paths) {
        if (!KZResourceItem::isKindOfPDF(path))
            expanded.append(path);
        else if (folder && folder->isValid())
            expanded += expandPDF(path, folder->path());
    }

    KZTimelineItem::ResourceItems resources;
    const auto pool = KZResourcePool::resourcePoolOfSource(KZSourceTemp, KZResourceImage);
    for (const QString& path : expanded) {
        // Asked in this loop, after the PDFs have been expanded. Stopping keeps the pictures
        // imported so far, and they are returned.
        if (stopped && stopped())
            break;
        if (!KZResourceItem::isKindOfImage(path)) {
            if (!KZResourceItem::isKindOfPDF(path))
                qCWarning(lcSection).noquote() << "skips" << path << ": it is no picture";
            continue;
        }
        // The pool keeps its own link or copy of each picture, so the pages can go afterwards.
        if (auto resource = pool ? pool->addResourceFrom(path, KZResourceItem::itemOf) : nullptr)
            resources.push_back(std::move(resource));
        else
            qCWarning(lcSection).noquote() << "skips" << path << ": it cannot be imported";
    }
    return resources;
}

// Length and music --------------------------------------------------------------------------

float KZSectionRenderItem::duration() const
{
    // The local pointer keeps the timeline alive if another thread replaces it during the call.
    // Without a timeline the length is 0, which also gives no music in tqMovies.
    const std::shared_ptr<KZTimelineItem> timeline = oTimeline();
    return timeline ? timeline->dDuration() : 0.0f;
}

TQMovie::MovieList KZSectionRenderItem::tqMovies() const
{
    const std::optional<AudioItems> audios = aryAudios();
    // Seconds times the time base give the length in time units. The bound of 9.2e18 lies just
    // under the largest signed 64-bit number, about 9.223e18, and the negated comparison also
    // turns away a product that is not a number.
    const float product = float(lm_default_time_base()) * duration();
    // Truncated toward zero; a length that is no number or beyond any time gives no music.
    if (!audios || !(product > 0) || product >= 9.2e18f)
        return {};
    return MediaItem::getTqMovies(*audios, fftime(product));
}

// Project -----------------------------------------------------------------------------------

bool KZSectionRenderItem::saveSourceAtPath(const QString& folder, QString* problem) const
{
    const std::optional<AudioItems> audios = aryAudios();
    if (!audios)
        return true;
    const QString target = QDir(folder).filePath(kAudioFolderName);
    QStringList problems;
    // A failing song does not end the loop: the others are still copied and the reasons are
    // gathered, one to a line. Holes in the list are passed over.
    for (const auto& audio : *audios) {
        QString reason;
        if (audio && !audio->saveSourceAtPath(target, &reason))
            problems.append(reason);
    }
    if (problems.isEmpty())
        return true;
    if (problem)
        *problem = problems.join(QLatin1Char('\n'));
    return false;
}

// Looks in the same subfolder that saveSourceAtPath fills. The items add their own entries to the
// caller's list, which may be null.
void KZSectionRenderItem::loadSourceAtPath(const QString& folder, QStringList* problems)
{
    const std::optional<AudioItems> audios = aryAudios();
    if (!audios)
        return;
    const QString target = QDir(folder).filePath(kAudioFolderName);
    for (const auto& audio : *audios) {
        if (audio)
            audio->loadSourceAtPath(target, problems);
    }
}

// Properties --------------------------------------------------------------------------------

std::shared_ptr<KZTimelineItem> KZSectionRenderItem::oTimeline() const
{
    // Returns a shared pointer made under the lock. The lock is gone once the caller has it, so it
    // does not protect calls on the timeline.
    std::lock_guard guard(m_lock);
    return m_oTimeline;
}

void KZSectionRenderItem::setOTimeline(std::shared_ptr<KZTimelineItem> timeline)
{
    // If this was the last holder of the old timeline, that one is destroyed at the assignment,
    // inside the lock. The mutex is not recursive, so such a destructor must not call back into
    // this section.
    std::lock_guard guard(m_lock);
    m_oTimeline = std::move(timeline);
}

// The list is copied, so changing the result has no effect here until it is given to setAryAudios.
// The items themselves are shared.
std::optional<KZSectionRenderItem::AudioItems> KZSectionRenderItem::aryAudios() const
{
    std::lock_guard guard(m_lock);
    return m_aryAudios;
}

void KZSectionRenderItem::setAryAudios(std::optional<AudioItems> audios)
{
    std::lock_guard guard(m_lock);
    m_aryAudios = std::move(audios);
}

// Archiving ---------------------------------------------------------------------------------

void KZSectionRenderItem::encodeWithCoder(pf::KeyedArchiver& coder) const
{
    // Both values are fetched before encoding starts, so the lock is not held while the coder
    // works through the objects.
    const std::shared_ptr<KZTimelineItem> timeline = oTimeline();
    const std::optional<AudioItems> audios = aryAudios();
    if (timeline)
        coder.encodeValue(pf::Value(pf::ObjectRef(timeline)), kNSCodingTimeline);
    // No list leaves the key out, while an empty list is written as an empty array; reading keeps
    // the two apart.
    if (audios) {
        pf::ValueArray items;
        items.reserve(audios->size());
        for (const auto& audio : *audios)
            items.emplace_back(pf::ObjectRef(audio));
        coder.encodeValue(pf::Value(std::move(items)), kNSCodingAudios);
    }
}

bool KZSectionRenderItem::initWithCoder(pf::KeyedUnarchiver& coder)
{
    // Marks the coder as failed with the class, value and key, and answers false so that callers
    // can return it directly.
    const auto refuse = [&](const QString& key, const pf::Value& value) {
        coder.fail(
            QStringLiteral("%1 refused the value %2 for the key \"%3\"").arg(className(), value.debugString(), key));
        return false;
    };

    // Timeline and songs are read into locals, and the properties are set after the last check. A
    // refused archive leaves the section as it was.
    const pf::Value timelineValue = coder.decodeValue(kNSCodingTimeline);
    if (coder.failed())
        return false;
    auto timeline = timelineValue.toObject<KZTimelineItem>();
    // Every user of a section reads its timeline.
    if (!timeline)
        return refuse(kNSCodingTimeline, timelineValue);

    std::optional<AudioItems> audios;
    if (coder.containsValueForKey(kNSCodingAudios)) {
        const pf::Value value = coder.decodeValue(kNSCodingAudios);
        if (coder.failed())
            return false;
        // Nothing refers to a song of the slideshow: a lost one leaves the others.
        if (!value.isNil()) {
            // Makes an empty list for the unboxing to fill. A stored nil skips this and ends as no
            // list, like a missing key.
            audios.emplace();
            if (pf::unboxObjectList(value, *audios, pf::ListHoles::Drop, className(), kNSCodingAudios)
                != pf::SetResult::Ok)
                return refuse(kNSCodingAudios, value);
        }
    } else if (coder.failed()) {
        return false;
    }

    // A section read back draws styles for new segments as a new one does: without, no
    // segment of a reopened project could be split or added to with new segments.
    installProviders(*timeline);
    // Set after its providers are installed, so a thread that fetches the timeline from here finds
    // it ready to draw styles.
    setOTimeline(std::move(timeline));
    setAryAudios(std::move(audios));
    return true;
}
