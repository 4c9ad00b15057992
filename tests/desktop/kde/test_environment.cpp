/*
 * Gives the KDE tests a private folder tree, test packages built byte by byte, and reference
 * pictures to compare with. SetUpEnvironment creates the tree and redirects the environment to it;
 * it must succeed before NewFolder, TemporaryFolder or ThumbnailerPicture are called, because they
 * all use the one shared root. A typical test sends a Pattern through PackageWithThumbnail and
 * WriteFile, then compares what the plugin returns with ThumbnailerPicture. TearDownEnvironment
 * deletes the tree and ends the use of these functions.
 */
#include "test_environment.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>

#include <memory>
#include <zlib.h>

namespace ZELDesktopTest {

namespace {

// Null before SetUpEnvironment and after TearDownEnvironment; NewFolder and TemporaryFolder
// dereference it unchecked. Destroying the QTemporaryDir removes the folder with all its contents.
std::unique_ptr<QTemporaryDir> root;

// ZIP numbers are little-endian whatever the host is, so they go through a byte buffer. Le32 of
// 0x04034b50 appends 50 4b 03 04, the "PK" mark of a local header.
void Le16(QByteArray& out, quint16 v) {
    char b[2];
    qToLittleEndian(v, b);
    out.append(b, 2);
}

void Le32(QByteArray& out, quint32 v) {
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}

// A ZIP archive of stored entries, as every reader takes it.
QByteArray StoredZip(const QList<QPair<QByteArray, QByteArray>>& entries) {
    QByteArray archive, directory;
    for (const auto& [name, data] : entries) {
        const quint32 crc = quint32(crc32(0, reinterpret_cast<const Bytef*>(data.constData()), uInt(data.size())));
        // Taken before the local header is appended, as the directory must point at that header.
        // It is 0 for the first entry; with a 30-byte header and the 12-byte name manifest.xml,
        // the second entry starts at 42 plus the manifest's size.
        const quint32 offset = quint32(archive.size());
        Le32(archive, 0x04034b50);
        Le16(archive, 20);
        Le16(archive, 0);
        Le16(archive, 0);  // stored
        Le16(archive, 0);
        Le16(archive, 0x21);  // 1980-01-01
        Le32(archive, crc);
        // Written twice, as compressed and uncompressed size: stored data has the same length in
        // both. The directory record below repeats the pair and must agree with it.
        Le32(archive, quint32(data.size()));
        Le32(archive, quint32(data.size()));
        Le16(archive, quint16(name.size()));
        Le16(archive, 0);
        archive += name + data;

        // The directory record of the same entry, gathered in a buffer of its own, since all
        // records have to follow the last entry's data.
        Le32(directory, 0x02014b50);
        Le16(directory, 20);
        Le16(directory, 20);
        Le16(directory, 0);
        Le16(directory, 0);
        Le16(directory, 0);
        // The date field packs the year since 1980, the month and the day: (0 << 9) | (1 << 5) | 1
        // = 0x21. The zero before it is the time.
        Le16(directory, 0x21);
        Le32(directory, crc);
        Le32(directory, quint32(data.size()));
        Le32(directory, quint32(data.size()));
        Le16(directory, quint16(name.size()));
        Le16(directory, 0);
        Le16(directory, 0);
        Le16(directory, 0);
        Le16(directory, 0);
        Le32(directory, 0);
        Le32(directory, offset);
        directory += name;
    }
    // Taken before the directory is appended, so it is the offset of its first record. Like the
    // entry offsets it counts from the archive's start and not from the start of a package that
    // puts bytes before it.
    const quint32 directoryOffset = quint32(archive.size());
    archive += directory;
    Le32(archive, 0x06054b50);
    Le16(archive, 0);
    Le16(archive, 0);
    // The count appears twice: entries on this disk and entries in total, equal for an archive in
    // one piece.
    Le16(archive, quint16(entries.size()));
    Le16(archive, quint16(entries.size()));
    Le32(archive, quint32(directory.size()));
    Le32(archive, directoryOffset);
    Le16(archive, 0);
    return archive;
}

}  // namespace

bool SetUpEnvironment() {
    // QDir::tempPath() follows TMPDIR, so the root is placed before TMPDIR is redirected further
    // down.
    root = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/zel-kde-test-XXXXXX"));
    if (!root->isValid())
        return false;
    const QString base = root->path();
    for (const char* sub : {"tmp", "cache/thumbnails", "config", "data-home", "data/mime/packages", "runtime"})
        if (!QDir().mkpath(base + QLatin1Char('/') + QLatin1String(sub)))
            return false;
    // The XDG base directory rules demand that the runtime folder be accessible to its owner
    // alone.
    QFile::setPermissions(base + QStringLiteral("/runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Without our type the files are application/octet-stream and no
    // thumbnail plugin is asked.
    if (!QFile::copy(QStringLiteral(ZEL_SOURCE_DIR "/data/zel-mime.xml"),
                     base + QStringLiteral("/data/mime/packages/zel.xml")))
        return false;
    // Every package is above this preview size limit; the plugin's metadata
    // lets its previews through anyway, as packages are often large.
    if (!WriteFile(base + QStringLiteral("/config/kdeglobals"), "[PreviewSettings]\nMaximumSize=1024\n"))
        return false;
    // The variables change after every folder and file is in place, so a failed step above returns
    // false with the environment untouched.
    qputenv("TMPDIR", QFile::encodeName(base + QStringLiteral("/tmp")));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(base + QStringLiteral("/cache")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(base + QStringLiteral("/config")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(base + QStringLiteral("/data-home")));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(base + QStringLiteral("/runtime")));
    // Our data folder comes first, then the system's, which still supply the ordinary MIME types
    // and whatever else KDE looks up there.
    qputenv("XDG_DATA_DIRS", QFile::encodeName(base + QStringLiteral("/data")) + ":/usr/local/share:/usr/share");
    return true;
}

void TearDownEnvironment() {
    root.reset();
}

// mkpath also succeeds for a folder that exists, so calling this again with the same name gives
// the same folder with its files; ThumbnailerPicture relies on that for "expected".
QString NewFolder(const QString& name) {
    const QString path = root->path() + QLatin1Char('/') + name;
    QDir().mkpath(path);
    return path;
}

QString TemporaryFolder() {
    return root->path() + QStringLiteral("/tmp");
}

QByteArray PackageWithThumbnail(const QImage& picture) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    // The href has to equal the name of the ZIP entry below, a single backslash included; they are
    // tied together by nothing else.
    const QByteArray manifest =
        "<zel:Manifest xmlns:zel=\"ZEL-Manifest:6.0\"><Sections>"
        "<Section type=\"com.kestrane.zel.eFolio\" name=\"a\"><Toc>"
        "<Resource role=\"thumbnail\" mime=\"image/png\" href=\"a\\t.png\"/>"
        "</Toc></Section></Sections></zel:Manifest>";
    // The header is put in front after the archive is made, so the offsets inside the archive are
    // 12 less than the positions in the package.
    return QByteArray("(ZEL V06.11)") + StoredZip({{"manifest.xml", manifest}, {"a\\t.png", png}});
}

bool WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// The output is named after the package's base name and the size, so wide.zel at 128 gives
// wide-128.png. Packages of the same name in different folders share that path, which does no harm
// as the picture is loaded before the function returns.
QImage ThumbnailerPicture(const QString& package, int size) {
    const QString out = NewFolder(QStringLiteral("expected")) + QStringLiteral("/%1-%2.png")
                                                                    .arg(QFileInfo(package).completeBaseName())
                                                                    .arg(size);
    QProcess child;
    child.start(QStringLiteral(ZEL_BUILD_DIR "/bin/zel-thumbnailer"), {"-s", QString::number(size), package, out});
    // A program that could not start, one still running after 30 seconds, a crash and a non-zero
    // exit all end in the same null picture.
    if (!child.waitForFinished(30000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        return QImage();
    return QImage(out, "PNG");
}

QImage Pattern(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x * 255 / width, y * 255 / height, (x * 7 + y * 13) & 0xff));
    return image;
}

}  // namespace ZELDesktopTest
