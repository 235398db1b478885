/*
 * Gives model objects access to their properties by key, change observation, archiving by key and
 * guarded execution of blocks. Reads and writes look the key up in the class's key table and fall
 * back to overridable hooks for unknown keys and for nil given to a scalar. Decoding and copying
 * store through that same write path, so they meet the same refusals. Observers sit in a list of
 * their own, which the object holds strongly and the observation tokens weakly.
 */
#include "Core/Object.h"

#include "Core/KeyedArchive.h"
#include "Core/Log.h"

#include <QStringList>

#include <atomic>
#include <cxxabi.h>
#include <execinfo.h>
#include <vector>

Q_LOGGING_CATEGORY(lcObject, "plenwick.object")

namespace pf {

// Has its own mutex, apart from the object's, so that a token can remove its entry without
// touching the object. Ids start at 1, which leaves 0 for a token that observes nothing.
struct Observation::List {
    std::mutex mutex;
    struct Entry {
        uint64_t id;
        QString key;
        ChangeObserver observer;
    };
    std::vector<Entry> entries;
    uint64_t nextId = 1;

    void remove(uint64_t id)
    {
        std::lock_guard lock(mutex);
        std::erase_if(entries, [id](const Entry& e) { return e.id == id; });
    }
};

Observation::~Observation()
{
    reset();
}

void Observation::reset()
{
    // The list is gone once the object is, so a token that outlives the object has nothing to
    // remove.
    if (auto list = m_list.lock())
        list->remove(m_id);
    m_list.reset();
    m_id = 0;
}

const KeyTable& Object::staticKeyTable()
{
    static const KeyTable table;
    return table;
}

Object::Object() = default;
Object::~Object() = default;

QString Object::description() const
{
    return QStringLiteral("<%1 0x%2>").arg(className()).arg(quintptr(this), 0, 16);
}

Value Object::valueForKey(const QString& key) const
{
    if (const KeyAccessor* a = keyTable().find(key))
        return a->get(*this);
    return valueForUndefinedKey(key);
}

bool Object::setValueForKey(const Value& value, const QString& key)
{
    return writeValue(value, key) == SetResult::Ok;
}

SetResult Object::writeValue(const Value& value, const QString& key)
{
    const KeyAccessor* a = keyTable().find(key);
    // The hook answers only yes or no, so a refused unknown key is reported as WrongType.
    if (!a)
        return setValueForUndefinedKey(value, key) ? SetResult::Ok : SetResult::WrongType;
    if (!a->set) {
        qCWarning(lcObject).noquote() << description() << "key" << key << "is read-only";
        return SetResult::ReadOnly;
    }
    const SetResult result = a->set(*this, value);
    switch (result) {
    case SetResult::Ok:
        break;
    case SetResult::NilForScalar:
        // The accessor refused nil, so the hook has the last word: an override that handles it and
        // returns true turns the result into Ok, while the base version logs and leaves it at
        // NilForScalar.
        return setNilValueForKey(key) ? SetResult::Ok : SetResult::NilForScalar;
    case SetResult::WrongType:
        qCWarning(lcObject).noquote() << description() << "refused" << value.debugString() << "for key" << key;
        break;
    case SetResult::ReadOnly:
        qCWarning(lcObject).noquote() << description() << "key" << key << "is read-only";
        break;
    case SetResult::EmptyEntry:
        qCWarning(lcObject).noquote() << description() << "refused a list with an empty entry for key" << key;
        break;
    }
    return result;
}

bool Object::hasKey(const QString& key) const
{
    return keyTable().find(key) != nullptr;
}

Value Object::valueForUndefinedKey(const QString& key) const
{
    qCWarning(lcObject).noquote() << description() << "is not key value coding-compliant for the key" << key;
    return {};
}

bool Object::setValueForUndefinedKey(const Value&, const QString& key)
{
    qCWarning(lcObject).noquote() << description() << "is not key value coding-compliant for the key" << key;
    return false;
}

bool Object::setNilValueForKey(const QString& key)
{
    qCWarning(lcObject).noquote() << description() << "cannot take nil for the scalar key" << key;
    return false;
}

void Object::willChangeValueForKey(const QString& key)
{
    notify(key, ChangePhase::WillChange);
}

void Object::didChangeValueForKey(const QString& key)
{
    notify(key, ChangePhase::DidChange);
}

Observation Object::observe(const QString& key, ChangeObserver observer)
{
    // The list is made on the first observation, so notify on an object never observed ends at a
    // null check. The two mutexes are taken one after the other, never nested.
    std::shared_ptr<Observation::List> list;
    {
        std::lock_guard lock(m_observersMutex);
        if (!m_observers)
            m_observers = std::make_shared<Observation::List>();
        list = m_observers;
    }
    Observation token;
    {
        std::lock_guard lock(list->mutex);
        token.m_id = list->nextId++;
        list->entries.push_back({token.m_id, key, std::move(observer)});
    }
    token.m_list = list;
    return token;
}

void Object::notify(const QString& key, ChangePhase phase)
{
    std::shared_ptr<Observation::List> list;
    {
        std::lock_guard lock(m_observersMutex);
        list = m_observers;
    }
    if (!list)
        return;
    // Observers may add or drop observations while we call them: call a snapshot.
    std::vector<ChangeObserver> toCall;
    {
        std::lock_guard lock(list->mutex);
        for (const auto& e : list->entries)
            if (e.key == key)
                toCall.push_back(e.observer);
    }
    // Both mutexes are released by now, so an observer may call observe or reset its token without
    // deadlock. One added during these calls is first told at the next notify.
    for (auto& observer : toCall)
        observer(*this, key, phase);
}

void Object::encodeWithCoder(KeyedArchiver&) const {}

bool Object::initWithCoder(KeyedUnarchiver&)
{
    return true;
}

void Object::encoder(KeyedArchiver& coder, const QString& key) const
{
    coder.encodeValue(valueForKey(key), key);
}

void Object::decoder(KeyedUnarchiver& coder, const QString& key)
{
    // An absent key is no failure: the property keeps the value it had before decoding.
    if (!coder.containsValueForKey(key))
        return;
    Value v = coder.decodeValue(key);
    // Once the coder has failed, the decoded value means nothing and must not reach the property;
    // the coder already holds the reason.
    if (coder.failed())
        return;
    const SetResult result = writeValue(v, key);
    if (result == SetResult::Ok)
        return;
    if (result == SetResult::EmptyEntry)
        coder.fail(QStringLiteral("%1 refused the list for the key \"%2\": its entry %3 is empty")
                       .arg(className(), key)
                       .arg(firstEmptyEntry(v)));
    else
        coder.fail(QStringLiteral("%1 refused the value %2 for the key \"%3\"")
                       .arg(className(), v.debugString(), key));
}

void Object::copyTo(Object& other, const QString& key) const
{
    // The value travels through the key tables of both objects, so the two may be of different
    // classes as long as the other accepts the key. A refusal is logged by the write and the
    // result dropped, so copyKeysTo carries on with the next key.
    other.setValueForKey(valueForKey(key), key);
}

void Object::encodeKeys(KeyedArchiver& coder, const QStringList& keys) const
{
    for (const QString& key : keys)
        encoder(coder, key);
}

bool Object::decodeKeys(KeyedUnarchiver& coder, const QStringList& keys)
{
    // Keys are decoded in list order and the first failure ends the loop, so the properties of
    // earlier keys are already set when this returns false.
    for (const QString& key : keys) {
        decoder(coder, key);
        if (coder.failed())
            return false;
    }
    return true;
}

void Object::copyKeysTo(Object& other, const QStringList& keys) const
{
    for (const QString& key : keys)
        copyTo(other, key);
}

void Object::tryBlock(const std::function<void()>& block) const
{
    tryBlock(block, {});
}

void Object::tryBlock(const std::function<void()>& block, const std::function<void()>& catchBlock) const
{
    // An Exception carries the stack of the place where it was constructed. For other standard
    // exceptions the stack is taken in the handler, so it shows who called tryBlock and not where
    // the throw happened. In both cases the catch block runs before the warning is logged, and
    // anything not caught here passes on to the caller.
    try {
        block();
    } catch (const Exception& e) {
        if (catchBlock)
            catchBlock();
        qCWarning(lcObject).noquote() << "tryBlock" << description() << e.reason() << e.callStackSymbols().join(QLatin1Char('\n'));
    } catch (const std::exception& e) {
        if (catchBlock)
            catchBlock();
        qCWarning(lcObject).noquote() << "tryBlock" << description() << e.what() << currentCallStackSymbols(1).join(QLatin1Char('\n'));
    }
}

Exception::Exception(QString reason) : m_reason(std::move(reason)), m_what(m_reason.toUtf8()), m_stack(currentCallStackSymbols(1)) {}

QStringList currentCallStackSymbols(int skip)
{
    void* frames[64];
    int n = backtrace(frames, 64);
    char** symbols = backtrace_symbols(frames, n);
    QStringList out;
    // Frame 0 is this function and frame 1 its caller, so skip counts the callers to leave out.
    // With skip 1 and 10 frames, the list holds frames 2 to 9. If the symbols could not be
    // allocated, the loop does not run and the list stays empty.
    for (int i = skip + 1; i < n && symbols; ++i)
        out.append(QString::fromLocal8Bit(symbols[i]));
    // backtrace_symbols puts the array and its strings into one allocation, so this single free
    // releases them all, and a null pointer is fine here.
    free(symbols);
    return out;
}

} // namespace pf
