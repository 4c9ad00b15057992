#include "thumbnailer_run.h"

#include "zelplatform/process_group.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QProcess>
#include <QTemporaryFile>

#include <algorithm>

namespace ZELDesktop {

namespace {

// The thumbnailer leads a process group of its own, so that stopping it
// also stops the copies of itself it decodes in.
class GroupLeadingProcess : public QProcess {
protected:
    void setupChildProcess() override { zelplatform::leadNewProcessGroup(); }
};

Q_LOGGING_CATEGORY(lcThumbnail, "zel.thumbnail", QtWarningMsg)

// What the child says on standard error is kept for the log, up to this.
constexpr qint64 kMaxMessageBytes = 4096;

}  // namespace

QImage RunThumbnailer(const QString& program, const QString& input, int size, std::chrono::milliseconds timeLimit) {
    // The thumbnailer takes any operand starting with '-' as an option.
    if (!QDir::isAbsolutePath(input))
        return QImage();
    QTemporaryFile output(QDir::tempPath() + QStringLiteral("/zelthumbnail-XXXXXX.png"));
    if (!output.open()) {
        qCWarning(lcThumbnail) << "cannot create a temporary file:" << output.errorString();
        return QImage();
    }
    output.close();

    GroupLeadingProcess child;
    child.setProgram(program);
    child.setArguments({QStringLiteral("-s"), QString::number(size), input, output.fileName()});
    child.setStandardInputFile(QProcess::nullDevice());
    child.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer clock;
    clock.start();
    child.start();
    if (!child.waitForStarted(int(timeLimit.count()))) {
        qCWarning(lcThumbnail) << program << "did not start:" << child.errorString();
        return QImage();
    }
    const qint64 left = std::max<qint64>(timeLimit.count() - clock.elapsed(), 1);
    if (!child.waitForFinished(int(left))) {
        zelplatform::killProcessGroup(child.processId());
        child.kill();
        child.waitForFinished(-1);
        qCWarning(lcThumbnail) << input << ": no thumbnail within" << timeLimit.count() << "ms";
        return QImage();
    }
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        const QByteArray message = child.readAllStandardError().left(kMaxMessageBytes).trimmed();
        if (child.exitStatus() != QProcess::NormalExit)
            qCWarning(lcThumbnail) << input << ": the thumbnailer crashed" << message;
        else
            qCDebug(lcThumbnail) << input << ":" << message;
        return QImage();
    }
    QImage picture;
    if (!picture.load(output.fileName(), "PNG"))
        qCWarning(lcThumbnail) << input << ": the thumbnailer wrote no readable PNG";
    return picture;
}

}  // namespace ZELDesktop
