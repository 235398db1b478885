// The driver of a fuzz target where the compiler has no libFuzzer: runs every input file
// named (folders are read in name order, recursively) once, then, with -runs=N, tries N inputs
// mutated from them. The flags are libFuzzer's own, so one command line serves both builds:
//   fuzz_<target> [-runs=N] [-seed=S] [-max_total_time=SECONDS] [-max_len=BYTES]
//                 [-timeout=SECONDS] [-rss_limit_mb=MB] PATH...
// A crash or sanitizer report ends the process, and so does an input that runs longer than the
// timeout or a memory use over the limit (both off unless asked); the input that caused it was
// named just before and, for mutated ones, written to ./crash-input first.
#include "FuzzTarget.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <random>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

struct Options {
    long long runs = 0;
    unsigned seed = 1;
    long long maxTotalTime = 0;
    size_t maxLen = 1 << 20;
    long long timeout = 0;
    long long rssLimitMb = 0;
    QStringList paths;
};

Options parse(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        auto value = [&](const char* flag) -> const char* {
            const size_t n = std::strlen(flag);
            return std::strncmp(arg, flag, n) == 0 ? arg + n : nullptr;
        };
        if (const char* v = value("-runs="))
            options.runs = std::atoll(v);
        else if (const char* v = value("-seed="))
            options.seed = unsigned(std::strtoul(v, nullptr, 10));
        else if (const char* v = value("-max_total_time="))
            options.maxTotalTime = std::atoll(v);
        else if (const char* v = value("-timeout="))
            options.timeout = std::atoll(v);
        else if (const char* v = value("-rss_limit_mb="))
            options.rssLimitMb = std::atoll(v);
        else if (const char* v = value("-max_len="))
            options.maxLen = size_t(std::max(1LL, std::atoll(v)));
        else if (arg[0] == '-')
            std::fprintf(stderr, "replay: flag %s is not used without libFuzzer\n", arg);
        else
            options.paths << QFile::decodeName(arg);
    }
    return options;
}

QStringList inputFiles(const QStringList& paths)
{
    QStringList files;
    for (const QString& path : paths) {
        const QFileInfo info(path);
        if (info.isFile()) {
            files << path;
            continue;
        }
        // A missing folder is an empty corpus.
        QStringList inFolder;
        QDirIterator it(path, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            inFolder << it.next();
        inFolder.sort();
        files << inFolder;
    }
    return files;
}

// When the current input started (steady milliseconds), 0 between inputs.
std::atomic<long long> g_inputStart { 0 };

long long nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

long long residentMb()
{
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    long long pages = 0, resident = 0;
    if (statm) {
        if (std::fscanf(statm, "%lld %lld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return resident * (long long)sysconf(_SC_PAGESIZE) / (1024 * 1024);
}

// Ends the process when an input runs too long or memory grows past the limit.
void watch(long long timeout, long long rssLimitMb)
{
    std::thread([=] {
        for (;;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            const long long start = g_inputStart.load();
            if (timeout > 0 && start > 0 && nowMs() - start > timeout * 1000) {
                std::fprintf(stderr, "replay: an input ran longer than %lld s\n", timeout);
                std::abort();
            }
            if (rssLimitMb > 0 && residentMb() > rssLimitMb) {
                std::fprintf(stderr, "replay: memory use passed %lld MB\n", rssLimitMb);
                std::abort();
            }
        }
    }).detach();
}

void run(const QByteArray& input)
{
    g_inputStart = nowMs();
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(input.constData()), size_t(input.size()));
    g_inputStart = 0;
}

// Numbers at the edges, for the lengths and sizes that text inputs spell out.
const char* const kEdgeNumbers[] = { "0", "-1", "1e308", "-1e308", "nan", "2147483648", "9223372036854775807",
    "-9223372036854775808", "18446744073709551615", "4294967295", "65536", "1e-308" };

// The run of digits (with sign, point and exponent) around a position, replaced by an edge
// number; false when there is none there.
bool replaceNumber(QByteArray& input, size_t at, std::mt19937& random)
{
    const auto numeric = [&](qsizetype i) {
        const char c = input[i];
        return (c >= '0' && c <= '9') || c == '-' || c == '.' || c == 'e' || c == '+';
    };
    qsizetype from = qsizetype(at);
    while (from < input.size() && !(input[from] >= '0' && input[from] <= '9'))
        ++from;
    if (from >= input.size())
        return false;
    qsizetype to = from;
    while (from > 0 && numeric(from - 1))
        --from;
    while (to < input.size() && numeric(to))
        ++to;
    input.replace(from, to - from, kEdgeNumbers[random() % std::size(kEdgeNumbers)]);
    return true;
}

// One of libFuzzer's simpler mutations: flip, set, insert, erase or repeat bytes, splice with
// another input, or put an edge number in place of a written one.
QByteArray mutated(QByteArray input, const std::vector<QByteArray>& corpus, std::mt19937& random, size_t maxLen)
{
    const int steps = 1 + int(random() % 4);
    for (int s = 0; s < steps; ++s) {
        const size_t size = size_t(input.size());
        const size_t at = size ? random() % size : 0;
        switch (random() % 7) {
        case 0:
            if (size)
                input[qsizetype(at)] = char(input[qsizetype(at)] ^ (1 << (random() % 8)));
            break;
        case 1: {
            static const char interesting[] = { 0, 1, 0x7f, char(0x80), char(0xff), '0', '9', '-', '$' };
            if (size)
                input[qsizetype(at)] = interesting[random() % sizeof interesting];
            break;
        }
        case 2:
            input.insert(qsizetype(at), char(random()));
            break;
        case 3:
            if (size)
                input.remove(qsizetype(at), qsizetype(1 + random() % std::min<size_t>(size - at, 16)));
            break;
        case 4:
            if (size)
                input.insert(qsizetype(at), input.mid(qsizetype(random() % size), qsizetype(1 + random() % 64)));
            break;
        case 5:
            if (size && replaceNumber(input, at, random))
                break;
            [[fallthrough]];
        default:
            if (!corpus.empty()) {
                const QByteArray& other = corpus[random() % corpus.size()];
                if (!other.isEmpty()) {
                    const size_t from = random() % size_t(other.size());
                    input = input.left(qsizetype(at)) + other.mid(qsizetype(from));
                }
            }
            break;
        }
    }
    if (size_t(input.size()) > maxLen)
        input.truncate(qsizetype(maxLen));
    return input;
}

} // namespace

int main(int argc, char** argv)
{
    const Options options = parse(argc, argv);
    LLVMFuzzerInitialize(&argc, &argv);
    if (options.timeout > 0 || options.rssLimitMb > 0)
        watch(options.timeout, options.rssLimitMb);

    QElapsedTimer clock;
    clock.start();
    std::vector<QByteArray> corpus;
    for (const QString& path : inputFiles(options.paths)) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "replay: cannot read %s\n", qPrintable(path));
            return 1;
        }
        const QByteArray input = file.readAll();
        std::fprintf(stderr, "replay: %s\n", qPrintable(path));
        run(input);
        corpus.push_back(input);
    }
    std::fprintf(stderr, "replay: %zu inputs ran\n", corpus.size());

    std::mt19937 random(options.seed);
    long long runs = 0;
    long long reported = clock.elapsed();
    for (; runs < options.runs; ++runs) {
        if (options.maxTotalTime > 0 && clock.elapsed() / 1000 >= options.maxTotalTime)
            break;
        if (clock.elapsed() - reported >= 60000) {
            reported = clock.elapsed();
            std::fprintf(stderr, "replay: %lld mutated inputs in %lld s\n", runs, reported / 1000);
        }
        const QByteArray input = corpus.empty()
            ? QByteArray()
            : mutated(corpus[random() % corpus.size()], corpus, random, options.maxLen);
        // Kept until the run returns, so that a crash leaves it behind.
        QFile crash(QStringLiteral("crash-input"));
        if (crash.open(QIODevice::WriteOnly | QIODevice::Truncate))
            crash.write(input);
        crash.close();
        run(input);
    }
    if (runs > 0) {
        QFile::remove(QStringLiteral("crash-input"));
        std::fprintf(stderr, "replay: %lld mutated inputs ran in %lld s\n", runs, clock.elapsed() / 1000);
    }
    return 0;
}
