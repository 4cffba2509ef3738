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
#include "app/watch_dlg.h"
#include "app/watch_session.h"
#include "app/app_icon.h"
#include "external/x11/x11_client_backend.h"
#include "platform/qt/qsettings_store.h"

namespace {

// Limits both the entries read at start, File1 to File4, and the length AddToRecentFiles() lets
// the list reach.
constexpr int kRecentFiles = 4;
const char* const kRecentSection = "Recent File List";


// The framework's file dialog. "*.*" means every file there, with or
// without a dot in its name, so the pattern Qt would take from the filter's
// text is widened to match that.
QString AskFileName(QWidget* owner, bool save, const QString& start)
{
    QFileDialog dlg(owner, save ? QCoreApplication::translate("CKravonaApp", "保存为") : QCoreApplication::translate("CKravonaApp", "打开"),
                    start, QCoreApplication::translate("CKravonaApp", "所有文件 (*.*)"));
    // The file system model looked up below belongs to Qt's own dialog; a native one would leave
    // nothing to widen.
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    dlg.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Saving may name a file that does not exist yet; opening may not.
    dlg.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (auto* model = dlg.findChild<QFileSystemModel*>())
        model->setNameFilters({QStringLiteral("*")});
    // An empty string stands for a cancelled dialog, and the callers then leave everything as it
    // was.
    if (RunModal(dlg) != QDialog::Accepted)
        return QString();
    return dlg.selectedFiles().value(0);
}

}  // namespace

// Needs the view, so it may be called only after InitInstance() has made it and before the windows
// are deleted.
CDocShell& CKravonaApp::Shell() { return view_->Shell(); }

CKravonaApp::CKravonaApp() = default;

CKravonaApp::~CKravonaApp()
{
    // The watch session goes before the window it plays in. After ExitInstance() or
    // CloseWithoutSaving() `frame_` is already null and the delete does nothing.
    watch_.reset();
    delete frame_;
}

// Builds the program in order of dependence: translations before any window text, settings before
// the document, the document before the view that refers to it, and the frame before the plug-in
// names are put into it. It returns false only when the first document cannot be made.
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
    // Without a settings object the recent list just starts empty.
    if (QSettings* profile = store_->Settings()) {
        profile->beginGroup(QString::fromUtf8(kRecentSection));
        // Empty entries are skipped and the list closes up: with only File1 and File3 stored it
        // holds two names, which ExitInstance() writes back as File1 and File2.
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
    // Shell() goes through `view_` when the hook runs, not now, so the hook must not run once the
    // view is gone.
    host_.beforeDialog = [this] { Shell().FitWindow(); };
    frame_->SetView(view_);
    if (!doc_->OnNewDocument())
        return false;
    view_->OnInitialUpdate();

    SetupPlugins();
    if (!fileToOpen.isEmpty()) {
        // A missing path or a folder is reported on stderr and the start goes on.
        if (QFileInfo(fileToOpen).isFile())
            OpenFileName(fileToOpen);
        else
            std::fprintf(stderr, "kravona: %s is not a file; the document stays untitled\n",
                         qUtf8Printable(fileToOpen));
    }
    // Holds the frame, which is why both ways of closing reset it before they delete the frame.
    sessionQuit_ = std::make_unique<SessionQuit>(frame_);
    frame_->show();
    frame_->activateWindow();
    view_->setFocus();
    return true;
}

void CKravonaApp::SetupPlugins()
{
    // The names can be applied only once the plug-ins are loaded, and the frame must exist by
    // then.
    LoadPlugins();
    frame_->ApplyPluginNames();
}

// Ends the watch, writes the settings and the recent files, then deletes the windows; `code` is
// handed back unchanged.
int CKravonaApp::ExitInstance(int code)
{
    EndWatch();  // the program's own settings are the ones written
    SaveSettings(*store_, keys);
    if (QSettings* profile = store_->Settings()) {
        profile->beginGroup(QString::fromUtf8(kRecentSection));
        // An empty key removes the whole group. Without this, a list that has shrunk from four
        // names to two would leave the old File3 and File4 behind.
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
    // The view goes with the frame, so its pointer is only cleared.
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
    // An empty path also clears `savedHere_`, so the next save asks for a name.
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
    // SetPathName() clears this flag only for an empty path, so it has to be cleared here;
    // otherwise a save after an open would empty the opened file without asking.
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
    // After opening /a/b.txt the flag is false, so the dialog comes up in /a. Once a name is
    // chosen there and saved, the next save goes to that file without a dialog.
    if (path.isEmpty())
        path = AskFileName(frame_, true, pathName_.isEmpty() ? UntitledName() : QFileInfo(pathName_).path());
    if (path.isEmpty())
        return;
    QFile file(path);
    // Opening with Truncate already makes the file empty, so nothing is written. On failure the
    // title, the flag and the recent list keep their old state.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        KravonaMessageBox(QCoreApplication::translate("CKravonaApp", "无法保存文件 %1：%2").arg(path, file.errorString()));
        return;
    }
    file.close();
    SetPathName(path);
    savedHere_ = true;
    AddToRecentFiles(path);
}

bool CKravonaApp::WatchGame(WatchSpec spec, const QString& label, std::optional<int32_t> recordedEnd, QString* whyNot)
{
    // The running watch ends before the new one is tried, so a failed start leaves no watch at
    // all.
    EndWatch();
    try {
        // The constructor reports a game it cannot start by throwing. The assignment then never
        // happens, `watch_` stays empty and the reason goes to `whyNot`, which may be null.
        watch_ = std::make_unique<WatchSession>(*this, std::move(spec), label, recordedEnd);
    } catch (const std::exception& e) {
        if (whyNot)
            *whyNot = QString::fromStdString(e.what());
        return false;
    }
    // EndWatch() destroys the sender. The queued connection puts that off until the session has
    // returned from emitting its signal.
    QObject::connect(watch_.get(), &WatchSession::leaveRequested, frame_, [this] { EndWatch(); },
                     Qt::QueuedConnection);
    return true;
}

bool CKravonaApp::WatchRunGame(const QStringList& runFiles, long long seed, const QString& label, QString* whyNot)
{
    std::vector<std::string> files;
    for (const QString& f : runFiles)
        files.push_back(f.toStdString());
    // Reading the files and finding the game can throw before WatchGame() is reached, hence a
    // handler of its own. A failure here leaves a running watch untouched.
    try {
        const WatchedRunGame game = GameOfRun(ReadWatchRun(files), seed, label.toStdString());
        // A built-in evaluator's name as the menus give it; a plug-in's as it is.
        const QString shown =
            QStringLiteral("%1 %2").arg(label, QCoreApplication::translate("Evaluators", game.evaluator.c_str()));
        // The recorded end is the line's "placements", or 0 when the line has none. A game set up
        // from options has no record and passes std::nullopt instead.
        return WatchGame(game.spec, shown, game.line.value("placements", 0), whyNot);
    } catch (const std::exception& e) {
        if (whyNot)
            *whyNot = QString::fromStdString(e.what());
        return false;
    }
}

void CKravonaApp::EndWatch() { watch_.reset(); }

void CKravonaApp::WatchAt(int placement)
{
    if (watch_)
        watch_->GoTo(placement);
}

// Every way out closes the windows without saving, so this can be called only once and as the last
// act of the program's window.
bool CKravonaApp::WriteWatchSnapshot(int placement, const QString& file)
{
    if (!watch_) {
        CloseWithoutSaving();
        return false;
    }
    watch_->GoTo(placement);
    // GoTo() can stop short of the wanted placement. Asked for 500 in a game that ends at 320, it
    // leaves 320, and no picture is written.
    if (watch_->Game().Placement() != placement) {
        std::fprintf(stderr, "kravona: the game ends at placement %d, before %d\n", watch_->Game().Placement(),
                     placement);
        CloseWithoutSaving();
        return false;
    }
    const bool written = view_->grab().save(file, "PNG");
    if (!written)
        std::fprintf(stderr, "kravona: %s cannot be written\n", qUtf8Printable(file));
    // Only after the grab, since this deletes the view.
    CloseWithoutSaving();
    return written;
}

// Takes the windows down in the same order as ExitInstance(), but writes neither settings nor
// recent files.
void CKravonaApp::CloseWithoutSaving()
{
    // The windows go while Qt still runs.
    watch_.reset();
    sessionQuit_.reset();
    delete frame_;
    frame_ = nullptr;
    view_ = nullptr;
}

void CKravonaApp::OnWatchGame()
{
    WatchDialog dialog(frame_);
    // Cancelling leaves a running watch as it is, since nothing has called EndWatch() yet.
    if (RunModal(dialog) != QDialog::Accepted)
        return;
    QString whyNot;
    bool ok = false;
    if (dialog.FromRun()) {
        ok = WatchRunGame(dialog.RunFiles(), dialog.RunSeed(), dialog.RunLabel(), &whyNot);
    } else {
        WatchSpec spec;
        QString label;
        // WatchGame() runs only if the dialog could fill `spec` and `label`; whichever of the two
        // fails supplies the reason shown below.
        ok = dialog.OptionsGame(spec, label, whyNot) && WatchGame(spec, label, std::nullopt, &whyNot);
    }
    if (!ok)
        KravonaMessageBox(whyNot);
    // The watch's keys are the window's: it gets the keyboard back from the dialog.
    frame_->activateWindow();
    view_->setFocus();
}

// Sets the name and the window title together. For a path that is not empty the caller must set
// `savedHere_` itself, as opening and saving need different values.
void CKravonaApp::SetPathName(const QString& path)
{
    pathName_ = path;
    if (path.isEmpty())
        savedHere_ = false;
    frame_->SetDocumentTitle(path.isEmpty() ? UntitledName() : QFileInfo(path).fileName());
}

void CKravonaApp::AddToRecentFiles(const QString& path)
{
    // The absolute path makes a file reached by a relative and by a full name one entry.
    const QString full = QFileInfo(path).absoluteFilePath();
    // Removing before prepending moves a known file to the front: a, b, c, d with c added becomes
    // c, a, b, d. A new e gives e, a, b, c, and d drops out.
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

// The window is not modal and deletes itself when closed, so the returned pointer is good only
// until then.
ResultsWindow* CKravonaApp::OpenRunResults(const QStringList& files)
{
    auto* window = new ResultsWindow(frame_);
    window->setAttribute(Qt::WA_DeleteOnClose);
    // Connected before Open(), so that a refusal raised while the files are being read is not
    // missed.
    QObject::connect(window, &ResultsWindow::refused, window, [window](const QString& why) {
        window->close();
        KravonaMessageBox(why);
    });
    // A seed of its table opens that game in the main window.
    window->watch = [this](const std::string& file, long long seed, const std::string& label) {
        QString whyNot;
        // Only the one file holding the row is passed on, not the whole set the window was opened
        // with.
        if (!WatchRunGame({QString::fromStdString(file)}, seed, QString::fromStdString(label), &whyNot)) {
            KravonaMessageBox(whyNot);
            return;
        }
        frame_->activateWindow();
        view_->setFocus();
    };
    window->Open(files);
    window->show();
    return window;
}
