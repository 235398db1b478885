// Collects log messages while alive: every one, or those of one category, and of one type when
// asked. One at a time: it takes over the process's message handler.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <mutex>
#include <optional>

namespace testsupport {

class MessageLog {
public:
    explicit MessageLog(QByteArray category = {}, std::optional<QtMsgType> type = std::nullopt)
    {
        std::lock_guard guard(state().lock);
        state().lines.clear();
        state().category = std::move(category);
        state().type = type;
        m_previous = qInstallMessageHandler(&MessageLog::handler);
    }
    ~MessageLog() { qInstallMessageHandler(m_previous); }
    MessageLog(const MessageLog&) = delete;
    MessageLog& operator=(const MessageLog&) = delete;

    QStringList lines() const
    {
        std::lock_guard guard(state().lock);
        return state().lines;
    }
    QString text() const { return lines().join(QLatin1Char('\n')); }
    // The lines holding the text.
    int count(const QString& text) const
    {
        const QStringList all = lines();
        return int(std::count_if(all.begin(), all.end(), [&](const QString& line) { return line.contains(text); }));
    }
    bool contains(const QString& text) const { return count(text) > 0; }

private:
    struct State {
        std::mutex lock;
        QStringList lines;
        QByteArray category;
        std::optional<QtMsgType> type;
    };
    static State& state()
    {
        static State s;
        return s;
    }
    static void handler(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        State& s = state();
        std::lock_guard guard(s.lock);
        if (!s.category.isEmpty() && (!context.category || s.category != context.category))
            return;
        if (s.type && type != *s.type)
            return;
        s.lines.append(message);
    }
    QtMessageHandler m_previous = nullptr;
};

} // namespace testsupport
