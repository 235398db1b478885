// Classes known by name, with the class methods a helper may be asked to run, and the proxy
// that stands for such a class: every message the proxy does not understand itself goes to
// the class it names.
//
// A class is known when it is registered here (with its class methods) or in the archive's
// class registry (without any). A selector takes one argument per ':' in its name.
#pragma once

#include "Core/Object.h"
#include "Core/Value.h"

#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

// What a method takes; a method without one does not exist.
struct LMTaskMethodSignature {
    int numberOfArguments = 0;
    bool operator==(const LMTaskMethodSignature&) const = default;
};

class LMTaskClass {
public:
    using Method = std::function<pf::Value(const pf::ValueArray& arguments)>;

    // Adds a class method (and the class when it is new); a selector taken already is
    // refused, so the first one stays.
    static bool registerClassMethod(const QString& className, const QString& selector, Method method);
    // The class of that name, nil when there is none.
    static std::shared_ptr<const LMTaskClass> classNamed(const QString& name);

    static int argumentCountOfSelector(const QString& selector);

    QString name() const { return m_name; }
    std::optional<LMTaskMethodSignature> methodSignatureForSelector(const QString& selector) const;
    // Calls the class method; nil when the class has no such method or the arguments do
    // not match its signature.
    pf::Value invoke(const QString& selector, const pf::ValueArray& arguments) const;

    explicit LMTaskClass(QString name);

private:
    QString m_name;
    std::map<QString, Method> m_methods;
    friend struct LMTaskClassTable;
};

class LMTaskClassWrapper : public pf::Object {
    PF_OBJECT_NO_KEYS(LMTaskClassWrapper, pf::Object)

public:
    LMTaskClassWrapper();
    ~LMTaskClassWrapper() override;

    QString name() const;
    void updateClassName(const QString& name);
    std::shared_ptr<const LMTaskClass> getRealClass() const;

    // "updateClassName:" is the wrapper's own; every other selector is the named class's.
    std::optional<LMTaskMethodSignature> methodSignatureForSelector(const QString& selector) const;
    // Sends the message to the named class and answers its result; nil when there is no
    // such class or method. "updateClassName:" the wrapper handles itself.
    pf::Value forwardInvocation(const QString& selector, const pf::ValueArray& arguments);

private:
    mutable std::mutex m_lock;
    QString m_name;
};
