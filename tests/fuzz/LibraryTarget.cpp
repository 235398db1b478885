// Fuzz target: the property-list reader and the library files the application reads at launch:
// one entry of the slideshow styles or the transitions (its list, composition or index
// composition replaced by the input) scanned as the library is and drawn once at a small size
// with photos and a background, or a menu template read as the template library reads it.
#include "FuzzTarget.h"
#include "LibraryInput.h"

#include "KZ/Model/Render/KZIndexesRender.h"
#include "KZ/Model/Render/KZQuartzItem.h"
#include "KZ/Model/Render/KZQuartzPool.h"
#include "KZ/Model/Render/KZSlideshowRender.h"
#include "KZ/Model/Render/KZTransitionRender.h"

#include "Composition/Composition.h"
#include "Core/Application.h"
#include "Core/PropertyList.h"
#include "DVDLibrary/DVDLibraryResource.h"
#include "DVDLibrary/DVDMenu.h"
#include "DVDLibrary/DVDMenuItem.h"

#include <QDir>
#include <QFile>
#include <QPainter>

#include <map>

using namespace libraryinput;

namespace {

const QSizeF kSize(96, 64);

// One entry of a library, copied so that it sits alone in a library folder. A scan of that folder
// then meets this entry and no other, which keeps a run short and ties its outcome to the replaced
// file.
struct Entry {
    // The library folder holding only this entry, and the entry's own folder.
    QString library;
    QString folder;
    QString name;
};

// Filled once by LLVMFuzzerInitialize and only read by the runs after it.
std::vector<Entry> g_styles;
std::vector<Entry> g_transitions;
QString g_templates;
std::vector<pf::image::Image> g_photos;

// Copies the files directly inside a folder, hidden ones included, but not its subfolders.
// QFile::copy does not overwrite, so a file already present at the target makes this return false.
bool copyFolder(const QString& from, const QString& to)
{
    if (!QDir().mkpath(to))
        return false;
    for (const QString& name : QDir(from).entryList(QDir::Files | QDir::Hidden, QDir::Name))
        if (!QFile::copy(QDir(from).filePath(name), QDir(to).filePath(name)))
            return false;
    return true;
}

// Every entry of the library in a library folder of its own.
std::vector<Entry> libraryCopy(const QString& library, const QString& under)
{
    std::vector<Entry> copies;
    for (const QString& name : entries(library)) {
        // The number keeps the copies apart: entries "A" and "B" become under/0/A and under/1/B.
        Entry entry { QDir(under).filePath(QString::number(copies.size())), {}, name };
        entry.folder = QDir(entry.library).filePath(name);
        if (copyFolder(QDir(library).filePath(name), entry.folder))
            copies.push_back(entry);
    }
    return copies;
}

pf::image::Image picture(const QColor& color)
{
    QImage image(48, 32, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    // The painter is a temporary that ends with this statement, so painting is finished before the
    // image is handed on. White covers the top left quarter, 24 by 16 of 48 by 32, so the picture
    // is not one flat colour.
    QPainter(&image).fillRect(QRect(0, 0, 24, 16), Qt::white);
    return pf::image::Image::fromQImage(image);
}

// Renders the frame and drops the result, as only the work of rendering matters here. A null frame
// is skipped.
void draw(const pf::image::Image& frame)
{
    if (!frame.isNull())
        frame.render(QRectF(QPointF(0, 0), kSize));
}

// Scans the library folder and takes each style found through its information, its slideshow and
// its indexes. A composition that gives no render is passed over, and the indexes are still tried,
// since they come from a separate file.
void drawStyles(const QString& library)
{
    for (const auto& item : KZQuartzPool::p_quartzItemsOf(KZQuartzPool::kTypeSlideshow, library)) {
        item->dicInfo();
        if (auto render = KZSlideshowRender::initWithSize(kSize, item->strName(), item->oContent())) {
            QVariantList images;
            for (const auto& photo : g_photos)
                images << QVariantMap { { QStringLiteral("Image"), QVariant::fromValue(photo) } };
            render->updateImages(images);
            render->updateBackground(g_photos.front());
            // The start, the middle and the end of the slideshow.
            for (const float time : { 0.0f, 0.5f, 1.0f })
                draw(render->snapshotCIImageAt(time));
        }
        if (auto indexes = KZIndexesRender::initWithSize(kSize, item->strName(), item->oIndexes()))
            indexes->indexSetAt(0.5f, g_photos.size());
    }
}

void drawTransitions(const QString& library)
{
    for (const auto& item : KZQuartzPool::p_quartzItemsOf(KZQuartzPool::kTypeTransition, library)) {
        item->dicInfo();
        if (auto render = KZTransitionRender::initWithSize(kSize, item->strName(), item->oContent())) {
            // Both pictures and the background are set before the first snapshot; indexes 0 to 2
            // rely on the four photos made at start.
            render->updateImageA(g_photos[0]);
            render->updateImageB(g_photos[1]);
            render->updateBackground(g_photos[2]);
            for (const float time : { 0.0f, 0.5f, 1.0f })
                draw(render->snapshotCIImageAt(time));
        }
    }
}

// Loads the templates and asks each menu for its background and each DVDMenuItem for its frame,
// discarding the results; objects of another type are skipped by the cast.
void readTemplates()
{
    DVDLibraryResource library;
    library.loadMenuResourceTemplate(g_templates);
    for (const auto& menu : library.menus()) {
        menu->backgroundResource();
        for (const auto& object : menu->items())
            if (auto item = std::dynamic_pointer_cast<DVDMenuItem>(object))
                item->frame();
    }
}

// Replaces one file of a library entry for one run and puts it back after.
class Replaced {
public:
    Replaced(QString path, const uint8_t* data, size_t size)
        : m_path(std::move(path))
    {
        QFile file(m_path);
        // The old content must be read first, because writeBytes truncates the file.
        if (file.open(QIODevice::ReadOnly))
            m_kept = file.readAll();
        fuzzsupport::writeBytes(m_path, data, size);
    }
    // Putting the content back lets the next input start from the same library, so a finding
    // depends on one input and not on those before it.
    ~Replaced() { fuzzsupport::writeBytes(m_path, m_kept); }

private:
    QString m_path;
    QByteArray m_kept;
};

// Builds the path from the entry's name: for an entry "Fade", StyleIndexes gives "Fade Index.qtz",
// the two compositions give "Fade.qtz" and both lists fall to the default, "Fade.plist".
QString fileOf(const Entry& entry, Kind kind)
{
    switch (kind) {
    case StyleComposition:
    case TransitionComposition:
        return QDir(entry.folder).filePath(entry.name + QStringLiteral(".qtz"));
    case StyleIndexes:
        return QDir(entry.folder).filePath(entry.name + QStringLiteral(" Index.qtz"));
    default:
        return QDir(entry.folder).filePath(entry.name + QStringLiteral(".plist"));
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // The application comes first, as the resource path is asked of it afterwards.
    fuzzsupport::startApplication(argc, argv);
    const QString resources = pf::Application::resourcesPath();
    const QString scratch = fuzzsupport::scratchFolder();
    g_styles = libraryCopy(QDir(resources).filePath(kSlideshowLibrary), scratch + QStringLiteral("/styles"));
    g_transitions = libraryCopy(QDir(resources).filePath(kTransitionLibrary), scratch + QStringLiteral("/transitions"));
    g_templates = scratch + QStringLiteral("/templates");
    for (const char* folder : { "buttons", "frames", "backgrounds" })
        copyFolder(QDir(resources).filePath(kMenuTemplates + QLatin1Char('/') + QLatin1String(folder)),
            g_templates + QLatin1Char('/') + QLatin1String(folder));
    // The menus folder is created but left without the library's own menus, so the input is the
    // one menu file there; writeBytes does not create folders itself.
    QDir().mkpath(g_templates + QStringLiteral("/menus"));
    for (const QColor& color : { QColor(Qt::red), QColor(Qt::green), QColor(Qt::blue), QColor(Qt::gray) })
        g_photos.push_back(picture(color));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Two bytes are the header; an input of exactly two goes on with empty content.
    if (size < 2)
        return 0;
    // KindCount is 7, so every byte value maps to a kind: 9 gives 2, StyleComposition.
    const auto kind = Kind(data[0] % KindCount);
    const uint8_t which = data[1];
    data += 2;
    size -= 2;
    switch (kind) {
    case PropertyList: {
        QString error;
        // fromRawData does not copy, so the array is valid only while the fuzzer's buffer is,
        // which covers this call.
        const pf::Value value = pf::propertyListFromData(
            QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size)), &error);
        bool ok = false;
        const pf::ValueDictionary& dictionary = value.toDictionary(&ok);
        // A list whose top level is not a dictionary parses but makes no composition.
        if (ok)
            pf::composition::Composition::compositionWithDictionary(dictionary, &error);
        break;
    }
    case StyleList:
    case StyleComposition:
    case StyleIndexes:
        // The check also keeps the modulo below from dividing by zero.
        if (!g_styles.empty()) {
            // With 5 styles, a second byte of 12 picks index 2.
            const Entry& entry = g_styles[which % g_styles.size()];
            // Declared before the drawing and in the same block, so the original file returns only
            // once drawing is over.
            Replaced replaced(fileOf(entry, kind), data, size);
            drawStyles(entry.library);
        }
        break;
    case TransitionList:
    case TransitionComposition:
        if (!g_transitions.empty()) {
            const Entry& entry = g_transitions[which % g_transitions.size()];
            Replaced replaced(fileOf(entry, kind), data, size);
            drawTransitions(entry.library);
        }
        break;
    default: {
        // Only MenuTemplate reaches this. Each run overwrites the same file, so nothing has to be
        // restored.
        const QString path = g_templates + QStringLiteral("/menus/Fuzz-0.plist");
        fuzzsupport::writeBytes(path, data, size);
        readTemplates();
        break;
    }
    }
    return 0;
}
