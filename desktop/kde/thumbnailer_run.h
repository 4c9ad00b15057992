#pragma once

#include <QImage>
#include <QString>

#include <chrono>

namespace ZELDesktop {

// Runs the thumbnailer PROGRAM as `PROGRAM -s SIZE INPUT OUTPUT` in a child
// process, with OUTPUT a fresh temporary file, and answers the PNG it wrote.
// A crash, an abort, a hang past `timeLimit` or a non-zero exit of the child
// costs only this picture: the answer is then a null image.
QImage RunThumbnailer(const QString& program, const QString& input, int size, std::chrono::milliseconds timeLimit);

}  // namespace ZELDesktop
