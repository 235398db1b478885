// Stand-in for the helper program of TaskHelperCtrl, for tests only. It derives the service
// name from its first argument, connects, says "connectClient" and answers requests until the
// connection closes:
//   helperTaskName: "arguments" (its arguments), "frameworks" (the paths it was asked to
//     load), "die" (aborts during the call), "hang" (never answers); any other name: nil
//   className:selectorName: the class method run through a class wrapper (StandInMath answers
//     "answer" with 42)
//   loadFrameworkPath: remembers the path
#include "Korrafin/Extras/LMTaskChannel.h"
#include "Korrafin/Extras/LMTaskClassWrapper.h"
#include "Korrafin/Extras/LMTaskConnection.h"
#include "Korrafin/Extras/TaskHelperCtrl.h"

#include <QCoreApplication>
#include <QLocalSocket>

#include <cstdlib>
#include <unistd.h>

namespace {

void send(QLocalSocket& socket, const pf::ValueDictionary& message)
{
    socket.write(LMTaskChannel::frame(message));
    socket.waitForBytesWritten(-1);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty())
        return 2;
    LMTaskClass::registerClassMethod(
        QStringLiteral("StandInMath"), QStringLiteral("answer"), [](const pf::ValueArray&) { return pf::Value(42); });

    const QString service = TaskHelperCtrl::serviceNameFromTemplate(args[0], getppid());
    QLocalSocket socket;
    socket.connectToServer(LMTaskConnection::socketPathForServiceName(service));
    if (!socket.waitForConnected(30000))
        return 1;
    send(socket, { { QStringLiteral("message"), QStringLiteral("connectClient") } });

    pf::ValueArray frameworks;
    QByteArray buffer;
    while (socket.state() == QLocalSocket::ConnectedState) {
        if (!socket.waitForReadyRead(-1))
            break;
        buffer += socket.readAll();
        std::vector<pf::ValueDictionary> messages;
        if (!LMTaskChannel::takeMessages(buffer, messages))
            return 1;
        for (const auto& message : messages) {
            auto field = [&](const char* key) {
                const auto it = message.find(QString::fromLatin1(key));
                return it == message.end() ? pf::Value() : it->second;
            };
            const QString kind = field("message").toString();
            pf::Value answer;
            if (kind == QLatin1String("helperTaskName")) {
                const QString name = field("name").toString();
                if (name == QLatin1String("die"))
                    std::abort();
                if (name == QLatin1String("hang"))
                    for (;;)
                        pause();
                if (name == QLatin1String("arguments")) {
                    pf::ValueArray list;
                    for (const QString& arg : args)
                        list.emplace_back(arg);
                    answer = pf::Value(std::move(list));
                } else if (name == QLatin1String("frameworks")) {
                    answer = pf::Value(frameworks);
                }
            } else if (kind == QLatin1String("className:selectorName:")) {
                LMTaskClassWrapper wrapper;
                wrapper.updateClassName(field("className").toString());
                const QString selector = field("selectorName").toString();
                const auto signature = wrapper.methodSignatureForSelector(selector);
                if (signature && signature->numberOfArguments == 0)
                    answer = wrapper.forwardInvocation(selector, {});
            } else if (kind == QLatin1String("loadFrameworkPath")) {
                frameworks.emplace_back(field("path"));
            }
            pf::ValueDictionary reply { { QStringLiteral("message"), QStringLiteral("reply") },
                { QStringLiteral("id"), field("id") } };
            if (!answer.isNil())
                reply[QStringLiteral("value")] = answer;
            send(socket, reply);
        }
    }
    return 0;
}
