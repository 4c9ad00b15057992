// Times a thumbnail three ways, for the same package and size: the
// zel-thumbnailer process alone, the plugin's create() called directly, and
// a preview job through KIO's thumbnail worker once the worker is running.
// Prints the median of each and the ratios to the thumbnailer alone.
//
//   QT_QPA_PLATFORM=offscreen QT_PLUGIN_PATH=<build plugin folder> kde_thumbnail_timing [RUNS]

#include "test_environment.h"

#include <KFileItem>
#include <KIO/PreviewJob>
#include <KIO/ThumbnailCreator>
#include <KPluginFactory>
#include <KPluginMetaData>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QProcess>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

using namespace ZELDesktopTest;

namespace {

// `runs` must be at least 1, as main ensures. The first failing call ends the series with -1, a
// value no measured time can have, so a failure is not averaged away.
double MedianMs(int runs, const std::function<bool()>& once) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer clock;
        clock.start();
        if (!once())
            return -1;
        times.push_back(clock.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    // For an even count this is the upper of the two middle values: with 30 runs, index 15, the
    // sixteenth smallest.
    return times[times.size() / 2];
}

// Runs one preview job to its end and says whether it delivered a picture. A job that fails still
// emits result, which ends the loop with `got` left false, and MedianMs takes that as a failed
// run.
bool PreviewOnce(const QString& path, int size) {
    const QStringList enabled{QStringLiteral("zelthumbnail")};
    KIO::PreviewJob* job = KIO::filePreview(KFileItemList{KFileItem(QUrl::fromLocalFile(path))}, QSize(size, size),
                                            &enabled);
    // With ScaledAndCached the job would store its picture, and later runs could end up timing the
    // cache instead of the plugin.
    job->setScaleType(KIO::PreviewJob::Scaled);
    bool got = false;
    QEventLoop loop;
    QObject::connect(job, &KIO::PreviewJob::gotPreview, [&] { got = true; });
    QObject::connect(job, &KJob::result, &loop, &QEventLoop::quit);
    loop.exec();
    return got;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // atoi gives 0 for text that is no number, and max turns that and negative counts into a
    // single run; without an argument there are 30.
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 30;
    if (!SetUpEnvironment())
        return 1;
    int status = 0;
    {
        // The inner scope destroys the application before TearDownEnvironment removes the folders
        // it was pointed at.
        QGuiApplication app(argc, argv);
        const int size = 256;
        const QString package = NewFolder(QStringLiteral("timing")) + QStringLiteral("/photo.zel");
        // At size 256 this picture must be reduced to 256x192, so the times include decoding and
        // scaling, not just copying.
        WriteFile(package, PackageWithThumbnail(Pattern(1024, 768)));
        const QString out = NewFolder(QStringLiteral("timing")) + QStringLiteral("/out.png");

        // Covers process start, work and exit. QProcess::execute returns a negative value when the
        // program cannot start or crashes, so comparing with 0 rejects those too.
        const double alone = MedianMs(runs, [&] {
            return QProcess::execute(QStringLiteral(ZEL_BUILD_DIR "/bin/zel-thumbnailer"),
                                     {"-s", QString::number(size), package, out}) == 0;
        });
        KPluginMetaData md;
        for (const KPluginMetaData& m : KPluginMetaData::findPlugins(QStringLiteral("kf5/thumbcreator")))
            if (m.pluginId() == QLatin1String("zelthumbnail"))
                md = m;
        std::unique_ptr<KIO::ThumbnailCreator> creator(
            KPluginFactory::instantiatePlugin<KIO::ThumbnailCreator>(md).plugin);
        // The plugin is loaded before the clock starts, so this series times create() alone.
        // Without a plugin the series is skipped and marked as failed with -1.
        const double direct = !creator ? -1 : MedianMs(runs, [&] {
            const KIO::ThumbnailRequest request(QUrl::fromLocalFile(package), QSize(size, size),
                                                QStringLiteral("application/x-zel"), 1, 0);
            return creator->create(request).isValid();
        });
        // Its result is not needed: the call is there to keep the cost of starting the worker out
        // of the first measured run.
        PreviewOnce(package, size);  // starts the worker
        const double job = MedianMs(runs, [&] { return PreviewOnce(package, size); });
        // One failed series voids the comparison, as the ratios need all three times; the message
        // shows which one is -1.0.
        if (alone < 0 || direct < 0 || job < 0) {
            std::fprintf(stderr, "a run failed (alone %.1f, direct %.1f, job %.1f)\n", alone, direct, job);
            status = 1;
        } else {
            std::printf("1024x768 PNG package at %d, median of %d runs\n", size, runs);
            std::printf("  zel-thumbnailer alone   %7.2f ms\n", alone);
            std::printf("  direct create()         %7.2f ms  (%.2fx)\n", direct, direct / alone);
            std::printf("  preview job, warm worker %6.2f ms  (%.2fx)\n", job, job / alone);
        }
    }
    TearDownEnvironment();
    return status;
}
