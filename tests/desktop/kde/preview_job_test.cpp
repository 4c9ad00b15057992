// The plugin as the file manager reaches it: a preview job that KIO hands
// to kio-extras' thumbnail worker, a separate process that loads the
// plugin from the build's plugin folder (QT_PLUGIN_PATH).

#include "test_environment.h"

#include <KFileItem>
#include <KIO/PreviewJob>
#include <KPluginMetaData>

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QPixmap>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>

#include <map>

using namespace ZELDesktopTest;

namespace {

// What one preview job reported. A file should turn up in either `previews` or `failed`;
// `finished` stays false when the job ran into Preview's time limit, so tests check it before they
// trust the rest.
struct Outcome {
    std::map<QString, QImage> previews;  // by file name
    QStringList failed;
    bool finished = false;
};

// Asks for the previews of `paths` as the file manager does, with only our
// plugin enabled, and waits for the job's end.
Outcome Preview(const QStringList& paths, int size) {
    KFileItemList items;
    for (const QString& path : paths)
        items.append(KFileItem(QUrl::fromLocalFile(path)));
    // Limits the job to this plugin id, so a picture cannot come from another thumbnailer that
    // happens to accept the file.
    const QStringList enabled{QStringLiteral("zelthumbnail")};
    KIO::PreviewJob* job = KIO::filePreview(items, QSize(size, size), &enabled);
    // Scaled asks for a picture fitted to the size without storing it; ScaledAndCached would put
    // it in the thumbnail cache.
    job->setScaleType(KIO::PreviewJob::Scaled);
    Outcome outcome;
    QEventLoop loop;
    QObject::connect(job, &KIO::PreviewJob::gotPreview, [&](const KFileItem& item, const QPixmap& pixmap) {
        // Keyed by the full local path, the same string the caller passed in, so tests can look up
        // by their own path. RGB32 matches the format the expected pictures are converted to, as
        // QImage's == compares formats too.
        outcome.previews[item.url().toLocalFile()] = pixmap.toImage().convertToFormat(QImage::Format_RGB32);
    });
    QObject::connect(job, &KIO::PreviewJob::failed,
                     [&](const KFileItem& item) { outcome.failed.append(item.url().toLocalFile()); });
    // KJob emits result at the job's end whether it succeeded or not, so this is the one place
    // that marks an orderly end; the timer below quits the loop without setting the flag.
    QObject::connect(job, &KJob::result, [&] {
        outcome.finished = true;
        loop.quit();
    });
    // Sixty seconds at most. Without it a worker that never answers would block the test run in
    // loop.exec().
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    loop.exec();
    return outcome;
}

// The file KIO itself would pick for our plugin id, or an empty string when it sees none. The
// tests compare its folder first, so a wrong QT_PLUGIN_PATH fails at once with the path in the
// message.
QString ZelPluginFile() {
    for (const KPluginMetaData& md : KIO::PreviewJob::availableThumbnailerPlugins())
        if (md.pluginId() == QLatin1String("zelthumbnail"))
            return md.fileName();
    return QString();
}

// /proc/self/maps names each file mapped into this process, loaded libraries included. The file
// name is encoded to bytes, as the kernel lists it. An unreadable maps file counts as not loaded.
bool LoadedHere(const QString& library) {
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(QFile::encodeName(library));
}

// Counts just the names that start with zelthumbnail-, unlike the check in the direct tests,
// because KIO works in the same TMPDIR and its own files there are not at issue.
QStringList LeftOutputs() {
    return QDir(TemporaryFolder()).entryList({QStringLiteral("zelthumbnail-*")}, QDir::Files | QDir::Hidden);
}

}  // namespace

TEST(PreviewJob, GetsThePicturesOfTheThumbnailerThroughTheWorker) {
    ASSERT_TRUE(ZelPluginFile().startsWith(QStringLiteral(ZEL_KDE_BUILD_PLUGINDIR))) << qPrintable(ZelPluginFile());
    const QString folder = NewFolder(QStringLiteral("preview"));
    QStringList paths;
    const QSize shapes[] = {{300, 120}, {90, 240}, {40, 30}};
    for (const QSize& shape : shapes) {
        paths.append(folder + QStringLiteral("/%1x%2.zel").arg(shape.width()).arg(shape.height()));
        ASSERT_TRUE(WriteFile(paths.back(), PackageWithThumbnail(Pattern(shape.width(), shape.height()))));
    }
    // Must stay the last entry: the loop below takes the first three paths as the good packages
    // and paths.back() as the single expected failure.
    paths.append(folder + QStringLiteral("/text.zel"));
    ASSERT_TRUE(WriteFile(paths.back(), "not a package\n"));

    // Each size is a job of its own with a fresh Outcome, so a picture left from the first size
    // cannot satisfy the second.
    for (int size : {128, 256}) {
        SCOPED_TRACE(size);
        const Outcome outcome = Preview(paths, size);
        ASSERT_TRUE(outcome.finished) << "the job did not end";
        EXPECT_EQ(outcome.failed, QStringList{paths.back()});
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(qPrintable(paths[i]));
            const QImage expected = ThumbnailerPicture(paths[i], size);
            ASSERT_FALSE(expected.isNull());
            // Stops here when the preview is missing; otherwise at() below would throw.
            ASSERT_EQ(outcome.previews.count(paths[i]), 1u);
            EXPECT_EQ(outcome.previews.at(paths[i]), expected.convertToFormat(QImage::Format_RGB32));
        }
    }
    EXPECT_EQ(LeftOutputs(), QStringList());
}

// Run with QT_PLUGIN_PATH on a copy of the plugin that finds a thumbnailer
// double beside it, which crashes for names holding "crash".
TEST(PreviewJobWithCrashingDecoder, FailsThatFileAndPreviewsTheNext) {
    // Fails early when the run was not pointed at the folder of the plugin copy with the double;
    // with the ordinary plugin crash.zel would simply get its preview.
    ASSERT_TRUE(ZelPluginFile().startsWith(QStringLiteral(ZEL_KDE_DOUBLE_PLUGINDIR))) << qPrintable(ZelPluginFile());
    const QString folder = NewFolder(QStringLiteral("crashing"));
    const QString crash = folder + QStringLiteral("/crash.zel");
    const QString next = folder + QStringLiteral("/next.zel");
    const QByteArray package = PackageWithThumbnail(Pattern(120, 80));
    ASSERT_TRUE(WriteFile(crash, package));
    ASSERT_TRUE(WriteFile(next, package));

    // crash.zel comes first, so the second file is asked for after the decoder has already crashed
    // once in the same job. Both hold the same bytes; the name alone decides.
    const Outcome outcome = Preview({crash, next}, 128);
    ASSERT_TRUE(outcome.finished) << "the job did not end";
    EXPECT_EQ(outcome.failed, QStringList{crash});
    ASSERT_EQ(outcome.previews.count(next), 1u);
    // The expected picture comes from the build's real zel-thumbnailer, not from the double beside
    // the plugin.
    EXPECT_EQ(outcome.previews.at(next), ThumbnailerPicture(next, 128).convertToFormat(QImage::Format_RGB32));
    EXPECT_FALSE(LoadedHere(ZelPluginFile())) << "the plugin ran in the worker's process, not in ours";
    EXPECT_EQ(LeftOutputs(), QStringList());
}
