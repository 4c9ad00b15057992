#include "zel_thumbnail_creator.h"

#include "thumbnailer_run.h"

#include "zelplatform/module_location.h"

#include <QDir>
#include <QImage>
#include <QUrl>

#include <algorithm>
#include <chrono>

namespace ZELDesktop {

namespace {

// zel-thumbnailer takes sizes up to this.
constexpr int kMaxSize = 8192;
// zel-thumbnailer stops itself after 30 s; the common package takes well
// under a second. This bound also covers a child that never stops, and keeps
// one bad file from holding up the worker's queue for long.
constexpr std::chrono::milliseconds kTimeLimit{15000};

// The installed zel-thumbnailer, by absolute path: this plugin's own folder
// and the install layout's way from the plugin folder to the programs'.
// The build tree has the same layout, so there it is the build's own.
QString ThumbnailerPath() {
    const QString here = QString::fromStdString(zelplatform::directoryOfLoadingBinary());
    if (here.isEmpty())
        return QString();
    return QDir::cleanPath(here + QStringLiteral("/" ZEL_PLUGIN_TO_BINDIR "/zel-thumbnailer"));
}

}  // namespace

ZelThumbnailCreator::ZelThumbnailCreator(QObject* parent, const QVariantList& args)
    : KIO::ThumbnailCreator(parent, args) {}

KIO::ThumbnailResult ZelThumbnailCreator::create(const KIO::ThumbnailRequest& request) {
    // KDE builds without exceptions; none of ours, nor a bad_alloc, may
    // leave this function.
    try {
        const QUrl url = request.url();
        if (!url.isLocalFile())
            return KIO::ThumbnailResult::fail();
        // The target size already carries the device pixel ratio.
        const QSize box = request.targetSize();
        const int size = std::min(std::max(box.width(), box.height()), kMaxSize);
        if (size < 1)
            return KIO::ThumbnailResult::fail();
        static const QString program = ThumbnailerPath();
        if (program.isEmpty())
            return KIO::ThumbnailResult::fail();
        const QImage picture = RunThumbnailer(program, url.toLocalFile(), size, kTimeLimit);
        if (picture.isNull())
            return KIO::ThumbnailResult::fail();
        return KIO::ThumbnailResult::pass(picture);
    } catch (...) {
        return KIO::ThumbnailResult::fail();
    }
}

}  // namespace ZELDesktop
