// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/doc_shell.h"

#include <QCoreApplication>


#include "app/game_painter.h"
#include "app/key_codes.h"
#include "app/message_box.h"
#include "app/key_settings_dlg.h"
#include "app/kravona_view.h"
#include "app/options_dlg.h"
#include "app/run_modal.h"

// Turns pressed keys into moves of the current piece, and runs the dialogs that change the key
// bindings and the game settings. Keys count only while the game is running and are compared as
// virtual-key codes with the bindings. Both dialogs work on copies: values go in, the dialog runs
// modally, and they come back only when it was accepted. New game settings then pass through the
// board, the window size and the views, in that order.
void CDocShell::OnKey(uint32_t key, uint32_t, uint32_t)
{
    CKravonaDoc& doc = doc_;
    CBoard& board = doc.board;
    if (doc.state != GameState::kRunning)
        return;
    const KeyBindings& k = keys_;
    // A binding of 0 matches no key, so an action can be left unbound.
    const auto is = [key](int32_t stored) { return stored != 0 && static_cast<uint32_t>(VirtualKeyOf(stored)) == key; };
    // Fits is asked first, so a blocked move neither changes the board nor causes a redraw.
    auto move = [&](Direction d) {
        if (board.Fits(board.current, d)) {
            board.Move(d);
            doc.UpdateAllViews();
        }
    };
    auto turn = [&](bool clockwise) {
        if (board.RotationFits(board.current, clockwise)) {
            board.Rotate(clockwise);
            doc.UpdateAllViews();
        }
    };
    if (is(k.KeyLeft))
        move(kDirLeft);
    else if (is(k.KeyRight))
        move(kDirRight);
    else if (is(k.KeyDown))
        move(kDirDown);
    else if (is(k.KeyDrop)) {
        // The loop leaves the piece with no room below it, and the gravity step then acts on a
        // piece that has landed.
        while (board.Fits(board.current, kDirDown))
            board.Move(kDirDown);
        doc.GravityStep();
    } else if (is(k.KeyRotateC))
        turn(true);
    else if (is(k.KeyRotateCC))
        turn(false);
    else if (is(k.KeyArriveAtOnce))
        doc.ArriveAtOnce();
}

void CDocShell::OnKeySettings()
{
    KeyBindings& k = keys_;
    // The order must be that of the dialog's keys array; this one list serves both the copy in and
    // the copy back.
    int32_t* const bound[CKeySettingsDlg::kKeyCount] = {&k.KeyLeft,    &k.KeyRight,   &k.KeyDown,        &k.KeyDrop,
                                                        &k.KeyRotateC, &k.KeyRotateCC, &k.KeyArriveAtOnce};
    CKeySettingsDlg dlg(view_.window());
    for (int i = 0; i < CKeySettingsDlg::kKeyCount; ++i)
        dlg.keys[i] = *bound[i];
    if (RunModal(dlg) != QDialog::Accepted)
        return;
    for (int i = 0; i < CKeySettingsDlg::kKeyCount; ++i)
        *bound[i] = dlg.keys[i];
}

void CDocShell::OnGameOptions()
{
    Settings& s = theSettings;
    COptionsDlg dlg(view_.window());
    dlg.height = s.Height;
    dlg.width = s.Width;
    // The dialog counts speed the other way round: a stored 3 is shown as 7, and the same
    // subtraction turns it back on acceptance.
    dlg.helperSpeed = 10 - s.HelperSpeed;
    dlg.gameSpeed = 10 - s.GameSpeed;
    // Inverted as well: the settings mark shapes that are disabled, the dialog those that are in
    // use.
    for (int i = 0; i < 7; ++i)
        dlg.shapes[i] = s.ShapeDisable[i] == 0 ? 1 : 0;
    dlg.keepHeight = s.KeepHeight;
    dlg.emptyPerLine = s.EmptyPerLine;
    dlg.showInterval = s.QuickPlayShowInterval;
    if (RunModal(dlg) != QDialog::Accepted)
        return;

    // Both checks come before the first write to the settings, so a refused input leaves them and
    // the board as they were.
    bool anyShape = false;
    for (int on : dlg.shapes)
        anyShape = anyShape || on != 0;
    if (!anyShape) {
        KravonaMessageBox(QCoreApplication::translate("COptionsDlg", "不能禁止所有的方块形状！"));
        return;
    }
    if (dlg.keepHeight > dlg.height) {
        KravonaMessageBox(QCoreApplication::translate("COptionsDlg", "保持底部高度不能大于总高度！"));
        return;
    }
    s.Height = dlg.height;
    s.Width = dlg.width;
    s.KeepHeight = dlg.keepHeight;
    s.GameSpeed = 10 - dlg.gameSpeed;
    s.QuickPlayShowInterval = dlg.showInterval;
    s.HelperSpeed = 10 - dlg.helperSpeed;
    for (int i = 0; i < 7; ++i)
        s.ShapeDisable[i] = dlg.shapes[i] == 0 ? 1 : 0;
    s.EmptyPerLine = dlg.emptyPerLine;
    // Has to precede FitWindow, which takes the height from the board's rows and not from the
    // settings.
    doc_.board.Reset();
    FitWindow();
    doc_.UpdateAllViews();
}

void CDocShell::GetViewSize(int& cx, int& cy) const
{
    // The game as it is drawn: the settings' width and the board's rows,
    // which differ from the settings' height once the driving has changed
    // the settings under a game in progress.
    const int cell = view_.CellSize();
    // With a width of 10, 20 rows and 20-pixel cells this gives 10 * 20 + 150 = 350 across and 400
    // down.
    cx = theSettings.Width * cell + kPanelWidth;
    cy = (doc_.board.lastRow + 1) * cell;
}

void CDocShell::FitWindow()
{
    // At 20-pixel cells first: only a window of the right size tells how much
    // of the screen its menu, toolbar and status bar take. A board taller
    // than the rest of the screen is then drawn with smaller cells.
    auto fitAt = [this](int cell) {
        view_.SetCellSize(cell);
        int cx = 0;
        int cy = 0;
        GetViewSize(cx, cy);
        view_.FitFrameToClient(cx, cy);
    };
    fitAt(kCellSize);
    const int cell = CellSizeToFit(doc_.board.lastRow + 1, view_.HeightRoom());
    if (cell != kCellSize)
        fitAt(cell);
}
