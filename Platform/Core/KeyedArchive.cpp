/*
 * Turns a tree of values and objects into a property list laid out as a keyed archive, and reads
 * such a list back. Both directions rest on one flat array of entries in which values name each
 * other by index; index 0 holds "$null" and stands for nil. Objects write and read their own
 * fields through the coder that is passed to them, and a stack of scopes decides which dictionary
 * those calls touch. Writing runs from the encode calls to finishing and then output, after which
 * further encode calls are ignored. Reading checks the outer layout in the constructor and then
 * decodes entries as they are asked for, keeping each result by index so that shared and cyclic
 * references meet the same object. The first failure on either side stops the work, and PNG bytes
 * are shared between reading and writing through one process-wide cache.
 */
#include "Core/KeyedArchive.h"

#include "Core/ClassRegistry.h"
#include "Core/GeometryText.h"
#include "Core/Log.h"
#include "Core/Object.h"
#include "Core/PlistBuilder.h"
#include "Core/PropertyList.h"
#include "Core/StreamDigest.h"

#include <QBuffer>
#include <QCache>
#include <QHash>

#include <plist/plist.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

Q_LOGGING_CATEGORY(lcArchive, "plenwick.archive")

namespace pf {

namespace {

const char* const kNull = "$null";
const char* const kClass = "$class";

// Red, green, blue and alpha parted by single spaces. Reading an NSColor splits on the same space
// and takes the parts in this order, so the two must change together.
QString colorText(const QColor& c)
{
    return QStringLiteral("%1 %2 %3 %4")
        .arg(shortestNumber(c.redF()), shortestNumber(c.greenF()), shortestNumber(c.blueF()),
            shortestNumber(c.alphaF()));
}

// PNG bytes by the picture's content key (which changes whenever the picture does): a project's
// thumbnails are encoded once, not on every save. Bounded by bytes; the oldest go first.
class PngCache {
public:
    static PngCache& shared()
    {
        static PngCache cache;
        return cache;
    }

    // The bytes are copied out while the lock is held. The pointer from QCache belongs to the
    // cache, and an insert on another thread could delete it as soon as the lock is released.
    std::optional<QByteArray> find(qint64 key)
    {
        std::lock_guard guard(m_lock);
        if (const QByteArray* png = m_cache.object(key))
            return *png;
        return std::nullopt;
    }

    void insert(qint64 key, const QByteArray& png)
    {
        // The limit is a quarter of 128 MiB, so a PNG above 32 MiB is not kept and is encoded
        // again at each save. Without this, one huge picture could push out most of the smaller
        // ones.
        if (png.size() > kMaxBytes / 4)
            return;
        std::lock_guard guard(m_lock);
        // The cache takes ownership of the new array and deletes it on eviction or replacement.
        // Its byte size is passed as the cost, which is what makes kMaxBytes a limit in bytes and
        // not in entries.
        m_cache.insert(key, new QByteArray(png), qsizetype(png.size()));
    }

private:
    static constexpr qsizetype kMaxBytes = 128 << 20;
    std::mutex m_lock;
    QCache<qint64, QByteArray> m_cache { kMaxBytes };
};

// Gives the PNG form of a picture, from the cache when its key is known, or nothing when Qt cannot
// encode it. Encoding happens outside the cache's lock, so two threads may encode the same picture
// at once; the later insert then replaces the earlier one with equal content.
std::optional<QByteArray> pngOf(const QImage& image)
{
    if (auto cached = PngCache::shared().find(image.cacheKey()))
        return cached;
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        return std::nullopt;
    PngCache::shared().insert(image.cacheKey(), png);
    return png;
}

// An array's items in order, walked once (libplist finds an item by index from the start).
std::vector<plist_t> itemsOf(plist_t array)
{
    std::vector<plist_t> items;
    items.reserve(plist_array_get_size(array));
    plist_array_iter iter = nullptr;
    plist_array_new_iter(array, &iter);
    if (!iter)
        return items;
    for (;;) {
        plist_t item = nullptr;
        plist_array_next_item(array, iter, &item);
        if (!item)
            break;
        items.push_back(item);
    }
    // libplist allocates the iterator with malloc and leaves it to the caller to free.
    std::free(iter);
    return items;
}

// A reference: a UID node, or the XML form of one, a dictionary holding only "CF$UID".
bool uidOf(plist_t node, uint64_t* uid)
{
    if (!node)
        return false;
    if (plist_get_node_type(node) == PLIST_UID) {
        plist_get_uid_val(node, uid);
        return true;
    }
    if (plist_get_node_type(node) == PLIST_DICT && plist_dict_get_size(node) == 1) {
        plist_t value = plist_dict_get_item(node, "CF$UID");
        if (value && plist_get_node_type(value) == PLIST_UINT) {
            plist_get_uint_val(value, uid);
            return true;
        }
    }
    return false;
}

// The sticky failure both coders keep: the first reason wins and is logged.
struct StickyFailure {
    bool failed = false;
    QString error;
    // Later calls are ignored because they are mostly consequences of the first failure, met while
    // the recursion unwinds. The prefix in `what` goes to the log and is not part of the stored
    // error.
    void fail(const QString& reason, const char* what)
    {
        if (failed)
            return;
        failed = true;
        error = reason;
        qCWarning(lcArchive).noquote() << what << reason;
    }
};

} // namespace

// ---------------------------------------------------------------------------------------
// Writing

struct KeyedArchiver::Impl : StickyFailure {
    // The builder must stay declared ahead of `objects` and `top`: members are initialised in
    // order of declaration, and both of those are made by it.
    PlistBuilder plist;
    PlistBuilder::Ref objects = plist.array();
    PlistBuilder::Ref top = plist.dictionary();
    // Equals the length of `objects`, and so is the UID of the next entry. It holds because
    // entries are added through append() alone.
    uint64_t objectCount = 0;
    // Empty until finishForWriting() has built the outer dictionary, which is how writeArchive()
    // knows whether there is something to write.
    std::optional<PlistBuilder::Ref> root;
    // The dictionaries that encode calls write into, innermost last. The bottom one is "$top", and
    // an object's own dictionary lies above it while that object encodes itself.
    std::vector<PlistBuilder::Ref> scopes;
    std::unordered_map<const Object*, uint64_t> objectUIDs;
    // Objects are told apart by address, so every archived one stays alive until the archive
    // is done: a getter's fresh object, freed at once, would hand its address to the next.
    std::vector<ObjectRef> archivedObjects;
    std::unordered_map<QString, uint64_t, DigestHash> classUIDs;
    std::unordered_map<QString, uint64_t, DigestHash> stringUIDs;
    // The keys' strings: the same few dozen keys come again for every object.
    std::unordered_map<QString, PlistBuilder::Ref, DigestHash> keys;
    int depth = 0;
    bool finished = false;

    Impl()
    {
        // This has to be the first entry, as encode() returns 0 for nil and the reader takes index
        // 0 with this text as nil.
        append(plist.string(kNull));
        scopes.push_back(top);
    }

    // Adds an entry and returns its index, which is its UID. The node can still be filled
    // afterwards through its Ref, and collections and objects depend on that.
    uint64_t append(PlistBuilder::Ref node)
    {
        plist.append(objects, node);
        return objectCount++;
    }

    PlistBuilder::Ref text(const QString& s) { return plist.string(s.toUtf8()); }

    PlistBuilder::Ref key(const QString& k)
    {
        const auto found = keys.find(k);
        if (found != keys.end())
            return found->second;
        // The same string node is handed out for a key each time, so it may serve as a key in many
        // dictionaries of the archive.
        return keys.emplace(k, text(k)).first->second;
    }

    // Returns the UID of the class entry for a name and writes that entry at first use. The chain
    // counts only then and is ignored once the name is known; an empty one becomes the name
    // followed by NSObject, which suits the built-in kinds.
    uint64_t classUID(const QString& name, QStringList chain)
    {
        const auto it = classUIDs.find(name);
        if (it != classUIDs.end())
            return it->second;
        if (chain.isEmpty())
            chain = { name, QStringLiteral("NSObject") };
        const PlistBuilder::Ref dict = plist.dictionary();
        plist.set(dict, "$classname", text(name));
        const PlistBuilder::Ref classes = plist.array();
        for (const QString& c : chain)
            plist.append(classes, text(c));
        plist.set(dict, "$classes", classes);
        uint64_t uid = append(dict);
        classUIDs.emplace(name, uid);
        return uid;
    }

    // Makes a dictionary that already carries its class reference but is not yet an entry itself.
    // The class entry may be appended here, so a new class gets a lower UID than its first
    // instance.
    PlistBuilder::Ref newObjectDict(const QString& className, const QStringList& chain = {})
    {
        const PlistBuilder::Ref dict = plist.dictionary();
        plist.set(dict, kClass, plist.uid(classUID(className, chain)));
        return dict;
    }

    uint64_t encode(KeyedArchiver& owner, const Value& value);
};

// Returns the UID under which the value is stored. For the array ["a", "a"] in a new archive, 0 is
// "$null", 1 the NSArray class, 2 the array and 3 the string, and the array lists 3 twice. A
// failure also returns 0, the UID of nil, so callers must look at `failed` to tell the two apart.
uint64_t KeyedArchiver::Impl::encode(KeyedArchiver& owner, const Value& value)
{
    if (failed)
        return 0;
    // The reader applies the same limit, so nesting that it would refuse is already reported when
    // writing. It also bounds the recursion, and with it the use of the stack.
    if (depth >= KeyedUnarchiver::kMaxDepth) {
        owner.fail(QStringLiteral("values nest deeper than %1 levels").arg(KeyedUnarchiver::kMaxDepth));
        return 0;
    }
    // Restores the depth on each of the many returns below.
    struct DepthGuard {
        int& d;
        explicit DepthGuard(int& depth)
            : d(depth)
        {
            ++d;
        }
        ~DepthGuard() { --d; }
    } guard(depth);

    switch (value.kind()) {
    case Value::Kind::Nil:
        return 0;
    case Value::Kind::Bool:
        return append(plist.boolean(value.toBool()));
    case Value::Kind::Int:
        return append(plist.integer(value.toInt64()));
    case Value::Kind::UInt:
        return append(plist.unsignedInteger(value.toUInt64()));
    case Value::Kind::Float:
    case Value::Kind::Double:
        return append(plist.real(value.toDouble()));
    case Value::Kind::String: {
        // Equal strings share one entry, and dictionary keys and font families pass through here
        // too. Numbers are not shared: encoding 1 twice appends two entries.
        const QString s = value.toString();
        const auto it = stringUIDs.find(s);
        if (it != stringUIDs.end())
            return it->second;
        uint64_t uid = append(text(s));
        stringUIDs.emplace(s, uid);
        return uid;
    }
    case Value::Kind::Data: {
        return append(plist.data(value.toData()));
    }
    case Value::Kind::Array: {
        const PlistBuilder::Ref dict = newObjectDict(QStringLiteral("NSArray"));
        // The array takes its UID before its items are encoded, so it stands ahead of the new
        // entries they add. Its list is filled afterwards through the Ref.
        uint64_t uid = append(dict);
        const PlistBuilder::Ref items = plist.array();
        plist.set(dict, "NS.objects", items);
        // If an item fails, the remaining ones come back as 0 at once and the list is filled with
        // nil references. That has no effect outside, since a failed archiver refuses to finish.
        for (const Value& v : value.toArray())
            plist.append(items, plist.uid(encode(owner, v)));
        return uid;
    }
    case Value::Kind::Dictionary: {
        const PlistBuilder::Ref dict = newObjectDict(QStringLiteral("NSDictionary"));
        uint64_t uid = append(dict);
        const PlistBuilder::Ref keys = plist.array();
        const PlistBuilder::Ref objs = plist.array();
        plist.set(dict, "NS.keys", keys);
        plist.set(dict, "NS.objects", objs);
        // Key and value are appended in step, so position i in "NS.keys" belongs to position i in
        // "NS.objects". The reader pairs them by position and refuses lists of unequal length.
        for (const auto& [k, v] : value.toDictionary()) {
            plist.append(keys, plist.uid(encode(owner, Value(k))));
            plist.append(objs, plist.uid(encode(owner, v)));
        }
        return uid;
    }
    case Value::Kind::Rect:
    case Value::Kind::Size:
    case Value::Kind::Point: {
        const PlistBuilder::Ref dict = newObjectDict(QStringLiteral("NSValue"));
        // The reader tells the three kinds apart by which of the text keys is present, and does
        // not look at "NS.special".
        if (value.kind() == Value::Kind::Rect) {
            plist.set(dict, "NS.rectval", text(stringFromRect(value.toRect())));
            plist.set(dict, "NS.special", plist.integer(3));
        } else if (value.kind() == Value::Kind::Size) {
            plist.set(dict, "NS.sizeval", text(stringFromSize(value.toSize())));
            plist.set(dict, "NS.special", plist.integer(2));
        } else {
            plist.set(dict, "NS.pointval", text(stringFromPoint(value.toPoint())));
            plist.set(dict, "NS.special", plist.integer(1));
        }
        return append(dict);
    }
    case Value::Kind::Image: {
        const std::optional<QByteArray> png = pngOf(value.toImage());
        // The picture is encoded before its class or dictionary is made, so a failure here adds no
        // entry.
        if (!png) {
            owner.fail(QStringLiteral("an image could not be stored as PNG"));
            return 0;
        }
        const PlistBuilder::Ref dict = newObjectDict(QStringLiteral("NSImage"));
        plist.set(dict, "NS.pngData", plist.data(*png));
        return append(dict);
    }
    case Value::Kind::Color: {
        const PlistBuilder::Ref dict = newObjectDict(QStringLiteral("NSColor"));
        plist.set(dict, "NSColorSpace", plist.integer(1));
        QByteArray rgb = colorText(value.toColor()).toLatin1();
        plist.set(dict, "NSRGB", plist.data(rgb));
        return append(dict);
    }
    case Value::Kind::Font: {
        // The standard font layout: the family as "NSName" and the size as "NSSize". Our sizes
        // are pixels, the model's unit; a font given in points is written with its point size.
        const QFont font = value.toFont();
        // Qt gives -1 as the pixel size of a font that was set in points, hence the test for a
        // positive value.
        const double size = font.pixelSize() > 0 ? double(font.pixelSize()) : font.pointSizeF();
        const PlistBuilder::Ref dict = newObjectDict(QStringLiteral("NSFont"));
        uint64_t uid = append(dict);
        plist.set(dict, "NSName", plist.uid(encode(owner, Value(font.family()))));
        plist.set(dict, "NSSize", plist.real(size));
        plist.set(dict, "NSfFlags", plist.integer(16));
        return uid;
    }
    case Value::Kind::Gradient: {
        // The standard gradient layout: the stops' colours under "NSColors" and their
        // locations, as numbers, under "NSLocations".
        const Gradient gradient = value.toGradient();
        ValueArray colors, locations;
        for (const Gradient::Stop& stop : gradient.stops()) {
            colors.emplace_back(stop.color);
            locations.emplace_back(stop.location);
        }
        const PlistBuilder::Ref dict = newObjectDict(QStringLiteral("NSGradient"));
        uint64_t uid = append(dict);
        // Colours and locations go through encode() as ordinary arrays, so each list becomes an
        // entry of its own and is referred to by UID. Both are filled in the same loop and
        // therefore have equal length, which the reader demands.
        plist.set(dict, "NSColors", plist.uid(encode(owner, Value(std::move(colors)))));
        plist.set(dict, "NSLocations", plist.uid(encode(owner, Value(std::move(locations)))));
        return uid;
    }
    case Value::Kind::Object: {
        ObjectRef object = value.toObject();
        // An object met before gives back its first UID and is not encoded again. This keeps
        // shared objects shared and ends the recursion in cycles.
        auto known = objectUIDs.find(object.get());
        if (known != objectUIDs.end())
            return known->second;
        const QString name = object->className();
        // A class already written was registered; only a new one needs its chain.
        QStringList chain;
        if (!classUIDs.contains(name)) {
            chain = ClassRegistry::shared().classChain(name);
            if (chain.isEmpty()) {
                owner.fail(QStringLiteral("the class %1 cannot be archived").arg(name));
                return 0;
            }
        }
        const PlistBuilder::Ref dict = newObjectDict(name, chain);
        uint64_t uid = append(dict);
        // Must come before encodeWithCoder(). If a child refers back to its parent, the lookup
        // above then finds the parent's UID; registered later, the two would encode each other
        // until the depth limit.
        objectUIDs.emplace(object.get(), uid);
        archivedObjects.push_back(object);
        // While the object encodes itself, its dictionary is the top scope and receives the keys
        // it writes. Nested objects push and pop their own, so push and pop must stay paired
        // around the call.
        scopes.push_back(dict);
        object->encodeWithCoder(owner);
        scopes.pop_back();
        return uid;
    }
    }
    return 0;
}

KeyedArchiver::KeyedArchiver()
    : d(std::make_unique<Impl>())
{
}
KeyedArchiver::~KeyedArchiver() = default;

// Stores the value as an entry of its own and puts a reference to it under the key in the current
// scope. Nil is stored as well, as a reference to entry 0, so the key exists when the archive is
// read.
void KeyedArchiver::encodeValue(const Value& value, const QString& key)
{
    if (d->failed || d->finished)
        return;
    // Copied, not held by reference: encoding an object pushes onto `scopes`, which may move the
    // vector's storage.
    const PlistBuilder::Ref scope = d->scopes.back();
    uint64_t uid = d->encode(*this, value);
    if (d->failed)
        return;
    d->plist.setWithKey(scope, d->key(key), d->plist.uid(uid));
}

// Like the integer and double forms below, this writes the number straight into the current
// dictionary and adds no entry. The reader accepts both forms under a key.
void KeyedArchiver::encodeBool(bool value, const QString& key)
{
    if (d->failed || d->finished)
        return;
    d->plist.setWithKey(d->scopes.back(), d->key(key), d->plist.boolean(value));
}

void KeyedArchiver::encodeInt64(int64_t value, const QString& key)
{
    if (d->failed || d->finished)
        return;
    d->plist.setWithKey(d->scopes.back(), d->key(key), d->plist.integer(value));
}

void KeyedArchiver::encodeDouble(double value, const QString& key)
{
    if (d->failed || d->finished)
        return;
    d->plist.setWithKey(d->scopes.back(), d->key(key), d->plist.real(value));
}

// Closes the archive by joining the top and the entries under the outer dictionary. It succeeds
// once; a second call, or one after a failure, returns false.
bool KeyedArchiver::finishForWriting()
{
    if (d->failed || d->finished)
        return false;
    d->finished = true;
    PlistBuilder& plist = d->plist;
    const PlistBuilder::Ref root = plist.dictionary();
    plist.set(root, "$version", plist.integer(100000));
    plist.set(root, "$archiver", plist.string("NSKeyedArchiver"));
    plist.set(root, "$top", d->top);
    plist.set(root, "$objects", d->objects);
    d->root = root;
    return true;
}

// Needs a successful finishForWriting() first. The result of the sink is only returned: a failed
// write is not recorded in failed() or errorString().
bool KeyedArchiver::writeArchive(const Sink& sink) const
{
    if (d->failed || !d->root)
        return false;
    return d->plist.writeBinary(*d->root, sink);
}

// Finishes and returns the bytes in one step, in place of finishForWriting() and writeArchive().
// Since it does the finishing itself, it returns nothing if that was already done.
QByteArray KeyedArchiver::finishEncoding(Format format)
{
    if (!finishForWriting())
        return {};
    const QByteArray out = format == Format::Binary ? d->plist.toBinary(*d->root) : d->plist.toXml(*d->root);
    if (out.isEmpty())
        fail(QStringLiteral("the property list could not be written"));
    return out;
}

bool KeyedArchiver::failed() const
{
    return d->failed;
}

QString KeyedArchiver::errorString() const
{
    return d->error;
}

void KeyedArchiver::fail(const QString& reason)
{
    d->fail(reason, "archiving failed:");
}

// Archives one value under the key "root", where unarchivedValue() looks for it. If encoding
// fails, finishing is refused and the result is empty; on success *error is set to an empty
// string.
QByteArray KeyedArchiver::archivedData(const Value& root, QString* error, Format format)
{
    KeyedArchiver archiver;
    archiver.encodeValue(root, QStringLiteral("root"));
    QByteArray data = archiver.finishEncoding(format);
    if (error)
        *error = archiver.errorString();
    return data;
}

// Fills the PNG cache ahead of a save, so that encoding the same unchanged picture later finds its
// bytes. The result is dropped here, and a picture that cannot be encoded is reported when it is
// archived.
void KeyedArchiver::prepareImage(const QImage& image)
{
    if (!image.isNull())
        pngOf(image);
}

// ---------------------------------------------------------------------------------------
// Reading

struct KeyedUnarchiver::Impl : StickyFailure {
    // Owns the whole tree. The nodes in `objectNodes` and `scopes` are borrowed from it, so it
    // must outlive their use.
    PlistTree root;
    // Looked up by index all the time: libplist walks its arrays from the start.
    std::vector<plist_t> objectNodes;
    std::vector<plist_t> scopes;
    // Results by UID. A second reference to an entry gets the same value, and for an object the
    // same instance.
    std::unordered_map<uint64_t, Value> decoded;
    // The UIDs now being decoded, which is how a collection that leads back to itself is noticed.
    std::unordered_set<uint64_t> inProgress;
    int depth = 0;
    // Pictures decoded ahead, by object UID, with their PNG bytes.
    struct Picture {
        QByteArray png;
        QImage image;
    };
    std::unordered_map<uint64_t, Picture> pictures;

    void predecodePictures();

    // The name in the class entry at the UID (which is within the archive).
    QString classNameAt(uint64_t classUID, bool* ok) const
    {
        plist_t classDict = objectNodes[classUID];
        *ok = false;
        // The flag is cleared beforehand because stringOf() is not reached when the entry is no
        // dictionary. Callers must test it, as a damaged entry gives an empty name.
        return classDict && plist_get_node_type(classDict) == PLIST_DICT
            ? stringOf(plist_dict_get_item(classDict, "$classname"), ok)
            : QString();
    }

    // libplist hands out an allocated copy of the text, which is converted and then freed. An
    // empty result with *ok true is a real empty string.
    static QString stringOf(plist_t node, bool* ok)
    {
        *ok = node && plist_get_node_type(node) == PLIST_STRING;
        if (!*ok)
            return {};
        char* s = nullptr;
        plist_get_string_val(node, &s);
        QString out = QString::fromUtf8(s ? s : "");
        free(s);
        return out;
    }

    static QByteArray dataOf(plist_t node, bool* ok)
    {
        *ok = node && plist_get_node_type(node) == PLIST_DATA;
        if (!*ok)
            return {};
        char* bytes = nullptr;
        uint64_t length = 0;
        plist_get_data_val(node, &bytes, &length);
        QByteArray out(bytes, int(length));
        free(bytes);
        return out;
    }

    // The UID list of a collection entry ("NS.objects", "NS.keys").
    bool uidsOf(plist_t node, std::vector<uint64_t>& out)
    {
        // On false, `out` may already hold the UIDs read before the bad item, so callers must
        // discard it.
        if (!node || plist_get_node_type(node) != PLIST_ARRAY)
            return false;
        const std::vector<plist_t> items = itemsOf(node);
        out.reserve(items.size());
        for (plist_t item : items) {
            uint64_t uid = 0;
            if (!uidOf(item, &uid))
                return false;
            out.push_back(uid);
        }
        return true;
    }

    Value scalar(KeyedUnarchiver& owner, plist_t node);
    Value decodeUID(KeyedUnarchiver& owner, uint64_t uid);
    Value decodeDictEntry(KeyedUnarchiver& owner, uint64_t uid, plist_t dict);
};

// Decoding pictures is most of reading a project with many photos, and each decodes on its
// own: with enough of them, they are decoded on several threads before the objects are read.
// A picture that does not decode is left to the reading, which reports it.
void KeyedUnarchiver::Impl::predecodePictures()
{
    // With fewer pictures than this, `pictures` stays empty and each one is decoded when its entry
    // is read.
    constexpr size_t kEnough = 16;
    std::vector<std::pair<uint64_t, Picture>> jobs;
    std::unordered_map<uint64_t, bool> imageClasses;
    // Starts at 1 because entry 0 is the nil marker. The scan covers the whole entry list, whether
    // or not an entry is referred to.
    for (uint64_t uid = 1; uid < objectNodes.size(); ++uid) {
        plist_t node = objectNodes[uid];
        uint64_t classUID = 0;
        if (plist_get_node_type(node) != PLIST_DICT || !uidOf(plist_dict_get_item(node, kClass), &classUID)
            || classUID >= objectNodes.size())
            continue;
        auto known = imageClasses.find(classUID);
        // The verdict is kept by class UID, so a class name is read once however many entries
        // share it.
        if (known == imageClasses.end()) {
            bool ok = false;
            const bool image = classNameAt(classUID, &ok) == QLatin1String("NSImage") && ok;
            known = imageClasses.emplace(classUID, image).first;
        }
        if (!known->second)
            continue;
        bool ok = false;
        QByteArray png = dataOf(plist_dict_get_item(node, "NS.pngData"), &ok);
        if (ok)
            jobs.push_back({ uid, Picture { std::move(png), {} } });
    }
    if (jobs.size() < kEnough)
        return;
    // hardware_concurrency() may return 0 when the number is unknown, and the lower bound turns
    // that into one. With 12 cores the result is 8: seven helpers and the calling thread.
    const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
    std::atomic<size_t> next { 0 };
    auto work = [&] {
        // The atomic increment gives each index to exactly one thread, so no two write the same
        // job. The vector itself is not resized while they run.
        for (size_t i = next++; i < jobs.size(); i = next++)
            jobs[i].second.image.loadFromData(jobs[i].second.png, "PNG");
    };
    std::vector<std::thread> helpers;
    for (unsigned t = 1; t < threads; ++t)
        helpers.emplace_back(work);
    work();
    // The joins must come before the results are read, and before `jobs` and `next`, which the
    // threads use by reference, go out of scope.
    for (std::thread& helper : helpers)
        helper.join();
    for (auto& [uid, picture] : jobs) {
        if (!picture.image.isNull())
            pictures.emplace(uid, std::move(picture));
    }
}

// Decodes what stands under a key or in an entry: a reference is followed, a plain value is
// converted in place. Containers and dates cannot stand here directly and are failures.
Value KeyedUnarchiver::Impl::scalar(KeyedUnarchiver& owner, plist_t node)
{
    uint64_t uid = 0;
    if (uidOf(node, &uid))
        return decodeUID(owner, uid);
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN:
    case PLIST_UINT:
    case PLIST_REAL:
    case PLIST_STRING:
    case PLIST_DATA:
        return valueFromPlistNode(node);
    default:
        owner.fail(QStringLiteral("an entry has a type that archives do not hold"));
        return {};
    }
}

// Decodes the entry at a UID once and remembers the result. The order matters: the lookup in
// `decoded` precedes the cycle check, because an object that is still being read is found there
// and may be referred to again.
Value KeyedUnarchiver::Impl::decodeUID(KeyedUnarchiver& owner, uint64_t uid)
{
    if (failed)
        return {};
    if (uid >= objectNodes.size()) {
        owner.fail(QStringLiteral("a reference points past the archive's %1 objects").arg(objectNodes.size()));
        return {};
    }
    auto known = decoded.find(uid);
    if (known != decoded.end())
        return known->second;
    plist_t node = objectNodes[uid];
    // Index 0 means nil only if it really holds the marker text; otherwise it is decoded like the
    // other entries.
    if (uid == 0) {
        bool ok = false;
        if (stringOf(node, &ok) == QLatin1String(kNull) && ok)
            return {};
    }
    if (depth >= kMaxDepth) {
        owner.fail(QStringLiteral("the archive nests deeper than %1 levels").arg(kMaxDepth));
        return {};
    }
    if (!inProgress.insert(uid).second) {
        // Only objects may refer back to themselves; they are in `decoded` before their
        // contents are read. Anything else that comes round again is a damaged archive.
        owner.fail(QStringLiteral("the archive holds a collection that contains itself"));
        return {};
    }
    ++depth;
    Value v;
    uint64_t bare = 0;
    // Tested first because scalar() would follow such a reference, and its dictionary form would
    // be taken for an object without a class.
    if (uidOf(node, &bare))
        owner.fail(QStringLiteral("an object entry is a bare reference"));
    else if (plist_get_node_type(node) == PLIST_DICT)
        v = decodeDictEntry(owner, uid, node);
    else
        v = scalar(owner, node);
    --depth;
    inProgress.erase(uid);
    if (failed)
        return {};
    // An object of a registered class is already in the map at this point; emplace() then changes
    // nothing and the earlier value stays.
    decoded.emplace(uid, v);
    return v;
}

// Picks the decoding by the name in the entry's class. The built-in names are tried first, and
// other names go to the class registry, so a registered class with one of the built-in names would
// not be reached. The UID is needed to find a picture decoded ahead and to register an object
// early.
Value KeyedUnarchiver::Impl::decodeDictEntry(KeyedUnarchiver& owner, uint64_t uid, plist_t dict)
{
    uint64_t classUID = 0;
    if (!uidOf(plist_dict_get_item(dict, kClass), &classUID)) {
        owner.fail(QStringLiteral("an object has no class"));
        return {};
    }
    if (classUID >= objectNodes.size()) {
        owner.fail(QStringLiteral("a class reference points past the archive"));
        return {};
    }
    bool ok = false;
    const QString name = classNameAt(classUID, &ok);
    if (!ok) {
        owner.fail(QStringLiteral("an object's class entry is damaged"));
        return {};
    }

    // Sets are read as plain arrays in their stored order, and repeated items are not removed. The
    // mutable and immutable names give the same result.
    if (name == QLatin1String("NSArray") || name == QLatin1String("NSMutableArray") || name == QLatin1String("NSSet")
        || name == QLatin1String("NSMutableSet")) {
        std::vector<uint64_t> uids;
        if (!uidsOf(plist_dict_get_item(dict, "NS.objects"), uids)) {
            owner.fail(QStringLiteral("an array's entries are damaged"));
            return {};
        }
        ValueArray items;
        items.reserve(uids.size());
        for (uint64_t u : uids) {
            items.push_back(decodeUID(owner, u));
            if (failed)
                return {};
        }
        return Value(std::move(items));
    }
    if (name == QLatin1String("NSDictionary") || name == QLatin1String("NSMutableDictionary")) {
        std::vector<uint64_t> keys, values;
        if (!uidsOf(plist_dict_get_item(dict, "NS.keys"), keys)
            || !uidsOf(plist_dict_get_item(dict, "NS.objects"), values) || keys.size() != values.size()) {
            owner.fail(QStringLiteral("a dictionary's entries are damaged"));
            return {};
        }
        ValueDictionary items;
        for (size_t i = 0; i < keys.size(); ++i) {
            bool keyOk = false;
            QString key = decodeUID(owner, keys[i]).toString(&keyOk);
            if (failed)
                return {};
            if (!keyOk) {
                owner.fail(QStringLiteral("a dictionary key is not a string"));
                return {};
            }
            // If a key occurs twice, the later pair replaces the earlier one.
            items[key] = decodeUID(owner, values[i]);
            if (failed)
                return {};
        }
        return Value(std::move(items));
    }
    if (name == QLatin1String("NSValue")) {
        if (plist_t r = plist_dict_get_item(dict, "NS.rectval"))
            return Value(rectFromString(stringOf(r, &ok)));
        if (plist_t s = plist_dict_get_item(dict, "NS.sizeval"))
            return Value(sizeFromString(stringOf(s, &ok)));
        if (plist_t p = plist_dict_get_item(dict, "NS.pointval"))
            return Value(pointFromString(stringOf(p, &ok)));
        owner.fail(QStringLiteral("a boxed value of an unknown kind"));
        return {};
    }
    // The archiver here writes strings as plain entries; this form, a dictionary with its own
    // class, is accepted as well. The same goes for data below.
    if (name == QLatin1String("NSString") || name == QLatin1String("NSMutableString")) {
        QString s = stringOf(plist_dict_get_item(dict, "NS.string"), &ok);
        if (!ok)
            owner.fail(QStringLiteral("a string entry is damaged"));
        return ok ? Value(s) : Value();
    }
    if (name == QLatin1String("NSData") || name == QLatin1String("NSMutableData")) {
        QByteArray bytes = dataOf(plist_dict_get_item(dict, "NS.bytes"), &ok);
        if (!ok)
            owner.fail(QStringLiteral("a data entry is damaged"));
        return ok ? Value(bytes) : Value();
    }
    if (name == QLatin1String("NSImage")) {
        // Each entry is decoded once and then kept in `decoded`, so a picture made ahead can be
        // taken out of the map instead of copied.
        auto ahead = pictures.find(uid);
        if (ahead != pictures.end()) {
            const Picture picture = std::move(ahead->second);
            pictures.erase(ahead);
            // The PNG bytes just read are kept under the new picture's key, so saving it again
            // unchanged can reuse them without encoding. The same happens below for a picture
            // decoded here.
            PngCache::shared().insert(picture.image.cacheKey(), picture.png);
            return Value(picture.image);
        }
        QByteArray png = dataOf(plist_dict_get_item(dict, "NS.pngData"), &ok);
        QImage image;
        if (!ok || !image.loadFromData(png, "PNG")) {
            owner.fail(QStringLiteral("an image entry is damaged"));
            return {};
        }
        PngCache::shared().insert(image.cacheKey(), png);
        return Value(image);
    }
    if (name == QLatin1String("NSColor")) {
        QByteArray rgb = dataOf(plist_dict_get_item(dict, "NSRGB"), &ok);
        const QStringList parts = QString::fromLatin1(rgb).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (!ok || parts.size() < 3) {
            owner.fail(QStringLiteral("a colour entry is damaged"));
            return {};
        }
        // Reads one part, or the fallback if it is absent or not a number, and clamps it to 0 to
        // 1. "1.5 0.2 x" gives red 1, green 0.2, blue 0 and, having no fourth part, alpha 1.
        auto component = [&](int i, double fallback) {
            bool numOk = false;
            double v = i < parts.size() ? parts[i].toDouble(&numOk) : fallback;
            return std::clamp(numOk || i >= parts.size() ? v : fallback, 0.0, 1.0);
        };
        return Value(QColor::fromRgbF(
            float(component(0, 0)), float(component(1, 0)), float(component(2, 0)), float(component(3, 1))));
    }

    if (name == QLatin1String("NSFont")) {
        bool nameOk = false;
        uint64_t nameUID = 0;
        QString family;
        if (uidOf(plist_dict_get_item(dict, "NSName"), &nameUID))
            family = decodeUID(owner, nameUID).toString(&nameOk);
        if (failed)
            return {};
        plist_t sizeNode = plist_dict_get_item(dict, "NSSize");
        double size = 0;
        // The archiver writes the size as a real number, but a whole number is taken too. Another
        // type, or no size at all, clears `nameOk`, which from here on vouches for the size as
        // well as the name.
        if (sizeNode && plist_get_node_type(sizeNode) == PLIST_REAL)
            plist_get_real_val(sizeNode, &size);
        else if (sizeNode && plist_get_node_type(sizeNode) == PLIST_UINT) {
            uint64_t whole = 0;
            plist_get_uint_val(sizeNode, &whole);
            size = double(whole);
        } else
            nameOk = false;
        // Finiteness and range are checked before rounding, so the conversion to int below cannot
        // overflow.
        if (!nameOk || !std::isfinite(size) || size <= 0 || size > 10000) {
            owner.fail(QStringLiteral("a font entry is damaged"));
            return {};
        }
        QFont font(family);
        // Rounds to whole pixels but never to zero: 12.4 becomes 12, and 0.3, which passes the
        // check above, becomes 1.
        font.setPixelSize(std::max(1, int(std::lround(size))));
        return Value(font);
    }

    if (name == QLatin1String("NSGradient")) {
        uint64_t colorsUID = 0, locationsUID = 0;
        bool arraysOk = uidOf(plist_dict_get_item(dict, "NSColors"), &colorsUID)
            && uidOf(plist_dict_get_item(dict, "NSLocations"), &locationsUID);
        const Value colors = arraysOk ? decodeUID(owner, colorsUID) : Value();
        const Value locations = arraysOk ? decodeUID(owner, locationsUID) : Value();
        if (failed)
            return {};
        bool colorsOk = false, locationsOk = false;
        const ValueArray& colorList = colors.toArray(&colorsOk);
        const ValueArray& locationList = locations.toArray(&locationsOk);
        arraysOk = arraysOk && colorsOk && locationsOk && colorList.size() == locationList.size();
        QList<Gradient::Stop> stops;
        // The loop condition ends the work at the first bad stop. Lists of unequal length, say
        // three colours and two locations, never enter it.
        for (size_t i = 0; arraysOk && i < colorList.size(); ++i) {
            bool colorOk = false, locationOk = false;
            const QColor color = colorList[i].toColor(&colorOk);
            const double location = locationList[i].toDouble(&locationOk);
            // A boolean is refused by its kind, so that true cannot pass as the location 1.
            arraysOk = colorOk && locationOk && locationList[i].kind() != Value::Kind::Bool && std::isfinite(location);
            stops.append({ color, location });
        }
        if (!arraysOk) {
            owner.fail(QStringLiteral("a gradient entry is damaged"));
            return {};
        }
        return Value(Gradient(std::move(stops)));
    }

    ObjectRef object = ClassRegistry::shared().create(name);
    if (!object) {
        owner.fail(QStringLiteral("the archive names the unknown class %1").arg(name));
        return {};
    }
    // Register before reading the contents, so that references back to this object
    // (weak parents, cycles) resolve to it.
    decoded.emplace(uid, Value(object));
    // The object reads its keys from its own dictionary while this scope is on top. A reference
    // back to it yields the instance before initWithCoder() has finished, so classes should keep
    // such a pointer and not rely on its contents yet.
    scopes.push_back(dict);
    bool accepted = object->initWithCoder(owner);
    scopes.pop_back();
    if (!accepted && !failed)
        owner.fail(QStringLiteral("%1 refused its archived values").arg(name));
    if (failed) {
        // Takes out the early registration, so a half-read object is not left among the results.
        decoded.erase(uid);
        return {};
    }
    return Value(object);
}

// Checks the outer layout before an entry is decoded. On failure `scopes` stays empty, and the
// decoding methods then return nil or false without touching the tree.
KeyedUnarchiver::KeyedUnarchiver(const QByteArray& data)
    : d(std::make_unique<Impl>())
{
    if (data.isEmpty()) {
        fail(QStringLiteral("the archive is empty"));
        return;
    }
    QString reason;
    d->root = plistTreeFromData(data, &reason);
    const auto root = static_cast<plist_t>(d->root.get());
    if (!root) {
        fail(reason);
        return;
    }
    if (plist_get_node_type(root) != PLIST_DICT) {
        fail(QStringLiteral("the data is not a property list"));
        return;
    }
    bool ok = false;
    if (Impl::stringOf(plist_dict_get_item(root, "$archiver"), &ok) != QLatin1String("NSKeyedArchiver") || !ok) {
        fail(QStringLiteral("the property list is not a keyed archive"));
        return;
    }
    plist_t version = plist_dict_get_item(root, "$version");
    // Stays 0 if the version is absent or of another type, so those cases fail the same comparison
    // as a wrong number.
    uint64_t v = 0;
    if (version && plist_get_node_type(version) == PLIST_UINT)
        plist_get_uint_val(version, &v);
    if (v != 100000) {
        fail(QStringLiteral("the keyed archive has an unknown version"));
        return;
    }
    plist_t objects = plist_dict_get_item(root, "$objects");
    plist_t top = plist_dict_get_item(root, "$top");
    if (!objects || plist_get_node_type(objects) != PLIST_ARRAY || !top || plist_get_node_type(top) != PLIST_DICT) {
        fail(QStringLiteral("the keyed archive lacks its objects or its top"));
        return;
    }
    d->objectNodes = itemsOf(objects);
    d->scopes.push_back(top);
    // Needs `objectNodes`, so it comes after the entries are listed.
    d->predecodePictures();
}

KeyedUnarchiver::~KeyedUnarchiver() = default;

// True also for a key that was stored with nil, as its reference is present.
bool KeyedUnarchiver::containsValueForKey(const QString& key) const
{
    if (d->failed || d->scopes.empty())
        return false;
    return plist_dict_get_item(d->scopes.back(), key.toUtf8().constData()) != nullptr;
}

// An absent key gives nil and is not a failure, so a caller that must tell it from a stored nil
// has to ask containsValueForKey() first.
Value KeyedUnarchiver::decodeValue(const QString& key)
{
    if (d->failed || d->scopes.empty())
        return {};
    plist_t item = plist_dict_get_item(d->scopes.back(), key.toUtf8().constData());
    if (!item)
        return {};
    return d->scalar(*this, item);
}

// Goes through decodeValue(), as do the two below, so the number may stand in the dictionary
// itself or in an entry of its own.
bool KeyedUnarchiver::decodeBool(const QString& key)
{
    return decodeValue(key).toBool();
}

int64_t KeyedUnarchiver::decodeInt64(const QString& key)
{
    return decodeValue(key).toInt64();
}

double KeyedUnarchiver::decodeDouble(const QString& key)
{
    return decodeValue(key).toDouble();
}

bool KeyedUnarchiver::failed() const
{
    return d->failed;
}

QString KeyedUnarchiver::errorString() const
{
    return d->error;
}

void KeyedUnarchiver::fail(const QString& reason)
{
    d->fail(reason, "unarchiving failed:");
}

// Reads the value that archivedData() stored under "root". Nil is returned both for a failure and
// for an archived nil; *error tells them apart, being empty when reading succeeded.
Value KeyedUnarchiver::unarchivedValue(const QByteArray& data, QString* error)
{
    KeyedUnarchiver unarchiver(data);
    Value v;
    if (!unarchiver.failed()) {
        if (!unarchiver.containsValueForKey(QStringLiteral("root")))
            unarchiver.fail(QStringLiteral("the archive has no root"));
        else
            v = unarchiver.decodeValue(QStringLiteral("root"));
    }
    if (error)
        *error = unarchiver.errorString();
    return unarchiver.failed() ? Value() : v;
}

} // namespace pf
