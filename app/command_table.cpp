// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/command_table.h"

#include <iterator>

#include <QCoreApplication>

#include "app/doc_shell.h"
#include "app/kravona_app.h"
#include "app/main_frame.h"

namespace {

// Ties integer command ids to their texts, menu and toolbar places, accelerator keys and handlers.
// The id is the only link between these tables, and one may lack what another has: ID_EDIT_COPY
// has keys but no text and no handler. The two layouts and the accelerators are built on the first
// call and handed out by const reference, while BuildCommandTable makes a new list for each call.
// Its handlers hold references to the application and its document, so both must outlive the list.
const CommandText kTexts[] = {
    {ID_GAME_NEW, QT_TRANSLATE_NOOP("Command", "新游戏(&N)\tF2"), QT_TRANSLATE_NOOP("Command", "开始一局新游戏"), QT_TRANSLATE_NOOP("Command", "新游戏")},
    {ID_GAME_PAUSE, QT_TRANSLATE_NOOP("Command", "暂停/继续游戏(&P)\tPause"), QT_TRANSLATE_NOOP("Command", "暂停当前游戏或者恢复当前游戏"), nullptr},
    {ID_GAME_END, QT_TRANSLATE_NOOP("Command", "结束游戏(&E)"), QT_TRANSLATE_NOOP("Command", "结束当前游戏"), nullptr},
    {ID_ADD_ROW, QT_TRANSLATE_NOOP("Command", "增加一行\t1"), QT_TRANSLATE_NOOP("Command", "在底部增加一行"), QT_TRANSLATE_NOOP("Command", "增加一行")},
    {ID_REMOVE_ROW, QT_TRANSLATE_NOOP("Command", "消去一行\t2"), QT_TRANSLATE_NOOP("Command", "在底部消去一行"), QT_TRANSLATE_NOOP("Command", "消去一行")},
    {ID_APP_EXIT, QT_TRANSLATE_NOOP("Command", "退出(&X)"), QT_TRANSLATE_NOOP("Command", "退出应用程序；提示保存文档"), QT_TRANSLATE_NOOP("Command", "退出")},
    {ID_HELPER_ON, QT_TRANSLATE_NOOP("Command", "自动操作生效(&O)\tF5"), QT_TRANSLATE_NOOP("Command", "启动/关闭自动操作"), QT_TRANSLATE_NOOP("Command", "自动操作开关")},
    {ID_HELPER_SIMULATE, QT_TRANSLATE_NOOP("Command", "模拟手工\tF6"), QT_TRANSLATE_NOOP("Command", "模拟手工操作"), QT_TRANSLATE_NOOP("Command", "模拟手工")},
    {ID_HELPER_ALWAYS_REACH, QT_TRANSLATE_NOOP("Command", "总能到位\tF7"), QT_TRANSLATE_NOOP("Command", "旋转或平移时不会被卡住"), QT_TRANSLATE_NOOP("Command", "总能到位")},
    {ID_HELPER_EXTREMELY_FAST, QT_TRANSLATE_NOOP("Command", "无比快速\tF8"), QT_TRANSLATE_NOOP("Command", "以最快的速度运行"), QT_TRANSLATE_NOOP("Command", "无比快速")},
    // The evaluators' menu texts and tips are their names (EvaluatorCommandText).
    {ID_EVALUATOR_STANDARD, nullptr, QT_TRANSLATE_NOOP("Command", "使用标准算法进行自动操作"), nullptr},
    {ID_EVALUATOR_ORVANE, nullptr, QT_TRANSLATE_NOOP("Command", "使用网友Orvane提供的算法进行自动操作"), nullptr},
    {ID_EVALUATOR_ORVANE_ATTACK, nullptr, QT_TRANSLATE_NOOP("Command", "Orvane的倾向于消两行的算法"), nullptr},
    {ID_KEY_SETTINGS, QT_TRANSLATE_NOOP("Command", "设定按键(&K)"), QT_TRANSLATE_NOOP("Command", "设定键盘输入配置"), nullptr},
    {ID_GAME_OPTIONS, QT_TRANSLATE_NOOP("Command", "游戏选项(&O)"), QT_TRANSLATE_NOOP("Command", "设定宽度,高度,方块"), nullptr},
    {ID_CANDIDATES, QT_TRANSLATE_NOOP("Command", "候选走法(&C)\tCtrl+K"), QT_TRANSLATE_NOOP("Command", "列出暂停局面的最佳走法"), nullptr},
    {ID_COPY_POSITION, QT_TRANSLATE_NOOP("Command", "复制局面(&Y)\tCtrl+Shift+C"), QT_TRANSLATE_NOOP("Command", "把局面作为命令行复制到剪贴板"), nullptr},
    {ID_RUN_RESULTS, QT_TRANSLATE_NOOP("Command", "运行结果(&R)..."), QT_TRANSLATE_NOOP("Command", "打开运行记录或调优日志，画成图"), nullptr},
    {ID_WATCH_GAME, QT_TRANSLATE_NOOP("Command", "观看一局(&W)...\tCtrl+W"), QT_TRANSLATE_NOOP("Command", "逐步重放自动操作的一局"), nullptr},
    {ID_APP_ABOUT, QT_TRANSLATE_NOOP("Command", "关于 Kravona(&A)..."), QT_TRANSLATE_NOOP("Command", "显示程序信息，版本号和版权"), QT_TRANSLATE_NOOP("Command", "关于")},
};

}  // namespace

const CommandText* FindCommandText(int id)
{
    // A linear search in table order. The pointer leads into the static array and stays valid
    // while the program runs. An id with no texts, such as ID_FILE_OPEN, gives null, so callers
    // must test the result.
    for (const CommandText& t : kTexts)
        if (t.id == id)
            return &t;
    return nullptr;
}

int EvaluatorCommand(EvaluatorKind kind)
{
    // Indexed by the enumerator's value, so the order here must be that of EvaluatorKind. If
    // kEvaluatorKinds grew without a new entry, the last element would be 0, which the layouts
    // read as a separator.
    static constexpr int ids[kEvaluatorKinds] = {ID_EVALUATOR_STANDARD, ID_EVALUATOR_ORVANE,
                                                 ID_EVALUATOR_ORVANE_ATTACK};
    // The index is not checked: the kind must be a real one, below kEvaluatorKinds.
    return ids[static_cast<int>(kind)];
}

QString EvaluatorCommandText(EvaluatorKind kind, const QString& name)
{
    // The function key follows from the kind's value: value 1 with the name "Orvane" gives
    // "Orvane", a tab and F10. The +9 has to agree with the F9 to F11 entries of AcceleratorTable,
    // since this text only shows the key and does not bind it.
    return QStringLiteral("%1\tF%2").arg(name).arg(static_cast<int>(kind) + 9);
}

const std::vector<MenuPopup>& MenuLayout()
{
    // The titles are stored untranslated: QT_TRANSLATE_NOOP only marks them for the translation
    // tools, and the lookup is left to the code that shows them. As 0 divides the groups, no
    // command in a menu may have the id 0.
    static const std::vector<MenuPopup> menus = {
        {QT_TRANSLATE_NOOP("Command", "游戏(&G)"), {ID_GAME_NEW, ID_GAME_PAUSE, ID_GAME_END, 0, ID_ADD_ROW, ID_REMOVE_ROW, 0, ID_APP_EXIT}},
        {QT_TRANSLATE_NOOP("Command", "自动操作(&A)"),
         {ID_HELPER_ON, 0, ID_HELPER_SIMULATE, ID_HELPER_ALWAYS_REACH, ID_HELPER_EXTREMELY_FAST, 0,
          ID_EVALUATOR_STANDARD, ID_EVALUATOR_ORVANE, ID_EVALUATOR_ORVANE_ATTACK, 0, ID_CANDIDATES, ID_COPY_POSITION, 0,
          ID_RUN_RESULTS, 0, ID_WATCH_GAME}},
        {QT_TRANSLATE_NOOP("Command", "选项(&O)"), {ID_KEY_SETTINGS, ID_GAME_OPTIONS}},
        {QT_TRANSLATE_NOOP("Command", "帮助(&H)"), {ID_APP_ABOUT}},
    };
    return menus;
}

const std::vector<int>& ToolbarLayout()
{
    // Apart from the three evaluators, each command here has a tip in kTexts. A button added for a
    // command whose tip is null there, such as ID_KEY_SETTINGS, needs a tip too.
    static const std::vector<int> buttons = {
        ID_GAME_NEW, 0, ID_HELPER_ON, 0, ID_HELPER_SIMULATE, ID_HELPER_ALWAYS_REACH, ID_HELPER_EXTREMELY_FAST, 0,
        ID_EVALUATOR_STANDARD, ID_EVALUATOR_ORVANE, ID_EVALUATOR_ORVANE_ATTACK, 0, ID_APP_ABOUT,
    };
    return buttons;
}

const std::vector<Accelerator>& AcceleratorTable()
{
    // Here the keys are bound; the key after the tab in a menu text is only shown, so a change
    // here needs the same change in kTexts. Two keys may share one id, as Ctrl+C and Ctrl+Insert
    // do for ID_EDIT_COPY. The modifiers are part of the key: C with Ctrl, with Ctrl+Shift and
    // with Ctrl+Shift+Alt are three different commands. ID_EXTERNAL_CLIENT is in neither layout,
    // so among these tables its key is the one way to it.
    static const std::vector<Accelerator> table = {
        {QKeySequence(Qt::Key_1), ID_ADD_ROW},
        {QKeySequence(Qt::Key_2), ID_REMOVE_ROW},
        {QKeySequence(Qt::CTRL | Qt::Key_C), ID_EDIT_COPY},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::ALT | Qt::Key_C), ID_EXTERNAL_CLIENT},
        {QKeySequence(Qt::CTRL | Qt::Key_N), ID_FILE_NEW},
        {QKeySequence(Qt::CTRL | Qt::Key_O), ID_FILE_OPEN},
        {QKeySequence(Qt::CTRL | Qt::Key_S), ID_FILE_SAVE},
        {QKeySequence(Qt::CTRL | Qt::Key_V), ID_EDIT_PASTE},
        {QKeySequence(Qt::ALT | Qt::Key_Backspace), ID_EDIT_UNDO},
        {QKeySequence(Qt::SHIFT | Qt::Key_Delete), ID_EDIT_CUT},
        {QKeySequence(Qt::Key_F10), ID_EVALUATOR_ORVANE},
        {QKeySequence(Qt::Key_F11), ID_EVALUATOR_ORVANE_ATTACK},
        {QKeySequence(Qt::Key_F2), ID_GAME_NEW},
        {QKeySequence(Qt::Key_F5), ID_HELPER_ON},
        {QKeySequence(Qt::Key_F6), ID_HELPER_SIMULATE},
        {QKeySequence(Qt::Key_F7), ID_HELPER_ALWAYS_REACH},
        {QKeySequence(Qt::Key_F8), ID_HELPER_EXTREMELY_FAST},
        {QKeySequence(Qt::Key_F9), ID_EVALUATOR_STANDARD},
        {QKeySequence(Qt::CTRL | Qt::Key_Insert), ID_EDIT_COPY},
        {QKeySequence(Qt::SHIFT | Qt::Key_Insert), ID_EDIT_PASTE},
        {QKeySequence(Qt::Key_Pause), ID_GAME_PAUSE},
        {QKeySequence(Qt::CTRL | Qt::Key_X), ID_EDIT_CUT},
        {QKeySequence(Qt::CTRL | Qt::Key_Z), ID_EDIT_UNDO},
        {QKeySequence(Qt::CTRL | Qt::Key_K), ID_CANDIDATES},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C), ID_COPY_POSITION},
        {QKeySequence(Qt::CTRL | Qt::Key_W), ID_WATCH_GAME},
    };
    return table;
}

std::vector<Command> BuildCommandTable(CKravonaApp& app)
{
    // Fetched once and used by the handlers from then on, so the application must keep this same
    // document object for as long as the table is in use.
    CKravonaDoc& doc = app.Doc();
    // Turns a document method into a handler without arguments. The inner lambda copies fn, a
    // parameter that is gone when docCommand returns; doc is captured by reference and means the
    // document itself, not the local name, so it stays valid after this function ends.
    auto docCommand = [&doc](void (CKravonaDoc::*fn)()) { return [&doc, fn] { (doc.*fn)(); }; };
    // The same for update handlers, which get the CCmdUI to fill in. They must be const methods:
    // asking for a command's state is not meant to change the document.
    auto docUpdate = [&doc](void (CKravonaDoc::*fn)(CCmdUI&) const) {
        return [&doc, fn](CCmdUI& ui) { (doc.*fn)(ui); };
    };
    return {
        {ID_GAME_NEW,
         [&app, &doc] {
             // Watching ends before the document is told to start, so OnNewGame runs only after
             // EndWatch has returned.
             app.EndWatch();
             doc.OnNewGame();
         },
         nullptr},
        {ID_GAME_PAUSE, docCommand(&CKravonaDoc::OnPauseGame), docUpdate(&CKravonaDoc::OnUpdateGameStarted)},
        {ID_GAME_END, docCommand(&CKravonaDoc::OnEndGame), docUpdate(&CKravonaDoc::OnUpdateGameStarted)},
        {ID_ADD_ROW, docCommand(&CKravonaDoc::OnAddRow), docUpdate(&CKravonaDoc::OnUpdateRowCommands)},
        {ID_REMOVE_ROW, docCommand(&CKravonaDoc::OnRemoveRow), docUpdate(&CKravonaDoc::OnUpdateRowCommands)},
        {ID_APP_EXIT, [&app] { app.Frame()->close(); }, nullptr},
        {ID_HELPER_ON, docCommand(&CKravonaDoc::OnHelperOn), docUpdate(&CKravonaDoc::OnUpdateHelperOn)},
        {ID_HELPER_SIMULATE, docCommand(&CKravonaDoc::OnHelperSimulate), docUpdate(&CKravonaDoc::OnUpdateHelperSimulate)},
        {ID_HELPER_ALWAYS_REACH, docCommand(&CKravonaDoc::OnHelperAlwaysReach),
         docUpdate(&CKravonaDoc::OnUpdateHelperAlwaysReach)},
        {ID_HELPER_EXTREMELY_FAST, docCommand(&CKravonaDoc::OnHelperExtremelyFast),
         docUpdate(&CKravonaDoc::OnUpdateHelperExtremelyFast)},
        {ID_EVALUATOR_STANDARD, docCommand(&CKravonaDoc::OnEvaluatorStandard),
         docUpdate(&CKravonaDoc::OnUpdateEvaluatorStandard)},
        {ID_EVALUATOR_ORVANE, docCommand(&CKravonaDoc::OnEvaluatorOrvane),
         docUpdate(&CKravonaDoc::OnUpdateEvaluatorOrvane)},
        {ID_EVALUATOR_ORVANE_ATTACK, docCommand(&CKravonaDoc::OnEvaluatorOrvaneAttack),
         docUpdate(&CKravonaDoc::OnUpdateEvaluatorOrvaneAttack)},
        {ID_KEY_SETTINGS, [&app] { app.Shell().OnKeySettings(); }, nullptr},
        {ID_GAME_OPTIONS,
         [&app] {
             // Called before the dialog opens, so the watch is over even when the user then
             // cancels the options.
             app.EndWatch();
             app.Shell().OnGameOptions();
         },
         docUpdate(&CKravonaDoc::OnUpdateGameOptions)},
        {ID_APP_ABOUT, [&app] { app.OnAppAbout(); }, nullptr},
        {ID_CANDIDATES, [&app] { app.Frame()->ToggleCandidates(); },
         [&app](CCmdUI& ui) { ui.SetCheck(app.Frame() && app.Frame()->CandidatesShown()); }},
        // A watched game counts as over for the game's own commands, yet shows a position to copy.
        {ID_COPY_POSITION, [&app] { app.Frame()->CopyPosition(); },
         [&app, &doc](CCmdUI& ui) { ui.Enable(app.Watch() || doc.state != GameState::kOver); }},
        {ID_WATCH_GAME, [&app] { app.OnWatchGame(); }, nullptr},
        // The driving sets the board size to the client's; the window follows
        // the game as it is then drawn, and the game in progress is left as it is.
        {ID_EXTERNAL_CLIENT,
         [&app, &doc] {
             // Must come before FitWindow, which reads the settings' width and the board's rows:
             // in the other order the window would be fitted to the sizes from before the driving.
             doc.ExternalClientDriver();
             app.Shell().FitWindow();
         },
         nullptr},
        {ID_FILE_NEW, [&app] { app.OnFileNew(); }, nullptr},
        {ID_FILE_OPEN, [&app] { app.OnFileOpen(); }, nullptr},
        {ID_FILE_SAVE, [&app] { app.OnFileSave(); }, nullptr},
        {ID_RUN_RESULTS, [&app] { app.OnRunResults(); }, nullptr},
    };
}
