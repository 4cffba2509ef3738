// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/main_frame.h"

#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QMenuBar>
#include <QPixmap>
#include <QProxyStyle>
#include <QShortcut>
#include <QStatusBar>

#include <cstring>

#include "ai/evaluator.h"
#include "ai/plugins.h"
#include "app/candidates_panel.h"
#include "app/kravona_app.h"
#include "app/kravona_view.h"
#include "app/lock_indicators.h"
#include "app/plugin_texts.h"
#include "app/app_icon.h"
#include "app/toolbar_images.h"
#include "app/watch_session.h"
#include "document/position_command.h"

CMainFrame::CMainFrame(CKravonaApp& app) : app_(app), commands_(BuildCommandTable(app))
{
    // A caption, a system menu and a minimise box; no sizing border, no maximise box.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setWindowIcon(AppIcon());
    // One action per menu command, shared by the menu and the toolbar.
    for (const MenuPopup& popup : MenuLayout())
        for (int id : popup.items) {
            const CommandText* t = id != 0 ? FindCommandText(id) : nullptr;
            if (!t)
                continue;
            auto* action = new QAction(CommandTr(t->menuText), this);
            action->setStatusTip(CommandTr(t->prompt));
            if (t->tip)
                action->setToolTip(CommandTr(t->tip));
            // The images belong to the toolbar; in a menu they would stand
            // where the check and radio marks are drawn.
            action->setIconVisibleInMenu(false);
            connect(action, &QAction::triggered, this, [this, id] { RunCommand(id); });
            actions_[id] = action;
        }
    for (const EvaluatorInfo& e : Evaluators()) {
        QAction* a = actions_[EvaluatorCommand(e.kind)];
        const QString name = QCoreApplication::translate("Evaluators", e.name);
        a->setText(EvaluatorCommandText(e.kind, name));
        a->setToolTip(name);
    }
    for (int id : {ID_HELPER_ON, ID_EVALUATOR_STANDARD, ID_EVALUATOR_ORVANE, ID_EVALUATOR_ORVANE_ATTACK,
                   ID_HELPER_SIMULATE, ID_HELPER_ALWAYS_REACH, ID_HELPER_EXTREMELY_FAST, ID_CANDIDATES})
        actions_[id]->setCheckable(true);
    // The three modes carry a radio mark, which Qt draws for a group's members.
    auto* modes = new QActionGroup(this);
    modes->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    for (int id : {ID_HELPER_SIMULATE, ID_HELPER_ALWAYS_REACH, ID_HELPER_EXTREMELY_FAST})
        modes->addAction(actions_[id]);

    CreateMenus();
    CreateToolBar();
    CreateStatusBar();
    CreateAccelerators();
    SetDocumentTitle(UntitledName());
    RefreshCommandStates();
}

CMainFrame::~CMainFrame() = default;

void CMainFrame::SetView(CKravonaView* view)
{
    setCentralWidget(view);
    view->setFocus();
    connect(view, &CKravonaView::ticked, this, [this] {
        RefreshCommandStates();
        indicators_->Refresh();
        FeedCandidates();
    });
}

QString CommandTr(const char* text) { return QCoreApplication::translate("Command", text); }

QString UntitledName() { return QCoreApplication::translate("CMainFrame", "无标题"); }

namespace {

// Alt pressed and released alone would hand the keyboard to the menu bar,
// which this style shows with no highlight at all: the game would look
// frozen. The mnemonics (Alt+G and so on) still open their menus.
class NoAltKeyMenuBarStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* data) const override
    {
        if (hint == SH_MenuBar_AltKeyNavigation)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, data);
    }
};

}  // namespace

void CMainFrame::CreateMenus()
{
    auto* style = new NoAltKeyMenuBarStyle;
    style->setParent(this);
    menuBar()->setStyle(style);
    for (const MenuPopup& popup : MenuLayout()) {
        QMenu* menu = menuBar()->addMenu(CommandTr(popup.title));
        for (int id : popup.items) {
            if (id == 0)
                menu->addSeparator();
            else
                menu->addAction(actions_[id]);
        }
        connect(menu, &QMenu::aboutToShow, this, &CMainFrame::RefreshCommandStates);
        connect(menu, &QMenu::aboutToHide, this, &CMainFrame::ReturnKeyboardAfterMenu, Qt::QueuedConnection);
    }
}

void CMainFrame::ReturnKeyboardAfterMenu()
{
    // A menu closed by Esc leaves the menu bar holding the keyboard with
    // nothing highlighted, so the game would look frozen: the keys go back
    // to the game once no menu is open any more.
    if (QApplication::activePopupWidget() || !menuBar()->hasFocus())
        return;
    if (QWidget* view = centralWidget())
        view->setFocus(Qt::OtherFocusReason);
}

void CMainFrame::CreateToolBar()
{
    toolBar_ = new QToolBar(this);
    toolBar_->setObjectName(QStringLiteral("toolBar"));
    // The name of its entry in the window's context menu and of its floating window.
    toolBar_->setWindowTitle(tr("工具栏"));
    toolBar_->setIconSize(QSize(16, 15));
    toolBar_->setMovable(true);
    toolBar_->setFloatable(true);
    toolBar_->setAllowedAreas(Qt::AllToolBarAreas);
    int image = 0;
    for (int id : ToolbarLayout()) {
        if (id == 0) {
            toolBar_->addSeparator();
            continue;
        }
        actions_[id]->setIcon(QIcon(QPixmap::fromImage(ToolbarImage(image++))));
        toolBar_->addAction(actions_[id]);
    }
    addToolBar(Qt::TopToolBarArea, toolBar_);
}

void CMainFrame::CreateStatusBar()
{
    QStatusBar* bar = statusBar();
    bar->setSizeGripEnabled(false);
    bar->setContentsMargins(0, 0, 3, 0);
    // A normal widget: status tips cover it and it shows again when they go.
    idle_ = new QLabel(tr("就绪"), bar);
    bar->addWidget(idle_, 1);
    indicators_ = std::make_unique<LockIndicators>(bar);
    // The bar stays readable while a blocking loop holds the window disabled.
    QPalette pal = bar->palette();
    for (auto role : {QPalette::WindowText, QPalette::Text})
        pal.setColor(QPalette::Disabled, role, pal.color(QPalette::Active, role));
    bar->setPalette(pal);
}

void CMainFrame::CreateAccelerators()
{
    for (const Accelerator& a : AcceleratorTable()) {
        auto* shortcut = new QShortcut(a.key, this);
        shortcut->setContext(Qt::WindowShortcut);
        shortcut->setAutoRepeat(true);
        const int id = a.id;
        connect(shortcut, &QShortcut::activated, this, [this, id] { RunCommand(id); });
    }
}

void CMainFrame::RunCommand(int id)
{
    for (const Command& c : commands_) {
        if (c.id != id)
            continue;
        if (c.update) {
            CCmdUI ui;
            c.update(ui);
            if (!ui.enabled)
                return;
        }
        c.handler();
        RefreshCommandStates();
        return;
    }
}

void CMainFrame::RefreshCommandStates()
{
    for (const Command& c : commands_) {
        auto it = actions_.find(c.id);
        if (it == actions_.end())
            continue;
        CCmdUI ui;
        if (c.update)
            c.update(ui);
        QAction* a = it->second;
        a->setEnabled(ui.enabled);
        if (a->isCheckable())
            a->setChecked(ui.checked || ui.radio);
    }
}

void CMainFrame::ApplyPluginNames()
{
    for (int slot = kEvaluatorKinds - 1; slot >= 0; --slot) {
        const EvaluatorKind kind = static_cast<EvaluatorKind>(slot);
        const int id = EvaluatorCommand(kind);
        QString name;
        if (!GetPluginCommandText(id, name))
            continue;
        QAction* a = actions_[id];
        a->setText(EvaluatorCommandText(kind, name));
        a->setStatusTip(name);
        a->setToolTip(PluginUiToolTip(SlotOf(kind)));
    }
}

void CMainFrame::SetIdleText(const QString& text)
{
    const QString shown = text.isEmpty() ? tr("就绪") : text;
    const bool linesChanged = shown.count(QLatin1Char('\n')) != idle_->text().count(QLatin1Char('\n'));
    idle_->setText(shown);
    indicators_->SetVisible(text.isEmpty());
    // The bar takes its new height now, so that fitting the window to the
    // view right after counts it.
    if (linesChanged) {
        QEvent relayout(QEvent::LayoutRequest);
        QCoreApplication::sendEvent(statusBar(), &relayout);
    }
}

void CMainFrame::SetDocumentTitle(const QString& title) { setWindowTitle(QStringLiteral("Kravona - ") + title); }


QAction* CMainFrame::Action(int id) const
{
    auto it = actions_.find(id);
    return it == actions_.end() ? nullptr : it->second;
}


void CMainFrame::closeEvent(QCloseEvent* event)
{
    // While a blocking loop holds the window disabled it cannot be closed,
    // as a disabled window cannot on the original platform.
    if (!isEnabled()) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

void CMainFrame::ToggleCandidates()
{
    if (!candidates_) {
        candidates_ = new CandidatesPanel(this);
        connect(candidates_, &CandidatesPanel::outlinesChanged, this, [this](const CandidatesModel::Cells& cells) {
            if (CKravonaView* view = app_.View())
                view->SetOutlines(cells);
        });
    }
    if (candidates_->isVisible()) {
        candidates_->hide();
        return;
    }
    candidates_->FillEvaluators();
    fed_ = false;
    candidates_->show();
    FeedCandidates();
}

bool CMainFrame::CandidatesShown() const { return candidates_ && candidates_->isVisible(); }

void CMainFrame::FeedCandidates()
{
    if (!CandidatesShown())
        return;
    const CKravonaDoc& doc = app_.Doc();
    // A watched game shows its position while it stands still, with its own
    // rules and evaluator; the player's game while it is paused.
    WatchSession* watch = app_.Watch();
    const bool still = watch ? !watch->Playing() : doc.state == GameState::kPaused;
    if (!still) {
        if (fed_)
            candidates_->ClearPosition();
        fed_ = false;
        return;
    }
    const CBoard& board = watch ? watch->Game().Game().board : doc.board;
    const Settings& now = watch ? watch->Game().Spec().settings : theSettings;
    if (watch != fedWatch_) {
        fedWatch_ = watch;
        if (watch && watch->Game().Spec().linear)
            candidates_->ChooseLinear(watch->Game().Spec().linear);
        else
            candidates_->ChooseEvaluator({});
    }
    // The same position again is not scored again.
    if (fed_ && std::memcmp(&fedBoard_, &board, sizeof fedBoard_) == 0 &&
        fedRules_.EvalueateType == now.EvalueateType && fedRules_.Width == now.Width &&
        fedRules_.Height == now.Height &&
        std::memcmp(fedRules_.ShapeDisable, now.ShapeDisable, sizeof now.ShapeDisable) == 0)
        return;
    fedBoard_ = board;
    fedRules_ = now;
    fed_ = true;
    candidates_->ShowPosition(board, now);
}

void CMainFrame::CopyPosition()
{
    // A watched game is planned with its own rules and evaluator, not the program's.
    const WatchSession* watch = app_.Watch();
    const WatchSpec* watched = watch ? &watch->Spec() : nullptr;
    const std::string line = PlanCommandLine(app_.Doc().board, watched ? watched->settings : theSettings,
                                             LoadedPluginFolder(), watched && watched->linear ? watched->linearFile : "");
    QApplication::clipboard()->setText(QString::fromStdString(line));
    statusBar()->showMessage(tr("局面已复制到剪贴板"), 5000);
}
