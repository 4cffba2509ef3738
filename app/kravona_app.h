// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <memory>

#include <QString>
#include <QStringList>

#include "app/qt_doc_host.h"
#include "app/translations.h"
#include "document/kravona_doc.h"
#include "engine/settings.h"

class CDocShell;
class ResultsWindow;
class CMainFrame;
class SessionQuit;
class CKravonaView;
namespace krv {
class QSettingsProfileStore;
}

// The application object: start-up and exit, the game keys, and the
// document, frame and view of the one document. A QApplication must exist
// before InitInstance runs.
class CKravonaApp {
public:
    CKravonaApp();
    ~CKravonaApp();
    CKravonaApp(const CKravonaApp&) = delete;
    CKravonaApp& operator=(const CKravonaApp&) = delete;

    // Reads the settings, creates document, frame and view, loads the
    // plug-ins and shows the window. False ends the program.
    bool InitInstance();
    // Writes every setting and the recent-file list back; returns the exit code.
    int ExitInstance(int code = 0);
    void SetupPlugins();

    void OnAppAbout();
    void OnFileNew();
    void OnFileOpen();
    void OnFileSave();
    // Asks for a run file (or the parts of one run) or a tuning log and shows its results.
    void OnRunResults();
    // The results window of those files, loading; a file it refuses gets a message box.
    ResultsWindow* OpenRunResults(const QStringList& files);

    KeyBindings keys;
    QStringList recentFiles;  // most recent first, at most four
    // The FILE of the command line: InitInstance takes its name as the
    // document's, as the file menu's Open would. Empty when none was given.
    QString fileToOpen;

    CKravonaDoc& Doc() { return *doc_; }
    CDocShell& Shell();
    CMainFrame* Frame() const { return frame_; }
    CKravonaView* View() const { return view_; }

private:
    void SetPathName(const QString& path);
    void OpenFileName(const QString& path);
    void AddToRecentFiles(const QString& path);

    std::unique_ptr<krv::QSettingsProfileStore> store_;
    std::unique_ptr<CKravonaDoc> doc_;
    QtDocHost host_;
    Translations translations_;
    std::unique_ptr<SessionQuit> sessionQuit_;
    CMainFrame* frame_ = nullptr;
    CKravonaView* view_ = nullptr;
    QString pathName_;      // the document's file, empty while untitled
    bool savedHere_ = false;  // pathName_ was written by a save of ours
};
