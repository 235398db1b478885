// Per-class tables of keys for key-value access: each key names a typed getter and an
// optional setter, and boxes or unboxes through ValueTraits.
#pragma once

#include "Core/Value.h"

#include <QHash>
#include <QStringList>

#include <functional>
#include <memory>
#include <type_traits>

namespace pf {

class Object;

// What happened when a value was written to a key.
enum class SetResult { Ok, NilForScalar, WrongType, ReadOnly, EmptyEntry };

// What a list of objects makes of an empty entry, an archive's "$null" where an object belongs.
// Where other objects of the archive refer to the entries (pages, titles, items), a hole means
// the archive lost part of its structure: the list is refused. Where the entries stand alone
// (a slideshow's pictures), the hole is left out and logged.
enum class ListHoles { Refuse, Drop };

// Logs holes left out of the owner's list under the key.
void logDroppedHoles(const QString& owner, const QString& key, size_t count);
// The index of the list's first empty entry; -1 when it has none or is no list.
qsizetype firstEmptyEntry(const Value& list);

template <class T, class Enable = void>
struct ValueTraits;

template <>
struct ValueTraits<Value> {
    static Value box(const Value& v) { return v; }
    static SetResult unbox(const Value& v, Value& out)
    {
        out = v;
        return SetResult::Ok;
    }
};

// Unboxes through one of Value's typed getters. Nil is refused for scalars; nullable types
// take it as their empty state.
template <class T, T (Value::*Getter)(bool*) const, bool Nullable>
struct UnboxByGetter {
    static SetResult unbox(const Value& v, T& out)
    {
        if (v.isNil()) {
            if constexpr (!Nullable)
                return SetResult::NilForScalar;
            out = T();
            return SetResult::Ok;
        }
        bool ok = false;
        T t = (v.*Getter)(&ok);
        if (!ok)
            return SetResult::WrongType;
        out = std::move(t);
        return SetResult::Ok;
    }
};

template <>
struct ValueTraits<bool> : UnboxByGetter<bool, &Value::toBool, false> {
    static Value box(bool v) { return Value(v); }
};

template <class T>
struct ValueTraits<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static Value box(T v)
    {
        if constexpr (std::is_signed_v<T>)
            return Value::integer(int64_t(v), int(sizeof(T) * 8));
        else
            return Value::unsignedInteger(uint64_t(v), int(sizeof(T) * 8));
    }
    static SetResult unbox(const Value& v, T& out)
    {
        if (v.isNil())
            return SetResult::NilForScalar;
        bool ok = false;
        if constexpr (std::is_signed_v<T>)
            out = T(v.toInt64(&ok));
        else
            out = T(v.toUInt64(&ok));
        return ok ? SetResult::Ok : SetResult::WrongType;
    }
};

template <class T>
struct ValueTraits<T, std::enable_if_t<std::is_enum_v<T>>> {
    using U = std::underlying_type_t<T>;
    static Value box(T v) { return ValueTraits<U>::box(U(v)); }
    static SetResult unbox(const Value& v, T& out)
    {
        U u{};
        SetResult r = ValueTraits<U>::unbox(v, u);
        if (r == SetResult::Ok)
            out = T(u);
        return r;
    }
};

template <class T>
struct ValueTraits<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static Value box(T v) { return Value(v); }
    static SetResult unbox(const Value& v, T& out)
    {
        if (v.isNil())
            return SetResult::NilForScalar;
        bool ok = false;
        out = T(v.toDouble(&ok));
        return ok ? SetResult::Ok : SetResult::WrongType;
    }
};

// Geometry is a scalar for key-value access: nil cannot be written to it.
template <class T, T (Value::*Getter)(bool*) const>
struct GeometryTraits : UnboxByGetter<T, Getter, false> {
    static Value box(const T& v) { return Value(v); }
};
template <>
struct ValueTraits<QRectF> : GeometryTraits<QRectF, &Value::toRect> {};
template <>
struct ValueTraits<QSizeF> : GeometryTraits<QSizeF, &Value::toSize> {};
template <>
struct ValueTraits<QPointF> : GeometryTraits<QPointF, &Value::toPoint> {};

// Object-like values accept nil as their empty state and box their empty state as nil.
template <class T, T (Value::*Getter)(bool*) const>
struct NullableTraits : UnboxByGetter<T, Getter, true> {
    static Value box(const T& v) { return v.isNull() ? Value() : Value(v); }
};
template <>
struct ValueTraits<QString> : NullableTraits<QString, &Value::toString> {};
template <>
struct ValueTraits<QByteArray> : NullableTraits<QByteArray, &Value::toData> {};
template <>
struct ValueTraits<QImage> : NullableTraits<QImage, &Value::toImage> {};
template <>
struct ValueTraits<Gradient> : NullableTraits<Gradient, &Value::toGradient> {};

template <>
struct ValueTraits<QColor> : UnboxByGetter<QColor, &Value::toColor, true> {
    static Value box(const QColor& v) { return v.isValid() ? Value(v) : Value(); }
};

// A font has no empty state: nil is refused like a scalar's.
template <>
struct ValueTraits<QFont> : UnboxByGetter<QFont, &Value::toFont, false> {
    static Value box(const QFont& v) { return Value(v); }
};

template <>
struct ValueTraits<ValueArray> {
    static Value box(const ValueArray& v) { return Value(v); }
    static SetResult unbox(const Value& v, ValueArray& out)
    {
        if (v.isNil()) {
            out.clear();
            return SetResult::Ok;
        }
        bool ok = false;
        out = v.toArray(&ok);
        return ok ? SetResult::Ok : SetResult::WrongType;
    }
};

template <>
struct ValueTraits<ValueDictionary> {
    static Value box(const ValueDictionary& v) { return Value(v); }
    static SetResult unbox(const Value& v, ValueDictionary& out)
    {
        if (v.isNil()) {
            out.clear();
            return SetResult::Ok;
        }
        bool ok = false;
        out = v.toDictionary(&ok);
        return ok ? SetResult::Ok : SetResult::WrongType;
    }
};

template <>
struct ValueTraits<QStringList> {
    static Value box(const QStringList& v)
    {
        ValueArray a;
        a.reserve(v.size());
        for (const QString& s : v)
            a.emplace_back(s);
        return Value(std::move(a));
    }
    static SetResult unbox(const Value& v, QStringList& out)
    {
        out.clear();
        if (v.isNil())
            return SetResult::Ok;
        bool ok = false;
        const ValueArray& a = v.toArray(&ok);
        if (!ok)
            return SetResult::WrongType;
        for (const Value& e : a) {
            bool sok = false;
            out.append(e.toString(&sok));
            if (!sok)
                return SetResult::WrongType;
        }
        return SetResult::Ok;
    }
};

template <class T>
struct ValueTraits<std::shared_ptr<T>, std::enable_if_t<std::is_base_of_v<Object, T>>> {
    static Value box(const std::shared_ptr<T>& v) { return Value(v); }
    static SetResult unbox(const Value& v, std::shared_ptr<T>& out)
    {
        if (v.isNil()) {
            out.reset();
            return SetResult::Ok;
        }
        auto o = v.toObject<T>();
        if (!o)
            return SetResult::WrongType;
        out = std::move(o);
        return SetResult::Ok;
    }
};

template <class T>
struct ValueTraits<std::weak_ptr<T>, std::enable_if_t<std::is_base_of_v<Object, T>>> {
    static Value box(const std::weak_ptr<T>& v) { return Value(v.lock()); }
    static SetResult unbox(const Value& v, std::weak_ptr<T>& out)
    {
        std::shared_ptr<T> s;
        SetResult r = ValueTraits<std::shared_ptr<T>>::unbox(v, s);
        if (r == SetResult::Ok)
            out = s;
        return r;
    }
};

template <class T>
struct IsObjectPointer : std::false_type {};
template <class T>
struct IsObjectPointer<std::shared_ptr<T>> : std::is_base_of<Object, T> {};

// The one conversion of an archived list into a typed list of objects: each entry of the class,
// an empty entry refused or left out as the list's holes say.
template <class T>
SetResult unboxObjectList(const Value& v, std::vector<std::shared_ptr<T>>& out, ListHoles holes,
                          const QString& owner = {}, const QString& key = {})
{
    out.clear();
    if (v.isNil())
        return SetResult::Ok;
    bool ok = false;
    const ValueArray& a = v.toArray(&ok);
    if (!ok)
        return SetResult::WrongType;
    out.reserve(a.size());
    size_t dropped = 0;
    for (const Value& e : a) {
        if (e.isNil()) {
            if (holes == ListHoles::Refuse) {
                out.clear();
                return SetResult::EmptyEntry;
            }
            ++dropped;
            continue;
        }
        auto o = e.toObject<T>();
        if (!o) {
            out.clear();
            return SetResult::WrongType;
        }
        out.push_back(std::move(o));
    }
    if (dropped)
        logDroppedHoles(owner, key, dropped);
    return SetResult::Ok;
}

template <class T>
struct ValueTraits<std::vector<T>, std::enable_if_t<!std::is_same_v<T, Value>>> {
    static Value box(const std::vector<T>& v)
    {
        ValueArray a;
        a.reserve(v.size());
        for (const T& e : v)
            a.push_back(ValueTraits<T>::box(e));
        return Value(std::move(a));
    }
    static SetResult unbox(const Value& v, std::vector<T>& out)
    {
        // Lists of objects refuse empty entries unless their key says otherwise.
        if constexpr (IsObjectPointer<T>::value) {
            return unboxObjectList(v, out, ListHoles::Refuse);
        } else {
            out.clear();
            if (v.isNil())
                return SetResult::Ok;
            bool ok = false;
            const ValueArray& a = v.toArray(&ok);
            if (!ok)
                return SetResult::WrongType;
            out.reserve(a.size());
            for (const Value& e : a) {
                T t{};
                SetResult r = ValueTraits<T>::unbox(e, t);
                if (r != SetResult::Ok)
                    return SetResult::WrongType;
                out.push_back(std::move(t));
            }
            return SetResult::Ok;
        }
    }
};

// One key's accessors. The getter is always there; the setter may be absent.
struct KeyAccessor {
    std::function<Value(const Object&)> get;
    std::function<SetResult(Object&, const Value&)> set;
};

class KeyTable {
public:
    KeyTable() = default;
    explicit KeyTable(const KeyTable* parent) : m_parent(parent) {}

    const KeyAccessor* find(const QString& key) const;
    // Every key of this table and its parents, parents first, each in declaration order.
    QStringList keys() const;
    void add(const QString& key, KeyAccessor accessor);

private:
    const KeyTable* m_parent = nullptr;
    QHash<QString, KeyAccessor> m_accessors;
    QStringList m_order;
};

// Builds a class's table from member functions or fields:
//   KeyTableBuilder<Menu>(&Super::staticKeyTable())
//       .property("name", &Menu::name, &Menu::setName)
//       .field("count", &Menu::count)
//       .build();
template <class C>
class KeyTableBuilder {
public:
    explicit KeyTableBuilder(const KeyTable* parent) : m_table(parent) {}
    explicit KeyTableBuilder(const KeyTable& parent) : m_table(&parent) {}

    template <class R, class A>
    KeyTableBuilder& property(const char* key, R (C::*getter)() const, void (C::*setter)(A))
    {
        using T = std::decay_t<A>;
        KeyAccessor a;
        a.get = [getter](const Object& o) { return ValueTraits<std::decay_t<R>>::box((static_cast<const C&>(o).*getter)()); };
        a.set = [setter](Object& o, const Value& v) {
            T t{};
            SetResult r = ValueTraits<T>::unbox(v, t);
            if (r == SetResult::Ok)
                (static_cast<C&>(o).*setter)(std::move(t));
            return r;
        };
        m_table.add(QString::fromLatin1(key), std::move(a));
        return *this;
    }

    // A list of objects whose entries nothing else refers to: an empty entry is left out and
    // logged instead of refusing the list.
    template <class R, class A>
    KeyTableBuilder& listDroppingHoles(const char* key, R (C::*getter)() const, void (C::*setter)(A))
    {
        using List = std::decay_t<A>;
        KeyAccessor a;
        a.get = [getter](const Object& o) { return ValueTraits<std::decay_t<R>>::box((static_cast<const C&>(o).*getter)()); };
        a.set = [setter, key](Object& o, const Value& v) {
            List list;
            const SetResult r = unboxObjectList(v, list, ListHoles::Drop, C::staticClassName(), QString::fromLatin1(key));
            if (r == SetResult::Ok)
                (static_cast<C&>(o).*setter)(std::move(list));
            return r;
        };
        m_table.add(QString::fromLatin1(key), std::move(a));
        return *this;
    }

    template <class R>
    KeyTableBuilder& readOnly(const char* key, R (C::*getter)() const)
    {
        KeyAccessor a;
        a.get = [getter](const Object& o) { return ValueTraits<std::decay_t<R>>::box((static_cast<const C&>(o).*getter)()); };
        m_table.add(QString::fromLatin1(key), std::move(a));
        return *this;
    }

    template <class T>
    KeyTableBuilder& field(const char* key, T C::*member)
    {
        KeyAccessor a;
        a.get = [member](const Object& o) { return ValueTraits<T>::box(static_cast<const C&>(o).*member); };
        a.set = [member](Object& o, const Value& v) {
            T t{};
            SetResult r = ValueTraits<T>::unbox(v, t);
            if (r == SetResult::Ok)
                static_cast<C&>(o).*member = std::move(t);
            return r;
        };
        m_table.add(QString::fromLatin1(key), std::move(a));
        return *this;
    }

    // A key with hand-written accessors.
    KeyTableBuilder& custom(const char* key, std::function<Value(const C&)> get,
                            std::function<SetResult(C&, const Value&)> set = {})
    {
        KeyAccessor a;
        a.get = [get](const Object& o) { return get(static_cast<const C&>(o)); };
        if (set)
            a.set = [set](Object& o, const Value& v) { return set(static_cast<C&>(o), v); };
        m_table.add(QString::fromLatin1(key), std::move(a));
        return *this;
    }

    KeyTable build() { return std::move(m_table); }

private:
    KeyTable m_table;
};

} // namespace pf
