// The root of every object that crosses a library: key-value access through a per-class
// key table, change announcements by key, the keyed-archive hooks and the exception guard.
//
// Ownership: objects live in std::shared_ptr; back references (parent, delegate) are
// std::weak_ptr. Never copy an Object by value.
#pragma once

#include "Core/KeyTable.h"
#include "Core/Value.h"

#include <QString>

#include <functional>
#include <memory>
#include <mutex>

namespace pf {

class KeyedArchiver;
class KeyedUnarchiver;
class Object;

enum class ChangePhase { WillChange, DidChange };
using ChangeObserver = std::function<void(Object& object, const QString& key, ChangePhase phase)>;

// Keeps an observation alive; dropping it stops the observation.
class Observation {
public:
    Observation() = default;
    Observation(Observation&&) noexcept = default;
    Observation& operator=(Observation&&) noexcept = default;
    ~Observation();
    void reset();

private:
    friend class Object;
    struct List;
    std::weak_ptr<List> m_list;
    uint64_t m_id = 0;
};

// Declares the class name, super class and key table of an Object subclass. Put it first in
// the class body and define `const pf::KeyTable& Class::staticKeyTable()` in the source.
#define PF_OBJECT(Class, Base)                                                                                 \
public:                                                                                                        \
    using Super = Base;                                                                                        \
    static QString staticClassName() { return QStringLiteral(#Class); }                                       \
    QString className() const override { return staticClassName(); }                                          \
    static const pf::KeyTable& staticKeyTable();                                                               \
    const pf::KeyTable& keyTable() const override { return staticKeyTable(); }                                 \
                                                                                                               \
private:

// The same for a class that adds no keys of its own.
#define PF_OBJECT_NO_KEYS(Class, Base)                                                                         \
public:                                                                                                        \
    using Super = Base;                                                                                        \
    static QString staticClassName() { return QStringLiteral(#Class); }                                        \
    QString className() const override { return staticClassName(); }                                           \
    static const pf::KeyTable& staticKeyTable() { return Base::staticKeyTable(); }                             \
                                                                                                               \
private:

class Object : public std::enable_shared_from_this<Object> {
public:
    using Super = void;
    static QString staticClassName() { return QStringLiteral("NSObject"); }
    static const KeyTable& staticKeyTable();

    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    virtual QString className() const { return staticClassName(); }
    virtual const KeyTable& keyTable() const { return staticKeyTable(); }
    // A short description for logs: "<ClassName 0x...>".
    QString description() const;

    // Key-value access. Reads and writes go through the key table; what the table does not
    // know goes to the hooks below.
    Value valueForKey(const QString& key) const;
    // Answers false when the value was not taken (unknown key, wrong type, nil refused).
    bool setValueForKey(const Value& value, const QString& key);
    bool hasKey(const QString& key) const;

    // Hooks; the defaults log an error and take nothing.
    virtual Value valueForUndefinedKey(const QString& key) const;
    virtual bool setValueForUndefinedKey(const Value& value, const QString& key);
    // nil written to a scalar key.
    virtual bool setNilValueForKey(const QString& key);

    // Change announcements. Observers run on the announcing thread.
    void willChangeValueForKey(const QString& key);
    void didChangeValueForKey(const QString& key);
    [[nodiscard]] Observation observe(const QString& key, ChangeObserver observer);

    // Keyed archiving. Only classes in the ClassRegistry can be archived.
    virtual void encodeWithCoder(KeyedArchiver& coder) const;
    // Called on a freshly constructed object; answers false to refuse the archive.
    virtual bool initWithCoder(KeyedUnarchiver& coder);

    // The per-key steps of key-list archiving and copying.
    void encoder(KeyedArchiver& coder, const QString& key) const;
    void decoder(KeyedUnarchiver& coder, const QString& key);
    void copyTo(Object& other, const QString& key) const;
    // The same steps over a key list, in order; decoding stops at the first failure.
    void encodeKeys(KeyedArchiver& coder, const QStringList& keys) const;
    bool decodeKeys(KeyedUnarchiver& coder, const QStringList& keys);
    void copyKeysTo(Object& other, const QStringList& keys) const;

    // Runs the block; an exception it throws is logged as "tryBlock <receiver> <what> <stack>"
    // and swallowed, after the catch block (if any) has run.
    void tryBlock(const std::function<void()>& block) const;
    void tryBlock(const std::function<void()>& block, const std::function<void()>& catchBlock) const;

private:
    void notify(const QString& key, ChangePhase phase);
    // setValueForKey, telling why a value was not taken.
    SetResult writeValue(const Value& value, const QString& key);

    mutable std::mutex m_observersMutex;
    std::shared_ptr<Observation::List> m_observers;
};

// An exception that remembers where it was raised, for tryBlock's log line.
class Exception : public std::exception {
public:
    explicit Exception(QString reason);
    const char* what() const noexcept override { return m_what.constData(); }
    const QString& reason() const { return m_reason; }
    const QStringList& callStackSymbols() const { return m_stack; }

private:
    QString m_reason;
    QByteArray m_what;
    QStringList m_stack;
};

QStringList currentCallStackSymbols(int skip = 0);

} // namespace pf
