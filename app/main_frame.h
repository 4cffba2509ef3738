// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <map>
#include <memory>
#include <vector>

#include <QAction>
#include <QLabel>
#include <QMainWindow>
#include <QToolBar>

#include "app/command_table.h"

class CKravonaApp;

// A text of the command table as the user's language shows it.
QString CommandTr(const char* text);
// The framework's name of a document without a file.
QString UntitledName();
class CKravonaView;
class CandidatesPanel;
class LockIndicators;

// The main window: menu, accelerators, toolbar, status bar, and the command
// table that routes every command and keeps its enabled and checked state.
class CMainFrame : public QMainWindow {
    Q_OBJECT
public:
    explicit CMainFrame(CKravonaApp& app);
    ~CMainFrame() override;

    // Puts the view in as the window's content.
    void SetView(CKravonaView* view);

    // Runs a command as the menu, a button or a key would: not when its update
    // handler disables it, nothing for ids without a handler.
    void RunCommand(int id);
    // Asks every update handler and shows what they say.
    void RefreshCommandStates();
    // Gives the evaluator commands of loaded plug-in slots their names.
    void ApplyPluginNames();

    // The caption: the application title, then the document's.
    void SetDocumentTitle(const QString& title);
    // The status bar's text while no tip covers it; empty for the usual one.
    // Any other text takes the whole bar: the lock-key panes make way for it.
    void SetIdleText(const QString& text);

    // The candidates panel: opened and closed by its command, fed with the
    // paused game's position on every tick while it is open.
    void ToggleCandidates();
    bool CandidatesShown() const;
    CandidatesPanel* Candidates() const { return candidates_; }
    // The shown position as a kravona-cli plan command line, to the clipboard.
    void CopyPosition();

    QAction* Action(int id) const;
    QToolBar* ToolBar() const { return toolBar_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void CreateMenus();
    void CreateToolBar();
    void CreateStatusBar();
    void CreateAccelerators();
    void ReturnKeyboardAfterMenu();
    void FeedCandidates();

    CKravonaApp& app_;
    std::vector<Command> commands_;
    std::map<int, QAction*> actions_;
    QToolBar* toolBar_ = nullptr;
    std::unique_ptr<LockIndicators> indicators_;  // its labels belong to the status bar, it to the frame
    CandidatesPanel* candidates_ = nullptr;
    bool fed_ = false;  // the panel shows the paused game's position
    CBoard fedBoard_{};
    Settings fedRules_{};
    const void* fedWatch_ = nullptr;  // the watched game whose evaluator the panel was given
    QLabel* idle_ = nullptr;
};
