// "task_helper": the helper process of TaskHelperCtrl.
//
//   task_helper <service-name template> [helper.app.run] [helper.app.background]
//
// Derives the service name from the template (":pid" is the parent's process id, ":name" is
// "_OpenStep"), connects to it, makes sure the service is its parent's, says "connectClient"
// and answers requests until the connection closes:
//   helperTaskName:           a task of the table below by name; nil for a name it lacks
//   className:selectorName:   a class method run through a class wrapper; the table's tasks
//                             are the class methods of "TaskHelper"
//   loadFrameworkPath:        loads the library at the path (its archivable classes become known)
// "helper.app.background" lowers the helper's scheduling priority; "helper.app.run" is
// accepted and changes nothing here.
#include "Korrafin/Base/FFmpeg.h"
#include "Korrafin/Extras/LMTaskChannel.h"
#include "Korrafin/Extras/LMTaskClassWrapper.h"
#include "Korrafin/Extras/LMTaskConnection.h"
#include "Korrafin/Extras/TaskHelperCtrl.h"

#include <QCoreApplication>
#include <QFile>
#include <QLocalSocket>

#include <cstdio>
#include <dlfcn.h>
#include <functional>
#include <map>
#include <sys/resource.h>
#include <unistd.h>

namespace {

constexpr int kConnectTimeoutMs = 30000;
const QString kClassName = QStringLiteral("TaskHelper");

QStringList g_arguments;
pf::ValueArray g_frameworks;

QString versionText(unsigned version)
{
    return QStringLiteral("%1.%2.%3").arg(version >> 16).arg((version >> 8) & 0xff).arg(version & 0xff);
}

// The named tasks.
const std::map<QString, std::function<pf::Value()>>& tasks()
{
    static const std::map<QString, std::function<pf::Value()>> table {
        { QStringLiteral("processIdentifier"), [] { return pf::Value(qint64(getpid())); } },
        { QStringLiteral("arguments"),
            [] {
                pf::ValueArray list;
                for (const QString& argument : g_arguments)
                    list.emplace_back(argument);
                return pf::Value(std::move(list));
            } },
        { QStringLiteral("frameworks"), [] { return pf::Value(g_frameworks); } },
        { QStringLiteral("mediaLibraries"),
            [] {
                return pf::Value(pf::ValueDictionary {
                    { QStringLiteral("avcodec"), versionText(avcodec_version()) },
                    { QStringLiteral("avformat"), versionText(avformat_version()) },
                    { QStringLiteral("avutil"), versionText(avutil_version()) },
                });
            } },
    };
    return table;
}

void loadFramework(const QString& path)
{
    // Kept loaded for the helper's life: its classes stay registered.
    if (dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_GLOBAL))
        g_frameworks.emplace_back(path);
    else
        std::fprintf(stderr, "task_helper: %s\n", dlerror());
}

pf::Value answer(const pf::ValueDictionary& message)
{
    auto field = [&](const char* key) {
        const auto it = message.find(QString::fromLatin1(key));
        return it == message.end() ? pf::Value() : it->second;
    };
    const QString kind = field("message").toString();
    if (kind == QLatin1String("helperTaskName")) {
        const auto task = tasks().find(field("name").toString());
        return task == tasks().end() ? pf::Value() : task->second();
    }
    if (kind == QLatin1String("className:selectorName:")) {
        LMTaskClassWrapper wrapper;
        wrapper.updateClassName(field("className").toString());
        const QString selector = field("selectorName").toString();
        const auto signature = wrapper.methodSignatureForSelector(selector);
        return signature && signature->numberOfArguments == 0 ? wrapper.forwardInvocation(selector, {}) : pf::Value();
    }
    if (kind == QLatin1String("loadFrameworkPath"))
        loadFramework(field("path").toString());
    return {};
}

bool send(QLocalSocket& socket, const pf::ValueDictionary& message)
{
    socket.write(LMTaskChannel::frame(message));
    return socket.waitForBytesWritten(-1);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    g_arguments = app.arguments().mid(1);
    if (g_arguments.isEmpty()) {
        std::fprintf(stderr, "usage: task_helper <service-name template> [helper.app.run] [helper.app.background]\n");
        return 2;
    }
    if (g_arguments.contains(QStringLiteral("helper.app.background")))
        setpriority(PRIO_PROCESS, 0, 10);
    for (const auto& [name, task] : tasks())
        LMTaskClass::registerClassMethod(kClassName, name, [task = task](const pf::ValueArray&) { return task(); });

    const qint64 parent = getppid();
    const QString service = TaskHelperCtrl::serviceNameFromTemplate(g_arguments[0], parent);
    QLocalSocket socket;
    socket.connectToServer(LMTaskConnection::socketPathForServiceName(service));
    if (!socket.waitForConnected(kConnectTimeoutMs)) {
        std::fprintf(stderr, "task_helper: %s: %s\n", qPrintable(service), qPrintable(socket.errorString()));
        return 1;
    }
    // Requests are taken only from the process that started us.
    if (LMTaskConnection::peerProcessId(socket) != parent) {
        std::fprintf(stderr, "task_helper: %s is not served by the process that started the helper\n",
            qPrintable(service));
        return 1;
    }
    if (!send(socket, { { QStringLiteral("message"), QStringLiteral("connectClient") } }))
        return 1;

    QByteArray buffer;
    while (socket.state() == QLocalSocket::ConnectedState) {
        if (!socket.waitForReadyRead(-1))
            break;
        buffer += socket.readAll();
        std::vector<pf::ValueDictionary> messages;
        const bool intact = LMTaskChannel::takeMessages(buffer, messages);
        for (const auto& message : messages) {
            const auto id = message.find(QStringLiteral("id"));
            pf::ValueDictionary reply { { QStringLiteral("message"), QStringLiteral("reply") },
                { QStringLiteral("id"), id == message.end() ? pf::Value() : id->second } };
            const pf::Value value = answer(message);
            if (!value.isNil())
                reply[QStringLiteral("value")] = value;
            if (!send(socket, reply))
                return 1;
        }
        if (!intact) {
            std::fprintf(stderr, "task_helper: the service sent a damaged message\n");
            return 1;
        }
    }
    return 0;
}
