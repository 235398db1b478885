// Counts an engine movie's decoder repositionings through its debug log, for as long as it
// lives. One at a time: it takes over the process's message handler.
#pragma once

#include <QByteArray>
#include <QLoggingCategory>
#include <QString>

#include <atomic>

namespace testsupport {

class SeekCounter {
public:
    SeekCounter()
    {
        s_count = 0;
        QLoggingCategory::setFilterRules(QStringLiteral("korrafin.movie.debug=true"));
        m_previous = qInstallMessageHandler(&SeekCounter::handler);
    }
    ~SeekCounter()
    {
        qInstallMessageHandler(m_previous);
        QLoggingCategory::setFilterRules(QString());
    }
    SeekCounter(const SeekCounter&) = delete;
    SeekCounter& operator=(const SeekCounter&) = delete;
    int count() const { return s_count.load(); }

private:
    static void handler(QtMsgType, const QMessageLogContext& context, const QString& message)
    {
        if (context.category && QByteArray(context.category) == "korrafin.movie" && message.startsWith("movie seek"))
            ++s_count;
    }
    static inline std::atomic<int> s_count { 0 };
    QtMessageHandler m_previous = nullptr;
};

} // namespace testsupport
