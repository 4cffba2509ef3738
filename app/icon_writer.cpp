// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the program's icons for installation: kravona.svg and
// kravona-SIZE.png for each size, into the given folder.
#include <cstdio>

#include <QDir>
#include <QFile>

#include "app/app_icon.h"

// Creates the folder when it is missing, writes a PNG for each size in kAppIconSizes, then the
// SVG, and stops at the first failure, leaving the files already written. The exit code is 2 for a
// wrong call, 1 when the folder or a file cannot be written, else 0.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    if (!dir.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "%s: cannot create %s\n", argv[0], argv[1]);
        return 1;
    }
    for (int size : kAppIconSizes) {
        const QString path = dir.filePath(QStringLiteral("kravona-%1.png").arg(size));
        if (!AppIconImage(size).save(path, "PNG")) {
            std::fprintf(stderr, "%s: cannot write %s\n", argv[0], qPrintable(path));
            return 1;
        }
    }
    QFile svg(dir.filePath(QStringLiteral("kravona.svg")));
    // QFile buffers what it writes, so a full disk may show only at the flush.
    if (!svg.open(QIODevice::WriteOnly | QIODevice::Truncate) || svg.write(AppIconSvg()) < 0 || !svg.flush()) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], qPrintable(svg.fileName()));
        return 1;
    }
    return 0;
}
