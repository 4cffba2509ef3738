// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>

#include "app/chart_export.h"
#include "app/command_line.h"
#include "app/kravona_app.h"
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
    PreferX11Platform();
    QApplication qt(argc, argv);
    QApplication::setOrganizationName(QString::fromUtf8(krv::kProfileOrganization));
    QApplication::setApplicationName(QString::fromUtf8(krv::kProfileApplication));
    // Ties the window to its launcher entry (net.halverd.Kravona.desktop):
    // the Wayland app id and the X11 hints; the X11 class is the
    // application name, "Kravona", as the entry's StartupWMClass says.
    QGuiApplication::setDesktopFileName(QStringLiteral("net.halverd.Kravona"));
    theKravonaApp.fileToOpen = FileArgument(QApplication::arguments());
    if (!theKravonaApp.InitInstance())
        return 1;
    return theKravonaApp.ExitInstance(QApplication::exec());
}
