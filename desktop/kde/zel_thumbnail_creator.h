#pragma once

#include <KIO/ThumbnailCreator>

namespace ZELDesktop {

// Thumbnails of ZEL packages for KDE's file manager: the picture that
// zel-thumbnailer gives for the larger side of the asked box. The
// thumbnailer runs as a child process, so that a package that crashes or
// hangs the decoding costs one thumbnail, never the worker loading us.
// Raise ThumbnailerVersion in zelthumbnail.json whenever the pictures
// change: KDE then makes the thumbnails it has cached again.
class ZelThumbnailCreator : public KIO::ThumbnailCreator {
    Q_OBJECT
public:
    ZelThumbnailCreator(QObject* parent, const QVariantList& args);

    KIO::ThumbnailResult create(const KIO::ThumbnailRequest& request) override;
};

}  // namespace ZELDesktop
