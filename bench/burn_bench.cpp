// Burning: a 400 MB ISO image written to a fresh stdio: file by DVDBurn (the event loop
// turning, as in the application), beside xorriso's cdrecord mode with a 64 MiB fifo on the
// same image, which runs the same libburn. Prints both times and our ratio.
#include "DVDLibrary/DVDBurn.h"

#include "Burn/Burner.h"

#include "BenchSupport.h"

#include <QCoreApplication>
#include <QThread>

#include <fcntl.h>

#include <fstream>

namespace {

using bench::Clock;

// 400 MB of varied bytes in four files, imaged once and cached.
std::string image()
{
    const std::filesystem::path path = bench::cacheFolder() / "burn-400mb.iso";
    // The content alone is 4 x 100 x 1,048,576 = 419,430,400 bytes, so a complete image passes
    // this size test, while one cut short below 400,000,000 bytes is made again.
    if (std::filesystem::exists(path) && std::filesystem::file_size(path) > 400000000)
        return path.string();
    const std::filesystem::path content = bench::cacheFolder() / "burn-content";
    std::filesystem::create_directories(content);
    std::vector<char> block(1 << 20);
    // The fixed seed gives the same bytes whenever the image is rebuilt. It runs on through all
    // four files, so no block repeats an earlier one.
    uint32_t seed = 12345;
    for (int f = 0; f < 4; ++f) {
        std::ofstream out(content / ("part" + std::to_string(f) + ".bin"), std::ios::binary);
        for (int mb = 0; mb < 100; ++mb) {
            for (char& c : block) {
                seed = seed * 1664525u + 1013904223u;
                // The top byte is taken because the low bits of such a generator repeat after
                // short cycles.
                c = char(seed >> 24);
            }
            out.write(block.data(), std::streamsize(block.size()));
        }
    }
    const int rc = bench::run({ "genisoimage", "-quiet", "-o", path.string(), content.string() });
    std::filesystem::remove_all(content);
    // An empty path tells main that the image could not be made.
    return rc == 0 ? path.string() : std::string();
}

// Like bench::run, with the program's chatter sent to /dev/null.
int runQuiet(const std::vector<std::string>& args)
{
    // The pointers lead into the strings of args, which must stay unchanged until the spawn call
    // returns.
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    // A failed spawn is tested first, so waitpid is not reached with pid still 0, which would wait
    // for any child of the process group. A program ended by a signal also gives -1.
    if (spawned != 0 || waitpid(pid, &status, 0) < 0 || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

double seconds(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Returns the seconds taken, or -1 when no device is listed, the burn does not start or it does
// not end as finished.
double ours(const std::string& iso, const std::filesystem::path& target)
{
    std::filesystem::remove(target);
    // The file's address has to be registered before devices() is asked for the list.
    pf::burn::Burner::shared().setExtraAddresses(
        { QStringLiteral("stdio:") + QString::fromStdString(target.string()) });
    auto burn = std::make_shared<DVDBurn>();
    const auto devices = burn->devices();
    if (devices.empty())
        return -1;
    burn->setDevice(devices.front());
    // The clock starts before prepareForBurn, so preparation counts towards the time, as xorriso's
    // start-up does in its own.
    const auto start = Clock::now();
    burn->prepareForBurn();
    if (!burn->burnISOPath(QString::fromStdString(iso)))
        return -1;
    // Waits for as long as isDeviceFree() returns true, handling events meanwhile; the outcome is
    // read only after that.
    while (burn->isDeviceFree())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    const double elapsed = seconds(start);
    return burn->isFinished() ? elapsed : -1;
}

double xorriso(const std::string& iso, const std::filesystem::path& target)
{
    std::filesystem::remove(target);
    const auto start = Clock::now();
    const int rc = runQuiet({ "xorriso", "-as", "cdrecord", "-dao", "dev=stdio:" + target.string(), "fs=64m", iso });
    const double elapsed = seconds(start);
    return rc == 0 ? elapsed : -1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const std::string iso = image();
    if (iso.empty()) {
        std::fprintf(stderr, "could not make the image\n");
        return 1;
    }
    const std::filesystem::path target = bench::cacheFolder() / "burn-target.iso";
    double best[2] = { 1e9, 1e9 };
    for (int round = 0; round < 3; ++round) {
        const double a = ours(iso, target);
        const double b = xorriso(iso, target);
        // Failure is tested before the minimum is taken, since a -1 would otherwise stand as the
        // best time.
        if (a < 0 || b < 0) {
            std::fprintf(stderr, "a burn failed (ours %.2f, xorriso %.2f)\n", a, b);
            return 1;
        }
        best[0] = std::min(best[0], a);
        best[1] = std::min(best[1], b);
        std::printf("round %d: DVDBurn %.2f s, xorriso %.2f s\n", round + 1, a, b);
    }
    std::filesystem::remove(target);
    const double mb = double(std::filesystem::file_size(iso)) / 1e6;
    // The ratio is our time over xorriso's: 3.0 s against 2.5 s prints 1.20x, so above 1 means
    // DVDBurn was slower.
    std::printf("burn %.0f MB to stdio: best DVDBurn %.2f s (%.0f MB/s), xorriso fs=64m %.2f s, ratio %.2fx\n", mb,
        best[0], mb / best[0], best[1], best[0] / best[1]);
    return 0;
}
