// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/kravona_app.h"

#include <cstdio>

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QPixmap>
#include <QSettings>

#include "ai/plugins.h"
#include "app/about_dlg.h"
#include "app/kravona_view.h"
#include "app/main_frame.h"
#include "app/message_box.h"
#include "app/results_window.h"
#include "app/run_modal.h"
#include "app/session_quit.h"
#include "app/app_icon.h"
#include "external/x11/x11_client_backend.h"
#include "platform/qt/qsettings_store.h"

namespace {

constexpr int kRecentFiles = 4;
const char* const kRecentSection = "Recent File List";


// The framework's file dialog. "*.*" means every file there, with or
// without a dot in its name, so the pattern Qt would take from the filter's
// text is widened to match that.
QString AskFileName(QWidget* owner, bool save, const QString& start)
{
    QFileDialog dlg(owner, save ? QCoreApplication::translate("CKravonaApp", "保存为") : QCoreApplication::translate("CKravonaApp", "打开"),
                    start, QCoreApplication::translate("CKravonaApp", "所有文件 (*.*)"));
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    dlg.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dlg.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (auto* model = dlg.findChild<QFileSystemModel*>())
        model->setNameFilters({QStringLiteral("*")});
    if (RunModal(dlg) != QDialog::Accepted)
        return QString();
    return dlg.selectedFiles().value(0);
}

}  // namespace

CDocShell& CKravonaApp::Shell() { return view_->Shell(); }

CKravonaApp::CKravonaApp() = default;

CKravonaApp::~CKravonaApp() { delete frame_; }

bool CKravonaApp::InitInstance()
{
    translations_.Install();
    QApplication::setWindowIcon(AppIcon());

    // The profile, then the recent files, then every setting before the
    // first board exists.
    store_ = std::make_unique<krv::QSettingsProfileStore>();
    if (!store_->NoFolder().isEmpty())
        std::fprintf(stderr, "kravona: %s; starting with the default settings, saving none\n",
                     qUtf8Printable(store_->NoFolder()));
    else if (!store_->RefusedFile().isEmpty())
        std::fprintf(stderr, "kravona: %s is not a regular file; starting with the default settings\n",
                     qUtf8Printable(store_->RefusedFile()));
    if (QSettings* profile = store_->Settings()) {
        profile->beginGroup(QString::fromUtf8(kRecentSection));
        for (int i = 1; i <= kRecentFiles; ++i) {
            const QString f = profile->value(QStringLiteral("File%1").arg(i)).toString();
            if (!f.isEmpty())
                recentFiles.append(f);
        }
        profile->endGroup();
    }
    LoadSettings(*store_, keys);

    doc_ = std::make_unique<CKravonaDoc>();
    doc_->host = &host_;
    doc_->openClientBackend = OpenX11ClientBackend;
    frame_ = new CMainFrame(*this);
    view_ = new CKravonaView(*doc_, keys, frame_);
    doc_->captureView = view_;
    host_.beforeDialog = [this] { Shell().FitWindow(); };
    frame_->SetView(view_);
    if (!doc_->OnNewDocument())
        return false;
    view_->OnInitialUpdate();

    SetupPlugins();
    if (!fileToOpen.isEmpty()) {
        if (QFileInfo(fileToOpen).isFile())
            OpenFileName(fileToOpen);
        else
            std::fprintf(stderr, "kravona: %s is not a file; the document stays untitled\n",
                         qUtf8Printable(fileToOpen));
    }
    sessionQuit_ = std::make_unique<SessionQuit>(frame_);
    frame_->show();
    frame_->activateWindow();
    view_->setFocus();
    return true;
}

void CKravonaApp::SetupPlugins()
{
    LoadPlugins();
    frame_->ApplyPluginNames();
}

int CKravonaApp::ExitInstance(int code)
{
    SaveSettings(*store_, keys);
    if (QSettings* profile = store_->Settings()) {
        profile->beginGroup(QString::fromUtf8(kRecentSection));
        profile->remove(QString());
        for (int i = 0; i < recentFiles.size(); ++i)
            profile->setValue(QStringLiteral("File%1").arg(i + 1), recentFiles.at(i));
        profile->endGroup();
    }
    // No message box at exit; a line for whoever started the program.
    if (store_->NoFolder().isEmpty() && !store_->Sync())
        std::fprintf(stderr, "kravona: the settings could not be written to %s\n",
                     qUtf8Printable(krv::QSettingsProfileStore::FilePath()));
    // The windows go while Qt still runs; the application object outlives it.
    sessionQuit_.reset();
    delete frame_;
    frame_ = nullptr;
    view_ = nullptr;
    return code;
}

void CKravonaApp::OnAppAbout()
{
    CAboutDlg dlg(frame_);
    RunModal(dlg);
}

void CKravonaApp::OnFileNew()
{
    // The one document is reused: no question, since it is never modified.
    if (!doc_->OnNewDocument())
        return;
    SetPathName(QString());
    view_->OnInitialUpdate();
}

void CKravonaApp::OnFileOpen()
{
    const QString path = AskFileName(frame_, false, QString());
    if (!path.isEmpty())
        OpenFileName(path);
}

void CKravonaApp::OpenFileName(const QString& path)
{
    // The document reads nothing of the file; only the name is taken.
    SetPathName(path);
    savedHere_ = false;
    AddToRecentFiles(path);
    view_->OnInitialUpdate();
}

void CKravonaApp::OnFileSave()
{
    // The document writes nothing, so a save leaves an empty file. A file
    // that was opened rather than saved here is never emptied unasked: the
    // name is asked for again.
    QString path = savedHere_ ? pathName_ : QString();
    if (path.isEmpty())
        path = AskFileName(frame_, true, pathName_.isEmpty() ? UntitledName() : QFileInfo(pathName_).path());
    if (path.isEmpty())
        return;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        KravonaMessageBox(QCoreApplication::translate("CKravonaApp", "无法保存文件 %1：%2").arg(path, file.errorString()));
        return;
    }
    file.close();
    SetPathName(path);
    savedHere_ = true;
    AddToRecentFiles(path);
}

void CKravonaApp::SetPathName(const QString& path)
{
    pathName_ = path;
    if (path.isEmpty())
        savedHere_ = false;
    frame_->SetDocumentTitle(path.isEmpty() ? UntitledName() : QFileInfo(path).fileName());
}

void CKravonaApp::AddToRecentFiles(const QString& path)
{
    const QString full = QFileInfo(path).absoluteFilePath();
    recentFiles.removeAll(full);
    recentFiles.prepend(full);
    while (recentFiles.size() > kRecentFiles)
        recentFiles.removeLast();
}

void CKravonaApp::OnRunResults()
{
    QFileDialog dlg(frame_, QCoreApplication::translate("CKravonaApp", "打开运行结果"), QString(),
                    QCoreApplication::translate("CKravonaApp", "运行记录和调优日志 (*.jsonl);;所有文件 (*)"));
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    // The parts of one run are opened together.
    dlg.setFileMode(QFileDialog::ExistingFiles);
    if (RunModal(dlg) != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return;
    OpenRunResults(dlg.selectedFiles());
}

ResultsWindow* CKravonaApp::OpenRunResults(const QStringList& files)
{
    auto* window = new ResultsWindow(frame_);
    window->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(window, &ResultsWindow::refused, window, [window](const QString& why) {
        window->close();
        KravonaMessageBox(why);
    });
    window->Open(files);
    window->show();
    return window;
}
