#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// What the KDE plugin's tests share: a private folder for everything the
// plugin, KIO and its worker write, package files and the pictures
// zel-thumbnailer makes of them.
namespace ZELDesktopTest {

// Points TMPDIR, the XDG folders and the MIME data at a new private folder
// (removed by TearDownEnvironment), before the application object exists:
// KIO's workers inherit them. The data folders carry our MIME type, and
// the configuration a preview size limit below every package's size.
bool SetUpEnvironment();
void TearDownEnvironment();

// A new folder inside the private one, and the private TMPDIR.
QString NewFolder(const QString& name);
QString TemporaryFolder();

// A ZEL package: the 12-byte header and a stored ZIP archive holding a
// manifest whose one section lists `picture` (PNG) as its thumbnail.
QByteArray PackageWithThumbnail(const QImage& picture);
bool WriteFile(const QString& path, const QByteArray& bytes);

// The picture `zel-thumbnailer -s SIZE` of the build makes of `package`,
// null when it exits non-zero.
QImage ThumbnailerPicture(const QString& package, int size);

// A picture whose every pixel tells its place, so a shift or a flip shows.
QImage Pattern(int width, int height);

}  // namespace ZELDesktopTest
