// A private home and temporary folder for each test, so that nothing a test does touches the
// real ones: HOME, TMPDIR and the XDG folders point into a temporary folder, and the
// application runs under a test identifier; all is put back afterwards.
#pragma once

#include "Core/Application.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

namespace testsupport {

class PrivateHomeTest : public ::testing::Test {
protected:
    explicit PrivateHomeTest(QString identifier)
        : m_testIdentifier(std::move(identifier))
    {
    }

    void SetUp() override
    {
        ASSERT_TRUE(m_root.isValid());
        const QString home = m_root.filePath(QStringLiteral("home"));
        const QString temp = m_root.filePath(QStringLiteral("tmp"));
        ASSERT_TRUE(QDir().mkpath(home));
        ASSERT_TRUE(QDir().mkpath(temp));
        setEnv("HOME", home);
        setEnv("TMPDIR", temp);
        setEnv("XDG_CONFIG_HOME", home + QStringLiteral("/.config"));
        setEnv("XDG_DATA_HOME", home + QStringLiteral("/.local/share"));
        m_identifier = pf::Application::identifier();
        pf::Application::setIdentifier(m_testIdentifier);
    }

    void TearDown() override
    {
        pf::Application::setIdentifier(m_identifier);
        for (const auto& [name, value] : m_savedEnv) {
            if (value)
                qputenv(name.c_str(), *value);
            else
                qunsetenv(name.c_str());
        }
    }

    // Sets an environment variable until the test ends.
    void setEnv(const char* name, const QString& value)
    {
        if (!m_savedEnv.count(name))
            m_savedEnv[name]
                = qEnvironmentVariableIsSet(name) ? std::optional<QByteArray>(qgetenv(name)) : std::nullopt;
        qputenv(name, QFile::encodeName(value));
    }

    // A path in the test's own folder, which holds "home" and "tmp".
    QString path(const QString& relative) const { return m_root.filePath(relative); }
    QString home() const { return path(QStringLiteral("home")); }

private:
    QTemporaryDir m_root;
    QString m_testIdentifier;
    QString m_identifier;
    std::map<std::string, std::optional<QByteArray>> m_savedEnv;
};

} // namespace testsupport
