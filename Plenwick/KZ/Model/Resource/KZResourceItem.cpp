/*
 * Describes one pool resource by type, ID, hash and info, and opens its preview and source objects
 * on request. What differs between types lives in one process-wide set of callback tables, which
 * give the paths, read the info and open the objects; a type must be set up there before itemOf or
 * a load can yield anything. New and archived items pass the same check of type, ID and hash.
 * Type, hash and info are read without a lock and stay fixed once an item is in use, while the ID
 * and the loaded objects change under the item's lock.
 */
#include "KZ/Model/Resource/KZResourceItem.h"

#include "KZ/Model/Resource/KZResourcePool.h"

#include "AppExtention/Function/FileManagerExtention.h"

#include "Core/ClassRegistry.h"
#include "Core/KeyedArchive.h"
#include "Core/LockedProperty.h"

#include <QFileInfo>
#include <QLoggingCategory>

#include <array>
#include <utility>

Q_DECLARE_LOGGING_CATEGORY(lcResource)

const QString KZResourceItem::kInfoName = QStringLiteral("Name");
const QString KZResourceItem::kInfoFormat = QStringLiteral("Format");
const QString KZResourceItem::kInfoThumbnail = QStringLiteral("Thumbnail");
const QString KZResourceItem::kInfoResolution = QStringLiteral("Resolution");
const QString KZResourceItem::kInfoDuration = QStringLiteral("Duration");

namespace {

const QString kCodingType = QStringLiteral("kNSCodingType");
const QString kCodingResourceID = QStringLiteral("kNSCodingResourceID");
const QString kCodingHashID = QStringLiteral("kNSCodingHashID");
const QString kCodingInfo = QStringLiteral("kNSCodingInfo");

constexpr int64_t kTypeCount = 3;

// Four slots by type, as the tables are laid out; only the first three are ever addressed.
struct Strategies {
    // Guards all four tables. Callbacks are copied out under it and called after it is released,
    // so a callback may itself use the tables.
    std::mutex lock;
    std::array<KZResourceItem::PathMap, 4> previewPaths;
    std::array<KZResourceItem::PathMap, 4> sourcePaths;
    std::array<KZResourceItem::Preprocess, 4> preprocesses;
    std::array<KZResourceItem::Initiation, 4> initiations;

    // A type that was never set up still has callable entries: its paths are empty, its info is
    // absent and its objects are null, so itemOf gives nil and a load opens nothing.
    Strategies()
    {
        previewPaths.fill([](const QString&) { return QString(); });
        sourcePaths.fill([](const QString&) { return QString(); });
        preprocesses.fill([](const QString&) { return std::optional<pf::ValueDictionary>(); });
        initiations.fill([](const QString&) { return KZResourceItem::ResourceObject(); });
    }
};

Strategies& strategies()
{
    // Built on first use, so set-up code may run during static initialisation without depending on
    // the order of source files.
    static Strategies shared;
    return shared;
}

bool validType(int64_t type)
{
    // The range is tested while the type is still signed, because a negative one cast to size_t
    // would index far outside the arrays. Type 3 has a slot but is refused as well.
    if (type >= 0 && type < kTypeCount)
        return true;
    qCWarning(lcResource) << "wrong type:" << type;
    return false;
}

template <class Block> void setSlot(std::array<Block, 4>& table, const Block& block, int64_t type)
{
    if (!validType(type))
        return;
    Strategies& shared = strategies();
    std::lock_guard guard(shared.lock);
    table[size_t(type)] = block;
}

template <class Block> Block slotOf(const std::array<Block, 4>& table, int64_t type)
{
    // An unknown type gives an empty callback, and a setter may have stored an empty one too, so
    // callers test the result before calling it; calling an empty std::function throws.
    if (!validType(type))
        return {};
    Strategies& shared = strategies();
    std::lock_guard guard(shared.lock);
    return table[size_t(type)];
}

// Why an ID, hash and type cannot make an item; null when they can.
QString problemOf(int64_t type, const QString& resourceID, const QString& hashID)
{
    if (type < 0 || type >= kTypeCount)
        return QStringLiteral("the type %1 is not known").arg(type);
    if (!KZResourcePool::p_validateID(resourceID))
        return QStringLiteral("the resource ID \"%1\" is not valid").arg(resourceID);
    if (KZResourcePool::p_hashKeyOf(resourceID) != hashID)
        return QStringLiteral("the hash ID \"%1\" is not the resource's").arg(hashID);
    // The second character of an ID is its type key, so an ID of one type cannot make an item of
    // another even when its hash matches.
    if (resourceID.mid(1, 1) != KZResourcePool::p_resourceKey(type))
        return QStringLiteral("the resource ID \"%1\" is not of type %2").arg(resourceID).arg(type);
    return {};
}

} // namespace

// Registers the class during static initialisation, so archives can name it before any item has
// been made.
const bool KZResourceItem::s_registered = KZResourceItem::registerWithArchives();

bool KZResourceItem::registerWithArchives()
{
    // The factory makes a blank item, which has no valid ID or hash until initWithCoder fills it.
    return pf::ClassRegistry::shared().add(pf::ClassRegistry::chainOf<KZResourceItem>(),
        [] { return std::static_pointer_cast<pf::Object>(std::make_shared<KZResourceItem>(Passkey())); });
}

KZResourceItem::KZResourceItem(Passkey) { }
KZResourceItem::~KZResourceItem() = default;

std::shared_ptr<KZResourceItem> KZResourceItem::init()
{
    qCWarning(lcResource) << "Use Class Method";
    return nullptr;
}

std::shared_ptr<KZResourceItem> KZResourceItem::itemOf(
    int64_t type, const QString& resourceID, const QString& hashID, const QString& path)
{
    const Preprocess preprocess = preprocessFor(type);
    if (!preprocess)
        return nullptr;
    // The path serves only to obtain the info. The item does not keep it and later finds its files
    // through its resource ID.
    const std::optional<pf::ValueDictionary> info = preprocess(path);
    if (!info)
        return nullptr;
    return initWithType(type, resourceID, hashID, *info);
}

std::shared_ptr<KZResourceItem> KZResourceItem::initWithType(
    int64_t type, const QString& resourceID, const QString& hashID, const pf::ValueDictionary& info)
{
    const QString problem = problemOf(type, resourceID, hashID);
    if (!problem.isNull()) {
        qCWarning(lcResource).noquote() << "wrong paras:" << problem;
        return nullptr;
    }
    auto item = std::make_shared<KZResourceItem>(Passkey());
    item->m_type = type;
    item->m_resourceID = resourceID;
    item->m_hashID = hashID;
    item->m_info = info;
    return item;
}

bool KZResourceItem::isEqual(const pf::ObjectRef& other) const
{
    if (other.get() == this)
        return true;
    const auto item = std::dynamic_pointer_cast<KZResourceItem>(other);
    // The resource ID is left out because updateResourceID may change it, while type and hash stay
    // the same.
    return item && item->m_type == m_type && item->m_hashID == m_hashID;
}

void KZResourceItem::updateResourceID(const QString& resourceID)
{
    // The design's test is "contains the hash"; a valid ID whose tail is the hash is that test
    // made exact, so the folder the item resolves to stays its own.
    if (resourceID.isEmpty() || !problemOf(m_type, resourceID, m_hashID).isNull())
        return;
    // The test above needs only the fixed type and hash, so the lock covers just the assignment.
    // Objects already loaded stay; the new ID counts from the next path lookup on.
    std::lock_guard guard(m_lock);
    m_resourceID = resourceID;
}

PF_LOCKED_GETTER(KZResourceItem, QString, strResourceID, m_resourceID)

KZResourceItem::ResourceObject KZResourceItem::oResourcePreview() const
{
    std::lock_guard guard(m_lock);
    return m_preview.object;
}

KZResourceItem::ResourceObject KZResourceItem::oResourceSource() const
{
    std::lock_guard guard(m_lock);
    return m_source.object;
}

bool KZResourceItem::bLoadPreview() const
{
    std::lock_guard guard(m_lock);
    return m_preview.wanted;
}

bool KZResourceItem::bLoadSource() const
{
    std::lock_guard guard(m_lock);
    return m_source.wanted;
}

void KZResourceItem::setBLoadPreview(bool load)
{
    setLoad(&KZResourceItem::m_preview, load, true);
}

void KZResourceItem::setBLoadSource(bool load)
{
    setLoad(&KZResourceItem::m_source, load, false);
}

void KZResourceItem::setLoad(Slot KZResourceItem::*slot, bool load, bool preview)
{
    // Held for the whole change, so two threads cannot open the same object twice or finish in the
    // wrong order. The field lock is taken only for short moments inside it, which keeps the
    // getters from waiting while a file is opened, and the path lookups below need that lock
    // themselves.
    std::lock_guard loadGuard(m_loadLock);
    {
        std::lock_guard guard(m_lock);
        if ((this->*slot).wanted == load)
            return;
    }
    ResourceObject object;
    // When unloading, the object stays null, and the exchange below puts that null in the slot.
    if (load) {
        const QString path = preview ? previewPath() : sourcePath();
        const Initiation initiation = initiationFor(m_type);
        // The pool's folder is ours; a link below it, to the resource's folder or file, would
        // open what it points at.
        const QString pool = QFileInfo(KZResourcePool::resourceDirOf(strResourceID())).path();
        const QString link = path.isEmpty() ? QString() : FileManagerExtention::symbolicLinkBelow(pool, path);
        if (!link.isNull())
            qCWarning(lcResource).noquote() << "not opening" << strResourceID() << ":" << link << "is a symbolic link";
        else if (!path.isEmpty() && initiation)
            object = initiation(path);
    }
    ResourceObject released;
    {
        // The wish is recorded even when nothing could be opened, so bLoadPreview can be true
        // beside a null object. Asking for true again then returns early; a new attempt takes a
        // false first.
        std::lock_guard guard(m_lock);
        (this->*slot).wanted = load;
        released = std::exchange((this->*slot).object, std::move(object));
    }
    // The released object goes here, outside the lock; whoever still holds it keeps it.
}

QString KZResourceItem::previewPath() const
{
    // The path is worked out anew from the current ID on each call. It is empty when the ID has no
    // folder or the type has no map, which setLoad takes as nothing to open.
    const QString dir = KZResourcePool::resourceDirOf(strResourceID());
    const PathMap map = pathMapPreviewFor(m_type);
    return dir.isEmpty() || !map ? QString() : map(dir);
}

QString KZResourceItem::sourcePath() const
{
    const QString dir = KZResourcePool::resourceDirOf(strResourceID());
    const PathMap map = pathMapSourceFor(m_type);
    return dir.isEmpty() || !map ? QString() : map(dir);
}

pf::Value KZResourceItem::infoValue(const QString& key) const
{
    const auto found = m_info.find(key);
    return found == m_info.end() ? pf::Value() : found->second;
}

pf::Value KZResourceItem::infoValueOf(int64_t type, const QString& key) const
{
    // An item of type 1 asked for a key of type 2 answers nil even if its info holds that key.
    return m_type == type ? infoValue(key) : pf::Value();
}

void KZResourceItem::setUpPathMapPreview(const PathMap& preview, const PathMap& source, int64_t type)
{
    if (!validType(type))
        return;
    // Both maps are replaced under one lock, so two set-ups running at once cannot leave the
    // preview map of one beside the source map of the other.
    Strategies& shared = strategies();
    std::lock_guard guard(shared.lock);
    shared.previewPaths[size_t(type)] = preview;
    shared.sourcePaths[size_t(type)] = source;
}

void KZResourceItem::setUpPreprocess(const Preprocess& preprocess, int64_t type)
{
    // Only a reference to the table is taken here; setSlot takes the lock before it writes.
    setSlot(strategies().preprocesses, preprocess, type);
}

void KZResourceItem::setUpInitiation(const Initiation& initiation, int64_t type)
{
    setSlot(strategies().initiations, initiation, type);
}

KZResourceItem::PathMap KZResourceItem::pathMapPreviewFor(int64_t type)
{
    return slotOf(strategies().previewPaths, type);
}

KZResourceItem::PathMap KZResourceItem::pathMapSourceFor(int64_t type)
{
    return slotOf(strategies().sourcePaths, type);
}

KZResourceItem::Preprocess KZResourceItem::preprocessFor(int64_t type)
{
    return slotOf(strategies().preprocesses, type);
}

KZResourceItem::Initiation KZResourceItem::initiationFor(int64_t type)
{
    return slotOf(strategies().initiations, type);
}

void KZResourceItem::encodeWithCoder(pf::KeyedArchiver& coder) const
{
    // The load flags and the opened objects are not archived, only what is needed to find and open
    // them again.
    coder.encodeInt64(m_type, kCodingType);
    coder.encodeValue(strResourceID(), kCodingResourceID);
    coder.encodeValue(m_hashID, kCodingHashID);
    coder.encodeValue(pf::Value(m_info), kCodingInfo);
}

bool KZResourceItem::initWithCoder(pf::KeyedUnarchiver& coder)
{
    const pf::Value type = coder.decodeValue(kCodingType);
    // A real number is refused rather than cut to a whole one: 1.5 would otherwise pass as type 1.
    bool typeOk = type.isNumber() && type.kind() != pf::Value::Kind::Float && type.kind() != pf::Value::Kind::Double;
    bool idOk = false;
    bool hashOk = false;
    bool infoOk = false;
    const QString resourceID = coder.decodeValue(kCodingResourceID).toString(&idOk);
    const QString hashID = coder.decodeValue(kCodingHashID).toString(&hashOk);
    const pf::Value info = coder.decodeValue(kCodingInfo);
    const pf::ValueDictionary& dictionary = info.toDictionary(&infoOk);
    // A failure of the coder itself is answered first, so its own message is not replaced by one
    // about the values read after it.
    if (coder.failed())
        return false;
    QString problem;
    if (!typeOk)
        problem = QStringLiteral("no resource type");
    else if (!idOk || !hashOk)
        problem = QStringLiteral("no resource or hash ID");
    else if (!infoOk)
        problem = QStringLiteral("no info dictionary");
    else
        problem = problemOf(type.toInt64(), resourceID, hashID);
    // The ID leads to a folder on disk, so an archived one must pass the same check as a new one.
    if (!problem.isNull()) {
        coder.fail(QStringLiteral("KZResourceItem: %1").arg(problem));
        return false;
    }
    // Fields are set only after every check, so a refused archive leaves the item as it was. Type,
    // hash and info are written outside the lock, so decoding has to finish before other threads
    // get the item.
    m_type = type.toInt64();
    m_hashID = hashID;
    m_info = dictionary;
    std::lock_guard guard(m_lock);
    m_resourceID = resourceID;
    return true;
}
