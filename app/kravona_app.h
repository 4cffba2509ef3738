// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <memory>
#include <optional>

#include <QString>
#include <QStringList>

#include "app/qt_doc_host.h"
#include "app/translations.h"
#include "document/kravona_doc.h"
#include "engine/settings.h"
#include "lab/watched_game.h"

class CDocShell;
class ResultsWindow;
class WatchSession;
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
    void OnWatchGame();

    // Watches the game of `seed` played by the evaluator labelled `label` in
    // an arena run (one --jsonl file or the shard files of one run). False,
    // with the one-line reason in whyNot, when the files or the game are refused.
    bool WatchRunGame(const QStringList& runFiles, long long seed, const QString& label, QString* whyNot = nullptr);
    // Watches a game given in full; false with the reason.
    bool WatchGame(WatchSpec spec, const QString& label, std::optional<int32_t> recordedEnd, QString* whyNot = nullptr);
    // The watched game at this placement.
    void WatchAt(int placement);
    // The picture of the view at this placement of the watched game, as PNG; false with a line on standard error.
    bool WriteWatchSnapshot(int placement, const QString& file);
    // Closes the windows without writing the settings (a snapshot's end).
    void CloseWithoutSaving();
    // Leaves the watch, if any, for a normal game.
    void EndWatch();
    WatchSession* Watch() const { return watch_.get(); }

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
    std::unique_ptr<WatchSession> watch_;
    CMainFrame* frame_ = nullptr;
    CKravonaView* view_ = nullptr;
    QString pathName_;      // the document's file, empty while untitled
    bool savedHere_ = false;  // pathName_ was written by a save of ours
};
