// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdio>

#include <QApplication>

#include "app/chart_export.h"
#include "app/command_line.h"
#include "app/kravona_app.h"
#include "app/translations.h"
#include "platform/qt/qsettings_store.h"

// The application object exists before the framework starts.
static CKravonaApp theKravonaApp;

int main(int argc, char** argv)
{
    if (const auto code = RefuseUnknownSearchCpu())
        return *code;
    if (const auto code = AnswerInfoOptions(argc, argv))
        return *code;
    if (const auto code = AnswerChartOption(argc, argv))
        return *code;
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const QStringList given = arguments;
    const std::optional<WatchRequest> watch = TakeWatchOptions(arguments);
    if (watch && !watch->error.isEmpty()) {
        // Read again with the translations, to be refused in the user's language.
        QCoreApplication core(argc, argv);
        Translations translations;
        translations.Install();
        QStringList again = given;
        std::fprintf(stderr, "kravona: %s\n", qUtf8Printable(TakeWatchOptions(again)->error));
        return 2;
    }
    if (watch && !watch->snapshot.isEmpty())
        qputenv("QT_QPA_PLATFORM", "offscreen");  // a picture needs no display
    else
        PreferX11Platform();
    QApplication qt(argc, argv);
    QApplication::setOrganizationName(QString::fromUtf8(krv::kProfileOrganization));
    QApplication::setApplicationName(QString::fromUtf8(krv::kProfileApplication));
    // Ties the window to its launcher entry (net.halverd.Kravona.desktop):
    // the Wayland app id and the X11 hints; the X11 class is the
    // application name, "Kravona", as the entry's StartupWMClass says.
    QGuiApplication::setDesktopFileName(QStringLiteral("net.halverd.Kravona"));
    theKravonaApp.fileToOpen = FileArgument(arguments);
    if (!theKravonaApp.InitInstance())
        return 1;
    if (watch) {
        QString whyNot;
        if (!theKravonaApp.WatchRunGame(watch->runFiles, watch->seed, watch->label, &whyNot)) {
            std::fprintf(stderr, "kravona: %s\n", qUtf8Printable(whyNot));
            theKravonaApp.CloseWithoutSaving();
            return 2;
        } else if (!watch->snapshot.isEmpty()) {
            // Written without the settings: a picture changes nothing stored.
            return theKravonaApp.WriteWatchSnapshot(watch->at, watch->snapshot) ? 0 : 1;
        } else {
            theKravonaApp.WatchAt(watch->at);
        }
    }
    return theKravonaApp.ExitInstance(QApplication::exec());
}
