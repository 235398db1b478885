/*
 * Scans composition libraries from disk into one pool per type and answers lookups by name or at
 * random. setupOf gets the pool, p_quartzItemsOf walks the library's subfolders, itemOf makes an
 * item or nothing from each property list, and setAryItems stores the finished list once. From
 * then on readers share that constant list and walk it without holding a lock. A pool that has not
 * been set up answers as an empty one.
 */
#include "KZ/Model/Render/KZQuartzPool.h"

#include "KZ/Model/Render/KZQuartzItem.h"
#include "KZ/Model/Render/KZQuartzKeys.h"

#include "Composition/Composition.h"
#include "Core/PropertyList.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLoggingCategory>

#include <random>
#include <utility>

Q_LOGGING_CATEGORY(lcQuartzPool, "plenwick.slideshow.quartzpool")

namespace {

const QString kPoolKeySlideshow = QStringLiteral("Slideshow");
const QString kPoolKeyTransition = QStringLiteral("Transition");
const QString kPoolKeyText = QStringLiteral("Text");

struct Registry {
    // Guards the map alone; each pool protects its own type and list with its own mutex.
    std::mutex lock;
    std::map<QString, std::shared_ptr<KZQuartzPool>> pools;
    // Held through a whole setup, so that two setups of one type cannot both scan and fill it.
    std::mutex setupLock;
};

Registry& registry()
{
    // Made on first use, so it is ready even for a caller that runs during static initialisation.
    static Registry shared;
    return shared;
}

struct RandomState {
    std::mutex lock;
    KZQuartzPool::RandomSource source;
    // The engine changes its state with each draw, so it is used only under the lock above.
    std::mt19937 engine { std::random_device {}() };
};

RandomState& randomState()
{
    static RandomState shared;
    return shared;
}

QString joined(const QString& folder, const QString& name)
{
    return folder + QLatin1Char('/') + name;
}

// The extension is what follows the last dot of the name; a name that only starts with a dot
// has none.
bool hasPlistExtension(const QString& fileName, Qt::CaseSensitivity cs = Qt::CaseSensitive)
{
    // A name without a dot gives -1 and fails the same test. In "set.v2.plist" the last dot is at
    // 6, and "plist" is compared.
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot > 0 && QStringView(fileName).mid(dot + 1).compare(kPlistFileType, cs) == 0;
}

QString withoutExtension(const QString& fileName)
{
    const qsizetype slash = fileName.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    // Without a slash the position is -1, so slash + 1 is where the file name starts either way.
    // "Fade.abc" becomes "Fade", while "a.b/c" stays whole because its dot belongs to the folder.
    return dot > slash + 1 ? fileName.left(dot) : fileName;
}

QString stringOf(const pf::ValueDictionary& dict, const QString& key)
{
    const auto found = dict.find(key);
    return found == dict.end() ? QString() : found->second.toString();
}

double doubleOf(const pf::ValueDictionary& dict, const QString& key)
{
    const auto found = dict.find(key);
    // A missing key reads as 0, so a slideshow list without its bring-in time fails the check in
    // itemOf.
    return found == dict.end() ? 0.0 : found->second.toDouble();
}

// One composition of the folder from its property list; nil, logged, for an entry that cannot
// be used.
std::shared_ptr<KZQuartzItem> itemOf(int64_t type, const QString& folder, const QString& plistName)
{
    const QString plistPath = joined(folder, plistName);
    bool isDictionary = false;
    const pf::ValueDictionary dict = pf::readPropertyListDictionary(plistPath, &isDictionary);
    if (!isDictionary) {
        qCWarning(lcQuartzPool).noquote() << "skipped" << plistPath << "- no property-list dictionary";
        return nullptr;
    }
    // The style timing divides by the middle bring-in time.
    if (type == KZQuartzPool::kTypeSlideshow && !(doubleOf(dict, kQuartzKeyDurationT) > 0)) {
        qCWarning(lcQuartzPool).noquote()
            << "skipped" << plistPath << QStringLiteral("- its \"%1\" is not above 0").arg(kQuartzKeyDurationT);
        return nullptr;
    }

    const QString quartzName = stringOf(dict, kQuartzKeyName);
    const QString indexName = stringOf(dict, kQuartzKeyIndex);
    const QString thumbName = stringOf(dict, kQuartzKeyThumbName);

    // Faults of the composition and of the thumbnail are collected first, so that one warning
    // names them all.
    QStringList damage;
    KZQuartzItem::CompositionRef content;
    if (quartzName.isEmpty())
        damage << QStringLiteral("no \"%1\"").arg(kQuartzKeyName);
    else if (!(content = pf::composition::Composition::compositionWithFile(joined(folder, quartzName))))
        damage << QStringLiteral("the composition \"%1\" does not load").arg(quartzName);
    QImage thumb;
    if (thumbName.isEmpty())
        damage << QStringLiteral("no \"%1\"").arg(kQuartzKeyThumbName);
    else if ((thumb = QImage(joined(folder, thumbName))).isNull())
        damage << QStringLiteral("the thumbnail \"%1\" does not load").arg(thumbName);
    // A damaged library loses the entry, not the application.
    if (!damage.isEmpty()) {
        qCWarning(lcQuartzPool).noquote() << "skipped" << plistPath << "-" << damage.join(QStringLiteral(", "));
        return nullptr;
    }

    // The index composition is optional: a name that does not load is logged, and the item is kept
    // with a null one.
    KZQuartzItem::CompositionRef indexes;
    if (!indexName.isEmpty()) {
        indexes = pf::composition::Composition::compositionWithFile(joined(folder, indexName));
        if (!indexes)
            qCWarning(lcQuartzPool).noquote()
                << plistPath << "- the index composition" << indexName << "does not load; the entry has none";
    }

    const QString name = withoutExtension(quartzName);
    pf::ValueDictionary info = dict;
    info[kQuartzKeyName] = name;
    // The thumbnail goes into the dictionary before it is moved into the item further down; the
    // other order would store an emptied image here.
    info[kQuartzKeyThumbName] = thumb;

    auto item = std::make_shared<KZQuartzItem>();
    item->setEnType(type);
    item->setOContent(std::move(content));
    item->setOIndexes(std::move(indexes));
    item->setStrName(name);
    item->setImgThumb(std::move(thumb));
    item->setDicInfo(std::move(info));
    return item;
}

} // namespace

KZQuartzPool::KZQuartzPool() = default;
KZQuartzPool::~KZQuartzPool() = default;

QString KZQuartzPool::p_quartzKey(int64_t type)
{
    switch (type) {
    case kTypeSlideshow:
        return kPoolKeySlideshow;
    case kTypeTransition:
        return kPoolKeyTransition;
    case kTypeText:
        return kPoolKeyText;
    // An unknown type gets a null key, which quartzPoolOf refuses before it touches the registry.
    default:
        return {};
    }
}

std::shared_ptr<KZQuartzPool> KZQuartzPool::quartzPoolOf(int64_t type)
{
    const QString key = p_quartzKey(type);
    if (key.isNull()) {
        qCWarning(lcQuartzPool) << "wrong para: no composition pool of type" << type;
        return nullptr;
    }
    Registry& shared = registry();
    std::lock_guard lock(shared.lock);
    // Looking up a new key inserts a null pointer, which is filled below under the same lock, so
    // callers asking at once get the same pool.
    std::shared_ptr<KZQuartzPool>& pool = shared.pools[key];
    if (!pool) {
        pool = std::make_shared<KZQuartzPool>();
        // Done before the registry lock is released, so no other caller sees the pool without its
        // type.
        pool->setEnType(type);
    }
    return pool;
}

void KZQuartzPool::setupOf(const QString& folder, int64_t type)
{
    const std::shared_ptr<KZQuartzPool> pool = quartzPoolOf(type);
    if (!pool)
        return;
    // Taken before the emptiness test, so a second caller waits and then finds the items. The one
    // lock serves all types, so setups of different types also run one after another.
    std::lock_guard setup(registry().setupLock);
    // A library is scanned at most once per process.
    if (!pool->itemsSnapshot()->empty())
        return;
    const std::vector<std::shared_ptr<KZQuartzItem>> made = p_quartzItemsOf(type, folder);
    // An empty result is not stored, so a later call for this type scans again, perhaps with
    // another folder.
    if (!made.empty())
        pool->setAryItems(Items(made.begin(), made.end()));
}

std::vector<std::shared_ptr<KZQuartzItem>> KZQuartzPool::p_quartzItemsOf(int64_t type, const QString& folder)
{
    std::vector<std::shared_ptr<KZQuartzItem>> items;
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        qCWarning(lcQuartzPool).noquote()
            << "no composition library folder at" << (folder.isEmpty() ? QStringLiteral("(none)") : folder);
        return items;
    }
    const QDir library(folder);
    // Sorting by name, here and for the files below, keeps the item order independent of the file
    // system's.
    const QStringList entries
        = library.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& entry : entries) {
        const QString sub = joined(folder, entry);
        // A file at the top of the library lists nothing.
        if (!QFileInfo(sub).isDir())
            continue;
        // Only files directly in a subfolder are read; folders nested deeper are not entered.
        for (const QString& file : QDir(sub).entryList(QDir::Files | QDir::Hidden, QDir::Name)) {
            if (!hasPlistExtension(file)) {
                if (hasPlistExtension(file, Qt::CaseInsensitive))
                    qCWarning(lcQuartzPool).noquote() << "not read:" << joined(sub, file)
                                                      << "- a composition's list ends exactly in" << kPlistFileType;
                continue;
            }
            // A list that cannot be used yields nil and the scan goes on with the next file.
            if (auto item = itemOf(type, sub, file))
                items.push_back(std::move(item));
        }
    }
    if (items.empty())
        qCWarning(lcQuartzPool).noquote() << "the composition library" << folder << "holds no composition";
    return items;
}

int64_t KZQuartzPool::enType() const
{
    std::lock_guard lock(m_lock);
    return m_enType;
}

void KZQuartzPool::setEnType(int64_t type)
{
    std::lock_guard lock(m_lock);
    m_enType = type;
}

KZQuartzPool::Items KZQuartzPool::aryItems() const
{
    // Copies the list of pointers; the items themselves stay shared.
    return *itemsSnapshot();
}

std::shared_ptr<const KZQuartzPool::Items> KZQuartzPool::itemsSnapshot() const
{
    // A shared empty list stands in for a missing one, so callers can dereference the result
    // without a null test.
    static const auto none = std::make_shared<const Items>();
    std::lock_guard lock(m_lock);
    return m_aryItems ? m_aryItems : none;
}

void KZQuartzPool::setAryItems(Items items)
{
    std::lock_guard lock(m_lock);
    // Everyone who looked an item up keeps it, so the list is never replaced.
    if (m_aryItems) {
        qCWarning(lcQuartzPool) << "the composition pool of type" << m_enType << "keeps the items it has";
        return;
    }
    // An empty list leaves the pool unfilled, so a later call can still store items.
    if (!items.empty())
        m_aryItems = std::make_shared<const Items>(std::move(items));
}

QStringList KZQuartzPool::quartzNames() const
{
    QStringList names;
    // The loop relies on the pool to keep the list alive, as the snapshot pointer is only a
    // temporary. That holds because setAryItems never replaces a stored list.
    for (const auto& item : *itemsSnapshot())
        names.append(item->strName());
    return names;
}

std::shared_ptr<const KZQuartzItem> KZQuartzPool::quartzOf(const QString& name) const
{
    // Names are compared in exact case and are not made unique; of two equal names the one scanned
    // first answers.
    for (const auto& item : *itemsSnapshot()) {
        if (item->strName() == name)
            return item;
    }
    return nullptr;
}

std::optional<pf::ValueDictionary> KZQuartzPool::infoDicOf(const QString& name) const
{
    if (const auto item = quartzOf(name))
        return item->dicInfo();
    // No value means an unknown name, which a caller can tell apart from an item whose dictionary
    // is empty.
    return std::nullopt;
}

std::optional<pf::ValueDictionary> KZQuartzPool::randomInfoDic() const
{
    const QStringList names = quartzNames();
    if (names.isEmpty())
        return std::nullopt;
    // The empty case has returned above, so the remainder never divides by 0. With 3 names a draw
    // of 7 picks index 1.
    const uint32_t index = nextRandom() % uint32_t(names.size());
    return infoDicOf(names.at(qsizetype(index)));
}

void KZQuartzPool::setRandomSource(RandomSource source)
{
    RandomState& state = randomState();
    std::lock_guard lock(state.lock);
    // Storing an empty source brings the built-in engine back.
    state.source = std::move(source);
}

uint32_t KZQuartzPool::nextRandom()
{
    RandomState& state = randomState();
    RandomSource source;
    {
        std::lock_guard lock(state.lock);
        if (!state.source)
            return uint32_t(state.engine());
        source = state.source;
    }
    // The source is called after the lock is released, so it may itself call nextRandom or
    // setRandomSource without a deadlock.
    return source();
}

void KZQuartzPool::resetForTesting()
{
    Registry& shared = registry();
    std::lock_guard lock(shared.lock);
    // Pools that callers still hold live on, but the next quartzPoolOf makes a new, empty one.
    shared.pools.clear();
}

KZQuartzPool::ScopedPoolsForTesting::ScopedPoolsForTesting()
{
    Registry& shared = registry();
    std::lock_guard lock(shared.lock);
    // The swap sets the current pools aside, to be put back by the destructor. Nested scopes must
    // therefore end in reverse order.
    m_saved.swap(shared.pools);
}

KZQuartzPool::ScopedPoolsForTesting::~ScopedPoolsForTesting()
{
    Registry& shared = registry();
    std::lock_guard lock(shared.lock);
    // Pools made within the scope move into the member and are let go with this object, after the
    // lock is released.
    shared.pools.swap(m_saved);
}
