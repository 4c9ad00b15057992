// The plugin as KIO's thumbnail worker loads it: found by its metadata,
// made by its factory, and asked for pictures directly.

#include "test_environment.h"
#include "thumbnailer_run.h"

#include <KIO/ThumbnailCreator>
#include <KPluginFactory>
#include <KPluginMetaData>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <QUrl>
#include <gtest/gtest.h>

#include <memory>

using namespace ZELDesktopTest;

namespace {

// Returns the first plugin with this id in the kf5/thumbcreator namespace, or a
// default-constructed KPluginMetaData whose isValid() is false. The metadata test checks that
// itself; MakeCreator passes the result straight on.
KPluginMetaData FindZelPlugin() {
    for (const KPluginMetaData& md : KPluginMetaData::findPlugins(QStringLiteral("kf5/thumbcreator")))
        if (md.pluginId() == QLatin1String("zelthumbnail"))
            return md;
    return KPluginMetaData();
}

// The factory's result carries a null plugin when loading fails, so the returned pointer may be
// empty; tests must assert on it before they dereference it for Ask. No parent object is given, so
// the unique_ptr is the owner.
std::unique_ptr<KIO::ThumbnailCreator> MakeCreator() {
    return std::unique_ptr<KIO::ThumbnailCreator>(
        KPluginFactory::instantiatePlugin<KIO::ThumbnailCreator>(FindZelPlugin()).plugin);
}

// `box` goes into the request as it stands: it must already be in device pixels, and `dpr` is
// passed beside it without multiplying anything. The last argument is the sequence index, 0 for
// the first picture of a file.
KIO::ThumbnailResult Ask(KIO::ThumbnailCreator& creator, const QUrl& url, QSize box, qreal dpr = 1) {
    return creator.create(KIO::ThumbnailRequest(url, box, QStringLiteral("application/x-zel"), dpr, 0));
}

// Whether the process numbered `pid` is gone, or only a zombie for lack
// of a reaper, within two seconds.
bool EndsSoon(const QByteArray& pid) {
    // 200 turns of 10 ms give the two seconds; a process that is already gone returns on the first
    // turn, without a sleep.
    for (int i = 0; i < 200; ++i) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(QString::fromLatin1(pid)));
        if (!stat.open(QIODevice::ReadOnly))
            return true;
        const QByteArray fields = stat.readAll();
        // The line reads "PID (NAME) STATE ...", and NAME may itself hold spaces or parentheses.
        // Searching from the end finds the one that closes NAME: in "71 (a) b) Z 1" that is index
        // 8, and the state letter stands two further on, at 10.
        const int end = fields.lastIndexOf(')');
        if (end >= 0 && fields.mid(end + 2, 1) == "Z")
            return true;
        QThread::msleep(10);
    }
    return false;
}

// QImage's == also compares the pixel format, so both sides are brought to the same one first.
// RGB32 carries no alpha, so a difference in alpha alone goes unnoticed.
QImage Rgb(const QImage& image) {
    return image.convertToFormat(QImage::Format_RGB32);
}

}  // namespace

// The build's plugin, or an installed one (ZEL_KDE_PLUGINDIR_UNDER_TEST).
TEST(ZelThumbnailPlugin, IsFoundForTheZelTypeWithItsMetadata) {
    const KPluginMetaData md = FindZelPlugin();
    ASSERT_TRUE(md.isValid()) << "zelthumbnail is not in kf5/thumbcreator";
    // The environment variable, when set, takes the place of the build's folder. The check below
    // then proves that the plugin found is the one under test and not another copy on the plugin
    // path.
    const QString folder =
        qEnvironmentVariable("ZEL_KDE_PLUGINDIR_UNDER_TEST", QStringLiteral(ZEL_KDE_BUILD_PLUGINDIR));
    // The added slash keeps a sibling folder from passing: "/x/plugins" must not accept
    // "/x/plugins-old/a.so".
    EXPECT_TRUE(md.fileName().startsWith(folder + QLatin1Char('/'))) << qPrintable(md.fileName());
    EXPECT_TRUE(md.mimeTypes().contains(QStringLiteral("application/x-zel")));
    // SetUpEnvironment writes a preview size limit of 1024 bytes; this flag is what lets larger
    // packages past it in the preview job tests.
    EXPECT_TRUE(md.value(QStringLiteral("IgnoreMaximumSize"), false));
    EXPECT_GE(md.value(QStringLiteral("ThumbnailerVersion")).toInt(), 1);
}

TEST(ZelThumbnailPlugin, GivesThePicturesOfTheThumbnailerPixelForPixel) {
    std::unique_ptr<KIO::ThumbnailCreator> creator = MakeCreator();
    ASSERT_TRUE(creator);
    const QString folder = NewFolder(QStringLiteral("direct"));
    // One picture wider than high, one higher than wide, and one smaller than every size asked,
    // which therefore has to be enlarged: 40x30 at 128 must come out 128 wide.
    const struct {
        const char* name;
        int width, height;
    } pictures[] = {{"wide", 300, 120}, {"tall", 90, 240}, {"small", 40, 30}};
    for (const auto& p : pictures) {
        const QString package = folder + QStringLiteral("/%1.zel").arg(QLatin1String(p.name));
        ASSERT_TRUE(WriteFile(package, PackageWithThumbnail(Pattern(p.width, p.height))));
        // The size asked is the larger side of the box; the box already
        // holds the device pixel ratio.
        const struct {
            QSize box;
            qreal dpr;
            int size;
        } asks[] = {{{128, 128}, 1, 128}, {{256, 256}, 1, 256}, {{256, 96}, 2, 256}};
        for (const auto& ask : asks) {
            SCOPED_TRACE(std::string(p.name) + " at " + std::to_string(ask.box.width()) + "x" +
                         std::to_string(ask.box.height()));
            // The reference comes from running the build's zel-thumbnailer as a process of its
            // own, so the comparison below covers the plugin's whole way of getting and returning
            // the picture.
            const QImage expected = ThumbnailerPicture(package, ask.size);
            ASSERT_FALSE(expected.isNull());
            // Checks the reference itself first: if both sides ignored the size in the same way,
            // the pixel comparison alone would still pass. For the box 256x96 at ratio 2 the size
            // is 256, not 512 and not 96.
            ASSERT_EQ(std::max(expected.width(), expected.height()), ask.size) << "fitted to the size asked";
            const KIO::ThumbnailResult result = Ask(*creator, QUrl::fromLocalFile(package), ask.box, ask.dpr);
            ASSERT_TRUE(result.isValid());
            EXPECT_EQ(Rgb(result.image()), Rgb(expected));
        }
    }
}

TEST(ZelThumbnailPlugin, FailsQuicklyForWhatHoldsNoThumbnail) {
    std::unique_ptr<KIO::ThumbnailCreator> creator = MakeCreator();
    ASSERT_TRUE(creator);
    const QString folder = NewFolder(QStringLiteral("failing"));
    // A complete package, from which the damaged one is cut. A ZIP archive has its directory at
    // the end, so the first half of the bytes lacks it.
    const QByteArray good = PackageWithThumbnail(Pattern(64, 64));
    const struct {
        const char* name;
        QByteArray bytes;
    } files[] = {
        {"damaged.zel", good.left(good.size() / 2)},
        {"text.zel", "not a package at all\n"},
        {"empty.zel", QByteArray()},
        {"header-only.zel", "(ZEL V06.11)"},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        const QString path = folder + QLatin1Char('/') + QLatin1String(f.name);
        ASSERT_TRUE(WriteFile(path, f.bytes));
        QElapsedTimer clock;
        // The clock runs around the single request, file writing excluded. One second is the bound
        // that tells a prompt refusal from one that waits for a time limit to run out.
        clock.start();
        EXPECT_FALSE(Ask(*creator, QUrl::fromLocalFile(path), {128, 128}).isValid());
        EXPECT_LT(clock.elapsed(), 1000);
    }
    // The three requests after the loop vary the request instead of the bytes: a path that was not
    // written, a URL that is not a local file, and a box without area.
    EXPECT_FALSE(Ask(*creator, QUrl::fromLocalFile(folder + QStringLiteral("/missing.zel")), {128, 128}).isValid());
    EXPECT_FALSE(Ask(*creator, QUrl(QStringLiteral("https://example.invalid/a.zel")), {128, 128}).isValid());
    EXPECT_FALSE(Ask(*creator, QUrl::fromLocalFile(folder + QStringLiteral("/damaged.zel")), {0, 0}).isValid());
    // TemporaryFolder() is the TMPDIR of this process and its children. The Hidden flag makes
    // names with a leading dot count too, so an output left by either a failed or a successful
    // request shows here.
    EXPECT_EQ(QDir(TemporaryFolder()).entryList(QDir::Files | QDir::Hidden), QStringList()) << "no output is left";
}

// A decoder that crashes or hangs costs that one picture, and the time it
// is given, never the caller.
TEST(ThumbnailerRun, TurnsACrashOrAHangOfTheChildIntoNoPicture) {
    const QString folder = NewFolder(QStringLiteral("contained"));
    const QString program = QStringLiteral(ZEL_FAKE_THUMBNAILER);
    // All three files hold the same valid package; the double picks its behaviour from the file
    // name alone, so a null picture for the first two cannot come from bad input.
    const QByteArray good = PackageWithThumbnail(Pattern(50, 20));
    for (const char* name : {"crash.zel", "hang.zel", "good.zel"})
        ASSERT_TRUE(WriteFile(folder + QLatin1Char('/') + QLatin1String(name), good));

    EXPECT_TRUE(ZELDesktop::RunThumbnailer(program, folder + "/crash.zel", 64, std::chrono::seconds(10)).isNull());
    QElapsedTimer clock;
    clock.start();
    // The time limit is 300 ms; the bound of 3000 ms below leaves room for stopping the child on a
    // slow machine, yet is far from the ten seconds the other runs are given.
    EXPECT_TRUE(ZELDesktop::RunThumbnailer(program, folder + "/hang.zel", 64, std::chrono::milliseconds(300)).isNull());
    EXPECT_LT(clock.elapsed(), 3000);
    // The copy the hanging thumbnailer made of itself is stopped with it.
    QFile pidFile(folder + "/hang.zel.pid");
    // The double writes this file before it starts waiting forever, so it has to exist once the
    // run was cut off. The number in it is that of the forked copy, not of the process
    // RunThumbnailer started.
    ASSERT_TRUE(pidFile.open(QIODevice::ReadOnly));
    const QByteArray copy = pidFile.readAll().trimmed();
    ASSERT_FALSE(copy.isEmpty());
    EXPECT_TRUE(EndsSoon(copy)) << "process " << copy.constData() << " is still running";
    // Runs after the crash and the hang to show that neither spoils a later call. For this name
    // the double replaces itself with the real thumbnailer, hence the pixel-for-pixel comparison.
    const QImage after = ZELDesktop::RunThumbnailer(program, folder + "/good.zel", 64, std::chrono::seconds(10));
    ASSERT_FALSE(after.isNull());
    EXPECT_EQ(Rgb(after), Rgb(ThumbnailerPicture(folder + "/good.zel", 64)));
    EXPECT_TRUE(ZELDesktop::RunThumbnailer(QStringLiteral("/nonexistent/zel-thumbnailer"), folder + "/good.zel", 64,
                                           std::chrono::seconds(10))
                    .isNull());
    // A relative name would reach the thumbnailer as an option.
    EXPECT_TRUE(ZELDesktop::RunThumbnailer(program, QStringLiteral("-s"), 64, std::chrono::seconds(10)).isNull());
    EXPECT_EQ(QDir(TemporaryFolder()).entryList(QDir::Files | QDir::Hidden), QStringList()) << "no output is left";
}
