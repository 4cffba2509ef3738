#include <QApplication>

#include "app/command_line.h"
#include "app/kravona_app.h"

// The application object exists before the framework starts.
static CKravonaApp theKravonaApp;

int main(int argc, char** argv)
{
    if (const auto code = AnswerInfoOptions(argc, argv))
        return *code;
    PreferX11Platform();
    QApplication qt(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Halverd Software"));
    QApplication::setApplicationName(QStringLiteral("Kravona"));
    if (!theKravonaApp.InitInstance())
        return 1;
    return theKravonaApp.ExitInstance(QApplication::exec());
}
