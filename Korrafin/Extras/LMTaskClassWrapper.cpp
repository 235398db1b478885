/*
 * Keeps one table of named classes for the process and lets a wrapper forward messages to the
 * class it currently names. Registering copies the class's methods, adds the new one and swaps the
 * copy in under the table's lock, so a class already handed out can be read without locking. The
 * wrapper looks its class up again for each message it forwards, so a new name or a later
 * registration counts from the next message.
 */
#include "Korrafin/Extras/LMTaskClassWrapper.h"

#include "Core/ClassRegistry.h"

#include <QLoggingCategory>

#include <map>
#include <mutex>

namespace {

Q_LOGGING_CATEGORY(lcTaskClass, "korrafin.taskclass")

const QString kOwnSelector = QStringLiteral("updateClassName:");

} // namespace

struct LMTaskClassTable {
    // Guards the map only. It is released before a method runs, so a method may itself register or
    // look up classes.
    std::mutex lock;
    // Classes are replaced, never changed, once handed out.
    std::map<QString, std::shared_ptr<const LMTaskClass>> classes;

    static LMTaskClassTable& shared()
    {
        static LMTaskClassTable table;
        return table;
    }
};

LMTaskClass::LMTaskClass(QString name)
    : m_name(std::move(name))
{
}

int LMTaskClass::argumentCountOfSelector(const QString& selector)
{
    // "run:with:" takes two arguments, "stop" takes none.
    return int(selector.count(QLatin1Char(':')));
}

bool LMTaskClass::registerClassMethod(const QString& className, const QString& selector, Method method)
{
    if (className.isEmpty() || selector.isEmpty() || !method)
        return false;
    auto& table = LMTaskClassTable::shared();
    std::lock_guard guard(table.lock);
    const auto it = table.classes.find(className);
    auto updated = std::make_shared<LMTaskClass>(className);
    if (it != table.classes.end()) {
        if (it->second->m_methods.count(selector)) {
            qCWarning(lcTaskClass).noquote() << className << selector << "is taken already";
            return false;
        }
        updated->m_methods = it->second->m_methods;
    }
    updated->m_methods.emplace(selector, std::move(method));
    // Holders of the earlier object keep its old set of methods.
    table.classes[className] = std::move(updated);
    return true;
}

std::shared_ptr<const LMTaskClass> LMTaskClass::classNamed(const QString& name)
{
    if (name.isEmpty())
        return nullptr;
    {
        auto& table = LMTaskClassTable::shared();
        std::lock_guard guard(table.lock);
        const auto it = table.classes.find(name);
        if (it != table.classes.end())
            return it->second;
    }
    // Not stored in the table: each call makes a new object without methods, so compare such
    // classes by name, not by pointer.
    if (pf::ClassRegistry::shared().contains(name))
        return std::make_shared<LMTaskClass>(name);
    return nullptr;
}

std::optional<LMTaskMethodSignature> LMTaskClass::methodSignatureForSelector(const QString& selector) const
{
    if (!m_methods.count(selector))
        return std::nullopt;
    return LMTaskMethodSignature { argumentCountOfSelector(selector) };
}

pf::Value LMTaskClass::invoke(const QString& selector, const pf::ValueArray& arguments) const
{
    const auto it = m_methods.find(selector);
    if (it == m_methods.end()) {
        qCWarning(lcTaskClass).noquote() << m_name << "does not answer" << selector;
        return {};
    }
    // Checked before the call, so a method can index as many arguments as its selector has colons.
    if (int(arguments.size()) != argumentCountOfSelector(selector)) {
        qCWarning(lcTaskClass).noquote() << m_name << selector << "takes" << argumentCountOfSelector(selector)
                                         << "arguments, not" << arguments.size();
        return {};
    }
    return it->second(arguments);
}

LMTaskClassWrapper::LMTaskClassWrapper() = default;
LMTaskClassWrapper::~LMTaskClassWrapper() = default;

QString LMTaskClassWrapper::name() const
{
    std::lock_guard guard(m_lock);
    return m_name;
}

void LMTaskClassWrapper::updateClassName(const QString& name)
{
    std::lock_guard guard(m_lock);
    m_name = name;
}

std::shared_ptr<const LMTaskClass> LMTaskClassWrapper::getRealClass() const
{
    // name() has released the wrapper's lock before the table's is taken, so the two are not held
    // together.
    return LMTaskClass::classNamed(name());
}

std::optional<LMTaskMethodSignature> LMTaskClassWrapper::methodSignatureForSelector(const QString& selector) const
{
    if (selector == kOwnSelector)
        return LMTaskMethodSignature { 1 };
    const auto real = getRealClass();
    return real ? real->methodSignatureForSelector(selector) : std::nullopt;
}

pf::Value LMTaskClassWrapper::forwardInvocation(const QString& selector, const pf::ValueArray& arguments)
{
    // Matched first, so it works even while the wrapper names no class. With a wrong number of
    // arguments the name stays as it is.
    if (selector == kOwnSelector) {
        if (arguments.size() == 1)
            updateClassName(arguments.front().toString());
        return {};
    }
    const auto real = getRealClass();
    // A message to no class goes nowhere and answers nil.
    return real ? real->invoke(selector, arguments) : pf::Value();
}
